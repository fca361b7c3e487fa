// The record decoder of the field subscription table: whole records of an
// option in, the quote fields that depend on each changed feed field out.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "option_fixture.h"

namespace CV_TEST_NS {

using optiontest::LayoutField;
using optiontest::OptionFixture;
using storetest::NewLog;

class DecoderTest : public OptionFixture {
 protected:
  static constexpr int32_t kItem = 8000;
  static constexpr const char* kCode = "HSI24000C5";

  // Registers the option with the fields and subscribes the ids (client 1).
  void Setup(const std::vector<LayoutField>& fields, const std::vector<uint16_t>& ids, uint16_t market = 1) {
    AddOption(kCode, fields, kItem, market);
    log = NewLog();
    for (uint16_t id : ids) ASSERT_TRUE(Subscribe(kCode, id, 1, log)) << id;
  }
  void Send(const std::map<char, std::string>& values, int kind = 1) { Deliver(kItem, Record(kCode, values), kind); }
  std::string Last(int fieldId) const { return LastOf(*log, fieldId); }
  size_t Count(int fieldId) const { return ValuesOf(*log, fieldId).size(); }

  std::shared_ptr<storetest::RecordingWatcher::Log> log;
};

TEST_F(DecoderTest, PlainFieldsPassTheirTextOn) {
  const std::map<char, int> plain = {
      {'!', 151}, {'$', 138}, {'6', 147}, {'7', 190}, {'@', 152}, {'Y', 139}, {'Z', 140}, {'E', 148},
      {'I', 155}, {'J', 187}, {'K', 188}, {'O', 154}, {'S', 169}, {'^', 184}, {'_', 185}, {'`', 186},
      {'q', 176}, {'t', 183}, {'a', 191}, {'b', 192}, {'h', 198}, {'i', 199}, {'p', 206},
  };
  std::vector<LayoutField> fields;
  std::vector<uint16_t> ids;
  std::map<char, std::string> values;
  for (const auto& [c, id] : plain) {
    fields.push_back({c, 10});
    ids.push_back(static_cast<uint16_t>(id));
    values[c] = std::string("v") + c + "1,234";
  }
  Setup(fields, ids);
  Send(values);
  for (const auto& [c, id] : plain) EXPECT_EQ(Last(id), std::string("v") + c + "1,234") << c;
}

TEST_F(DecoderTest, PairsAreSplitByValue) {
  Setup({{'N', 12}, {'V', 12}, {'X', 12}, {'|', 12}, {'r', 12}, {'s', 12}},
        {147, 148, 155, 160, 149, 150, 177, 178, 179, 180, 181, 182});
  log->values.clear();
  Send({{'N', "100 200"}});
  EXPECT_EQ(Last(147), "100");
  EXPECT_EQ(Last(148), "200");
  Send({{'N', "100 200"}, {'V', "300 400"}});
  EXPECT_EQ(Last(147), "300");
  EXPECT_EQ(Last(155), "400");
  Send({{'N', "100 200"}, {'V', "300 400"}, {'X', "12.5 900"}, {'|', "5 6"}, {'r', "1.5 2.5"}, {'s', "7 8"}});
  EXPECT_EQ(Last(160), "12.5");
  EXPECT_EQ(Last(155), "900");
  EXPECT_EQ(Last(149), "5");
  EXPECT_EQ(Last(150), "6");
  EXPECT_EQ(Last(179), "1.5 2.5");
  EXPECT_EQ(Last(177), "1.5");
  EXPECT_EQ(Last(178), "2.5");
  EXPECT_EQ(Last(182), "7 8");
  EXPECT_EQ(Last(180), "7");
  EXPECT_EQ(Last(181), "8");
}

TEST_F(DecoderTest, BidAskTailRule) {
  Setup({{'1', 8}, {'2', 8}}, {131});
  Send({{'1', "12.000"}, {'2', "12.350"}});
  // The bid changes while the stored ask is 12.350: three characters.
  Send({{'1', "12.345"}, {'2', "12.350"}});
  EXPECT_EQ(Last(131), "12.345/350");
  // An ask of 13.345 ends like the bid: five characters.
  Send({{'1', "12.000"}, {'2', "13.345"}});
  Send({{'1', "12.345"}, {'2', "13.345"}});
  EXPECT_EQ(Last(131), "12.345/3.345");
  // The ask case uses the stored bid.
  Send({{'1', "12.345"}, {'2', "12.999"}});
  EXPECT_EQ(Last(131), "12.345/999");
}

TEST_F(DecoderTest, BidWithoutAskAndAskWithoutBid) {
  Setup({{'1', 8}, {'2', 8}}, {131, 132, 130});
  // A bid while the ask field is empty: the bid alone, no mid.
  Send({{'1', "12.10"}});
  EXPECT_EQ(Last(131), "12.10");
  EXPECT_EQ(Last(132), "");
  Send({{'1', "12.10"}, {'2', "12.20"}});
  EXPECT_EQ(Last(131), "12.10/.20");
  EXPECT_EQ(Last(132), "12.1500");
  // An ask while the bid field is empty: a slash and the tail.
  Send({{'2', "12.350"}});
  EXPECT_EQ(Last(131), "/350");
  EXPECT_EQ(Last(132), "");
}

TEST_F(DecoderTest, LastTradeAgainstPreviousClose) {
  Setup({{'3', 8}, {'0', 8}}, {139, 140, 153});
  Send({{'0', "100"}});
  EXPECT_EQ(Last(153), "100");
  EXPECT_EQ(Count(139), 0u);  // no price yet
  Send({{'0', "100"}, {'3', "105"}});
  EXPECT_EQ(Last(139), "+5.00");
  EXPECT_EQ(Last(140), "+5.0000");
  // A new previous close with the trade still 105.
  Send({{'0', "105"}, {'3', "105"}});
  EXPECT_EQ(Last(139), "+0.00");
  EXPECT_EQ(Last(140), "+0.0000");
  // A previous close of 0 sends both as empty texts.
  const size_t before = Count(139);
  Send({{'0', "0"}, {'3', "105"}});
  EXPECT_EQ(Count(139), before + 1);
  EXPECT_EQ(Last(139), "");
  EXPECT_EQ(Last(140), "");
}

TEST_F(DecoderTest, PreviousCloseAndOpenPair) {
  Setup({{'1', 8}, {'P', 14}}, {153, 154, 139, 140, 133, 162});
  Send({{'P', "100 101"}});
  EXPECT_EQ(Last(153), "100");
  EXPECT_EQ(Last(154), "101");
  EXPECT_EQ(Count(139), 0u);
  // Without a '3' field the bid is the last trade, against the pair's close.
  Send({{'P', "100 101"}, {'1', "110"}});
  EXPECT_EQ(Last(133), "110");
  EXPECT_EQ(Last(162), "110");
  EXPECT_EQ(Last(139), "+10.00");
  EXPECT_EQ(Last(140), "+10.0000");
  // A new pair takes the stored bid as its price.
  Send({{'P', "200 101"}, {'1', "110"}});
  EXPECT_EQ(Last(139), "-45.00");
}

TEST_F(DecoderTest, SettlementPrice) {
  Setup({{'3', 8}, {'0', 8}, {'"', 8}}, {160, 133, 139, 140, 153});
  Send({{'3', "105"}, {'"', "100"}});
  EXPECT_EQ(Last(160), "100");
  // The '3' case (first in the layout) compares with '0', empty here; the
  // settlement case compares the subscribers' last trade with it.
  EXPECT_EQ(Last(139), "+5.00");
  // A previous close gives way to a settlement price.
  const size_t before = Count(139);
  Send({{'3', "105"}, {'"', "100"}, {'0', "50"}});
  EXPECT_EQ(Last(153), "50");
  EXPECT_EQ(Count(139), before);
}

TEST_F(DecoderTest, FeedsThatSendChangesThemselvesWin) {
  Setup({{'1', 8}, {'3', 8}, {'0', 8}, {'P', 12}, {'"', 8}, {'Y', 8}, {'Z', 8}}, {139, 140, 133});
  log->values.clear();  // the empty texts decoded for the later subscriptions
  Send({{'Y', "+1.00"}, {'Z', "+0.50"}});
  EXPECT_EQ(ValuesOf(*log, 139), std::vector<std::string>{"+1.00"});
  EXPECT_EQ(ValuesOf(*log, 140), std::vector<std::string>{"+0.50"});
  Send({{'Y', "+1.00"}, {'Z', "+0.50"}, {'1', "9"}, {'3', "10"}, {'0', "8"}, {'P', "8 9"}, {'"', "7"}});
  Send({{'Y', "+1.00"}, {'Z', "+0.50"}, {'1', "19"}, {'3', "20"}, {'0', "18"}, {'P', "18 19"}, {'"', "17"}});
  EXPECT_EQ(ValuesOf(*log, 139), std::vector<std::string>{"+1.00"});
  EXPECT_EQ(ValuesOf(*log, 140), std::vector<std::string>{"+0.50"});
  EXPECT_EQ(Last(133), "20");
}

TEST_F(DecoderTest, TradeUpdateKinds) {
  Setup({{'3', 8}}, {133, 134, 135, 162, 163, 128, 161});
  Send({{'3', "10.0"}}, 2);
  log->values.clear();
  // Kind 1: no history shift; the trade fields go out with kind 1 and the
  // time fields are written.
  Send({{'3', "10.2"}}, 1);
  EXPECT_EQ(Count(134), 0u);
  for (int id : {133, 162, 163, 128, 161}) {
    ASSERT_EQ(CallsOf(*log, id).size(), 1u) << id;
    EXPECT_EQ(CallsOf(*log, id)[0].kind, 1) << id;
  }
  EXPECT_EQ(Last(133), "10.2");
}

TEST_F(DecoderTest, TradeHistoryShiftsWithEveryTradeUpdate) {
  Setup({{'3', 8}}, {133, 134, 135, 136, 174});
  Send({{'3', "10.0"}}, 2);
  Send({{'3', "10.2"}}, 2);
  Send({{'3', "10.1"}}, 2);
  EXPECT_EQ(Last(133), "10.1");
  EXPECT_EQ(Last(134), "10.2");
  EXPECT_EQ(Last(135), "10.0");
  EXPECT_EQ(Last(136), "");
  // The shift goes out with kind 2.
  for (const auto& call : CallsOf(*log, 135)) EXPECT_EQ(call.kind, 2);
}

TEST_F(DecoderTest, KindZeroWritesNoTimes) {
  AddOption(kCode, {{'1', 8}, {'3', 8}}, kItem);
  // Another client holds the record item with a text.
  table->WatchItem(kItem, storetest::MakeWatcher(99, NewLog()));
  Deliver(kItem, Record(kCode, {{'1', "5"}, {'3', "6"}}), 2);
  log = NewLog();
  ASSERT_TRUE(Subscribe(kCode, 128, 1, log));  // first subscription: pushed with kind 0
  ASSERT_TRUE(Subscribe(kCode, 133, 1, log));  // decoded through the filter, kind 0
  EXPECT_EQ(Count(128), 0u);
  EXPECT_EQ(Last(133), "6");
  EXPECT_EQ(CallsOf(*log, 133)[0].kind, 0);
  Deliver(kItem, Record(kCode, {{'1', "5"}, {'3', "7"}}), 1);
  EXPECT_EQ(Count(128), 1u);
}

TEST_F(DecoderTest, BidAskPairField) {
  Setup({{'9', 16}}, {129, 130, 131, 132, 134});
  Send({{'9', "12.3 12.5"}}, 1);
  EXPECT_EQ(Last(129), "12.3");
  EXPECT_EQ(Last(130), "12.5");
  EXPECT_EQ(Last(131), "12.3/12.5");
  EXPECT_EQ(Last(132), "12.4000");
  // Without a last-trade field the previous bid becomes Last 1 on kind 2.
  Send({{'9', "12.4 12.6"}}, 2);
  EXPECT_EQ(Last(134), "12.3");
}

TEST_F(DecoderTest, BidBecomesTheLastTradeWithoutATradeField) {
  Setup({{'1', 8}, {'0', 8}}, {133, 134, 162, 139, 140});
  Send({{'0', "10"}, {'1', "11"}}, 1);
  EXPECT_EQ(Last(133), "11");
  EXPECT_EQ(Last(162), "11");
  EXPECT_EQ(Last(139), "+10.00");
  EXPECT_EQ(Count(134), 0u);
  Send({{'0', "10"}, {'1', "12"}}, 2);
  EXPECT_EQ(Last(134), "11");  // the old bid text
  EXPECT_EQ(Last(140), "+2.0000");
}

TEST_F(DecoderTest, LastTradePairAndMid) {
  Setup({{'L', 8}, {'M', 8}}, {133, 134, 132});
  Send({{'L', "50"}, {'M', "49.5"}}, 2);
  Send({{'L', "51"}, {'M', "49.5"}}, 2);
  EXPECT_EQ(Last(133), "51");
  EXPECT_EQ(Last(134), "50");
  EXPECT_EQ(Last(132), "49.5");
}

TEST_F(DecoderTest, HighLowAndFilter) {
  Setup({{'4', 8}, {'5', 8}}, {144, 145, 146});
  // A high with an empty low: the high alone.
  Send({{'4', "12.50"}});
  EXPECT_EQ(Last(146), "12.50");
  Send({{'4', "12.30"}, {'5', "11.80"}});
  EXPECT_EQ(Last(146), "12.30/11.80");
  // A decode filtered to 146 notifies 146 only.
  log->values.clear();
  opt->DecodeField(kCode, '4', "12.40", 1, "12.30", 146, "", "");
  EXPECT_EQ(Count(144), 0u);
  EXPECT_EQ(ValuesOf(*log, 146), std::vector<std::string>{"12.40/11.80"});
  // A low with an empty high: a slash and the low.
  Send({{'5', "11.70"}});
  EXPECT_EQ(Last(146), "/11.70");
}

TEST_F(DecoderTest, TradedVolumeInsideAFixedWidthText) {
  Setup({{';', 20}}, {190});
  Send({{';', "ABCDEFGH"}});
  EXPECT_EQ(Last(190), "GH");
  Send({{';', "0123456789ABCDEF"}});
  EXPECT_EQ(Last(190), "6789A");
  Send({{';', "012345"}});
  EXPECT_EQ(Last(190), "");
}

TEST_F(DecoderTest, TradedVolumeFieldWinsOverTheFixedText) {
  Setup({{';', 20}, {'7', 8}}, {190});
  Send({{';', "0123456789ABCDEF"}, {'7', "77"}});
  EXPECT_EQ(ValuesOf(*log, 190), std::vector<std::string>{"77"});
}

TEST_F(DecoderTest, QueueCountsWithoutLevelCounts) {
  Setup({{'<', 20}}, {156, 166, 167});
  Send({{'<', "5 6 7"}});
  EXPECT_EQ(Last(156), "5/6/7");
  EXPECT_EQ(Last(166), "    (  5)      (   ) ");
  EXPECT_EQ(Last(167), "    (  6)      (   ) ");
}

TEST_F(DecoderTest, QueueCountsWithLevelCounts) {
  Setup({{'A', 6}, {'B', 6}, {'<', 20}, {'C', 6}, {'>', 20}}, {156, 157, 164, 165});
  Send({{'<', "3 4 5"}});
  EXPECT_EQ(Last(156), "//3/4/5");
  Send({{'<', "3 4 5"}, {'A', "1"}});
  EXPECT_EQ(Last(156), "1//3/4/5");
  EXPECT_EQ(Last(164), "    (  1)      (   ) ");
  Send({{'<', "3 4 5"}, {'A', "1"}, {'B', "2"}});
  EXPECT_EQ(Last(156), "1/2/3/4/5");
  EXPECT_EQ(Last(165), "    (  2)      (   ) ");
  Send({{'<', "3 4 5"}, {'A', "1"}, {'B', "2"}, {'C', "9"}});
  EXPECT_EQ(Last(157), "9////");
  EXPECT_EQ(Last(164), "    (  1)      (  9) ");
  Send({{'<', "3 4 5"}, {'A', "1"}, {'B', "2"}, {'C', "9"}, {'>', "7 8"}});
  EXPECT_EQ(Last(157), "9//7/8/");
}

TEST_F(DecoderTest, VolumeListsKeepTheOtherHalf) {
  Setup({{')', 20}, {']', 20}}, {159, 164, 167});
  Send({{']', "8 9"}});
  EXPECT_EQ(Last(159), "///8/9");
  EXPECT_EQ(Last(167), "    (   )     8(   ) ");
  Send({{']', "8 9"}, {')', "1 2 3"}});
  EXPECT_EQ(Last(159), "1/2/3/8/9");
  EXPECT_EQ(Last(164), "    (   )     1(   ) ");
}

TEST_F(DecoderTest, BidVolumesWithoutDeepLevels) {
  Setup({{'(', 20}}, {158, 164, 165, 166}, 3);
  Send({{'(', "0.5 2.5 250"}});
  EXPECT_EQ(Last(158), "0.5/2.5/250");
  // Market 3 counts volumes in thousands.
  EXPECT_EQ(Last(164), " 500(   )      (   ) ");
  EXPECT_EQ(Last(165), "2.5K(   )      (   ) ");
  EXPECT_EQ(Last(166), "250K(   )      (   ) ");
}

TEST_F(DecoderTest, CombinedQueueCountFields) {
  Setup({{'U', 10}, {'{', 10}, {'}', 10}}, {156, 157});
  Send({{'U', "7 8"}});
  EXPECT_EQ(Last(156), "7////");
  EXPECT_EQ(Last(157), "8////");
  Send({{'U', "7 8"}, {'{', "1 2"}, {'}', "3 4"}});
  EXPECT_EQ(Last(156), "1/2///");
  EXPECT_EQ(Last(157), "3/4///");
}

TEST_F(DecoderTest, DepthPartsOnlyForListedLevels) {
  Setup({{'[', 20}}, {158, 164, 167});
  Send({{'[', "4 5"}});
  EXPECT_EQ(Last(158), "///4/5");
  EXPECT_EQ(Last(167), "   4(   )      (   ) ");
  // A '(' text for a symbol whose layout has no '(': 164 is not in its id
  // list, so no level text is written; the list it does carry is rebuilt.
  opt->DecodeField(kCode, '(', "1 2 3", 1, "", 0, "", "");
  EXPECT_EQ(Count(164), 0u);
  EXPECT_EQ(Last(158), "1/2/3/4/5");
}

TEST_F(DecoderTest, SymbolNoLongerInTheDirectory) {
  Setup({{'!', 8}, {'(', 20}}, {151, 158, 164});
  ASSERT_EQ(directory->Remove(kCode), 1);
  log->values.clear();
  // Plain fields still go out; depth parts and lists are not in the id list.
  opt->DecodeField(kCode, '!', "42", 1, "", 0, "", "");
  opt->DecodeField(kCode, '(', "1 2 3", 1, "", 0, "", "");
  EXPECT_EQ(Last(151), "42");
  EXPECT_EQ(Count(158), 0u);
  EXPECT_EQ(Count(164), 0u);
  // Records of its item decode nothing.
  log->values.clear();
  Deliver(kItem, "!  99   ", 1);
  EXPECT_TRUE(log->values.empty());
}

TEST_F(DecoderTest, CharactersWithoutACaseDoNothing) {
  Setup({{'1', 8}}, {129, 133, 151, 190});
  log->values.clear();
  const uint16_t odd[] = {'#', '%', '8', 'F', 'G', 'H', 'Q', 'R', 'T', 'W', '\\', 'u', 'v', 'z', '~', 0, 32, 300};
  for (uint16_t c : odd) opt->DecodeField(kCode, c, "1", 2, "", 0, "", "");
  EXPECT_TRUE(log->values.empty());
}

}  // namespace CV_TEST_NS
