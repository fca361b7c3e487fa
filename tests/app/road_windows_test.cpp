// The program's windows as a user meets them: the floating windows open
// beside their page or over the main window, go with Escape and with their
// tab; the main window comes back where the last run left it; a right click
// makes its pane the active one before its menu acts, and on a chart
// highlights the bar clicked.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QCursor>
#include <QtGui/QScreen>
#include <QtWidgets/QListView>
#include <algorithm>
#include <vector>

#include "chart/ui/chart_wnd_test_util.h"
#include "chart/ui/float_chart_wnd.h"
#include "charttools/ui/chart_list_wnd.h"
#include "pages/intraday/ui/intra_sheet.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/news/ui/headline_view.h"
#include "pages/news/ui/text_view.h"
#include "road_fixture.h"
#include "shell/controls/ui/rich_text_box.h"
#include "shell/ui/doc/splitter_tree.h"
#include "shell/ui/news/news_windows.h"
#include "shell/ui/split/split_ex_wnd.h"

namespace CV_TEST_NS {

class WindowsRoadTest : public roadtest::ProgramTest {
 protected:
  static std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
  }
  QRect ScreenArea() { return Frame().screen()->availableGeometry(); }
  static QRect GlobalRect(const QWidget& widget) { return {widget.mapToGlobal(QPoint(0, 0)), widget.size()}; }
  // A floating window of the main window: its own tool window, not one
  // above every program's.
  void ExpectOwnedToolWindow(const QWidget& window) {
    EXPECT_EQ(window.window(), &window);
    EXPECT_EQ(window.parentWidget() ? window.parentWidget()->window() : nullptr, &Frame());
    EXPECT_TRUE(window.windowFlags() & Qt::Tool);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  }
  // An intraday sheet shown right of its page, its top level with the
  // page's, all on the screen.
  void ExpectSheetBeside(const CIntraSheet* sheet, const QWidget& page) {
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    ExpectOwnedToolWindow(*sheet);
    const QRect owner = GlobalRect(page);
    EXPECT_EQ(sheet->frameGeometry().left(), owner.right() + 1);
    EXPECT_EQ(sheet->frameGeometry().top(), owner.top());
    EXPECT_TRUE(ScreenArea().contains(sheet->frameGeometry()));
  }
  static void PressEscape(QWidget* at) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(at, &key);
  }
  // The tool bar's New Tab: the tab before goes out of sight.
  void NewTab() {
    QAction* add = ToolBarButton(10650);
    ASSERT_NE(add, nullptr);
    const int tabs = Child()->GetTabCount();
    add->trigger();
    ASSERT_TRUE(Until([&] { return Child()->GetTabCount() == tabs + 1; }));
  }
  // The main window smaller than the screen, so a window fits beside it.
  void NarrowMainWindow() {
    const QRect area = ScreenArea();
    Frame().showNormal();
    Frame().setGeometry(area.left() + 10, area.top() + 30, area.width() / 2 - 20, area.height() * 3 / 4);
    QCoreApplication::processEvents();
  }
  // What the desktop adds around the main window's client area.
  QMargins FrameMargins() {
    const QRect client = Frame().geometry();
    const QRect outer = Frame().frameGeometry();
    return {client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
            outer.bottom() - client.bottom()};
  }
};

TEST_F(WindowsRoadTest, TheChartChooserOpensUnderTheToolBarButtonAndGoesWithEscapeAndWithItsTab) {
  StartServer();
  Start(true);
  ASSERT_TRUE(WaitOnline());
  CChartViewWnd* wnd = NewSettledChartFromFileMenu(QStringLiteral("00005"));
  ASSERT_NE(wnd, nullptr);
  QAction* chooseType = ToolBarButton(10962);
  ASSERT_NE(chooseType, nullptr);
  QWidget* button = nullptr;
  for (QToolBar* bar : Frame().findChildren<QToolBar*>())
    if (bar->actions().contains(chooseType)) button = bar->widgetForAction(chooseType);
  ASSERT_NE(button, nullptr);
  CChartListWnd* chooser = ChartListWindow(&Frame());
  ExpectOwnedToolWindow(*chooser);

  // A click on the button: the list opens under it, clear of the bars, and
  // left of the cursor when the main window ends within its width.
  const QPoint cursor = button->mapToGlobal(button->rect().center());
  const QRect client = GlobalRect(Frame());
  ASSERT_LT(client.right() + 1, cursor.x() + 150) << "the chart tool bar moved left";
  QCursor::setPos(cursor);
  testsupport::SendClick(button, button->rect().center(), Qt::LeftButton);
  ASSERT_TRUE(chooser->isVisible());
  EXPECT_EQ(chooser->GetKind(), CChartListWnd::kChartTypes);
  EXPECT_EQ(Text(chooser->frameGeometry()), Text(QRect(cursor + QPoint(-150, 25), chooser->frameGeometry().size())));
  EXPECT_TRUE(ScreenArea().contains(chooser->frameGeometry()));
  testsupport::GrabToPng(*chooser, "road_chart_chooser_under_its_button");
  PressEscape(chooser->List());
  EXPECT_FALSE(chooser->isVisible());

  testsupport::SendClick(button, button->rect().center(), Qt::LeftButton);
  ASSERT_TRUE(chooser->isVisible());
  // Another tab takes it out of sight with the chart it serves.
  ASSERT_NO_FATAL_FAILURE(NewTab());
  EXPECT_FALSE(chooser->isVisible());
}

TEST_F(WindowsRoadTest, TheIntradaySheetsOpenBesideTheirPageAndGoWithEscapeAndWithTheirTab) {
  StartServer("2025-03-14T10:30:00", {"--tick-ms", "0"});
  Start(true);
  ASSERT_TRUE(WaitOnline());
  NarrowMainWindow();
  CChartViewWnd* wnd = NewSettledChartFromFileMenu(QStringLiteral("03988"));
  ASSERT_NE(wnd, nullptr);
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Intraday Data")));
  auto* sheet = wnd->findChild<CIntraSheet*>();
  ASSERT_NO_FATAL_FAILURE(ExpectSheetBeside(sheet, *wnd));
  testsupport::GrabToPng(*sheet, "road_intra_sheet_beside_chart");

  // Escape closes it as its close box does; moved by the user, it opens
  // again where it was left.
  PressEscape(sheet->DataPage()->List());
  EXPECT_FALSE(sheet->isVisible());
  sheet->move(sheet->pos() + QPoint(-30, 40));
  const QPoint left = sheet->pos();
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Intraday Data")));
  ASSERT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->pos(), left);

  // Another tab: the chart's sheet goes; the monitor there opens its own
  // beside it.
  ASSERT_NO_FATAL_FAILURE(NewTab());
  ASSERT_TRUE(Until([&] { return !sheet->isVisible(); }));
  CCorvantiViewMonitor* monitor = NewMonitorFromPaneMenu();
  ASSERT_NE(monitor, nullptr);
  monitor->LoadSymbolList({"03988", "00005"});
  CMonitorGrid& grid = monitor->Grid();
  grid.SetCurrentCell(1, 1);
  ASSERT_TRUE(ChooseFromContextMenuAt(grid.viewport(), grid.CellRect(1, 1).center(), QStringLiteral("Intraday Data")));
  auto* detail = monitor->findChild<CIntraSheet*>();
  ASSERT_NO_FATAL_FAILURE(ExpectSheetBeside(detail, *monitor));
  EXPECT_FALSE(sheet->isVisible());
  PressEscape(detail->DataPage()->List());
  EXPECT_FALSE(detail->isVisible());
}

TEST_F(WindowsRoadTest, ANewsStoryOpensOverTheMainWindowAndGoesWithEscapeAndWithItsTab) {
  StartServer();
  Start(true);
  ASSERT_TRUE(WaitOnline());
  ASSERT_TRUE(ChooseFromContextMenu(ActiveView(), QStringLiteral("New HeadLine")));
  ASSERT_TRUE(Until([&] { return qobject_cast<CCorvantiViewHeadLine*>(ActiveView()) != nullptr; }));
  auto* page = qobject_cast<CCorvantiViewHeadLine*>(ActiveView());
  ASSERT_TRUE(Until([&] { return page->List()->model()->rowCount() > 0 && !page->Page().IsLoading(); }, 15000));
  const auto openStory = [&] {
    page->List()->setCurrentIndex(page->List()->model()->index(0, 0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(page->List(), &enter);
    return Until([&] { return page->StoryWindow()->isVisible(); }, 10000);
  };
  ASSERT_TRUE(openStory());
  CNewsStoryWnd* story = page->StoryWindow();
  ExpectOwnedToolWindow(*story);
  // In the middle of the main window.
  const QPoint middle = Frame().geometry().center();
  EXPECT_LE((story->frameGeometry().center() - middle).manhattanLength(), 2)
      << Text(story->frameGeometry()) << " over " << Text(Frame().geometry());
  EXPECT_TRUE(ScreenArea().contains(story->frameGeometry()));

  // It goes with its tab and comes back with it.
  ASSERT_NO_FATAL_FAILURE(NewTab());
  EXPECT_FALSE(story->isVisible());
  Child()->SelectTab(0);
  ASSERT_TRUE(Until([&] { return story->isVisible(); }));

  // Escape closes it, for good.
  PressEscape(story->TextBox());
  EXPECT_FALSE(story->isVisible());
  ASSERT_NO_FATAL_FAILURE(NewTab());
  Child()->SelectTab(0);
  QCoreApplication::processEvents();
  EXPECT_FALSE(story->isVisible());
  ASSERT_TRUE(openStory());
}

TEST_F(WindowsRoadTest, AFloatingChartIsAsBigAsItsPageAndLaidOutAsItInTheMiddleOfTheScreen) {
  // Floating copies need their right (access flag 7).
  StartServerWithAccess("00000001");
  Start(true);
  ASSERT_TRUE(WaitOnline());
  CChartViewWnd* wnd = NewSettledChartFromFileMenu(QStringLiteral("00005"));
  ASSERT_NE(wnd, nullptr);
  // A spot of the chart whose menu copies it.
  QPoint spot;
  for (int y = 20; y < wnd->height() && spot.isNull(); y += 15) {
    const std::vector<QString> items = ContextMenuItems(wnd, QPoint(wnd->width() / 3, y));
    if (std::find(items.begin(), items.end(), QStringLiteral("Copy To New Float Window")) != items.end())
      spot = QPoint(wnd->width() / 3, y);
  }
  ASSERT_FALSE(spot.isNull());
  // The main window may still finish laying out its bars (5 pixels later on
  // a loaded machine): the page's size is read once it has held for 300 ms.
  QSize held = wnd->size();
  QElapsedTimer since;
  since.start();
  ASSERT_TRUE(Until([&] {
    if (wnd->size() != held) {
      held = wnd->size();
      since.restart();
    }
    return since.elapsed() >= 300;
  }));
  wnd->EnsurePicture();
  const QSize page = wnd->size();
  std::vector<int32_t> paneHeights;
  for (int pane = 0; pane < kChartPanes; ++pane) paneHeights.push_back(wnd->GetChart().GetPaneRect(pane).Height());
  ASSERT_TRUE(ChooseFromContextMenuAt(wnd, spot, QStringLiteral("Copy To New Float Window")));
  CFloatChartWnd* floating = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<CFloatChartWnd*>(top); f && !f->IsClosing()) floating = f;
  ASSERT_NE(floating, nullptr);
  ASSERT_NE(floating->GetView(), nullptr);
  EXPECT_TRUE(floating->isVisible());
  EXPECT_FALSE(floating->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(Text(floating->geometry()), Text(QRect(floating->geometry().topLeft(), page)));
  const QRect area = ScreenArea();
  EXPECT_LE((floating->frameGeometry().center() - area.center()).manhattanLength(), 2)
      << Text(floating->frameGeometry()) << " on " << Text(area);
  EXPECT_TRUE(area.contains(floating->frameGeometry()));

  // Its panes are the page's.
  CChartViewWnd* copy = floating->GetView();
  QCoreApplication::processEvents();
  copy->EnsurePicture();
  EXPECT_EQ(copy->size(), page);
  for (int pane = 0; pane < kChartPanes; ++pane) {
    SCOPED_TRACE(pane);
    EXPECT_EQ(copy->GetChart().GetPaneRect(pane).Height(), paneHeights[static_cast<size_t>(pane)]);
  }
  testsupport::GrabToPng(*floating, "road_float_chart_as_its_page");
  floating->close();
}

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
    const CChartBarHighlight& shown = chart.Interaction().highlight;
    QImage screen;
    // The inverted bar lasts until the next whole repaint, which a live
    // trade may bring between the click and the picture: click again then.
    for (int attempt = 0; attempt < 5; ++attempt) {
      ASSERT_FALSE(ContextMenuItems(wnd, at).empty());
      screen = wnd->grab().toImage();
      if (shown.shown) break;
    }
    // The record commands' bar is the clicked one.
    const CChartBarHighlightRef& chosen = wnd->GetBarHighlight();
    EXPECT_TRUE(chosen.valid);
    EXPECT_EQ(chosen.bar, bar);
    // And it shows there: inverted over the picture around the click, the
    // newest bar's place as drawn.
    ASSERT_TRUE(shown.valid);
    EXPECT_LT(shown.rect.left, at.x());
    EXPECT_GT(shown.rect.right, at.x());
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
