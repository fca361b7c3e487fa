// What the formula boxes of the editor and the sample viewer share: typed
// letters become capitals, the text travels as bytes with CR LF line ends,
// and the whole text is coloured by the highlighter after every change.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <string>
#include <string_view>

class CFormulaHighlighter;
class QPlainTextEdit;
class QWidget;

// Installs on `widget` (a line edit or a text box) a filter that turns
// typed lower-case letters into capitals; the caret stays where typing
// leaves it.
void MakeUpperCaseInput(QWidget* widget);

// The box's text as bytes of the interface's code page, lines ended with
// CR LF, and back.
std::string FormulaBoxBytes(const QPlainTextEdit& box);
void SetFormulaBoxBytes(QPlainTextEdit& box, std::string_view bytes);
// The character of the box where byte `offset` of FormulaBoxBytes lies.
int FormulaBoxPosition(const QPlainTextEdit& box, size_t offset);

// Colours the whole text of `box` and keeps its selection; the box's own
// change signals are held meanwhile.
void HighlightFormulaBox(QPlainTextEdit& box, const CFormulaHighlighter& highlighter);

// Texts in two languages: the English one when the interface is English,
// else the Traditional Chinese twin (given in UTF-8), as GB on a Simplified
// Chinese interface.
QString TwinText(const char* english, const char* chineseUtf8);
