/*
 * Turns text bytes into a read-only page with clickable web addresses, and shows such a page in a
 * pop-up window. Bytes are first decoded to Unicode by code page; SetLinkedText then escapes the
 * text, wraps the addresses it finds in anchors and hands the result to Qt as one HTML block. A
 * click comes back through anchorClicked to OnLinkClicked, which checks the address and passes it
 * to the opener. That opener is one object for the whole process, so replacing it changes the
 * behaviour of boxes that already exist. The pop-up chooses its decoding by the interface
 * language.
 */
#include "shell/controls/ui/rich_text_box.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>
#include <mutex>

#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/list_look.h"
#include "shell/controls/text_popup_text.h"

namespace {

enum : int { IDS_RICH_COPY = 34300, IDS_RICH_SELECT_ALL = 34301 };

void RegisterRichTextStrings() {
  static std::once_flag once;
  // The constructor runs this, so the menu texts are registered before a box can show its context
  // menu; later boxes find the flag already set.
  std::call_once(once, [] {
    // The Chinese texts are kept here as UTF-8 and stored in their code pages.
    const std::string copyBig5 = FromUtf8ToBig5("複製(&C)"), copyGB = FromUtf8ToGB("复制(&C)");
    const std::string allBig5 = FromUtf8ToBig5("全選(&A)"), allGB = FromUtf8ToGB("全选(&A)");
    const CResString table[] = {{IDS_RICH_COPY, "&Copy", copyBig5.c_str(), copyGB.c_str()},
                                {IDS_RICH_SELECT_ALL, "Select &All", allBig5.c_str(), allGB.c_str()}};
    RegisterStrings(table);
  });
}

CRichTextBox::LinkOpener& Opener() {
  // Built on first use and returned by reference, so SetLinkOpener can assign to the same object
  // that OnLinkClicked calls.
  static CRichTextBox::LinkOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return opener;
}

// Windows-1252's letters in 0x80-0x9F; the rest of the page is Latin-1.
constexpr char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

void CRichTextBox::SetLinkOpener(LinkOpener opener) {
  // An empty function brings back the desktop's opener. Stored as it is, it would throw
  // std::bad_function_call at the next click.
  Opener() = opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool CRichTextBox::IsOpenableLink(const QUrl& url) {
  // The scheme decides first: a file or mailto link fails here, and so does an http address
  // without a host.
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

CRichTextBox::CRichTextBox(QWidget* parent) : QTextBrowser(parent) {
  RegisterRichTextStrings();
  // Links never navigate inside the box nor open by themselves: a click goes
  // through OnLinkClicked.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    const QTextCursor keep = textCursor();
    OnLinkClicked(url);
    // Clear the selection the click left and put the caret back.
    QTextCursor c = keep;
    c.clearSelection();
    setTextCursor(c);
  });
}

void CRichTextBox::SetupAppearance() {
  QFont font(QStringLiteral("Fixedsys"));
  font.setPixelSize(18);
  font.setStyleHint(QFont::SansSerif, QFont::PreferQuality);
  // The fallback builds a new QFont, which drops the size and hint set above, so both are given
  // again.
  if (!QFontDatabase::hasFamily(QStringLiteral("Fixedsys"))) {
    font = QFont(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(20);
    font.setStyleHint(QFont::SansSerif, QFont::PreferQuality);
  }
  font.setWeight(QFont::Normal);
  setFont(font);
  document()->setDefaultFont(font);
  QPalette pal = palette();
  const QColor back(listlook::kRichTextBack.r, listlook::kRichTextBack.g, listlook::kRichTextBack.b);
  // Base is the colour behind the text itself; Window gets the same grey so the rest of the widget
  // matches it.
  pal.setColor(QPalette::Base, back);
  pal.setColor(QPalette::Window, back);
  setPalette(pal);
}

QString CRichTextBox::DecodeCodePage(std::string_view bytes, int codePage) {
  switch (codePage) {
    case 950: return FromUtf8(ToUtf8FromBig5(bytes));
    case 936: return FromUtf8(ToUtf8FromGB(bytes));
    case 65001: return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Any other page number, 1252 included, is read as Western text, one character per byte. Byte
    // 0x80 takes entry 0 of the table, U+20AC; 0xE9 lies outside the table and becomes U+00E9
    // directly; 0x81 has no letter and becomes U+FFFD.
    default: {
      QString out;
      out.reserve(static_cast<qsizetype>(bytes.size()));
      for (unsigned char c : bytes) out += (c >= 0x80 && c < 0xA0) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
      return out;
    }
  }
}

void CRichTextBox::SetTextFromCodePage(std::string_view bytes, int codePage) {
  // The old text stays in this case, whereas SetLinkedText called with an empty string blanks the
  // box.
  if (bytes.empty()) return;
  SetLinkedText(CRichTextBox::DecodeCodePage(bytes, codePage));
}

void CRichTextBox::SetTextAnsi(std::string_view bytes) { SetLinkedText(UiText(bytes)); }

void CRichTextBox::SetLinkedText(const QString& text) {
  // Web addresses become links; everything else stays plain text.
  static const QRegularExpression kUrl(QStringLiteral(R"((?:https?://|www\.)[^\s<>"]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
  // The matches' offsets count in this copy, so the line breaks must be replaced before the search
  // begins.
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QString html = QStringLiteral("<pre style='white-space:pre-wrap; font-family:inherit'>");
  qsizetype at = 0;
  // On each pass `html` holds the escaped text up to `at`. With `at` 0 and a match from 4 to 11,
  // characters 0 to 3 go out as plain text, the match becomes an anchor and `at` moves to 11; the
  // text after the last match is added below.
  for (auto it = kUrl.globalMatch(plain); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    html += plain.mid(at, m.capturedStart() - at).toHtmlEscaped();
    const QString shown = m.captured();
    // An address without a scheme would be refused by IsOpenableLink, so the target gets one while
    // the shown text stays as written.
    const QString target =
        shown.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + shown : shown;
    // Both values go into a single arg() call. With two chained calls, a percent sign and digit
    // inside an address could be taken for the second placeholder.
    html += QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), shown.toHtmlEscaped());
    at = m.capturedEnd();
  }
  html += plain.mid(at).toHtmlEscaped() + QStringLiteral("</pre>");
  setHtml(html);
}

std::string CRichTextBox::GBToTraditional(std::string_view gb) {
  if (gb.empty()) return {};
  // Traditional characters through the Big5 table, then back into GB code
  // by encoding alone, which keeps their traditional forms.
  return FromUtf8ToGB(ToUtf8FromBig5(GBToBig5(gb)));
}

std::string CRichTextBox::Big5ToSimplified(std::string_view big5) {
  if (big5.empty()) return {};
  return Big5ToGB(big5);
}

bool CRichTextBox::OnLinkClicked(const QUrl& url) {
  // False therefore means either a refused link or an opener that reported failure.
  if (!IsOpenableLink(url)) return false;
  return Opener()(url);
}

void CRichTextBox::contextMenuEvent(QContextMenuEvent* event) {
  setFocus(Qt::MouseFocusReason);
  QMenu menu(this);
  QAction* copy = menu.addAction(ResText(IDS_RICH_COPY), this, &QTextEdit::copy);
  copy->setEnabled(textCursor().hasSelection());
  menu.addSeparator();
  menu.addAction(ResText(IDS_RICH_SELECT_ALL), this, &QTextEdit::selectAll);
  menu.exec(event->globalPos());
}

// ---- CTextPopupWnd ----

CTextPopupWnd::CTextPopupWnd(QWidget* owner) : QWidget(owner, Qt::Window), m_pText(new CRichTextBox(this)) {
  // A first title; SetText replaces it with the caption taken from the text.
  setWindowTitle(QStringLiteral("Open File"));
  setGeometry(0, 0, 700, 550);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pText);
  m_pText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_pText->SetupAppearance();
  m_pText->setReadOnly(true);
}

CTextPopupWnd* CTextPopupWnd::Create(QWidget* owner) {
  auto* wnd = new CTextPopupWnd(owner);
  // Set here and not in the constructor, so a window built directly is not deleted on closing. The
  // pointer returned below is no longer valid once the user has closed the window.
  wnd->setAttribute(Qt::WA_DeleteOnClose);
  return wnd;
}

void CTextPopupWnd::SetText(std::string_view text) {
  const std::string body = NormaliseLineBreaks(text);
  const std::string caption = PopupCaption(body);
  // Server texts are Big5. A Simplified Chinese interface shows them
  // converted to GB; English shows them as Western text.
  switch (GetUiLanguage()) {
    case 3:
      // The conversion yields GB bytes, hence page 936 for the decoding although the text arrived
      // as Big5.
      setWindowTitle(CRichTextBox::DecodeCodePage(CRichTextBox::Big5ToSimplified(caption), 936));
      m_pText->SetLinkedText(CRichTextBox::DecodeCodePage(CRichTextBox::Big5ToSimplified(body), 936));
      break;
    case 2:
      setWindowTitle(CRichTextBox::DecodeCodePage(caption, 950));
      m_pText->SetLinkedText(CRichTextBox::DecodeCodePage(body, 950));
      break;
    default:
      setWindowTitle(CRichTextBox::DecodeCodePage(caption, 1252));
      m_pText->SetLinkedText(CRichTextBox::DecodeCodePage(body, 1252));
  }
}
