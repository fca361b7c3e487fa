/*
 * Runs the change, remove, add, clear-cache and filter commands on a view with four daily bars,
 * with fakes for the dialogs and the network. A command takes a bar reference; the host fake lets
 * the test's edit hook type into the page and stores what was shown or asked, while the framer
 * keeps what was sent. Tests set loggedIn, flags, pageOk and answer before a command, then check
 * the bars, the stored texts and the exact bytes.
 */
#include "chart/chart_record_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart_view.h"
#include "chart_test_util.h"
#include "link/session/quote_session.h"
#include "record_test_util.h"
#include "support/chart_host_fake.h"
#include "support/chart_record_host_fake.h"

namespace CV_TEST_NS {

using charttest::MakeSeries;
using recordtest::RecordingFramer;

// Calendar times are local; the fixtures are written for UTC.
class UtcZone {
 public:
  UtcZone() {
    const char* tz = std::getenv("TZ");
    // Copied before setenv runs, which may invalidate the pointer from getenv. m_had tells an
    // unset TZ from an empty one.
    if (tz) m_saved = tz, m_had = true;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  ~UtcZone() {
    if (m_had)
      setenv("TZ", m_saved.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string m_saved;
  bool m_had = false;
};

struct ChartRecordCommands : ::testing::Test {
  // Declared first, so UTC holds before the other members are built and until they are destroyed.
  UtcZone zone;
  RecordingFramer framer;
  CQuoteSession session{&framer};
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  testsupport::ChartRecordHostFake recordHost;
  CViewRecordBars bars{view};
  CChartRecordCommands commands{bars, &session, recordHost};
  bool loggedIn = true;
  // The fifth character is the data edit right, granted here by default.
  std::string flags = "00001000";
  std::vector<CChartRecordPageRequest> pages;
  std::function<void(CChartRecordPageRequest&)> edit;
  bool pageOk = true;
  bool answer = true;
  std::vector<std::string> questions, messages;
  // A filterSetting of -1 means that the filter hook has not run.
  int cleared = 0, redraws = 0, filterSetting = -1;

  void SetUp() override {
    // Each row gives open, close, high, low, then running and own volume, then running and own
    // turnover: 300 + 700 makes the 1000 of the 14th. The 15th is flat with no volume of its own,
    // so it is the bar the filter takes out.
    auto series = MakeSeries(kPeriodDaily, {{CTimeKey(2023, 3, 13), 9, 9.5, 10, 8.75, 300, 300, 2850, 2850},
                                            {CTimeKey(2023, 3, 14, 9, 5, 0), 10, 10.5, 11, 10, 1000, 700, 9000, 6150},
                                            {CTimeKey(2023, 3, 15), 10.5, 10.5, 10.5, 10.5, 1000, 0, 9000, 0},
                                            {CTimeKey(2023, 3, 16), 10.5, 11, 11.5, 10.25, 1200, 200, 11000, 2000}});
    series->SetSymbol("00005");
    series->SetDecimals(2);
    view.SetSeries(0, std::move(series));
    hosts.Attach(view);
    // Adds up the rescale arguments, so a redraw asked for with 0 does not count.
    hosts.redraw = [this](int rescale) { redraws += rescale; };
    auto& h = recordHost;
    h.isLoggedIn = [this] { return loggedIn; };
    h.accessFlags = [this] { return flags; };
    h.runRecordPage = [this](CChartRecordPageRequest& page) {
      // The edit comes before the copy, so pages holds the figures as typed.
      if (edit) edit(page);
      pages.push_back(page);
      return pageOk;
    };
    h.askYesNo = [this](const std::string& text) {
      questions.push_back(text);
      return answer;
    };
    h.showMessage = [this](const std::string& text) { messages.push_back(text); };
    h.clearBarHighlight = [this] { ++cleared; };
    h.setFilterRecord = [this](bool hide) { filterSetting = hide ? 1 : 0; };
  }
  CPriceSeries& Series() { return *view.GetSeries(0); }
  static CChartBarHighlightRef At(int32_t bar) { return {true, 0, bar}; }
};

TEST_F(ChartRecordCommands, ChangeAppliesLocallyAndSendsTheNewBar) {
  ASSERT_EQ(Series().GetPeriodCode(), 'D');
  edit = [](CChartRecordPageRequest& page) {
    page.values.close = "10.75";
    page.values.totalVolume = "1234.5";
    page.values.totalTurnover = "100";
    page.values.openInterest = "0";
    page.values.alsoChangeServer = true;
  };
  commands.OnChangeRecord(At(1));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].action, 'M');
  EXPECT_EQ(pages[0].caption, "Change Record Value");
  EXPECT_EQ(pages[0].calendarTime, 1678784700);  // 2023-03-14 09:05:00 UTC
  EXPECT_DOUBLE_EQ(Series().GetBarAt(1)->GetClose(), 10.75);
  EXPECT_DOUBLE_EQ(Series().GetBarAt(1)->GetCumVolume(), 1234.5);
  EXPECT_EQ(redraws, 1);
  EXPECT_GE(cleared, 1);
  ASSERT_EQ(framer.sent.size(), 1u);
  // After the padded symbol and the time come open, high, low, close, total volume, total turnover
  // and open interest, ten digits each. The last five digits are scale codes, one per price and
  // one shared by the three amounts. An open of 10 goes as 1000 with '2'; 1234.5 goes as 12345
  // with '1', which makes the turnover of 100 into 1000.
  EXPECT_EQ(framer.sent[0].second,
            "RHAMD00005     "
            "1678784700"
            "0000001000"
            "0000001100"
            "0000001000"
            "0000001075"
            "0000012345"
            "0000001000"
            "0000000000"
            "22221");
}

TEST_F(ChartRecordCommands, PerChangeSeriesSendsNewThenShownValues) {
  auto ticks = MakeSeries(kPeriodPerChange,
                          {{CTimeKey(2023, 3, 14, 9, 5, 0), 10.25, 10.25, 10.25, 10.25, 100, 100, 1025.5, 1025.5}});
  ticks->SetSymbol("HSI");
  ticks->SetDecimals(2);
  view.SetSeries(0, std::move(ticks));
  ASSERT_EQ(Series().GetPeriodCode(), 'T');
  edit = [](CChartRecordPageRequest& page) {
    page.values.close = "10.5";
    page.values.totalVolume = "200";
    page.values.totalTurnover = "2100";
    page.values.alsoChangeServer = true;
  };
  commands.OnChangeRecord(At(0));
  // The old figures are the page's texts as shown: "10.25", "100", "1025.5".
  ASSERT_EQ(framer.sent.size(), 1u);
  // The prices share one code and the amounts the other: 10.5 goes as 1050 to match 10.25, and 200
  // as 2000 because the old turnover of 1025.5 needs one decimal.
  EXPECT_EQ(framer.sent[0].second,
            "RHAMTHSI       "
            "1678784700"
            "0000001050"
            "0000002000"
            "0000021000"
            "0000001025"
            "0000001000"
            "0000010255"
            "21");
}

TEST_F(ChartRecordCommands, ChangeWithoutRightLoginOrTickStaysLocal) {
  edit = [](CChartRecordPageRequest& page) {
    page.values.close = "10.6";
    page.values.alsoChangeServer = true;
  };
  // Every flag except the fifth is set, and none of them stands in for it.
  flags = "11110111";
  commands.OnChangeRecord(At(1));
  flags = "00001000";
  loggedIn = false;
  commands.OnChangeRecord(At(1));
  loggedIn = true;
  edit = [](CChartRecordPageRequest& page) { page.values.close = "10.7"; };
  commands.OnChangeRecord(At(1));
  EXPECT_DOUBLE_EQ(Series().GetBarAt(1)->GetClose(), 10.7);
  EXPECT_TRUE(framer.sent.empty());
}

TEST_F(ChartRecordCommands, CancelledOrMistypedChangeLeavesTheBar) {
  pageOk = false;
  edit = [](CChartRecordPageRequest& page) { page.values.close = "99"; };
  commands.OnChangeRecord(At(1));
  pageOk = true;
  edit = [](CChartRecordPageRequest& page) {
    page.values.close = "99";
    // The last character is a letter, so the high is no number. The page is refused as a whole,
    // and the valid close of 99 is dropped with it.
    page.values.high = "1l";
    page.values.alsoChangeServer = true;
  };
  commands.OnChangeRecord(At(1));
  EXPECT_DOUBLE_EQ(Series().GetBarAt(1)->GetClose(), 10.5);
  EXPECT_DOUBLE_EQ(Series().GetBarAt(1)->GetHigh(), 11);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_TRUE(framer.sent.empty());
}

TEST_F(ChartRecordCommands, RemoveWithoutRightAsksAndRemovesOnlyLocally) {
  // Too short to have a fifth character, so the right is missing and a yes/no question replaces
  // the page.
  flags = "0000";
  commands.OnRemoveRecord(At(1));
  ASSERT_EQ(questions.size(), 1u);
  // Volume and turnover are the running totals, 1000 and 9000, not the bar's own 700 and 6150.
  EXPECT_EQ(questions[0],
            "Remove the record?\nDate: 09:05 AM, Tuesday, 14/03, 2023\nName: 00005\nOpen: 10.000\nClose: 10.500\n"
            "High: 11.000\nLow: 10.000\nVolume: 1000\nTurnover: 9000");
  EXPECT_TRUE(pages.empty());
  ASSERT_EQ(Series().GetBarCount(), 3);
  EXPECT_EQ(Series().GetBarAt(1)->GetTime().day, 15);
  EXPECT_TRUE(framer.sent.empty());

  answer = false;
  commands.OnRemoveRecord(At(1));
  EXPECT_EQ(Series().GetBarCount(), 3);
}

TEST_F(ChartRecordCommands, RemoveWithRightRemovesThenReportsAWeightFailure) {
  edit = [](CChartRecordPageRequest& page) {
    // 3000000000 has to go in thousands, and the amounts share one code, so a turnover of 12 would
    // become 0. The send is refused, but the bar has left the local series and stays out.
    page.values.totalVolume = "3000000000";
    page.values.totalTurnover = "12";
    page.values.alsoChangeServer = true;
  };
  commands.OnRemoveRecord(At(1));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].action, 'D');
  EXPECT_EQ(Series().GetBarCount(), 3);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Can NOT adjust Weight! Vol = 3000000000 ; T.over= 12 ; O.Inst = 0");
  EXPECT_TRUE(framer.sent.empty());
}

TEST_F(ChartRecordCommands, AddSendsWithoutLocalChange) {
  edit = [](CChartRecordPageRequest& page) { page.values.openInterest = "5"; };
  commands.OnAddRecord(At(0));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].caption, "Add a Record to Server");
  EXPECT_EQ(Series().GetBarCount(), 4);
  ASSERT_EQ(framer.sent.size(), 1u);
  // 1678665600 is midnight UTC on 2023-03-13, the time of bar 0. The low of 8.75 goes as 875 with
  // '2', and the whole amounts 300, 2850 and 5 share '0'.
  EXPECT_EQ(framer.sent[0].second,
            "RHAAD00005     "
            "1678665600"
            "0000000900"
            "0000001000"
            "0000000875"
            "0000000950"
            "0000000300"
            "0000002850"
            "0000000005"
            "22220");

  flags = "0";
  commands.OnAddRecord(At(0));
  EXPECT_EQ(pages.size(), 1u);
}

TEST_F(ChartRecordCommands, ClearCacheAsksThenSendsRhc) {
  answer = false;
  commands.OnClearServerCache(At(0));
  answer = true;
  loggedIn = false;
  commands.OnClearServerCache(At(0));
  loggedIn = true;
  commands.OnClearServerCache(At(0));
  // The question is asked even when logged out: three calls ask three times, but only the last,
  // answered yes while logged in, sends.
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[2], "Are you sure to Clear System Historical Cache of 00005     ?");
  ASSERT_EQ(framer.sent.size(), 1u);
  EXPECT_EQ(framer.sent[0], (std::pair<uint16_t, std::string>{0, "RHCE00005     "}));
}

TEST_F(ChartRecordCommands, MenuStatesFollowSeriesAndRight) {
  EXPECT_TRUE(commands.IsServerCommandEnabled());
  flags = "1111";
  EXPECT_FALSE(commands.IsServerCommandEnabled());
  flags = "00001000";
  view.TakeSeries(0);
  EXPECT_FALSE(commands.IsServerCommandEnabled());
  EXPECT_FALSE(commands.IsFilterEnabled());
  commands.OnFilterRecords();  // no series 0: nothing but the highlight
  EXPECT_EQ(filterSetting, -1);
  EXPECT_EQ(cleared, 1);
}

TEST_F(ChartRecordCommands, CommandsNeedAValidHighlight) {
  const CChartBarHighlightRef bad[] = {{false, 0, 1}, {true, -1, 1}, {true, 2, 1}, {true, 0, -1}, {true, 0, 9}};
  for (const auto& h : bad) {
    commands.OnChangeRecord(h);
    commands.OnRemoveRecord(h);
    commands.OnAddRecord(h);
  }
  commands.OnClearServerCache({false, 0, 0});
  EXPECT_TRUE(pages.empty());
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(Series().GetBarCount(), 4);
  // A refused call still clears the highlight: five references times three commands, plus the
  // cache call, make 16.
  EXPECT_EQ(cleared, 16);
}

TEST_F(ChartRecordCommands, FilterTwiceRestoresFlatBarsInPlace) {
  EXPECT_TRUE(commands.IsFilterEnabled());
  EXPECT_FALSE(commands.IsFilterChecked());
  commands.OnFilterRecords();
  EXPECT_TRUE(commands.IsFilterChecked());
  EXPECT_EQ(filterSetting, 1);
  // Without the flat bar the 16th moves from index 3 to 2. The second call puts the 15th back in
  // its old place, not at the end.
  ASSERT_EQ(Series().GetBarCount(), 3);
  EXPECT_EQ(Series().GetBarAt(2)->GetTime().day, 16);
  commands.OnFilterRecords();
  EXPECT_EQ(filterSetting, 0);
  ASSERT_EQ(Series().GetBarCount(), 4);
  EXPECT_EQ(Series().GetBarAt(2)->GetTime().day, 15);
  EXPECT_GE(redraws, 2);  // the axis rebuild repaints as well
}

}  // namespace CV_TEST_NS
