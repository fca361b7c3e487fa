// The export window's records and requests: hand-written byte fixtures of
// every request and answer, and the window's logic over the data managers.
#include <gtest/gtest.h>

#include "history/managers_fixture.h"
#include "history/series/bar_period.h"
#include "settings/app_settings.h"
#include "shell/links/export_records.h"
#include "shell/links/export_view.h"
#include "shell/links/link_frames.h"
#include "store/symbols/symbol_record.h"

namespace CV_TEST_NS {

using mgrtest::K;

// Turns pairs of hex digits into bytes, so "4f4b00" gives 'O', 'K' and a NUL. Spaces may stand
// between pairs but not inside one, and a single digit left at the end is dropped. A pair that
// does not start with a hex digit makes std::stoi throw, which fails the test.
std::string Hex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}

// 222: window 0x01020304, tag 0x00050006, type 1, "hsbc" padded to 20.
const std::string kSubscribeHsbc = Hex("04030201 06000500 01000000 68736263 00000000 00000000 00000000 00000000");

// 444: window 7, tag 0x00010002, 'D', count 450, start 2024-01-02 03:04:05,
// end 2025-01-15 10:00:00 (day of week and ms filled, not read), "HSBC".
const std::string kHistoryHsbc =
    Hex("07000000 02000100 44 000000 c2010000"
        "e807 0100 0200 0200 0300 0400 0500 6300"
        "e907 0100 0300 0f00 0a00 0000 0000 0000"
        "48534243 00000000 00000000 00000000 00000000");

// Numbers are little-endian at fixed offsets. An item request has the window at 0, the tag at 4,
// the type at 8 and the symbol at 12 to 31. A history request has the period at 8, three filler
// bytes, the count at 12, the two times at 16 and 32, and the symbol at 48 to 67.
TEST(ExportRecordsTest, RequestsAreReadByteForByte) {
  ExportItemRequest item;
  ASSERT_TRUE(ExportItemRequest::Parse(kSubscribeHsbc, item));
  EXPECT_EQ(item.clientWindow, 0x01020304u);
  EXPECT_EQ(item.tag, 0x00050006u);
  EXPECT_EQ(item.itemType, 1);
  // The parser keeps the letter case of the symbol. Matching "hsbc" to HSBC is left to the
  // window's logic.
  EXPECT_EQ(item.symbol, "hsbc");
  // Exactly 32 bytes: one byte less or more is not a request.
  EXPECT_FALSE(ExportItemRequest::Parse(kSubscribeHsbc.substr(0, 31), item));
  EXPECT_FALSE(ExportItemRequest::Parse(kSubscribeHsbc + '\0', item));
  // A symbol that fills its 20 bytes has no NUL and is read without running on.
  std::string full = kSubscribeHsbc;
  // Overwrites the whole symbol field, offsets 12 to 31, so the request stays 32 bytes long but
  // has no terminator left.
  full.replace(12, 20, std::string(20, 'A'));
  ASSERT_TRUE(ExportItemRequest::Parse(full, item));
  EXPECT_EQ(item.symbol, std::string(20, 'A'));

  ExportHistoryRequest history;
  ASSERT_TRUE(ExportHistoryRequest::Parse(kHistoryHsbc, history));
  EXPECT_EQ(history.clientWindow, 7u);
  EXPECT_EQ(history.tag, 0x00010002u);
  EXPECT_EQ(history.period, 'D');
  // The count's bytes c2 01 00 00 are 0x1c2, which is 450.
  EXPECT_EQ(history.count, 450);
  EXPECT_EQ(history.start, K(2024, 1, 2, 3, 4, 5));
  // The end time has day of week 3 and day 15, so reading the third word as the day would give the
  // 3rd and fail here. In the start time both words are 2 and would not show it.
  EXPECT_EQ(history.end, K(2025, 1, 15, 10, 0, 0));
  EXPECT_EQ(history.symbol, "HSBC");
  // The history request is 68 bytes long, so 67 are refused.
  EXPECT_FALSE(ExportHistoryRequest::Parse(kHistoryHsbc.substr(0, 67), history));
}

// Pins the exact bytes a client receives. Any change of field order, width or padding breaks
// clients that read by offset, so the expected values are written out by hand and not built by the
// encoders.
TEST(ExportRecordsTest, AnswersAreWrittenByteForByte) {
  EXPECT_EQ(EncodeExportText("OK"), Hex("4f4b00"));
  // 777 with a five-character value: 41 bytes, the value at 33.
  EXPECT_EQ(EncodeExportItemUpdate(0x00050006, 2, 1, "HSBC", "98.50"),
            Hex("06000500 02000000 01000000 48534243 00000000 00000000 00000000 00000000"
                "00 39382e3530 000000"));
  // The key is cut to 20 bytes.
  EXPECT_EQ(EncodeExportItemUpdate(1, 0, 0, std::string(25, 'K'), "").substr(12, 21), std::string(20, 'K') + '\0');

  // The constructor takes open, close, high, low, while the record holds open, high, low, close.
  // The four prices differ, so a mix-up shows. The time parts given as -1 are written as zeros.
  CPriceBar bar(K(2025, 1, 2, -1, -1, -1), 1.0, 2.0, 3.0, 0.5, 100.0, 2000.0, 0.0);
  std::string bars;
  AppendExportBar(bars, bar, bar.GetTime());
  // One record is 72 bytes: 16 of time and seven doubles. Its time has the day in the third word,
  // unlike the request times, which have the day of week there and the day in the fourth.
  const std::string record =
      Hex("e907 0100 0200 0000 0000 0000 00000000"
          "000000000000f03f"    // open 1
          "0000000000000840"    // high 3
          "000000000000e03f"    // low 0.5
          "0000000000000040"    // close 2
          "0000000000005940"    // volume 100
          "0000000000409f40"    // turnover 2000
          "0000000000000000");  // interest
  EXPECT_EQ(bars, record);
  // The header holds the tag, the record size 0x48 (72), the period letter, the symbol from offset
  // 9 and the bar count at 32. The symbol is written as passed, spaces and lower case included.
  // The count is not an argument: it follows from the 72 bytes of bars, here 1.
  EXPECT_EQ(EncodeExportHistoryReply(0x00010002, 'D', " hsbc ", bars),
            Hex("02000100 48000000 44 206873626320 0000000000000000000000000000000000 01000000") + record);
  // No bars: a 36-byte header with a count of 0.
  EXPECT_EQ(EncodeExportHistoryReply(3, 'M', "X", "").size(), 36u);
}

// Both readers share one contract: Append takes whatever arrived, and Next is called until it asks
// for more or reports a broken stream. Chunk borders carry no meaning, so a frame may come in
// pieces and one chunk may hold several frames.
TEST(ExportFramesTest, FramesAndLinesAreCutFromAnyChunksAndBoundedInSize) {
  CExportFrameReader reader;
  // The first frame is 11 bytes, an 8-byte header of code and length plus "abc". The second is a
  // header alone, since a length of 0 is valid.
  const std::string wire = EncodeExportFrame(111, "abc") + EncodeExportFrame(666, "");
  EXPECT_EQ(wire.substr(0, 11), Hex("6f000000 03000000 616263"));
  CExportFrame frame;
  // Ten single bytes leave the first frame one byte short, so the reader must keep what it has and
  // wait.
  for (char c : wire.substr(0, 10)) reader.Append(std::string(1, c));
  EXPECT_EQ(reader.Next(frame), CExportFrameReader::Result::kNeedMore);
  // The rest holds the missing 'c' and the whole second frame, so two calls of Next each yield a
  // frame from this one chunk.
  reader.Append(wire.substr(10));
  ASSERT_EQ(reader.Next(frame), CExportFrameReader::Result::kFrame);
  EXPECT_EQ(frame.code, 111u);
  EXPECT_EQ(frame.data, "abc");
  ASSERT_EQ(reader.Next(frame), CExportFrameReader::Result::kFrame);
  EXPECT_EQ(frame.code, 666u);
  EXPECT_EQ(frame.data, "");
  EXPECT_EQ(reader.Next(frame), CExportFrameReader::Result::kNeedMore);
  // A frame announcing more than 4 KB breaks the connection.
  reader.Append(Hex("de000000 01100000"));
  // The announced length is 0x1001, or 4097, one byte over the limit. No data follows, so the
  // header alone is enough for the refusal.
  EXPECT_EQ(reader.Next(frame), CExportFrameReader::Result::kBroken);
  // The broken state lasts: a second call does not skip the bad header and go on.
  EXPECT_EQ(reader.Next(frame), CExportFrameReader::Result::kBroken);

  // A client's reader of answers takes the largest block of bars whole (500
  // bars, 36,036 bytes) and nothing larger.
  const std::string bars(export_records::kBarRecordSize * export_records::kMaxBars, '\x11');
  const std::string reply = EncodeExportHistoryReply(7, 'M', "00005", bars);
  ASSERT_EQ(reply.size(), 36036u);
  // The limit is set per reader. The default one above refuses 4097 bytes, which would be far too
  // small for a block of bars.
  CExportFrameReader answers(CExportFrameReader::kMaxAnswerData);
  answers.Append(EncodeExportFrame(888, reply));
  ASSERT_EQ(answers.Next(frame), CExportFrameReader::Result::kFrame);
  EXPECT_EQ(frame.data, reply);
  // One byte more than the largest reply, 36,037 in all, is over the limit.
  answers.Append(EncodeExportFrame(888, reply + '\0'));
  EXPECT_EQ(answers.Next(frame), CExportFrameReader::Result::kBroken);

  CDdeLineReader lines;
  std::string line;
  // The line end is cut off the first line, and "ADV" stays buffered as the start of the next one.
  lines.Append("REQUEST 0005 L133@1:1\r\nADV");
  ASSERT_EQ(lines.Next(line), CDdeLineReader::Result::kLine);
  EXPECT_EQ(line, "REQUEST 0005 L133@1:1");
  EXPECT_EQ(lines.Next(line), CDdeLineReader::Result::kNeedMore);
  // With "ADV" this makes 603 bytes without a line end. The reader gives up instead of buffering
  // without bound.
  lines.Append(std::string(600, 'x'));
  EXPECT_EQ(lines.Next(line), CDdeLineReader::Result::kBroken);
}

// ---- the window over the data managers ----

class RecordingSink : public CExportReplySink {
 public:
  struct Reply {
    uint32_t window;
    uint32_t code;
    std::string data;
  };
  // Takes over the data and keeps the replies in the order they were posted, which the tests
  // compare.
  void PostReply(uint32_t window, uint32_t code, std::string data) override {
    replies.push_back({window, code, std::move(data)});
  }
  // Returns the text replies (code 666) sent to one window, without their closing NUL. Updates
  // (777) and bars (888) are left out, so a test that expects silence must look at replies itself.
  // Empty data is skipped because size() - 1 would wrap around.
  std::vector<std::string> Texts(uint32_t window) const {
    std::vector<std::string> out;
    for (const Reply& r : replies)
      if (r.window == window && r.code == 666 && !r.data.empty()) out.push_back(r.data.substr(0, r.data.size() - 1));
    return out;
  }
  std::vector<Reply> replies;
};

// Builds a 32-byte item request. The buffer starts as zeros, which pads a short symbol, and a
// symbol over 20 bytes is cut. Numbers are copied in the machine's byte order, which matches the
// wire on little-endian machines.
std::string ItemRequest(uint32_t window, uint32_t tag, int32_t type, const std::string& symbol) {
  std::string out(32, '\0');
  std::memcpy(out.data(), &window, 4);
  std::memcpy(out.data() + 4, &tag, 4);
  std::memcpy(out.data() + 8, &type, 4);
  std::memcpy(out.data() + 12, symbol.data(), std::min<size_t>(symbol.size(), 20));
  return out;
}

// Starts from the fixture above, so both times are valid unless a test overwrites them.
std::string HistoryRequest(uint32_t window, uint32_t tag, char period, int32_t count, const std::string& symbol) {
  std::string out = kHistoryHsbc;
  std::memcpy(out.data(), &window, 4);
  std::memcpy(out.data() + 4, &tag, 4);
  out[8] = period;
  std::memcpy(out.data() + 12, &count, 4);
  // Clears the fixture's "HSBC" first. Without it a shorter symbol would keep the old tail, and
  // "NEW" would be sent as "NEWC".
  std::fill(out.begin() + 48, out.end(), '\0');
  std::memcpy(out.data() + 48, symbol.data(), std::min<size_t>(symbol.size(), 20));
  return out;
}

class ExportViewTest : public mgrtest::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    AddSymbol("HSBC", "36E");
    view = std::make_unique<CCorvantiViewExport>(sink);
  }
  void TearDown() override {
    // The view goes before the managers it works on, the reverse of the order in SetUp.
    view.reset();
    ManagerFixture::TearDown();
  }
  RecordingSink sink;
  std::unique_ptr<CCorvantiViewExport> view;
};

// The first argument of OnCopyData is the sender, and these answers go back to it. The handshake
// must match to the letter: a changed case or a cut text gets no answer at all. Code 666 is
// ignored too, while the unknown 999 is named in a reply.
TEST_F(ExportViewTest, OfflineHandshakeAndUnknownCodesAnswerTheSender) {
  view->OnCopyData(9, 111, std::string("Nkoz yxTgznlopdx.") + '\0');
  view->OnCopyData(9, 111, std::string("nkoz yxTgznlopdx.") + '\0');
  view->OnCopyData(9, 111, "Nkoz yxTgznlopdx");
  view->OnCopyData(9, 666, "anything");
  view->OnCopyData(9, 999, "");
  EXPECT_EQ(sink.Texts(9), (std::vector<std::string>{"ruDuvirizod init OK!", "Invalid protocol type 999"}));

  // The text is the stored setting: a changed one is the only one answered.
  sink.replies.clear();
  const std::string stored = AppSettings().m_strExportHandshake;
  // The view was made in SetUp, before this change, so the setting must be read at each handshake
  // and not kept from construction.
  AppSettings().m_strExportHandshake = "other key";
  view->OnCopyData(9, 111, std::string("Nkoz yxTgznlopdx.") + '\0');
  view->OnCopyData(9, 111, std::string("other key") + '\0');
  AppSettings().m_strExportHandshake = stored;
  EXPECT_EQ(sink.Texts(9), std::vector<std::string>{"ruDuvirizod init OK!"});

  runTime.dataManagersReady = false;
  sink.replies.clear();
  // The offline check comes before the code is looked at: the handshake, the requests and the
  // unknown code 1 all get the same warning, and the subscription is not kept for later.
  for (uint32_t code : {111u, 222u, 444u, 666u, 1u}) view->OnCopyData(9, code, kSubscribeHsbc);
  EXPECT_EQ(sink.Texts(9), std::vector<std::string>(5, "WARNING: corvanti offline. make sure corvanti online first."));
  EXPECT_EQ(view->GetSubscriptionCount(), 0u);
}

TEST_F(ExportViewTest, SubscriptionSendsUpdatesUntilUnsubscribedAndSurvivesReconnection) {
  // The symbol is trimmed and upper-cased before the lookup, so " hsbc " watches HSBC. Type 1 is
  // field 133. Sender 9 asks, but updates go to window 5, which the request names.
  view->OnCopyData(9, 222, ItemRequest(5, 0x00050006, 1, " hsbc "));
  EXPECT_EQ(ItemWatchers("HSBC", 133), 1);
  // The watch hands over the current value first.
  ASSERT_EQ(sink.replies.size(), 1u);
  EXPECT_EQ(sink.replies[0].code, 777u);
  sink.replies.clear();
  Quote("HSBC", 133, "98.50");
  ASSERT_EQ(sink.replies.size(), 1u);
  EXPECT_EQ(sink.replies[0].window, 5u);
  EXPECT_EQ(sink.replies[0].code, 777u);
  EXPECT_EQ(sink.replies[0].data.size(), 41u);
  EXPECT_EQ(sink.replies[0].data.substr(0, 12), Hex("06000500 02000000 01000000"));
  EXPECT_EQ(sink.replies[0].data.substr(33, 5), "98.50");

  // Two more subscriptions of the same window; the offline warning goes once.
  view->OnCopyData(9, 222, ItemRequest(5, 7, 3, "HSBC"));
  // Window 5 now has three subscriptions, so one warning below shows that it is sent per window
  // and not per subscription.
  view->OnCopyData(9, 222, ItemRequest(5, 8, 4, "HSBC"));
  sink.replies.clear();
  list->Broadcast(kStateOffline);
  EXPECT_EQ(sink.Texts(5), (std::vector<std::string>{"WARNING: Corvanti offline now."}));
  list->Broadcast(kStateOnline);
  // Exactly one watcher: the watch is set again after the login, and not added to an old one.
  EXPECT_EQ(ItemWatchers("HSBC", 133), 1);
  sink.replies.clear();
  Quote("HSBC", 133, "99.00");
  // Same tag as before the reconnection.
  ASSERT_EQ(sink.replies.size(), 1u);
  EXPECT_EQ(sink.replies[0].data.substr(0, 4), Hex("06000500"));

  // Unsubscribing takes the same 32-byte record. It ends this tag alone; tags 7 and 8 stay, hence
  // the count of 2 below.
  view->OnCopyData(9, 333, ItemRequest(5, 0x00050006, 1, "HSBC"));
  EXPECT_EQ(ItemWatchers("HSBC", 133), 0);
  sink.replies.clear();
  Quote("HSBC", 133, "99.50");
  EXPECT_TRUE(sink.replies.empty());
  EXPECT_EQ(view->GetSubscriptionCount(), 2u);
}

TEST_F(ExportViewTest, RequestsWaitForTheirSymbolAndBadOnesAreRefused) {
  // Unknown to the directory: queued, asked for once, carried out on arrival.
  view->OnCopyData(9, 222, ItemRequest(5, 1, 1, "0005"));
  view->OnCopyData(9, 222, ItemRequest(5, 2, 3, "0005"));
  // Waiting requests do not count as subscriptions until the symbol's record arrives.
  EXPECT_EQ(view->GetSubscriptionCount(), 0u);
  CSymbolRecord* record = AddSymbol("0005", "36E");
  // One record releases both waiting requests: type 1 watches field 133 and type 3 watches field
  // 144.
  view->OnItemRecord(0, 1, record);
  EXPECT_EQ(view->GetSubscriptionCount(), 2u);
  EXPECT_EQ(ItemWatchers("0005", 133), 1);
  EXPECT_EQ(ItemWatchers("0005", 144), 1);

  // Window 5 gets one warning for these three: the subscription with type 7 is answered, while the
  // unsubscription of that type and the 31-byte request bring it no text.
  view->OnCopyData(9, 222, ItemRequest(5, 3, 7, "HSBC"));
  view->OnCopyData(9, 333, ItemRequest(5, 3, 7, "HSBC"));
  view->OnCopyData(9, 222, ItemRequest(5, 3, 1, "HSBC").substr(0, 31));
  EXPECT_EQ(
      sink.Texts(5),
      (std::vector<std::string>{"WARNING: Request Update Item. Symbol = [HSBC], tag = 3, type = 7. Wrong item type."}));

  // Each row breaks one rule: a blank symbol, a lower-case period letter, and counts just outside
  // 1 to 500. These warnings go to sender 9, unlike the wrong item type above, which was reported
  // to window 5.
  struct Case {
    char period;
    int32_t count;
    std::string symbol;
    std::string answer;
  } cases[] = {
      {'D', 1, "  ", "WARNING: RequestHistByTicks tag = 4. symbol is empty."},
      {'d', 1, "HSBC", "WARNING: RequestHistByTicks symbol = [HSBC], tag = 4 unsupported historical period type d"},
      {'D', 0, "HSBC", "WARNING: RequestHistByTicks symbol = [HSBC], tag = 4, ticks = 0 not in range[1,500]"},
      {'D', 501, "HSBC", "WARNING: RequestHistByTicks symbol = [HSBC], tag = 4, ticks = 501 not in range[1,500]"},
  };
  for (const Case& c : cases) {
    sink.replies.clear();
    view->OnCopyData(9, 444, HistoryRequest(5, 4, c.period, c.count, c.symbol));
    EXPECT_EQ(sink.Texts(9), (std::vector<std::string>{c.answer})) << c.answer;
  }
  sink.replies.clear();
  view->OnCopyData(9, 555, HistoryRequest(5, 4, 'D', 0, ""));
  EXPECT_EQ(sink.Texts(9), (std::vector<std::string>{"WARNING: RequestHistByPeriod tag = 4. symbol is empty"}));
  // 555 ignores the count; 444 takes 1 and 500.
  sink.replies.clear();
  view->OnCopyData(9, 555, HistoryRequest(5, 4, 'D', 0, "HSBC"));
  view->OnCopyData(9, 444, HistoryRequest(5, 5, 'M', 1, "HSBC"));
  view->OnCopyData(9, 444, HistoryRequest(5, 6, 'W', 500, "HSBC"));
  EXPECT_TRUE(sink.replies.empty());
  // Counted from the start of the test, so it also proves that the refused requests above were not
  // sent upstream.
  EXPECT_EQ(sender.sent.size(), 3u);
}

// The limit counts different symbols, not requests, and subscriptions and history requests share
// it.
TEST_F(ExportViewTest, OneHundredSymbolsAreAdmittedThenOnlyThoseAreServed) {
  for (int i = 0; i < 100; ++i) {
    const std::string code = "S" + std::to_string(i);
    AddSymbol(code, "36E");
    view->OnCopyData(9, 222, ItemRequest(5, static_cast<uint32_t>(i), 1, code));
  }
  EXPECT_EQ(view->GetExportSymbolCount(), 100u);
  AddSymbol("NEW", "36E");
  view->OnCopyData(9, 222, ItemRequest(5, 200, 1, "NEW"));
  view->OnCopyData(9, 444, HistoryRequest(5, 201, 'D', 10, "NEW"));
  // "s7" becomes S7, which is already admitted, so it is served although the table is full: 100
  // subscriptions plus this one make 101.
  view->OnCopyData(9, 222, ItemRequest(5, 202, 2, "s7"));
  EXPECT_EQ(sink.Texts(5),
            (std::vector<std::string>{
                "WARNING: Request Update Item. Symbol = [NEW], tag = 200, type = 1. Symbol limits reached. max = 100",
                "WARNING: Request Historical Data. Symbol = [NEW], tag = 201, type = 68. Symbol limits reach. max = "
                "100"}));
  EXPECT_EQ(view->GetSubscriptionCount(), 101u);
}

// The limit of 500 runs over the batches together: 450 bars pass, then 50 of the next 100, then
// none. Batches are matched to their request by the tag's two halves, so 0x00020003 arrives as 2
// and 3.
TEST_F(ExportViewTest, BarsOfASymbolAndLetterStopAtFiveHundred) {
  view->OnCopyData(9, 444, HistoryRequest(5, 0x00020003, 'D', 500, "HSBC"));
  // Makes n daily bars from firstDay days after 2020-01-01. The value is 10 plus the bar's index,
  // so it tells which bar of a batch was sent.
  auto batch = [&](int n, int firstDay) {
    std::vector<std::pair<CTimeKey, double>> bars;
    for (int i = 0; i < n; ++i) {
      CTimeKey t = K(2020, 1, 1, 0, 0, 0);
      t.AddSeconds(86400LL * (firstDay + i));
      bars.push_back({t, 10.0 + i});
    }
    return MakeSeries("HSBC", CBarPeriod(4), bars);
  };
  auto first = batch(450, 0);
  view->OnHistoryData(2, 3, first.get());
  ASSERT_EQ(sink.replies.size(), 1u);
  EXPECT_EQ(sink.replies[0].code, 888u);
  EXPECT_EQ(sink.replies[0].data.size(), 36u + 72u * 450u);

  auto second = batch(100, 450);
  view->OnHistoryData(2, 3, second.get());
  ASSERT_EQ(sink.replies.size(), 2u);
  const std::string& reply = sink.replies[1].data;
  // 500 less the 450 already sent leaves room for 50 of these 100 bars.
  ASSERT_EQ(reply.size(), 36u + 72u * 50u);
  // The newest 50: the first record is the batch's 51st bar (close 60).
  double close = 0;
  // The close lies 40 bytes into a record, after the time (16) and open, high and low (8 each); 36
  // skips the header.
  std::memcpy(&close, reply.data() + 36 + 40, 8);
  EXPECT_EQ(close, 60.0);

  auto third = batch(10, 600);
  view->OnHistoryData(2, 3, third.get());
  // Tag 131075 is 0x00020003 in decimal, and type 68 is the letter 'D'. A text replaces the bars
  // once no room is left.
  EXPECT_EQ(sink.Texts(5), (std::vector<std::string>{"WARNING: Request Historical Data. Symbol = [HSBC], tag = "
                                                     "131075, type = 68. Max ticks limits 500 reached"}));
  // An empty batch: the header alone.
  sink.replies.clear();
  // A null series counts as an empty batch and still gets its reply, even with the limit reached.
  view->OnHistoryData(2, 3, nullptr);
  ASSERT_EQ(sink.replies.size(), 1u);
  EXPECT_EQ(sink.replies[0].data.size(), 36u);
  // A tag that asked for nothing gets nothing.
  view->OnHistoryData(9, 9, first.get());
  EXPECT_EQ(sink.replies.size(), 1u);
}

// Holdings are counted per sender, while a watch on the same tag and item is shared. Releasing a
// sender must therefore drop what it alone holds and hand shared watches back to whoever remains.
TEST_F(ExportViewTest, ASendersRequestsAreBoundedAndGoWhenItLeaves) {
  // Sender 10 watches the last trade under tag 1 and asks for bars.
  view->OnCopyData(10, 222, ItemRequest(6, 1, 1, "HSBC"));
  view->OnCopyData(10, 444, HistoryRequest(6, 1, 'D', 10, "HSBC"));
  ASSERT_EQ(sender.sent.size(), 1u);

  // Sender 9 floods: the same item under ever new tags (tag 1 as well) and
  // bars under ever new tags; sender 11 waits for a symbol still unknown.
  const size_t subscriptions = CCorvantiViewExport::kMaxSenderSubscriptions;
  const size_t histories = CCorvantiViewExport::kMaxSenderHistory;
  // Tags 1 to 703 are tried, and the last three exceed the limit of 700.
  for (uint32_t tag = 1; tag <= subscriptions + 3; ++tag) view->OnCopyData(9, 222, ItemRequest(5, tag, 1, "HSBC"));
  // Tags 2 to 603 make 602 requests, so 602 and 603 are refused at the limit of 600. Starting at 2
  // keeps clear of sender 10's history request under tag 1.
  for (uint32_t tag = 2; tag <= histories + 3; ++tag) view->OnCopyData(9, 444, HistoryRequest(5, tag, 'D', 10, "HSBC"));
  view->OnCopyData(11, 222, ItemRequest(7, 1, 1, "0005"));
  EXPECT_EQ(view->GetSenderWatchCount(9), subscriptions);
  // Tag 1 is one watch of two senders.
  EXPECT_EQ(ItemWatchers("HSBC", 133), static_cast<int>(subscriptions));
  // Sender 9's 600 and the one of sender 10.
  EXPECT_EQ(view->GetHistoryCount(), histories + 1);
  std::vector<std::string> refusals;
  for (const std::string& text : sink.Texts(5))
    if (text.find("limits") != std::string::npos) refusals.push_back(text);
  // Three refused subscriptions and two refused history requests. The assertion stops the test
  // before refusals[3] could read past the end.
  ASSERT_EQ(refusals.size(), 5u);
  EXPECT_EQ(
      refusals[0],
      "WARNING: Request Update Item. Symbol = [HSBC], tag = 701, type = 1. Subscription limits reached. max = 700");
  EXPECT_EQ(
      refusals[3],
      "WARNING: Request Historical Data. Symbol = [HSBC], tag = 602, type = 68. Request limits reached. max = 600");
  // Updates of tag 1 go to the newest request of it, sender 9's.
  sink.replies.clear();
  Quote("HSBC", 133, "98.50");
  // One reply per watch: the shared tag 1 is not sent twice.
  EXPECT_EQ(sink.replies.size(), subscriptions);
  // Sender 10 cannot take back what sender 9 holds.
  view->OnCopyData(10, 333, ItemRequest(6, 2, 1, "HSBC"));
  EXPECT_EQ(view->GetSenderWatchCount(9), subscriptions);

  // Sender 9 leaves: its watches, its stored and outstanding history
  // requests go upstream too; what sender 10 holds stays and is served again.
  view->ReleaseSender(9);
  EXPECT_EQ(view->GetSenderWatchCount(9), 0u);
  // The watch of tag 1 outlives sender 9 because sender 10 holds it too.
  EXPECT_EQ(view->GetWatchCount(), 1u);
  EXPECT_EQ(ItemWatchers("HSBC", 133), 1);
  EXPECT_EQ(view->GetSubscriptionCount(), 1u);
  EXPECT_EQ(view->GetHistoryCount(), 1u);
  // The first request sent upstream was sender 10's. It is still pending and the only one
  // outstanding, so sender 9's were withdrawn there as well.
  EXPECT_TRUE(history->IsPending(sender.sent[0].id));
  EXPECT_EQ(history->GetOutstandingCount(), 1);
  sink.replies.clear();
  Quote("HSBC", 133, "99.00");
  ASSERT_EQ(sink.replies.size(), 1u);
  // Window 6 is sender 10's: updates of tag 1 fall back from sender 9's window to the remaining
  // holder's.
  EXPECT_EQ(sink.replies[0].window, 6u);
  // Sender 11's request waits for its symbol until it leaves.
  EXPECT_EQ(view->GetWaitingCount(), 1u);
  view->ReleaseSender(11);
  EXPECT_EQ(view->GetWaitingCount(), 0u);
  // The symbol arrives after sender 11 has left, and its dropped request must not start a watch.
  view->OnItemRecord(0, 1, AddSymbol("0005", "36E"));
  EXPECT_EQ(ItemWatchers("0005", 133), 0);

  // Sender 10's own 333 ends the last watch.
  view->OnCopyData(10, 333, ItemRequest(6, 1, 1, "HSBC"));
  EXPECT_EQ(ItemWatchers("HSBC", 133), 0);
  EXPECT_EQ(view->GetSubscriptionCount(), 0u);
  view->ReleaseSender(10);
  EXPECT_EQ(view->GetHistoryCount(), 0u);
  // Releasing sender 10 also withdraws its unanswered request upstream.
  EXPECT_EQ(history->GetOutstandingCount(), 0);
}

// Out-of-range times must be refused before anything goes upstream. The rows include month 13 and
// hour 24, each one past the last valid value.
TEST_F(ExportViewTest, HistoryRequestsWithTimesNoCalendarHasAreRefused) {
  // A SYSTEMTIME of year, month, day of week, day, hour, minute, second, ms.
  auto time = [](uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t sec) {
    // The day of week is left at 0, which does not matter because requests are read without it.
    const uint16_t parts[8] = {y, mo, 0, d, h, mi, sec, 0};
    return std::string(reinterpret_cast<const char*>(parts), 16);
  };
  const std::string allFF(16, '\xff');
  const std::string good = time(2025, 1, 2, 9, 30, 0);
  struct Case {
    uint32_t code;
    std::string start, end;
    const char* answer;  // null: sent on
  } cases[] = {
      {555, allFF, allFF, "WARNING: RequestHistByPeriod symbol = [HSBC], tag = 4 invalid time"},
      {555, good, allFF, "WARNING: RequestHistByPeriod symbol = [HSBC], tag = 4 invalid time"},
      {555, time(2025, 13, 1, 0, 0, 0), good, "WARNING: RequestHistByPeriod symbol = [HSBC], tag = 4 invalid time"},
      {555, good, time(2025, 1, 2, 24, 0, 0), "WARNING: RequestHistByPeriod symbol = [HSBC], tag = 4 invalid time"},
      {444, good, allFF, "WARNING: RequestHistByTicks symbol = [HSBC], tag = 4 invalid time"},
      // A by-count request does not read its start; zeros are the
      // earliest time there is.
      {444, allFF, good, nullptr},
      {555, std::string(16, '\0'), good, nullptr},
  };
  for (const Case& c : cases) {
    sink.replies.clear();
    // Accepted requests pile up in sender.sent, so each case compares with the number before it.
    const size_t sent = sender.sent.size();
    std::string request = HistoryRequest(5, 4, 'D', 10, "HSBC");
    // Both times are overwritten in place, the start at offset 16 and the end at 32. The count of
    // 10 is valid, so a refusal can only come from the times.
    request.replace(16, 16, c.start);
    request.replace(32, 16, c.end);
    view->OnCopyData(9, c.code, request);
    if (c.answer) {
      EXPECT_EQ(sink.Texts(9), (std::vector<std::string>{c.answer})) << c.answer;
      EXPECT_EQ(sender.sent.size(), sent) << c.answer;
    } else {
      EXPECT_TRUE(sink.replies.empty()) << c.code;
      EXPECT_EQ(sender.sent.size(), sent + 1) << c.code;
    }
  }
}

}  // namespace CV_TEST_NS
