/*
 * Checks how a bar's texts become records for the server and how an edited page is written back to
 * a local bar. A request checks the symbol, scales the figures to fit their fields, and either
 * passes one record to the session or returns a status, with a message when the scaling fails.
 * RecordWire gives each case a new session over a recording framer, so tests can compare exact
 * bytes or see that nothing went out.
 */
#include "chart/chart_record.h"

#include "history/series/price_bar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "link/session/quote_session.h"
#include "record_test_util.h"

namespace CV_TEST_NS {

using recordtest::Page;
using recordtest::RecordingFramer;

// Each member takes the address of the one before it, so the order of declaration must stay.
struct RecordWire {
  RecordingFramer framer;
  CQuoteSession session{&framer};
  CChartRecordRequests requests{&session};
};

// Ten digits, which fill the time field exactly.
constexpr int64_t kTime = 1700000000;

TEST(ChartRecord, ChangeOfDailyBarSendsEightNumbersWithSharedVolumeCode) {
  RecordWire w;
  // 1234.5 and 100 share the code '1'; an open interest of 0 joins them.
  const auto r = w.requests.SendChange('D', "00005", kTime, Page("10.5", "11", "10.25", "10.75", "1234.5", "100", "0"),
                                       "10", "1", "1");
  EXPECT_EQ(r.status, ERecordSend::kSent) << r.message;
  ASSERT_EQ(w.framer.sent.size(), 1u);
  EXPECT_EQ(w.framer.sent[0].first, 0);
  // Each price has its own code: 10.5 is 105 with '1', 11 is 11 with '0', and 10.25 is 1025 with
  // '2'. The old figures 10, 1 and 1 do not appear in a daily record.
  EXPECT_EQ(w.framer.sent[0].second,
            "RHAMD00005     "
            "1700000000"
            "0000000105"
            "0000000011"
            "0000001025"
            "0000001075"
            "0000012345"
            "0000001000"
            "0000000000"
            "10221");
}

TEST(ChartRecord, SevenNumberPeriodsSendNewThenOldTriple) {
  RecordWire w;
  // Prices align to '2' (10.5 becomes 1050), volumes to '1'.
  const auto r =
      w.requests.SendChange('T', "00005", kTime, Page("", "", "", "10.5", "200", "2100", ""), "10.25", "100", "1025.5");
  EXPECT_EQ(r.status, ERecordSend::kSent) << r.message;
  ASSERT_EQ(w.framer.sent.size(), 1u);
  // The time counts as the first of the seven numbers. Open, high, low and open interest can be
  // empty because this record has no field for them.
  EXPECT_EQ(w.framer.sent[0].second,
            "RHAMT00005     "
            "1700000000"
            "0000001050"
            "0000002000"
            "0000021000"
            "0000001025"
            "0000001000"
            "0000010255"
            "21");
}

TEST(ChartRecord, AddAndRemoveCarryTheBarAfterAZeroTriple) {
  RecordWire w;
  // Open, high and low are filled in, yet ';' and 'R' send only close, volume and turnover. The
  // zeros stand where a change puts its new figures.
  const auto page = Page("9", "10", "9", "9.5", "300", "2850", "");
  EXPECT_EQ(w.requests.SendAddOrRemove('D', ';', "HSI", kTime, page).status, ERecordSend::kSent);
  EXPECT_EQ(w.requests.SendAddOrRemove('A', 'R', "HSI", kTime, page).status, ERecordSend::kSent);
  const auto eight = Page("9", "10", "8.75", "9.5", "300", "2850", "12");
  EXPECT_EQ(w.requests.SendAddOrRemove('A', 'W', "HSI", kTime, eight).status, ERecordSend::kSent);
  ASSERT_EQ(w.framer.sent.size(), 3u);
  EXPECT_EQ(w.framer.sent[0].second,
            "RHAD;HSI       "
            "1700000000"
            "0000000000"
            "0000000000"
            "0000000000"
            "0000000095"
            "0000000300"
            "0000002850"
            "10");
  EXPECT_EQ(w.framer.sent[1].second,
            "RHAARHSI       "
            "1700000000"
            "0000000000"
            "0000000000"
            "0000000000"
            "0000000095"
            "0000000300"
            "0000002850"
            "10");
  // 'W' takes eight numbers, so no zeros come first. The codes are 0, 0, 2 and 1 for 9, 10, 8.75
  // and 9.5, then 0 for the amounts.
  EXPECT_EQ(w.framer.sent[2].second,
            "RHAAWHSI       1700000000"
            "0000000009"
            "0000000010"
            "0000000875"
            "0000000095"
            "0000000300"
            "0000002850"
            "0000000012"
            "00210");
}

TEST(ChartRecord, ClearCacheSendsPaddedSymbol) {
  RecordWire w;
  // The symbol is padded to ten characters in all, so its two trailing spaces add nothing to the
  // length.
  EXPECT_EQ(w.requests.SendClearCache("00700  ").status, ERecordSend::kSent);
  ASSERT_EQ(w.framer.sent.size(), 1u);
  EXPECT_EQ(w.framer.sent[0], (std::pair<uint16_t, std::string>{0, "RHCE00700     "}));
}

TEST(ChartRecord, WeightFailuresSendNothingAndListTheTexts) {
  struct Case {
    const char* name;
    char period;
    bool change;
    CChartRecordValues page;
    const char* message;
  };
  // 3000000000 forces the amounts into thousands. 5000000000 survives that as 5000000 and a real 0
  // stays 0, but a figure that would turn into 0 stops the record. The message quotes the typed
  // texts: a change of a daily bar lists the prices too, a removal only the amounts, without open
  // interest for 'T'.
  const Case cases[] = {
      // 0.5 becomes 0 in thousands: lost.
      {"interest lost", 'D', false, Page("1", "1", "1", "1", "3000000000", "5000000000", "0.5"),
       "Can NOT adjust Weight! Vol = 3000000000 ; T.over= 5000000000 ; O.Inst = 0.5"},
      // 12 in thousands is 0.
      {"turnover lost", 'D', true, Page("1", "2", "0.5", "1.5", "3000000000", "12", "0"),
       "Can NOT adjust Weight! Open = 1 ; High = 2 ; Low = 0.5 ; Close = 1.5 ; Vol = 3000000000 ; T.over= 12 ; "
       "O.inst = 0"},
      // A figure that is no number must not reach the server as 0.
      {"not a number", 'H', false, Page("1", "1", "1", "1", "abc", "5", "0"),
       "Can NOT adjust Weight! Vol = abc ; T.over= 5 ; O.Inst = 0"},
      {"seven, removal", 'T', false, Page("", "", "", "1", "3000000000", "7", ""),
       "Can NOT adjust Weight! Vol = 3000000000 ; T.over= 7"},
  };
  for (const Case& c : cases) {
    RecordWire w;
    const auto r = c.change ? w.requests.SendChange(c.period, "00005", kTime, c.page, "1", "1", "1")
                            : w.requests.SendAddOrRemove('D', c.period, "00005", kTime, c.page);
    EXPECT_EQ(r.status, ERecordSend::kWeightMismatch) << c.name;
    EXPECT_EQ(r.message, c.message) << c.name;
    EXPECT_TRUE(w.framer.sent.empty()) << c.name;
  }
}

// The old figures share the scale of the new ones, so one that was not typed on the page can stop
// the send. The message therefore lists both triples.
TEST(ChartRecord, SevenNumberChangeFailureNamesNewAndOldTexts) {
  RecordWire w;
  // The old turnover needs thousands; the new turnover 1 would become 0.
  const auto r =
      w.requests.SendChange('R', "00005", kTime, Page("", "", "", "2.5", "10", "1", ""), "2.4", "5", "3000000000");
  EXPECT_EQ(r.status, ERecordSend::kWeightMismatch);
  EXPECT_EQ(r.message,
            "Can NOT adjust Weight! NewPrice = 2.5 ; Vol = 10 ; T.over= 1 ; OldPrice = 2.4 ; OldVol = 5 ; "
            "OldTurnover = 3000000000");
  EXPECT_TRUE(w.framer.sent.empty());
}

TEST(ChartRecord, TypedSymbolsAreCheckedBeforeTheWire) {
  // In turn: empty, blanks only, a space inside, a control character, eleven characters, DEL, a
  // tab and bytes outside ASCII. The symbol has a fixed field of ten, so a longer one would shift
  // the fields behind it.
  const char* bad[] = {"", "   ", "AB CD", "ABC\x01", "ABCDEFGHIJK", "A\x7f", "A\tB", "\xe4\xb8\xad"};
  for (const char* symbol : bad) {
    RecordWire w;
    EXPECT_FALSE(IsValidRecordSymbol(symbol)) << symbol;
    EXPECT_EQ(w.requests.SendClearCache(symbol).status, ERecordSend::kBadSymbol) << symbol;
    EXPECT_EQ(w.requests.SendAddOrRemove('A', 'D', symbol, kTime, Page("1", "1", "1", "1", "1", "1", "1")).status,
              ERecordSend::kBadSymbol);
    EXPECT_EQ(w.requests.SendChange('T', symbol, kTime, Page("1", "1", "1", "1", "1", "1", "1"), "1", "1", "1").status,
              ERecordSend::kBadSymbol);
    EXPECT_TRUE(w.framer.sent.empty()) << symbol;
  }
  EXPECT_TRUE(IsValidRecordSymbol("ABCDEFGHIJ"));
  EXPECT_TRUE(IsValidRecordSymbol("00005     "));
}

TEST(ChartRecord, WithoutSessionNothingIsSent) {
  // The symbols below are valid, so the status comes from the absent session.
  CChartRecordRequests requests(nullptr);
  EXPECT_EQ(requests.SendClearCache("00005").status, ERecordSend::kNotSent);
  EXPECT_EQ(requests.SendAddOrRemove('X', 'D', "00005", kTime, Page("1", "1", "1", "1", "1", "1", "1")).status,
            ERecordSend::kNotSent);
}

TEST(ChartRecord, DataEditRightIsPositionFour) {
  // Positions count from 0, so a string of four characters is too short to grant the right.
  EXPECT_TRUE(HasDataEditRight("00001000"));
  EXPECT_TRUE(HasDataEditRight("00001"));
  EXPECT_FALSE(HasDataEditRight("11110111"));
  EXPECT_FALSE(HasDataEditRight("0000"));
  EXPECT_FALSE(HasDataEditRight(""));
}

TEST(ChartRecord, PageShowsPricesWithDecimalsAndTrimmedAmounts) {
  // The constructor takes close before high and low, then total volume, total turnover, own
  // volume, own turnover and open interest. Page takes open, high, low, close instead.
  const CPriceBar bar(CTimeKey(2026, 3, 4, 10, 30, 0), 10.5, 10.75, 11, 10.25, 1234.5, 100, 50.25, 20, 0);
  const CChartRecordValues v = FillRecordValues(bar, 3);
  EXPECT_EQ(v.open, "10.500");
  EXPECT_EQ(v.close, "10.750");
  EXPECT_EQ(v.high, "11.000");
  EXPECT_EQ(v.low, "10.250");
  EXPECT_EQ(v.totalVolume, "1234.5");
  EXPECT_EQ(v.totalTurnover, "100");
  EXPECT_EQ(v.volume, "50.25");
  EXPECT_EQ(v.turnover, "20");
  EXPECT_EQ(v.openInterest, "0");
}

TEST(ChartRecord, LocalChangeTakesPageOrNothing) {
  CPriceBar bar(CTimeKey(2026, 3, 4, 10, 30, 0), 1, 2, 3, 0.5, 100, 200, 10, 20, 7);
  CChartRecordValues page = FillRecordValues(bar, 2);
  page.open = "1.5";
  page.totalVolume = "150";
  page.volume = "60";
  page.openInterest = "99";  // the open interest is not changed locally
  ASSERT_TRUE(ApplyRecordValues(bar, page));
  EXPECT_DOUBLE_EQ(bar.GetOpen(), 1.5);
  EXPECT_DOUBLE_EQ(bar.GetCumVolume(), 150);
  EXPECT_DOUBLE_EQ(bar.GetVolume(), 60);
  EXPECT_DOUBLE_EQ(bar.GetInterest(), 7);

  CChartRecordValues bad = page;
  bad.open = "9";
  // One bad text refuses the whole page: the valid open of 9 is not taken either, and the bar
  // keeps 1.5.
  bad.turnover = "12x";
  EXPECT_FALSE(ApplyRecordValues(bar, bad));
  EXPECT_DOUBLE_EQ(bar.GetOpen(), 1.5);
  EXPECT_DOUBLE_EQ(bar.GetTurnover(), 20);
}

}  // namespace CV_TEST_NS
