// The View band's buttons and Auto Arrange follow the page in front: what
// the page cannot carry out is shown disabled, what it can stays on and
// acts.
#include <gtest/gtest.h>

#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>

#include "road_fixture.h"
#include "shell/ui/split/split_ex_wnd.h"

namespace CV_TEST_NS {

using ViewBandRoadTest = roadtest::ProgramTest;

TEST_F(ViewBandRoadTest, ButtonsFollowWhatTheActivePageCanDo) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  CCorvantiFrame* child = Child();
  ASSERT_NE(child, nullptr);
  auto enabled = [this](int command) {
    Frame().UpdateCommandUi();
    QAction* button = ToolBarButton(command);
    EXPECT_NE(button, nullptr) << command;
    return button != nullptr && button->isEnabled();
  };

  // A tab of one pane, connected: zoom, fonts, retransmission and Save View
  // as the kind has them; nothing to remove or zoom in a single pane.
  struct Case {
    const char* kind;
    bool zoom, font, retransmit, save;
  };
  const Case cases[] = {
      {"CCorvantiViewText", false, false, false, true},   {"CCorvantiViewMinder", false, false, false, false},
      {"CCorvantiViewChart", true, true, true, true},     {"CCorvantiViewChartViewer", true, true, false, false},
      {"CCorvantiViewMonitor", false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    child->ReplaceActivePaneView(c.kind, nullptr, nullptr);
    ASSERT_NE(ActiveView(), nullptr);
    ASSERT_STREQ(ActiveView()->GetRunTimeClassName(), c.kind);
    EXPECT_EQ(enabled(CCorvantiView::kCmdZoomIn), c.zoom);
    EXPECT_EQ(enabled(CCorvantiView::kCmdZoomOut), c.zoom);
    EXPECT_EQ(enabled(CCorvantiView::kCmdIncreaseFont), c.font);
    EXPECT_EQ(enabled(CCorvantiView::kCmdDecreaseFont), c.font);
    EXPECT_EQ(enabled(CCorvantiView::kCmdRetransmit), c.retransmit);
    EXPECT_EQ(enabled(CCorvantiView::kCmdSaveView), c.save);
    EXPECT_FALSE(enabled(CCorvantiView::kCmdRemoveView));
    EXPECT_FALSE(enabled(CCorvantiView::kCmdZoomSplitter));
  }

  // The chart's retransmission says so in the status bar (the bars may come
  // again unchanged).
  child->ReplaceActivePaneView("CCorvantiViewChart", nullptr, nullptr);
  Frame().statusBar()->clearMessage();
  Frame().SetStatusText("");
  ASSERT_TRUE(enabled(CCorvantiView::kCmdRetransmit));
  ToolBarButton(CCorvantiView::kCmdRetransmit)->trigger();
  EXPECT_NE(Frame().statusBar()->currentMessage().toStdString().find("requested again"), std::string::npos)
      << Frame().statusBar()->currentMessage().toStdString();

  // Split in two, the pane can be zoomed to the whole tab and back, and
  // removed (an empty pane takes its place).
  child->ReplaceActivePaneView("CCorvantiViewText", nullptr, nullptr);
  CCorvantiView* text = ActiveView();
  ASSERT_TRUE(text->OnCommand(CCorvantiView::kCmdSplitRight));
  ASSERT_EQ(ActiveView(), text);
  ASSERT_TRUE(enabled(CCorvantiView::kCmdZoomSplitter));
  ASSERT_TRUE(enabled(CCorvantiView::kCmdRemoveView));
  const int halfWidth = text->width();
  ToolBarButton(CCorvantiView::kCmdZoomSplitter)->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(text->IsPaneZoomed());
  EXPECT_GT(text->width(), halfWidth);
  ToolBarButton(CCorvantiView::kCmdZoomSplitter)->trigger();
  EXPECT_FALSE(text->IsPaneZoomed());
  QPointer<CCorvantiView> removed = text;
  ToolBarButton(CCorvantiView::kCmdRemoveView)->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_NE(ActiveView(), nullptr);
  EXPECT_STREQ(ActiveView()->GetRunTimeClassName(), "CCorvantiView");
  EXPECT_NE(ActiveView(), removed.data());
}

TEST_F(ViewBandRoadTest, AutoArrangeIsOnOnlyWhileABandIsOutOfPlace) {
  ASSERT_NO_FATAL_FAILURE(Start(false));
  QAction* arrange = ActionByText(MenuBarMenu("View"), "Auto Arrange");
  ASSERT_NE(arrange, nullptr);
  Frame().UpdateCommandUi();
  EXPECT_FALSE(arrange->isEnabled()) << "the bands start in their places";

  // The View band dragged to the foot of the window.
  QToolBar* band = Frame().Band(CMainFrame::kBandView);
  ASSERT_NE(band, nullptr);
  Frame().removeToolBar(band);
  Frame().addToolBar(Qt::BottomToolBarArea, band);
  band->show();
  QCoreApplication::processEvents();
  Frame().UpdateCommandUi();
  ASSERT_TRUE(arrange->isEnabled());
  arrange->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(Frame().toolBarArea(band), Qt::TopToolBarArea);
  Frame().UpdateCommandUi();
  EXPECT_FALSE(arrange->isEnabled());
}

}  // namespace CV_TEST_NS
