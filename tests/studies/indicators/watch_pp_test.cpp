// Pivotal Point: its levels, the history request it builds, the replies it
// takes through the history manager, its lifetime against late replies, its
// live steps, its file block and its drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_view.h"
#include "history/managers/history_manager.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "store/common/run_state.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_pp.h"
#include "studies/kit/study_kit.h"
#include "support/run_time_state.h"

namespace CV_TEST_NS {

using studykit::AppendRaw;
using studykit::LoadBlock;
using studykit::MakeSeries;
using studykit::Row;
using studykit::StoreBlock;

// R2, R1, PP, S1, S2, R3, S3 written out from the textbook definitions.
std::vector<double> ExpectedLevels(double h, double l, double c) {
  const double p = (h + l + c) / 3;
  // The order has to match the level indexes of CStudyPP, because the checks compare by position.
  // High 110, low 90 and close 100 give p = 100 and a range of 20, hence 120, 110, 100, 90, 80,
  // 140, 60.
  return {p + (h - l), p + p - l, p, p + p - h, p - (h - l), p + (h - l) + (h - l), p - (h - l) - (h - l)};
}

void ExpectLevels(const CStudyPP& study, const std::vector<double>& expected, const std::string& what) {
  for (int n = 0; n < CStudyPP::kLevels; ++n)
    EXPECT_DOUBLE_EQ(study.GetLevel(n).value, expected[static_cast<size_t>(n)]) << what << " level " << n;
}

TEST(PivotalPointLevels, FormulasOfThePreviousPeriod) {
  struct Case {
    double h, l, c;
    std::vector<double> byHand;  // empty: from ExpectedLevels only
  };
  // The first row is worked by hand, so the formulas are not checked merely against
  // ExpectedLevels. In the flat third row the range is 0 and all seven levels fall on the price.
  const Case cases[] = {
      {110, 90, 100, {120, 110, 100, 90, 80, 140, 60}},
      {12.5, 10, 11, {}},
      {1.0, 1.0, 1.0, {1, 1, 1, 1, 1, 1, 1}},
      {2000.25, 1890.5, 1999.75, {}},
  };
  for (const Case& c : cases) {
    const auto levels = CStudyPP::ComputeLevels(c.h, c.l, c.c);
    const std::vector<double> expected = c.byHand.empty() ? ExpectedLevels(c.h, c.l, c.c) : c.byHand;
    for (int n = 0; n < CStudyPP::kLevels; ++n)
      EXPECT_NEAR(levels[static_cast<size_t>(n)], expected[static_cast<size_t>(n)], 1e-9)
          << c.h << "/" << c.l << "/" << c.c << " level " << n;
  }
}

TEST(PivotalPointRequest, KeysOfEachPeriodKind) {
  struct Case {
    int32_t kind;
    CTimeKey now;
    bool built;
    CTimeKey start, end;
    int32_t count;
  };
  const CTimeKey wildDay(2025, 5, 14);  // time parts wildcards
  // A quarter's end key is the first of its last month, and its start key lies three months
  // earlier. May 2025 therefore gives months 0 and 3, with the 0 expected as it stands, while
  // January to March 2025 give months 9 and 12 of 2024. Monthly, weekly and daily share one form:
  // from the same day two years back, with the time parts left as wildcards, up to now, for 2
  // bars.
  const Case cases[] = {
      {CStudyPP::kYearly, {2025, 5, 14, 10, 30, 5}, true, {2024, 1, 1, 0, 0, 0}, {2024, 12, 31, 0, 0, 0}, 12},
      {CStudyPP::kYearly, {2025, 1, 2, 9, 0, 0}, true, {2024, 1, 1, 0, 0, 0}, {2024, 12, 31, 0, 0, 0}, 12},
      {CStudyPP::kQuarterly, {2025, 5, 14, 10, 0, 0}, true, {2025, 0, 1, 0, 0, 0}, {2025, 3, 1, 0, 0, 0}, 3},
      {CStudyPP::kQuarterly, {2025, 4, 1, 10, 0, 0}, true, {2025, 0, 1, 0, 0, 0}, {2025, 3, 1, 0, 0, 0}, 3},
      {CStudyPP::kQuarterly, {2025, 12, 31, 10, 0, 0}, true, {2025, 6, 1, 0, 0, 0}, {2025, 9, 1, 0, 0, 0}, 3},
      {CStudyPP::kQuarterly, {2025, 1, 5, 10, 0, 0}, true, {2024, 9, 1, 0, 0, 0}, {2024, 12, 1, 0, 0, 0}, 3},
      {CStudyPP::kQuarterly, {2025, 3, 31, 10, 0, 0}, true, {2024, 9, 1, 0, 0, 0}, {2024, 12, 1, 0, 0, 0}, 3},
      {CStudyPP::kMonthly, {2025, 5, 14, 10, 30, 5}, true, {2023, 5, 14}, {2025, 5, 14, 10, 30, 5}, 2},
      {CStudyPP::kWeekly, {2025, 5, 14, 10, 30, 5}, true, {2023, 5, 14}, {2025, 5, 14, 10, 30, 5}, 2},
      {CStudyPP::kDaily, {2025, 5, 14, 10, 30, 5}, true, {2023, 5, 14}, {2025, 5, 14, 10, 30, 5}, 2},
      {5, {2025, 5, 14, 10, 30, 5}, false, {}, {}, 0},
      {-1, {2025, 5, 14, 10, 30, 5}, false, {}, {}, 0},
      // Before the first server time message every part is a wildcard.
      {CStudyPP::kDaily, CTimeKey(), false, {}, {}, 0},
      {CStudyPP::kYearly, CTimeKey(), false, {}, {}, 0},
      {CStudyPP::kDaily, wildDay, false, {}, {}, 0},
  };
  for (const Case& c : cases) {
    CTimeKey start;
    CTimeKey end;
    // A value that no row expects, so a build that reports success without setting the count
    // fails.
    int32_t count = -7;
    const bool built = CStudyPP::BuildRequestKeys(c.kind, c.now, start, end, count);
    const std::string what = "kind " + std::to_string(c.kind) + " at " + std::to_string(c.now.GetYear()) + "-" +
                             std::to_string(c.now.GetMonth());
    ASSERT_EQ(built, c.built) << what;
    // The keys and the count are checked for built requests alone; a refusal promises nothing
    // about them.
    if (!built) continue;
    EXPECT_EQ(start, c.start) << what;
    EXPECT_EQ(end, c.end) << what;
    EXPECT_EQ(count, c.count) << what;
  }
}

TEST(PivotalPointRequest, SymbolTextsThatMayGoOnTheWire) {
  // The limit is 32 bytes: 32 pass and 33 do not. Bytes above 0x7F pass, while an empty text,
  // blanks, control characters and the separators listed here are refused. The row with the zero
  // byte gives its length of 4, since a plain C string would end at the zero, and its literal is
  // split so that the 5 is not read as part of the octal escape.
  const std::pair<std::string, bool> cases[] = {
      {"0005", true},
      {"HSI.F", true},
      {"\xA4\xA4\xB0\xEA", true},
      {"", false},
      {"00 05", false},
      {"0005,RQ", false},
      {"00#5", false},
      {std::string("00\0"
                   "5",
                   4),
       false},
      {"a|b", false},
      {"x;y", false},
      {"\t05", false},
      {std::string(33, 'A'), false},
      {std::string(32, 'A'), true},
  };
  for (const auto& [symbol, ok] : cases) EXPECT_EQ(CStudyPP::IsRequestableSymbol(symbol), ok) << symbol;
}

// ---- against the history manager ----

// A manager whose requests go nowhere: the test plays the server.
class CapturingHistoryManager : public CHistoryManager {
 public:
  // Holds copies of what was asked, so a test can still look at a request after the manager has
  // let go of it.
  struct Sent {
    std::string symbol;
    int32_t periodType;
    int32_t count;
    std::string fieldSet;
    uint16_t id;
  };
  // Records the call and delivers nothing, so the request stays outstanding until the test
  // completes it, fails it or the study withdraws it.
  int SendRequest(const CPriceSeries& series, int32_t count, const std::string& fieldSet, uint16_t id) override {
    sent.push_back({series.GetSymbol(), series.GetPeriod().GetType(), count, fieldSet, id});
    return 1;
  }
  std::vector<Sent> sent;
};

class PivotalPointHistory : public ::testing::Test {
 protected:
  // Puts in place everything a request needs: managers ready, a known server time and a registered
  // history manager. Tests then take one of these away to see the effect. The id counter is reset
  // so that ids do not depend on the tests run before.
  void SetUp() override {
    runTime.dataManagersReady = true;
    runTime.serverClock.userTime = CTimeKey(2025, 5, 14, 10, 30, 0);
    SetHistoryRequestIdCounterForTesting(0);
    SetHistoryManager(&manager);
  }
  // Runs before the fixture's members are destroyed, so the global pointer does not outlive the
  // manager it points to.
  void TearDown() override { SetHistoryManager(nullptr); }

  // The series a weekly chart of `symbol` shows (the study never takes its
  // levels from it unless chart and kind are both daily).
  static std::unique_ptr<CPriceSeries> ChartSeries(const std::string& symbol, int32_t periodType) {
    auto series = MakeSeries({{10, 11, 9, 10}, {10, 12, 8, 11}, {11, 13, 10, 12}}, periodType);
    series->SetSymbol(symbol);
    return series;
  }

  // Fills the reply of the last request with the rows and completes it.
  void Reply(const std::vector<Row>& rows) {
    // A failed ASSERT here leaves Reply but not the calling test, which goes on to its own checks.
    ASSERT_FALSE(manager.sent.empty());
    const uint16_t id = manager.sent.back().id;
    const CHistoryRequest* request = manager.FindRequest(id);
    ASSERT_NE(request, nullptr);
    // Gives the bars the period type of the request, not that of the chart.
    auto bars = MakeSeries(rows, request->GetPeriod().GetType());
    for (int32_t n = 0; n < bars->GetBarCount(); ++n)
      request->GetSeries()->AddBar(std::make_unique<CPriceBar>(*bars->PeekBar(n)));
    // Must come after the bars are in, because completing is what hands the series to the study.
    // It also takes the request out of the manager, so the request pointer is not used after it.
    manager.CompleteRequest(id);
  }

  testsupport::ScopedRunTimeState runTime;
  CapturingHistoryManager manager;
};

TEST_F(PivotalPointHistory, EachKindAsksForItsBarsAndTakesItsPeriodFromTheReply) {
  struct Case {
    int32_t kind;
    int32_t count;
    std::vector<Row> reply;
    double h, l, c;
  };
  // In the yearly row the highs 12, 15 and 14.5 give 15, the lows 9, 10 and 8.5 give 8.5, and the
  // last close is 13. In the monthly row the newer bar reaches 130 and 70, but the older bar's
  // 110, 90 and 100 count.
  const Case cases[] = {
      // The year and the quarter: highest high, lowest low, last close.
      {CStudyPP::kYearly, 12, {{10, 12, 9, 11}, {11, 15, 10, 14}, {14, 14.5, 8.5, 13}}, 15, 8.5, 13},
      {CStudyPP::kQuarterly, 3, {{100, 105, 95, 101}, {101, 110, 99, 108}, {108, 109, 90, 100}}, 110, 90, 100},
      // The shorter kinds: the older of the two bars is the previous period.
      {CStudyPP::kMonthly, 2, {{100, 110, 90, 100}, {100, 130, 70, 125}}, 110, 90, 100},
      {CStudyPP::kWeekly, 2, {{50, 52.5, 48.25, 51}, {51, 60, 40, 55}}, 52.5, 48.25, 51},
      {CStudyPP::kDaily, 2, {{7, 8, 6, 7.5}, {7.5, 9, 7, 8}}, 8, 6, 7.5},
      // A reply of one bar still names the period.
      {CStudyPP::kDaily, 2, {{7, 8, 6, 7.5}}, 8, 6, 7.5},
  };
  for (const Case& c : cases) {
    // The chart is weekly for every row, so the daily kind has to ask too instead of reading the
    // chart's own bars.
    auto series = ChartSeries("0005", kPeriodWeekly);
    CStudyPP study(nullptr, series.get(), 0, c.kind, 0, 0, 5, 1, 0);
    manager.sent.clear();
    study.SetStudyData();
    ASSERT_EQ(manager.sent.size(), 1u) << c.kind;
    EXPECT_EQ(manager.sent[0].symbol, "0005");
    EXPECT_EQ(manager.sent[0].periodType, c.kind);
    EXPECT_EQ(manager.sent[0].count, c.count);
    EXPECT_EQ(manager.sent[0].fieldSet, "OHLC");
    Reply(c.reply);
    // The reply's rescale asks for nothing more.
    EXPECT_EQ(manager.sent.size(), 1u);
    EXPECT_EQ(manager.GetOutstandingCount(), 0);
    EXPECT_EQ(study.GetPrevHigh(), c.h) << c.kind;
    EXPECT_EQ(study.GetPrevLow(), c.l) << c.kind;
    EXPECT_EQ(study.GetPrevClose(), c.c) << c.kind;
    ExpectLevels(study, ExpectedLevels(c.h, c.l, c.c), "kind " + std::to_string(c.kind));
  }
}

TEST_F(PivotalPointHistory, NoRequestWhenItCannotBeMade) {
  struct Case {
    const char* what;
    std::string symbol;
    bool ready;
    CTimeKey now;
    bool withManager;
    int32_t kind;
  };
  const CTimeKey now(2025, 5, 14, 10, 30, 0);
  // Each row spoils one condition and leaves the others good, so a request that slips through
  // points to the check that let it pass.
  const Case cases[] = {
      {"offline", "0005", false, now, true, CStudyPP::kWeekly},
      {"no server time yet", "0005", true, CTimeKey(), true, CStudyPP::kWeekly},
      {"empty symbol", "", true, now, true, CStudyPP::kWeekly},
      {"symbol with a space", "00 5", true, now, true, CStudyPP::kWeekly},
      {"no history manager", "0005", true, now, false, CStudyPP::kWeekly},
      {"negative kind from a file", "0005", true, now, true, -2},
  };
  for (const Case& c : cases) {
    // All of these are set anew for each row, since the row before may have switched one off.
    runTime.dataManagersReady = c.ready;
    runTime.serverClock.userTime = c.now;
    SetHistoryManager(c.withManager ? &manager : nullptr);
    manager.sent.clear();
    auto series = ChartSeries(c.symbol, kPeriodWeekly);
    CStudyPP study(nullptr, series.get(), 0, c.kind, 0, 0, 5, 0, 0);
    study.SetStudyData();
    EXPECT_TRUE(manager.sent.empty()) << c.what;
    EXPECT_EQ(manager.GetOutstandingCount(), 0) << c.what;
    EXPECT_EQ(study.GetLevel(CStudyPP::kPP).value, 0.0) << c.what;
  }
}

TEST_F(PivotalPointHistory, TheRequestWaitsForTheServerTime) {
  runTime.serverClock.userTime = CTimeKey();
  auto series = ChartSeries("0005", kPeriodWeekly);
  CStudyPP study(nullptr, series.get(), 0, CStudyPP::kQuarterly, 0, 0, 5, 0, 0);
  study.SetStudyData();
  EXPECT_TRUE(manager.sent.empty());
  EXPECT_TRUE(study.IsWaitingForServerTime());
  // A live step tries again while the study waits; with the clock still all wildcards it must send
  // nothing and keep waiting.
  study.UpdateLastBar();
  EXPECT_TRUE(manager.sent.empty());
  // The first server time message: the next live step asks, once.
  runTime.serverClock.userTime = CTimeKey(2025, 2, 3, 9, 15, 0);
  study.UpdateLastBar();
  ASSERT_EQ(manager.sent.size(), 1u);
  // On 3 February 2025 the previous quarter is the last one of 2024, so its end key is in month
  // 12. The keys come from the time at which the request is sent, not from the first attempt.
  EXPECT_EQ(manager.FindRequest(manager.sent[0].id)->GetEndKey(), CTimeKey(2024, 12, 1, 0, 0, 0));
  EXPECT_FALSE(study.IsWaitingForServerTime());
  CPriceBar bar(*series->PeekBar(2));
  study.AddBar(bar, 3);
  study.UpdateLastBar();
  // No reply has come yet, but the pending request is enough: further live steps must not send a
  // second one.
  EXPECT_EQ(manager.sent.size(), 1u);
  Reply({{100, 105, 95, 101}, {101, 110, 99, 108}, {108, 109, 90, 100}});
  ExpectLevels(study, ExpectedLevels(110, 90, 100), "quarter after the wait");
}

TEST_F(PivotalPointHistory, AKindAboveDailyFromAFileIsAskedAsDaily) {
  auto series = ChartSeries("0005", kPeriodWeekly);
  CStudyPP study(nullptr, series.get(), 0, 9, 0, 0, 5, 0, 0);
  study.SetStudyData();
  // BuildRequestKeys refuses a kind such as 5, so the study has to bring 9 down to daily before it
  // builds the keys. A negative kind is not mended this way and sends nothing.
  ASSERT_EQ(manager.sent.size(), 1u);
  EXPECT_EQ(manager.sent[0].periodType, CStudyPP::kDaily);
  EXPECT_EQ(study.GetPeriodKind(), CStudyPP::kDaily);
}

TEST_F(PivotalPointHistory, AFailedRequestChangesNothing) {
  auto series = ChartSeries("0005", kPeriodWeekly);
  CStudyPP study(nullptr, series.get(), 0, CStudyPP::kWeekly, 0, 0, 5, 0, 0);
  study.SetStudyData();
  // Gives the study known levels first, so the failure and the empty reply below have something
  // they could wrongly erase.
  Reply({{100, 110, 90, 100}, {1, 2, 0.5, 1}});
  manager.sent.clear();
  // The same symbol asks again on a full computation, while the levels already received stay in
  // place.
  study.SetStudyData();
  ASSERT_EQ(manager.sent.size(), 1u);
  manager.FailRequest(manager.sent[0].id, 2);
  ExpectLevels(study, ExpectedLevels(110, 90, 100), "after a failure");
  // An empty reply neither.
  study.SetStudyData();
  // Completes normally but without bars, so there is no previous period to read and the old levels
  // stay.
  Reply({});
  ExpectLevels(study, ExpectedLevels(110, 90, 100), "after an empty reply");
}

TEST_F(PivotalPointHistory, AStudyDeletedWithARequestInFlightIsNeverReached) {
  auto series = ChartSeries("0005", kPeriodWeekly);
  auto study = std::make_unique<CStudyPP>(nullptr, series.get(), 0, CStudyPP::kWeekly, 0, 0, 5, 0, 0);
  study->SetStudyData();
  ASSERT_EQ(manager.sent.size(), 1u);
  const uint16_t id = manager.sent[0].id;
  EXPECT_EQ(manager.GetOutstandingCount(), 1);
  study.reset();
  // The request went with the study; a late reply finds nobody.
  EXPECT_EQ(manager.GetOutstandingCount(), 0);
  // The manager no longer knows this id: the line is turned down, and the two calls after it must
  // pass without reaching the deleted study.
  EXPECT_FALSE(manager.AddReplyLine(id, "anything"));
  manager.CompleteRequest(id);
  manager.FailRequest(id, 3);
}

TEST_F(PivotalPointHistory, AReplyThatOutlivesItsManagerSwitchStaysSilent) {
  // A new connection's manager never held the study's request: the old one
  // still delivers after the study is gone, and the watcher must stay silent.
  auto series = ChartSeries("0005", kPeriodWeekly);
  auto study = std::make_unique<CStudyPP>(nullptr, series.get(), 0, CStudyPP::kWeekly, 0, 0, 5, 0, 0);
  study->SetStudyData();
  ASSERT_EQ(manager.sent.size(), 1u);
  CapturingHistoryManager next;
  // From here the study's destructor looks for its request in the new manager, so the old one
  // still holds it, which the count of 1 below confirms.
  SetHistoryManager(&next);
  study.reset();
  EXPECT_EQ(manager.GetOutstandingCount(), 1);
  // Reply works on the fixture's manager directly, whichever manager is registered, and so plays
  // the late delivery of the old connection.
  Reply({{100, 110, 90, 100}, {1, 2, 0.5, 1}});
  EXPECT_EQ(manager.GetOutstandingCount(), 0);
  // Points the global away from the local manager before that goes out of scope.
  SetHistoryManager(&manager);
}

TEST_F(PivotalPointHistory, OnlyTheNewestRequestCounts) {
  auto series = ChartSeries("0005", kPeriodWeekly);
  CStudyPP study(nullptr, series.get(), 0, CStudyPP::kWeekly, 0, 0, 5, 0, 0);
  study.SetStudyData();
  const uint16_t first = manager.sent.back().id;
  series->SetSymbol("0006");
  // Withdraws the request for the old symbol before it sends the new one, so at most one request
  // can deliver to the study.
  study.SetStudyData();
  ASSERT_EQ(manager.sent.size(), 2u);
  EXPECT_EQ(manager.sent[1].symbol, "0006");
  EXPECT_NE(manager.sent[1].id, first);
  // The first symbol's reply cannot land any more.
  EXPECT_EQ(manager.FindRequest(first), nullptr);
  // Answers the request sent last, which is the one for the second symbol; its older bar supplies
  // 22, 18 and 21.
  Reply({{20, 22, 18, 21}, {21, 25, 15, 20}});
  ExpectLevels(study, ExpectedLevels(22, 18, 21), "second symbol");
}

// ---- the daily chart with the daily kind ----

std::vector<Row> VariedDays(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double base = 100 + 7 * std::sin(i * 0.7) + i * 0.25;
    // The high lies 1.5 to 3.5 above the base and the low 1.25 or 2.25 below, while the close
    // stays within 0.5 of it. Open and close are thus always inside the bar's range. Day 0 is 100,
    // 101.5, 98.75, 100.5.
    rows.push_back({base, base + 1.5 + (i % 3), base - 1.25 - (i % 2), base + 0.5 * std::cos(i)});
  }
  return rows;
}

TEST(PivotalPointDaily, TakesTheDayBeforeTheNewestWithoutARequest) {
  testsupport::ScopedRunTimeState runTime;
  // Everything a request needs is present, so the empty list at the end shows that none was
  // wanted, not that none could be made.
  runTime.dataManagersReady = true;
  runTime.serverClock.userTime = CTimeKey(2025, 5, 14, 10, 30, 0);
  CapturingHistoryManager manager;
  SetHistoryManager(&manager);
  const std::vector<Row> rows = VariedDays(6);
  for (int count : {0, 1, 2, 6}) {
    auto series = MakeSeries(std::vector<Row>(rows.begin(), rows.begin() + count));
    series->SetSymbol("0005");
    CStudyPP study(nullptr, series.get(), 0, CStudyPP::kDaily, 0, 0, 5, 0, 0);
    study.SetStudyData();
    if (count < 2) {
      EXPECT_EQ(study.GetLevel(CStudyPP::kPP).value, 0.0) << count;
      // With 0 or 1 bars there is no day before the newest: the levels stay 0 and the previous
      // high keeps its no-price mark.
      EXPECT_EQ(study.GetPrevHigh(), CStudyPP::kNoPrice) << count;
    } else {
      // The newest bar is still forming, so the one before it counts: 6 bars use rows[4].
      const Row& day = rows[static_cast<size_t>(count - 2)];
      ExpectLevels(study, ExpectedLevels(day.high, day.low, day.close), std::to_string(count) + " bars");
    }
  }
  EXPECT_TRUE(manager.sent.empty());
  // The manager is local to this test, so it has to be unregistered before it is destroyed.
  SetHistoryManager(nullptr);
}

TEST(PivotalPointDaily, LiveStepsEqualARecompute) {
  const std::vector<Row> rows = VariedDays(40);
  auto all = MakeSeries(rows);
  for (int32_t firstBars : {1, 2, 3, 10}) {
    auto live = studykit::CopyFirstBars(*all, firstBars);
    CStudyPP study(nullptr, live.get(), 0, CStudyPP::kDaily, 0, 0, 5, 1, 0);
    study.SetStudyData();
    for (int32_t n = firstBars; n < all->GetBarCount(); ++n) {
      const CPriceBar& bar = *all->PeekBar(n);
      // The order matters: the study hears of the new bar while the series still ends at the bar
      // before it, then the series takes the bar, and UpdateLastBar runs with it in place.
      study.AddBar(bar, n);
      live->AddBar(std::make_unique<CPriceBar>(bar));
      study.UpdateLastBar();
      // Builds a series of the first n + 1 bars and computes from nothing, so every live step is
      // compared with its own full result and an error cannot be hidden by later bars.
      auto fresh = studykit::CopyFirstBars(*all, n + 1);
      CStudyPP full(nullptr, fresh.get(), 0, CStudyPP::kDaily, 0, 0, 5, 1, 0);
      full.SetStudyData();
      for (int k = 0; k < CStudyPP::kLevels; ++k)
        ASSERT_EQ(study.GetLevel(k).value, full.GetLevel(k).value)
            << "from " << firstBars << " bars, after bar " << n << ", level " << k;
    }
  }
}

TEST(PivotalPointLive, TicksKeepTheReceivedPeriodOnOtherCharts) {
  // On a weekly chart the levels come from the reply; live bars never move
  // them (a recompute would ask the same previous period again).
  testsupport::ScopedRunTimeState runTime;
  auto series = MakeSeries(VariedDays(5), kPeriodWeekly);
  CStudyPP study(nullptr, series.get(), 0, CStudyPP::kWeekly, 0, 0, 5, 0, 0);
  auto reply = MakeSeries({{100, 110, 90, 100}, {100, 130, 70, 120}}, kPeriodWeekly);
  // Hands the reply over directly, without a manager or a call to SetStudyData, so the levels can
  // come from these two bars alone. The test keeps ownership of the reply.
  study.OnHistory(reply.get());
  CPriceBar bar(*series->PeekBar(4));
  study.AddBar(bar, 5);
  study.UpdateLastBar();
  ExpectLevels(study, ExpectedLevels(110, 90, 100), "after live steps");
}

// ---- parameters ----

TEST(PivotalPointParameters, GetterAndFactory) {
  CStudyPP study(nullptr, nullptr, 0, CStudyPP::kWeekly, 1, 1, 12, 1, 1);
  // Indexes 1 to 6 follow the order of the constructor's arguments after the chart position: the
  // kind first and the count fourth. Indexes outside that range, such as 0 and 7, answer 0.
  const std::pair<int, uint16_t> getter[] = {{1, 3}, {2, 1}, {3, 1}, {4, 12}, {5, 1}, {6, 1}, {0, 0}, {7, 0}};
  for (auto [index, value] : getter) EXPECT_EQ(study.GetPeriod(index), value) << index;
  // A count outside 1..65535 is the default 5.
  CStudyPP zero(nullptr, nullptr, 0, CStudyPP::kDaily, 0, 1, 0, 0, 0);
  EXPECT_EQ(zero.GetPeriod(4), 5);

  auto made = MakeStudy(575, 0, nullptr, nullptr, true);
  ASSERT_NE(made, nullptr);
  auto* pp = dynamic_cast<CStudyPP*>(made.get());
  ASSERT_NE(pp, nullptr);
  // The factory passes a count of 3, which differs from the 5 that the study falls back to when it
  // is built without a usable count.
  const uint16_t defaults[] = {4, 0, 0, 3, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pp->GetPeriod(i + 1), defaults[i]) << i;
  EXPECT_EQ(pp->GetTitle(), "PP");
  EXPECT_EQ(pp->GetNameId(), 11636);
}

// ---- file block ----

// The base study block of a default study (what precedes the levels).
std::string BaseBlock() {
  CStudyPP plain;
  const std::string whole = StoreBlock(plain);
  // Cuts the study's own tail off the stored block: five doubles, a 16-byte tag and five 32-bit
  // words, 40 + 16 + 20 = 76 bytes. If the stored form changes, this sum has to change with it.
  return whole.substr(0, whole.size() - (5 * 8 + 16 + 5 * 4));
}

// The array has a 17th byte, the literal's closing zero, so whoever appends the tag must give the
// length 16.
const char kTagBytes[] = "\xC2\x01\x23\xA2\x49\xD6\xE4\x4E\x9E\x30\x6C\xB2\xE0\xFF\xF7\x3D";

TEST(PivotalPointFile, HandWrittenBlocks) {
  const double five[] = {120, 110, 100, 90, 80};
  struct Case {
    const char* what;
    bool tagged;
    int32_t kind, notRescaled, limitWord, flagWord;
    // Expected getter values 1-6.
    std::vector<uint16_t> params;
  };
  // Two words carry two values each. In limitWord the low half is parameter 3 and the high half
  // the count: 1 | (9 << 16) loads as 1 and 9. In flagWord the low half is parameter 5 and the
  // high half parameter 6, so 1 << 16 loads as 0 and 1. A block without the tag leaves every
  // parameter at its default.
  const Case cases[] = {
      {"tagged", true, 3, 1, 1 | (9 << 16), 1 | (1 << 16), {3, 1, 1, 9, 1, 1}},
      {"tagged, N 0 becomes 5", true, 0, 0, 1, 0, {0, 0, 1, 5, 0, 0}},
      {"tagged, labels only", true, 2, 0, 0 | (7 << 16), 1 << 16, {2, 0, 0, 7, 0, 1}},
      {"older block without the tag", false, 0, 0, 0, 0, {4, 0, 0, 5, 0, 0}},
  };
  for (const Case& c : cases) {
    // The pieces are appended in the order in which the study reads them: base block, five levels,
    // then the tag and its words.
    std::string bytes = BaseBlock();
    for (double v : five) AppendRaw(bytes, v);
    if (c.tagged) {
      bytes.append(kTagBytes, 16);
      AppendRaw(bytes, c.kind);
      AppendRaw(bytes, c.notRescaled);
      AppendRaw(bytes, c.limitWord);
      AppendRaw(bytes, c.flagWord);
      AppendRaw(bytes, int32_t{0});
    }
    // Stands for whatever follows in the file and must be left unread. In the untagged case it
    // sits where a tag could be, so the reader has to see that it is none and give the bytes back.
    const std::string trailer = "NEXT";
    CStudyPP loaded;
    EXPECT_EQ(LoadBlock(loaded, bytes + trailer), trailer.size()) << c.what;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(loaded.GetPeriod(i + 1), c.params[static_cast<size_t>(i)]) << c.what << i;
    // R3 and S3 from the five stored levels: 100 - 80 + 120 and 100 + 80 - 120.
    const double expected[] = {120, 110, 100, 90, 80, 140, 60};
    for (int n = 0; n < CStudyPP::kLevels; ++n) EXPECT_EQ(loaded.GetLevel(n).value, expected[n]) << c.what << n;
  }
}

TEST(PivotalPointFile, RoundTripAndBadBlocks) {
  // 65535 is the largest count that fits the 16-bit half word it is stored in.
  CStudyPP study(nullptr, nullptr, 0, CStudyPP::kQuarterly, 1, 1, 65535, 1, 1);
  auto reply = MakeSeries({{100, 110, 90, 100}});
  study.OnHistory(reply.get());
  auto copy = studykit::RoundTrip(study);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(copy->GetPeriod(i), study.GetPeriod(i)) << i;
  for (int n = 0; n < CStudyPP::kLevels; ++n) EXPECT_EQ(copy->GetLevel(n).value, study.GetLevel(n).value) << n;

  // Truncated: refused by the archive, parameters untouched.
  const std::string whole = StoreBlock(study);
  CStudyPP truncated;
  // Dropping 6 bytes ends the block inside the fourth word, after the kind and the count. That
  // both still show their defaults below means parameters are taken over once the whole block has
  // been read, not one by one.
  EXPECT_THROW(LoadBlock(truncated, whole.substr(0, whole.size() - 6)), CArchiveException);
  EXPECT_EQ(truncated.GetPeriod(1), 4);
  EXPECT_EQ(truncated.GetPeriod(4), 5);

  // Non-finite stored levels are not kept.
  std::string bytes = BaseBlock();
  // The bad values stand in R2 and PP, from which R3 is worked out, so the check also covers the
  // two levels that are derived and not stored.
  for (double v : {std::nan(""), 110.0, HUGE_VAL, 90.0, 80.0}) AppendRaw(bytes, v);
  CStudyPP odd;
  LoadBlock(odd, bytes);
  for (int n = 0; n < CStudyPP::kLevels; ++n) EXPECT_TRUE(std::isfinite(odd.GetLevel(n).value)) << n;
}

// ---- drawing ----

TEST(PivotalPointDraw, LabelsLegendAndStrictBounds) {
  studykit::StudyChart chart(MakeSeries(VariedDays(20), kPeriodWeekly));
  auto& study = chart.Attach(std::make_unique<CStudyPP>(nullptr, nullptr, 0, CStudyPP::kWeekly, 1, 0, 5, 1, 1));
  // Nothing received yet: nothing drawn, the legend shows zeros.
  study.Draw(chart.dc);
  // Levels that have not been received count as absent and are not drawn as lines at zero.
  EXPECT_TRUE(chart.dc.Segments().empty());
  int32_t x = 0;
  study.DrawLegend(chart.dc, 0, false, x, 0);
  EXPECT_EQ(studykit::AllTexts(chart.dc),
            "R2 0.000000  |R1 0.000000  |PP 0.000000  |S1 0.000000  |S2 0.000000  |R3 0.000000  |S3 0.000000  | - "
            "Week|");

  auto reply = MakeSeries({{100, 110, 90, 100}, {1, 2, 0.5, 1}}, kPeriodWeekly);
  study.OnHistory(reply.get());
  for (int side = 0; side < 2; ++side) {
    // Receiving the reply may have moved the scale, so both sides get wide bounds that hold all
    // levels from 60 to 140.
    chart.chart->SetMaxValue(side, 1000);
    chart.chart->SetMinValue(side, 0);
  }
  chart.dc.calls.clear();
  study.Draw(chart.dc);
  // Each label is a letter for the kind, here W for weekly, followed by the level's name.
  EXPECT_EQ(studykit::AllTexts(chart.dc), "WR2|WR1|WPP|WS1|WS2|WR3|WS3|");
  const auto lines = chart.dc.HorizontalSegments();
  ASSERT_EQ(lines.size(), 7u);
  const double values[] = {120, 110, 100, 90, 80, 140, 60};
  for (size_t n = 0; n < lines.size(); ++n) EXPECT_EQ(lines[n].a.y, chart.Y(values[n])) << n;

  chart.dc.calls.clear();
  x = 5;
  study.DrawLegend(chart.dc, 0, false, x, 0);
  EXPECT_EQ(studykit::AllTexts(chart.dc),
            "R2 120.000  |R1 110.000  |PP 100.000  |S1 90.0000  |S2 80.0000  |R3 140.000  |S3 60.0000  | - Week|");

  // One scale side for everything: a level on the bound itself is left out.
  chart.view.SetSeriesScaleSide(0, 11);
  // Side 11 corresponds to index 1 of the chart's bounds, which is why the next two calls set that
  // index.
  study.SetScaleSide(11);
  chart.chart->SetMaxValue(1, 140);
  chart.chart->SetMinValue(1, 60);
  chart.dc.calls.clear();
  study.Draw(chart.dc);
  // R3 at 140 and S3 at 60 lie exactly on the bounds and drop out, and their labels go with them:
  // 7 - 2 = 5.
  EXPECT_EQ(chart.dc.HorizontalSegments().size(), 5u);
  EXPECT_EQ(studykit::AllTexts(chart.dc), "WR2|WR1|WPP|WS1|WS2|");
}

TEST(PivotalPointDraw, WithoutR3S3TheThirdLevelsAreComputedButNotShown) {
  studykit::StudyChart chart(MakeSeries(VariedDays(20), kPeriodWeekly));
  auto& study = chart.Attach(std::make_unique<CStudyPP>(nullptr, nullptr, 0, CStudyPP::kMonthly, 0, 0, 5, 0, 1));
  auto reply = MakeSeries({{100, 110, 90, 100}, {1, 2, 0.5, 1}}, kPeriodMonthly);
  study.OnHistory(reply.get());
  // The third levels are worked out even when they are switched off; the switch affects what is
  // shown.
  EXPECT_EQ(study.GetLevel(CStudyPP::kR3).value, 140);
  EXPECT_EQ(study.GetLevel(CStudyPP::kS3).value, 60);
  // Rescaled: the shown levels widened the scale from 0 to R2.
  const int side = study.GetScaleSide() == 11 ? 1 : 0;
  // The scale reaches R2 and S2, not the 140 and 60 of the hidden levels, so a level that is not
  // drawn does not stretch the chart.
  EXPECT_EQ(chart.chart->GetMaxValue(side), 120);
  EXPECT_EQ(chart.chart->GetMinValue(side), 80);
  for (int side = 0; side < 2; ++side) {
    chart.chart->SetMaxValue(side, 1000);
    chart.chart->SetMinValue(side, 0);
  }
  study.Draw(chart.dc);
  EXPECT_EQ(chart.dc.HorizontalSegments().size(), 5u);
  EXPECT_EQ(studykit::AllTexts(chart.dc), "MR2|MR1|MPP|MS1|MS2|");
  // Hits: the R3 row (y of 140) is no level; 2 px off PP is; 3 px is not.
  EXPECT_FALSE(study.HitTest({300, chart.Y(140)}, 0));
  // A hit also stores which level was met, and a miss sets that back to -1, so a drag cannot pick
  // up the level of an earlier hit.
  EXPECT_TRUE(study.HitTest({300, chart.Y(100) + 2}, 0));
  EXPECT_EQ(study.GetDragLevel(), CStudyPP::kPP);
  EXPECT_FALSE(study.HitTest({300, chart.Y(100) + 3}, 0));
  EXPECT_EQ(study.GetDragLevel(), -1);
}

TEST(PivotalPointDraw, TheLimitStartsTheLinesAtTheLastPeriods) {
  testsupport::ScopedRunTimeState runTime;
  // Daily bars from 2 Jan 2024 09:30, one a day.
  studykit::StudyChart chart(MakeSeries(VariedDays(20)));
  // The start of the lines is found by time, so the bars must be on the time axis before anything
  // is drawn.
  chart.view.AddSeriesToTimeAxis(0);
  chart.view.SetVisibleRange(0, 19);
  auto& study = chart.Attach(std::make_unique<CStudyPP>(nullptr, nullptr, 0, CStudyPP::kDaily, 1, 1, 1, 0, 0));
  auto reply = MakeSeries({{100, 110, 90, 100}});
  study.OnHistory(reply.get());
  for (int side = 0; side < 2; ++side) {
    chart.chart->SetMaxValue(side, 1000);
    chart.chart->SetMinValue(side, 0);
  }
  struct Case {
    const char* what;
    CTimeKey now;
    int32_t lastVisible;
    int32_t startBar;  // -1: hidden; -2: whole width
  };
  // Bar n falls n days after 2 January, which puts 8 January at 6 and the newest bar, 19, at 21
  // January. The lines start at the last bar that is not later than the limit, so 12:00 and 09:30
  // on the same day give the same bar.
  const Case cases[] = {
      // N = 1, daily: two days back from 10 Jan 12:00 is 8 Jan 12:00, after
      // the bar of 8 Jan 09:30 (position 6).
      {"two days back", {2024, 1, 10, 12, 0, 0}, 19, 6},
      {"exactly on a bar", {2024, 1, 10, 9, 30, 0}, 19, 6},
      // Later than the newest bar: from the newest bar.
      {"past the axis", {2024, 6, 1, 0, 0, 0}, 19, 19},
      // Later than the last visible bar: hidden.
      {"past the visible bars", {2024, 6, 1, 0, 0, 0}, 10, -1},
      // Not later than the first visible bar: the whole width.
      {"before the chart", {2023, 12, 1, 0, 0, 0}, 19, -2},
      // No server time yet: the whole width.
      {"no server time", CTimeKey(), 19, -2},
  };
  for (const Case& c : cases) {
    // The clock changes between draws without a new computation, so Draw itself has to work out
    // the start again each time.
    runTime.serverClock.userTime = c.now;
    // Set for every row, because one row narrows the range to bar 10 to put the start at bar 19
    // out of sight.
    chart.view.SetVisibleRange(0, c.lastVisible);
    chart.dc.calls.clear();
    study.Draw(chart.dc);
    const auto lines = chart.dc.HorizontalSegments();
    if (c.startBar == -1) {
      EXPECT_TRUE(lines.empty()) << c.what;
      // A negative start stands for hidden lines, while 0 stands for the whole width; the two must
      // not be mixed up.
      EXPECT_LT(study.GetStartX(), 0) << c.what;
      continue;
    }
    // Five lines, not seven, because this study is built with R3 and S3 off.
    ASSERT_EQ(lines.size(), 5u) << c.what;
    // Takes the smaller x, so the check does not depend on the direction in which a line is drawn.
    const int32_t left = std::min(lines[0].a.x, lines[0].b.x);
    if (c.startBar == -2) {
      EXPECT_EQ(study.GetStartX(), 0) << c.what;
    } else {
      EXPECT_EQ(study.GetStartX(), chart.X(c.startBar)) << c.what;
      EXPECT_EQ(left, chart.X(c.startBar)) << c.what;
    }
  }
}

}  // namespace CV_TEST_NS
