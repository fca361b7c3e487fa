#include <gtest/gtest.h>

#include "monitor_fakes.h"
#include "settings/app_settings.h"

namespace CV_TEST_NS {

const std::string k5 = CMonitorPage::GetSymbolKey("5");
const std::string k700 = CMonitorPage::GetSymbolKey("700");

// Two cells showing one item share one base subscription: the second shows
// the current value at once; the item goes when its last cell goes, under
// the tags it was subscribed with.
TEST(MonitorSubscriptions, CellsOfOneItemShareOneSubscription) {
  CTestPage t({133, 130, 133}, 3);
  t.source.AddSymbol("5", {133, 130});
  t.source.values[{k5, 133}] = "101.5";
  t.Enter(1, "5");
  EXPECT_EQ(t.source.live, (std::set<BaseSub>{{k5, 133, 1, 0}, {k5, 130, 1, 1}}));  // the second 133 cell shares
  EXPECT_EQ(t.page->GetItemCellCount(k5, 133), 2u);
  EXPECT_EQ(t.Cell(1, 3), "101.5");  // shown at once, not waiting for an update

  t.Enter(2, "5");
  EXPECT_EQ(t.source.live.size(), 2u);
  EXPECT_EQ(t.page->GetItemCellCount(k5, 133), 4u);
  t.Update("5", 133, "102");
  for (int r : {1, 2})
    for (int c : {1, 3}) EXPECT_EQ(t.Cell(r, c), "102") << r << "," << c;

  // Release row 1 (the first cell's tags): the item stays for row 2.
  EXPECT_EQ(t.page->UnsubscribeItem(k5, 133, 1, 0), 0);
  EXPECT_EQ(t.page->UnsubscribeItem(k5, 133, 1, 2), 0);
  EXPECT_EQ(t.page->UnsubscribeItem(k5, 133, 2, 0), 0);
  EXPECT_TRUE(t.source.live.count({k5, 133, 1, 0}));
  EXPECT_EQ(t.page->UnsubscribeItem(k5, 133, 2, 2), 1);
  EXPECT_FALSE(t.source.live.count({k5, 133, 1, 0}));
  EXPECT_EQ(t.source.unsubscribed.back(), (BaseSub{k5, 133, 1, 0}));
  EXPECT_EQ(t.page->UnsubscribeItem(k5, 133, 2, 2), 0);  // nothing left to release
}

// The value the item table hands over while it attaches the first cell
// shows at once: the name, from the symbol's record, never comes again.
TEST(MonitorSubscriptions, TheValueGivenOnAttachingShowsAtOnce) {
  CTestPage t({142, 133}, 2);
  t.source.onAttach = [&](uint16_t t1, uint16_t t2, const std::string& key, uint16_t field, const std::string& v) {
    t.page->OnItemUpdate(t1, t2, key, field, CMonitorPage::kLoad, v);
  };
  t.source.AddSymbol("5", {142, 133});
  t.source.values[{k5, 142}] = "HSBC HOLDINGS";
  t.source.values[{k5, 133}] = "62.5";
  t.Enter(1, "5");
  EXPECT_EQ(t.Cell(1, 1), "HSBC HOLDINGS");
  EXPECT_EQ(t.Cell(1, 2), "62.5");
  EXPECT_EQ(t.page->GetItemCellCount(k5, 142), 1u);

  // A refused subscription leaves no entry behind: the next cell asks again.
  t.source.online = false;
  EXPECT_EQ(t.page->SubscribeItem(k700, 142, 2, 0), 0);
  EXPECT_EQ(t.page->GetItemCellCount(k700, 142), 0u);
}

// The spread column: a Chinese interface subscribes 211 and paints it,
// ignores 210, and releases the item again.
TEST(MonitorSubscriptions, TheSpreadFieldFollowsTheLanguage) {
  AppSettings().m_nLanguage = 2;
  CTestPage t({210}, 2);
  t.source.AddSymbol("5", {211});
  t.Enter(1, "5");
  EXPECT_EQ(t.source.live, (std::set<BaseSub>{{k5, 211, 1, 0}}));
  t.Update("5", 210, "9.9");
  EXPECT_EQ(t.Cell(1, 1), "");
  t.Update("5", 211, "1.5");
  EXPECT_EQ(t.Cell(1, 1), "1.5");
  EXPECT_EQ(t.page->UnsubscribeItem(k5, 210, 1, 0), 1);
  EXPECT_TRUE(t.source.live.empty());

  // Back to English: the row moves to 210 and leaves 211.
  t.page->SubscribeItem(k5, 210, 1, 0);
  AppSettings().m_nLanguage = 1;
  t.page->OnOnline();
  t.page->ApplyLanguage();
  EXPECT_EQ(t.source.live, (std::set<BaseSub>{{k5, 210, 1, 0}}));
}

// Three live updates of a cell 100 ms apart: the first is painted, the
// third replaces the second and is painted by the first timer tick more
// than 800 ms after it was deferred.
TEST(MonitorThrottling, LiveUpdatesOfACellWaitForTheTimer) {
  CTestPage t({133}, 2);
  t.source.AddSymbol("5", {133});
  t.Enter(1, "5");
  t.Update("5", 133, "1.0");
  t.clock.now += 100;
  t.Update("5", 133, "2.0");
  t.clock.now += 100;
  t.Update("5", 133, "3.0");
  EXPECT_EQ(t.Cell(1, 1), "1.0");
  EXPECT_EQ(t.page->GetDeferredCount(), 1u);

  t.clock.now += 800;  // exactly 800 ms after the third
  t.page->OnTimer();
  EXPECT_EQ(t.Cell(1, 1), "1.0");
  t.clock.now += 200;
  t.page->OnTimer();
  EXPECT_EQ(t.Cell(1, 1), "3.0");
  EXPECT_EQ(t.page->GetDeferredCount(), 0u);

  // Loads and refreshes are never held back; another cell has its own pace.
  t.Update("5", 133, "4.0", CMonitorPage::kRefresh);
  EXPECT_EQ(t.Cell(1, 1), "4.0");
}

// A deferred update whose cell has since shown another symbol is dropped.
TEST(MonitorThrottling, DeferredUpdatesOfAReplacedSymbolAreDropped) {
  CTestPage t({133}, 2);
  t.source.AddSymbol("5", {133});
  t.source.AddSymbol("700", {133});
  t.Enter(1, "5");
  t.Update("5", 133, "1.0");
  t.clock.now += 100;
  t.Update("5", 133, "2.0");
  t.Enter(1, "700");
  t.clock.now += 2000;
  t.page->OnTimer();
  EXPECT_EQ(t.Cell(1, 1), "");
}

TEST(MonitorCellValues, BidAndAskChangesColourTheirCells) {
  CTestPage t({129, 130}, 2);
  t.source.AddSymbol("5", {129, 130});
  t.Enter(1, "5");
  const GridColorSet colors = TestColors();
  struct Case {
    const char* before;
    const char* after;
    std::optional<uint32_t> text, back;
  };
  const Case cases[] = {
      {"10.50", "10.500005", std::nullopt, std::nullopt},
      {"10.50", "10.51", colors.values[9], colors.values[10]},
      {"10.50", "10.49", colors.values[11], colors.values[12]},
  };
  for (const Case& c : cases) {
    t.clock.now += 1000;
    t.Update("5", 129, c.before, CMonitorPage::kLoad);
    t.Update("5", 130, "1", CMonitorPage::kLoad);  // the update mark moves away
    CGridStyle marked;
    marked.interior = CGridColor{1, 2, 3};
    t.grid.SetCellStyle(1, 1, marked);
    t.Update("5", 129, c.after, CMonitorPage::kLoad);
    const CGridLook look = t.grid.Look(1, 1);
    EXPECT_EQ(look.control, EGridControl::ArrowEdit);
    if (c.text) {
      EXPECT_EQ(look.textColor, GridColorOfRef(*c.text)) << c.after;
      EXPECT_EQ(look.interior, GridColorOfRef(*c.back)) << c.after;
    } else {
      // Within 0.00001: no colour and no last-update mark.
      EXPECT_EQ(look.interior, (CGridColor{1, 2, 3})) << c.after;
    }
  }
}

TEST(MonitorCellValues, ChangeColumnsMarkTheRowAndFeedTheTracker) {
  CTestPage t({140, 146, 190}, 2);
  t.host.tracker = true;
  t.source.AddSymbol("5", {140, 146, 190});
  t.Enter(1, "5");
  struct Case {
    const char* text;
    int mark;
  };
  for (const Case& c : {Case{"+1.25", 1}, Case{"-0.5", 2}, Case{"0", 0}, Case{"", 0}, Case{"+0", 0}}) {
    t.clock.now += 1000;
    t.Update("5", 140, c.text);
    EXPECT_EQ(t.page->GetRowMark(1), c.mark) << c.text;
  }
  t.host.tracked.clear();
  t.Update("5", 146, "12.5/11");
  t.Update("5", 190, "1.5K");
  EXPECT_EQ(t.host.tracked,
            (std::vector<std::tuple<int, uint16_t, double>>{{1, 144, 12.5}, {1, 145, 11}, {1, 190, 1500}}));
}

TEST(MonitorCellValues, LastTradeTakesThePriceArrowAndAsksForTheSound) {
  CTestPage t({133, 218}, 2);
  t.source.AddSymbol("5", {133, 218});
  t.Enter(1, "5");
  t.Update("5", 133, " 12.5 ");
  EXPECT_EQ(t.Cell(1, 1), "12.5");
  EXPECT_EQ(t.grid.Look(1, 1).control, EGridControl::ArrowEdit);
  EXPECT_EQ(t.grid.nameArrows[1], 12.5);
  EXPECT_EQ(t.host.sounds, std::vector<bool>{true});
  t.Update("5", 218, "31/12/2025", CMonitorPage::kLoad);
  EXPECT_EQ(t.Cell(1, 2), "2025-12-31");  // the desktop's short date format
  // An update for a row that no longer exists reaches nothing.
  t.page->PaintCell(7, 0, k5, 133, CMonitorPage::kLoad, "1");
  EXPECT_EQ(t.Cell(1, 1), "12.5");
}

TEST(MonitorLimits, TypedLimitsAlertWhenTheValueCrossesThem) {
  CTestPage t({162, 163, 133}, 2);
  t.source.AddSymbol("5", {162, 163, 133});
  t.Enter(1, "5");
  t.grid.SetValue(1, 1, " 5 ");
  t.page->OnRowCellChanged(1, 1);
  EXPECT_EQ(t.page->GetRowHighLimit(1), 5.0f);
  t.grid.SetValue(1, 2, "2");
  t.page->OnRowCellChanged(1, 2);
  EXPECT_EQ(t.page->GetRowLowLimit(1), 2.0f);

  t.host.notices.clear();
  t.Update("5", 162, "6.25", CMonitorPage::kLoad);
  EXPECT_EQ(t.Cell(1, 1), "5.000");  // the row's own limit is shown
  ASSERT_EQ(t.host.notices.size(), 1u);
  EXPECT_EQ(t.host.notices[0], "Limit High: 5 (6.250)");
  EXPECT_EQ(t.grid.Look(1, 0).interior, (CGridColor{255, 0, 0}));
  EXPECT_EQ(t.grid.Look(1, 0).textColor, (CGridColor{255, 255, 0}));
  EXPECT_EQ(t.host.sounds.back(), false);  // the alert sound, not the update sound

  struct Case {
    float value;
    int result;
  };
  for (const Case& c : {Case{1.5f, 1}, Case{6.0f, 0}, Case{3.0f, 2}, Case{5.0f, 2}, Case{2.0f, 2}})
    EXPECT_EQ(t.page->CompareWithLimits(1, c.value), c.result) << c.value;

  // Letters are refused and the cell blanked; an empty cell means no limit.
  t.grid.SetValue(1, 1, "5X");
  t.page->OnRowCellChanged(1, 1);
  EXPECT_EQ(t.host.errors, std::vector<std::string>{"Invalid input."});
  EXPECT_EQ(t.Cell(1, 1), " ");
  EXPECT_EQ(t.page->GetRowHighLimit(1), 5.0f);
  t.grid.SetValue(1, 1, "");
  t.page->OnRowCellChanged(1, 1);
  EXPECT_EQ(t.page->GetRowHighLimit(1), CMonitorPage::kNoHighLimit);
}

// Replacing a high-limit column through its header leaves the rows without
// a high limit (1.0e8), never with a number the cell would print.
TEST(MonitorLimits, ReplacingALimitColumnClearsTheLimits) {
  CTestPage t({162, 133}, 2);
  t.source.AddSymbol("5", {162, 133, 142});
  t.Enter(1, "5");
  t.grid.SetValue(1, 1, "5");
  t.page->OnRowCellChanged(1, 1);
  t.page->ChangeColumnField(1, "Name");
  EXPECT_EQ(t.page->GetRowHighLimit(1), CMonitorPage::kNoHighLimit);
  EXPECT_EQ(t.page->GetColumnFields(), (std::vector<uint16_t>{142, 133}));
  EXPECT_EQ(t.source.RowSubscriptions("5", 1), (std::set<std::pair<uint16_t, uint16_t>>{{142, 0}, {133, 1}}));
  EXPECT_EQ(t.grid.Look(1, 1).hAlign, EGridHAlign::Left);
  // A title the catalogue does not know changes only the header text.
  t.page->ChangeColumnField(2, "Nothing");
  EXPECT_EQ(t.page->GetColumnFields()[1], 133);
}

TEST(MonitorRecords, RefusedOrUnknownSymbolsGiveTheirCellsBack) {
  CTestPage t({133}, 3);
  t.source.AddSymbol("5", {133});
  t.Enter(1, "5");
  MonitorSymbolInfo unknown;
  unknown.code = "ZZZ";
  unknown.status = 2;
  t.source.directory[CMonitorPage::GetSymbolKey("ZZZ")] = unknown;
  t.page->SetTypingFlag(true);
  t.Enter(1, "ZZZ");
  EXPECT_EQ(t.host.notices.back(), "Item ZZZ is not found.");
  EXPECT_EQ(t.Cell(1, 0), "5");
  EXPECT_EQ(t.grid.cancelledEdits, 1);
  EXPECT_EQ(t.page->GetRowSymbol(1), "5");
  EXPECT_EQ(t.source.RowSubscriptions("5", 1).size(), 1u);  // keeps its old subscriptions

  t.Enter(2, "NOREC");  // the directory has no record at all
  EXPECT_EQ(t.host.errors.back(), "Ertror in retrieving monitor symbol.");
  EXPECT_EQ(t.Cell(2, 0), "");

  // Typing the same symbol again asks nothing; an emptied cell gets it back.
  const size_t requests = t.source.requests.size();
  t.grid.SetValue(1, 0, " 5 ");
  t.page->OnRowCellChanged(1, 0);
  t.grid.SetValue(1, 0, "");
  t.page->OnRowCellChanged(1, 0);
  EXPECT_EQ(t.source.requests.size(), requests);
  EXPECT_EQ(t.Cell(1, 0), "5");
}

TEST(MonitorRecords, OfflineTypingAsksToConnectAndOnlineSubscribes) {
  CTestPage t({133}, 2);
  t.source.AddSymbol("5", {133});
  t.source.online = false;
  t.host.connectAnswer = true;
  t.grid.SetValue(1, 0, "5");
  t.page->OnRowCellChanged(1, 0);
  EXPECT_EQ(t.host.connectQuestions, 1);
  EXPECT_EQ(t.page->GetRowSymbol(1), "5");
  EXPECT_TRUE(t.source.requests.empty());

  t.source.online = true;
  t.page->OnOnline();
  ASSERT_EQ(t.source.requests.size(), 1u);
  t.Answer(1);
  EXPECT_EQ(t.source.RowSubscriptions("5", 1), (std::set<std::pair<uint16_t, uint16_t>>{{133, 0}}));
  t.page->OnOnline();  // once per online period
  EXPECT_EQ(t.source.requests.size(), 1u);

  t.page->OnOffline();
  EXPECT_TRUE(t.source.live.empty());
  EXPECT_EQ(t.page->GetItemCellCount(k5, 133), 0u);
}

TEST(MonitorRecords, TheLastUpdatedRowLosesItsMarkAfterElevenQuietTicks) {
  CTestPage t({133, 139}, 2);
  t.source.AddSymbol("5", {133, 139});
  t.Enter(1, "5");
  t.Update("5", 139, "-1", CMonitorPage::kLoad);
  t.Update("5", 133, "9", CMonitorPage::kLoad);
  const GridColorSet colors = TestColors();
  EXPECT_EQ(t.grid.Look(1, 1).interior, GridColorOfRef(colors.values[6]));
  for (int i = 0; i < 10; ++i) t.page->OnTimer();
  EXPECT_EQ(t.grid.Look(1, 1).interior, GridColorOfRef(colors.values[6]));
  t.page->OnTimer();
  EXPECT_EQ(t.grid.Look(1, 1).interior, GridColorOfRef(colors.values[0]));
  EXPECT_EQ(t.grid.Look(1, 1).textColor, GridColorOfRef(colors.values[8]));  // a falling row
}

TEST(MonitorExport, UpdatesFeedTheExportLinkWithNumbersNormalised) {
  CTestPage t({133, 142, 147}, 2);
  t.source.AddSymbol("5", {133, 142, 147});
  t.Enter(1, "5");
  t.Update("5", 133, "1.5", CMonitorPage::kLoad);
  EXPECT_TRUE(t.host.exported.empty());  // the feed is off
  t.page->SetExportOn(true);
  AppSettings().m_nExportMethod = 2;
  t.Update("5", 147, "2.5k", CMonitorPage::kLoad);
  AppSettings().m_nExportMethod = 4;  // a spreadsheet link has no counterpart here
  t.Update("5", 133, "1.6", CMonitorPage::kLoad);
  EXPECT_EQ(t.host.exported, (std::vector<std::tuple<int, uint16_t, std::string>>{{1, 147, "2.5K"}}));

  struct Case {
    int column;
    const char* in;
    const char* out;
  };
  const Case cases[] = {{2, "2.5K", "2500.000000"}, {2, "1.2M", "1200000.000000"}, {2, "12", "12"}, {2, "", ""},
                        {1, "HSBC", "HSBC"},        {0, "1.5A", "1.500000"}};
  for (const Case& c : cases) EXPECT_EQ(t.page->NormalizeExportNumber(c.column, c.in), c.out) << c.in;
}

}  // namespace CV_TEST_NS
