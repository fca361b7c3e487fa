// The monitor road: New Monitor opens a page in a tab, a code typed into the
// symbol box fills the current row and follows live updates, an unknown
// code is told and its cell given back, Property opens the colour sheet, and
// Ctrl+Alt+click sends a server-data edit that the server logs.
#include <gtest/gtest.h>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStatusBar>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/ui/demo_chart.h"
#include "app/ui/demo_monitor.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "pages/monitor/ui/common_input_dlg.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "road_fixture.h"
#include "settings/ui/mon_page.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/frame/corvanti_frame.h"

namespace CV_TEST_NS {

class MonitorRoadTest : public roadtest::ProgramTest {
 protected:
  void TearDown() override {
    CCommonInputDlg::SetRunner(nullptr);
    roadtest::ProgramTest::TearDown();
  }

  // Online, with a monitor page opened by New Monitor of a pane's context menu.
  CCorvantiViewMonitor* OpenMonitor(const std::vector<std::string>& serverArgs = {}) {
    StartServer("2025-03-14T10:30:00", serverArgs);
    Start(true);
    if (!WaitOnline()) return nullptr;
    return NewMonitorFromPaneMenu();
  }

  // What the status bar shows: its message and its panes.
  std::string StatusText() {
    std::string text = Frame().statusBar()->currentMessage().toStdString();
    for (const QLabel* label : Frame().statusBar()->findChildren<QLabel*>()) text += "|" + label->text().toStdString();
    return text;
  }

  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
};

TEST_F(MonitorRoadTest, NewMonitorOpensAPageWhoseTypedRowFollowsLiveUpdates) {
  CCorvantiViewMonitor* monitor = OpenMonitor();
  ASSERT_NE(monitor, nullptr);
  CMonitorGrid& grid = monitor->Grid();
  ASSERT_GT(grid.GetRowCount(), 0);
  const int lastTrade = ColumnOf(*monitor, 133);
  ASSERT_GT(lastTrade, 0) << "a new page shows the last trade";

  TypeIntoSymbolBox(QStringLiteral("00005"));
  ASSERT_TRUE(Until([&] { return grid.GetValue(1, 0) == "00005"; })) << grid.GetValue(1, 0);
  ASSERT_TRUE(Until([&] { return !grid.GetValue(1, lastTrade).empty(); }, 10000)) << "no last trade arrived";
  const std::string first = grid.GetValue(1, lastTrade);
  EXPECT_TRUE(Until([&] { return grid.GetValue(1, lastTrade) != first; }, 20000)) << "no live update: " << first;
  testsupport::GrabToPng(Frame(), "road_monitor_live");
}

TEST_F(MonitorRoadTest, AnUnknownCodeIsToldAndItsCellGivenBack) {
  CCorvantiViewMonitor* monitor = OpenMonitor();
  ASSERT_NE(monitor, nullptr);
  CMonitorGrid& grid = monitor->Grid();
  TypeIntoSymbolBox(QStringLiteral("00700"));
  ASSERT_TRUE(Until([&] { return monitor->Page().GetRowSymbol(1) == "00700"; }));
  grid.SetCurrentCell(1, 0);
  TypeIntoSymbolBox(QStringLiteral("NOSUCH"));
  // The server refuses a code it does not hold as unknown, not as one the
  // user may not use.
  ASSERT_TRUE(Until([&] { return StatusText().find("Item NOSUCH is not found.") != std::string::npos; }))
      << StatusText();
  EXPECT_TRUE(Until([&] { return grid.GetValue(1, 0) == "00700"; })) << grid.GetValue(1, 0);
  EXPECT_EQ(monitor->Page().GetRowSymbol(1), "00700");
}

// A user who corrects a code at once: the second code typed into the symbol
// box before the first one's record came is the one the row shows and
// follows (it once showed the second code with no value, for good).
TEST_F(MonitorRoadTest, ACodeTypedWhileTheRowsFirstIsStillAskedForIsTheOneItFollows) {
  CCorvantiViewMonitor* monitor = OpenMonitor();
  ASSERT_NE(monitor, nullptr);
  CMonitorGrid& grid = monitor->Grid();
  const int name = ColumnOf(*monitor, 142), lastTrade = ColumnOf(*monitor, 133);
  ASSERT_GT(name, 0);
  ASSERT_GT(lastTrade, 0);
  TypeIntoSymbolBox(QStringLiteral("00001"));
  TypeIntoSymbolBox(QStringLiteral("HSI"));
  EXPECT_TRUE(Until([&] { return grid.GetValue(1, name) == "HANG SENG INDEX"; }, 10000)) << grid.GetValue(1, name);
  ASSERT_TRUE(Until([&] { return !grid.GetValue(1, lastTrade).empty(); }, 10000)) << "no last trade arrived";
  EXPECT_EQ(grid.GetValue(1, 0), "HSI");
  EXPECT_EQ(monitor->Page().GetRowSymbol(1), "HSI");
  const std::string first = grid.GetValue(1, lastTrade);
  EXPECT_TRUE(Until([&] { return grid.GetValue(1, lastTrade) != first; }, 20000)) << "no live update: " << first;
}

// A page scrolled down to its last rows goes with its workspace window:
// File > New workspace, Yes to closing the current one. (The grid, taken
// down with the page, once told the half-gone page that its top row
// moved.)
TEST_F(MonitorRoadTest, AScrolledPageGoesWithItsWorkspaceWindow) {
  CCorvantiViewMonitor* monitor = OpenMonitor();
  ASSERT_NE(monitor, nullptr);
  TypeIntoSymbolBox(QStringLiteral("00005"));
  CMonitorGrid& grid = monitor->Grid();
  // A small window shows a few rows only; the user drags the scroll bar down.
  Frame().resize(640, 240);
  ASSERT_TRUE(Until([&] { return grid.verticalScrollBar()->maximum() > 0; })) << "all rows show";
  grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
  Until([] { return false; }, 200);
  QPointer<CCorvantiFrame> old = Child();
  QPointer<CCorvantiViewMonitor> page = monitor;
  QAction* make = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("New workspace"));
  ASSERT_NE(make, nullptr);
  Prompts().answerYes = true;
  make->trigger();
  ASSERT_TRUE(Until([&] { return !old && !page; })) << "the old window stays";
  ASSERT_NE(Child(), nullptr);
  EXPECT_TRUE(Frame().isVisible());
  EXPECT_TRUE(Frame().Logic().IsOnline());
}

TEST_F(MonitorRoadTest, PropertyOpensTheColourSheet) {
  CCorvantiViewMonitor* monitor = OpenMonitor();
  ASSERT_NE(monitor, nullptr);
  QAction* property = nullptr;
  for (QToolBar* bar : Frame().findChildren<QToolBar*>())
    for (QAction* a : bar->actions())
      if (a->property(CCVToolBar::kCommandProperty).toInt() == CCorvantiViewMonitor::kCmdProperty) property = a;
  ASSERT_NE(property, nullptr) << "no Property button";
  Frame().UpdateCommandUi();
  ASSERT_TRUE(property->isEnabled());
  bool sawSheet = false;
  QTimer::singleShot(50, [&] {
    auto* sheet = qobject_cast<CMonitorPropertySheet*>(QApplication::activeModalWidget());
    sawSheet = sheet && sheet->ColorPage() != nullptr;
    if (sheet) testsupport::GrabToPng(*sheet, "road_monitor_property");
    if (QWidget* modal = QApplication::activeModalWidget())
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
  property->trigger();
  EXPECT_TRUE(sawSheet);
}

TEST_F(MonitorRoadTest, CtrlAltClickSendsTheNewValueToTheServer) {
  const std::filesystem::path log = home->Path() / "requests.log";
  CCorvantiViewMonitor* monitor = OpenMonitor({"--requests-log", log.string()});
  ASSERT_NE(monitor, nullptr);
  CMonitorGrid& grid = monitor->Grid();
  const int bid = ColumnOf(*monitor, 129);
  const int name = ColumnOf(*monitor, 142);
  ASSERT_GT(bid, 0);
  TypeIntoSymbolBox(QStringLiteral("00005"));
  ASSERT_TRUE(Until([&] { return !grid.GetValue(1, bid).empty(); }, 10000));

  int asked = 0;
  CCommonInputDlg::SetRunner([&](CCommonInputDlg& dialog) {
    ++asked;
    dialog.ValueEdit()->setText(QStringLiteral("61.25"));
    dialog.OkButton()->click();
    return dialog.result();
  });
  auto ctrlAltClick = [&](int col) {
    const QPoint at = grid.CellRect(1, col).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(grid.viewport(), &press);
  };
  // The name travels as no field: nothing is asked.
  ctrlAltClick(name);
  EXPECT_EQ(asked, 0);
  ctrlAltClick(bid);
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(Until([&] { return ReadFile(log).find("00005     161.25") != std::string::npos; })) << ReadFile(log);
  EXPECT_EQ(ReadFile(log), "20    000005     161.25\n");
}

// A click on a row opens its symbol in a chart, which becomes the page's
// linked chart; the chart's PageDown and PageUp keys walk the page's rows
// and its menu goes back to the page.
TEST_F(MonitorRoadTest, AClickedRowOpensItsSymbolInALinkedChartWhoseKeysWalkThePage) {
  CCorvantiViewMonitor* monitor = OpenMonitor();
  ASSERT_NE(monitor, nullptr);
  CMonitorGrid& grid = monitor->Grid();
  TypeIntoSymbolBox(QStringLiteral("00700"));
  ASSERT_TRUE(Until([&] { return monitor->Page().GetRowSymbol(1) == "00700"; }));
  grid.SetCurrentCell(2, 0);
  TypeIntoSymbolBox(QStringLiteral("00005"));
  ASSERT_TRUE(Until([&] { return monitor->Page().GetRowSymbol(2) == "00005"; }));

  testsupport::SendClick(grid.viewport(), grid.CellRect(1, 1).center(), Qt::LeftButton);
  ASSERT_TRUE(Until([&] { return qobject_cast<CChartViewWnd*>(ActiveView()) != nullptr; }));
  auto* chart = qobject_cast<CChartViewWnd*>(ActiveView());
  EXPECT_EQ(chart->GetChart().GetSymbol(), "00700");
  EXPECT_EQ(monitor->GetLinkedChart(), chart);
  EXPECT_TRUE(chart->GetChart().IsChartCommandEnabled(CChartViewWnd::kCmdMonitorGotoPage));

  auto press = [&](Qt::Key key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(chart, &down);
  };
  press(Qt::Key_PageDown);
  ASSERT_TRUE(Until([&] { return chart->GetChart().GetSymbol() == "00005"; })) << chart->GetChart().GetSymbol();
  // Past the last row the walk wraps to the first.
  press(Qt::Key_PageDown);
  ASSERT_TRUE(Until([&] { return chart->GetChart().GetSymbol() == "00700"; })) << chart->GetChart().GetSymbol();
  press(Qt::Key_PageUp);
  ASSERT_TRUE(Until([&] { return chart->GetChart().GetSymbol() == "00005"; })) << chart->GetChart().GetSymbol();

  ASSERT_TRUE(ChooseFromContextMenu(chart, QStringLiteral("Goto Related Monitor")));
  EXPECT_TRUE(Until([&] { return ActiveView() == monitor; }));
}

// A chart no page opened a row in has no related page: Goto Related
// Monitor is off and PageDown says so.
TEST_F(MonitorRoadTest, AChartWithoutARelatedPageSaysSo) {
  CCorvantiViewMonitor* monitor = OpenMonitor();
  ASSERT_NE(monitor, nullptr);
  ASSERT_NE(OpenDemoChart(Frame(), "00005"), nullptr);
  ASSERT_TRUE(Until([&] { return qobject_cast<CChartViewWnd*>(ActiveView()) != nullptr; }));
  auto* chart = qobject_cast<CChartViewWnd*>(ActiveView());
  EXPECT_FALSE(chart->GetChart().IsChartCommandEnabled(CChartViewWnd::kCmdMonitorGotoPage));
  QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
  QCoreApplication::sendEvent(chart, &down);
  EXPECT_TRUE(Until([&] { return StatusText().find("no monitor page is linked") != std::string::npos; }))
      << StatusText();
  EXPECT_EQ(chart->GetChart().GetSymbol(), "00005");
}

// Enter in a symbol cell stores the typed code and takes the typing to the
// next row's symbol cell; on the last row it stays. A stored code shows its
// name at once, from the symbol's record.
TEST_F(MonitorRoadTest, EnterInASymbolCellWalksDownTheRowsAndTheNameShows) {
  CCorvantiViewMonitor* monitor = OpenMonitor();
  ASSERT_NE(monitor, nullptr);
  CMonitorGrid& grid = monitor->Grid();
  const int name = ColumnOf(*monitor, 142);
  ASSERT_GT(name, 0) << "a new page shows the name";
  ASSERT_GE(grid.GetRowCount(), 3);
  auto typeAndEnter = [&](const QString& code) {
    QLineEdit* editor = grid.RowHeader().RowEditor();
    if (!editor) return false;
    editor->setText(code);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &enter);
    return true;
  };
  ASSERT_TRUE(grid.RowHeader().OpenRowEditor(1));
  ASSERT_TRUE(typeAndEnter(QStringLiteral("00005")));
  EXPECT_EQ(grid.RowHeader().RowEditorRow(), 2);
  int row = 0, col = -1;
  ASSERT_TRUE(grid.GetCurrentCell(row, col));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 0);
  ASSERT_TRUE(typeAndEnter(QStringLiteral("00700")));
  EXPECT_EQ(grid.RowHeader().RowEditorRow(), 3);
  ASSERT_TRUE(Until([&] { return monitor->Page().GetRowSymbol(2) == "00700"; }));
  EXPECT_EQ(monitor->Page().GetRowSymbol(1), "00005");
  EXPECT_TRUE(Until([&] { return grid.GetValue(1, name) == "HSBC HOLDINGS"; })) << grid.GetValue(1, name);
  EXPECT_FALSE(grid.GetValue(2, name).empty());

  // An unknown code refused for row 3 leaves the typing of row 4 alone.
  ASSERT_TRUE(typeAndEnter(QStringLiteral("NOSUCH")));
  ASSERT_EQ(grid.RowHeader().RowEditorRow(), 4);
  grid.RowHeader().RowEditor()->setText(QStringLiteral("000"));
  ASSERT_TRUE(Until([&] { return StatusText().find("Item NOSUCH is not found.") != std::string::npos; }));
  EXPECT_EQ(grid.GetValue(3, 0), "");
  ASSERT_NE(grid.RowHeader().RowEditor(), nullptr);
  EXPECT_TRUE(grid.RowHeader().RowEditor()->isVisible());
  EXPECT_EQ(grid.RowHeader().RowEditor()->text(), QStringLiteral("000"));

  const int last = grid.GetRowCount();
  ASSERT_TRUE(grid.RowHeader().OpenRowEditor(last));
  ASSERT_TRUE(typeAndEnter(QStringLiteral("00001")));
  EXPECT_EQ(grid.RowHeader().RowEditor(), nullptr);
  ASSERT_TRUE(grid.GetCurrentCell(row, col));
  EXPECT_EQ(row, last);
  testsupport::GrabToPng(grid, "road_monitor_enter_walk");
}

// The corner cell selects every row.
TEST_F(MonitorRoadTest, TheCornerCellSelectsEveryRow) {
  CCorvantiViewMonitor* monitor = OpenMonitor();
  ASSERT_NE(monitor, nullptr);
  CMonitorGrid& grid = monitor->Grid();
  QAbstractButton* corner = nullptr;
  for (QAbstractButton* button : grid.findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
    if (button->isVisible()) corner = button;
  ASSERT_NE(corner, nullptr);
  EXPECT_TRUE(grid.SelectedRows().size() <= 1u);
  corner->click();
  std::vector<int> all(static_cast<size_t>(grid.GetRowCount()));
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i) + 1;
  EXPECT_EQ(grid.SelectedRows(), all);
}

// A chart holding the left button down waits for a symbol: the monitor row
// the button comes up on opens in it, and the page becomes its related page.
TEST_F(MonitorRoadTest, AButtonUpOnARowGivesAWaitingChartThatRowsSymbol) {
  CCorvantiViewMonitor* monitor = OpenMonitor();
  ASSERT_NE(monitor, nullptr);
  CMonitorGrid& grid = monitor->Grid();
  TypeIntoSymbolBox(QStringLiteral("00700"));
  ASSERT_TRUE(Until([&] { return monitor->Page().GetRowSymbol(1) == "00700"; }));
  CCorvantiFrame* frame = Child();
  ASSERT_NE(frame, nullptr);
  CChartViewWnd* chart = OpenDemoChart(Frame(), "00005");
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(Until([&] { return chart->GetChart().GetSymbol() == "00005"; }));

  // A press and release on the chart itself: it waits only in between.
  const QPoint middle(chart->width() / 2, chart->height() / 2);
  QMouseEvent press(QEvent::MouseButtonPress, middle, chart->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(chart, &press);
  EXPECT_EQ(frame->GetStatusBarOwner(), chart);
  QMouseEvent release(QEvent::MouseButtonRelease, middle, chart->mapToGlobal(middle), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(chart, &release);
  EXPECT_EQ(frame->GetStatusBarOwner(), nullptr);

  // Pressed on the chart, released on the page's first row (the button-up
  // a chart hands to the window under the pointer).
  QCoreApplication::sendEvent(chart, &press);
  ASSERT_EQ(frame->GetStatusBarOwner(), chart);
  EXPECT_TRUE(grid.viewport()->property(CCorvantiFrame::kRowPickerProperty).toBool());
  const QPoint onRow = grid.CellRect(1, 1).center();
  QMouseEvent up(QEvent::MouseButtonRelease, onRow, grid.viewport()->mapToGlobal(onRow), Qt::LeftButton, Qt::NoButton,
                 Qt::NoModifier);
  QCoreApplication::sendEvent(grid.viewport(), &up);
  EXPECT_EQ(frame->GetStatusBarOwner(), nullptr);
  ASSERT_TRUE(Until([&] { return chart->GetChart().GetSymbol() == "00700"; })) << chart->GetChart().GetSymbol();
  EXPECT_EQ(monitor->GetLinkedChart(), chart);
  EXPECT_EQ(grid.SelectedRows(), std::vector<int>{1});
  EXPECT_TRUE(chart->GetChart().IsChartCommandEnabled(CChartViewWnd::kCmdMonitorGotoPage));

  // Without a waiting chart the button-up is the grid's own.
  QCoreApplication::sendEvent(grid.viewport(), &up);
  EXPECT_EQ(chart->GetChart().GetSymbol(), "00700");
}

// The demo: a chart, then a monitor page of the listed instruments beside
// it, opened while the connection is still under way; the rows fill once it
// is up, and a code typed into the symbol box fills the first empty row.
TEST_F(MonitorRoadTest, TheDemoMonitorListsTheInstrumentsAndTakesATypedCode) {
  EXPECT_EQ(DemoMonitorCodes({"--demo-monitor", " 00005,hsi,,21001 "}),
            (std::optional<std::vector<std::string>>{{"00005", "HSI", "21001"}}));
  EXPECT_EQ(DemoMonitorCodes({"--demo-monitor"}), std::nullopt);
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_NE(OpenDemoChart(Frame(), "00005"), nullptr);
  CCorvantiViewMonitor* monitor = OpenDemoMonitor(Frame(), {"00005", "00700", "21001", "21002"});
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(Prompts().questions.size(), 1u) << "only the start asks to connect";
  EXPECT_EQ(ActiveView(), monitor);
  EXPECT_GE(Child()->GetTabCount(), 2);
  ASSERT_TRUE(WaitOnline());
  CMonitorGrid& grid = monitor->Grid();
  const int lastTrade = ColumnOf(*monitor, 133);
  ASSERT_GT(lastTrade, 0);
  for (int row = 1; row <= 4; ++row)
    EXPECT_TRUE(Until([&] { return !grid.GetValue(row, lastTrade).empty(); }, 10000)) << row;
  EXPECT_EQ(grid.GetValue(3, 0), "21001");

  TypeIntoSymbolBox(QStringLiteral("00001"));
  ASSERT_TRUE(Until([&] { return !grid.GetValue(5, lastTrade).empty(); }, 10000)) << grid.GetValue(5, 0);
  EXPECT_EQ(grid.GetValue(5, 0), "00001");
  EXPECT_EQ(grid.GetValue(4, 0), "21002");
  testsupport::GrabToPng(Frame(), "road_demo_monitor");
}

}  // namespace CV_TEST_NS
