// The main frame's own commands over a real main window with one child
// frame: favourites bar and sheet, the picture command's sources, the web
// pages, the bands, full screen, the Fullpage bar and the receiving display.
#include <gtest/gtest.h>

#include <optional>

#include <QtCore/QCoreApplication>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main_frame_fixture.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/favourites/update_view_page.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"
#include "support/widget_test.h"

namespace {

using testsupport::RecordingPrompts;

// A monitor page that reads the word 'PG' and a text, as a small page file.
class CmdsPageView : public CCorvantiView {
 public:
  explicit CmdsPageView(QWidget* parent) : CCorvantiView(parent) {}
  const char* GetRunTimeClassName() const override { return "CCorvantiViewMonitor"; }
  void Serialize(CArchive& ar) override {
    if (ar.ReadWord() != 0x5047) throw CArchiveException(CArchiveException::kBadSchema, "not a test page");
    body = ar.ReadString();
  }
  std::string body;
};

std::string MonitorPage(const std::string& body) {
  std::string bytes = "\x80\x06";  // page kind 1664
  bytes += "\x47\x50";
  bytes += static_cast<char>(body.size());
  return bytes + body;
}

class CmdsMainFrame : public shelltest::MainFrameTest {
 protected:
  CmdsMainFrame() : MainFrameTest("cvcmds", 700) {}
  void SetUp() override {
    MainFrameTest::SetUp();
    monitorClass.emplace("CCorvantiViewMonitor", CScopedViewClass::Make<CmdsPageView>());
    Prompts().messages.clear();
    Prompts().fileQuestions.clear();
    Prompts().fileAnswer.clear();
    child = new CCorvantiFrame(nullptr);
    frame->MdiArea()->addSubWindow(child)->showMaximized();
    frame->MdiArea()->setActiveSubWindow(frame->MdiArea()->subWindowList().front());
    QCoreApplication::processEvents();
    frame->SetUrlOpener([this](const QUrl& url) {
      opened.push_back(url.toString().toStdString());
      return true;
    });
  }
  static RecordingPrompts& Prompts() { return RecordingPrompts::Current(); }
  std::string Status() const { return frame->statusBar()->currentMessage().toStdString(); }
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = GetProgramFolder() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // The favourites bar as (command or -1, image) pairs.
  std::vector<std::pair<int, int>> FavouriteButtons() const {
    std::vector<std::pair<int, int>> buttons;
    for (QAction* a : frame->FavouritesBar()->actions()) {
      const QVariant command = a->property(CCVToolBar::kCommandProperty);
      buttons.emplace_back(command.isValid() ? command.toInt() : -1, a->property(CCVToolBar::kImageProperty).toInt());
    }
    return buttons;
  }

  std::optional<CScopedViewClass> monitorClass;
  CCorvantiFrame* child = nullptr;
  std::vector<std::string> opened;
};

TEST_F(CmdsMainFrame, FavouritesBarHasAButtonPerFileAndTheEditButtonLast) {
  frame->SetFavourites({"/p/a.frx", "/p/b.MON", "/p/v1.2/c.cht", "/p/x.y/noext", "/p/e.txt"});
  frame->RefreshFavouritesBar();
  const std::vector<std::pair<int, int>> expected = {{6500, 0}, {6501, 1}, {6502, 2}, {-1, -1}, {6504, 5}, {33126, 6}};
  EXPECT_EQ(FavouriteButtons(), expected);
}

TEST_F(CmdsMainFrame, FavouriteOpensItsPageInTheCurrentTabAndBadOnesChangeNothing) {
  ASSERT_TRUE(child->OnPageCommand(33193));  // one tab of two empty views
  const std::string page = WriteFile("watch.mon", MonitorPage("watch list"));
  const std::string broken = WriteFile("broken.mon", "\x80\x06zz");
  frame->SetFavourites({page, broken});
  const int tabs = child->GetTabCount();
  const std::string name = child->GetTabName(child->GetCurrentTab());

  frame->OnFavouriteCommand(6502);  // past the list
  frame->OnFavouriteCommand(6501);  // a damaged file
  EXPECT_EQ(child->GetTabCount(), tabs);
  EXPECT_EQ(child->GetTabName(child->GetCurrentTab()), name);
  EXPECT_NE(Status().find("Cannot open"), std::string::npos);

  frame->OnFavouriteCommand(6500);
  const int tab = child->GetCurrentTab();
  ASSERT_GE(tab, 0);
  EXPECT_EQ(child->GetTabName(tab), page);
  // Another test of this program may have registered its own monitor class.
  ASSERT_NE(child->GetActiveView(), nullptr);
  EXPECT_STREQ(child->GetActiveView()->GetRunTimeClassName(), "CCorvantiViewMonitor");
  if (auto* view = dynamic_cast<CmdsPageView*>(child->GetActiveView())) {
    EXPECT_EQ(view->body, "watch list");
  }
}

TEST_F(CmdsMainFrame, WithoutAChildFrameAFavouriteDoesNothing) {
  frame->MdiArea()->closeAllSubWindows();
  QCoreApplication::processEvents();
  frame->SetFavourites({WriteFile("w.mon", MonitorPage("x"))});
  frame->OnFavouriteCommand(6500);
  EXPECT_EQ(frame->ActiveChildFrame(), nullptr);
}

TEST_F(CmdsMainFrame, UpdatePropertyEditsTheListAndRebuildsTheBar) {
  const std::string added = WriteFile("new.fpg", "x");
  Prompts().fileAnswer = {QString::fromStdString(added)};
  frame->SetFavourites({"/p/a.frx"});
  frame->OnUpdateViewPages([](QDialog& sheet) {
    auto* page = sheet.findChild<CUpdateViewPage*>();
    if (page) page->OnAdd();
    return static_cast<int>(QDialog::Accepted);
  });
  ASSERT_EQ(frame->GetFavourites().size(), 2u);
  EXPECT_EQ(frame->GetFavourites()[1], added);
  const std::vector<std::pair<int, int>> expected = {{6500, 0}, {6501, 3}, {33126, 6}};
  EXPECT_EQ(FavouriteButtons(), expected);

  // Cancelling keeps the list and the bar.
  frame->OnUpdateViewPages([](QDialog& sheet) {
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
  ASSERT_TRUE(frame->OnCommand(16900));
  ASSERT_EQ(Prompts().fileQuestions.size(), 1u);
  EXPECT_EQ(Prompts().fileQuestions[0].fileName.toStdString(), tabName + ".PNG");
  EXPECT_TRUE(Prompts().messages.empty());
}

TEST_F(CmdsMainFrame, MailPictureWithoutAViewSaysSo) {
  frame->MdiArea()->closeAllSubWindows();
  QCoreApplication::processEvents();
  frame->OnMailScreenshotCommand();
  EXPECT_TRUE(Prompts().fileQuestions.empty());
  ASSERT_EQ(Prompts().messages.size(), 1u);
}

TEST_F(CmdsMainFrame, WebPagesOpenOnlyTheirWebAddresses) {
  frame->SetWebAddresses({"https://help.example.com/cv", "file:///etc/passwd", ""});
  ASSERT_TRUE(frame->OnCommand(57666));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://help.example.com/cv");
  frame->OnAnnouncementCommand();
  EXPECT_EQ(Status(), "The announcement page is not available");
  frame->OnNewsInBrowserCommand();
  EXPECT_EQ(Status(), "The news page is not available");
  EXPECT_EQ(opened.size(), 1u);

  frame->SetUrlOpener([](const QUrl&) { return false; });
  frame->OnHelpCommand();
  EXPECT_EQ(Status(), "The help page could not be opened");
}

TEST_F(CmdsMainFrame, ToolbarCommandsFlipTheirBands) {
  ASSERT_TRUE(frame->Band(8)->isVisible());
  frame->OnCommand(33163);  // Tab bar
  EXPECT_FALSE(frame->Band(8)->isVisible());
  frame->OnCommand(33163);
  EXPECT_TRUE(frame->Band(8)->isVisible());
}

TEST_F(CmdsMainFrame, TheStatusBarItemIsCheckedWhileTheBarShows) {
  QAction* item = nullptr;
  for (QAction* a : frame->menuBar()->actions().value(1)->menu()->actions())
    if (a->text() == QStringLiteral("&Status Bar")) item = a;
  ASSERT_NE(item, nullptr);
  frame->UpdateCommandUi();
  ASSERT_TRUE(frame->statusBar()->isVisible());
  EXPECT_TRUE(item->isCheckable());
  EXPECT_TRUE(item->isChecked());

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
  frame->TickerBar()->hide();
  frame->OnCommand(33168);  // Plot Tools (band 3) hidden
  ASSERT_FALSE(frame->Band(3)->isVisible());
  frame->OnCommand(11109);  // favourites bar shown
  ASSERT_TRUE(frame->FavouritesBar()->isVisible());

  frame->OnCommand(33155);
  EXPECT_TRUE(frame->IsFullScreen());
  EXPECT_FALSE(frame->statusBar()->isVisible());
  EXPECT_FALSE(frame->FavouritesBar()->isVisible());
  for (int band = 0; band < CMainFrame::kBandCount; ++band) EXPECT_FALSE(frame->Band(band)->isVisible()) << band;

  frame->OnCommand(33155);
  EXPECT_FALSE(frame->IsFullScreen());
  EXPECT_TRUE(frame->statusBar()->isVisible());
  EXPECT_FALSE(frame->TickerBar()->isVisible());
  EXPECT_TRUE(frame->FavouritesBar()->isVisible());
  for (int band = 0; band < CMainFrame::kBandCount; ++band)
    EXPECT_EQ(frame->Band(band)->isVisible(), band != 3) << band;
  testsupport::GrabToPng(*frame, "cmds_main_frame_after_full_screen");
}

TEST_F(CmdsMainFrame, FullpageBarReportsMissingPagesAndOtherBarsAllowTheBarMenu) {
  std::vector<std::string> markets;
  frame->SetOpenInfoPageHook([&](const std::string&, const std::string&, const std::string& market, const QPoint&) {
    markets.push_back(market);
  });
  // Full pages are not registered in this program.
  frame->OnOpenInfoPage(130, 3);
  EXPECT_TRUE(markets.empty());
  EXPECT_EQ(Status(), "Full pages are not available");
  EXPECT_FALSE(frame->ReBar().IsContextMenuAllowed());
  frame->OnOpenInfoPage(125, 0);
  EXPECT_TRUE(frame->ReBar().IsContextMenuAllowed());
  frame->OnOpenInfoPage(130, 9);
  EXPECT_FALSE(frame->ReBar().IsContextMenuAllowed());
}

TEST_F(CmdsMainFrame, ReceivingEndsOnlyWithTheLastView) {
  int a = 0, b = 0;
  frame->BeginReceiving(&a);
  frame->BeginReceiving(&a);
  frame->BeginReceiving(&b);
  EXPECT_TRUE(frame->IsReceiving());
  frame->EndReceiving(&a);
  EXPECT_TRUE(frame->IsReceiving());
  frame->EndReceiving(&b);
  EXPECT_FALSE(frame->IsReceiving());
  EXPECT_EQ(Status(), "For Help, press F1");
}

}  // namespace

namespace {

TEST_F(CmdsMainFrame, WorkspaceListAndNewWorkspaceGoThroughTheirHooks) {
  frame->OnCommand(57601);
  EXPECT_EQ(Status(), "The workspace list is not available");
  std::vector<QPoint> shownAt;
  frame->SetShowWorkspaceListHook([&](const QPoint& at) { shownAt.push_back(at); });
  frame->OnCommand(57601);
  ASSERT_EQ(shownAt.size(), 1u);
  EXPECT_EQ(shownAt[0], QPoint(100, 50));

  int made = 0;
  frame->SetNewWorkspaceHook([&] { ++made; });
  Prompts().answerYes = false;
  frame->OnCommand(10641);  // No: the open workspace stays, nothing new
  EXPECT_EQ(made, 0);
  EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
  Prompts().answerYes = true;
  frame->OnCommand(10641);
  Prompts().answerYes = false;
  QCoreApplication::processEvents();
  EXPECT_EQ(made, 1);
}

TEST_F(CmdsMainFrame, HideChartScrollBarFlipsTheFlag) {
  const bool before = frame->GetHideChartScrollBars();
  ASSERT_TRUE(frame->OnCommand(33426));
  EXPECT_NE(frame->GetHideChartScrollBars(), before);
  frame->OnCommand(33426);
  EXPECT_EQ(frame->GetHideChartScrollBars(), before);
}

TEST_F(CmdsMainFrame, UnknownCommandsAreNotTaken) { EXPECT_FALSE(frame->OnCommand(12345)); }

}  // namespace
