// The Directional Movement Indicators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "studies/framework/param_multi.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_dmi.h"
#include "studies/indicators/study_factory.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  XorShift32 random(521288629u);
  double close = 30.0;
  for (int i = 0; i < count; ++i) {
    const uint32_t state = random.Next();
    const double open = close;
    // Nineteen bars of each 23 move by -3.5 to +3.5 in quarter steps, as state % 29 runs from 0 to
    // 28. The floor of 2.0 keeps prices positive.
    if (i % 23 < 19) close = std::fmax(2.0, open + static_cast<double>(state % 29) * 0.25 - 3.5);
    double high = std::fmax(open, close) + static_cast<double>((state >> 8) % 5) * 0.25;
    double low = std::fmin(open, close) - static_cast<double>((state >> 12) % 4) * 0.25;
    // The other four bars collapse to the previous close. They add no directional move and no true
    // range, so the smoothed sums just decay.
    if (i % 23 >= 19) high = low = close = open;
    rows.push_back({open, high, low, close, 500.0, 0});
  }
  return rows;
}

// Points carry the bar index they belong to; adx starts m bars after plus and minus.
struct Lines {
  std::vector<CStudyValue> adx, plus, minus;
};

// The three lines from their definitions: plain sums over bars 1 to n-1,
// Wilder's smoothing from bar n, the ADX seeded with the mean DX of bars n
// to n+m-1 and smoothed from bar n+m.
Lines ReferenceDmi(const std::vector<Row>& r, int m, int n) {
  Lines out;
  const int count = static_cast<int>(r.size());
  // Both periods must be at least 1, since the sums are divided by n and the seed by m. The tests
  // of period 0 do without this function.
  if (count < m || count < n) return out;
  double sp = 0, sm = 0, st = 0, dxSum = 0, adx = 0;
  for (int t = 1; t < count; ++t) {
    const double up = r[t].high - r[t - 1].high;
    const double down = r[t - 1].low - r[t].low;
    // The larger of the two moves counts and the other becomes 0: up 2 with down -1 gives pdm 2,
    // while up 1 with down 1 gives neither.
    const double pdm = (up > 0 && (down <= 0 || up > down)) ? up : 0.0;
    const double mdm = (down > 0 && (up <= 0 || down > up)) ? down : 0.0;
    const double tr =
        std::max({r[t].high - r[t].low, std::fabs(r[t].high - r[t - 1].close), std::fabs(r[t].low - r[t - 1].close)});
    if (t < n) {
      sp += pdm;
      sm += mdm;
      st += tr;
      continue;
    }
    // At bar n the sum holds n - 1 moves, loses 1/n of itself and gains the current move. With n =
    // 1 the old sum cancels completely, which leaves the bar's own move.
    sp = sp - sp / n + pdm;
    sm = sm - sm / n + mdm;
    st = st - st / n + tr;
    // Without a true range there is nothing to divide by, so both indicators become 0 instead of
    // NaN.
    const double pdi = std::fabs(st) < 1e-7 ? 0.0 : sp / st * 100;
    const double mdi = std::fabs(st) < 1e-7 ? 0.0 : sm / st * 100;
    const double dx = std::fabs(pdi + mdi) < 1e-7 ? 0.0 : std::fabs(pdi - mdi) / (pdi + mdi) * 100;
    out.plus.push_back({t, pdi});
    out.minus.push_back({t, mdi});
    // These m values go into the seed and give no ADX point. With n = 3 and m = 4 they are bars 3
    // to 6, and the first point is at bar 7.
    if (t < n + m) {
      dxSum += dx;
      if (t == n + m - 1) adx = dxSum / m;
      continue;
    }
    adx = ((m - 1) * adx + dx) / m;
    out.adx.push_back({t, adx});
  }
  return out;
}

// The series is passed by address and stays with the caller, who must keep it alive while the
// study computes.
std::unique_ptr<CStudyDMI> MakeDmi(CPriceSeries& s, uint16_t m, uint16_t n) {
  return std::make_unique<CStudyDMI>(nullptr, &s, 0, m, n);
}

TEST(StudyDMI, OneBarPeriodsShowEachBarsMovesAndEqualMovesCountForNeither) {
  // With n = m = 1 the smoothed sums are the bar's own moves and the ADX
  // its DX, so each value can be read off the bar.
  auto series = MakeSeries({{9, 10, 8, 9},
                            {9, 11, 7, 9},     // up 1, down 1: neither; TR 4
                            {9, 13, 8, 12},    // +DM 2, TR 5
                            {12, 12, 9, 10},   // no move, TR 3
                            {10, 12, 6, 7},    // -DM 3, TR 6
                            {7, 14, 7, 13}});  // +DM 2, TR 7
  auto dmi = MakeDmi(*series, 1, 1);
  dmi->SetStudyData();
  ExpectLineNear(dmi->GetValues(1), {{1, 0}, {2, 40}, {3, 0}, {4, 0}, {5, 2.0 / 7 * 100}}, 1e-9, "+DI");
  ExpectLineNear(dmi->GetValues(2), {{1, 0}, {2, 0}, {3, 0}, {4, 50}, {5, 0}}, 1e-9, "-DI");
  // The ADX begins at bar n + m = 2. A bar with movement on one side gives 100 whatever its size,
  // as bar 4 does with |0 - 50| / 50 * 100; bar 3 has no movement and gives 0.
  ExpectLineNear(dmi->GetValues(0), {{2, 100}, {3, 0}, {4, 100}, {5, 100}}, 1e-9, "ADX");
  // The window: the newest bar and the sums after it; the saved state: the
  // bar before it and the sums before the newest bar.
  const std::vector<double> window = {14, 7, 13, 2, 0, 7, 100};
  // Both vectors hold high, low, close, the +DM, -DM and TR sums, then the ADX. These are bar 4's:
  // -DM 3 over TR 6.
  const std::vector<double> saved = {12, 6, 7, 0, 3, 6, 100};
  EXPECT_EQ(dmi->GetWindow(), window);
  EXPECT_EQ(dmi->GetSavedState(), saved);
}

TEST(StudyDMI, FollowsItsDefinitionAndStartBars) {
  const std::vector<Row> rows = VariedRows(160);
  // Pairs with m below n and m above n would expose swapped periods, which 14 and 14 cannot.
  for (auto [m, n] : {std::pair{14, 14}, std::pair{3, 5}, std::pair{6, 2}}) {
    auto series = MakeSeries(rows);
    auto dmi = MakeDmi(*series, static_cast<uint16_t>(m), static_cast<uint16_t>(n));
    dmi->SetStudyData();
    const Lines ref = ReferenceDmi(rows, m, n);
    const std::string what = std::to_string(m) + "," + std::to_string(n);
    ExpectLineNear(dmi->GetValues(0), ref.adx, 1e-9, what + " ADX");
    ExpectLineNear(dmi->GetValues(1), ref.plus, 1e-9, what + " +DI");
    ExpectLineNear(dmi->GetValues(2), ref.minus, 1e-9, what + " -DI");
    EXPECT_EQ(dmi->GetValues(1).front().bar, n);
    EXPECT_EQ(dmi->GetValues(0).front().bar, n + m);
  }
  // n = 3, m = 4 by length: nothing up to n bars, +DI and -DI alone up to
  // n + m, the ADX from bar n + m.
  struct Case {
    int bars;
    size_t di, adx;
  };
  // The counts are bars - 3 and bars - 7, or 0 if negative: 10 bars give 7 and 3.
  const Case cases[] = {{2, 0, 0}, {3, 0, 0}, {4, 1, 0}, {7, 4, 0}, {8, 5, 1}, {10, 7, 3}};
  for (const Case& c : cases) {
    auto series = MakeSeries(std::vector<Row>(rows.begin(), rows.begin() + c.bars));
    auto dmi = MakeDmi(*series, 4, 3);
    dmi->SetStudyData();
    EXPECT_EQ(dmi->GetValues(1).size(), c.di) << c.bars << " bars";
    EXPECT_EQ(dmi->GetValues(2).size(), c.di) << c.bars << " bars";
    EXPECT_EQ(dmi->GetValues(0).size(), c.adx) << c.bars << " bars";
  }
}

TEST(StudyDMI, ConstantPricesPeriodZeroAndUnpricedSeries) {
  auto flat = MakeCloseSeries(std::vector<double>(40, 8.0));
  auto dmi = MakeDmi(*flat, 5, 5);
  dmi->SetStudyData();
  // The first ADX point is at bar 5 + 5 = 10, so 40 bars leave 30 points.
  ASSERT_EQ(dmi->GetValues(0).size(), 30u);
  for (int line = 0; line < 3; ++line)
    for (const CStudyValue& v : dmi->GetValues(line)) EXPECT_EQ(v.value, 0.0) << line;

  const std::vector<Row> rows = VariedRows(40);
  auto series = MakeSeries(rows);
  for (auto [m, n] : {std::pair{0, 5}, std::pair{5, 0}}) {
    auto zero = MakeDmi(*series, static_cast<uint16_t>(m), static_cast<uint16_t>(n));
    zero->SetStudyData();
    for (int line = 0; line < 3; ++line) EXPECT_TRUE(zero->GetValues(line).empty());
  }

  // The same rows gave a priced series above; here the period type alone must keep the study empty
  // through every call that computes, updates or draws.
  StudyChart chart(MakeSeries(rows, kPeriodPerChange));
  auto& ticks = chart.Attach(MakeDmi(*chart.Series(), 3, 3));
  ticks.SetStudyData();
  ticks.AddBar(*chart.Series()->PeekBar(5), chart.Series()->GetBarCount());
  ticks.UpdateLastBar();
  ticks.Draw(chart.dc);
  EXPECT_TRUE(ticks.DrawLastPoints(chart.dc));
  ticks.DrawLastSegments(chart.dc);
  EXPECT_TRUE(chart.dc.calls.empty());
  for (int line = 0; line < 3; ++line) EXPECT_TRUE(ticks.GetValues(line).empty());
  EXPECT_TRUE(ticks.GetWindow().empty());
}

TEST(StudyDMI, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(90));
  for (auto [m, n] : {std::pair{14, 14}, std::pair{3, 5}, std::pair{1, 1}}) {
    // For periods 14 and 14 the first ADX point is at bar 28. Starts of 1, 4 and 12 bars make the
    // live steps pass the first point of each line, while 40 begins beyond them.
    for (int32_t first : {1, 4, 12, 40}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute(
          [m, n](CPriceSeries& s) {
            return std::unique_ptr<CStudy>(MakeDmi(s, static_cast<uint16_t>(m), static_cast<uint16_t>(n)));
          },
          *bars, LiveFrom(first)))
          << m << "," << n << " from " << first;
    }
  }
}

// The name comes from the program's own string table.
TEST(StudyDMI, LegendItemsAndTitle) {
  auto series = MakeSeries(VariedRows(10));
  auto dmi = MakeDmi(*series, 21, 8);
  EXPECT_EQ(dmi->GetTitle(), "DMI(, 21 , 8)");
  EXPECT_EQ(dmi->GetPeriod(1), 21);
  EXPECT_EQ(dmi->GetPeriod(2), 8);
  // The constructor took two periods; the third slot still reports 14.
  EXPECT_EQ(dmi->GetPeriod(3), 14);

  dmi->Values(0) = {{9, 25.125}};
  dmi->Values(1) = {{8, 3.0}, {9, 12.5}};
  const std::pair<int, std::string> items[] = {
      {0, "Directional Movement Indicators(, 21"}, {1, ", ADX 25.125"}, {2, ", +DX 12.500"}, {3, ", -DX"}, {4, ")"}};
  for (const auto& [part, text] : items) {
    std::string got;
    ChartColor colour = 0;
    EXPECT_TRUE(dmi->GetLegendItem(part, got, colour)) << part;
    EXPECT_EQ(got, text);
    const int line = part >= 1 && part <= 3 ? part - 1 : 0;
    EXPECT_EQ(colour, dmi->GetLineColor(line)) << part;
  }
  std::string unused;
  ChartColor colour = 0;
  EXPECT_FALSE(dmi->GetLegendItem(5, unused, colour));

  charttest::RecordingDC dc;
  int32_t x = 0;
  dmi->DrawLegend(dc, 0, false, x, 0);
  const std::vector<std::string> expected = {"ADX(21)  25.1250  ", "+DI  12.5000  ", "-DI  0.000000  ", "     "};
  EXPECT_EQ(dc.Texts(), expected);
  // A bar asked for: its own values.
  dc.calls.clear();
  dmi->DrawLegend(dc, 8, true, x, 0);
  EXPECT_EQ(dc.Texts()[1], "+DI  3.00000  ");
}

TEST(StudyDMI, ArchiveBlockDefaultsAndFactory) {
  auto series = MakeSeries(VariedRows(10));
  auto dmi = MakeDmi(*series, 21, 8);
  const std::string block = StoreBlock(*dmi);
  // Ten 16-bit words, low byte first: the ADX period is the second and the DI period the third.
  const std::string tail = Bytes({0, 0, 21, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_GE(block.size(), tail.size());
  EXPECT_EQ(block.substr(block.size() - tail.size()), tail);
  // What precedes the periods is reused as stored, so the blocks below differ in these 20 bytes
  // alone.
  const std::string head = block.substr(0, block.size() - tail.size());

  // The unused slots are read and ignored.
  CStudyDMI loaded;
  EXPECT_EQ(LoadBlock(loaded, head + Bytes({5, 0, 30, 0, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 3, 0, 4, 0})), 0u);
  EXPECT_EQ(loaded.GetAdxPeriod(), 30);
  EXPECT_EQ(loaded.GetDiPeriod(), 7);
  // Periods the page would refuse are brought inside 2-10000.
  CStudyDMI odd;
  EXPECT_EQ(LoadBlock(odd, head + Bytes({0, 0, 1, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})), 0u);
  EXPECT_EQ(odd.GetAdxPeriod(), 2);
  EXPECT_EQ(odd.GetDiPeriod(), 10000);
  auto copy = RoundTrip(*dmi);
  EXPECT_EQ(copy->GetAdxPeriod(), 21);
  EXPECT_EQ(copy->GetDiPeriod(), 8);
  // A block cut short is refused and the periods stay.
  CStudyDMI cut;
  cut.SetPeriods(4, 5);
  // Both new periods are present in these 8 bytes, so the old ones survive only if nothing is
  // assigned before the whole block has been read.
  EXPECT_THROW(LoadBlock(cut, head + Bytes({0, 0, 30, 0, 7, 0, 1, 2})), CArchiveException);
  EXPECT_EQ(cut.GetAdxPeriod(), 4);
  EXPECT_EQ(cut.GetDiPeriod(), 5);

  CStdTRIXParaData page(dmi.get(), 11570, false);
  // The study holds 21 and 8, so 14 and 14 on the page cannot be its current periods.
  dmi->FillDefaultParams(page);
  EXPECT_EQ(page.m_period1, 14u);
  EXPECT_EQ(page.m_period2, 14u);

  auto made = MakeStudy(510, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetPeriod(1), 14);
  CNewStudyParamVars vars;
  vars.u16[0] = 10;
  vars.u16[1] = 6;
  FindStudyType(510)->apply(*made, vars);
  EXPECT_EQ(made->GetPeriod(1), 10);
  EXPECT_EQ(made->GetPeriod(2), 6);
  ASSERT_NE(MakeEmptyStudy(510), nullptr);
}
}  // namespace CV_TEST_NS
