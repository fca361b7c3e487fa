// The monitor page's right-button menu on a live page: it lists the page's
// commands, sorts the rows, opens a row's chart and copies the page into a
// new tab.
#include <gtest/gtest.h>

#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <algorithm>

#include "pages/monitor/ui/monitor_chooser.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "platform/format.h"
#include "road_fixture.h"
#include "shell/ui/frame/corvanti_frame.h"

namespace CV_TEST_NS {

class MonitorMenuRoadTest : public roadtest::ProgramTest {
 protected:
  // Online, a monitor page from New Monitor, with the codes in rows 1.. .
  // `access`: the login's access flags ("" the server's own).
  CCorvantiViewMonitor* OpenMonitorWith(const std::vector<QString>& codes, const std::string& access = "") {
    if (access.empty())
      StartServer();
    else
      StartServerWithAccess(access);
    Start(true);
    if (!WaitOnline()) return nullptr;
    CCorvantiViewMonitor* monitor = NewMonitorFromPaneMenu();
    if (!monitor) return nullptr;
    for (size_t i = 0; i < codes.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      monitor->Grid().SetCurrentCell(row, 0);
      TypeIntoSymbolBox(codes[i]);
      if (!Until([&] { return monitor->Page().GetRowSymbol(row) == codes[i].toStdString(); })) return nullptr;
    }
    return monitor;
  }
  static QPoint CellPoint(CCorvantiViewMonitor& monitor, int row, int col) {
    return monitor.Grid().CellRect(row, col).center();
  }
};

TEST_F(MonitorMenuRoadTest, TheMenuListsThePageCommandsWithWaitingOnesDisabled) {
  // Spreadsheet links granted, floating windows not.
  CCorvantiViewMonitor* monitor = OpenMonitorWith({QStringLiteral("00005")}, "01000000");
  ASSERT_NE(monitor, nullptr);
  CMonitorGrid& grid = monitor->Grid();
  grid.SetCurrentCell(1, 1);
  // A menu grabbed while it shows.
  QTimer::singleShot(0, [] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
      testsupport::GrabToPng(*menu, "road_monitor_menu");
  });
  const std::vector<QString> items = ContextMenuItems(grid.viewport(), CellPoint(*monitor, 1, 1));
  const auto has = [&](const char* text) {
    return std::find(items.begin(), items.end(), QString::fromUtf8(text)) != items.end();
  };
  for (const char* item : {"Property", "Del Selected Rows", "Ascending", "Descending", "View Chart", "Copy To New Tab",
                           "Goto Related Chart (off)", "Event Tracker", "Intraday Data"})
    EXPECT_TRUE(has(item)) << item << " in " << ::testing::PrintToString(items.size());
  EXPECT_TRUE(has("Get DDE"));
  EXPECT_FALSE(has("Copy To New Float Window") || has("Copy To New Float Window (off)"));
  // The split-window pop-up holds the main frame's split commands.
  EXPECT_GE(std::count_if(items.begin(), items.end(), [](const QString& s) { return s.startsWith("Add "); }), 4);
}

TEST_F(MonitorMenuRoadTest, WithoutTheLinkRightGetDdeIsMissingAndWithTheFloatRightTheCopyIsOffered) {
  CCorvantiViewMonitor* monitor = OpenMonitorWith({QStringLiteral("00005")}, "00000001");
  ASSERT_NE(monitor, nullptr);
  const std::vector<QString> items = ContextMenuItems(monitor->Grid().viewport(), CellPoint(*monitor, 1, 1));
  const auto has = [&](const char* text) {
    return std::find(items.begin(), items.end(), QString::fromUtf8(text)) != items.end();
  };
  EXPECT_FALSE(has("Get DDE") || has("Get DDE (off)"));
  // With the right the page copies itself into a floating window.
  EXPECT_TRUE(has("Copy To New Float Window"));
}

TEST_F(MonitorMenuRoadTest, SortViewChartAndCopyToNewTab) {
  CCorvantiViewMonitor* monitor =
      OpenMonitorWith({QStringLiteral("00005"), QStringLiteral("00700"), QStringLiteral("00001")});
  ASSERT_NE(monitor, nullptr);
  CMonitorGrid& grid = monitor->Grid();
  const int lastTrade = ColumnOf(*monitor, 133);
  ASSERT_GT(lastTrade, 0);
  for (int row = 1; row <= 3; ++row)
    ASSERT_TRUE(Until([&] { return !grid.GetValue(row, lastTrade).empty(); }, 10000)) << row;

  // Descending by the last trade: the prices fall down the rows.
  grid.SetCurrentCell(1, lastTrade);
  ASSERT_TRUE(ChooseFromContextMenuAt(grid.viewport(), CellPoint(*monitor, 1, lastTrade), "Descending"));
  std::vector<double> prices;
  for (int row = 1; row <= 3; ++row) prices.push_back(AtofC(grid.GetValue(row, lastTrade)));
  EXPECT_TRUE(std::is_sorted(prices.rbegin(), prices.rend())) << prices[0] << " " << prices[1] << " " << prices[2];
  EXPECT_EQ(monitor->Page().GetSortColumn(), lastTrade);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(monitor->Page().GetRowSymbol(row), grid.GetValue(row, 0));
  // Live updates still reach the rows their symbols moved to.
  const std::string shown = grid.GetValue(1, lastTrade);
  EXPECT_TRUE(Until([&] { return grid.GetValue(1, lastTrade) != shown; }, 20000)) << "no update after the sort";
  testsupport::GrabToPng(Frame(), "road_monitor_sorted");

  // Copy To New Tab: a second page with the same rows, live.
  ASSERT_TRUE(ChooseFromContextMenuAt(grid.viewport(), CellPoint(*monitor, 1, lastTrade), "Copy To New Tab"));
  ASSERT_TRUE(Until([&] {
    auto* copy = qobject_cast<CCorvantiViewMonitor*>(ActiveView());
    return copy && copy != monitor;
  }));
  auto* copy = qobject_cast<CCorvantiViewMonitor*>(ActiveView());
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(copy->Grid().GetValue(row, 0), grid.GetValue(row, 0)) << row;
  EXPECT_EQ(copy->Page().GetColumnFields(), monitor->Page().GetColumnFields());
  EXPECT_TRUE(Until([&] { return !copy->Grid().GetValue(1, lastTrade).empty(); }, 10000)) << "the copy is live";
  testsupport::GrabToPng(Frame(), "road_monitor_copy");

  // View Chart on the first page's first row opens that symbol's chart,
  // which Goto Related Chart then finds again.
  Child()->ActivatePageView(monitor);
  ASSERT_TRUE(Until([&] { return ActiveView() == monitor; }));
  grid.SetCurrentCell(1, 1);
  ASSERT_TRUE(ChooseFromContextMenuAt(grid.viewport(), CellPoint(*monitor, 1, 1), "View Chart"));
  ASSERT_TRUE(Until([&] {
    CCorvantiView* view = ActiveView();
    return view && std::string_view(view->GetRunTimeClassName()) == "CCorvantiViewChart";
  }));
  CCorvantiView* chart = ActiveView();
  EXPECT_EQ(monitor->GetLinkedChart(), chart);
  Child()->ActivatePageView(monitor);
  ASSERT_TRUE(Until([&] { return ActiveView() == monitor; }));
  ASSERT_TRUE(ChooseFromContextMenuAt(grid.viewport(), CellPoint(*monitor, 1, 1), "Goto Related Chart"));
  EXPECT_TRUE(Until([&] { return ActiveView() == chart; }));
}

TEST_F(MonitorMenuRoadTest, ViewCompanysBackgroundShowsTheServersTextForTheRowsStock) {
  CCorvantiViewMonitor* monitor = OpenMonitorWith({QStringLiteral("00005")});
  ASSERT_NE(monitor, nullptr);
  ASSERT_TRUE(ChooseFromContextMenuAt(monitor->Grid().viewport(), CellPoint(*monitor, 1, 1),
                                      QStringLiteral("View Company's Background")));
  // The server's pieces joined, the code they came under cut off, in the
  // English of the interface.
  ASSERT_TRUE(Until([&] { return monitor->GetTextPopup() && monitor->GetTextPopup()->isVisible(); }, 10000));
  const QString text = monitor->GetTextPopup()->toPlainText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("HSBC HOLDINGS (00005)\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Market: HKSE\nHSBC Holdings plc\nBoard lot: 400"))) << text.toStdString();
  testsupport::GrabToPng(*monitor->GetTextPopup(), "road_company_background");
}

}  // namespace CV_TEST_NS

namespace CV_TEST_NS {

TEST_F(MonitorMenuRoadTest, ChangeColumnsAddsAColumnThatFillsLive) {
  CCorvantiViewMonitor* monitor = OpenMonitorWith({QStringLiteral("00005")});
  ASSERT_NE(monitor, nullptr);
  CMonitorGrid& grid = monitor->Grid();
  const std::vector<uint16_t> before = monitor->Page().GetColumnFields();
  std::string added;
  int shown = 0;
  CMonitorColumnDlg::SetRunner([&](CMonitorColumnDlg& dialog) {
    dialog.show();
    ++shown;
    testsupport::GrabToPng(dialog, "road_monitor_chooser");
    QListWidget* available = dialog.AvailableList();
    if (available->count() == 0) return static_cast<int>(QDialog::Rejected);
    // "Bid Vol" (or the first line) is added at the end and OK pressed.
    int line = 0;
    for (int i = 0; i < available->count(); ++i)
      if (available->item(i)->text() == QStringLiteral("Bid Vol")) line = i;
    added = available->item(line)->text().toStdString();
    available->item(line)->setSelected(true);
    dialog.Button(CMonitorColumnDlg::kIdAdd)->click();
    dialog.Button(CMonitorColumnDlg::kIdOk)->click();
    return dialog.result();
  });
  grid.SetCurrentCell(1, 1);
  const bool chosen = ChooseFromContextMenuAt(grid.viewport(), CellPoint(*monitor, 1, 1), "Change Columns");
  CMonitorColumnDlg::SetRunner(nullptr);
  ASSERT_TRUE(chosen);
  ASSERT_EQ(shown, 1);
  const std::vector<uint16_t>& after = monitor->Page().GetColumnFields();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin())) << "the old columns stay in order";
  const int col = static_cast<int>(after.size());
  EXPECT_EQ(grid.GetColCount(), col);
  EXPECT_EQ(grid.GetValue(0, col), added);
  // The row's item of the new column is subscribed for its cell.
  EXPECT_EQ(monitor->Page().GetItemCellCount(CMonitorPage::GetSymbolKey("00005"), after.back()), 1u);
  testsupport::GrabToPng(Frame(), "road_monitor_changed_columns");
}

}  // namespace CV_TEST_NS
