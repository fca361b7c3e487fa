// The roads of pages named by a symbol's alias: the Warrant Page button
// opens the warrant layout (full page, chart, monitor); a share typed into
// its page opens the page's own copy of the share's exchange page, whose
// last price becomes the monitor's reference price while the share's
// warrant list fills the monitor. A code typed into the quick bar over an
// empty pane opens the page its record names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "platform/archive.h"
#include "platform/trim.h"
#include "road_fixture.h"
#include "support/fullpage_sample.h"

namespace CV_TEST_NS {

class FullPageWarrantRoadTest : public roadtest::ProgramTest {
 protected:
  // A page of a symbol entry that asks for its symbol when the page shows
  // and follows the symbol's page (bringing the symbol along), and the last
  // price it controls.
  static std::string EntryPage(const std::string& title) {
    return testsupport::ObjectPageFile(title, [](CGadgetObjList& list) {
      auto entry = std::make_unique<CGadgetSymbolObj>(CGadgetRect{8, 8, 150, 28});
      entry->m_name = "Entry";
      entry->m_autoPage = 1;
      entry->m_autoRun = 1;
      list.push_back(std::move(entry));
      auto last = std::make_unique<CGadgetItemObj>(CGadgetRect{8, 40, 200, 60});
      last->m_name = "Last";
      last->m_itemCode = "L133";
      last->m_controlSymbol = "Entry";
      last->m_clrBackground = 0x00000000;
      last->m_clrForeground = 0x0000FFFF;
      list.push_back(std::move(last));
    });
  }

  // "Warrant.tab" in the program folder: a splitter whose top holds the
  // full page beside a chart and whose bottom is a monitor, each view's
  // block written by a view of the running program.
  void WriteWarrantTab(CCorvantiView& fullPage, CCorvantiView& chart, CCorvantiView& monitor) {
    CArchive ar;
    auto splitter = [&](int rows, int columns) {
      ar.WriteString("CSplitExWnd");
      ar.WriteInt(rows);
      ar.WriteInt(columns);
    };
    auto view = [&](const char* className, CCorvantiView& v) {
      ar.WriteString(className);
      v.Serialize(ar);
    };
    auto size = [&](int height, int width) {
      ar.WriteInt(height);
      ar.WriteInt(width);
    };
    splitter(1, 1);
    splitter(2, 1);
    splitter(1, 2);
    view("CCorvantiViewFullpage", fullPage);
    size(300, 500);
    splitter(1, 1);
    view("CCorvantiViewChart", chart);
    size(300, 300);
    size(300, 300);
    size(300, 800);
    view("CCorvantiViewMonitor", monitor);
    size(200, 800);
    size(500, 800);
    std::ofstream(home->Path() / "Warrant.tab", std::ios::binary) << ar.GetBuffer();
  }

  CCorvantiViewFullpage* ActivePage() { return dynamic_cast<CCorvantiViewFullpage*>(ActiveView()); }
};

TEST_F(FullPageWarrantRoadTest, AShareOnTheWarrantPageOpensItsCopyOfThePageAndFillsTheMonitor) {
  std::ofstream(home->Path() / "warrants.fpg", std::ios::binary) << EntryPage("Warrants");
  std::ofstream(home->Path() / "hkexs.fpg", std::ios::binary) << EntryPage("Exchange");
  std::ofstream(home->Path() / "hkexs_3.fpg", std::ios::binary) << EntryPage("Exchange for warrants");
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());

  // The layout's views, as the program writes them into a tab file.
  ASSERT_TRUE(Child()->OpenPageFile("warrants.fpg", ""));
  CCorvantiViewFullpage* source = nullptr;
  ASSERT_TRUE(Until([&] { return (source = ActivePage()) != nullptr; }));
  CCorvantiView* chart = nullptr;
  CCorvantiView* monitor = nullptr;
  ASSERT_TRUE(Child()->CreateView("CCorvantiViewChart", nullptr, &chart, false));
  ASSERT_TRUE(Child()->CreateView("CCorvantiViewMonitor", nullptr, &monitor, false));
  ASSERT_TRUE(chart && monitor);
  WriteWarrantTab(*source, *chart, *monitor);

  // The Functions bar's Warrant Page button.
  QAction* warrantPage = ToolBarButton(10543);
  ASSERT_NE(warrantPage, nullptr);
  ASSERT_TRUE(warrantPage->isEnabled());
  warrantPage->trigger();
  CCorvantiViewFullpage* page = nullptr;
  ASSERT_TRUE(Until([&] {
    page = ActivePage();
    return page != nullptr && page != source && page->IsLinked();
  })) << "no linked warrant page";
  auto* linkedMonitor = qobject_cast<CCorvantiViewMonitor*>(page->GetLinkedViews().monitor);
  ASSERT_NE(linkedMonitor, nullptr);
  ASSERT_NE(page->GetLinkedViews().chart, nullptr);
  EXPECT_EQ(page->GetPageFileName(), "warrants.fpg");

  // The share H388 into the page's entry: it names "hkexs.fpg", and the
  // warrant page opens its own copy.
  TypeIntoSymbolBox(QStringLiteral("H388"));
  ASSERT_TRUE(Until([&] { return page->GetPageFileName() == "hkexs_3.fpg"; }, 20000)) << page->GetPageFileName();
  EXPECT_EQ(page->Page().texts[page->GadgetSite().CurrentLayout()].title, "Exchange for warrants");

  // The share's warrant list reaches the monitor, its last price the
  // monitor's reference price.
  const std::vector<std::string> warrants = {"21001", "21002"};
  EXPECT_TRUE(Until([&] { return linkedMonitor->Page().GetWarrantSymbols() == warrants; }, 20000))
      << ::testing::PrintToString(linkedMonitor->Page().GetWarrantSymbols());
  auto* entry = dynamic_cast<CGadgetSymbolObj*>(page->GetObjectAt(0));
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(Until([&] { return page->GetObjectAt(1) && !page->GetObjectAt(1)->GetText().empty(); }, 20000))
      << "entry '" << entry->m_actionSymbol << "' page symbol '" << page->GetSymbol() << "'";
  EXPECT_TRUE(Until([&] { return linkedMonitor->Page().GetUnderlyingPrice() > 300.0; }, 20000))
      << linkedMonitor->Page().GetUnderlyingPrice();
  testsupport::GrabToPng(Frame(), "road_fullpage_warrant");
}

// The server's own "Warrant.tab", fetched at login as the pages are: the
// Warrant Page button opens its tab of the linked full page, monitor and
// chart; the page's share fills the monitor with the share's warrants, whose
// calls show their names and prices, and the chart with the share's history.
TEST_F(FullPageWarrantRoadTest, TheServedWarrantPageShowsTheSharesWarrantsAndChart) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  ASSERT_TRUE(Until([&] { return std::filesystem::exists(home->Path() / "Warrant.tab"); }, 20000))
      << "the server serves no Warrant.tab";

  QAction* warrantPage = ToolBarButton(10543);
  ASSERT_NE(warrantPage, nullptr);
  warrantPage->trigger();
  CCorvantiViewFullpage* page = nullptr;
  ASSERT_TRUE(Until([&] { return (page = ActivePage()) != nullptr && page->IsLinked(); }))
      << "no linked warrant page; " << Prompts().messages.size() << " messages";
  EXPECT_EQ(Child()->GetTabName(Child()->GetCurrentTab()), "WT");
  EXPECT_EQ(page->GetPageFileName(), "Warrant.tab");
  auto* monitor = qobject_cast<CCorvantiViewMonitor*>(page->GetLinkedViews().monitor);
  auto* chart = qobject_cast<CChartViewWnd*>(page->GetLinkedViews().chart);
  ASSERT_NE(monitor, nullptr);
  ASSERT_NE(chart, nullptr);

  // The page's share: its name and a last price.
  CGadgetObj* name = page->FindObjectByName("Name");
  CGadgetObj* last = page->FindObjectByName("ItemL133");
  ASSERT_TRUE(name && last);
  EXPECT_TRUE(Until([&] { return !name->GetText().empty() && !last->GetText().empty(); }, 20000));
  EXPECT_NE(name->GetText().find("HK EXCHANGES"), std::string::npos) << name->GetText();

  // The share's warrant list reaches the monitor, which shows the calls
  // among them (a new warrant page's filter), with their names and prices.
  const std::vector<std::string> warrants = {"21001", "21002"};
  ASSERT_TRUE(Until([&] { return monitor->Page().GetWarrantSymbols() == warrants; }, 20000))
      << ::testing::PrintToString(monitor->Page().GetWarrantSymbols());
  auto& grid = monitor->Grid();
  const int nameColumn = ColumnOf(*monitor, 142);
  const int lastColumn = ColumnOf(*monitor, 133);
  ASSERT_TRUE(nameColumn > 0 && lastColumn > 0);
  // The header names the file's columns.
  std::vector<std::string> header;
  for (int c = 1; c <= monitor->Page().GetColumnCount(); ++c) header.push_back(grid.GetValue(0, c));
  EXPECT_EQ(header, (std::vector<std::string>{"Name", "L.Trade", "+/- %", "Bid", "Ask", "High", "Low", "Volume"}));
  auto shownCodes = [&] {
    std::vector<std::string> codes;
    for (int row = 1; row <= monitor->Page().GetRowCount(); ++row)
      if (std::string code(Trim(grid.GetValue(row, 0))); !code.empty()) codes.push_back(code);
    return codes;
  };
  ASSERT_TRUE(Until([&] { return shownCodes() == std::vector<std::string>{"21001"}; }, 20000))
      << ::testing::PrintToString(shownCodes());
  EXPECT_TRUE(Until(
      [&] {
        return Trim(grid.GetValue(1, nameColumn)) == "HSBC CALL WT" && !Trim(grid.GetValue(1, lastColumn)).empty();
      },
      20000))
      << grid.GetValue(1, nameColumn) << " / " << grid.GetValue(1, lastColumn);
  EXPECT_TRUE(Until([&] { return monitor->Page().GetUnderlyingPrice() > 300.0; }, 20000))
      << monitor->Page().GetUnderlyingPrice();

  // The chart follows the page's share.
  EXPECT_TRUE(Until(
      [&] {
        return Trim(chart->GetChart().GetSymbol()) == "H388" && chart->GetChart().GetSeries(0) &&
               chart->GetChart().GetSeries(0)->GetBarCount() > 20;
      },
      20000))
      << chart->GetChart().GetSymbol();
  testsupport::GrabToPng(Frame(), "road_served_warrant_page");
}

TEST_F(FullPageWarrantRoadTest, ACodeTypedOverAnEmptyPaneOpensThePageItsRecordNames) {
  std::ofstream(home->Path() / "hkexs.fpg", std::ios::binary) << EntryPage("Exchange");
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  ASSERT_NE(ActiveView(), nullptr);
  ASSERT_EQ(std::string(ActiveView()->GetRunTimeClassName()), "CCorvantiView") << "the first tab's empty pane";

  TypeIntoSymbolBox(QStringLiteral("388"));
  CCorvantiViewFullpage* page = nullptr;
  ASSERT_TRUE(Until([&] { return (page = ActivePage()) != nullptr; }, 20000));
  EXPECT_EQ(page->GetPageFileName(), "hkexs.fpg");
  EXPECT_EQ(page->Page().texts[page->GadgetSite().CurrentLayout()].title, "Exchange");
  testsupport::GrabToPng(*page, "road_fullpage_from_empty_pane");
}

}  // namespace CV_TEST_NS
