// The network's full pages as a new user meets them: the loopback server
// lists its pages in "UpdatePagelist.txt", the login fetches the ones the
// program folder lacks, the FullPage List shows them by market, and a page
// opened from it shows live values; the A/H page opens from it.
#include <gtest/gtest.h>

#include <QtWidgets/QTreeWidget>
#include <filesystem>

#include "pages/ahdiff/ui/ahdiff_view.h"
#include "pages/fullpage/layout_object.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "platform/trim.h"
#include "road_fixture.h"
#include "shell/ui/popup/open_file_wnd.h"

namespace CV_TEST_NS {

class ServedPagesRoadTest : public roadtest::ProgramTest {
 protected:
  static constexpr int kFullPageCommand = 10533;

  // The tree's pages as "group / leaf" lines.
  static std::vector<std::string> TreeLines(QTreeWidget& tree) {
    std::vector<std::string> lines;
    for (int g = 0; g < tree.topLevelItemCount(); ++g) {
      QTreeWidgetItem* group = tree.topLevelItem(g);
      for (int p = 0; p < group->childCount(); ++p)
        lines.push_back((group->text(0) + QStringLiteral(" / ") + group->child(p)->text(0)).toStdString());
    }
    return lines;
  }
};

TEST_F(ServedPagesRoadTest, TheFullPageListShowsTheServersPagesAndAPageShowsLiveValues) {
  ASSERT_NO_FATAL_FAILURE(StartServer("2025-03-14T10:30:00"));
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  for (const char* name : {"UpdatePagelist.txt", "overview.fpg", "warrants.fpg", "metals.fpg", "hkquote.fpg"})
    ASSERT_TRUE(Until([&] { return std::filesystem::exists(home->Path() / name); }, 20000)) << name;

  QAction* button = ToolBarButton(kFullPageCommand);
  ASSERT_NE(button, nullptr);
  button->trigger();
  COpenFileWnd* popup = nullptr;
  ASSERT_TRUE(Until([&] { return (popup = ShownPopup()) != nullptr; }));
  QTreeWidget& tree = *popup->Tree();
  const std::vector<std::string> lines = TreeLines(tree);
  for (const char* line : {"Hong Kong Market / Overview (overview.fpg)", "Hong Kong Market / Warrants (warrants.fpg)",
                           "Hong Kong Market / Stock Quote (hkquote.fpg)", "London Metals / Metals (metals.fpg)"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;

  QTreeWidgetItem* overview = nullptr;
  for (int g = 0; g < tree.topLevelItemCount(); ++g)
    for (int p = 0; p < tree.topLevelItem(g)->childCount(); ++p)
      if (tree.topLevelItem(g)->child(p)->text(0).contains(QStringLiteral("overview.fpg")))
        overview = tree.topLevelItem(g)->child(p);
  ASSERT_NE(overview, nullptr);
  emit tree.itemDoubleClicked(overview, 0);
  CCorvantiViewFullpage* page = nullptr;
  ASSERT_TRUE(Until([&] { return (page = dynamic_cast<CCorvantiViewFullpage*>(ActiveView())) != nullptr; }));
  EXPECT_EQ(page->GetPageFileName(), "overview.fpg");

  // Row 1 is the first Hong Kong stock of the seed: its name and a last
  // price that follows the market.
  CGadgetProperties* name = nullptr;
  CGadgetProperties* last = nullptr;
  for (auto& gadget : page->Page().gadgets[0]) {
    if (gadget->GetProperty("ControllingSymbol") != "R1") continue;
    if (gadget->GetProperty("UnifiedType") == "L142") name = gadget.get();
    if (gadget->GetProperty("UnifiedType") == "L133") last = gadget.get();
  }
  ASSERT_NE(name, nullptr);
  ASSERT_NE(last, nullptr);
  ASSERT_TRUE(Until([&] { return !last->GetProperty("Value").empty(); }, 20000)) << "no price";
  EXPECT_NE(name->GetProperty("Value").find("HSBC"), std::string::npos) << name->GetProperty("Value");
  const std::string first = last->GetProperty("Value");
  EXPECT_TRUE(Until([&] { return last->GetProperty("Value") != first; }, 30000)) << "not live: " << first;
  testsupport::GrabToPng(*page, "road_served_overview");

  // The A/H page of the server's pairs opens from the page's menu.
  ASSERT_TRUE(ChooseFromContextMenuAt(page, QPoint(page->width() - 8, page->height() - 8),
                                      QStringLiteral("A/H Stock Price Difference")));
  CCorvantiViewAHDiff* ah = nullptr;
  ASSERT_TRUE(Until([&] { return (ah = qobject_cast<CCorvantiViewAHDiff*>(ActiveView())) != nullptr; }));
  const CGridCore& grid = ah->Grid()->Core();
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Value(1, 0), "00386-600028");
  EXPECT_EQ(grid.Value(2, 0), "00857-601857");
}

// The server's object page: a symbol entry, item objects with the entry's
// live fields and an embedded chart of the entry's symbol.
TEST_F(ServedPagesRoadTest, TheObjectPageShowsLiveFieldsAndAChartOfItsSymbol) {
  ASSERT_NO_FATAL_FAILURE(StartServer("2025-03-14T10:30:00"));
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  ASSERT_TRUE(Until([&] { return std::filesystem::exists(home->Path() / "hkquote.fpg"); }, 20000));
  ASSERT_TRUE(Child()->OpenPageFile("hkquote.fpg", ""));
  CCorvantiViewFullpage* page = nullptr;
  ASSERT_TRUE(Until([&] { return (page = dynamic_cast<CCorvantiViewFullpage*>(ActiveView())) != nullptr; }));
  ASSERT_TRUE(page->Page().IsObjectPage());
  EXPECT_EQ(page->Page().texts[0].title, "Stock Quote");
  CGadgetObj* last = nullptr;
  CGadgetObj* name = nullptr;
  for (auto& object : page->Page().objects[0]) {
    if (object->m_name == "ItemL133") last = object.get();
    if (object->m_name == "Name") name = object.get();
  }
  ASSERT_NE(last, nullptr);
  ASSERT_NE(name, nullptr);
  ASSERT_TRUE(Until([&] { return !last->GetText().empty() && !name->GetText().empty(); }, 20000))
      << last->GetText() << " / " << name->GetText();
  EXPECT_NE(name->GetText().find("HSBC"), std::string::npos) << name->GetText();
  CChartViewWnd* chart = nullptr;
  ASSERT_TRUE(Until(
      [&] {
        const auto charts = page->findChildren<CChartViewWnd*>();
        chart = charts.isEmpty() ? nullptr : charts.front();
        return chart && chart->GetChart().GetSeries(0) && chart->GetChart().GetSeries(0)->GetBarCount() > 20;
      },
      20000));
  EXPECT_EQ(Trim(chart->GetChart().GetSymbol()), "00005");
  testsupport::GrabToPng(*page, "road_served_object_page");
}

}  // namespace CV_TEST_NS
