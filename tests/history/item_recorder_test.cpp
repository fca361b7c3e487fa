// Item recorders: samples of the quote updates that arrive while a history
// request runs, and the quote item subscriptions the recorder list holds per
// client id and symbol.
#include <gtest/gtest.h>

#include "managers_fixture.h"
#include "store/options/field_subscription_table.h"

namespace CV_TEST_NS {

using namespace mgrtest;

// Checks how the recorder list turns quote updates into samples, and how it shares and gives back
// the item subscriptions this needs. A test adds recorders, pushes values with Quote and reads the
// result through Samples. A recorder is identified by client id and tag, while a subscription
// belongs to a client id and a symbol, so several recorders can rest on one subscription. Period 4
// is daily and adds item 155 to the usual 133, 147 and 148.
std::unique_ptr<CItemRecorder> Recorder(int32_t client, uint16_t tag, const std::string& symbol, int32_t period = 17) {
  return std::make_unique<CItemRecorder>(client, tag, 0, PadSymbolCode(symbol), period);
}

class ItemRecorderTest : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    AddSymbol("HSBC", "36E");
    AddSymbol("CKH", "36EX");
    // The type 'O' makes this symbol an option, which is watched through another table than the
    // two symbols above.
    AddSymbol("HSI5C", "36EX", 2, 'O');
    MakeRecorders();
  }
  // Builds a throwaway recorder as the search key. Client id and tag decide the match, so the
  // symbol and period in it carry no meaning. The result is null once the recorder is gone, and
  // the pointer should be fetched again after a recorder has been replaced.
  const CItemSampleArray* Samples(int32_t client, uint16_t tag) {
    return recorders->FindSamples(CItemRecorder(client, tag, 0, "", 0));
  }
};

TEST_F(ItemRecorderTest, OneViewWatchesASymbolOnceWhateverItsRecorders) {
  recorders->AddRecorder(Recorder(7, 1, "HSBC"), PadSymbolCode("HSBC"));
  recorders->AddRecorder(Recorder(7, 2, "HSBC"), PadSymbolCode("HSBC"));
  EXPECT_EQ(recorders->GetRecorderCount(), 2);
  EXPECT_EQ(ItemWatchers("HSBC", 133), 1);
  EXPECT_EQ(ItemWatchers("HSBC", 147), 1);
  EXPECT_EQ(ItemWatchers("HSBC", 148), 1);
  EXPECT_EQ(recorders->GetWatchedFields(7, "HSBC"), (std::vector<uint16_t>{133, 147, 148}));

  // Tag 2 still needs the items, so they stay watched. The subscription ends with the client's
  // last recorder for the symbol, not with the first one removed.
  recorders->RemoveRecorder(CItemRecorder(7, 1, 0, "", 0), PadSymbolCode("HSBC"));
  EXPECT_EQ(ItemWatchers("HSBC", 133), 1);
  recorders->RemoveRecorder(CItemRecorder(7, 2, 0, "", 0), PadSymbolCode("HSBC"));
  EXPECT_EQ(ItemWatchers("HSBC", 133), 0);
  EXPECT_EQ(ItemWatchers("HSBC", 148), 0);
  EXPECT_EQ(recorders->GetRecorderCount(), 0);
}

// Keying by client id alone would leave CKH unwatched, as client 7 already has a subscription for
// HSBC. Keying by symbol alone would let one view's removal silence another view.
TEST_F(ItemRecorderTest, SubscriptionsAreKeyedByClientAndSymbol) {
  // One view records two symbols: both are watched (not only the first).
  recorders->AddRecorder(Recorder(7, 0, "HSBC"), PadSymbolCode("HSBC"));
  recorders->AddRecorder(Recorder(7, 1, "CKH", 4), PadSymbolCode("CKH"));
  EXPECT_TRUE(recorders->IsWatching(7, "HSBC"));
  EXPECT_TRUE(recorders->IsWatching(7, "CKH"));
  EXPECT_EQ(ItemWatchers("CKH", 155), 1);  // daily: open interest too

  Quote("CKH", 133, "21.5");
  ASSERT_NE(Samples(7, 1), nullptr);
  EXPECT_EQ(Samples(7, 1)->GetSize(), 1);
  EXPECT_EQ(Samples(7, 0)->GetSize(), 0);  // another symbol's recorder takes nothing

  // Removing the CKH recorder gives CKH's items back and keeps HSBC's.
  recorders->RemoveRecorder(CItemRecorder(7, 1, 0, "", 0), PadSymbolCode("CKH"));
  EXPECT_FALSE(recorders->IsWatching(7, "CKH"));
  EXPECT_EQ(ItemWatchers("CKH", 133), 0);
  EXPECT_EQ(ItemWatchers("CKH", 155), 0);
  EXPECT_EQ(ItemWatchers("HSBC", 133), 1);

  // Another view of the same symbol has a subscription of its own.
  recorders->AddRecorder(Recorder(8, 0, "HSBC"), PadSymbolCode("HSBC"));
  EXPECT_EQ(ItemWatchers("HSBC", 133), 2);
  Quote("HSBC", 133, "60.1");
  EXPECT_EQ(Samples(7, 0)->GetSize(), 1);
  EXPECT_EQ(Samples(8, 0)->GetSize(), 1);
}

TEST_F(ItemRecorderTest, AnEqualRecorderReplacesTheListedOne) {
  recorders->AddRecorder(Recorder(7, 0, "HSBC"), PadSymbolCode("HSBC"));
  Quote("HSBC", 133, "60.1");
  EXPECT_EQ(Samples(7, 0)->GetSize(), 1);
  // Same client id and tag as the listed recorder, so it takes its place. The count stays 1, and
  // the item watcher is neither doubled nor lost in the exchange.
  recorders->AddRecorder(Recorder(7, 0, "HSBC"), PadSymbolCode("HSBC"));
  EXPECT_EQ(recorders->GetRecorderCount(), 1);
  EXPECT_EQ(Samples(7, 0)->GetSize(), 0);  // the samples went with the old one
  EXPECT_EQ(ItemWatchers("HSBC", 133), 1);

  // Replaced by a recorder of another symbol: the old symbol is given back.
  recorders->AddRecorder(Recorder(7, 0, "CKH"), PadSymbolCode("CKH"));
  EXPECT_EQ(ItemWatchers("HSBC", 133), 0);
  EXPECT_EQ(ItemWatchers("CKH", 133), 1);
}

// Blanks and thousands separators are removed before a value is stored. Zero, blank and
// non-numeric texts are dropped, so of the seven updates two become samples. An index outside the
// array gives null, so callers must check it.
TEST_F(ItemRecorderTest, ValueTexts) {
  recorders->AddRecorder(Recorder(7, 0, "HSBC"), PadSymbolCode("HSBC"));
  Quote("HSBC", 133, " 1,234.5 ");
  Quote("HSBC", 133, "0");
  Quote("HSBC", 133, "0.000");
  Quote("HSBC", 133, "");
  Quote("HSBC", 133, "   ");
  Quote("HSBC", 133, "n/a");
  Quote("HSBC", 147, "12,000,000");
  const CItemSampleArray* s = Samples(7, 0);
  ASSERT_EQ(s->GetSize(), 2);
  EXPECT_EQ(s->GetAt(0)->value, "1234.5");
  EXPECT_EQ(s->GetAt(0)->fieldId, 133);
  EXPECT_EQ(s->GetAt(1)->value, "12000000");
  EXPECT_EQ(s->GetAt(1)->fieldId, 147);
  EXPECT_EQ(s->GetAt(2), nullptr);
  EXPECT_EQ(s->GetAt(-1), nullptr);

  // Directly: another symbol is refused, padding does not matter.
  CItemRecorder r(7, 0, 0, "HSBC      ", 17);
  EXPECT_EQ(r.OnItemValue("CKH", 133, 2, "5"), -1);
  EXPECT_EQ(r.OnItemValue("HSBC", 133, 2, "5"), 0);
}

// The last argument of Quote is the kind of update, and 0 is the value pushed on attaching. Such a
// value is older than the recording and is skipped, except for item 155. Of the four updates, the
// first is the one left out.
TEST_F(ItemRecorderTest, AttachPushesAreNotRecordedExceptOpenInterest) {
  recorders->AddRecorder(Recorder(7, 0, "CKH", 4), PadSymbolCode("CKH"));
  Quote("CKH", 133, "21", 0);
  Quote("CKH", 155, "3000", 0);
  Quote("CKH", 133, "22", 1);  // refreshed: recorded
  Quote("CKH", 147, "900", 2);
  const CItemSampleArray* s = Samples(7, 0);
  ASSERT_EQ(s->GetSize(), 3);
  EXPECT_EQ(s->GetAt(0)->fieldId, 155);
  EXPECT_EQ(s->GetAt(1)->value, "22");
  EXPECT_EQ(s->GetAt(2)->fieldId, 147);
}

TEST_F(ItemRecorderTest, SamplesCarryTheEstimatedServerTimeAndServerTimeAddsMarkers) {
  recorders->AddRecorder(Recorder(7, 0, "HSBC"), PadSymbolCode("HSBC"));
  recorders->AddRecorder(Recorder(8, 0, "CKH"), PadSymbolCode("CKH"));
  SetUserNow(K(2025, 1, 15, 10, 59, 58));  // server time 02:59:58
  // The sample time is the last server time plus the ticks passed since: 02:59:58 + 2.5 s =
  // 03:00:00.500. The carry has to run through seconds, minutes and hours.
  tick += 2500;
  Quote("HSBC", 133, "60");
  const CItemSample* sample = Samples(7, 0)->GetAt(0);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->time.ToKey(), K(2025, 1, 15, 3, 0, 0));  // 2.5 s later, across the hour
  EXPECT_EQ(sample->time.milliseconds, 500);
  EXPECT_EQ(sample->time.dayOfWeek, 3);

  // A server time message adds a marker to both recorders, whatever their symbol. The marker is
  // read as the last sample, because the HSBC recorder already holds one quote and the CKH
  // recorder holds none.
  list->Broadcast(kStateServerTime);
  for (int32_t client : {7, 8}) {
    const CItemSampleArray* s = Samples(client, 0);
    const CItemSample* marker = s->GetAt(s->GetSize() - 1);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->fieldId, 0);
    EXPECT_TRUE(marker->value.empty());
    EXPECT_EQ(marker->time.ToKey(), K(2025, 1, 15, 2, 59, 58));  // as received, no estimate
    EXPECT_EQ(marker->time.milliseconds, 0);
  }
}

TEST_F(ItemRecorderTest, OptionsAreWatchedThroughTheFieldSubscriptionTable) {
  CFieldSubscriptionTable options(table.get(), directory.get());
  SetFieldSubscriptionTable(&options);
  recorders->AddRecorder(Recorder(7, 0, "HSI5C", 4), PadSymbolCode("HSI5C"));
  const std::string code = PadSymbolCode("HSI5C");
  EXPECT_EQ(options.GetWatcherCount(code, 133), 1u);
  EXPECT_EQ(options.GetWatcherCount(code, 147), 1u);
  EXPECT_EQ(options.GetWatcherCount(code, 155), 1u);
  EXPECT_EQ(options.GetWatcherCount(code, 148), 0u);
  EXPECT_EQ(ItemWatchers("HSI5C", 148), 1);  // turnover always through the item table
  // The client is cancelled while the option table is still set, so that its watchers can be given
  // back there.
  recorders->CancelClient(7);
  EXPECT_EQ(options.GetWatcherCount(code, 133), 0u);
  EXPECT_EQ(options.GetWatcherCount(code, 155), 0u);
  EXPECT_EQ(ItemWatchers("HSI5C", 148), 0);
  // The table is a local of this test, so the global pointer has to be cleared before it goes out
  // of scope.
  SetFieldSubscriptionTable(nullptr);
}

// The result counts recorders, here tags 0 and 21 on two symbols. Client 8 shares HSBC with client
// 7 and must go on recording.
TEST_F(ItemRecorderTest, CancelClientRemovesEveryRecorderAndSubscriptionOfTheClient) {
  recorders->AddRecorder(Recorder(7, 0, "HSBC"), PadSymbolCode("HSBC"));
  recorders->AddRecorder(Recorder(7, 21, "CKH"), PadSymbolCode("CKH"));
  recorders->AddRecorder(Recorder(8, 0, "HSBC"), PadSymbolCode("HSBC"));
  EXPECT_EQ(recorders->CancelClient(7), 2);
  EXPECT_EQ(recorders->GetRecorderCount(), 1);
  EXPECT_FALSE(recorders->IsWatching(7, "HSBC"));
  EXPECT_EQ(ItemWatchers("CKH", 133), 0);
  EXPECT_EQ(ItemWatchers("HSBC", 133), 1);
  EXPECT_EQ(Samples(7, 0), nullptr);
  Quote("HSBC", 133, "60");
  EXPECT_EQ(Samples(8, 0)->GetSize(), 1);
}

// The view watches the same item under the same client id as the recorder. Giving back by client
// id alone would remove both watchers, so the list must remove just its own.
TEST_F(ItemRecorderTest, UnwatchingLeavesTheViewsOwnWatchersOfTheItems) {
  auto log = std::make_shared<ViewLog>();
  table->WatchField(PadSymbolCode("HSBC"), 133, View(7, log));
  recorders->AddRecorder(Recorder(7, 0, "HSBC"), PadSymbolCode("HSBC"));
  EXPECT_EQ(ItemWatchers("HSBC", 133), 2);
  recorders->RemoveRecorder(CItemRecorder(7, 0, 0, "", 0), "");
  EXPECT_EQ(ItemWatchers("HSBC", 133), 1);
  EXPECT_EQ(log->destroyed, 0);
}

TEST_F(ItemRecorderTest, UpdatesAfterTheListIsGoneReachNobody) {
  recorders->AddRecorder(Recorder(7, 0, "HSBC"), PadSymbolCode("HSBC"));
  // Destroying the list must withdraw its item watchers and its place in the state list. Otherwise
  // the quote and the broadcast below would call into deleted objects.
  recorders.reset();
  SetItemRecorderList(nullptr);
  Quote("HSBC", 133, "60");
  list->Broadcast(kStateServerTime);
  EXPECT_EQ(list->GetCount(), 0);
}

TEST(ItemSampleArrayTest, GrowsAndRefusesNegativeIndexes) {
  CItemSampleArray a;
  EXPECT_EQ(a.Add(CItemSample{{}, 133, "1"}), 0);
  EXPECT_EQ(a.Add(CItemSample{{}, 147, "2"}), 1);
  EXPECT_FALSE(a.SetAtGrow(-1, CItemSample{}));
  // Writing at index 5 grows the array from 2 to 6. The gap at 2 to 4 is filled with default
  // samples, whose field id is 0.
  EXPECT_TRUE(a.SetAtGrow(5, CItemSample{{}, 155, "6"}));
  EXPECT_EQ(a.GetSize(), 6);
  EXPECT_EQ(a.GetAt(5)->value, "6");
  EXPECT_EQ(a.GetAt(3)->fieldId, 0);
  // A negative size is ignored and does not clear the array; a smaller size cuts from the end.
  a.SetSize(-3);
  EXPECT_EQ(a.GetSize(), 6);
  a.SetSize(1);
  EXPECT_EQ(a.GetSize(), 1);
  EXPECT_EQ(a.GetAt(0)->value, "1");
  for (int i = 0; i < 5000; ++i) a.Add(CItemSample{{}, 133, "x"});
  EXPECT_EQ(a.GetSize(), 5001);
}
}  // namespace CV_TEST_NS
