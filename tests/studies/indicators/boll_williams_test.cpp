// Williams's %R and V3GoI: values against the plain formula, the average
// line, the live steps, the legend, the reversal box and the archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "settings/app_settings.h"
#include "studies/framework/param_std.h"
#include "studies/indicators/study_wms.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// The two lines start at different bars, so their points pair up by bar and not by index. With
// periods 12 and 6, %R begins at bar 11 and the average at bar 16.
struct Expected {
  std::vector<CStudyValue> r, average;
};

// %R and its average, each window searched and summed afresh.
Expected ReferenceWilliams(const std::vector<Row>& rows, int n, int m, bool reversed) {
  Expected out;
  for (int i = n - 1; i < static_cast<int>(rows.size()); ++i) {
    // The extremes start from the newest bar's own high and low, which belong to the window
    // anyway, so no artificial starting value is needed.
    double highest = rows[static_cast<size_t>(i)].high, lowest = rows[static_cast<size_t>(i)].low;
    for (int j = i - n + 1; j <= i; ++j) {
      highest = std::max(highest, rows[static_cast<size_t>(j)].high);
      lowest = std::min(lowest, rows[static_cast<size_t>(j)].low);
    }
    // Measures how far the close lies below the window's high, as a share of its range: high 10,
    // low 2 and close 8 give -25. A window without any range would divide by zero and takes the
    // middle value, -50.
    double r = highest == lowest ? -50.0 : -100.0 * (highest - rows[static_cast<size_t>(i)].close) / (highest - lowest);
    // Turned before the averaging below, so the average changes sign along with %R.
    if (reversed) r = -r;
    out.r.push_back({i, r});
  }
  // An average period of 0 leaves that line empty. Without the check the loop would start at index
  // -1 and divide by 0.
  for (int j = m - 1; m > 0 && j < static_cast<int>(out.r.size()); ++j) {
    double sum = 0.0;
    for (int k = j - m + 1; k <= j; ++k) sum += out.r[static_cast<size_t>(k)].value;
    // The average carries the bar of the newest %R point in its window.
    out.average.push_back({out.r[static_cast<size_t>(j)].bar, sum / m});
  }
  return out;
}

std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double mid = 50.0 + 6.0 * std::sin(i * 0.41) + (i * 11 % 7) * 0.5;
    // Highs and lows repeat now and then, so equal extremes are met.
    const double high = std::round((mid + 1.0 + (i % 3)) * 2.0) / 2.0;
    const double low = std::round((mid - 1.0 - (i % 4)) * 2.0) / 2.0;
    // The close is placed at 0 to 8 eighths of the bar's range, so some bars close exactly at
    // their low (bar 0) and some at their high (bar 7). The high stays above the low throughout,
    // which is why flat bars need rows of their own in the tests.
    rows.push_back({mid, high, low, low + (high - low) * ((i * 5 % 9) / 8.0), 100.0, 0});
  }
  return rows;
}

template <class T = CStudyWMS>
std::unique_ptr<T> MakeWilliams(CPriceSeries& series, uint16_t n, uint16_t m, int32_t reversal) {
  auto study = std::make_unique<T>(nullptr, &series, 0, n, reversal);
  // The constructor takes just the look-back and the reversal word. The average's period is number
  // 2 and has to be set before the study computes.
  study->SetPeriod(2, m);
  return study;
}

TEST(StudyWMS, ValuesAndAverageFollowThePlainFormula) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    uint16_t n, m;
    int32_t reversal;
  };
  // Identical bars, but with a range of 4: each %R is -100 * (7 - 6) / 4 = -25, or 25 when
  // reversed. The rows of four equal prices in the table are the ones without a range.
  std::vector<Row> flat(20, Row{5, 7, 3, 6});
  // With 12 and 6 the first %R stands at bar 11 and the sixth at bar 16. Sixteen bars therefore
  // give five points and no average, and the seventeenth bar brings the first one.
  const Case cases[] = {
      {"default periods", VariedRows(80), 12, 6, 0},
      {"reversed", VariedRows(80), 12, 6, 1},
      {"reversal word other than 1", VariedRows(40), 5, 3, 2},
      {"period 1", VariedRows(15), 1, 1, 0},
      {"12 and 6 on 16 bars: no average yet", VariedRows(16), 12, 6, 0},
      {"12 and 6 on 17 bars: the first average at bar 16", VariedRows(17), 12, 6, 0},
      {"average period 0", VariedRows(30), 10, 0, 0},
      {"series shorter than the period", VariedRows(9), 10, 6, 0},
      {"flat", {20, Row{5, 5, 5, 5}}, 4, 3, 0},
      {"flat reversed", {20, Row{5, 5, 5, 5}}, 4, 3, 1},
      {"closes inside a range", flat, 4, 3, 1},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(c.rows);
    auto study = MakeWilliams(*series, c.n, c.m, c.reversal);
    study->SetStudyData();
    // Reversal means the word 1 exactly; the row with 2 expects the plain scale.
    const Expected expected = ReferenceWilliams(c.rows, c.n, c.m, c.reversal == 1);
    ExpectLineNear(study->GetValues(0), expected.r, 1e-9, std::string(c.name) + ", %R");
    ExpectLineNear(study->GetValues(1), expected.average, 1e-9, std::string(c.name) + ", average");
  }
}

TEST(StudyWMS, FixedPointsOfTheScale) {
  // Bar 2 closes at the three bars' high, bar 3 at their low; flat bars
  // give the middle of the scale.
  auto series = MakeSeries({{5, 8, 2, 5},
                            {5, 9, 4, 6},
                            {5, 10, 3, 10},
                            {5, 9, 1, 1},
                            {4, 4, 4, 4},
                            {4, 4, 4, 4},
                            {4, 4, 4, 4},
                            {4, 4, 4, 4}});
  // Reversal changes the sign alone, so a close at the high is 0 on both scales, while the low
  // moves from -100 to 100. Bars 0 to 2 span 2 to 10 with a close of 10, and bars 1 to 3 span 1 to
  // 10 with a close of 1.
  const struct {
    int32_t reversal;
    double atHigh, atLow, flat;
  } cases[] = {{0, 0.0, -100.0, -50.0}, {1, 0.0, 100.0, 50.0}};
  for (const auto& c : cases) {
    auto study = MakeWilliams(*series, 3, 2, c.reversal);
    study->SetStudyData();
    const CStudyValueArray& r = study->GetValues(0);
    // Eight bars with a look-back of 3 give points at bars 2 to 7, so r[i] belongs to bar i + 2.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].value, c.atHigh);
    EXPECT_EQ(r[1].value, c.atLow);
    EXPECT_EQ(r[4].value, c.flat) << "bars 4-6 are one price";
    EXPECT_EQ(r[5].value, c.flat) << "bars 5-7 are one price";
    // The last average covers r[4] and r[5], both at the flat value, so it can be compared
    // exactly.
    EXPECT_EQ(study->GetValues(1).back().value, c.flat);
  }
}

TEST(StudyWMS, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(70));
  struct Case {
    uint16_t n, m;
    int32_t reversal;
    int32_t firstBars;
  };
  // 16 bars with 12 and 6: the next bar starts the average line live.
  const Case cases[] = {{12, 6, 0, 20}, {12, 6, 1, 14}, {12, 6, 0, 16}, {12, 6, 0, 1}, {3, 1, 1, 1}, {1, 4, 0, 2}};
  for (const Case& c : cases) {
    LiveCheckOptions options;
    options.firstBars = c.firstBars;
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [&c](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeWilliams(s, c.n, c.m, c.reversal)); }, *bars,
        options))
        << c.n << "," << c.m << " from " << c.firstBars << " bars";
    // The same settings run again through the derived type, whose live steps have to agree with
    // its own full computation too.
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [&c](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeWilliams<CStudyV3GoI>(s, c.n, c.m, c.reversal)); },
        *bars, options))
        << "V3GoI " << c.n << "," << c.m << " from " << c.firstBars << " bars";
  }
}

TEST(StudyWMS, TickAndRealTimeSeriesGetNothing) {
  for (int32_t type : {kPeriodPerChange, kPeriodPerTick}) {
    // Thirty bars would be ample for periods 5 and 3, so the series type alone is what keeps both
    // lines empty, in the full computation and in the live calls.
    auto series = MakeSeries(VariedRows(30), type);
    auto study = MakeWilliams(*series, 5, 3, 0);
    study->SetStudyData();
    study->AddBar(*series->PeekBar(29), 30);
    study->UpdateLastBar();
    EXPECT_TRUE(study->GetValues(0).empty()) << type;
    EXPECT_TRUE(study->GetValues(1).empty()) << type;
  }
}

TEST(StudyWMS, V3GoIIsTheSameComputationUnderItsOwnNames) {
  auto series = MakeSeries(VariedRows(40));
  auto wms = MakeWilliams(*series, 12, 6, 1);
  auto v3 = MakeWilliams<CStudyV3GoI>(*series, 12, 6, 1);
  wms->SetStudyData();
  v3->SetStudyData();
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(v3->GetValues(k).size(), wms->GetValues(k).size());
    for (size_t i = 0; i < wms->GetValues(k).size(); ++i)
      EXPECT_EQ(v3->GetValues(k)[i].value, wms->GetValues(k)[i].value);
  }
  EXPECT_EQ(wms->GetType(), 513);
  EXPECT_EQ(v3->GetType(), 584);
  EXPECT_EQ(wms->GetNameId(), 11658);
  EXPECT_EQ(v3->GetNameId(), 11645);
  EXPECT_EQ(wms->GetTitle(), "WMS(12,MA(6))");
  EXPECT_EQ(v3->GetTitle(), "V3GoI");
  EXPECT_EQ(wms->GetMinderTypeIndex(), 12);
  EXPECT_EQ(wms->GetDefaultPeriod(), 12);
  // Both take their styles from the Williams %R entry of the settings.
  StudyStyleSet& entry = AppSettings().m_studyStyles[kStyleWMS];
  // These settings are shared by the whole process, so the entry is saved first and changed just
  // while the two studies are constructed.
  const StudyStyleSet saved = entry;
  entry.color = {7, 8};
  entry.style = {0, 5};
  CStudyWMS wmsStyled;
  CStudyV3GoI v3Styled(nullptr, series.get(), 0, 12, 0);
  // Put back before the checks, so a failure cannot leave the changed styles behind. The studies
  // must have taken their styles at construction, since 7, 8 and 5 are still expected afterwards.
  entry = saved;
  // The two addresses have different types; casting both to the base gives the braced list a
  // single element type.
  for (const CStudy* study : {static_cast<const CStudy*>(&wmsStyled), static_cast<const CStudy*>(&v3Styled)}) {
    EXPECT_EQ(study->GetLineColorIndex(0), 7);
    EXPECT_EQ(study->GetLineColorIndex(1), 8);
    EXPECT_EQ(study->GetLineType(1), 5);
  }
}

TEST(StudyWMS, LegendShowsTheTitleOnceAndSkipsHiddenLines) {
  std::vector<Row> rows;
  for (int i = 0; i < 10; ++i) rows.push_back({10, 20.0, 10.0, 12.5});
  StudyChart chart(MakeSeries(rows));
  auto& study = chart.Attach(std::make_unique<CStudyWMS>(nullptr, nullptr, 0, 4, 0));
  study.SetPeriod(2, 2);
  // Line type 5 hides a line, here the average, whose legend text becomes blanks.
  study.Style(1).lineType = 5;
  study.SetStudyData();
  int32_t x = 0;
  study.DrawLegend(chart.dc, 0, false, x, 0);
  // %R = -100 (20 - 12.5) / 10 = -75: two integer digits, four decimals.
  std::vector<std::string> texts = chart.dc.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "WMS(4,MA(2))  -75.0000  ");
  EXPECT_EQ(texts[1], "     ");
  // The position moves on by the width of the first text alone; the blanks of the hidden line add
  // nothing.
  EXPECT_EQ(x, chart.dc.charWidth * static_cast<int32_t>(texts[0].size()));

  // The average shown and line 0 hidden: the title goes with the average.
  study.Style(1).lineType = 0;
  study.Style(0).lineType = 5;
  // A fresh recorder, so the texts of the first legend do not mix with these.
  charttest::RecordingDC dc;
  x = 0;
  study.DrawLegend(dc, 0, false, x, 0);
  texts = dc.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "WMS(4,MA(2))  -75.0000  ");
  // Every %R here is -75, so its average is -75 as well and the text cannot tell which line was
  // written. The colour can.
  EXPECT_EQ(dc.Calls(charttest::ERecordedKind::kText)[0]->state.textColor, study.GetLineColor(1));
}

// A sheet that ticks "Reversal" and changes the periods.
class ReversingWindows : public CStudyWindows {
 public:
  // Plays the user's part: loads the page, notes what it showed, edits it, applies it and then
  // answers OK or Cancel. The page is applied even when the answer is Cancel, so it is the study
  // that has to discard the edits. A page of another type counts as Cancel.
  bool RunStudySheet(CStudy&, CStudyParamData* params) override {
    auto* page = dynamic_cast<CStdParaData*>(params);
    if (!page) return false;
    page->LoadValues(AppSettings());
    shownReversal = page->m_reversal;
    shownSecond = page->m_second;
    page->m_reversal = 1;
    page->m_period = 5;
    page->m_second = 2;
    page->ApplyValues(AppSettings());
    return ok;
  }
  std::unique_ptr<CMinderNoticeDlg> MakeNoticeDlg() override { return nullptr; }
  void PlayMinderSound() override {}
  bool ok = true;
  // -1 means that no page has been loaded yet; the tests expect 0 and 6 afterwards.
  int shownReversal = -1;
  int shownSecond = -1;
};

TEST(StudyWMS, ReversalBoxTakesEffectOnOkAndRecomputesAtOnce) {
  auto series = MakeSeries(VariedRows(30));
  ReversingWindows windows;
  SetStudyWindows(&windows);
  auto cancelled = MakeWilliams(*series, 12, 6, 0);
  windows.ok = false;
  EXPECT_FALSE(cancelled->Properties());
  EXPECT_FALSE(cancelled->IsReversed());

  auto study = MakeWilliams(*series, 12, 6, 0);
  // Computed with 12 and 6 first, so the checks at the end can tell a recomputed line from a stale
  // one.
  study->SetStudyData();
  windows.ok = true;
  EXPECT_TRUE(study->Properties());
  // The registered pointer refers to a local object, so it is cleared before that object goes out
  // of scope.
  SetStudyWindows(nullptr);
  EXPECT_EQ(windows.shownReversal, 0);
  EXPECT_EQ(windows.shownSecond, 6);
  EXPECT_TRUE(study->IsReversed());
  EXPECT_EQ(study->GetPeriod(1), 5);
  EXPECT_EQ(study->GetPeriod(2), 2);
  // Already recomputed with the new values.
  const Expected expected = ReferenceWilliams(VariedRows(30), 5, 2, true);
  ExpectLineNear(study->GetValues(0), expected.r, 1e-9, "after the sheet, %R");
  ExpectLineNear(study->GetValues(1), expected.average, 1e-9, "after the sheet, average");
}

TEST(StudyWMS, ArchiveKeepsBothPeriodsAndTheReversal) {
  auto series = MakeSeries(VariedRows(3));
  auto study = MakeWilliams<CStudyV3GoI>(*series, 14, 9, 1);
  auto copy = RoundTrip(*study);
  EXPECT_EQ(copy->GetType(), 584);
  EXPECT_EQ(copy->GetPeriod(1), 14);
  EXPECT_EQ(copy->GetPeriod(2), 9);
  EXPECT_TRUE(copy->IsReversed());
  EXPECT_EQ(copy->GetPeriod2(1), 1);

  // A look-back of 0 from a damaged file computes nothing.
  study->SetPeriod(1, 0);
  auto broken = RoundTrip(*study);
  // The loaded copy is given a series before it computes, so the zero look-back is the reason for
  // the empty line.
  broken->SetSeries(series.get());
  broken->SetStudyData();
  broken->AddBar(*series->PeekBar(2), 3);
  EXPECT_TRUE(broken->GetValues(0).empty());
}
}  // namespace CV_TEST_NS
