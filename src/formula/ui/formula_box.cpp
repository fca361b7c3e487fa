/*
 * Joins Qt text boxes, which hold UTF-16 characters, to formula code that works on code-page bytes
 * with CR LF line ends. A map from each byte to its character is rebuilt from the box's text on
 * every call that needs it, so nothing has to be kept in step between calls. The highlighter's
 * byte ranges and the byte offset of an error are both turned into caret positions through that
 * map. Beside this stand the filter for capitals and the choice of text by interface language.
 */
#include "formula/ui/formula_box.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <algorithm>
#include <vector>

#include "formula/tech_highlighter.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/ui/ui_text.h"

namespace {

class CUpperCaseFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.isEmpty() || text == text.toUpper()) return false;
    QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), text.toUpper(), key->isAutoRepeat(),
                    static_cast<ushort>(key->count()));
    // The new event goes to the same target and so passes through this filter again; its text is
    // upper case by then, so that pass lets the widget have it. Returning true drops the original
    // key press, or the letter would be entered twice.
    QApplication::sendEvent(target, &upper);
    return true;
  }
};

// A COLORREF has red in its lowest byte, so 0xFF0000 becomes QColor(0, 0, 255).
QColor ColorOf(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QTextCharFormat CharFormatOf(const CFormulaCharFormat& f) {
  QTextCharFormat format;
  if (f.mask & CFormulaCharFormat::kMaskColor) format.setForeground(ColorOf(f.color));
  if (f.mask == CFormulaCharFormat::kMaskDefault) {
    QFont font(QString::fromStdString(f.face));
    font.setStyleHint(QFont::TypeWriter);
    // The height counts twentieths of a point: 200 gives 10 points.
    font.setPointSizeF(f.height / 20.0);
    format.setFont(font);
  }
  return format;
}

// The bytes of the box with, for each byte, the character it belongs to.
struct CByteMap {
  std::string bytes;
  std::vector<int> charOf;
};

// `bytes` and `charOf` must grow together, one entry per byte. The text "A", line break, "B" gives
// the bytes A CR LF B and the characters 0, 1, 1, 2.
CByteMap MapBytes(const QString& text) {
  CByteMap map;
  map.bytes.reserve(static_cast<size_t>(text.size()) + 16);
  map.charOf.reserve(static_cast<size_t>(text.size()) + 16);
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QChar::ParagraphSeparator || c == QLatin1Char('\n')) {
      map.bytes += "\r\n";
      map.charOf.insert(map.charOf.end(), 2, i);
    } else if (c.unicode() < 0x80) {
      map.bytes.push_back(static_cast<char>(c.unicode()));
      map.charOf.push_back(i);
    } else {
      // A surrogate pair is one character of the code page.
      const int n = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
      const std::string b = UiBytes(text.mid(i, n));
      map.bytes += b;
      map.charOf.insert(map.charOf.end(), b.size(), i);
      i += n - 1;
    }
  }
  return map;
}

}  // namespace

void MakeUpperCaseInput(QWidget* widget) { widget->installEventFilter(new CUpperCaseFilter(widget)); }

std::string FormulaBoxBytes(const QPlainTextEdit& box) { return MapBytes(box.toPlainText()).bytes; }

void SetFormulaBoxBytes(QPlainTextEdit& box, std::string_view bytes) { box.setPlainText(UiLines(bytes)); }

int FormulaBoxPosition(const QPlainTextEdit& box, size_t offset) {
  const QString text = box.toPlainText();
  const CByteMap map = MapBytes(text);
  // An offset at or past the last byte, or in an empty box, gives the end of the text, which is
  // still a valid caret position.
  if (offset >= map.charOf.size()) return static_cast<int>(text.size());
  return map.charOf[offset];
}

void HighlightFormulaBox(QPlainTextEdit& box, const CFormulaHighlighter& highlighter) {
  const QString text = box.toPlainText();
  const CByteMap map = MapBytes(text);
  const std::vector<CFormulaRange> ranges = highlighter.Highlight(map.bytes);
  // Setting formats makes the box report a text change, and a handler of that signal that calls
  // this function would start it again without end.
  const bool blocked = box.blockSignals(true);
  const bool modified = box.document()->isModified();
  const QTextCursor saved = box.textCursor();
  QTextCursor cursor(box.document());
  cursor.beginEditBlock();
  const int total = static_cast<int>(text.size());
  for (const CFormulaRange& r : ranges) {
    if (r.end <= r.start || r.start >= static_cast<int32_t>(map.charOf.size())) continue;
    const int from = map.charOf[static_cast<size_t>(r.start)];
    // `end` is exclusive, so the last byte covered is end - 1, clipped to the text. Its character
    // is then taken whole: a range that covers only the CR of a line end still formats the line
    // break.
    const size_t lastByte = std::min(static_cast<size_t>(r.end), map.charOf.size()) - 1;
    const int to = std::min(total, map.charOf[lastByte] + 1);
    if (to <= from) continue;
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    // A default range replaces the old format and so wipes colours left from the last pass; other
    // ranges add only what they set and keep the font.
    if (r.format.mask == CFormulaCharFormat::kMaskDefault)
      cursor.setCharFormat(CharFormatOf(r.format));
    else
      cursor.mergeCharFormat(CharFormatOf(r.format));
  }
  cursor.endEditBlock();
  box.setTextCursor(saved);
  // Formatting marks the document as modified; without this the editor would take mere colouring
  // for an edit to be saved.
  box.document()->setModified(modified);
  box.blockSignals(blocked);
}

QString TwinText(const char* english, const char* chineseUtf8) {
  const int language = GetUiLanguage();
  // A missing or empty twin falls back to the English text in any language.
  if (language == 1 || !chineseUtf8 || !*chineseUtf8) return QString::fromLatin1(english);
  const std::string big5 = FromUtf8ToBig5(chineseUtf8);
  return UiText(language == 3 ? Big5ToGB(big5) : big5);
}
