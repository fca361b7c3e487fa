// The main frame's own commands over a real main window with one child
// frame: favourites bar and sheet, the picture command's sources, the web
// pages, the bands, full screen, the Fullpage bar and the receiving display.
#include <gtest/gtest.h>

#include <optional>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "link/connect/line_trace.h"
#include "link/datalink/line_monitor.h"
#include "link/ui/line_trace_window.h"
#include "main_frame_fixture.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/frame_commands.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/doc/workspace_windows.h"
#include "shell/ui/favourites/update_view_page.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/popup/open_file_wnd.h"
#include "shell/ui/search/symbol_search_wnd.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"
#include "support/child_frame_fakes.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::RecordingPrompts;

// A monitor page that reads the word 'PG' and a text, as a small page file.
class CmdsPageView : public CCorvantiView {
 public:
  // Takes just a parent, the form in which the view registry can build it through
  // CScopedViewClass::Make.
  explicit CmdsPageView(QWidget* parent) : CCorvantiView(parent) {}
  // Must be the name under which the fixture registers the class, since pages and panes refer to
  // views by it.
  const char* GetRunTimeClassName() const override { return "CCorvantiViewMonitor"; }
  // Reads what MonitorPage writes after the page kind. A wrong word throws before `body` is
  // touched: the damaged file "\x80\x06zz" gives 0x7A7A here instead of 0x5047, and the frame has
  // to turn that into a message.
  void Serialize(CArchive& ar) override {
    if (ar.ReadWord() != 0x5047) throw CArchiveException(CArchiveException::kBadSchema, "not a test page");
    body = ar.ReadString();
  }
  std::string body;
};

// Builds the bytes of a page with the low byte first: 1664 is 0x0680 and becomes 80 06, and 0x5047
// becomes 47 50. Then comes one length byte, 10 for "watch list", and the text. The length is a
// single byte, so only short texts are possible.
std::string MonitorPage(const std::string& body) {
  std::string bytes = "\x80\x06";  // page kind 1664
  bytes += "\x47\x50";
  bytes += static_cast<char>(body.size());
  return bytes + body;
}

class CmdsMainFrame : public shelltest::MainFrameTest {
 protected:
  CmdsMainFrame() : MainFrameTest("cvcmds", 700) {}
  // Builds on the main window made by the base class, adds one active child frame and puts
  // recorders in place of the prompts and the browser. The view class is registered before any
  // page can be opened.
  void SetUp() override {
    MainFrameTest::SetUp();
    monitorClass.emplace("CCorvantiViewMonitor", CScopedViewClass::Make<CmdsPageView>());
    // Clears the recorder after the base set-up, so that the counts in a test start from nothing.
    // An empty fileAnswer means that no file is chosen.
    Prompts().messages.clear();
    Prompts().fileQuestions.clear();
    Prompts().fileAnswer.clear();
    // The main window's quick bar, as the program's host gives it; the rest
    // is a frame's own.
    childPages.setQuickBarSymbol = [this](const std::string& s) { frame->SetQuickBarSymbol(s); };
    childPages.enterQuickBarSymbol = [this](const std::string& s) { frame->EnterQuickBarText(s); };
    // The frame gets a pointer to childPages and calls its hooks later, so both hooks are set
    // first.
    child = new CCorvantiFrame(nullptr, nullptr, nullptr, nullptr, &childPages);
    frame->MdiArea()->addSubWindow(child)->showMaximized();
    // Many commands act on the active child frame, so it is made active explicitly and the events
    // are run before a test begins.
    frame->MdiArea()->setActiveSubWindow(frame->MdiArea()->subWindowList().front());
    QCoreApplication::processEvents();
    // Notes the address instead of starting a browser, and reports success. A test that wants the
    // failure puts its own function here.
    services.openUrl = [this](const QUrl& url) {
      opened.push_back(url.toString().toStdString());
      return true;
    };
  }
  static RecordingPrompts& Prompts() { return RecordingPrompts::Current(); }
  // File > New workspace, answering the close question; what closes is gone.
  void NewWorkspace(bool closeTheOpenOne) {
    // The answer holds only for this one command and is set back to no, so a later question in the
    // test is not accepted by accident.
    Prompts().answerYes = closeTheOpenOne;
    frame->OnCommand(10641);
    Prompts().answerYes = false;
    QCoreApplication::processEvents();
    // processEvents() alone may leave objects that were given to deleteLater() alive. Sending
    // these events by hand lets a QPointer show at once whether the frame is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::string Status() const { return frame->statusBar()->currentMessage().toStdString(); }
  // Writes the bytes unchanged, zeros and high bytes included. The stream is a temporary, so the
  // file is closed and complete before the path is returned.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = GetProgramFolder() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // The favourites bar as (command or -1, image) pairs.
  std::vector<std::pair<int, int>> FavouriteButtons() const {
    // Follows the order on the bar. An action without a command property reads as -1; a missing
    // image property would read as 0, so the -1 images in the expected lists are really stored
    // ones.
    std::vector<std::pair<int, int>> buttons;
    for (QAction* a : frame->FavouritesBar()->actions()) {
      const QVariant command = a->property(CCVToolBar::kCommandProperty);
      buttons.emplace_back(command.isValid() ? command.toInt() : -1, a->property(CCVToolBar::kImageProperty).toInt());
    }
    return buttons;
  }

  // An optional, so that the registration can wait until SetUp and ends with the fixture.
  std::optional<CScopedViewClass> monitorClass;
  testsupport::FramePageHostFake childPages;  // outlives the child frame
  CCorvantiFrame* child = nullptr;
  std::vector<std::string> opened;
};

TEST_F(CmdsMainFrame, FavouritesBarHasAButtonPerFileAndTheEditButtonLast) {
  frame->SetFavourites({"/p/a.frx", "/p/b.MON", "/p/v1.2/c.cht", "/p/x.y/noext", "/p/e.txt"});
  frame->RefreshFavouritesBar();
  // The command is 6500 plus the place in the list, so "/p/e.txt" keeps 6504 although the entry
  // before it has no command. The extension counts without regard to case, and only in the file
  // name: the dots in "v1.2" and "x.y" are ignored, which leaves "noext" without a type.
  const std::vector<std::pair<int, int>> expected = {{6500, 0}, {6501, 1}, {6502, 2}, {-1, -1}, {6504, 5}, {33126, 6}};
  EXPECT_EQ(FavouriteButtons(), expected);
}

TEST_F(CmdsMainFrame, FavouriteOpensItsPageInTheCurrentTabAndBadOnesChangeNothing) {
  ASSERT_TRUE(child->OnPageCommand(33193));  // one tab of two empty views
  const std::string page = WriteFile("watch.mon", MonitorPage("watch list"));
  // The page kind is right but the word after it is wrong, so the failure comes from inside the
  // view's Serialize and not from the kind check.
  const std::string broken = WriteFile("broken.mon", "\x80\x06zz");
  frame->SetFavourites({page, broken});
  // Count and name are taken first, so that both bad commands can be shown to leave the tab alone.
  // The list has two entries, which makes 6502 the first number past its end.
  const int tabs = child->GetTabCount();
  const std::string name = child->GetTabName(child->GetCurrentTab());

  frame->OnFavouriteCommand(6502);  // past the list
  frame->OnFavouriteCommand(6501);  // a damaged file
  EXPECT_EQ(child->GetTabCount(), tabs);
  EXPECT_EQ(child->GetTabName(child->GetCurrentTab()), name);
  EXPECT_NE(Status().find("Cannot open"), std::string::npos);

  // The tab takes the full path of the file as its name.
  frame->OnFavouriteCommand(6500);
  const int tab = child->GetCurrentTab();
  ASSERT_GE(tab, 0);
  EXPECT_EQ(child->GetTabName(tab), page);
  // Another test of this program may have registered its own monitor class.
  ASSERT_NE(child->GetActiveView(), nullptr);
  EXPECT_STREQ(child->GetActiveView()->GetRunTimeClassName(), "CCorvantiViewMonitor");
  // The body can be read only when the view is this file's own class, so the check is left out for
  // a view of another class with the same name.
  if (auto* view = dynamic_cast<CmdsPageView*>(child->GetActiveView())) {
    EXPECT_EQ(view->body, "watch list");
  }
}

TEST_F(CmdsMainFrame, WithoutAChildFrameAFavouriteDoesNothing) {
  frame->MdiArea()->closeAllSubWindows();
  QCoreApplication::processEvents();
  // The file itself is good, so only the missing child frame can stop the command. It must not
  // create one either.
  frame->SetFavourites({WriteFile("w.mon", MonitorPage("x"))});
  frame->OnFavouriteCommand(6500);
  EXPECT_EQ(frame->ActiveChildFrame(), nullptr);
}

TEST_F(CmdsMainFrame, UpdatePropertyEditsTheListAndRebuildsTheBar) {
  const std::string added = WriteFile("new.fpg", "x");
  // The answer the file question gives when the page's OnAdd asks for a file.
  Prompts().fileAnswer = {QString::fromStdString(added)};
  frame->SetFavourites({"/p/a.frx"});
  // The function takes the place of showing the sheet: it works on the page as a user would and
  // returns the dialog's result. If the page is not found, nothing is added and the size check
  // below fails.
  frame->OnUpdateViewPages([](QDialog& sheet) {
    auto* page = sheet.findChild<CUpdateViewPage*>();
    if (page) page->OnAdd();
    return static_cast<int>(QDialog::Accepted);
  });
  ASSERT_EQ(frame->GetFavourites().size(), 2u);
  EXPECT_EQ(frame->GetFavourites()[1], added);
  // The new file is second in the list, hence 6501, and its .fpg type has image 3. The edit button
  // stays last.
  const std::vector<std::pair<int, int>> expected = {{6500, 0}, {6501, 3}, {33126, 6}};
  EXPECT_EQ(FavouriteButtons(), expected);

  // Cancelling keeps the list and the bar.
  frame->OnUpdateViewPages([](QDialog& sheet) {
    // The entry is removed on the page, but the result is Rejected, so the removal must not reach
    // the frame's list.
    if (auto* page = sheet.findChild<CUpdateViewPage*>()) page->OnRemove();
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_EQ(frame->GetFavourites().size(), 2u);
  EXPECT_EQ(FavouriteButtons(), expected);
}

TEST_F(CmdsMainFrame, MailPictureAsksForAFileNamedAfterTheActiveTab) {
  ASSERT_TRUE(child->OnPageCommand(33193));
  ASSERT_NE(child->GetActiveView(), nullptr);
  const std::string tabName = child->GetTabName(child->GetCurrentTab());
  // SetUp left fileAnswer empty, so the command ends after the question. The test looks at the
  // suggested name and expects no message.
  ASSERT_TRUE(frame->OnCommand(16900));
  ASSERT_EQ(Prompts().fileQuestions.size(), 1u);
  EXPECT_EQ(Prompts().fileQuestions[0].fileName.toStdString(), tabName + ".PNG");
  EXPECT_TRUE(Prompts().messages.empty());
}

TEST_F(CmdsMainFrame, MailPictureWithoutAViewSaysSo) {
  frame->MdiArea()->closeAllSubWindows();
  QCoreApplication::processEvents();
  // The missing view has to be noticed before the file question, so the user is not asked for a
  // name in vain.
  frame->OnMailScreenshotCommand();
  EXPECT_TRUE(Prompts().fileQuestions.empty());
  ASSERT_EQ(Prompts().messages.size(), 1u);
}

TEST_F(CmdsMainFrame, WebPagesOpenOnlyTheirWebAddresses) {
  // The order is help, announcement, news. Only the first is a web address; the file address and
  // the empty one must be refused before openUrl is called.
  frame->SetWebAddresses({"https://help.example.com/cv", "file:///etc/passwd", ""});
  ASSERT_TRUE(frame->OnCommand(57666));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://help.example.com/cv");
  frame->OnAnnouncementCommand();
  EXPECT_EQ(Status(), "The announcement page is not available");
  frame->OnNewsInBrowserCommand();
  EXPECT_EQ(Status(), "The news page is not available");
  // Still the one help page: neither refused address got as far as the recorder.
  EXPECT_EQ(opened.size(), 1u);

  // An address that is accepted but cannot be opened has a text of its own, different from the one
  // for a missing page.
  services.openUrl = [](const QUrl&) { return false; };
  frame->OnHelpCommand();
  EXPECT_EQ(Status(), "The help page could not be opened");
}

TEST_F(CmdsMainFrame, ToolbarCommandsFlipTheirBands) {
  ASSERT_TRUE(frame->Band(8)->isVisible());
  // The same command hides and shows, so the band has to be visible at the start for the two steps
  // to mean anything.
  frame->OnCommand(33163);  // Tab bar
  EXPECT_FALSE(frame->Band(8)->isVisible());
  frame->OnCommand(33163);
  EXPECT_TRUE(frame->Band(8)->isVisible());
}

TEST_F(CmdsMainFrame, TheStatusBarItemIsCheckedWhileTheBarShows) {
  QAction* item = nullptr;
  // The item is found by its text, with the ampersand of its shortcut, in the second menu of the
  // bar.
  for (QAction* a : frame->menuBar()->actions().value(1)->menu()->actions())
    if (a->text() == QStringLiteral("&Status Bar")) item = a;
  ASSERT_NE(item, nullptr);
  frame->UpdateCommandUi();
  ASSERT_TRUE(frame->statusBar()->isVisible());
  EXPECT_TRUE(item->isCheckable());
  EXPECT_TRUE(item->isChecked());

  // trigger() flips the check mark of a checkable action by itself. UpdateCommandUi then sets the
  // mark from the bar's real state, so it is called before each check.
  item->trigger();
  EXPECT_FALSE(frame->statusBar()->isVisible());
  frame->UpdateCommandUi();
  EXPECT_FALSE(item->isChecked());
  item->trigger();
  EXPECT_TRUE(frame->statusBar()->isVisible());
  frame->UpdateCommandUi();
  EXPECT_TRUE(item->isChecked());
}

TEST_F(CmdsMainFrame, FullScreenRestoresTheBarsAsTheyWere) {
  // Sets up a mixed state, with some bars hidden and one shown that is normally not, so that
  // simply showing everything afterwards would fail.
  frame->TickerBar()->hide();
  frame->OnCommand(33168);  // Plot Tools (band 3) hidden
  ASSERT_FALSE(frame->Band(3)->isVisible());
  frame->OnCommand(11109);  // favourites bar shown
  ASSERT_TRUE(frame->FavouritesBar()->isVisible());

  frame->OnCommand(33155);
  EXPECT_TRUE(frame->IsFullScreen());
  EXPECT_FALSE(frame->statusBar()->isVisible());
  EXPECT_FALSE(frame->FavouritesBar()->isVisible());
  // Goes over the whole range of bands, so one that is added later is covered too.
  for (int band = 0; band < CMainFrame::kBandCount; ++band) EXPECT_FALSE(frame->Band(band)->isVisible()) << band;

  frame->OnCommand(33155);
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_TRUE(frame->statusBar()->isVisible());
  EXPECT_FALSE(frame->TickerBar()->isVisible());
  EXPECT_TRUE(frame->FavouritesBar()->isVisible());
  // Band 3 was hidden before full screen and must still be; the other bands must be back.
  for (int band = 0; band < CMainFrame::kBandCount; ++band)
    EXPECT_EQ(frame->Band(band)->isVisible(), band != 3) << band;
  testsupport::GrabToPng(*frame, "cmds_main_frame_after_full_screen");
}

TEST_F(CmdsMainFrame, FullpageBarReportsMissingPagesAndOtherBarsAllowTheBarMenu) {
  std::vector<std::string> markets;
  // Would record the market of each page opened. It has to stay empty, because the frame must stop
  // before it calls the service.
  services.openInfoPage = [&](const std::string&, const std::string&, const std::string& market, const QPoint&) {
    markets.push_back(market);
  };
  // Full pages are not registered in this program.
  frame->OnOpenInfoPage(130, 3);
  EXPECT_TRUE(markets.empty());
  EXPECT_EQ(Status(), "Full pages are not available");
  // The first argument decides about the bar's context menu: 130 forbids it and 125 allows it
  // again. The last call wins, which is why 130 is tried once more after 125.
  EXPECT_FALSE(frame->ReBar().IsContextMenuAllowed());
  frame->OnOpenInfoPage(125, 0);
  EXPECT_TRUE(frame->ReBar().IsContextMenuAllowed());
  frame->OnOpenInfoPage(130, 9);
  EXPECT_FALSE(frame->ReBar().IsContextMenuAllowed());
}

TEST_F(CmdsMainFrame, ReceivingEndsOnlyWithTheLastView) {
  // Only the addresses matter: they tell the two views apart, and the values are never read.
  int a = 0, b = 0;
  frame->BeginReceiving(&a);
  frame->BeginReceiving(&a);
  frame->BeginReceiving(&b);
  EXPECT_TRUE(frame->IsReceiving());
  // `a` began twice but ends once. As ending `b` then stops the receiving, a view counts once
  // however often it begins.
  frame->EndReceiving(&a);
  EXPECT_TRUE(frame->IsReceiving());
  frame->EndReceiving(&b);
  EXPECT_FALSE(frame->IsReceiving());
  EXPECT_EQ(Status(), "For Help, press F1");
}

// The list's file names, in their order.
std::vector<std::string> ListedNames(CWorkspaceListWnd& list) {
  // Reads the rows from top to bottom, so a comparison checks the sorting as well as the content.
  std::vector<std::string> names;
  for (int i = 0; i < list.ListBox()->count(); ++i) names.push_back(list.ListBox()->item(i)->text().toStdString());
  return names;
}

TEST_F(CmdsMainFrame, FileOpenAndTheWorkspaceButtonListTheProgramFoldersWorkspaces) {
  // Written out of alphabetical order, so that a sorted list is no accident. The text file and the
  // folder that only looks like a workspace must both be left out.
  WriteFile("zeta.wsp", "x");
  WriteFile("alpha.wsp", "x");
  WriteFile("notes.txt", "x");
  std::filesystem::create_directory(GetProgramFolder() / "folder.wsp");
  // The list exists from the start but stays hidden until a command shows it.
  CWorkspaceListWnd* list = frame->WorkspaceList();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->isVisible());

  frame->OnCommand(57601);  // File > Open...
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(ListedNames(*list), (std::vector<std::string>{"alpha.wsp", "zeta.wsp"}));
  EXPECT_EQ(list->pos(), QPoint(95, 70));  // placed at (100, 50)

  // The list follows the folder at every showing; a click into a view
  // hides it with the other popups.
  WriteFile("beta.wsp", "x");
  // The file was added while the list was still showing. Hiding and showing it again must read the
  // folder anew, so "beta.wsp" appears between the other two.
  frame->HidePopups(true);
  EXPECT_FALSE(list->isVisible());
  frame->OnCommand(10642);  // the Workspace bar's Open workspace button
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(ListedNames(*list), (std::vector<std::string>{"alpha.wsp", "beta.wsp", "zeta.wsp"}));
}

// Runs `onClose` when the watched window is asked to close.
class CloseWatch : public QObject {
 public:
  explicit CloseWatch(std::function<void()> onClose) : m_onClose(std::move(onClose)) {}
  // Returns false so that the event still reaches the window: the watch looks on and does not stop
  // the closing.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) m_onClose();
    return false;
  }

 private:
  std::function<void()> m_onClose;
};

// The child frames of the document area, in creation order.
std::vector<CCorvantiFrame*> ChildFrames(QMdiArea* area) {
  // Creation order keeps each index stable whichever window is active, so the newest frame is
  // last. Windows that hold something else are skipped.
  std::vector<CCorvantiFrame*> frames;
  for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
    if (auto* f = qobject_cast<CCorvantiFrame*>(sub->widget())) frames.push_back(f);
  return frames;
}

TEST_F(CmdsMainFrame, NewWorkspaceKeepsTheOpenOneOnNoAndReplacesItOnYes) {
  // With saving off, closing cannot fail on a save, so only the answer to the question decides
  // what happens.
  AppSettings().m_bSaveWorkspace = 0;
  // A QPointer turns null when its frame is deleted, which a plain pointer would not show.
  QPointer<CCorvantiFrame> first = child;

  NewWorkspace(false);  // No: a new workspace beside the open one
  std::vector<CCorvantiFrame*> frames = ChildFrames(frame->MdiArea());
  // The fixture's frame and the new one. The new frame must have a document and be the active one,
  // since the next command acts on it.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], first.data());
  EXPECT_NE(frames[1]->GetDocument(), nullptr);
  EXPECT_EQ(frame->ActiveChildFrame(), frames[1]);

  // Yes: the active workspace closes, but only once the new one stands.
  QPointer<CCorvantiFrame> second = frames[1];
  size_t framesWhenClosing = 0;
  CloseWatch watch([&] { framesWhenClosing = ChildFrames(frame->MdiArea()).size(); });
  second->installEventFilter(&watch);
  NewWorkspace(true);
  EXPECT_TRUE(second.isNull());
  // The three are the fixture's frame, the one being closed and its replacement. A count of two
  // would mean the old one was closed before the new one stood.
  EXPECT_EQ(framesWhenClosing, 3u);
  // Collected again, because the old vector still holds a pointer to the deleted frame.
  frames = ChildFrames(frame->MdiArea());
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], first.data());
  EXPECT_EQ(frame->ActiveChildFrame(), frames[1]);
}

TEST_F(CmdsMainFrame, NewWorkspaceNeverClosesAWorkspaceThatCouldNotBeSaved) {
  AppSettings().m_bSaveWorkspace = 1;
  // Makes a frame with a real document, because this test goes through an actual save.
  CWorkspaceWindows windows(frame->MdiArea());
  ASSERT_TRUE(windows.NewDocument());
  QPointer<CCorvantiFrame> open = windows.GetFrame();
  // Its file lies in a folder that is not there: the save fails.
  const std::string path = (GetProgramFolder() / "gone" / "mine.wsp").string();
  open->SetWorkspacePath(path);
  // The frame's parent is its window in the document area. It is made active because New workspace
  // closes the active workspace and no other.
  frame->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(open->parentWidget()));

  NewWorkspace(true);
  ASSERT_FALSE(open.isNull());
  EXPECT_EQ(open->GetWorkspacePath(), path);
  // The fixture's frame, the one that could not be saved and the new one: the new workspace is
  // still made although the old one stays.
  EXPECT_EQ(ChildFrames(frame->MdiArea()).size(), 3u);
  EXPECT_EQ(Status(), "The workspace could not be saved, so it stays open");

  // Saved, it gives way to the new one.
  const std::string good = (GetProgramFolder() / "mine.wsp").string();
  open->SetWorkspacePath(good);
  // The failed attempt left its new frame behind, so the workspace to be closed has to be made
  // active once more.
  frame->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(open->parentWidget()));
  NewWorkspace(true);
  EXPECT_TRUE(open.isNull());
  EXPECT_TRUE(std::filesystem::exists(good));
  // One closed and one came, so the count is unchanged at three.
  EXPECT_EQ(ChildFrames(frame->MdiArea()).size(), 3u);
  // The settings are shared by the whole program, so saving is switched off again for the tests
  // that follow.
  AppSettings().m_bSaveWorkspace = 0;
}

// Keeps the pointer and not a copy, so the name must outlive the view; the classes below pass
// string literals. They exist because the registry builds a view from a parent alone, with no room
// for a name.
class CmdsNamedView : public CCorvantiView {
 public:
  CmdsNamedView(QWidget* parent, const char* name) : CCorvantiView(parent), m_name(name) {}
  const char* GetRunTimeClassName() const override { return m_name; }

 private:
  const char* m_name;
};
class CmdsChartView : public CmdsNamedView {
 public:
  explicit CmdsChartView(QWidget* parent) : CmdsNamedView(parent, "CCorvantiViewChart") {}
};
class CmdsFullPageView : public CmdsNamedView {
 public:
  explicit CmdsFullPageView(QWidget* parent) : CmdsNamedView(parent, "CCorvantiViewFullpage") {}
};

TEST_F(CmdsMainFrame, TypingIntoAChartBesideTheMainlandPageSearchesSymbolsForIt) {
  // Both registrations last until the end of this test, and must be there before a pane is asked
  // to become one of these views.
  CScopedViewClass chartClass("CCorvantiViewChart", CScopedViewClass::Make<CmdsChartView>());
  CScopedViewClass pageClass("CCorvantiViewFullpage", CScopedViewClass::Make<CmdsFullPageView>());
  // Two codes in this file begin with 6 and the one in the next file with 0, so typing 6 must
  // leave two rows.
  WriteFile("lssymbols.shse.new", "600036=CMB,\xA4\xA4\xB0\xEA\n601988=BOC,\xA4\xA4\xB0\xEA\n");
  WriteFile("lssymbols.szse.new", "000001=PAB,\xA5\xAD\n");
  std::vector<std::pair<CCorvantiView*, std::string>> entered;
  // Records which view was given the code, so the test can tell the page from the chart.
  childPages.fullPageEnterSymbol = [&](CCorvantiView* view, const std::string& code) {
    entered.emplace_back(view, code);
  };

  ASSERT_TRUE(child->OnPageCommand(33193));  // one tab of two panes
  std::vector<CCorvantiView*> panes;
  CCorvantiFrame::CollectViews(child->GetCurrentTree(), panes);
  ASSERT_EQ(panes.size(), 2u);
  child->SetActiveView(panes[0]);
  // Puts the chart into the active pane in place of the empty view, so the pointer in panes[0] is
  // no longer valid.
  auto* chart = qobject_cast<CCorvantiView*>(child->ReplaceActivePaneView("CCorvantiViewChart", nullptr, nullptr));
  ASSERT_NE(chart, nullptr);
  QKeyEvent six(QEvent::KeyPress, Qt::Key_6, Qt::NoModifier, QStringLiteral("6"));
  QCoreApplication::sendEvent(chart, &six);
  EXPECT_EQ(frame->SymbolSearch(), nullptr);  // no mainland page in the tab yet

  // The views are collected again because one was replaced; only the second pane is still empty.
  panes.clear();
  CCorvantiFrame::CollectViews(child->GetCurrentTree(), panes);
  child->SetActiveView(panes[1]);
  auto* page = qobject_cast<CCorvantiView*>(child->ReplaceActivePaneView("CCorvantiViewFullpage", nullptr, nullptr));
  ASSERT_NE(page, nullptr);
  // Set before the key is sent a second time, so that the page already has its file when the frame
  // looks for one.
  page->SetFilePath((GetProgramFolder() / "mainland.fpg").string());
  QCoreApplication::sendEvent(chart, &six);
  CSymbolSearchWnd* popup = frame->SymbolSearch();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->GetMode(), 0);
  // The key that opened the popup is not lost: it is already in the edit field and filters the
  // list.
  EXPECT_EQ(popup->Edit()->text(), QStringLiteral("6"));
  ASSERT_EQ(popup->ListBox()->model()->rowCount(), 2);

  // The chosen code goes to the tab's exchange page, and the popup hides.
  popup->OnChoose();
  ASSERT_EQ(entered.size(), 1u);
  // The key went to the chart, but the code must go to the page beside it. 600036 is the first of
  // the two matches.
  EXPECT_EQ(entered[0].first, page);
  EXPECT_EQ(entered[0].second, "600036");
  EXPECT_FALSE(popup->isVisible());
  // The function refers to the local vector `entered`, so it is taken out before that goes.
  childPages.fullPageEnterSymbol = nullptr;
}

TEST_F(CmdsMainFrame, ViewsReachTheMainWindowsStatusBarAndAlertSound) {
  // This is how a view without a parent, like the one below, can reach the main window at all.
  ASSERT_NE(GetViewFrameServices(), nullptr);
  int beeps = 0;
  services.beep = [&](int, int) { ++beeps; };
  CmdsPageView view(nullptr);
  view.SetStatusText("Waiting for 0005");
  EXPECT_EQ(Status(), "Waiting for 0005");
  view.PlayAlertSound(0);
  EXPECT_EQ(beeps, 1);
  // Removed because it refers to the local counter, which ends with the test while the services
  // live on.
  services.beep = nullptr;
}

TEST_F(CmdsMainFrame, LineTraceRunsWhileItsWindowIsOpen) {
  // No monitor may exist before the window opens, or the checks below would prove nothing about
  // the window.
  ASSERT_EQ(GetLineMonitor(), nullptr);
  frame->OnCommand(framecmd::kLineTrace);
  LineTraceWindow* window = frame->GetLineTraceWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Layer(), CLineMonitor::kLayer1);
  CLineMonitor* monitor = GetLineMonitor();
  ASSERT_NE(monitor, nullptr);
  frame->OnCommand(framecmd::kLineTrace);  // a second time: the same window
  // A second window would mean two displays on one monitor, so the open one has to be used again.
  EXPECT_EQ(frame->GetLineTraceWindow(), window);

  // The control bytes 0x02 and 0x03 are shown by name, so the three bytes appear as <STX>A<ETX>.
  const uint8_t bytes[] = {0x02, 'A', 0x03};
  monitor->ShowBytes(bytes, 3, 0);
  bool shown = false;
  // Looks through all rows, since the list may also hold lines of its own and the place of the
  // text is not fixed.
  for (int i = 0; i < window->List()->count(); ++i)
    shown = shown || window->List()->item(i)->text().contains(QStringLiteral("<STX>A<ETX>"));
  EXPECT_TRUE(shown);

  window->close();
  // The window goes through a deferred delete. Only after this do the frame's pointer and the
  // monitor have to be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(frame->GetLineTraceWindow(), nullptr);
  EXPECT_EQ(GetLineMonitor(), nullptr);
}

TEST_F(CmdsMainFrame, HideChartScrollBarFlipsTheFlag) {
  // The starting value is read and not assumed. One command must change it and a second must bring
  // it back.
  const bool before = frame->GetHideChartScrollBars();
  ASSERT_TRUE(frame->OnCommand(33426));
  EXPECT_NE(frame->GetHideChartScrollBars(), before);
  frame->OnCommand(33426);
  EXPECT_EQ(frame->GetHideChartScrollBars(), before);
}

// A number that no command uses must come back as false, so the caller can tell that nothing
// handled it.
TEST_F(CmdsMainFrame, UnknownCommandsAreNotTaken) { EXPECT_FALSE(frame->OnCommand(12345)); }

}  // namespace CV_TEST_NS
