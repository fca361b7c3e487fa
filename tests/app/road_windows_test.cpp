// The program's windows as a user meets them: the main window comes back
// where the last run left it; a right click makes its pane the active one
// before its menu acts, and on a chart highlights the bar clicked.
#include <gtest/gtest.h>

#include <QtGui/QScreen>
#include <algorithm>
#include <vector>

#include "chart/ui/chart_wnd_test_util.h"
#include "pages/news/ui/text_view.h"
#include "road_fixture.h"
#include "shell/ui/doc/splitter_tree.h"
#include "shell/ui/split/split_ex_wnd.h"

namespace CV_TEST_NS {

class WindowsRoadTest : public roadtest::ProgramTest {
 protected:
  static std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
  }
  // What the desktop adds around the main window's client area.
  QMargins FrameMargins() {
    const QRect client = Frame().geometry();
    const QRect outer = Frame().frameGeometry();
    return {client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
            outer.bottom() - client.bottom()};
  }
};

TEST_F(WindowsRoadTest, TheMainWindowComesBackWhereItWasSaved) {
  StartServer();
  Start(false);
  const QRect area = Frame().screen()->availableGeometry();
  const QMargins frame = FrameMargins();
  struct Case {
    const char* what;
    QRect client;
  };
  const Case cases[] = {
      // As tall as the free area allows, its frame included: the status bar
      // sits on the area's bottom edge.
      {"full height", QRect(area.left() + 100 + frame.left(), area.top() + frame.top(), area.width() / 2,
                            area.height() - frame.top() - frame.bottom())},
      {"part way down", QRect(area.left() + 40, area.top() + 60, area.width() / 2, area.height() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame().showNormal();
    Frame().setGeometry(c.client);
    ASSERT_EQ(Text(Frame().geometry()), Text(c.client));
    ASSERT_NO_FATAL_FAILURE(SaveWorkspaceAndRestart(false));
    EXPECT_FALSE(Frame().isMaximized());
    EXPECT_EQ(Text(Frame().geometry()), Text(c.client));
    EXPECT_TRUE(area.contains(Frame().frameGeometry())) << "the status bar or the caption is off the screen";
  }

  // A maximised window comes back maximised, and leaving that gives the
  // place it had before.
  const QRect normal(area.left() + 40, area.top() + 60, area.width() / 2, area.height() / 2);
  Frame().showNormal();
  Frame().setGeometry(normal);
  Frame().showMaximized();
  ASSERT_TRUE(Frame().isMaximized());
  ASSERT_NO_FATAL_FAILURE(SaveWorkspaceAndRestart(false));
  EXPECT_TRUE(Frame().isMaximized());
  Frame().showNormal();
  EXPECT_EQ(Text(Frame().geometry()), Text(normal));
}

TEST_F(WindowsRoadTest, ARightClickMakesItsPaneTheActiveOneBeforeItsMenuActs) {
  StartServer();
  Start(false);
  ASSERT_TRUE(ChooseFromContextMenu(ActiveView(), QStringLiteral("Add Right")));
  // The panes left to right.
  auto pane = [&](int column) -> CCorvantiView* {
    std::vector<CCorvantiView*> views;
    CCorvantiFrame::CollectViews(Child()->GetCurrentTree(), views);
    std::sort(views.begin(), views.end(), [](CCorvantiView* a, CCorvantiView* b) {
      return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    return column < static_cast<int>(views.size()) ? views[static_cast<size_t>(column)] : nullptr;
  };
  ASSERT_NE(pane(1), nullptr);
  // The left pane, still the active one, gets a page; the right one stays
  // empty.
  ResetPrompts();
  ASSERT_EQ(ActiveView(), pane(0));
  ASSERT_TRUE(ChooseFromContextMenu(pane(0), QStringLiteral("New Text")));
  ASSERT_TRUE(Until([&] { return ViewClassNameOf(pane(0)) == "CCorvantiViewText"; }));
  ASSERT_TRUE(Prompts().questions.empty());

  // New Trade from the empty pane's menu fills that pane, with no question
  // about the page beside it.
  ASSERT_EQ(ViewClassNameOf(pane(1)), "CCorvantiView");
  ASSERT_TRUE(ChooseFromContextMenu(pane(1), QStringLiteral("New Trade")));
  EXPECT_TRUE(Prompts().questions.empty()) << Prompts().questions.front().toStdString();
  ASSERT_TRUE(Until([&] { return ViewClassNameOf(pane(1)) == "CCorvantiViewTrade"; }));
  EXPECT_EQ(ViewClassNameOf(pane(0)), "CCorvantiViewText");
  EXPECT_EQ(ActiveView(), pane(1));
  EXPECT_EQ(Child()->GetTabCount(), 1);

  // A press on a page's own control makes its pane active as well.
  auto* note = qobject_cast<CCorvantiViewText*>(pane(0));
  ASSERT_NE(note, nullptr);
  testsupport::SendClick(note->Edit()->viewport(), QPoint(10, 10), Qt::LeftButton);
  EXPECT_EQ(ActiveView(), pane(0));
}

TEST_F(WindowsRoadTest, TheRightClickedBarIsTheOneHighlighted) {
  StartServer();
  Start(true);
  ASSERT_TRUE(WaitOnline());
  CChartViewWnd* wnd = NewSettledChartFromFileMenu(QStringLiteral("00005"));
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  const CChartRect pane = chart.GetPaneRect(0);
  const int32_t first = chart.GetFirstVisibleBar();
  const int32_t last = chart.GetLastVisibleBar();
  for (const int32_t bar : {first + (last - first) / 3, last - 3}) {
    SCOPED_TRACE(bar);
    const QPoint at = chartwnd::BarPoint(chart, bar, pane.top + pane.Height() * 3 / 4);
    ASSERT_FALSE(ContextMenuItems(wnd, at).empty());
    // The record commands' bar is the clicked one.
    const CChartBarHighlightRef& chosen = wnd->GetBarHighlight();
    EXPECT_TRUE(chosen.valid);
    EXPECT_EQ(chosen.bar, bar);
    // And it shows there: inverted over the picture around the click, the
    // newest bar's place as drawn.
    const CChartBarHighlight& shown = chart.Interaction().highlight;
    ASSERT_TRUE(shown.valid);
    EXPECT_LT(shown.rect.left, at.x());
    EXPECT_GT(shown.rect.right, at.x());
    const QImage screen = wnd->grab().toImage();
    const QImage& picture = wnd->GetPicture();
    const QPoint inside(at.x(), (shown.rect.top + shown.rect.bottom) / 2);
    const QRgb drawn = picture.pixel(inside);
    EXPECT_EQ(screen.pixel(inside) & 0xFFFFFF, ~drawn & 0xFFFFFF) << "the clicked bar is not highlighted";
    int32_t newestX = 0;
    chart.BarToX(0, last, newestX);
    const QPoint newest(newestX, inside.y());
    EXPECT_EQ(screen.pixel(newest) & 0xFFFFFF, picture.pixel(newest) & 0xFFFFFF) << "the newest bar is highlighted";
  }
  testsupport::GrabToPng(*wnd, "road_chart_right_click_highlight");
}

}  // namespace CV_TEST_NS
