#include "store/items/quote_item_table.h"

#include <gtest/gtest.h>
#include <functional>

#include "platform/registry.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "store/common/run_state.h"
#include "store_fixture.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

using storetest::MakeWatcher;
using storetest::NewLog;
using storetest::RecordingWatcher;
using storetest::StoreFixture;

constexpr int R = CQuoteItemTable::kRecordArray;
constexpr int D = CQuoteItemTable::kDerivedArray;

TEST(ItemKeys, KeysAndArrays) {
  EXPECT_EQ(CQuoteItemTable::MakeKey("0005", 129, D), "00051");
  EXPECT_EQ(CQuoteItemTable::MakeKey("0005", '1', R), "00051");
  EXPECT_EQ(CQuoteItemTable::MakeKey("0005", 128, D), "00050");
  EXPECT_EQ(CQuoteItemTable::MakeKey("#000001234", 63, R), "#000001234?");
  EXPECT_EQ(CQuoteItemTable::MakeKey("0005", 271, R), "0005271");
  EXPECT_EQ(CQuoteItemTable::MakeKey("0005", 288, D), "0005288");
  const std::pair<int, int> arrays[] = {{33, R},  {63, R},  {127, R}, {128, D}, {255, D}, {256, R}, {271, R}, {278, R},
                                        {281, R}, {282, D}, {286, D}, {287, R}, {288, D}, {298, D}, {299, D}, {300, R}};
  for (auto [id, a] : arrays) EXPECT_EQ(CQuoteItemTable::ArrayOfField(id), a) << id;
}

class ItemTableTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    m_savedLanguage = GetUiLanguage();
    SetUiLanguage(1);
  }
  void TearDown() override {
    SetUiLanguage(m_savedLanguage);
    StoreFixture::TearDown();
  }
  int m_savedLanguage = 1;
};

// Bid/ask of a symbol with the feed characters '1' and '2' (no pair '9').
TEST_F(ItemTableTest, WatchingADerivedFieldMakesItsFeedItems) {
  AddSymbol("0005", "12");
  auto log = NewLog();
  const int pair = table->WatchField("0005", 131, MakeWatcher(1, log));
  EXPECT_EQ(pair, 0);  // slot 0 is a valid item
  const int f1 = table->FindField("0005", '1');
  const int f2 = table->FindField("0005", '2');
  EXPECT_EQ(table->FindField("0005", 131), 0);
  ASSERT_GE(f1, 0);
  ASSERT_GE(f2, 0);
  EXPECT_EQ(table->GetItem(D, pair)->GetFieldId(), 131);
  EXPECT_EQ(table->GetItem(R, f1)->GetKey(), "0005");
  EXPECT_EQ(table->GetItem(R, f1)->GetFieldId(), '1');
  EXPECT_EQ(table->GetUseCount(f1), 1);
  EXPECT_EQ(table->GetUseCount(f2), 1);
  table->OnTimer();
  EXPECT_EQ(sender.Texts(), (std::vector<std::string>{"RARi 0 [0005] [12]"}));

  // Bid (129) has the derived key symbol + '1', like the feed item '1' in the other array.
  EXPECT_EQ(table->WatchField("0005", 129, MakeWatcher(1, log)), 1);
  EXPECT_EQ(table->GetUseCount(f1), 2);

  sender.Clear();
  EXPECT_EQ(table->WatchField("0005", 131, MakeWatcher(2, log)), pair);
  table->OnTimer();
  EXPECT_TRUE(sender.calls.empty());  // nothing requested again
  EXPECT_EQ(table->GetUseCount(f1), 3);
  EXPECT_EQ(table->GetUseCount(f2), 2);
  EXPECT_EQ(table->GetAttachCount(D), 3);
  EXPECT_EQ(table->GetUsedCount(R), 2);
  EXPECT_EQ(table->GetInUseCount(D), 2);  // values computed for unwatched fields wait for release

  // Each watcher gives back what it took.
  EXPECT_EQ(table->UnwatchField("0005", 129, CNullWatcher(1)), 1);
  EXPECT_EQ(table->UnwatchField("0005", 131, CNullWatcher(1)), 1);
  EXPECT_EQ(table->GetUseCount(f1), 1);
  EXPECT_TRUE(table->IsInUse(D, pair));
  EXPECT_EQ(table->UnwatchField("0005", 131, CNullWatcher(2)), 1);
  EXPECT_EQ(table->GetUseCount(f1), 0);
  EXPECT_TRUE(table->IsWaitingRelease(R, f1));
  EXPECT_TRUE(table->IsWaitingRelease(R, f2));
  EXPECT_TRUE(table->IsWaitingRelease(D, pair));
  EXPECT_EQ(table->GetAttachCount(D), 0);
  EXPECT_EQ(log->destroyed, 3);
}

TEST_F(ItemTableTest, FieldTheSymbolDoesNotCarryIsRefused) {
  AddSymbol("0005", "19");
  auto log = NewLog();
  EXPECT_EQ(table->WatchField("0005", '3', MakeWatcher(1, log)), kNoItem);
  EXPECT_EQ(log->destroyed, 1);
  EXPECT_TRUE(log->values.empty());
  EXPECT_EQ(table->WatchField("UNKNOWN", '1', MakeWatcher(1, log)), kNoItem);
  EXPECT_EQ(log->destroyed, 2);
  EXPECT_EQ(table->GetUsedCount(R), 0);
  table->OnTimer();
  EXPECT_TRUE(sender.calls.empty());
}

TEST_F(ItemTableTest, NewWatcherGetsTheCurrentValueAtOnce) {
  auto log = NewLog();
  const int idx = table->WatchItem(500, MakeWatcher(1, log));
  ASSERT_EQ(idx, 0);
  ASSERT_EQ(log->values.size(), 1u);
  EXPECT_EQ(log->values[0].text, "#000000500");
  EXPECT_EQ(log->values[0].fieldId, 63);
  EXPECT_EQ(log->values[0].kind, 0);
  EXPECT_EQ(log->values[0].value, "");

  EXPECT_EQ(table->SetItemValue(idx, "REC", 2), 1);
  ASSERT_EQ(log->values.size(), 2u);
  EXPECT_EQ(log->values[1].kind, 2);
  EXPECT_EQ(log->values[1].value, "REC");

  auto late = NewLog();
  EXPECT_EQ(table->WatchItem(500, MakeWatcher(2, late)), idx);
  ASSERT_EQ(late->values.size(), 1u);
  EXPECT_EQ(late->values[0].value, "REC");
  EXPECT_EQ(late->values[0].kind, 0);
  EXPECT_EQ(table->GetUseCount(idx), 2);
}

TEST_F(ItemTableTest, UnwatchWhileNotReadyChangesNothing) {
  auto log = NewLog();
  const int idx = table->WatchItem(500, MakeWatcher(1, log));
  runTime.dataManagersReady = false;
  EXPECT_EQ(table->UnwatchItem(500, CNullWatcher(1)), 1);
  EXPECT_EQ(table->UnwatchField("X", 129, CNullWatcher(1)), 1);
  EXPECT_EQ(log->destroyed, 0);
  EXPECT_EQ(table->GetUseCount(idx), 1);
  runTime.dataManagersReady = true;
  EXPECT_EQ(table->UnwatchItem(501, CNullWatcher(1)), 0);  // no such item
  EXPECT_EQ(table->UnwatchItem(500, CNullWatcher(9)), 0);  // nobody equal to the probe
  EXPECT_EQ(table->UnwatchItem(500, CNullWatcher(1)), 1);
  EXPECT_EQ(log->destroyed, 1);
  EXPECT_TRUE(table->IsWaitingRelease(R, idx));
}

TEST_F(ItemTableTest, LastWatcherOf288ReleasesEverythingItHeld) {
  AddSymbol("0005", "3q");
  auto log = NewLog();
  const int idx = table->WatchField("0005", 288, MakeWatcher(1, log));
  ASSERT_GE(idx, 0);
  const int last = table->FindField("0005", 133), q = table->FindField("0005", 176);
  const int f3 = table->FindField("0005", '3'), fq = table->FindField("0005", 'q');
  ASSERT_GE(last, 0);
  ASSERT_GE(q, 0);
  ASSERT_GE(f3, 0);
  ASSERT_GE(fq, 0);
  EXPECT_TRUE(table->IsInUse(D, last));  // held by 288 though nobody watches it
  EXPECT_EQ(table->UnwatchField("0005", 288, CNullWatcher(1)), 1);
  EXPECT_TRUE(table->IsWaitingRelease(D, idx));
  EXPECT_TRUE(table->IsWaitingRelease(D, last));
  EXPECT_TRUE(table->IsWaitingRelease(D, q));
  EXPECT_EQ(table->GetUseCount(f3), 0);
  EXPECT_EQ(table->GetUseCount(fq), 0);
  EXPECT_TRUE(table->IsWaitingRelease(R, f3));
}

TEST_F(ItemTableTest, RemoveClientReleasesAndAWatchTakesBack) {
  auto log = NewLog();
  const int idx = table->WatchItem(500, MakeWatcher(5, log));
  table->WatchItem(500, MakeWatcher(5, log));  // the same client twice
  table->WatchItem(500, MakeWatcher(6, log));
  EXPECT_EQ(table->GetUseCount(idx), 3);
  EXPECT_EQ(table->RemoveClient(5), 1);
  EXPECT_EQ(table->GetUseCount(idx), 1);  // both of client 5's uses are given back
  EXPECT_EQ(table->RemoveClient(6), 1);
  EXPECT_EQ(table->GetUseCount(idx), 0);
  EXPECT_TRUE(table->IsWaitingRelease(R, idx));
  EXPECT_EQ(log->destroyed, 3);
  EXPECT_EQ(table->GetAttachCount(R), 0);

  EXPECT_EQ(table->WatchItem(500, MakeWatcher(7, log)), idx);
  EXPECT_EQ(table->GetUseCount(idx), 1);
  EXPECT_TRUE(table->IsInUse(R, idx));
}

TEST_F(ItemTableTest, RemoveClientOnDerivedItems) {
  AddSymbol("0005", "12");
  auto log = NewLog();
  const int bid = table->WatchField("0005", 129, MakeWatcher(5, log));
  table->WatchField("0005", 131, MakeWatcher(5, log));
  table->WatchField("0005", 131, MakeWatcher(6, log));
  const int f1 = table->FindField("0005", '1'), f2 = table->FindField("0005", '2');
  EXPECT_EQ(table->GetUseCount(f1), 3);
  EXPECT_EQ(table->GetUseCount(f2), 2);
  table->RemoveClient(5);
  EXPECT_TRUE(table->IsWaitingRelease(D, bid));
  EXPECT_EQ(table->GetUseCount(f1), 1);
  EXPECT_EQ(table->GetUseCount(f2), 1);
  table->RemoveClient(6);
  EXPECT_EQ(table->GetUseCount(f1), 0);
  EXPECT_EQ(table->GetReleaseCount(R), 2);
}

// The record arrives after the first watch of a derived field: the sources
// the later watch takes are also counted for the earlier watcher, so
// detaching both gives everything back.
TEST_F(ItemTableTest, RecordArrivingAfterTheFirstWatchKeepsCountsExact) {
  auto log = NewLog();
  const int bid = table->WatchField("NEW", 129, MakeWatcher(1, log));
  ASSERT_GE(bid, 0);
  AddSymbol("NEW", "1");
  table->WatchField("NEW", 129, MakeWatcher(2, log));
  const int f1 = table->FindField("NEW", '1');
  ASSERT_GE(f1, 0);
  EXPECT_EQ(table->GetUseCount(f1), 2);
  table->UnwatchField("NEW", 129, CNullWatcher(1));
  EXPECT_EQ(table->GetUseCount(f1), 1);
  table->UnwatchField("NEW", 129, CNullWatcher(2));
  EXPECT_EQ(table->GetUseCount(f1), 0);
  EXPECT_TRUE(table->IsWaitingRelease(R, f1));
}

TEST_F(ItemTableTest, ContractMonth) {
  runTime.serverClock.userTime.Set(2025, 6, 1, 10, 0, 0);
  auto log = NewLog();
  ASSERT_GE(table->WatchField("HSIH7", 175, MakeWatcher(1, log)), 0);
  ASSERT_EQ(log->values.size(), 1u);
  EXPECT_EQ(log->values[0].value, "Mar 27");
  EXPECT_EQ(table->GetFieldText("HSIH7", 175), "Mar 27");
  SetUiLanguage(2);
  EXPECT_EQ(table->GetFieldText("HSIH7", 175), "03-27");
  SetUiLanguage(3);
  EXPECT_EQ(table->GetFieldText("HSIH7", 175), "03-27");
  SetUiLanguage(1);
  // A year digit at or after the current year's stays in this decade.
  table->SetDerivedValue("HSIZ5  ", 175, "", 0);
  EXPECT_EQ(table->GetFieldText("HSIZ5  ", 175), "Dec 25");
  table->SetDerivedValue("HSIF4", 175, "", 0);
  EXPECT_EQ(table->GetFieldText("HSIF4", 175), "Jan 34");
  // No month letter: the item's own value.
  table->SetDerivedValue("HSIA7", 175, "own", 0);
  EXPECT_EQ(table->GetFieldText("HSIA7", 175), "own");
  table->SetDerivedValue("7", 175, "short", 0);
  EXPECT_EQ(table->GetFieldText("7", 175), "short");
}

TEST_F(ItemTableTest, RecordFieldsComeFromTheDirectory) {
  AddSymbol("0005", "1", 1, 'S', 0, "HSBC", "\xB6\xD7\xC2\xD7");
  directory->StoreRecord(
      std::make_unique<CSymbolRecord>("0005", "5", "FURTHER", "HSBC", "\xB6\xD7", "1", 1, "HKSE", 'S', ' ', "", 5));
  auto log = NewLog();
  table->WatchField("0005", 142, MakeWatcher(1, log));
  table->WatchField("0005", 141, MakeWatcher(1, log));
  table->WatchField("0005", 143, MakeWatcher(1, log));
  ASSERT_EQ(log->values.size(), 3u);
  EXPECT_EQ(log->values[0].value, "HSBC");
  EXPECT_EQ(log->values[1].value, "HKSE");
  EXPECT_EQ(log->values[2].value, "FURTHER");
  SetUiLanguage(2);
  EXPECT_EQ(table->GetFieldText("0005", 142), "\xB6\xD7");
  EXPECT_EQ(table->GetFieldText("NOPE", 142), "");
}

TEST_F(ItemTableTest, ValuesForEmptySlotsAreIgnored) {
  EXPECT_EQ(table->SetItemValue(0, "x", 0), 0);
  EXPECT_EQ(table->SetItemValue(-1, "x", 0), 0);
  EXPECT_EQ(table->SetItemValue(1 << 30, "x", 0), 0);
  EXPECT_EQ(table->GetItemValue(-5), "");
  EXPECT_EQ(table->GetFieldItemText(99999999), "");
  EXPECT_EQ(table->SetFieldValue("0005", '1', "x", 0), 0);
  EXPECT_EQ(table->SetFieldValue("0005", 129, "x", 0), 0);  // derived ids take no received values
  EXPECT_EQ(table->GetUsedCount(R), 0);
}

TEST_F(ItemTableTest, SetFieldValueReachesTheFeedItem) {
  AddSymbol("0005", "4");
  auto log = NewLog();
  const int idx = table->WatchField("0005", '4', MakeWatcher(1, log));
  EXPECT_EQ(table->SetFieldValue("0005", '4', "12.5", 1), 1);
  EXPECT_EQ(table->GetItemValue(idx), "12.5");
  EXPECT_EQ(table->GetFieldText("0005", '4'), "12.5");
  EXPECT_EQ(log->values.back().value, "12.5");
}

// A watcher that detaches itself and the other watchers of the item from
// inside OnItemValue: the walk must neither run past the list nor call a
// deleted watcher.
TEST_F(ItemTableTest, DetachingInsideOnItemValueIsSafe) {
  auto log = NewLog();
  int calledAfter = 0;
  const int idx = table->WatchItem(700, MakeWatcher(1, log));
  table->WatchItem(700, MakeWatcher(2, log));
  auto third = MakeWatcher(3, log);
  third->onValue = [&](RecordingWatcher&, const std::string&, int, int, const std::string&) { ++calledAfter; };
  table->WatchItem(700, std::move(third));
  calledAfter = 0;

  auto killer = MakeWatcher(4, log);
  bool aliveInside = false;
  killer->onValue = [&](RecordingWatcher& self, const std::string&, int, int kind, const std::string&) {
    if (kind != 2) return;
    table->RemoveClient(3);                      // one after us
    table->UnwatchItem(700, CNullWatcher(4));    // ourselves
    table->UnwatchItem(700, CNullWatcher(1));    // one before us
    table->WatchItem(700, MakeWatcher(5, log));  // attached during the walk: not called by it
    aliveInside = self.GetClientId() == 4;       // still a valid object here
  };
  // Put the killer first so the others follow it in the walk.
  table->RemoveClient(1);
  table->RemoveClient(2);
  table->RemoveClient(3);
  table->WatchItem(700, std::move(killer));
  table->WatchItem(700, MakeWatcher(1, log));
  auto again3 = MakeWatcher(3, log);
  again3->onValue = [&](RecordingWatcher&, const std::string&, int, int kind, const std::string&) {
    if (kind == 2) ++calledAfter;
  };
  table->WatchItem(700, std::move(again3));
  const int destroyedBefore = log->destroyed;
  const size_t valuesBefore = log->values.size();

  EXPECT_EQ(table->SetItemValue(idx, "V", 2), 1);
  EXPECT_TRUE(aliveInside);
  EXPECT_EQ(calledAfter, 0);                        // detached before its turn
  EXPECT_EQ(log->values.size(), valuesBefore + 2);  // the killer, and the push to watcher 5
  EXPECT_EQ(log->destroyed, destroyedBefore + 3);   // deleted once the walk ended
  EXPECT_EQ(table->GetItem(R, idx)->GetWatcherCount(), 1);
  EXPECT_EQ(table->GetUseCount(idx), 1);
  EXPECT_EQ(table->GetAttachCount(R), 1);

  // The survivor gets the next value normally.
  table->SetItemValue(idx, "W", 1);
  EXPECT_EQ(log->values.back().value, "W");
  EXPECT_EQ(log->values.size(), valuesBefore + 3);
}

// A watcher that makes new items from its callback until the array must purge:
// the item being walked is in the release set but is not deleted under it.
TEST_F(ItemTableTest, PurgeDuringAWalkSparesTheWalkedItem) {
  MakeTable(16, 16);
  auto log = NewLog();
  const int idx = table->WatchItem(1, MakeWatcher(1, log));
  auto w = MakeWatcher(2, log);
  w->onValue = [&](RecordingWatcher&, const std::string&, int, int kind, const std::string&) {
    if (kind != 2) return;
    table->RemoveClient(1);
    table->RemoveClient(2);  // the item now waits for release, mid-walk
    for (int id = 100; id < 140; ++id) table->WatchItem(id, MakeWatcher(9, log));  // fills and purges
  };
  table->WatchItem(1, std::move(w));
  EXPECT_EQ(table->SetItemValue(idx, "x", 2), 1);
  // Still the same item; the next purge may take it.
  ASSERT_NE(table->GetItem(R, idx), nullptr);
  EXPECT_EQ(table->GetItem(R, idx)->GetKey(), "#000000001");
  EXPECT_TRUE(table->IsWaitingRelease(R, idx));
}

// Derived values computed for fields nobody watches must not fill the table:
// they wait in the release set, and once the array is at its largest the
// purge takes them instead of refusing new items.
TEST_F(ItemTableTest, UnwatchedDerivedItemsStayBounded) {
  AddSymbol("KEEP", "1");
  auto log = NewLog();
  const int kept = table->WatchField("KEEP", 129, MakeWatcher(1, log));
  table->SetDerivedValue("KEEP", 129, "1.5", 1);
  for (int i = 0; i < 80000; ++i) {
    const std::string sym = "S" + std::to_string(i);
    table->SetDerivedValue(sym, 131, "1/2", 1);
    table->SetDerivedValue(sym, 133, "2", 1);
  }
  EXPECT_EQ(table->GetCapacity(D), CQuoteItemTable::kMaxCapacity);
  EXPECT_LE(table->GetUsedCount(D), CQuoteItemTable::kMaxCapacity);
  EXPECT_LT(table->GetUsedCount(D), 160001);  // some were purged
  EXPECT_EQ(table->FindField("KEEP", 129), kept);
  EXPECT_EQ(table->GetFieldText("KEEP", 129), "1.5");
  // The latest values are still readable until a purge takes them, and
  // they wait for it (also an item made by the purge's own making).
  EXPECT_EQ(table->GetFieldText("S79999", 133), "2");
  EXPECT_TRUE(table->IsWaitingRelease(D, table->FindField("S79999", 133)));
  // A new watch still finds room.
  EXPECT_GE(table->WatchField("KEEP", 130, MakeWatcher(1, log)), 0);
}

TEST_F(ItemTableTest, CompositeFieldKeepsItsPartsThroughPurges) {
  AddSymbol("0005", "450");
  auto log = NewLog();
  ASSERT_GE(table->WatchField("0005", 299, MakeWatcher(1, log)), 0);
  table->SetDerivedValue("0005", 144, "12", 1);
  for (int i = 0; i < 30000; ++i) table->SetDerivedValue("T" + std::to_string(i), 140, "+1", 1);
  EXPECT_EQ(table->GetFieldText("0005", 144), "12");
  EXPECT_GE(table->FindField("0005", 145), 0);
  EXPECT_GE(table->FindField("0005", 153), 0);
}

// A full array at the largest capacity with nothing to purge refuses new
// items cleanly; releasing one makes room again.
TEST_F(ItemTableTest, FullTableRefusesCleanly) {
  MakeTable(CQuoteItemTable::kMaxCapacity, 0);
  auto log = NewLog();
  for (int i = 0; i < CQuoteItemTable::kMaxCapacity; ++i) ASSERT_EQ(table->WatchItem(1000 + i, MakeWatcher(i, log)), i);
  EXPECT_EQ(table->GetUsedCount(R), CQuoteItemTable::kMaxCapacity);
  const int destroyed = log->destroyed;
  EXPECT_EQ(table->WatchItem(5, MakeWatcher(1, log)), kNoItem);
  EXPECT_EQ(log->destroyed, destroyed + 1);
  AddSymbol("0005", "1");
  EXPECT_EQ(table->WatchField("0005", 129, MakeWatcher(1, log)), kNoItem);  // its source cannot be made
  EXPECT_EQ(log->destroyed, destroyed + 2);
  EXPECT_EQ(table->SetItemValue(CQuoteItemTable::kMaxCapacity - 1, "ok", 0), 1);

  table->RemoveClient(77);
  sender.Clear();
  EXPECT_EQ(table->WatchItem(5, MakeWatcher(1, log)), 77);  // purged and reused
  EXPECT_EQ(sender.Of("RDRi").size(), 1u);
  EXPECT_EQ(sender.Of("RDRi")[0].Text(), "RDRi 77 1");
}

// A release run longer than a 16-bit count is split instead of wrapping.
TEST_F(ItemTableTest, LongReleaseRunsAreSplit) {
  MakeTable(70000, 0);
  auto log = NewLog();
  for (int i = 0; i < 70000; ++i) table->WatchItem(i, MakeWatcher(1, log));
  table->RemoveClient(1);
  sender.Clear();
  table->PurgeUnusedItems(R);
  EXPECT_EQ(sender.Texts(), (std::vector<std::string>{"RDRi 0 65535", "RDRi 65535 4465"}));
  EXPECT_EQ(table->GetUsedCount(R), 0);
}

// Values of any content never crash the store nor touch another symbol.
TEST_F(ItemTableTest, HostileValuesStayInTheirItem) {
  const std::string chars = "!\"$()0123456789;<>@ABCDEIJKLMNOPSUVXYZ[]^_`abcdefghijklmnopqrstvw{|}";
  AddSymbol("BAD", chars);
  AddSymbol("GOOD", chars);
  auto log = NewLog();
  std::vector<int> ids;
  for (int id = 128; id <= 218; ++id) ids.push_back(id);
  for (int id : {278, 282, 283, 284, 285, 286, 288, 298, 299}) ids.push_back(id);
  for (int id : ids) {
    table->WatchField("BAD", id, MakeWatcher(1, log));
    table->WatchField("GOOD", id, MakeWatcher(2, log));
  }
  table->WatchField("BAD", 271, MakeWatcher(1, log));
  for (char c : chars) table->SetFieldValue("GOOD", static_cast<unsigned char>(c), "1.5/2.5", 2);
  std::vector<std::string> good;
  for (int id : ids) good.push_back(table->GetFieldText("GOOD", id));

  const std::vector<std::string> hostile = {"",
                                            "inf",
                                            "-inf",
                                            "nan",
                                            "NaN/nan",
                                            "1e999",
                                            "-1e999/1e999",
                                            std::string(100000, '9'),
                                            std::string(5000, '/'),
                                            std::string(3000, '['),
                                            "[[[[",
                                            "]]]",
                                            "1,,,,2",
                                            std::string("1\0002", 3),
                                            "\xff\xfe\x80",
                                            "1e308",
                                            "-1e308/1e308",
                                            "0x1p5",
                                            "  ",
                                            "/ / / / / / / / / / / /",
                                            "9999999999999999999999"};
  for (const auto& v : hostile)
    for (char c : chars) table->SetFieldValue("BAD", static_cast<unsigned char>(c), v, 2);
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(table->GetFieldText("GOOD", ids[i]), good[i]) << ids[i];
  for (int id : ids) EXPECT_LE(table->GetFieldText("BAD", id).size(), 200000u) << id;
}

TEST_F(ItemTableTest, UpdateTimesWithMarketDelay) {
  std::time_t now = 1000000;
  table->SetClock([&] { return now; });
  AddSymbol("0005", "1", 7);
  AddSymbol("0006", "1", 8);
  runTime.serverClock.serverTime.Set(2025, 3, 3, 9, 30, 10);
  runTime.serverClock.userTime.Set(2025, 3, 3, 10, 30, 10);
  runTime.serverClock.serverSecond = 10;
  runTime.serverClock.localReceipt = now - 5;
  runTime.marketDelay = "001015007015008a5";
  auto log = NewLog();
  table->WatchField("0005", 128, MakeWatcher(1, log));
  table->WatchField("0005", 161, MakeWatcher(1, log));
  table->SetUpdateTimes("0005", 1);  // only kind 2 stamps
  EXPECT_EQ(table->GetFieldText("0005", 128), "");
  table->SetUpdateTimes("0005", 2);
  EXPECT_EQ(table->GetFieldText("0005", 128), "09:15:15");
  EXPECT_EQ(table->GetFieldText("0005", 161), "10:15:15");
  EXPECT_EQ(log->values.back().kind, 2);
  // A character that is not a digit counts as 0 in its place: "a5" then end -> 050.
  table->SetUpdateTimes("0006", 2);
  EXPECT_EQ(table->GetFieldText("0006", 128), "08:40:15");
  // No record, no delay; the seconds stop at 59.
  now += 100;
  table->SetUpdateTimes("NOREC", 2);
  EXPECT_EQ(table->GetFieldText("NOREC", 128), "09:30:59");
  // A delay across midnight wraps.
  runTime.serverClock.serverTime.Set(2025, 3, 3, 0, 5, 0);
  table->SetUpdateTimes("0005", 2);
  EXPECT_EQ(table->GetFieldText("0005", 128), "23:50:59");
}

// Entries are matched where they start: "001" inside market 100's entry
// ("100015") is not market 1's, whose own entry says 30 minutes.
TEST_F(ItemTableTest, UpdateTimesTakeTheMarketsOwnDelayEntry) {
  std::time_t now = 1000000;
  table->SetClock([&] { return now; });
  AddSymbol("0005", "1", 1);
  AddSymbol("9100", "1", 100);
  AddSymbol("0007", "1", 7);
  runTime.serverClock.serverTime.Set(2025, 3, 3, 9, 30, 10);
  runTime.serverClock.userTime.Set(2025, 3, 3, 10, 30, 10);
  runTime.serverClock.serverSecond = 10;
  runTime.serverClock.localReceipt = now;
  struct Case {
    const char* text;
    const char* symbol;
    const char* server;
    const char* user;
  };
  const Case cases[] = {
      {"100015001030", "0005", "09:00:10", "10:00:10"},
      {"100015001030", "9100", "09:15:10", "10:15:10"},
      {"100015001030", "0007", "09:30:10", "10:30:10"},
      // The marked layout is read too.
      {"#100:015#001:030", "0005", "09:00:10", "10:00:10"},
      {"#007:045", "0007", "08:45:10", "09:45:10"},
  };
  for (const Case& c : cases) {
    runTime.marketDelay = c.text;
    table->SetUpdateTimes(c.symbol, 2);
    EXPECT_EQ(table->GetFieldText(c.symbol, 128), c.server) << c.text << " " << c.symbol;
    EXPECT_EQ(table->GetFieldText(c.symbol, 161), c.user) << c.text << " " << c.symbol;
  }
}

// The two time texts are made once for the quotes of a second: any one part
// of the clock that moves alone must still make them again.
TEST_F(ItemTableTest, UpdateTimesFollowEveryPartOfTheClock) {
  std::time_t now = 1000000;
  table->SetClock([&] { return now; });
  CServerClock& clock = runTime.serverClock;
  clock.serverTime.Set(2025, 3, 3, 9, 30, 10);
  clock.userTime.Set(2025, 3, 3, 10, 30, 10);
  clock.serverSecond = 10;
  clock.localReceipt = now;
  struct Step {
    std::function<void()> move;
    const char* server;
    const char* user;
  };
  const Step steps[] = {
      {[] {}, "09:30:10", "10:30:10"},
      {[&] { clock.serverSecond = 11; }, "09:30:11", "10:30:11"},
      {[&] { now += 2; }, "09:30:13", "10:30:13"},
      {[&] { clock.localReceipt = now - 1; }, "09:30:12", "10:30:12"},
      {[&] { clock.serverTime.Set(2025, 3, 3, 9, 31, 0); }, "09:31:12", "10:30:12"},
      {[&] { clock.serverTime.Set(2025, 3, 3, 11, 31, 0); }, "11:31:12", "10:30:12"},
      {[&] { clock.userTime.Set(2025, 3, 3, 10, 32, 0); }, "11:31:12", "10:32:12"},
      {[&] { clock.userTime.Set(2025, 3, 3, 12, 32, 0); }, "11:31:12", "12:32:12"},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].move();
    for (const char* symbol : {"0005", "0006"}) {
      table->SetUpdateTimes(symbol, 2);
      EXPECT_EQ(table->GetFieldText(symbol, 128), steps[i].server) << i << " " << symbol;
      EXPECT_EQ(table->GetFieldText(symbol, 161), steps[i].user) << i << " " << symbol;
    }
  }
}

TEST_F(ItemTableTest, NumberedFieldsAndTheirParts) {
  AddSymbol("0005", "r");
  auto log = NewLog();
  const int idx = table->WatchField("0005", 278, MakeWatcher(1, log));
  ASSERT_GE(idx, 0);
  const int n271 = table->FindField("0005", 271);
  const int gear = table->FindField("0005", 217);
  ASSERT_GE(n271, 0);
  ASSERT_GE(gear, 0);
  EXPECT_TRUE(table->IsInUse(D, gear));
  table->OnTimer();
  // 278 is computed here, never asked for; 271 and the feed 'r' are.
  EXPECT_EQ(sender.Of("RARx").size(), 1u);
  EXPECT_EQ(sender.Of("RARx")[0].text, "271");
  table->UnwatchField("0005", 278, CNullWatcher(1));
  EXPECT_TRUE(table->IsWaitingRelease(R, idx));
  EXPECT_TRUE(table->IsWaitingRelease(R, n271));
  EXPECT_TRUE(table->IsWaitingRelease(D, gear));
  EXPECT_EQ(table->GetUseCount(table->FindField("0005", 'r')), 0);
}

TEST_F(ItemTableTest, ContractMonthFollowsTheLanguageSetting) {
  // Through the settings object, as the settings pages change it: a save of
  // "General" reaches the string table's language, which field 175 uses.
  testsupport::TempHome home;
  CRegistryStore store(home.Path() / "settings.reg");
  CAppSettings& settings = AppSettings();
  const int32_t saved = settings.m_nLanguage;
  settings.SetRegistryStore(&store);
  runTime.serverClock.userTime.Set(2025, 6, 1, 10, 0, 0);
  ASSERT_GE(table->WatchField("HSIH7", 175, MakeWatcher(1, NewLog())), 0);
  settings.m_nLanguage = 2;
  settings.SaveGeneral();
  EXPECT_EQ(GetUiLanguage(), 2);
  EXPECT_EQ(table->GetFieldText("HSIH7", 175), "03-27");
  // A load of a file holding English brings it back.
  store.SetDword("General", "Language", 1);
  settings.LoadGeneral();
  EXPECT_EQ(table->GetFieldText("HSIH7", 175), "Mar 27");
  settings.m_nLanguage = saved;
  settings.SetRegistryStore(nullptr);
}
}  // namespace CV_TEST_NS
