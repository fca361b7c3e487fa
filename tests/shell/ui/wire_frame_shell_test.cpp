// What the link asks of the main frame through its shell: server notices in
// a plain-text box, system messages into the active document's message
// views, the marquee's text notices, the delayed markets in the connection
// log, and the new-program prompt.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTreeWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/client/client_shell.h"
#include "link/connect/connection_log.h"
#include "link/ui/connection_log_window.h"
#include "link/ui/new_program_dialog.h"
#include "main_frame_fixture.h"
#include "platform/ui/ui_text.h"
#include "shell/frame_commands.h"
#include "shell/ui/bars/message_dlg.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/view/corvanti_view_message.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Collects the visible windows of one class as plain pointers that the caller does not own. Going
// through topLevelWidgets() means a box without a parent is found too. A window that was closed
// but not yet deleted is hidden and is left out, so a count of 1 means one box on screen.
template <class T>
std::vector<T*> OpenWindows() {
  std::vector<T*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) found.push_back(t);
  return found;
}

// Gives each test a main frame with one active child frame, whose document has one message view.
// The fixture owns the document; the child frame belongs to its MDI sub window and the view to the
// child frame.
class WireFrameShell : public shelltest::MainFrameTest {
 protected:
  WireFrameShell() : MainFrameTest("cvwire", 600) {}
  void SetUp() override {
    MainFrameTest::SetUp();
    doc = std::make_unique<CCorvantiDoc>();
    child = new CCorvantiFrame(doc.get());
    frame->MdiArea()->addSubWindow(child)->showMaximized();
    // System messages go to the active child's document, so the sub window is activated explicitly
    // instead of relying on the show.
    frame->MdiArea()->setActiveSubWindow(frame->MdiArea()->subWindowList().front());
    view = new CCorvantiViewMessage(child);
    view->SetDocument(doc.get());
    view->resize(600, 240);
    view->OnInitialUpdate();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // A prompt is still open here when a test stopped early at a failed ASSERT; left alone, it
    // would be counted by the next test's OpenWindows(). The list is returned by value, so
    // deleting a widget does not disturb the loop.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<CNewProgramDialog*>(w)) delete w;
    MainFrameTest::TearDown();
    // The document goes last because the child frame and the view were given its raw pointer.
    doc.reset();
  }

  std::unique_ptr<CCorvantiDoc> doc;
  CCorvantiFrame* child = nullptr;
  CCorvantiViewMessage* view = nullptr;
};

TEST_F(WireFrameShell, TheFrameIsTheLinksShell) { EXPECT_EQ(&GetLinkShell(), &frame->Logic()); }

TEST_F(WireFrameShell, SystemMessageReachesTheActiveDocumentsMessageView) {
  QTreeWidget* list = view->GetList();
  ASSERT_NE(list, nullptr);
  // Counted first because the check is on the one row added, whatever the list held at the start.
  const int before = list->topLevelItemCount();
  EXPECT_TRUE(GetLinkShell().AddSystemMessage('M', "Trading resumes at 13:00."));
  ASSERT_EQ(list->topLevelItemCount(), before + 1);
  // The new message is expected at row 0, above older ones, with the caption of its kind in column
  // 0 and the text in column 1.
  EXPECT_EQ(list->topLevelItem(0)->text(1), "Trading resumes at 13:00.");
  EXPECT_EQ(list->topLevelItem(0)->text(0), UiText(CSystemMessageList::Caption('M')));
  testsupport::GrabToPng(*view, "wire_system_message");

  // Without an active child frame nobody takes it.
  delete frame->MdiArea()->subWindowList().front();
  // Deleting the sub window also deleted the child frame and the view inside it, so both pointers
  // would dangle.
  child = nullptr;
  view = nullptr;
  ASSERT_EQ(frame->ActiveChildFrame(), nullptr);
  EXPECT_FALSE(GetLinkShell().AddSystemMessage('M', "lost"));
}

TEST_F(WireFrameShell, ServerMessageOpensAPlainTextNoticeWithoutParent) {
  ASSERT_TRUE(OpenWindows<CMessageDlg>().empty());
  GetLinkShell().ShowServerMessage("<b>Maintenance</b> tonight from 23:00.");
  QCoreApplication::processEvents();
  std::vector<CMessageDlg*> boxes = OpenWindows<CMessageDlg>();
  ASSERT_EQ(boxes.size(), 1u);
  CMessageDlg* box = boxes[0];
  // With no parent, Qt's ownership does not tie the box to the frame; the end of this test checks
  // that the frame deletes it all the same.
  EXPECT_EQ(box->parentWidget(), nullptr);
  EXPECT_FALSE(box->isModal());
  EXPECT_EQ(box->GetText(), "<b>Maintenance</b> tonight from 23:00.");
  // A QLabel left at its automatic format would take the <b> tags for markup; plain text shows
  // them as the server sent them.
  EXPECT_EQ(box->TextLabel()->textFormat(), Qt::PlainText);
  testsupport::GrabToPng(*box, "wire_server_message");

  // OK closes and deletes it; a second one still open goes with the frame.
  QPointer<CMessageDlg> first(box);
  box->OkButton()->click();
  ASSERT_TRUE(testsupport::RunEventsUntil(
      [&] {
        // A deferred deletion is a posted event that ordinary event processing can leave queued
        // when no event loop is running, so it is delivered by hand on each pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return first.isNull();
      },
      2000));
  GetLinkShell().ShowServerMessage("Second notice");
  boxes = OpenWindows<CMessageDlg>();
  ASSERT_EQ(boxes.size(), 1u);
  QPointer<CMessageDlg> second(boxes[0]);
  frame.reset();
  EXPECT_TRUE(second.isNull());
}

TEST_F(WireFrameShell, MarqueeTextReachesTheHookOnly) {
  std::vector<std::pair<int, std::string>> news;
  services.marqueeText = [&](int kind, const std::string& text) { news.emplace_back(kind, text); };
  GetLinkShell().AddMarqueeNews(69, "Market closed early  ");
  // Kind and text must arrive unchanged, including the two trailing blanks.
  EXPECT_EQ(news, (std::vector<std::pair<int, std::string>>{{69, "Market closed early  "}}));
  EXPECT_NE(frame->statusBar()->currentMessage(), "Market closed early  ");
}

TEST_F(WireFrameShell, DelayedMarketIsLoggedOncePerConnectionUnlessTheTickerShows) {
  CLinkShell& shell = GetLinkShell();
  shell.NoteDelayedMarket("SGX", "delayed in 15 minutes");
  shell.NoteDelayedMarket("SGX", "delayed in 15 minutes");
  CConnectionLogWnd* log = frame->Logic().GetConnectionLog();
  ASSERT_NE(log, nullptr);
  ASSERT_NE(frame->LogWindow(), nullptr);
  const std::string& text = log->GetText();
  EXPECT_NE(text.find("SGX delayed in 15 minutes"), std::string::npos) << text;
  // Both searches give the same position only if the name occurs once. They would also agree on
  // npos if it were missing, which the check before this one rules out.
  EXPECT_EQ(text.find("SGX"), text.rfind("SGX")) << "noted twice: " << text;
  // A second market joins the same log.
  shell.NoteDelayedMarket("CME", "delayed in 15 minutes");
  EXPECT_EQ(frame->Logic().GetConnectionLog(), log);
  EXPECT_NE(log->GetText().find("CME delayed in 15 minutes"), std::string::npos);
  // The texts are kept per market: three notes so far, two of them for SGX, leave two entries.
  EXPECT_EQ(frame->Logic().ServerTexts().size(), 2u);
  testsupport::GrabToPng(*frame->LogWindow(), "wire_delayed_market_log");

  // The disconnect forgets them; with the ticker bar shown the market is
  // noted but no log appears.
  frame->Disconnect();
  EXPECT_TRUE(frame->Logic().ServerTexts().empty());
  // The last check of this test means something only if the first log is already gone here.
  ASSERT_EQ(frame->Logic().GetConnectionLog(), nullptr);
  ASSERT_TRUE(frame->OnCommand(framecmd::kTickerBar));
  shell.NoteDelayedMarket("SGX", "delayed in 15 minutes");
  EXPECT_EQ(frame->Logic().ServerTexts().count("SGX"), 1u);
  EXPECT_EQ(frame->Logic().GetConnectionLog(), nullptr);
}

TEST_F(WireFrameShell, NewProgramPromptShowsTheOfferAndAnswersOnce) {
  GetLinkShell().ShowNewProgramPrompt("corvanti", 2000000);
  QCoreApplication::processEvents();
  std::vector<CNewProgramDialog*> prompts = OpenWindows<CNewProgramDialog>();
  ASSERT_EQ(prompts.size(), 1u);
  CNewProgramDialog* prompt = prompts[0];
  EXPECT_FALSE(prompt->isModal());
  EXPECT_NE(prompt->PromptEdit()->toPlainText().indexOf("2000000 bytes"), -1);
  testsupport::GrabToPng(*prompt, "wire_new_program_prompt");
  std::vector<std::pair<std::string, bool>> answers;
  // Set before the click, so that the answer lands in this test's list.
  prompt->SetAnswer([&](const std::string& name, bool accept) { answers.emplace_back(name, accept); });
  QPointer<CNewProgramDialog> alive(prompt);
  prompt->CancelButton()->click();
  // Checked straight after the click, before any events run: Cancel answers at once, a single
  // time, with the offered name and false.
  EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"corvanti", false}}));
  ASSERT_TRUE(testsupport::RunEventsUntil(
      [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return alive.isNull();
      },
      2000));
}

}  // namespace CV_TEST_NS
