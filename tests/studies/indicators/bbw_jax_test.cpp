// The JAX study: its adaptive average, the companion value, the gated
// lines and their drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "shell/controls/color_palette.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_jax.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using charttest::ERecordedKind;

using namespace studykit;

// Checks the JAX study against a slow reference that works out each line straight from its
// formula. VariedRows or ConstantRows supply the bars, MakeSeries turns them into a series and
// Bound ties a CStudyJAX to it; SetStudyData has to run before the lines or flags are read.
// ReferenceJAX then gives the expected points, and the flags are matched by point index. Further
// tests cover the first bars of each line, live steps against a full computation, the drawing and
// legend of flagged points, and the stored period.
std::vector<Row> VariedRows(int count, uint32_t seed = 31) {
  std::vector<Row> rows;
  for (double c : WalkCloses(count, {seed, 30.0, 11, 8, 9, 0.8, 3.2, 1.0}))
    rows.push_back({c, c + 0.7, c - 1.3, c, 100, 0});
  return rows;
}

// j, x and flags are filled together, so one index means the same bar in each. e starts two bars
// earlier, so its indices do not line up with theirs.
struct JaxLines {
  std::vector<CStudyValue> e, j, x;
  std::vector<int> flags;
};

// Straight from the definition: the simple average of the close summed
// afresh per bar, the factor, the carried average and the companion.
JaxLines ReferenceJAX(const std::vector<Row>& rows, int n) {
  JaxLines out;
  const int count = static_cast<int>(rows.size());
  if (n <= 1 || count < n) return out;
  std::vector<double> e(rows.size()), q(rows.size());
  // Weighted close, with the close counted twice. For the bars of VariedRows it is c - 0.15, so it
  // differs from the close even there.
  auto wc = [&](int t) {
    const Row& r = rows[static_cast<size_t>(t)];
    return (r.high + r.low + 2 * r.close) / 4;
  };
  double carried = 0.0;
  for (int t = n - 1; t < count; ++t) {
    double m = 0.0;
    for (int k = t - n + 1; k <= t; ++k) m += rows[static_cast<size_t>(k)].close;
    m /= n;
    // Relative distance from the mean: a mean of 10 and a weighted close of 12 give 0.2. A mean of
    // 0 cannot divide, so the weighted close itself serves as the factor.
    const double v = m != 0 ? std::fabs(wc(t) - m) / m : wc(t);
    // Both bounds are exclusive; outside them the average is carried on unchanged. Only bar n - 1
    // can seed it with the weighted close: if that bar is out of range, the later blend starts
    // from 0. With 10 carried, a factor of 0.2 and a weighted close of 12 the result is 10.4.
    if (v > 0 && v < 1) carried = t == n - 1 ? wc(t) : (1 - v) * carried + v * wc(t);
    e[static_cast<size_t>(t)] = carried;
    out.e.push_back({t, carried});
    const double c = rows[static_cast<size_t>(t)].close;
    // An average of 0 is left out of the quotient instead of dividing by it.
    q[static_cast<size_t>(t)] = carried != 0 ? c / carried * wc(t) : c * wc(t);
  }
  // s needs three values of q, and the first is at bar n - 1, so the companion cannot start before
  // bar n + 1.
  for (int t = n + 1; t < count; ++t) {
    const double s = (q[static_cast<size_t>(t - 2)] + q[static_cast<size_t>(t - 1)] + q[static_cast<size_t>(t)]) / 3;
    const double et = e[static_cast<size_t>(t)];
    const double k = et != 0 ? (s - et) / (3 * et) : s;
    const double x = (1 - k) * s;
    out.j.push_back({t, et});
    out.x.push_back({t, x});
    // Equality counts as flagged, which decides the constant 0 case, where x and et are both 0.
    out.flags.push_back(x <= et ? 1 : 0);
  }
  return out;
}

std::vector<Row> ConstantRows(double c, int count) {
  return std::vector<Row>(static_cast<size_t>(count), {c, c, c, c});
}

TEST(StudyJAX, AverageCompanionAndFlags) {
  struct Case {
    std::string what;
    std::vector<Row> rows;
    uint16_t n;
  };
  // A jump of the weighted close to twice the average (factor 1 or more)
  // keeps the average where it was.
  std::vector<Row> jump = VariedRows(40, 3);
  // The weighted close here is (95 + 90 + 2 * 94) / 4 = 93.25. With four other closes of 30 in the
  // window the mean is 42.8 and the factor about 1.18, so the bar is passed over.
  jump[25] = {90, 95, 90, 94};
  const Case cases[] = {
      {"a walk", VariedRows(90), 30},
      {"a short period", VariedRows(40, 7), 2},
      {"a jump", jump, 5},
      // Constant closes: the average stays 0, X = (1 - C^2) C^2, flagged
      // where that is not above 0.
      {"constant 2", ConstantRows(2, 8), 3},
      {"constant 0.5", ConstantRows(0.5, 8), 3},
      {"constant 0", ConstantRows(0, 8), 3},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(c.rows);
    auto jax = Bound<CStudyJAX>(*series, c.n);
    jax->SetStudyData();
    const JaxLines ref = ReferenceJAX(c.rows, c.n);
    ExpectLineRelative(jax->GetValues(0), ref.e, 1e-9, c.what + " E");
    ExpectLineRelative(jax->GetValues(1), ref.j, 1e-9, c.what + " J");
    ExpectLineRelative(jax->GetValues(2), ref.x, 1e-9, c.what + " A");
    ExpectLineRelative(jax->GetValues(3), ref.x, 1e-9, c.what + " X");
    for (size_t i = 0; i < ref.flags.size(); ++i) EXPECT_EQ(jax->IsGated(i), ref.flags[i] != 0) << c.what << " " << i;
  }
  // The constant cases by hand.
  struct Constant {
    double close;
    double x;
    bool flag;
  };
  // For 2 the factor is 0, so the average stays 0 and s = k = 2 * 2 = 4, giving (1 - 4) * 4 = -12.
  // For 0.5 both are 0.25, giving 0.75 * 0.25 = 0.1875.
  for (const Constant& k : {Constant{2, -12, true}, Constant{0.5, 0.1875, false}, Constant{0, 0, true}}) {
    auto series = MakeSeries(ConstantRows(k.close, 6));
    auto jax = Bound<CStudyJAX>(*series, 3);
    jax->SetStudyData();
    ASSERT_EQ(jax->GetValues(2).size(), 2u) << k.close;
    for (const CStudyValue& p : jax->GetValues(0)) EXPECT_EQ(p.value, 0.0) << k.close;
    EXPECT_DOUBLE_EQ(jax->GetValues(2)[0].value, k.x) << k.close;
    EXPECT_EQ(jax->IsGated(0), k.flag) << k.close;
  }
}

TEST(StudyJAX, StartBars) {
  struct Case {
    int bars;
    size_t averagePoints;
    size_t gatedPoints;
  };
  // n = 5: line 0 from bar 4, lines 1-3 from bar 6.
  for (const Case& c : {Case{4, 0, 0}, Case{5, 1, 0}, Case{6, 2, 0}, Case{7, 3, 1}}) {
    auto series = MakeSeries(VariedRows(c.bars));
    auto jax = Bound<CStudyJAX>(*series, 5);
    jax->SetStudyData();
    EXPECT_EQ(jax->GetValues(0).size(), c.averagePoints) << c.bars;
    for (int line = 1; line < 4; ++line) EXPECT_EQ(jax->GetValues(line).size(), c.gatedPoints) << c.bars;
    if (c.averagePoints > 0) {
      EXPECT_EQ(jax->GetValues(0).front().bar, 4);
    }
    if (c.gatedPoints > 0) {
      EXPECT_EQ(jax->GetValues(1).front().bar, 6);
    }
  }
}

TEST(StudyJAX, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(80));
  // With a period of 10 the average begins at bar 9 and the gated lines at bar 11, so 10 and 12
  // bars are the counts at which each gets its first point.
  for (int32_t first : {1, 10, 12, 35}) {
    EXPECT_TRUE(ExpectLiveBothWays(
        [](CPriceSeries& s) { return std::unique_ptr<CStudy>(Bound<CStudyJAX>(s, uint16_t{10})); }, *bars, first))
        << first;
  }
  EXPECT_TRUE(ExpectLiveBothWays(
      [](CPriceSeries& s) { return std::unique_ptr<CStudy>(Bound<CStudyJAX>(s, uint16_t{2})); }, *bars, 1));
}

TEST(StudyJAX, GatedLinesJoinOnlyFlaggedNeighbours) {
  // Constant closes of 2 (flag set) and 0.5 (flag clear) in runs: from
  // bar 4 on (n = 3) the companion is flagged where the closes are 2.
  std::vector<Row> rows;
  // The flags trail the closes, since s spans three bars. At bar 6 the close is already 0.5, but q
  // is 4, 4 and 0.75, so X is about -4.6 and still flagged.
  for (double c : {2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 0.5, 0.5, 0.5, 2.0, 2.0, 2.0, 0.5, 0.5, 0.5, 2.0})
    rows.push_back({c, c, c, c});
  StudyChart chart(MakeSeries(rows));
  auto& jax = chart.Attach(Bound<CStudyJAX>(*chart.Series(), 3));
  jax.SetStudyData();
  const CStudyValueArray& gated = jax.GetValues(3);
  ASSERT_FALSE(gated.empty());
  jax.Draw(chart.dc);

  const ChartColor colour = jax.GetLineColor(3);
  std::vector<CChartPoint> marks;
  for (const auto* call : chart.dc.Calls(ERecordedKind::kFillRect))
    if (call->fill == colour) marks.push_back({call->rect.left, call->rect.top});
  std::vector<CChartPoint> expectedMarks;
  std::vector<std::pair<int32_t, int32_t>> expectedJoins;  // bars joined
  for (size_t i = 0; i < gated.size(); ++i) {
    if (!jax.IsGated(i)) continue;
    expectedMarks.push_back({chart.X(gated[i].bar), chart.Y(gated[i].value)});
    // A join needs both neighbours flagged; a flagged point after a clear one gets a mark but no
    // segment.
    if (i > 0 && jax.IsGated(i - 1)) expectedJoins.push_back({gated[i - 1].bar, gated[i].bar});
  }
  ASSERT_FALSE(expectedJoins.empty());
  ASSERT_EQ(marks.size(), expectedMarks.size());
  for (size_t i = 0; i < marks.size(); ++i) {
    EXPECT_EQ(marks[i].x, expectedMarks[i].x) << i;
    EXPECT_EQ(marks[i].y, expectedMarks[i].y) << i;
  }
  std::vector<std::pair<int32_t, int32_t>> joins;
  for (const auto& s : chart.dc.SegmentsWithColor(colour)) joins.push_back({s.a.x, s.b.x});
  ASSERT_EQ(joins.size(), expectedJoins.size());
  for (size_t i = 0; i < joins.size(); ++i) {
    EXPECT_EQ(joins[i].first, chart.X(expectedJoins[i].first)) << i;
    EXPECT_EQ(joins[i].second, chart.X(expectedJoins[i].second)) << i;
  }
}

TEST(StudyJAX, LegendShowsADashWhereTheFlagIsClear) {
  // Closes of 0.5: no flag anywhere, so J and X show a dash.
  StudyChart chart(MakeSeries(ConstantRows(0.5, 6)));
  auto& jax = chart.Attach(Bound<CStudyJAX>(*chart.Series(), 3));
  jax.SetStudyData();
  int32_t x = 0;
  // J is dashed although the average has a value, because the flag is clear; A shows the same
  // number X would have, without the gate.
  jax.DrawLegend(chart.dc, 0, false, x, 0);
  EXPECT_EQ(AllTexts(chart.dc), "JAX(3)  0.00000  |J:   -     |A:  0.18750  |X:   -     |           |");
  // The cursor on a bar before the lines: no value anywhere.
  chart.dc.calls.clear();
  jax.DrawLegend(chart.dc, 1, true, x, 0);
  EXPECT_EQ(AllTexts(chart.dc), "JAX(3)   -     |J:   -     |A:   -     |X:   -     |           |");
}

TEST(StudyJAX, TitleArchiveAndPage) {
  CStudyJAX loose;
  EXPECT_EQ(loose.GetTitle(), "N/A");
  EXPECT_EQ(loose.GetPeriod(1), 30);
  auto series = MakeSeries(VariedRows(30));
  auto jax = Bound<CStudyJAX>(*series, 14);
  EXPECT_EQ(RoundTrip(*jax)->GetPeriod(1), 14);
  std::string block = StoreBlock(*jax);
  // The period is the last word of the block, low byte first, which lets the test overwrite it in
  // place.
  EXPECT_EQ(block.substr(block.size() - 2), Bytes({14, 0}));
  block.replace(block.size() - 2, 2, Bytes({1, 0}));
  CStudyJAX loaded;
  EXPECT_EQ(LoadBlock(loaded, block), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 1);
  // Loading accepts a period of 1, as shown above; it is the computation that must refuse such
  // values.
  for (uint16_t n : {uint16_t{0}, uint16_t{1}, uint16_t{1001}}) {
    auto bad = Bound<CStudyJAX>(*series, n);
    ExpectStoredStudyComputesNothing(*bad, *series, "period " + std::to_string(n));
  }
  auto page = jax->CreateParamData();
  auto* bolb = dynamic_cast<CStdBOLBParaData*>(page.get());
  ASSERT_NE(bolb, nullptr);
  // The page gets the default of 30, not the 14 this study holds.
  jax->FillDefaultParams(*bolb);
  EXPECT_EQ(bolb->m_period, 30u);
  auto made = MakeStudy(595, 0, nullptr, series.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetPeriod(1), 30);
}
}  // namespace CV_TEST_NS
