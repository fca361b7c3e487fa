// The rich text box's links and the text pop-up window.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <vector>

#include "controls_events.h"
#include "platform/strings.h"
#include "shell/controls/ui/rich_text_box.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Records what would have been opened, in place of the desktop's browser.
class RichTextTest : public ::testing::Test {
 protected:
  // The opener is installed on the class, not on one box, so it serves whichever box a test makes.
  // Its lambda holds a pointer to this fixture and fills `opened` in click order.
  void SetUp() override {
    CRichTextBox::SetLinkOpener([this](const QUrl& url) {
      opened.push_back(url);
      return true;
    });
  }
  // The lambda must go before the fixture does, since it would otherwise keep pointing at a
  // destroyed object when a later test clicks a link.
  void TearDown() override { CRichTextBox::SetLinkOpener(nullptr); }

  // Clicks the box at the middle of the character at `position`.
  static void ClickAt(CRichTextBox& box, int position) {
    QTextCursor c(box.document());
    c.setPosition(position);
    // cursorRect gives the thin caret in front of the character, in viewport coordinates. Going 3
    // pixels right lands on the character itself, and the click must go to the viewport for the
    // coordinates to match.
    const QRect r = box.cursorRect(c);
    const QPoint at(r.left() + 3, r.center().y());
    controls_test::Click(box.viewport(), at);
  }

  std::vector<QUrl> opened;
};

TEST_F(RichTextTest, OnlyHttpAndHttpsLinksOpenAndOnlyOnAClick) {
  CRichTextBox box;
  box.SetupAppearance();
  box.resize(480, 160);
  box.SetLinkedText("Visit https://www.larkspire.example/about or www.larkspire.example today.");
  box.show();
  QCoreApplication::processEvents();
  testsupport::GrabToPng(box, "controls_rich_text_links");
  EXPECT_TRUE(opened.empty());  // showing a text opens nothing

  // "Visit " takes positions 0 to 5, so the first link covers 6 to 40 and position 9 is its "p".
  ClickAt(box, 9);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl("https://www.larkspire.example/about"));
  EXPECT_FALSE(box.textCursor().hasSelection());
  // After " or " the second link starts at 45, so 46 is its second "w".
  ClickAt(box, 46);  // "www." becomes an http address
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], QUrl("http://www.larkspire.example"));
  ClickAt(box, 2);  // plain text
  EXPECT_EQ(opened.size(), 2u);

  // Links of other kinds in a server text are ignored, clicked or not.
  box.setHtml(
      "<a href=\"file:///etc/passwd\">local</a> <a href=\"javascript:alert(1)\">script</a> "
      "<a href=\"ftp://host/x\">ftp</a> <a href=\"https:///nohost\">bad</a>");
  QCoreApplication::processEvents();
  int anchorClicks = 0;
  // The counter hangs on the box's own signal, apart from the opener. It proves that the clicks
  // really hit links, so an unchanged `opened` means the links were refused and not missed.
  QObject::connect(&box, &QTextBrowser::anchorClicked, [&](const QUrl&) { ++anchorClicks; });
  // The visible text is "local script ftp bad", with the links at 0-4, 6-11, 13-15 and 17-19; each
  // position falls in a different one.
  for (int pos : {2, 8, 15, 19}) ClickAt(box, pos);
  EXPECT_EQ(anchorClicks, 4);  // every click met its link
  EXPECT_EQ(opened.size(), 2u);
  struct Case {
    const char* url;
    bool opens;
  };
  // The upper-case scheme must pass because QUrl lowers it. The last address has the right scheme
  // but an empty host, which is enough to refuse it.
  const Case cases[] = {{"file:///etc/passwd", false}, {"javascript:alert(1)", false},  {"ftp://host/x", false},
                        {"mailto:a@b.example", false}, {"HTTPS://Host.example/", true}, {"http://h.example", true},
                        {"data:text/html,x", false},   {"https:///nohost", false}};
  for (const Case& c : cases) EXPECT_EQ(CRichTextBox::IsOpenableLink(QUrl(c.url)), c.opens) << c.url;
  EXPECT_FALSE(box.OnLinkClicked(QUrl("file:///etc/passwd")));
  EXPECT_TRUE(box.OnLinkClicked(QUrl("https://h.example/")));
  // Two clicks and one direct call make three: asking IsOpenableLink opened nothing, even where it
  // answered true.
  EXPECT_EQ(opened.size(), 3u);
}

TEST_F(RichTextTest, CodePagesAndPlainTextStayText) {
  CRichTextBox box;
  box.SetTextFromCodePage("", 950);
  // Byte 0x80 is the euro sign in code page 1252, and the tags must come out as typed because the
  // text is not read as HTML.
  box.SetTextFromCodePage("<b>not bold</b> \x80 5", 1252);
  EXPECT_EQ(box.toPlainText(), QString::fromUtf8("<b>not bold</b> \u20AC 5"));
  box.SetTextFromCodePage("", 950);  // an empty text changes nothing
  EXPECT_FALSE(box.toPlainText().isEmpty());
  box.SetTextFromCodePage("\xA4\xA4\xA4\xE5", 950);  // Big5
  EXPECT_EQ(box.toPlainText(), QString::fromUtf8("中文"));
  // Other bytes give the same two characters as before, so the result depends on the code page
  // passed in and not on guessing from the text.
  box.SetTextFromCodePage("\xD6\xD0\xCE\xC4", 936);  // GB
  EXPECT_EQ(box.toPlainText(), QString::fromUtf8("中文"));
  EXPECT_EQ(CRichTextBox::Big5ToSimplified(""), "");
  EXPECT_EQ(CRichTextBox::GBToTraditional(""), "");
}

TEST_F(RichTextTest, PopupShowsTheSecondLineAsCaption) {
  SetUiLanguage(1);
  CTextPopupWnd popup;
  popup.SetText("HSBC HOLDINGS\nCompany background\nBanking and financial services. See https://h.example/");
  EXPECT_EQ(popup.windowTitle(), "Company background");
  // Only the first three lines are compared; the caption line stays in the body as well as going
  // to the title.
  EXPECT_EQ(
      popup.GetTextBox()->toPlainText().split('\n').mid(0, 3),
      (QStringList{"HSBC HOLDINGS", "Company background", "Banking and financial services. See https://h.example/"}));
  EXPECT_EQ(popup.size(), QSize(700, 550));
  EXPECT_TRUE(popup.GetTextBox()->isReadOnly());
  testsupport::GrabToPng(popup, "controls_text_popup");
  // With an empty first line the second is not taken as the caption, and the old title is cleared
  // instead of being left standing.
  popup.SetText("\nno caption");
  EXPECT_EQ(popup.windowTitle(), "");

  QWidget main;
  // The QPointer turns null when the window is deleted, which lets the end of the test see that
  // closing also destroys it.
  QPointer<CTextPopupWnd> made = CTextPopupWnd::Create(&main);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->windowTitle(), "Open File");
  EXPECT_TRUE(made->isWindow());
  EXPECT_EQ(made->parentWidget(), &main);
  made->show();
  made->close();
  // Deferred deletes wait for an event loop to handle them, and none runs here, so they are
  // delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(made.isNull());
  EXPECT_TRUE(opened.empty());
}
}  // namespace CV_TEST_NS
