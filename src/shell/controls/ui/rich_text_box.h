// A read-only text box for server texts (company backgrounds, the about
// box's web address) in which web addresses become links. A link opens in
// the desktop's browser only when it is clicked and only when it is an http
// or https address; any other link is ignored. Its pop-up window shows a
// whole text file.
#pragma once

#include <QtCore/QUrl>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QWidget>
#include <functional>
#include <string>
#include <string_view>

class CRichTextBox : public QTextBrowser {
  Q_OBJECT
 public:
  // The opener of links; the desktop's by default. Tests put their own.
  using LinkOpener = std::function<bool(const QUrl&)>;
  static void SetLinkOpener(LinkOpener opener);
  static bool IsOpenableLink(const QUrl& url);

  explicit CRichTextBox(QWidget* parent = nullptr);

  // The look of the program's text boxes: a fixed font and a grey back.
  void SetupAppearance();
  // Replaces the text with `bytes` in the given code page (950 Big5, 936 GB,
  // 1252 Western, 65001 UTF-8); an empty text does nothing.
  void SetTextFromCodePage(std::string_view bytes, int codePage);
  // Replaces the text with bytes of the interface language's code page.
  void SetTextAnsi(std::string_view bytes);
  // Replaces the text with a Unicode text; web addresses become links.
  void SetLinkedText(const QString& text);

  // GB text with its characters in their traditional forms, still GB.
  static std::string GBToTraditional(std::string_view gb);
  // Big5 text converted to GB with simplified characters.
  static std::string Big5ToSimplified(std::string_view big5);
  // Unicode from bytes of a code page (see SetTextFromCodePage).
  static QString DecodeCodePage(std::string_view bytes, int codePage);

  // A link was clicked: opens it when it may be opened. True when opened.
  bool OnLinkClicked(const QUrl& url);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
};

// A window of its own showing a text (a text full page); its caption is the
// text's second line.
class CTextPopupWnd : public QWidget {
  Q_OBJECT
 public:
  explicit CTextPopupWnd(QWidget* owner = nullptr);
  // A new window titled "Open File", 700 × 550 at (0, 0), owned by `owner`
  // (the main window); it deletes itself when closed.
  static CTextPopupWnd* Create(QWidget* owner);
  // `text` is bytes as the server sent them (Big5 for Chinese).
  void SetText(std::string_view text);
  CRichTextBox* GetTextBox() const { return m_pText; }

 private:
  CRichTextBox* m_pText;
};
