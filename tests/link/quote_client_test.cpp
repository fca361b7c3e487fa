/*
 * Packed records written by hand are fed to a client through the test fixture, and the tests check
 * what dispatching does with them: table writes, clock changes, log lines, access port data and
 * hook calls. A test first places the managers it needs in the shared services, then feeds frames
 * and lets the client dispatch them. Small recording classes turn each call into a line of text,
 * so the comparisons cover order as well as content. Settings, clocks and hooks are global: they
 * have to be set before the feed, and a hook that points to a local object must be removed before
 * that object dies.
 */
#include "link/client/quote_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <thread>

#include "client_fixture.h"
#include "link/client/access_port_manager.h"
#include "link/session/record_decoder.h"
#include "platform/log.h"
#include "store/items/quote_item_table.h"

namespace clienttest {
namespace CV_TEST_NS {

// The table the update handler writes to, recording each call.
class RecordingTable : public CQuoteItemTable {
 public:
  // SetItemValue is replaced below and stores nothing, so an index such as 12345 is recorded
  // although the table is built with small sizes.
  RecordingTable() : CQuoteItemTable(nullptr, 16, 16) {}
  int SetItemValue(int index, const std::string& value, int kind) override {
    // One line per call, as index|value|kind.
    calls.push_back(std::to_string(index) + "|" + value + "|" + std::to_string(kind));
    return 1;
  }
  std::vector<std::string> calls;
};

class DispatcherTest : public ClientTest {
 protected:
  // The services own the table from here on; the returned pointer only serves to read the recorded
  // calls.
  RecordingTable* UseRecordingTable() {
    return Place(Services().Managers().quoteItemTable, std::make_unique<RecordingTable>());
  }
};

TEST_F(DispatcherTest, QuoteUpdateKindsGiveUpdateKinds) {
  RecordingTable* table = UseRecordingTable();
  // A record is the class byte, a letter, six index digits and the value: R, 012345 and "10.5".
  // The letter gives the kind: L is 0, R is 1 and U is 2.
  FeedAndDispatch({"\x65R01234510.5", "\x65L0000071", "\x65U000008-2.25", "\x65X012345oops", "\xd5R012345ten"});
  EXPECT_EQ(table->calls, (std::vector<std::string>{"12345|10.5|1", "7|1|0", "8|-2.25|2", "12345|ten|1"}));
  // The record with the letter X makes no table call, yet it counts as dispatched like the other
  // four.
  EXPECT_EQ(client->GetDispatchedCount(), 5u);
}

TEST_F(DispatcherTest, CutQuoteUpdatesNeverReachTheTable) {
  // Cut inside the item index, the kind alone, one index digit short: none
  // may write item 0 (or any item); each is counted, each class logged once.
  RecordingTable* table = UseRecordingTable();
  std::vector<std::string> lines;
  SetLogHook([&](const std::string& line) { lines.push_back(line); });
  FeedAndDispatch({"\x65U00",
                   "\x65R000005"
                   "7.5",
                   "\xd5U", "\x65U00012", "\x65L000006"});
  // The hook refers to the local list, so it is removed before the list goes out of scope.
  SetLogHook({});
  // A complete index with nothing behind it is not cut: "L000006" writes an empty value to item 6.
  EXPECT_EQ(table->calls, (std::vector<std::string>{"5|7.5|1", "6||0"}));
  EXPECT_EQ(client->GetCounters().shortRecords, 3u);
  EXPECT_EQ(client->GetDispatchedCount(), 2u);
  // Three records are cut but only two lines appear, because class 101 (0x65) is cut twice and
  // logged the first time only. 213 is 0xd5.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("class 101"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("class 213"), std::string::npos) << lines[1];
}

TEST_F(DispatcherTest, UpdatesReadInPlaceGiveTheTableWhatTheirMessagesGive) {
  // Behind the first record of a frame, updates go from the receive area to
  // the table; each must give the calls its decoded message gives.
  const std::vector<std::string> records = {"\x65R01234510.5",  "\x65L0000071",
                                            "\x65U000008-2.25", "\x65X012345oops",
                                            "\xd5R012345ten",   "\x65U  1 2 7.5",
                                            "\x65U      blank", "\x65L00012a9",
                                            "\x65R-000019",     "\x65U000006",
                                            "\x65U00",          "\xd5U",
                                            "\x65U00012",       "\x65L999999~1 text with blanks "};
  RecordingTable* table = UseRecordingTable();
  // A record that is no quote update stands first, so all the updates come behind the first record
  // of the frame and take the direct way.
  std::vector<std::string> body = {"\x18"};
  body.insert(body.end(), records.begin(), records.end());
  FeedAndDispatch(body);
  // Both results are saved before the second run, which writes to the same table.
  const std::vector<std::string> inPlace = table->calls;
  const uint64_t dispatched = client->GetDispatchedCount();

  table->calls.clear();
  // Starts at 1 for the leading record of the frame, which is not in the list decoded here.
  uint64_t messages = 1;
  for (const std::string& record : records) {
    auto m = std::make_unique<CQuoteMessage>();
    int cursor = 0;
    // The three cut records yield no message, so they are left out here just as the direct way
    // must leave them out.
    if (CRecordDecoder::DecodePacked(reinterpret_cast<const uint8_t*>(record.data()), static_cast<int>(record.size()),
                                     cursor, *m) != EDecodeResult::kMessage)
      continue;
    ++messages;
    // Calls the handler directly, so the client's count of dispatched messages stays out of it.
    client->OnQuoteUpdate(*m);
  }
  EXPECT_EQ(inPlace, table->calls);
  // Of 14 records three are cut and the one with X makes no call, which leaves ten. Odd indexes
  // such as "-00001" still reach the table, which has to judge them itself.
  EXPECT_EQ(inPlace.size(), 10u);
  // Eleven decoded updates and the leading record make twelve.
  EXPECT_EQ(dispatched, messages);
  EXPECT_EQ(client->GetCounters().shortRecords, 3u);

  // The longest value a frame holds is cut as its message would cut it.
  table->calls.clear();
  // The 8 covers what stands before the value in this record: class byte, letter and six digits.
  const std::string longest = "\x65U000001" + std::string(kMessageBufferSize - 2 - 8, 'v');
  FeedAndDispatch({"\x18", longest});
  ASSERT_EQ(table->calls.size(), 1u);
  // The value is cut, not refused: its first kMaxQuoteUpdateValue characters arrive.
  EXPECT_EQ(table->calls[0], "1|" + std::string(kMaxQuoteUpdateValue, 'v') + "|2");
}

TEST_F(DispatcherTest, UpdatesAndOtherMessagesKeepTheirOrder) {
  // Table writes and connection log lines in one list.
  class OrderTable : public CQuoteItemTable {
   public:
    // Keeps a reference to the caller's list. The test passes shell.calls, where the log lines
    // also arrive, so both kinds of event share one sequence.
    explicit OrderTable(std::vector<std::string>& events) : CQuoteItemTable(nullptr, 16, 16), m_events(events) {}
    int SetItemValue(int index, const std::string& value, int kind) override {
      m_events.push_back(std::to_string(index) + "|" + value + "|" + std::to_string(kind));
      return 1;
    }

   private:
    std::vector<std::string>& m_events;
  };
  Place(Services().Managers().quoteItemTable, std::make_unique<OrderTable>(shell.calls));
  // The result records stand between updates, so a dispatch that wrote all updates first and the
  // messages later would give a different list.
  Feed({"\x65L0000011", "\x65U0000022", "\x7e   1   42first", "\x65U0000033", "\x7e   1   43second", "\x65R0000044"});
  Feed({"\x65L0000055", "\x65L0000066"});
  // A message made current before the pass is handed on first.
  ASSERT_EQ(client->HasMessage(), 1);
  client->DispatchMessages();
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"1|1|0", "2|2|2", "Log Result = 42 , Describe = first", "3|3|2",
                                                   "Log Result = 43 , Describe = second", "4|4|1", "5|5|0", "6|6|0"}));
  // Six records of the first frame and two of the second: one dispatch goes on across the frame
  // border.
  EXPECT_EQ(client->GetDispatchedCount(), 8u);
}

TEST_F(DispatcherTest, QuoteUpdateWithoutTableIsDropped) {
  FeedAndDispatch({"\x65R01234510.5"});
  // The update counts as taken although nobody could store it, and dispatching does not create a
  // table.
  EXPECT_EQ(client->GetDispatchedCount(), 1u);
  EXPECT_EQ(GetQuoteItemTable(), nullptr);
}

TEST_F(DispatcherTest, LiveValuesReachTheWatchersOfAnItem) {
  auto* table = Place(Services().Managers().quoteItemTable, std::make_unique<CQuoteItemTable>(nullptr, 16, 16));
  auto log = std::make_shared<Log>();
  // The result is the slot in the table. Updates name that slot, not the item number 42.
  const int index = table->WatchItem(42, std::make_unique<RecordingWatcher>(1, log));
  ASSERT_GE(index, 0);
  log->lines.clear();  // the push on attach
  char slot[8];
  // The index field of a record is six digits wide with leading zeros; slot has room for them and
  // the NUL.
  std::snprintf(slot, sizeof slot, "%06d", index);
  FeedAndDispatch({"\x65L"s + slot + "first", "\x65U"s + slot + "second"});
  ASSERT_EQ(log->lines.size(), 2u);
  EXPECT_EQ(log->lines[0], "#000000042|63|0|first");
  EXPECT_EQ(log->lines[1], "#000000042|63|2|second");
}

TEST_F(DispatcherTest, ServerTimeSetsBothClocksAndTellsWatchersOnce) {
  auto log = AddListWatcher();
  AppSettings().m_nGMT = 60;
  // Taken before the feed, as a lower bound for the receipt time the handler reads from the
  // computer's clock.
  const std::time_t before = std::time(nullptr);
  FeedAndDispatch(
      {"\x64"
       "15032023093005"});
  EXPECT_EQ(GetServerClock().serverTime, CTimeKey(2023, 3, 15, 9, 30, 5));
  // The setting is in minutes and is subtracted from the server's time: 09:30:05 less 60 minutes
  // is 08:30:05.
  EXPECT_EQ(GetServerClock().userTime, CTimeKey(2023, 3, 15, 8, 30, 5));
  EXPECT_EQ(GetServerClock().serverSecond, 5);
  EXPECT_GE(GetServerClock().localReceipt, before);
  // Two clocks change, but the watcher gets a single state.
  EXPECT_EQ(log->states, std::vector<int>{kStateServerTime});

  // The default setting (-480) puts the user eight hours ahead, across midnight.
  AppSettings().m_nGMT = -480;
  FeedAndDispatch(
      {"\x64"
       "31122023203000"});
  // Subtracting -480 minutes adds eight hours: 20:30 on 31 December becomes 04:30 on 1 January, so
  // day, month and year all carry.
  EXPECT_EQ(GetServerClock().userTime, CTimeKey(2024, 1, 1, 4, 30, 0));
}

TEST_F(DispatcherTest, ServerTimeIgnoresDaylightSavingOfTheComputer) {
  // 26 March 2023 01:30 does not exist on a London clock; the server's time
  // must come through unchanged all the same.
  const char* old = std::getenv("TZ");
  // Copied because setenv may make the pointer from getenv invalid.
  const std::string saved = old ? old : "";
  ::setenv("TZ", "Europe/London", 1);
  ::tzset();
  AppSettings().m_nGMT = 0;
  FeedAndDispatch(
      {"\x64"
       "26032023013005"});
  // Local time conversion would move this time by an hour, as London clocks jump from 01:00 to
  // 02:00 that night.
  EXPECT_EQ(GetServerClock().serverTime, CTimeKey(2023, 3, 26, 1, 30, 5));
  EXPECT_EQ(GetServerClock().userTime, CTimeKey(2023, 3, 26, 1, 30, 5));
  AppSettings().m_nGMT = -60;
  FeedAndDispatch(
      {"\x64"
       "29102023012000"});  // the hour London lives twice
  // 01:20 and 60 minutes give 02:20, with no extra hour from the end of summer time.
  EXPECT_EQ(GetServerClock().userTime, CTimeKey(2023, 10, 29, 2, 20, 0));
  // Later tests need the old zone back, and a variable that was not set is removed rather than set
  // to empty.
  if (old)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

TEST_F(DispatcherTest, ServerTimeNormalisesPartsAndDropsNonDigits) {
  auto log = AddListWatcher();
  AppSettings().m_nGMT = 0;
  FeedAndDispatch(
      {"\x64"
       "32012023250000"});  // 32 January, hour 25
  // Day 32 carries to 1 February, and hour 25 carries to 01:00 on the next day, 2 February.
  EXPECT_EQ(GetServerClock().serverTime, CTimeKey(2023, 2, 2, 1, 0, 0));
  // A copy, so a change by the two bad records would show.
  const CServerClock kept = GetServerClock();
  FeedAndDispatch(
      {"\x64"
       "1503202309x005",
       "\x64"
       "150320"});
  EXPECT_EQ(GetServerClock().serverTime, kept.serverTime);
  // Only the first record told the watcher; the one with an x and the one with six digits are
  // dropped before that step.
  EXPECT_EQ(log->states.size(), 1u);
}

TEST_F(DispatcherTest, ClassesWithoutHandlerAreTakenWithoutEffect) {
  RecordingTable* table = UseRecordingTable();
  auto log = AddListWatcher();
  // The update at the end shows that dispatching goes on behind records nobody handles.
  FeedAndDispatch(
      {"\x6a"
       "anything",
       "\x71   1x", "\x72   1y",
       "\x78"
       "Cabc",
       "\x7b   0", "\x02   0     1ABC", "\x96junk", "\x65U000003after"});
  EXPECT_EQ(table->calls, std::vector<std::string>{"3|after|2"});
  EXPECT_TRUE(log->states.empty());
  EXPECT_TRUE(shell.calls.empty());
}

TEST_F(DispatcherTest, NextRequestIdRunsFromOneTo9999AndWraps) {
  EXPECT_EQ(client->NextRequestId(), 1);
  EXPECT_EQ(client->NextRequestId(), 2);
  // A counter that would leave the range 1 to 9999 starts again at 1, even from values such as
  // 65534 or -5, which normal counting does not reach.
  struct Case {
    int32_t counter;
    uint16_t next;
  } cases[] = {{9997, 9998}, {9998, 9999}, {9999, 1}, {65534, 1}, {0, 1}, {-5, 1}};
  for (const Case& c : cases) {
    client->SetRequestIdCounterForTesting(c.counter);
    EXPECT_EQ(client->NextRequestId(), c.next) << c.counter;
  }
}

TEST_F(DispatcherTest, RoutedRequestIdsAlwaysFitTheirField) {
  client->SetRequestIdCounterForTesting(9998);
  client->SendRFV(client->NextRequestId(), "a.txt");
  client->SendRFV(client->NextRequestId(), "b.txt");
  // An id takes exactly four characters, filled with blanks on the left: 9999 just fits, and the
  // next one is "   1".
  EXPECT_EQ(SentRecords(), (std::vector<std::string>{"\x10"
                                                     "9999a.txt",
                                                     "\x10   1b.txt"}));
}

TEST_F(DispatcherTest, NextRequestIdIsSafeAcrossThreads) {
  // One list per thread, so the threads share nothing but the client's counter.
  std::vector<uint16_t> ids[4];
  std::vector<std::thread> threads;
  for (auto& out : ids)
    threads.emplace_back([this, &out] {
      for (int i = 0; i < 2000; ++i) out.push_back(client->NextRequestId());
    });
  for (auto& t : threads) t.join();
  std::set<uint16_t> all;
  for (auto& out : ids) all.insert(out.begin(), out.end());
  // Four times 2000 ids stay below 9999, so no wrap can explain a repeat. The set swallows
  // duplicates, and any would lower its size.
  EXPECT_EQ(all.size(), 8000u);
  EXPECT_EQ(*all.begin(), 1);
  // With 8000 different ids, a lowest of 1 and a highest of 8000 mean that none was skipped.
  EXPECT_EQ(*all.rbegin(), 8000);
}

TEST_F(DispatcherTest, SymbolTextPiecesJoinUnderTheCode) {
  // N marks a piece with more to follow and Y the last one. The code takes ten characters, so the
  // text starts behind its blanks.
  FeedAndDispatch({"\x70   1N00005     one ", "\x70   1N00005     two "});
  EXPECT_EQ(client->GetSymbolTextAccumulator(), "one two ");
  EXPECT_TRUE(GetSymbolTextReply().empty());
  FeedAndDispatch({"\x70   1Y00005     three"});
  // The reply is set only by the last piece: the code with its blanks, then the joined text.
  EXPECT_EQ(GetSymbolTextReply(), "00005     one two three");
  EXPECT_TRUE(client->GetSymbolTextAccumulator().empty());
}

TEST_F(DispatcherTest, EndlessSymbolTextIsAbandoned) {
  const std::string piece(20000, 'x');
  // Fourteen pieces make 280000 characters without a final one, which is more than the client is
  // willing to collect.
  for (int i = 0; i < 14; ++i) FeedAndDispatch({"\x70   1N00005     " + piece});
  EXPECT_TRUE(client->GetSymbolTextAccumulator().empty());
  EXPECT_EQ(GetSymbolTextReply(), "Error occurs!");
  FeedAndDispatch({"\x70   1Y00700     ok"});
  // The next text arrives whole, with none of the abandoned pieces in front of it.
  EXPECT_EQ(GetSymbolTextReply(), "00700     ok");
}

class RecordingAccessClient : public CAccessPortClient {
 public:
  // The text is shared with the test, so it can still be read after the manager has destroyed the
  // client.
  explicit RecordingAccessClient(std::shared_ptr<std::string> out) : m_out(std::move(out)) {}
  void Write(const uint8_t* data, int length) override { m_out->append(reinterpret_cast<const char*>(data), length); }
  // Written into the same text as the data, so it shows what came before the close and that
  // nothing came after.
  void Close() override { *m_out += "<closed>"; }

 private:
  std::shared_ptr<std::string> m_out;
};

TEST_F(DispatcherTest, AccessPortMessagesReachTheirSlots) {
  FeedAndDispatch({"\x1c 300D005hello"});  // no manager yet: dropped
  auto* ports = Place(Services().Managers().accessPortManager, std::make_unique<CAccessPortManager>());
  auto first = std::make_shared<std::string>();
  auto last = std::make_shared<std::string>();
  // The slot is the port id less 300: 300 goes to slot 0 and 314 to slot 14.
  ports->SetClient(0, std::make_unique<RecordingAccessClient>(first));
  ports->SetClient(14, std::make_unique<RecordingAccessClient>(last));
  // Four ways not to be delivered or to go wrong: the letter X instead of D, the ids 315 and 299
  // on either side of the slots, and a NUL in the data, which must pass because the length is
  // counted.
  FeedAndDispatch(
      {"\x1c 300D005hello", "\x1c 300X003bad", "\x1c 314D002\x00\x01"s, "\x1c 315D003far", "\x1c 299D003low"});
  EXPECT_EQ(*first, "hello");
  EXPECT_EQ(*last, "\x00\x01"s);
  FeedAndDispatch({"\x7c 314xbye", "\x1c 314D003gone"});
  EXPECT_EQ(*last, "\x00\x01<closed>"s);
  // Closing empties the slot, so "gone" for port 314 finds no client.
  EXPECT_EQ(ports->GetClient(14), nullptr);

  auto gsl = [](const char* id, std::string name, const char* tcp) {
    // The name field is 20 characters wide; the number behind it is found by that width.
    name.resize(20, ' ');
    return "\x7d"s + id + name + tcp;
  };
  FeedAndDispatch({gsl("   7", "QUOTEFEED", "4321"), gsl("   8", "QUOTEFEED", "4400"), gsl("   9", "OTHER", "0080")});
  // The second QUOTEFEED replaces the first under the same name, which is why the entry below has
  // id 8 and port 4400.
  ASSERT_EQ(ports->GetPorts().size(), 2u);
  EXPECT_EQ(ports->GetPorts()[0].name, "QUOTEFEED");
  EXPECT_EQ(ports->GetPorts()[0].id, 8);
  EXPECT_EQ(ports->GetPorts()[0].tcpPort, 4400);
  EXPECT_EQ(ports->GetPorts()[1].tcpPort, 80);
}

TEST_F(DispatcherTest, ResultTextOpensAFreshConnectionLog) {
  FeedAndDispatch({"\x7e   1   42all good"});
  EXPECT_EQ(shell.calls, std::vector<std::string>{"Log Result = 42 , Describe = all good"});
}

class RecordingSearch : public CStockSearchHook {
 public:
  void OnSearchResult(const std::string& result, int last, int error) override {
    results.push_back(result + "|" + std::to_string(last) + "|" + std::to_string(error));
  }
  std::vector<std::string> results;
};

TEST_F(DispatcherTest, StockFilterResultsGoToTheOpenPageOnly) {
  FeedAndDispatch({"\x7f   1Ynobody"});
  RecordingSearch page;
  SetStockSearchHook(&page);
  FeedAndDispatch({"\x7f   1N00005,00700", "\x7f   1Y00001"});
  // The page is a local object, so the hook is cleared before it goes.
  SetStockSearchHook(nullptr);
  // "nobody" came before the page was set and is not kept for it. N gives 0 for the last flag, Y
  // gives 1.
  EXPECT_EQ(page.results, (std::vector<std::string>{"00005,00700|0|0", "00001|1|0"}));
}

// The handlers other work supplies are reached through their hooks.
class HookClient : public CQuoteClient {
 public:
  using CQuoteClient::CQuoteClient;
  void OnServerText(const CQuoteMessage& m) override { Note("text", m); }
  void OnServerNotice(const CQuoteMessage& m) override { Note("notice", m); }
  void OnHKK(const CQuoteMessage& m) override { Note("hkk", m); }
  void OnFileUpdate(const CQuoteMessage& m) override { Note("dfv", m); }
  void OnBOD(const CQuoteMessage& m) override { Note("bod", m); }
  void OnDDT(const CQuoteMessage& m) override { Note("ddt", m); }
  void OnEOD(const CQuoteMessage& m) override { Note("eod", m); }
  // Adds the class number to the name, since OnServerNotice serves two classes, 104 and 105.
  void Note(const char* what, const CQuoteMessage& m) { hooks.push_back(what + std::to_string(m.nClass)); }
  std::vector<std::string> hooks;
};

class HookTest : public ClientTest {
 protected:
  // Puts the recording client where the fixture expects its own. Both pointers name the same
  // object; the services own it.
  void MakeClient() override {
    hookClient = Place(Services().client, std::make_unique<HookClient>(framer));
    client = hookClient;
  }
  HookClient* hookClient = nullptr;
};

TEST_F(HookTest, TextsNoticesRefusalsAndFilesReachTheirHooks) {
  FeedAndDispatch(
      {"\x67"
       "Ehello",
       "\x68"
       "Enotice",
       "\x69"
       "Cnotice",
       "\x7a   3Sno (X)", "\x74   1         1         2a.txt", "\x75   101         5         1a.txt",
       "\x76"
       "010003abc",
       "\x77"
       "01"});
  // The numbers are the class bytes in decimal, in the order fed: 0x67 is 103, 0x7a is 122 and
  // 0x77 is 119.
  EXPECT_EQ(hookClient->hooks, (std::vector<std::string>{"text103", "notice104", "notice105", "hkk122", "dfv116",
                                                         "bod117", "ddt118", "eod119"}));
}

}  // namespace CV_TEST_NS
}  // namespace clienttest
