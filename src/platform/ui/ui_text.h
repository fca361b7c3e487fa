// The widget edge of the program's texts: the string table and every text
// of the settings, files and the network are bytes in the interface
// language's code page (English: Latin-1, Traditional Chinese: Big5,
// Simplified Chinese: GB); the widgets show Unicode. Convert here, and only
// here.
#pragma once

#include <QtCore/QString>
#include <string>
#include <string_view>

// Bytes in the code page of the current interface language.
QString UiText(std::string_view bytes);
// Bytes in the code page of `language` (1-3, as SetUiLanguage), whatever
// the interface shows.
QString UiText(std::string_view bytes, int language);
// A text typed into a widget, back to bytes of that code page (characters
// the code page lacks become '?').
std::string UiBytes(const QString& text);
// String `id` of the string table in the current language (English when
// that language has no text of its own).
QString ResText(int id);
// The same in `language`, whatever the interface shows.
QString ResText(int id, int language);
// One of three fixed texts of a window's own layout, by the interface
// language: English, Big5 or GB bytes; a null or empty Big5 or GB text falls
// back to the English one.
QString LanguageText(const char* english, const char* big5, const char* gb);
// A multi-line text of the program ("\r\n" line ends) for a text widget.
QString UiLines(std::string_view bytes);
