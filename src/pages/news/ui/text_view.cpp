/*
 * Gives a page one text edit with its own right-button menu and stores the text with a single
 * format. The edit's m_font decides the look: construction, the font command and loading all end
 * in ApplyFont, which records the font and puts it on the whole text. The view around it sizes the
 * edit, hands it the focus and moves text and format to and from the archive.
 */
#include "pages/news/ui/text_view.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QMenu>

#include "platform/archive.h"
#include "platform/strings.h"
#include "shell/ui/view/view_host.h"

namespace {

// One chooser is shared by all edits in the program. While it is empty, the font command uses Qt's
// dialog.
CTextPageEdit::FontChooser& Chooser() {
  static CTextPageEdit::FontChooser chooser;
  return chooser;
}

// Red is the lowest byte: 0x0000FF gives red and 0xFF0000 gives blue. The top byte is ignored.
QColor FromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

bool AskFont(CTextPageFont& font, QWidget* parent) {
  QFont start(QString::fromStdString(font.face));
  if (font.pixelHeight > 0) start.setPixelSize(font.pixelHeight);
  start.setBold(font.weight >= 700);
  start.setItalic(font.italic);
  start.setUnderline(font.underline);
  start.setStrikeOut(font.strikeOut);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, start, parent, QStringLiteral("Font"));
  // Nothing is written to `font` before this point, so a cancel leaves it whole. The colour is not
  // asked for and stays as it was.
  if (!ok) return false;
  font.face = chosen.family().toStdString();
  // Qt reports -1 pixels for a font set in points. Points are then converted at 96 pixels per
  // inch: 10 points give 13.33, cut to 13.
  if (chosen.pixelSize() > 0)
    font.pixelHeight = chosen.pixelSize();
  else
    font.pixelHeight = static_cast<int>(chosen.pointSizeF() * 96.0 / 72.0);
  // Only bold or not bold survives the dialog: a weight of 900 comes back as 700.
  font.weight = chosen.bold() ? 700 : 400;
  font.italic = chosen.italic();
  font.underline = chosen.underline();
  font.strikeOut = chosen.strikeOut();
  return true;
}

}  // namespace

void CTextPageEdit::SetFontChooser(FontChooser chooser) { Chooser() = std::move(chooser); }

CTextPageEdit::CTextPageEdit(CCorvantiView& page) : QTextEdit(&page), m_page(page) {
  setAcceptRichText(false);
  // The menu comes with the right button's press.
  setContextMenuPolicy(Qt::NoContextMenu);
  m_font.face = "Arial";
  m_font.pixelHeight = 13;
  ApplyFont(m_font);
}

void CTextPageEdit::ApplyFont(const CTextPageFont& font) {
  m_font = font;
  QFont f(QString::fromStdString(font.face));
  if (font.pixelHeight > 0) f.setPixelSize(font.pixelHeight);
  f.setBold(font.weight >= 700);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  f.setStrikeOut(font.strikeOut);
  // One format for the whole text.
  document()->setDefaultFont(f);
  QPalette p = palette();
  p.setColor(QPalette::Text, FromColorRef(font.color));
  setPalette(p);
  // This separate cursor reformats the text already there without moving the user's own selection.
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  QTextCharFormat plain;
  plain.setFont(f);
  plain.setForeground(FromColorRef(font.color));
  all.setCharFormat(plain);
  // Text typed next takes the current format, which matters most when the page is still empty.
  setCurrentCharFormat(plain);
}

CCharFormat CTextPageEdit::GetDefaultFormat() const { return CharFormatFromFont(m_font); }

void CTextPageEdit::SetDefaultFormat(const CCharFormat& format) { ApplyFont(FontFromCharFormat(format)); }

void CTextPageEdit::BuildMenu(QMenu& menu) const {
  const bool selection = textCursor().hasSelection();
  const QClipboard* clip = QGuiApplication::clipboard();
  // An unavailable clipboard, or one with no formats, greys Paste.
  const bool canPaste =
      clip && clip->mimeData() && canInsertFromMimeData(clip->mimeData()) && !clip->mimeData()->formats().isEmpty();
  const struct {
    int id;
    const char* text;
    bool enabled;
  } items[] = {
      {kCmdUndo, "&Undo", document()->isUndoAvailable()},
      {kCmdCut, "&Cut", selection},
      {kCmdCopy, "C&opy", selection},
      {kCmdPaste, "&Paste", canPaste},
      {kCmdClear, "C&lear", selection},
      {kCmdSelectAll, "Selete &All", true},
      {kCmdFont, "Selete &Font", true},
  };
  for (const auto& item : items) {
    QAction* a = menu.addAction(QString::fromLatin1(item.text));
    a->setData(item.id);
    a->setEnabled(item.enabled);
  }
}

void CTextPageEdit::RunCommand(int id) {
  switch (id) {
    case kCmdUndo: undo(); break;
    case kCmdCut: cut(); break;
    case kCmdCopy: copy(); break;
    case kCmdPaste: paste(); break;
    case kCmdClear: textCursor().removeSelectedText(); break;
    case kCmdSelectAll: selectAll(); break;
    case kCmdFont: {
      // The chooser works on a copy, so m_font changes only when the answer is yes.
      CTextPageFont font = m_font;
      const FontChooser& chooser = Chooser();
      if (chooser ? chooser(font, this) : AskFont(font, this)) ApplyFont(font);
      break;
    }
    default: break;
  }
}

void CTextPageEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    setFocus();
    QMenu menu(this);
    BuildMenu(menu);
    const QPoint at = event->globalPosition().toPoint();
    QAction* chosen = m_page.ViewHost().ExecMenu(menu, at);
    // The action belongs to the local menu, so its id is read while that menu still exists.
    if (chosen) RunCommand(chosen->data().toInt());
    // The press ends here: the page's own menu is not shown as well.
    event->accept();
    return;
  }
  QTextEdit::mousePressEvent(event);
}

CCorvantiViewText::CCorvantiViewText(QWidget* parent) : CCorvantiView(parent) {
  m_edit = new CTextPageEdit(*this);
  m_edit->setObjectName(QStringLiteral("textPageEdit"));
  m_edit->setProperty("controlId", kEditId);
}

void CCorvantiViewText::Serialize(CArchive& ar) {
  const int language = GetUiLanguage();
  if (ar.IsStoring()) {
    WriteTextPage(ar, m_edit->toPlainText().toStdString(), m_edit->GetDefaultFormat(), language);
    return;
  }
  std::string text;
  CCharFormat format;
  ReadTextPage(ar, text, format, language);
  // The text goes in before the format, so that ApplyFont finds it in the document and formats it.
  m_edit->setPlainText(QString::fromStdString(text));
  m_edit->SetDefaultFormat(format);
}

void CCorvantiViewText::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  m_edit->setGeometry(0, 0, width(), height());
}

void CCorvantiViewText::focusInEvent(QFocusEvent* event) {
  CCorvantiView::focusInEvent(event);
  // The page passes the focus on, so typing reaches the edit at once.
  m_edit->setFocus();
}
