/*
 * Runs a plain text edit as a small floating editor that sizes itself to its text, can be dragged
 * with the left button and reports double clicks by a signal. Create must come first: until then
 * the other calls do nothing and return false, zero or an empty value. Text passes in and out as
 * UTF-8 with CR LF line ends, while the widget holds LF and at most kMaxChars code units. A change
 * of text, typed or set, reaches OnTextChanged, which either cuts the excess or refits the widget.
 * Mouse events arrive through an event filter on the edit and its viewport.
 */
#include "shell/controls/ui/unicode_edit.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QPlainTextEdit>
#include <algorithm>
#include <cstring>

#include "settings/chart_settings.h"

namespace {

// The editor last activated, shared by all instances. The QPointer turns null by itself when that
// editor is destroyed, so ActiveEditor does not return a dangling pointer.
QPointer<CUnicodeEdit>& Active() {
  static QPointer<CUnicodeEdit> active;
  return active;
}

// Cuts a text to kMaxChars code units without splitting a surrogate pair.
void CutToLimit(QString& text) {
  if (text.size() <= CUnicodeEdit::kMaxChars) return;
  qsizetype end = CUnicodeEdit::kMaxChars;
  // When the last unit kept is the first half of a pair, it goes too, and the text ends one unit
  // below the limit.
  if (text.at(end - 1).isHighSurrogate()) --end;
  text.truncate(end);
}

}  // namespace

// Takes back the filters but leaves the edit alone, since that is a child of the widget given to
// Create and is deleted with it.
CUnicodeEdit::~CUnicodeEdit() {
  if (m_edit) {
    m_edit->removeEventFilter(this);
    if (m_edit->viewport()) m_edit->viewport()->removeEventFilter(this);
  }
}

CUnicodeEdit* CUnicodeEdit::ActiveEditor() { return Active(); }

bool CUnicodeEdit::Create(QWidget* parent, const QRect& rect) {
  // A second call fails and leaves the existing edit as it is.
  if (m_edit || !parent) return false;
  auto* edit = new QPlainTextEdit(parent);
  edit->setObjectName(QStringLiteral("CUnicodeEdit"));
  edit->setProperty("controlId", kControlId);
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A one-pixel border and no inner margin, so that the fitted size (text
  // plus 4 by lines times line height plus 2) holds the text exactly.
  edit->setFrameStyle(QFrame::Box | QFrame::Plain);
  edit->setLineWidth(1);
  edit->document()->setDocumentMargin(0);
  // This size lasts until the text first changes, when FitToText replaces it; the position stays.
  edit->setGeometry(rect);
  m_edit = edit;
  m_parent = parent;
  edit->installEventFilter(this);
  // A text edit gets its mouse events on the viewport, so a filter on the edit alone would miss
  // the drag.
  edit->viewport()->installEventFilter(this);
  connect(edit, &QPlainTextEdit::textChanged, this, &CUnicodeEdit::OnTextChanged);
  edit->show();
  return true;
}

bool CUnicodeEdit::SetFontFromLogFont(const LogFont& logFont) {
  if (!m_edit) return false;
  // A face name may fill the whole array without a closing zero, so the search for its end is
  // bounded.
  const size_t length = strnlen(logFont.lfFaceName, LogFont::kFaceSize);
  QString face = QString::fromUtf8(logFont.lfFaceName, static_cast<qsizetype>(length));
  face.truncate(32);
  QFont font(face);
  // Negative heights are the character height, positive the cell height;
  // both are taken as the pixel size here.
  if (logFont.lfHeight != 0) font.setPixelSize(std::max(1, std::abs(logFont.lfHeight)));
  // Weight 0 keeps the font's default; other positive values are held to the 1 to 1000 that QFont
  // accepts.
  if (logFont.lfWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(logFont.lfWeight, 1, 1000)));
  font.setItalic(logFont.lfItalic != 0);
  font.setUnderline(logFont.lfUnderline != 0);
  font.setStrikeOut(logFont.lfStrikeOut != 0);
  m_edit->setFont(font);
  m_edit->update();
  return true;
}

bool CUnicodeEdit::SetTextUtf8(const char* text) {
  // A string_view must not be built from a null pointer. Null leaves the text alone, while an
  // empty string clears it.
  if (!text) return false;
  return SetTextUtf8(std::string_view(text));
}

bool CUnicodeEdit::SetTextUtf8(std::string_view text) {
  if (!m_edit) return false;
  QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Stored comments end their lines with CR LF, as the text box gives them.
  wide.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Cutting after the line ends are converted makes a line break count as one unit, the same
  // measure OnTextChanged applies to typing.
  CutToLimit(wide);
  m_edit->setPlainText(wide);
  return true;
}

std::string CUnicodeEdit::GetTextUtf8() const {
  if (!m_edit) return {};
  QString text = m_edit->toPlainText();
  // The cut comes before the CRs are put back, so the result can exceed kMaxChars by one for each
  // line break, besides the extra bytes of UTF-8.
  CutToLimit(text);
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  // Every character is kept: a long Chinese comment needs up to three
  // bytes a character and must not come back empty.
  return text.toUtf8().toStdString();
}

int CUnicodeEdit::GetLineHeight() const {
  if (!m_edit) return 0;
  // A full line of the font (ascent and descent), as the text box lays its
  // lines out.
  return QFontMetrics(m_edit->font()).height() + 2;
}

bool CUnicodeEdit::FitToText() {
  if (!m_edit) return false;
  const QFontMetrics metrics(m_edit->font());
  const int lineHeight = GetLineHeight();
  int widest = 0;
  int lines = 0;
  for (QTextBlock block = m_edit->document()->begin(); block.isValid(); block = block.next()) {
    widest = std::max(widest, metrics.horizontalAdvance(block.text().left(256)));
    ++lines;
  }
  m_edit->resize(widest + 4, std::max(lines, 1) * lineHeight);
  return true;
}

bool CUnicodeEdit::SizeToSample() {
  if (!m_edit) return false;
  const QFontMetrics metrics(m_edit->font());
  const QString sample = QStringLiteral("This is sample!");
  m_edit->setGeometry(0, 0, metrics.horizontalAdvance(sample), metrics.height());
  return true;
}

bool CUnicodeEdit::Activate() {
  if (!m_edit) return false;
  // Set before the focus moves, so that code reacting to the focus change already finds this
  // editor as the active one.
  Active() = this;
  m_edit->setFocus(Qt::OtherFocusReason);
  return true;
}

bool CUnicodeEdit::SetSel(int start, int end, bool scroll) {
  if (!m_edit) return false;
  QTextCursor cursor = m_edit->textCursor();
  // Qt counts the closing paragraph mark as a character: "abc" has a count of 4 and a length of 3.
  const int length = m_edit->document()->characterCount() - 1;
  if (start < 0) {
    // A negative start takes the selection away.
    cursor.clearSelection();
  } else {
    // A negative or too large end means the end of the text, which is how SelectAll passes -1. An
    // end before the start is allowed: on "abc", SetSel(5, 2) anchors at 3, moves the cursor back
    // to 2 and selects the "c".
    if (end < 0 || end > length) end = length;
    cursor.setPosition(std::min(start, length));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
  }
  m_edit->setTextCursor(cursor);
  if (scroll) m_edit->ensureCursorVisible();
  return true;
}

bool CUnicodeEdit::SelectAll() { return SetSel(0, -1, true); }

bool CUnicodeEdit::Show(int command) {
  if (!m_edit) return false;
  m_edit->setVisible(command != 0);
  return true;
}

bool CUnicodeEdit::Enable(bool enable) {
  if (!m_edit) return false;
  m_edit->setEnabled(enable);
  return true;
}

bool CUnicodeEdit::IsVisible() const { return m_edit && m_edit->isVisible(); }
bool CUnicodeEdit::IsEnabled() const { return m_edit && m_edit->isEnabled(); }

QRect CUnicodeEdit::GetWindowRect() const {
  if (!m_edit) return {};
  // Screen co-ordinates, whereas SetWindowPos takes a position within the parent.
  return QRect(m_edit->mapToGlobal(QPoint(0, 0)), m_edit->size());
}

bool CUnicodeEdit::Invalidate(const QRect* rect, bool) {
  if (!m_edit || !rect) return false;
  m_edit->viewport()->update(*rect);
  return true;
}

bool CUnicodeEdit::Update() {
  if (!m_edit) return false;
  // Paints at once, where Invalidate just queues the area for the next paint.
  m_edit->viewport()->repaint();
  return true;
}

// The flags switch steps off, so 0 moves, resizes and raises the edit. With both kShowWindow and
// kHideWindow set, the hide comes last and wins.
bool CUnicodeEdit::SetWindowPos(QWidget* insertAfter, int x, int y, int width, int height, unsigned flags) {
  if (!m_edit) return false;
  if (!(flags & kNoMove)) m_edit->move(x, y);
  if (!(flags & kNoSize)) m_edit->resize(width, height);
  if (!(flags & kNoZOrder)) {
    // Widgets can be stacked only among siblings; with null or a widget of another parent the edit
    // goes to the top.
    if (insertAfter && insertAfter->parentWidget() == m_edit->parentWidget()) {
      m_edit->stackUnder(insertAfter);
    } else {
      m_edit->raise();
    }
  }
  if (flags & kShowWindow) m_edit->show();
  if (flags & kHideWindow) m_edit->hide();
  return true;
}

void CUnicodeEdit::OnTextChanged() {
  if (!m_edit) return;
  // Typing stops at the editor's size, as for the texts it is given.
  if (m_edit->document()->characterCount() - 1 > kMaxChars) {
    QString text = m_edit->toPlainText();
    CutToLimit(text);
    QTextCursor cursor(m_edit->document());
    // The excess is removed from the end of the text, wherever the caret stands. Removing it
    // through a cursor keeps the caret and the undo history, which setPlainText would reset.
    cursor.setPosition(static_cast<int>(text.size()));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return;  // the removal changes the text again and fits it
  }
  FitToText();
}

bool CUnicodeEdit::eventFilter(QObject* watched, QEvent* event) {
  // Each editor handles its own window's events (never another editor's).
  if (!m_edit || (watched != m_edit && watched != m_edit->viewport())) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        m_dragging = true;
        // Global co-ordinates are needed because the edit moves under the mouse, which would shift
        // local ones with it.
        m_dragStart = mouse->globalPosition().toPoint();
      }
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (m_dragging) {
        const QPoint now = mouse->globalPosition().toPoint();
        m_edit->move(m_edit->pos() + (now - m_dragStart));
        // Each move covers just the step since the last event: from 100 to 107 moves by 7, then to
        // 110 by 3. Keeping the first start would add 10 the second time.
        m_dragStart = now;
      }
      break;
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_dragging = false;
      break;
    case QEvent::MouseButtonDblClick:
      if (m_edit->isVisible()) {
        // Queued so that a slot may hide or delete the edit after this event has been dealt with.
        // Visibility is tested again because it can change in between, and the call is dropped if
        // this object is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this] {
              if (m_edit && m_edit->isVisible()) emit UnicodeEditDoubleClicked();
            },
            Qt::QueuedConnection);
      }
      break;
    default: break;
  }
  // The event is passed on, so clicks still place the caret and select text during a drag.
  return QObject::eventFilter(watched, event);
}
