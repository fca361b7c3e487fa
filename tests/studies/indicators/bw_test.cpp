// The Bill Williams studies and the Chaikin Oscillator.
#include <gtest/gtest.h>

#include <cmath>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_bw.h"
#include "studies/indicators/study_co.h"
#include "studies/indicators/study_factory.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Bars whose median (high + low) / 2 is each of `medians`.
std::unique_ptr<CPriceSeries> Medians(const std::vector<double>& medians, double volume = 1000) {
  std::vector<Row> rows;
  // The close lies half a point above the median, so a study that read closes by mistake would
  // give different averages.
  for (double m : medians) rows.push_back({m, m + 1, m - 1, m + 0.5, volume, 0});
  return MakeSeries(rows);
}

// A repeatable random walk: the seed fixes the numbers, each bar opens at the previous close, and
// closes are held at 1 or above.
std::unique_ptr<CPriceSeries> Walk(int count, uint32_t seed) {
  std::vector<Row> rows;
  double close = 50.0;
  UnitLcg random(seed);
  auto next = [&random] { return random.Next(); };
  for (int i = 0; i < count; ++i) {
    const double open = close;
    close = std::fmax(1.0, open + (next() - 0.5) * 3.0);
    // The calls to next() sit in a braced list, which C++ evaluates from left to right. High, low
    // and volume therefore draw their numbers in a fixed order, which a plain argument list would
    // not promise.
    rows.push_back({open, std::fmax(open, close) + next(), std::fmin(open, close) - next(), close,
                    1000.0 + std::floor(next() * 500), 0});
  }
  return MakeSeries(rows);
}

// Expects a line without gaps: the first point stands at firstBar and each later one a bar further
// on.
void ExpectLine(const CStudy& study, int line, int32_t firstBar, const std::vector<double>& values,
                const std::string& name) {
  const CStudyValueArray& got = study.GetValues(line);
  // A fatal failure leaves this helper but not the test that called it, so the caller carries on
  // with its next check.
  ASSERT_EQ(got.size(), values.size()) << name;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].bar, firstBar + static_cast<int32_t>(i)) << name;
    EXPECT_NEAR(got[i].value, values[i], 1e-9) << name << " point " << i;
  }
}

TEST(StudyBW, AwesomeAndAcceleratorValuesAndFirstBars) {
  auto series = Medians({1, 4, 2, 8, 5, 7});
  CStudyBWAO ao(nullptr, series.get(), 0, 2, 3);
  ao.SetStudyData();
  // Short average minus long average of the medians. At bar 2 these are (4 + 2) / 2 = 3 and (1 + 4
  // + 2) / 3 = 7/3; at bar 4 they are 6.5 and 5.
  ExpectLine(ao, 0, 2, {3 - 7.0 / 3, 5 - 14.0 / 3, 6.5 - 5, 6 - 20.0 / 3}, "AO(2, 3)");
  CStudyBWAC ac(nullptr, series.get(), 0, 2, 3);
  ac.SetStudyData();
  const double o[] = {3 - 7.0 / 3, 5 - 14.0 / 3, 6.5 - 5, 6 - 20.0 / 3};
  // The accelerator is the oscillator minus its own average over the short period, here two
  // points. It therefore needs one more bar than the oscillator and starts at bar 3.
  ExpectLine(ac, 0, 3, {o[1] - (o[0] + o[1]) / 2, o[2] - (o[1] + o[2]) / 2, o[3] - (o[2] + o[3]) / 2}, "AC(2, 3)");

  struct FirstBar {
    uint16_t a, b;
    bool accelerator;
    int32_t first;
  };
  // The oscillator starts at the longer period minus 1, and the accelerator a further short period
  // minus 1 later: 33 + 4 = 37 for 5 and 34. With 6 and 3 the first number is the longer one, so
  // the start is 5 + 5 = 10.
  const FirstBar firsts[] = {{5, 34, false, 33}, {5, 34, true, 37}, {6, 3, true, 10}, {7, 7, false, 6}};
  auto walk = Walk(60, 3);
  for (const FirstBar& f : firsts) {
    // The accelerator derives from the oscillator, so one pointer type holds either and
    // SetStudyData runs the version of the object made.
    std::unique_ptr<CStudyBWAO> s = f.accelerator ? std::make_unique<CStudyBWAC>(nullptr, walk.get(), 0, f.a, f.b)
                                                  : std::make_unique<CStudyBWAO>(nullptr, walk.get(), 0, f.a, f.b);
    s->SetStudyData();
    ASSERT_FALSE(s->GetValues(0).empty());
    EXPECT_EQ(s->GetValues(0).front().bar, f.first) << f.a << "," << f.b << " " << f.accelerator;
    if (f.a == f.b && !f.accelerator) {
      for (const CStudyValue& v : s->GetValues(0)) EXPECT_NEAR(v.value, 0.0, 1e-9);
    }
  }
  // Shorter than the long period: no point.
  auto shortSeries = Medians({1, 2, 3, 4});
  CStudyBWAO none(nullptr, shortSeries.get(), 0, 2, 5);
  none.SetStudyData();
  EXPECT_TRUE(none.GetValues(0).empty());
  EXPECT_EQ(ao.GetTitle(), "BWAO(2, 3)");
  EXPECT_EQ(ac.GetTitle(), "BWAC(2, 3)");
  EXPECT_EQ(ac.GetPeriod(1), 2);
  EXPECT_EQ(ac.GetPeriod(2), 3);
}

TEST(StudyBW, ChaikinOscillator) {
  // Closes at the highs: every step is the whole volume.
  std::vector<Row> rows;
  for (int i = 0; i < 12; ++i) rows.push_back({10, 12, 8, 12, 100.0 + i, 0});
  auto series = MakeSeries(rows);
  // The volume flag is needed for any result; the series without it further down gives an empty
  // line.
  series->SetSymbolFlags(1, 0, 0);
  CStudyCO co(nullptr, series.get(), 0);
  co.SetStudyData();
  double total = 0, e3 = 0, e10 = 0;
  std::vector<double> expected;
  for (int i = 0; i < 12; ++i) {
    total += 100.0 + i;
    // Both averages follow the running total and are seeded with its first value. The weights are
    // 2 / (3 + 1) = 1/2 and 2 / (10 + 1) = 2/11.
    e3 = i == 0 ? total : (e3 + total) / 2;
    e10 = i == 0 ? total : e10 * 9 / 11 + total * 2 / 11;
    // The averages run from bar 0, but points are expected only from the tenth bar on, when the
    // longer period is complete.
    if (i >= 9) expected.push_back(e3 - e10);
  }
  ExpectLine(co, 0, 9, expected, "CO");
  EXPECT_NEAR(co.GetValues(1).back().value, total, 1e-9);
  ASSERT_EQ(co.GetHorizonLines().size(), 1u);
  EXPECT_EQ(co.GetHorizonLines()[0].value, 0.0);

  // Nine bars, no volume flag, or ticks: nothing.
  rows.resize(9);
  auto nine = MakeSeries(rows);
  nine->SetSymbolFlags(1, 0, 0);
  CStudyCO short9(nullptr, nine.get(), 0);
  short9.SetStudyData();
  EXPECT_TRUE(short9.GetValues(0).empty());
  auto noVolume = MakeSeries(std::vector<Row>(12, Row{10, 12, 8, 12, 100, 0}));
  CStudyCO flagless(nullptr, noVolume.get(), 0);
  flagless.SetStudyData();
  EXPECT_TRUE(flagless.GetValues(0).empty());
  // A bar whose high equals its low has no range to divide by and adds 0. The temporary series
  // lives until the end of the statement, so the bar it hands out stays valid for the call.
  EXPECT_EQ(CStudyCO::Step(*MakeSeries({{5, 5, 5, 5, 100, 0}})->PeekBar(0)), 0.0);
}

TEST(StudyBW, AlligatorLinesAndPendingPeriod) {
  std::vector<double> ramp;
  for (int i = 1; i <= 13; ++i) ramp.push_back(i);
  auto series = Medians(ramp);
  CStudyBWAG ag(nullptr, series.get(), 0, 13, 8, 5, 8, 5, 3);
  // Field 4 is the median. It has to be set before computing: the closes lie 0.5 higher and would
  // give a jaw of 7.5 instead of 7.
  ag.SetPriceField(4);
  ag.SetStudyData();
  ExpectLine(ag, 0, 12, {7.0}, "jaw");
  // The 8-period line covers bars 7 to 12. It starts with the plain average of 1 to 8, which is
  // 4.5, and then moves an eighth of the way towards each new median: 4.5 + (9 - 4.5) / 8 =
  // 5.0625.
  ASSERT_EQ(ag.GetValues(1).size(), 6u);
  EXPECT_EQ(ag.GetValues(1).front().bar, 7);
  EXPECT_DOUBLE_EQ(ag.GetValues(1)[0].value, 4.5);
  EXPECT_DOUBLE_EQ(ag.GetValues(1)[1].value, 4.5 + (9 - 4.5) / 8);
  EXPECT_EQ(ag.GetValues(2).front().bar, 4);

  // Twelve bars: nothing, pending 13; the bar that makes 13 computes all
  // three lines, its own points included.
  auto twelve = CopyFirstBars(*series, 12);
  CStudyBWAG pending(nullptr, twelve.get(), 0, 13, 8, 5, 8, 5, 3);
  pending.SetPriceField(4);
  pending.SetStudyData();
  EXPECT_TRUE(pending.GetValues(0).empty());
  EXPECT_TRUE(pending.GetValues(2).empty());
  // Twelve bars would be enough for the periods 8 and 5, but the three lines wait together for the
  // longest one.
  EXPECT_EQ(pending.GetPendingPeriod(), 13);
  pending.AddBar(*series->PeekBar(12), 12);
  ExpectLine(pending, 0, 12, {7.0}, "jaw after the live bar");
  EXPECT_EQ(pending.GetPendingPeriod(), 0);

  // Ticks: no lines.
  auto ticks = MakeCloseSeries(ramp, CBarPeriod::TypeOfKind(17));
  CStudyBWAG none(nullptr, ticks.get(), 0, 13, 8, 5, 8, 5, 3);
  none.SetStudyData();
  EXPECT_TRUE(none.GetValues(2).empty());
}

TEST(StudyBW, LiveStepsEqualAFullRecompute) {
  auto bars = Walk(90, 11);
  bars->SetSymbolFlags(1, 0, 0);
  struct Maker {
    const char* name;
    StudyMaker make;
    int32_t firstBars;
  };
  // The early starts have too few bars for a first point, so it must appear live; the late ones
  // begin with points in place. The second AC row has a short period longer than its long one.
  const Maker makers[] = {
      {"AO", [](CPriceSeries& s) { return std::unique_ptr<CStudy>(new CStudyBWAO(nullptr, &s, 0, 5, 34)); }, 2},
      {"AO late", [](CPriceSeries& s) { return std::unique_ptr<CStudy>(new CStudyBWAO(nullptr, &s, 0, 5, 34)); }, 40},
      {"AC", [](CPriceSeries& s) { return std::unique_ptr<CStudy>(new CStudyBWAC(nullptr, &s, 0, 5, 12)); }, 3},
      {"AC late", [](CPriceSeries& s) { return std::unique_ptr<CStudy>(new CStudyBWAC(nullptr, &s, 0, 7, 4)); }, 20},
      {"CO",
       [](CPriceSeries& s) {
         // Set on the series that is handed in. Without the flag the study computes nothing, and
         // comparing two empty lines would prove nothing.
         s.SetSymbolFlags(1, 0, 0);
         return std::unique_ptr<CStudy>(new CStudyCO(nullptr, &s, 0));
       },
       1},
      {"CO late",
       [](CPriceSeries& s) {
         s.SetSymbolFlags(1, 0, 0);
         return std::unique_ptr<CStudy>(new CStudyCO(nullptr, &s, 0));
       },
       15},
      {"AG",
       [](CPriceSeries& s) {
         auto ag = std::make_unique<CStudyBWAG>(nullptr, &s, 0, 13, 8, 5, 8, 5, 3);
         ag->SetPriceField(4);
         return std::unique_ptr<CStudy>(std::move(ag));
       },
       3},
      {"AG close",
       [](CPriceSeries& s) {
         auto ag = std::make_unique<CStudyBWAG>(nullptr, &s, 0, 21, 13, 8, 8, 5, 3);
         ag->SetPriceField(3);
         return std::unique_ptr<CStudy>(std::move(ag));
       },
       25},
  };
  for (const Maker& m : makers) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(m.make, *bars, LiveFrom(m.firstBars))) << m.name;
  }
}

// The full computation sums high plus low where the live steps sum the
// medians: doubling is exact, so over a walk past the sums taken afresh
// (every 1024 bars) the two give the same points to the bit, the short
// period longer than the long one and the accelerator (from its medians)
// included.
TEST(StudyBW, FullComputationsGiveTheLiveStepsPointsToTheBit) {
  // Highs and lows of every bit a double holds, so the sums round.
  std::vector<Row> rows;
  UnitLcg random(29);
  double close = 50.0;
  // Long enough to pass two of the places where the sums are taken afresh, at 1024 and 2048 bars.
  for (int i = 0; i < 2100; ++i) {
    const double open = close;
    close = std::fmax(1.0, open + (random.Next() - 0.5) * 3.0);
    rows.push_back({open, std::fmax(open, close) + random.Next() / 3, std::fmin(open, close) - random.Next() / 7, close,
                    1000.0, 0});
  }
  auto bars = MakeSeries(rows);
  struct Maker {
    const char* name;
    StudyMaker make;
  };
  const Maker makers[] = {
      {"AO 5/34", [](CPriceSeries& s) { return std::unique_ptr<CStudy>(new CStudyBWAO(nullptr, &s, 0, 5, 34)); }},
      {"AO 34/5", [](CPriceSeries& s) { return std::unique_ptr<CStudy>(new CStudyBWAO(nullptr, &s, 0, 34, 5)); }},
      {"AC 5/34", [](CPriceSeries& s) { return std::unique_ptr<CStudy>(new CStudyBWAC(nullptr, &s, 0, 5, 34)); }},
  };
  for (const Maker& m : makers) {
    // Starting from 1000 bars puts both fresh sums inside the live part of the run.
    LiveCheckOptions exact = LiveFrom(1000);
    // Zero tolerance turns the comparison into exact equality; the default would hide differences
    // in rounding.
    exact.tolerance = 0.0;
    EXPECT_TRUE(ExpectLiveEqualsRecompute(m.make, *bars, exact)) << m.name;
  }
}

TEST(StudyBW, ArchiveBlocks) {
  auto series = Medians({1, 2, 3});
  CStudyBWAC ac(nullptr, series.get(), 0, 6, 40);
  auto acCopy = RoundTrip(ac);
  EXPECT_EQ(acCopy->GetShortPeriod(), 6);
  EXPECT_EQ(acCopy->GetLongPeriod(), 40);
  // The long period and its built-in default follow the moving-average block.
  const std::string acBlock = StoreBlock(ac);
  // Two 16-bit numbers with the low byte first: 0x28 is 40, the period set above, and 0x22 is 34,
  // the default. The length is given because the bytes contain zeros.
  EXPECT_EQ(acBlock.substr(acBlock.size() - 4), std::string("\x28\x00\x22\x00", 4));

  CStudyBWAG ag(nullptr, series.get(), 0, 21, 13, 8, -2, 7, 10000);
  const std::string block = StoreBlock(ag);
  // The section's 16-byte mark is followed by the three shifts as 32-bit numbers, low byte first:
  // -2 is FE FF FF FF and 10000 is 0x2710.
  const unsigned char tail[] = {0xE0, 0x6B, 0xD9, 0xA3, 0xAF, 0xFF, 0x7C, 0x41, 0x98, 0xBE, 0x8B, 0x14, 0x42, 0x61,
                                0x0B, 0xBE, 0xFE, 0xFF, 0xFF, 0xFF, 7,    0,    0,    0,    0x10, 0x27, 0,    0};
  // Guards the subtraction in the next check, which would wrap round for a shorter block.
  ASSERT_GE(block.size(), sizeof tail);
  EXPECT_EQ(block.substr(block.size() - sizeof tail), std::string(reinterpret_cast<const char*>(tail), sizeof tail));
  auto agCopy = RoundTrip(ag);
  EXPECT_EQ(agCopy->GetIntParam(1), -2);
  EXPECT_EQ(agCopy->GetIntParam(3), 10000);
  EXPECT_EQ(agCopy->GetPeriod(2), 13);

  // Without the section the shifts are 8, 5, 3; shifts and periods out of
  // the page's range are put inside it.
  CStudyBWAG older;
  EXPECT_EQ(LoadBlock(older, block.substr(0, block.size() - sizeof tail)), 0u);
  EXPECT_EQ(older.GetIntParam(1), 8);
  EXPECT_EQ(older.GetIntParam(2), 5);
  EXPECT_EQ(older.GetIntParam(3), 3);
  // Removes the three 4-byte shifts but keeps the mark before them, so the section is still
  // recognised and new shifts can be appended.
  std::string wild = block.substr(0, block.size() - 12);
  // 0x0F4240 is 1000000 and comes back as 10000; 0x80000000 is the lowest 32-bit value and comes
  // back as -10000. The 0 is within range and stays as it is.
  const unsigned char shifts[] = {0x40, 0x42, 0x0F, 0, 0, 0, 0, 0x80, 0, 0, 0, 0};
  wild.append(reinterpret_cast<const char*>(shifts), sizeof shifts);
  CStudyBWAG clamped;
  EXPECT_EQ(LoadBlock(clamped, wild), 0u);
  EXPECT_EQ(clamped.GetIntParam(1), 10000);
  EXPECT_EQ(clamped.GetIntParam(2), -10000);
  EXPECT_EQ(clamped.GetIntParam(3), 0);
}

TEST(StudyBW, AlligatorDrawsItsLinesShiftedAndClipsAtThePlotEdge) {
  std::vector<double> ramp;
  for (int i = 0; i < 30; ++i) ramp.push_back(100 + i);
  LinearMap map;
  map.plot = {0, 0, 330, 400};
  StudyChart chart(Medians(ramp), map);
  auto& ag = chart.Attach(std::make_unique<CStudyBWAG>(nullptr, nullptr, 0, 13, 8, 5, 8, 5, 3));
  ag.SetPriceField(4);
  ag.SetStudyData();
  ag.Draw(chart.dc);
  const auto lines = chart.dc.Calls(charttest::ERecordedKind::kPolyline);
  // One polyline for each line, in line order, so the jaw comes first.
  ASSERT_EQ(lines.size(), 3u);
  // The jaw's points stand 8 spacings right of their bars; those at or past
  // x = 330 are left out.
  const CStudyValueArray& jaw = ag.GetValues(0);
  const std::vector<CChartPoint>& drawn = lines[0]->points;
  ASSERT_FALSE(drawn.empty());
  // Eight places at 10 pixels a bar make the 80.
  EXPECT_EQ(drawn.front().x, chart.X(jaw.front().bar) + 80);
  EXPECT_EQ(drawn.front().y, chart.Y(jaw.front().value));
  for (const CChartPoint& p : drawn) EXPECT_LT(p.x, 330);
  // The limit itself is excluded: the next point would stand at 330, so the last one drawn is a
  // spacing before it.
  EXPECT_EQ(drawn.back().x, 320);

  // The value at a bar is the point 8 places before; the hit test finds the
  // jaw there and nothing far away.
  EXPECT_DOUBLE_EQ(ag.GetValueAt(0, 25), jaw[static_cast<size_t>(25 - 12 - 8)].value);
  EXPECT_TRUE(ag.HitTest({chart.X(25), chart.Y(jaw[5].value)}, 25));
  EXPECT_FALSE(ag.HitTest({chart.X(25), chart.Y(jaw[5].value) + 200}, 25));

  // Emptied so that the texts read below come from the legend alone.
  chart.dc.calls.clear();
  int32_t x = 0;
  ag.DrawLegend(chart.dc, 0, false, x, 0);
  const std::vector<std::string> texts = chart.dc.Texts();
  ASSERT_EQ(texts.size(), 4u);
  char jawText[64];
  // The legend shows the newest computed value. On the chart that value stands 8 places to the
  // right of the last bar.
  std::snprintf(jawText, sizeof jawText, "BWAG  %.3f  ", jaw.back().value);
  EXPECT_EQ(texts[0], jawText);
}

TEST(StudyBW, DefaultsAndTheFactory) {
  auto series = Medians({1, 2, 3});
  for (int type : {554, 555, 557, 558}) {
    auto made = MakeStudy(type, 0, nullptr, series.get());
    // Fatal, because the next line uses the pointer.
    ASSERT_NE(made, nullptr) << type;
    EXPECT_EQ(made->GetType(), type);
  }
  auto ag = MakeStudy(558, 0, nullptr, series.get());
  EXPECT_EQ(ag->GetPriceField(), 4);
  EXPECT_EQ(ag->GetPeriod(1), 13);
  EXPECT_EQ(ag->GetIntParam(2), 5);

  CStudyBWAO ao(nullptr, series.get(), 0, 9, 50);
  CStdTRIXParaData page(&ao, 11617);
  // The page receives the built-in 5 and 34, not the 9 and 50 the study holds.
  ao.FillDefaultParams(page);
  EXPECT_EQ(page.m_period1, 5u);
  EXPECT_EQ(page.m_period2, 34u);
  // Periods are held within 2 to 10000: 0 is raised to the lower limit and 60000, which still fits
  // in 16 bits, is cut to the upper one.
  ao.SetPeriods(0, 60000);
  EXPECT_EQ(ao.GetShortPeriod(), 2);
  EXPECT_EQ(ao.GetLongPeriod(), 10000);
  ao.FillDefaults();
  EXPECT_EQ(ao.GetShortPeriod(), 5);
  EXPECT_EQ(ao.GetLongPeriod(), 34);

  // The periods, the shifts and the price field set next all differ from the defaults, so a value
  // that FillDefaults skipped would be noticed in the checks.
  CStudyBWAG alligator(nullptr, series.get(), 0, 20, 10, 4, 1, 1, 1);
  alligator.SetPriceField(0);
  alligator.FillDefaults();
  EXPECT_EQ(alligator.GetPeriod(1), 13);
  EXPECT_EQ(alligator.GetIntParam(1), 8);
  EXPECT_EQ(alligator.GetPriceField(), 4);
}
}  // namespace CV_TEST_NS
