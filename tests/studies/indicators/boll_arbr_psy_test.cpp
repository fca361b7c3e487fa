// AR/BR and Psychology: values against the plain formulas, the fixed values
// of empty divisors, the live steps, the legend and the archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "studies/indicators/study_arbr.h"
#include "studies/indicators/study_psy.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Tests two studies, CStudyARBR and CStudyPSY, against references that sum each window afresh.
// VariedRows or hand-made bars become a series, the study computes its lines in SetStudyData, and
// the points are compared with those of ReferenceArbr or ReferencePsy. Other tests feed the bars
// live and expect the same lines as a full computation. The rest cover divisors of 0, tick series,
// which CStudyARBR leaves empty and CStudyPSY computes, and the legend, names and archive.
struct Expected {
  // ar starts at bar n - 1 and br at bar n, so where there are points br is one shorter.
  std::vector<CStudyValue> ar, br;
};

// Every window summed afresh; an all-zero divisor gives 100.
Expected ReferenceArbr(const std::vector<Row>& rows, int n) {
  Expected out;
  auto at = [&rows](int i) -> const Row& { return rows[static_cast<size_t>(i)]; };
  for (int i = n - 1; i < static_cast<int>(rows.size()); ++i) {
    double up = 0.0, down = 0.0;
    for (int j = i - n + 1; j <= i; ++j) {
      // Three bars of open 10, high 13, low 9 give up = 9 and down = 3, an ar of 300.
      up += at(j).high - at(j).open;
      down += at(j).open - at(j).low;
    }
    out.ar.push_back({i, down == 0.0 ? 100.0 : 100.0 * up / down});
    // br compares each bar with the close before it, so its window reaches one bar further back.
    // Without this check, j - 1 would be -1 at i = n - 1.
    if (i < n) continue;
    double above = 0.0, below = 0.0;
    for (int j = i - n + 1; j <= i; ++j) {
      // Each difference is cut off at 0, so a bar that stays wholly below the previous close adds
      // nothing here instead of lowering the sum.
      above += std::max(at(j).high - at(j - 1).close, 0.0);
      below += std::max(at(j - 1).close - at(j).low, 0.0);
    }
    out.br.push_back({i, below == 0.0 ? 100.0 : 100.0 * above / below});
  }
  return out;
}

std::vector<CStudyValue> ReferencePsy(const std::vector<double>& closes, int n) {
  std::vector<CStudyValue> out;
  // n comparisons need n + 1 closes, so the first point is at bar n and a list of n closes gives
  // none.
  for (int i = n; i < static_cast<int>(closes.size()); ++i) {
    int rises = 0;
    // The comparison adds 1 or 0. It is strict, so an equal close does not count as a rise.
    for (int j = i - n + 1; j <= i; ++j) rises += closes[static_cast<size_t>(j)] > closes[static_cast<size_t>(j - 1)];
    out.push_back({i, 100.0 * rises / n});
  }
  return out;
}

// Fixed bars without a random source. The open lies up to 0.5 from the previous close, and the
// high and low always enclose the open and close, touching them on some bars, so that zero
// differences occur as well.
std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  double close = 30.0;
  for (int i = 0; i < count; ++i) {
    const double open = close + ((i * 7 % 5) - 2) * 0.25;
    close = open + std::sin(i * 0.8) * 1.5;
    rows.push_back({open, std::max(open, close) + (i % 3) * 0.5, std::min(open, close) - (i % 4) * 0.25, close, 10, 0});
  }
  return rows;
}

TEST(StudyARBR, ValuesFollowThePlainFormula) {
  std::vector<Row> openAtLow;
  // Each low equals both its own open and the previous close (bar 1: low 11, close before it 11),
  // so both divisors are 0 and both lines must be 100.
  for (int i = 0; i < 12; ++i) openAtLow.push_back({10.0 + i, 12.0 + i, 10.0 + i, 11.0 + i});
  struct Case {
    const char* name;
    std::vector<Row> rows;
    uint16_t n;
  };
  // In the flat case {12, Row{...}} means twelve copies of one row, since 12 cannot itself become
  // a Row.
  const Case cases[] = {
      {"default period", VariedRows(90), 26},
      {"short period", VariedRows(30), 5},
      {"period 1: BR compares each bar with the close before it", VariedRows(10), 1},
      {"exactly n bars: AR only", VariedRows(6), 6},
      {"fewer bars than n", VariedRows(5), 6},
      {"open at the low on every bar", openAtLow, 4},
      {"flat bars", {12, Row{3, 3, 3, 3}}, 4},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(c.rows);
    CStudyARBR study(nullptr, series.get(), 0, c.n);
    study.SetStudyData();
    const Expected expected = ReferenceArbr(c.rows, c.n);
    ExpectLineRelative(study.GetValues(0), expected.ar, 1e-9, std::string(c.name) + ", AR");
    ExpectLineRelative(study.GetValues(1), expected.br, 1e-9, std::string(c.name) + ", BR");
    // BR begins one bar after AR.
    if (!study.GetValues(0).empty()) {
      // Also holds with exactly n bars, where AR has one point and BR none. The check is left out
      // when AR is empty, as BR is empty then too.
      EXPECT_EQ(study.GetValues(1).size() + 1, study.GetValues(0).size()) << c.name;
    }
  }
}

TEST(StudyARBR, WindowsThatEmptiedToZerosGiveExactly100) {
  // Bars 1-3 fall far below the close of 100 and open above their lows;
  // then flat bars at 100 with highs of 101. Once they fill the window the
  // divisors hold nothing but zeros, however the running sums rounded.
  std::vector<Row> rows = {{100, 100, 100, 100}, {100, 101, 90.15, 100}, {100, 101, 4.03, 100}, {100, 101, 3.52, 100}};
  for (int i = 0; i < 5; ++i) rows.push_back({100, 101, 100, 100});
  // The fixture matters only when summing up and down leaves a remainder.
  double running = 0.0;
  // Mimics a running sum over three bars. It takes in 9.85, 95.97 and 96.48 and later takes them
  // off again, which in exact arithmetic would end at 0.
  std::vector<double> window;
  for (size_t i = 1; i < rows.size(); ++i) {
    const double below = std::max(rows[i - 1].close - rows[i].low, 0.0);
    running += below;
    window.push_back(below);
    if (window.size() > 3) {
      running -= window.front();
      window.erase(window.begin());
    }
  }
  // If the rounding ever came out even, the test would prove nothing, so it stops here.
  ASSERT_NE(running, 0.0);

  auto series = MakeSeries(rows);
  CStudyARBR study(nullptr, series.get(), 0, 3);
  study.SetStudyData();
  EXPECT_EQ(study.GetValues(1).back().bar, 8);
  // Compared exactly. The bars in the window add up to 3 above the close, so dividing by a
  // rounding remainder would give a huge number instead of 100.
  EXPECT_EQ(study.GetValues(1).back().value, 100.0);
  EXPECT_EQ(study.GetValues(0).back().value, 100.0);

  // The same when the bars arrive live, ticks included.
  EXPECT_TRUE(ExpectLiveEqualsRecompute(
      [](CPriceSeries& s) { return std::unique_ptr<CStudy>(std::make_unique<CStudyARBR>(nullptr, &s, 0, 3)); }, *series,
      LiveFrom(3)));
}

TEST(StudyARBR, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(60));
  for (uint16_t n : {26, 5, 1}) {
    // From 1 bar both lines come into being live; n + 2 bars is one more than BR needs for its
    // first point, so both already exist.
    for (int32_t first : {1, n + 2}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute(
          [n](CPriceSeries& s) { return std::unique_ptr<CStudy>(std::make_unique<CStudyARBR>(nullptr, &s, 0, n)); },
          *bars, LiveFrom(first)))
          << "period " << n << " from " << first << " bars";
    }
  }
}

TEST(StudyARBR, TickSeriesGetNothingAndNothingIsDrawn) {
  StudyChart chart(MakeSeries(VariedRows(20), kPeriodPerTick));
  auto& study = chart.Attach(std::make_unique<CStudyARBR>(nullptr, nullptr, 0, 5));
  study.SetStudyData();
  // Live steps on ticks must add no points either.
  study.AddBar(*chart.Series()->PeekBar(19), 20);
  study.UpdateLastBar();
  EXPECT_TRUE(study.GetValues(0).empty());
  study.Draw(chart.dc);
  // An empty study must not issue a single drawing call, not merely no line.
  EXPECT_TRUE(chart.dc.calls.empty());
}

TEST(StudyARBR, TitleLegendAndNames) {
  std::vector<Row> rows;
  for (int i = 0; i < 6; ++i) rows.push_back({10, 13, 9, 11});
  auto series = MakeSeries(rows);
  series->SetSymbol("00005");
  CStudyARBR titled(nullptr, series.get(), 0, 26);
  EXPECT_EQ(titled.GetTitle(), "ARBR(00005 26)");
  EXPECT_EQ(titled.GetNameId(), 11573);
  EXPECT_EQ(titled.GetMinderTypeIndex(), 13);
  EXPECT_EQ(titled.GetDefaultPeriod(), 26);

  StudyChart chart(MakeSeries(rows));
  // Built without a series; the values in the legend below show that it has the chart's series
  // once attached.
  auto& study = chart.Attach(std::make_unique<CStudyARBR>(nullptr, nullptr, 0, 3));
  study.SetStudyData();
  int32_t x = 0;
  study.DrawLegend(chart.dc, 0, false, x, 0);
  // AR = 100 * 3 / 1; BR = 100 * 2 / 2 (high 2 above, low 2 below the close).
  const std::vector<std::string> texts = chart.dc.Texts();
  // The texts are indexed below, so a wrong count ends the test first.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Ar(3)  300.000  ");
  EXPECT_EQ(texts[1], "Br  100.0000  ");
  EXPECT_EQ(texts[2], "     ");
  const auto calls = chart.dc.Calls(charttest::ERecordedKind::kText);
  // Each label is written in the colour of its own line, which lets a reader match the two.
  EXPECT_EQ(calls[0]->state.textColor, study.GetLineColor(0));
  EXPECT_EQ(calls[1]->state.textColor, study.GetLineColor(1));
}

TEST(StudyARBR, ArchiveIsTheMovingAverageBlock) {
  auto series = MakeSeries(VariedRows(3));
  CStudyARBR study(nullptr, series.get(), 0, 17);
  // The period has to survive storing and loading, and the type number must bring back the same
  // kind of study.
  auto copy = RoundTrip(study);
  EXPECT_EQ(copy->GetType(), 514);
  EXPECT_EQ(copy->GetPeriod(1), 17);
  EXPECT_EQ(copy->GetLineMask(), 7);
}

TEST(StudyPSY, ValuesFollowThePlainFormula) {
  // ClosesOf takes the closes out of the bars, so the reference and the series work from one list.
  std::vector<double> rising, flat(20, 7.0), varied = ClosesOf(VariedRows(70));
  for (int i = 0; i < 20; ++i) rising.push_back(1.0 + i);
  struct Case {
    const char* name;
    std::vector<double> closes;
    uint16_t n;
  };
  // On twenty closes a period of 20 has no bar to compare the first with, while 19 gives exactly
  // one point, at bar 19.
  const Case cases[] = {
      {"varied, default period", varied, 12},
      {"varied, period 1", varied, 1},
      {"rising", rising, 12},
      {"flat", flat, 5},
      {"n bars: no point", rising, 20},
      {"n + 1 bars", rising, 19},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    CStudyPSY study(nullptr, series.get(), 0, c.n);
    study.SetStudyData();
    ExpectLineRelative(study.GetValues(0), ReferencePsy(c.closes, c.n), 1e-9, c.name);
  }
  // A rising series is 100 throughout, a flat one 0: equal closes do not rise.
  auto up = MakeCloseSeries(rising);
  CStudyPSY all(nullptr, up.get(), 0, 12);
  all.SetStudyData();
  for (const CStudyValue& v : all.GetValues(0)) EXPECT_EQ(v.value, 100.0);
}

// Unlike CStudyARBR, this study needs closes alone, and a tick series must give the same points as
// the reference.
TEST(StudyPSY, TickSeriesAreComputedLikeAnyOther) {
  const std::vector<double> closes = ClosesOf(VariedRows(30));
  auto series = MakeCloseSeries(closes, kPeriodPerTick);
  CStudyPSY study(nullptr, series.get(), 0, 6);
  study.SetStudyData();
  ExpectLineRelative(study.GetValues(0), ReferencePsy(closes, 6), 1e-9, "ticks");
}

TEST(StudyPSY, LiveStepsEqualAFullRecompute) {
  // Closes that repeat now and then, so ticks cross equal closes.
  std::vector<Row> rows;
  for (int i = 0; i < 60; ++i) {
    const double c = 20.0 + (i * 7 % 5) - (i % 3);
    // The open lies one above or one below the close in turn, so a bar can move either way before
    // it closes.
    rows.push_back({c + ((i % 2) ? 1 : -1), c + 2, c - 2, c, 10, 0});
  }
  auto bars = MakeSeries(rows);
  for (uint16_t n : {12, 1, 5}) {
    // n bars are one short of the first point, so the next live bar has to create it; n + 3 starts
    // with points in place.
    for (int32_t first : {1, static_cast<int>(n), n + 3}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute(
          [n](CPriceSeries& s) { return std::unique_ptr<CStudy>(std::make_unique<CStudyPSY>(nullptr, &s, 0, n)); },
          *bars, LiveFrom(first)))
          << "period " << n << " from " << first << " bars";
    }
  }
}

TEST(StudyPSY, NamesDefaultsAndArchive) {
  auto series = MakeCloseSeries({1, 2, 3});
  CStudyPSY study(nullptr, series.get(), 0, 9);
  EXPECT_EQ(study.GetTitle(), "PSY(9)");
  EXPECT_EQ(study.GetNameId(), 11574);
  EXPECT_EQ(study.GetMinderTypeIndex(), 14);
  EXPECT_EQ(study.GetDefaultPeriod(), 12);
  EXPECT_EQ(study.GetLineCount(), 1);
  auto copy = RoundTrip(study);
  EXPECT_EQ(copy->GetType(), 515);
  EXPECT_EQ(copy->GetPeriod(1), 9);
  // A period of 0 from a damaged file computes nothing.
  study.SetPeriod(1, 0);
  auto broken = RoundTrip(study);
  broken->SetSeries(series.get());
  broken->SetStudyData();
  broken->AddBar(*series->PeekBar(2), 3);
  broken->UpdateLastBar();
  EXPECT_TRUE(broken->GetValues(0).empty());
}
}  // namespace CV_TEST_NS
