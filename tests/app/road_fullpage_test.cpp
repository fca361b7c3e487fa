// The full page's roads: Open File (the View bar) of a ".fpg" shows the page drawn in a
// tab; a page the server's "UpdatePagelist.txt" lists as newer is asked for
// again and the server's copy replaces the program folder's; the page
// comes back from the saved workspace; a code typed into the quick bar
// goes to the page's symbol entry; an object page shows the server's prices
// and follows them, a typed symbol rebinds it, a race page follows the
// racing symbols.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <chrono>
#include <fstream>

#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "platform/trim.h"
#include "road_fixture.h"
#include "support/fullpage_points.h"
#include "support/fullpage_sample.h"

namespace CV_TEST_NS {

class FullPageRoadTest : public roadtest::ProgramTest {
 protected:
  // The program folder holds an old "hkexs.fpg"; the server offers the page
  // list and a newer copy under "corvanti32/".
  void StartWithPages() {
    served = home->Path() / "served";
    std::filesystem::create_directories(served / "corvanti32");
    std::ofstream(served / "UpdatePagelist.txt", std::ios::binary) << "hkexs.fpg 7\r\nother.fpg 2\r\n";
    serverCopy = testsupport::SamplePageFile(12, "Served");
    std::ofstream(served / "corvanti32" / "hkexs.fpg", std::ios::binary) << serverCopy;
    const std::filesystem::path local = home->Path() / "hkexs.fpg";
    std::ofstream(local, std::ios::binary) << testsupport::SamplePageFile(40, "Local", "*");
    std::filesystem::last_write_time(local,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    ASSERT_NO_FATAL_FAILURE(StartServer("2025-03-14T10:30:00", {"--files", served.string()}));
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_TRUE(WaitOnline());
    ASSERT_TRUE(Until([&] { return std::filesystem::exists(home->Path() / "UpdatePagelist.txt"); }, 20000));
  }

  CCorvantiViewFullpage* ActivePage() { return dynamic_cast<CCorvantiViewFullpage*>(ActiveView()); }

  std::string LocalBytes() {
    std::ifstream in(home->Path() / "hkexs.fpg", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  std::filesystem::path served;
  std::string serverCopy;
};

TEST_F(FullPageRoadTest, OpenFileShowsThePageAndAnOutOfDatePageIsFetchedAgain) {
  ASSERT_NO_FATAL_FAILURE(StartWithPages());
  // The View bar's Open File button (command 10806) asks for the file.
  QAction* open = ToolBarButton(10806);
  ASSERT_NE(open, nullptr);
  Prompts().fileAnswer = {QString::fromStdString((home->Path() / "hkexs.fpg").string())};
  open->trigger();
  CCorvantiViewFullpage* page = nullptr;
  ASSERT_TRUE(Until([&] { return (page = ActivePage()) != nullptr; }));
  EXPECT_EQ(page->GetPageFileName(), "hkexs.fpg");
  EXPECT_EQ(page->Page().texts[page->GadgetSite().CurrentLayout()].title.rfind("Local", 0), 0u);
  ASSERT_EQ(page->Page().objects[page->GadgetSite().CurrentLayout()].size(), 40u);
  const std::string png = testsupport::GrabToPng(*page, "road_fullpage_open");
  ASSERT_FALSE(png.empty());
  const QImage shot(QString::fromStdString(png));
  EXPECT_EQ(shot.pixel(testsupport::PageToWindow(*page, 8 + 50 + 20, 8 + 10)), 0xFFC0C0C0u)
      << "the first caption is drawn";

  // The list names version 7, the page has none: the page was asked for
  // again and the server's newer copy replaced the program folder's.
  EXPECT_TRUE(Until([&] { return LocalBytes() == serverCopy; }, 20000));
}

TEST_F(FullPageRoadTest, TheQuickBarsSymbolGoesToThePageAndTheWorkspaceKeepsIt) {
  ASSERT_NO_FATAL_FAILURE(StartWithPages());
  ASSERT_TRUE(Child()->OpenPageFile("hkexs.fpg", ""));
  CCorvantiViewFullpage* page = nullptr;
  ASSERT_TRUE(Until([&] { return (page = ActivePage()) != nullptr; }));
  TypeIntoSymbolBox(QStringLiteral("700"));
  auto* entry = dynamic_cast<CGadgetSymbolObj*>(page->Page().objects[page->GadgetSite().CurrentLayout()][0].get());
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(Until([&] { return entry->m_actionSymbol == "700"; })) << entry->m_actionSymbol;
  EXPECT_EQ(page->GetSymbol(), "700       ");
  testsupport::GrabToPng(*page, "road_fullpage_quick_symbol");

  ASSERT_NO_FATAL_FAILURE(SaveWorkspaceAndRestart(false));
  CCorvantiViewFullpage* restored = nullptr;
  ASSERT_TRUE(Until([&] {
    for (auto* view : Frame().findChildren<CCorvantiViewFullpage*>())
      if (view->GetPageFileName() == "hkexs.fpg") restored = view;
    return restored != nullptr;
  }));
  // The workspace holds the page as it was shown, whatever the file became.
  EXPECT_EQ(restored->Page().objects[restored->GadgetSite().CurrentLayout()].size(), 40u);
  EXPECT_EQ(restored->Page().texts[restored->GadgetSite().CurrentLayout()].title.rfind("Local", 0), 0u);
}

using testsupport::QuotePageBytes;

class FullPageLiveRoadTest : public FullPageRoadTest {
 protected:
  // The server with a trades file, the program online, the page `name`
  // opened from the program folder.
  CCorvantiViewFullpage* OpenLivePage(const std::string& name, const std::string& bytes) {
    trades = (home->Path() / "trades.txt").string();
    std::ofstream(trades) << "";
    std::ofstream(home->Path() / name, std::ios::binary) << bytes;
    StartServer("2025-03-14T10:30:00", {"--tick-ms", "0", "--trades", trades});
    Start(true);
    if (!WaitOnline()) return nullptr;
    if (!Child()->OpenPageFile(name, "")) return nullptr;
    CCorvantiViewFullpage* page = nullptr;
    Until([&] { return (page = ActivePage()) != nullptr; });
    return page;
  }
  std::string Shown(CCorvantiViewFullpage& page, size_t i) {
    const CGadgetObj* object = page.GetObjectAt(i);
    return object ? object->GetText() : std::string("<none>");
  }
  void Trade(const std::string& line) { std::ofstream(trades, std::ios::app) << line << "\n"; }
  std::string trades;
};

TEST_F(FullPageLiveRoadTest, AnObjectPageShowsTheServersPricesFollowsThemAndATypedSymbolRebindsIt) {
  CCorvantiViewFullpage* page = OpenLivePage("live.fpg", QuotePageBytes("00005", {"L133"}));
  ASSERT_NE(page, nullptr);
  // The seed's last price of HSBC.
  ASSERT_TRUE(Until([&] { return Shown(*page, 1) == "62.50"; }, 10000)) << Shown(*page, 1);
  testsupport::GrabToPng(*page, "road_fullpage_live_quote");

  // A trade moves the price: the page follows (at once or by its timer).
  Trade("00005 63.10");
  EXPECT_TRUE(Until([&] { return Shown(*page, 1) == "63.10"; }, 10000)) << Shown(*page, 1);

  // A symbol typed into the quick bar rebinds the page's items: the seed's
  // price of 00700, then its trades; HSBC's trades no longer reach it.
  TypeIntoSymbolBox(QStringLiteral("00700"));
  ASSERT_TRUE(Until([&] { return Shown(*page, 1) == "380.0"; }, 10000)) << Shown(*page, 1);
  auto* entry = dynamic_cast<CGadgetSymbolObj*>(page->GetObjectAt(0));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Trim(entry->m_actionSymbol), "00700");
  Trade("00005 64.00");
  Trade("00700 388.2");
  EXPECT_TRUE(Until([&] { return Shown(*page, 1) == "388.2"; }, 10000)) << Shown(*page, 1);
  Until([] { return false; }, 1500);
  EXPECT_EQ(Shown(*page, 1), "388.2");
}

TEST_F(FullPageLiveRoadTest, ARacePageFollowsTheRacingSymbols) {
  // A racing page: the entry takes a race's head symbol, the item shows the
  // win odds of horse 1 (the race block's record 568).
  CCorvantiViewFullpage* page = OpenLivePage("hkjcdouble.fpg", QuotePageBytes("R1A", {"+568"}));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Page().racingKind, 1);
  // Win odds 2.0 + ((5 r + 3 h) % 17) x 0.5: race 1 horse 1 is 6.0.
  ASSERT_TRUE(Until([&] { return Trim(Shown(*page, 1)) == "6.0"; }, 10000)) << Shown(*page, 1);
  TypeIntoSymbolBox(QStringLiteral("R2A"));
  // Race 2, horse 1: 8.5.
  EXPECT_TRUE(Until([&] { return Trim(Shown(*page, 1)) == "8.5"; }, 10000)) << Shown(*page, 1);
  testsupport::GrabToPng(*page, "road_fullpage_race");
}

}  // namespace CV_TEST_NS
