// Bollinger Bands: the three lines against a plain formula, the live steps,
// the legend, the property sheet, the defaults and the archive block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"
#include "studies/framework/param_std.h"
#include "studies/indicators/study_boll.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

struct Expected {
  std::vector<CStudyValue> middle, upper, lower;
};

// The bands written out the long way: every window summed afresh.
Expected ReferenceBands(const std::vector<double>& p, int n, int method, double factor) {
  Expected out;
  double ema = 0.0;
  for (int i = 0; i < static_cast<int>(p.size()); ++i) {
    ema = i == 0 ? p[0] : ema + (p[static_cast<size_t>(i)] - ema) * (2.0 / (n + 1));
    if (i < n - 1) continue;
    double sum = 0.0, weighted = 0.0;
    for (int j = 0; j < n; ++j) {
      sum += p[static_cast<size_t>(i - n + 1 + j)];
      weighted += (j + 1) * p[static_cast<size_t>(i - n + 1 + j)];
    }
    const double mean = sum / n;
    double squares = 0.0;
    for (int j = i - n + 1; j <= i; ++j)
      squares += (p[static_cast<size_t>(j)] - mean) * (p[static_cast<size_t>(j)] - mean);
    const double width = std::sqrt(squares / n) * factor;
    const double middle = method == 0 ? mean : method == 1 ? weighted / (n * (n + 1) / 2.0) : ema;
    out.middle.push_back({i, middle});
    out.upper.push_back({i, middle + width});
    out.lower.push_back({i, middle - width});
  }
  return out;
}

std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double close = 100.0 + 8.0 * std::sin(i * 0.37) + (i * 7 % 5) - 2.0;
    rows.push_back({close - 0.5 + (i % 3), close + 2.0 + (i % 4), close - 2.5 - (i % 2), close, 1000.0 + i, 0});
  }
  return rows;
}

std::vector<double> Prices(const std::vector<Row>& rows, int field) {
  std::vector<double> out;
  for (const Row& r : rows) {
    switch (field) {
      case 0: out.push_back(r.open); break;
      case 1: out.push_back(r.high); break;
      case 2: out.push_back(r.low); break;
      case 4: out.push_back((r.high + r.low) * 0.5); break;
      case 5: out.push_back((r.high + r.low + r.close) * 0.3333333333333333); break;
      default: out.push_back(r.close); break;
    }
  }
  return out;
}

std::unique_ptr<CStudyBOLL> MakeBands(CPriceSeries& series, uint16_t n, int32_t method, double factor,
                                      int32_t price = 3, int32_t shift = 0) {
  return std::make_unique<CStudyBOLL>(nullptr, &series, 0, n, method, factor, shift, price);
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += t + "|";
  return all;
}

TEST(StudyBOLL, LinesFollowThePlainFormulaForEachMethodAndPrice) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    uint16_t n;
    int32_t method;
    double factor;
    int32_t price;
  };
  std::vector<Row> ramp;
  for (int i = 0; i < 12; ++i) ramp.push_back({1.0 + i, 1.0 + i, 1.0 + i, 1.0 + i});
  const Case cases[] = {
      {"simple on closes", VariedRows(60), 21, CStudyBOLL::kSimple, 2.0, 3},
      {"weighted on the median price", VariedRows(60), 10, CStudyBOLL::kWeighted, 2.5, 4},
      {"exponential on the typical price", VariedRows(60), 14, CStudyBOLL::kExponential, 1.5, 5},
      {"simple on highs, period 1", VariedRows(8), 1, CStudyBOLL::kSimple, 2.0, 1},
      {"weighted ramp", ramp, 3, CStudyBOLL::kWeighted, 2.0, 3},
      {"exponential on opens, exactly n bars", VariedRows(9), 9, CStudyBOLL::kExponential, 2.0, 0},
      {"simple on lows, n - 1 bars", VariedRows(8), 9, CStudyBOLL::kSimple, 2.0, 2},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(c.rows);
    auto study = MakeBands(*series, c.n, c.method, c.factor, c.price);
    study->SetStudyData();
    const Expected expected = ReferenceBands(Prices(c.rows, c.price), c.n, c.method, c.factor);
    ExpectLineRelative(study->GetValues(0), expected.middle, 1e-12, std::string(c.name) + ", middle");
    ExpectLineRelative(study->GetValues(1), expected.upper, 1e-12, std::string(c.name) + ", upper");
    ExpectLineRelative(study->GetValues(2), expected.lower, 1e-12, std::string(c.name) + ", lower");
    // The window keeps the newest min(n, bars) prices.
    EXPECT_EQ(study->GetWindow().size(), std::min<size_t>(c.n, c.rows.size())) << c.name;
  }
}

TEST(StudyBOLL, HandWorkedWindowAndAFlatSeries) {
  // Closes 1-5, n = 3, factor 2: at bar 2 the mean is 2 and the population
  // deviation sqrt(2/3); the weighted middle is (1 + 4 + 9) / 6.
  auto series = MakeCloseSeries({1, 2, 3, 4, 5});
  auto simple = MakeBands(*series, 3, CStudyBOLL::kSimple, 2.0);
  simple->SetStudyData();
  ASSERT_EQ(simple->GetValues(0).size(), 3u);
  EXPECT_EQ(simple->GetValues(0)[0].bar, 2);
  EXPECT_DOUBLE_EQ(simple->GetValues(0)[0].value, 2.0);
  EXPECT_DOUBLE_EQ(simple->GetValues(1)[0].value, 2.0 + 2.0 * std::sqrt(2.0 / 3.0));
  EXPECT_DOUBLE_EQ(simple->GetValues(2)[2].value, 4.0 - 2.0 * std::sqrt(2.0 / 3.0));
  auto weighted = MakeBands(*series, 3, CStudyBOLL::kWeighted, 2.0);
  weighted->SetStudyData();
  EXPECT_DOUBLE_EQ(weighted->GetValues(0)[0].value, 14.0 / 6.0);
  // Centred on the weighted middle, as wide as the simple mean's deviation.
  EXPECT_DOUBLE_EQ(weighted->GetValues(1)[0].value - weighted->GetValues(0)[0].value, 2.0 * std::sqrt(2.0 / 3.0));
  // The exponential average warms up from bar 0: 1, 1.5, 2.25 at bar 2.
  auto exponential = MakeBands(*series, 3, CStudyBOLL::kExponential, 2.0);
  exponential->SetStudyData();
  EXPECT_DOUBLE_EQ(exponential->GetValues(0)[0].value, 2.25);
  EXPECT_NE(exponential->GetValues(0)[0].value, simple->GetValues(0)[0].value);

  // A flat series: no deviation at all, the three lines coincide exactly.
  auto flat = MakeCloseSeries(std::vector<double>(40, 100.1));
  for (int32_t method : {CStudyBOLL::kSimple, CStudyBOLL::kWeighted, CStudyBOLL::kExponential}) {
    auto study = MakeBands(*flat, 21, method, 2.0);
    study->SetStudyData();
    ASSERT_EQ(study->GetValues(0).size(), 20u) << method;
    for (int k = 0; k < 3; ++k)
      for (const CStudyValue& v : study->GetValues(k)) EXPECT_NEAR(v.value, 100.1, 1e-12) << method;
    for (size_t i = 0; i < study->GetValues(0).size(); ++i) {
      EXPECT_EQ(study->GetValues(1)[i].value, study->GetValues(0)[i].value) << method;
      EXPECT_EQ(study->GetValues(2)[i].value, study->GetValues(0)[i].value) << method;
    }
  }
}

TEST(StudyBOLL, NarrowBandsOnHighPricesStayAccurateOverALongSeries) {
  // Prices near 10000 moving by thousandths: summing squares of the prices
  // themselves would lose the deviation to rounding.
  std::vector<double> closes;
  for (int i = 0; i < 6000; ++i) closes.push_back(10000.0 + i * 0.01 + 0.003 * std::sin(i * 1.3));
  auto series = MakeCloseSeries(closes);
  auto study = MakeBands(*series, 20, CStudyBOLL::kSimple, 2.0);
  study->SetStudyData();
  const Expected expected = ReferenceBands(closes, 20, 0, 2.0);
  ASSERT_EQ(study->GetValues(1).size(), expected.upper.size());
  for (size_t i = 0; i < expected.upper.size(); i += 37) {
    const double width = study->GetValues(1)[i].value - study->GetValues(0)[i].value;
    const double want = expected.upper[i].value - expected.middle[i].value;
    EXPECT_NEAR(width, want, want * 1e-6) << "bar " << expected.upper[i].bar;
  }
}

TEST(StudyBOLL, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(90));
  struct Case {
    int32_t method;
    int32_t price;
    uint16_t n;
    int32_t firstBars;
  };
  const Case cases[] = {
      {CStudyBOLL::kSimple, 3, 20, 24},
      {CStudyBOLL::kWeighted, 4, 20, 23},
      {CStudyBOLL::kExponential, 5, 20, 25},
      {CStudyBOLL::kSimple, 0, 20, 1},
      {CStudyBOLL::kExponential, 3, 7, 1},
      {CStudyBOLL::kWeighted, 1, 1, 1},
      {CStudyBOLL::kSimple, 2, 5, 5},
      {CStudyBOLL::kExponential, 3, 30, 29},
      // The full computation takes whole blocks of n bars four at a time,
      // then alone; these start the live steps from the sums it leaves
      // after four (bars 5-44 for n = 5) or after lone blocks (bars 20-59
      // and 60-79 for n = 20).
      {CStudyBOLL::kSimple, 3, 20, 60},
      {CStudyBOLL::kWeighted, 3, 20, 60},
      {CStudyBOLL::kSimple, 3, 5, 45},
      {CStudyBOLL::kWeighted, 0, 5, 45},
      {CStudyBOLL::kSimple, 3, 20, 80},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [&c](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeBands(s, c.n, c.method, 2.0, c.price)); }, *bars,
        LiveFrom(c.firstBars)))
        << "method " << c.method << ", price " << c.price << ", n " << c.n << ", from " << c.firstBars << " bars";
  }
}

TEST(StudyBOLL, EveryWayOfTakingTheBlocksGivesTheLiveStepsToTheBit) {
  // The full computation takes whole blocks of n bars four at a time or
  // alone, each block's sums in the order a live step takes them: a new bar
  // stepped on live must give the very points a full computation gives. The periods cover blocks of four bars or fewer
  // and blocks that end past a multiple of four, and the bar counts end the blocks at every way of taking them.
  auto bars = MakeSeries(VariedRows(230));
  LiveCheckOptions exact = LiveFrom(1, false);
  exact.tolerance = 0.0;
  for (int32_t method : {CStudyBOLL::kSimple, CStudyBOLL::kWeighted}) {
    for (uint16_t n : {1, 2, 3, 4, 5, 6, 7, 20, 21}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute(
          [&](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeBands(s, n, method, 2.0)); }, *bars, exact))
          << "method " << method << ", n " << n;
    }
  }
}

TEST(StudyBOLL, TheNewestBarChangedRightAfterAFullComputationEqualsARecompute) {
  // A change of the newest bar steps on from the sums the full computation
  // leaves, whether its last block came with three others (45 bars for
  // n = 5, 100 for n = 20) or alone (60 and 70 bars for n = 20).
  auto bars = MakeSeries(VariedRows(110));
  for (int32_t method : {CStudyBOLL::kSimple, CStudyBOLL::kWeighted}) {
    for (auto [n, count] : {std::pair{20, 60}, std::pair{5, 45}, std::pair{20, 70}, std::pair{20, 100}}) {
      auto series = CopyFirstBars(*bars, count);
      auto live = MakeBands(*series, static_cast<uint16_t>(n), method, 2.0);
      live->SetStudyData();
      CPriceBar changed(*series->GetLastBar());
      changed.SetClose(changed.GetClose() + 3.75);
      *series->GetLastBar() = changed;
      live->UpdateLastBar();
      auto full = MakeBands(*series, static_cast<uint16_t>(n), method, 2.0);
      full->SetStudyData();
      EXPECT_EQ(detail::CompareLines(*live, *full, 1e-9), "") << "method " << method << ", n " << n << ", " << count;
    }
  }
}

TEST(StudyBOLL, ASeriesTooShortIsFilledByTheBarThatCompletesIt) {
  auto bars = MakeSeries(VariedRows(12));
  auto grown = CopyFirstBars(*bars, 9);
  auto study = MakeBands(*grown, 10, CStudyBOLL::kSimple, 2.0);
  study->SetStudyData();
  EXPECT_TRUE(study->GetValues(0).empty());
  // The tenth bar arrives before the series holds it: it gets its point.
  study->AddBar(*bars->PeekBar(9), 9);
  ASSERT_EQ(study->GetValues(0).size(), 1u);
  EXPECT_EQ(study->GetValues(0)[0].bar, 9);
  grown->AddBar(std::make_unique<CPriceBar>(*bars->PeekBar(9)));
  study->AddBar(*bars->PeekBar(10), 10);
  ASSERT_EQ(study->GetValues(2).size(), 2u);
  EXPECT_EQ(study->GetValues(2)[1].bar, 10);
}

TEST(StudyBOLL, TickAndRealTimeSeriesGetNothing) {
  // Per change and per tick: the series kinds 17 and 18.
  for (int32_t type : {kPeriodPerChange, kPeriodPerTick}) {
    auto series = MakeSeries(VariedRows(30), type);
    const int32_t kind = series->GetPeriod().GetKind();
    ASSERT_TRUE(kind == 17 || kind == 18) << type;
    StudyChart chart(std::move(series));
    auto& study = chart.Attach(std::make_unique<CStudyBOLL>(nullptr, nullptr, 0, 5, CStudyBOLL::kSimple, 2.0, 0, 3));
    study.SetStudyData();
    EXPECT_TRUE(study.GetValues(0).empty()) << type;
    EXPECT_TRUE(study.GetWindow().empty()) << type;
    study.AddBar(*chart.Series()->PeekBar(29), 30);
    study.UpdateLastBar();
    EXPECT_TRUE(study.GetValues(0).empty()) << type;
    study.Draw(chart.dc);
    EXPECT_TRUE(study.DrawLastPoints(chart.dc));
    study.DrawLastSegments(chart.dc);
    EXPECT_TRUE(chart.dc.calls.empty()) << type;
  }
}

TEST(StudyBOLL, DrawsItsThreeLinesOnAPricedSeries) {
  StudyChart chart(MakeSeries(VariedRows(30)));
  auto& study = chart.Attach(std::make_unique<CStudyBOLL>(nullptr, nullptr, 0, 5, CStudyBOLL::kSimple, 2.0, 0, 3));
  study.SetStudyData();
  study.Draw(chart.dc);
  // Each line joins its 26 points.
  EXPECT_GE(chart.dc.Segments().size(), 3u * 25u);
}

TEST(StudyBOLL, TitlesAndLegendItems) {
  auto series = MakeCloseSeries({1, 2, 3, 4, 5});
  auto study = MakeBands(*series, 21, CStudyBOLL::kSimple, 2.0);
  EXPECT_EQ(study->GetTitle(), "BOL(SIMPLE, 21, 2.0)");
  study->SetParamWord(1, CStudyBOLL::kWeighted);
  EXPECT_EQ(study->GetTitle(), "BOL(WEIGHTED, 21, 2.0)");
  study->SetParamWord(1, 7);
  EXPECT_EQ(study->GetTitle(), "BOL(EXPONENTIAL, 21, 2.0)");
  // The older two-set form names sets 1 and 2.
  study->SetSetForm(0);
  study->SetParamWord(1, CStudyBOLL::kSimple);
  study->SetParamWord(2, CStudyBOLL::kExponential);
  study->SetPeriod(2, 13);
  study->SetFactor(2, 1.25);
  EXPECT_EQ(study->GetTitle(), "BOL(SIMPLE, 21, 2.0),(EXPONENTIAL, 13, 1.2)");

  std::string text;
  ChartColor color = 0;
  EXPECT_TRUE(study->GetLegendItem(1, text, color));
  EXPECT_EQ(text, ", 1") << "no points yet";
  auto small = MakeBands(*series, 3, CStudyBOLL::kSimple, 2.0);
  small->SetStudyData();
  EXPECT_TRUE(small->GetLegendItem(1, text, color));
  EXPECT_EQ(text, ", 4.000");
  EXPECT_TRUE(small->GetLegendItem(3, text, color));
  EXPECT_EQ(text, ", 2.367") << "4 - 2 sqrt(2/3)";
  EXPECT_TRUE(small->GetLegendItem(4, text, color));
  EXPECT_EQ(text, ", 4");
}

TEST(StudyBOLL, LegendPlacesCountTheDigitsBeforeThePoint) {
  struct Case {
    double value;
    int places;
  };
  const Case cases[] = {{0.5, 6},     {1.0, 6},      {1.5, 5}, {10.0, 5},        {10.5, 4},
                        {-1234.5, 2}, {123456.7, 0}, {1e9, 0}, {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(boll::LegendPlaces(c.value, 6), c.places) << c.value;
  EXPECT_EQ(boll::LegendNumber(25.0), "  25.0000");
}

TEST(StudyBOLL, LegendShowsTheShiftedPointsInTheLineColours) {
  std::vector<double> closes;
  for (int i = 1; i <= 30; ++i) closes.push_back(i);
  StudyChart chart(MakeCloseSeries(closes));
  // Shift 3: the legend shows the point three places before the newest,
  // the mean of closes 23-27 (25) with a deviation of sqrt(2).
  auto& study = chart.Attach(std::make_unique<CStudyBOLL>(nullptr, nullptr, 0, 5, CStudyBOLL::kSimple, 2.0, 3, 3));
  EXPECT_EQ(study.GetDisplacement(), 3);
  study.SetStudyData();
  int32_t x = 7;
  study.DrawLegend(chart.dc, 0, false, x, 0);
  const std::vector<std::string> texts = chart.dc.Texts();
  ASSERT_EQ(texts.size(), 4u) << Joined(texts);
  EXPECT_EQ(texts[0], "BOL(SIMPLE, 5, 2.0)  25.0000  ");
  char upper[64], lower[64];
  std::snprintf(upper, sizeof upper, "  %.4f  ", 25 + 2 * std::sqrt(2.0));
  std::snprintf(lower, sizeof lower, "  %.4f  ", 25 - 2 * std::sqrt(2.0));
  EXPECT_EQ(texts[1], upper);
  EXPECT_EQ(texts[2], lower);
  EXPECT_EQ(texts[3], "     ");
  // x moved past the three texts, not past the final blanks.
  EXPECT_EQ(x, 7 + chart.dc.charWidth * static_cast<int32_t>(texts[0].size() + texts[1].size() + texts[2].size()));
  const auto calls = chart.dc.Calls(charttest::ERecordedKind::kText);
  EXPECT_EQ(calls[0]->state.textColor, study.GetLineColor(0));
  EXPECT_EQ(calls[2]->state.textColor, study.GetLineColor(2));

  // A hidden line is left out.
  study.Style(1).lineType = 5;
  charttest::RecordingDC dc;
  x = 0;
  study.DrawLegend(dc, 0, false, x, 0);
  EXPECT_EQ(dc.Texts().size(), 3u) << Joined(dc.Texts());
}

TEST(StudyBOLL, GettersReadTheThreeSets) {
  auto series = MakeCloseSeries({1, 2, 3});
  auto study = MakeBands(*series, 21, CStudyBOLL::kWeighted, 2.5, 4, 2);
  EXPECT_EQ(study->GetPeriod(1), 21);
  EXPECT_EQ(study->GetPeriod(3), 21);
  EXPECT_EQ(study->GetPeriod2(1), CStudyBOLL::kWeighted);
  EXPECT_EQ(study->GetPeriod2(2), CStudyBOLL::kWeighted);
  EXPECT_EQ(study->GetFormParam(), 2);
  study->SetShift(2, 5);
  study->SetShift(3, -4);
  study->SetFactor(3, 1.75);
  study->SetBandPriceField(2, 1);
  const struct {
    int index;
    double factor;
    int16_t shift;
    int32_t price;
  } cases[] = {{0, 0.0, 0, 0}, {1, 2.5, 5, 4}, {2, 2.5, -4, 1}, {3, 1.75, 0, 0}, {4, 0.0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(study->GetDoubleParam(c.index), c.factor) << c.index;
    EXPECT_EQ(study->GetShiftParam(c.index), c.shift) << c.index;
    EXPECT_EQ(study->GetPriceParam(c.index), c.price) << c.index;
  }
  EXPECT_EQ(study->GetFlagParam(), 1) << "shift 3 is negative";
  study->SetShift(3, 0);
  EXPECT_EQ(study->GetFlagParam(), 0);
  EXPECT_EQ(study->GetMinderTypeIndex(), 11);
  EXPECT_EQ(study->GetLineCount(), 3);
}

TEST(StudyBOLL, DefaultsWithAndWithoutThePage) {
  auto series = MakeCloseSeries({1, 2, 3});
  auto study = MakeBands(*series, 21, CStudyBOLL::kExponential, 3.0, 1, 4);
  CStdBOLLParaData page(study.get(), 11572, false);
  page.m_period = 99;
  page.m_method = 2;
  page.m_shift = 7;
  page.m_price = 0;
  page.FillFromStudy();
  EXPECT_EQ(page.m_period, 20u);
  EXPECT_EQ(page.m_deviation, 2.0);
  EXPECT_EQ(page.m_shift, 0);
  EXPECT_EQ(page.m_method, 0);
  EXPECT_EQ(page.m_price, 3);
  EXPECT_EQ(study->GetPeriod(3), 21) << "the page's Defaults leave the study alone";

  // The chart properties' Defaults: no page of the study's own.
  CStdParaData other(nullptr, 11561, false);
  study->FillDefaultParams(other);
  EXPECT_EQ(study->GetPeriod(1), CStudyBOLL::kDefaultPeriod);
  EXPECT_EQ(study->GetPeriod(2), CStudyBOLL::kDefaultPeriod);
  EXPECT_EQ(study->GetFactor(1), CStudyBOLL::kDefaultFactor);
  EXPECT_EQ(study->GetFactor(2), CStudyBOLL::kDefaultFactor);
  EXPECT_EQ(study->GetPeriod(3), 20);
  EXPECT_EQ(study->GetFactor(3), 2.0);
}

// A window layer whose sheet edits the Bollinger page and applies it.
class EditingWindows : public CStudyWindows {
 public:
  bool RunStudySheet(CStudy&, CStudyParamData* params) override {
    auto* page = dynamic_cast<CStdBOLLParaData*>(params);
    if (!page) return false;
    page->LoadValues(AppSettings());
    seenShift = page->m_shift;
    seenMethod = page->m_method;
    page->m_period = 30;
    page->m_deviation = 1.5;
    page->m_shift = 3;
    page->m_method = 2;
    page->m_price = 4;
    page->ApplyValues(AppSettings());
    return ok;
  }
  std::unique_ptr<CMinderNoticeDlg> MakeNoticeDlg() override { return nullptr; }
  void PlayMinderSound() override {}
  bool ok = true;
  int seenShift = -99;
  int seenMethod = -99;
};

TEST(StudyBOLL, PropertySheetEditsSetThreeAndCopiesOfShiftAndMethod) {
  EditingWindows windows;
  SetStudyWindows(&windows);
  auto series = MakeCloseSeries({1, 2, 3});
  auto study = MakeBands(*series, 21, CStudyBOLL::kWeighted, 2.0, 3, 2);
  EXPECT_TRUE(study->Properties());
  SetStudyWindows(nullptr);
  EXPECT_EQ(windows.seenShift, 2) << "the page shows the current shift";
  EXPECT_EQ(windows.seenMethod, CStudyBOLL::kWeighted);
  EXPECT_EQ(study->GetPeriod(3), 30);
  EXPECT_EQ(study->GetFactor(3), 1.5);
  EXPECT_EQ(study->GetBandPriceField(1), 4);
  EXPECT_EQ(study->GetShift(1), 3);
  EXPECT_EQ(study->GetDisplacement(), 3);
  EXPECT_EQ(study->GetMultiplier(), 1.0);
  EXPECT_EQ(study->GetMethod(), CStudyBOLL::kExponential);
  // Set 1's period and factor, which a copy of the study takes, stay.
  EXPECT_EQ(study->GetPeriod(1), 21);
  EXPECT_EQ(study->GetDoubleParam(1), 2.0);
  EXPECT_EQ(study->GetTitle(), "BOL(EXPONENTIAL, 30, 1.5)");
}

TEST(StudyBOLL, ArchiveRoundTripAndAHandWrittenBlock) {
  auto series = MakeCloseSeries({1, 2, 3});
  auto study = MakeBands(*series, 17, CStudyBOLL::kWeighted, 2.25, 5, -2);
  study->SetShift(3, 9);
  study->SetFactor(2, 3.5);
  auto copy = RoundTrip(*study);
  EXPECT_EQ(copy->GetType(), 512);
  for (int set = 1; set <= 3; ++set) {
    EXPECT_EQ(copy->GetPeriod(set), study->GetPeriod(set)) << set;
    EXPECT_EQ(copy->GetFactor(set), study->GetFactor(set)) << set;
    EXPECT_EQ(copy->GetShift(set), study->GetShift(set)) << set;
  }
  EXPECT_EQ(copy->GetBandPriceField(1), 5);
  EXPECT_EQ(copy->GetMethod(), CStudyBOLL::kWeighted);
  EXPECT_EQ(copy->GetSetForm(), 2);

  // The study block of a fresh study, then the bands' block byte by byte.
  CStudyBOLL fresh;
  std::string block = StoreBlock(fresh);
  const size_t own = 20 + 3 * (4 + 8 + 4) + 4;
  ASSERT_GT(block.size(), own);
  block.resize(block.size() - own);
  const unsigned char bytes[] = {
      0x15, 0x00, 0x14, 0x00, 0x13, 0x00,              // periods 21, 20, 19
      0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // methods weighted, exponential
      0x07, 0x00, 0x00, 0x00, 0x00, 0x00,              // mask 7, periods 4 and 5
      0x03, 0x00, 0x00, 0x00,                          // shift 1 = 3
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x40,  // factor 1 = 2.5
      0x04, 0x00, 0x00, 0x00,                          // price 1 = median
      0xFF, 0xFF, 0xFF, 0xFF,                          // shift 2 = -1
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,  // factor 2 = 2.0
      0x00, 0x00, 0x00, 0x00,                          // price 2 = open
      0x00, 0x00, 0x00, 0x00,                          // shift 3 = 0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F,  // factor 3 = 1.5
      0x09, 0x00, 0x00, 0x00,                          // the unused third price
      0x02, 0x00, 0x00, 0x00,                          // set form 2
  };
  const std::string whole = block + std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
  CStudyBOLL loaded;
  EXPECT_EQ(LoadBlock(loaded, whole), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 21);
  EXPECT_EQ(loaded.GetPeriod(3), 19);
  EXPECT_EQ(loaded.GetMethod(), CStudyBOLL::kWeighted);
  EXPECT_EQ(loaded.GetPeriod2(2), CStudyBOLL::kExponential);
  EXPECT_EQ(loaded.GetShift(1), 3);
  EXPECT_EQ(loaded.GetFactor(1), 2.5);
  EXPECT_EQ(loaded.GetBandPriceField(1), 4);
  EXPECT_EQ(loaded.GetShift(2), -1);
  EXPECT_EQ(loaded.GetPriceParam(2), 0);
  EXPECT_EQ(loaded.GetFactor(3), 1.5);
  EXPECT_EQ(loaded.GetSetForm(), 2);
  EXPECT_EQ(loaded.GetFlagParam(), 1);
  EXPECT_EQ(loaded.GetTitle(), "BOL(WEIGHTED, 19, 1.5)");
  // What is stored for the third price is always 0.
  const std::string again = StoreBlock(loaded);
  EXPECT_EQ(again.substr(again.size() - 8, 4), std::string(4, '\0'));

  // A block cut short throws before it changes the sets.
  CStudyBOLL truncated;
  EXPECT_THROW(LoadBlock(truncated, whole.substr(0, whole.size() - 6)), CArchiveException);
  EXPECT_EQ(truncated.GetFactor(1), CStudyBOLL::kDefaultFactor);
  EXPECT_EQ(truncated.GetShift(1), 0);
}

TEST(StudyBOLL, AZeroPeriodFromAFileComputesNothing) {
  auto source = MakeBands(*MakeCloseSeries({1}), 0, CStudyBOLL::kWeighted, 2.0);
  auto series = MakeSeries(VariedRows(20));
  ExpectStoredStudyComputesNothing(*source, *series, "period 0");
}
}  // namespace CV_TEST_NS
