// The frame's bars and small windows: the tool bar's right click, the
// rebar's locking, band rows and chevron, the menu images, the tooltip and
// the notice dialog. Each is grabbed to a picture.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolButton>

#include "link/client/run_time.h"
#include "main_frame_fixture.h"
#include "settings/app_settings.h"
#include "shell/ui/bars/chevron_rebar.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/bars/image_menu.h"
#include "shell/ui/bars/message_dlg.h"
#include "shell/ui/bars/tool_tip_wnd.h"
#include "shell/ui/main_frame.h"
#include "store/watchers/watcher.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;

class MainFrameBarsTest : public shelltest::MainFrameTest {
 protected:
  MainFrameBarsTest() : MainFrameTest("cvbars", 700) {}
  void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
};

TEST_F(MainFrameBarsTest, RightClickReportsTheBarAndTheButton) {
  CCVToolBar* bar = frame->Band(CMainFrame::kBandWorkspace);
  ASSERT_NE(bar, nullptr);
  std::vector<std::pair<int, int>> heard;
  QObject::connect(frame.get(), &CMainFrame::toolBarRightClicked,
                   [&heard](int id, int index) { heard.emplace_back(id, index); });
  // The third button (after two); separators count in the index.
  QAction* third = bar->FindCommand(10643);
  QAction* fourth = bar->FindCommand(10644);
  ASSERT_TRUE(third && fourth);
  for (QAction* a : {third, fourth}) {
    QWidget* button = bar->widgetForAction(a);
    ASSERT_NE(button, nullptr);
    const QPoint at = button->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
  }
  // A left click is the button's own.
  QWidget* button = bar->widgetForAction(third);
  testsupport::SendClick(button, button->rect().center(), Qt::LeftButton);
  EXPECT_EQ(heard,
            (std::vector<std::pair<int, int>>{{CMainFrame::kWorkspaceBarId, 2}, {CMainFrame::kWorkspaceBarId, 4}}));
  EXPECT_EQ(bar->HitTest(QPoint(-5, -5)), -1);
}

TEST_F(MainFrameBarsTest, BandsRowsAndLocking) {
  CChevronReBar& rebar = frame->ReBar();
  ASSERT_EQ(rebar.GetBandCount(), CMainFrame::kBandCount);
  EXPECT_EQ(rebar.GetBand(CMainFrame::kBandQuick), frame->QuickBar());
  // Two rows: the second starts at the Function bar.
  Settle();
  const int firstRow = frame->Band(CMainFrame::kBandQuick)->y();
  for (int band : {CMainFrame::kBandWorkspace, CMainFrame::kBandView, CMainFrame::kBandPlotTools})
    EXPECT_EQ(frame->Band(band)->y(), firstRow) << band;
  const int secondRow = frame->Band(CMainFrame::kBandFunction)->y();
  EXPECT_GT(secondRow, firstRow);
  for (int band : {CMainFrame::kBandMonitor, CMainFrame::kBandFullpage, CMainFrame::kBandChart, CMainFrame::kBandTab})
    EXPECT_EQ(frame->Band(band)->y(), secondRow) << band;

  EXPECT_EQ(rebar.LockBands(true), CMainFrame::kBandCount);
  for (int band = 0; band < CMainFrame::kBandCount; ++band) EXPECT_FALSE(frame->Band(band)->isMovable()) << band;
  EXPECT_EQ(rebar.LockBands(false), CMainFrame::kBandCount);
  for (int band = 0; band < CMainFrame::kBandCount; ++band) EXPECT_TRUE(frame->Band(band)->isMovable()) << band;

  // Hiding the band that starts the second row hands the row to the next.
  ASSERT_TRUE(rebar.ShowBand(CMainFrame::kBandFunction, true));
  Settle();
  EXPECT_FALSE(frame->Band(CMainFrame::kBandFunction)->isVisible());
  EXPECT_TRUE(rebar.StartsRow(CMainFrame::kBandMonitor));
  EXPECT_GT(frame->Band(CMainFrame::kBandMonitor)->y(), firstRow);
  ASSERT_TRUE(rebar.ShowBand(CMainFrame::kBandFunction, false));
  Settle();
  EXPECT_TRUE(frame->Band(CMainFrame::kBandFunction)->isVisible());
  EXPECT_FALSE(rebar.StartsRow(CMainFrame::kBandMonitor));
  EXPECT_EQ(frame->Band(CMainFrame::kBandMonitor)->y(), frame->Band(CMainFrame::kBandFunction)->y());
  EXPECT_FALSE(rebar.ShowBand(42, true));
  // The split bar is made hidden; the favourites bar too.
  EXPECT_FALSE(frame->SplitBar()->isVisible());
  EXPECT_FALSE(frame->FavouritesBar()->isVisible());
  GrabToPng(*frame, "main_frame_bands");
}

TEST_F(MainFrameBarsTest, TheChevronListsOnlyButtonsCutOff) {
  frame->resize(1700, 700);
  Settle();
  // Wide enough: nothing is hidden, so no drop-down.
  EXPECT_EQ(frame->ReBar().MakeChevronMenu(CMainFrame::kBandWorkspace), nullptr);
  EXPECT_EQ(frame->ReBar().MakeChevronMenu(CMainFrame::kBandTab), nullptr);

  // A narrow window cuts the long plot tools bar.
  frame->resize(360, 500);
  Settle();
  CCVToolBar* tools = frame->Band(CMainFrame::kBandPlotTools);
  std::unique_ptr<CChevronMenu> menu(frame->ReBar().MakeChevronMenu(CMainFrame::kBandPlotTools));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(&menu->GetToolBar(), tools);
  std::vector<int> listed;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) listed.push_back(a->property(CCVToolBar::kCommandProperty).toInt());
  ASSERT_FALSE(listed.empty());
  // The last buttons are the ones cut off, and each listed one is not on view.
  EXPECT_EQ(listed.back(), 11001);
  for (int command : listed) {
    QWidget* w = tools->widgetForAction(tools->FindCommand(command));
    EXPECT_TRUE(w == nullptr || !w->isVisible() || w->geometry().right() >= tools->width() - 1) << command;
  }
  // Choosing an entry triggers the button's command.
  int triggered = 0;
  QObject::connect(tools->FindCommand(11001), &QAction::triggered, [&triggered] { ++triggered; });
  menu->actions().back()->trigger();
  EXPECT_EQ(triggered, 1);
  menu->popup(QPoint(20, 20));
  GrabToPng(*menu, "main_frame_chevron_menu");
  menu->hide();
}

TEST_F(MainFrameBarsTest, MenuEntriesShowTheirButtonImages) {
  const CImageMenu& images = frame->ImageMenu();
  ASSERT_TRUE(images.IsPrepared());
  ASSERT_FALSE(images.GetItems().empty());
  bool sawConnect = false;
  for (const CImageMenu::Item& item : images.GetItems()) {
    if (item.command == CMainFrameLogic::kCmdConnect) {
      sawConnect = true;
      EXPECT_EQ(item.image, 0);
      EXPECT_EQ(item.mnemonic, 'C');
    }
    if (item.command == 33160) {
      EXPECT_EQ(item.image, -1);  // a band's show command has no button
    }
  }
  EXPECT_TRUE(sawConnect);
  QMenu* file = frame->menuBar()->actions().value(0)->menu();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->actions().value(0)->icon().isNull());
  // Once only.
  CImageMenu again;
  std::vector<CCVToolBar*> bars = {frame->QuickBar()};
  const int n = again.Prepare(*frame->menuBar(), bars);
  EXPECT_EQ(again.Prepare(*frame->menuBar(), bars), n);
  file->popup(frame->mapToGlobal(QPoint(10, 30)));
  GrabToPng(*file, "main_frame_file_menu");
  file->hide();
}

TEST_F(MainFrameBarsTest, TheToolTipMovesOnlyToAnotherPointAndStaysInside) {
  CToolTipWnd* tip = frame->ToolTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->objectName(), "CVToolTip");
  EXPECT_FALSE(tip->isVisible());
  frame->ShowToolTip(QPoint(200, 150), "Last 62.00\r\nVolume 1.2M", true);
  EXPECT_TRUE(tip->IsLayoutPending());
  tip->LayOutNow();
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->pos(), QPoint(200, 180));
  const QSize twoLines = tip->size();
  EXPECT_GT(twoLines.height(), 2 * QFontMetrics(tip->font()).height() - 10);

  // The same point with another text: nothing changes.
  tip->ShowText(QPoint(200, 150), "Other", false);
  EXPECT_FALSE(tip->IsLayoutPending());
  EXPECT_EQ(tip->State().GetText(), "Last 62.00\r\nVolume 1.2M");

  // Near the right and bottom edges it goes left of and above the point.
  const QSize client = frame->size();
  tip->ShowText(QPoint(client.width() - 5, client.height() - 5), "Last 62.00\r\nVolume 1.2M", true);
  tip->LayOutNow();
  EXPECT_EQ(tip->geometry().right(), client.width() - 6);
  EXPECT_EQ(tip->geometry().bottom(), client.height() - 6);

  tip->ShowUtf8Text(QPoint(300, 200), "恒生指數 25,000");
  tip->LayOutNow();
  GrabToPng(*frame, "main_frame_tooltip");
  // The frame hides it on its 4-second round.
  frame->HideToolTip();
  EXPECT_FALSE(tip->isVisible());
}

TEST(MainFrameMessageDlg, ShowsOneTextModeless) {
  QWidget parent;
  parent.resize(600, 400);
  parent.show();
  CMessageDlg dlg(&parent);
  EXPECT_FALSE(dlg.isModal());
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("溫馨的提示"));
  EXPECT_TRUE(dlg.GetText().isEmpty());
  dlg.SetText("Server maintenance at 23:00 tonight.\r\n<b>Not markup</b>");
  EXPECT_EQ(dlg.GetText(), "Server maintenance at 23:00 tonight.\n<b>Not markup</b>");
  EXPECT_EQ(dlg.TextLabel()->textFormat(), Qt::PlainText);
  GrabToPng(dlg, "main_frame_message_dlg");
  EXPECT_TRUE(dlg.isVisible());
  dlg.OkButton()->click();
  EXPECT_FALSE(dlg.isVisible());
}

}  // namespace CV_TEST_NS
