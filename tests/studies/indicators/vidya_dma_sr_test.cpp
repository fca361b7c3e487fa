// The Difference of Moving Average and the Super Reversal Band.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/indicators/study_dma.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_sr.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Highs sit 0.3 to 1.3 above the close and lows 0.5 to 0.95 below it, on cycles of 6 and 4 bars,
// so the two bands of a test move by different amounts. The period type is handed on so that the
// same prices can also stand as a tick series.
std::unique_ptr<CPriceSeries> Wander(int count, int32_t periodType = kPeriodDaily) {
  const std::vector<double> closes = WalkCloses(count, {5u, 60.0, 25, 20, 11, 0.4, 2.0, 1.0});
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double c = closes[static_cast<size_t>(i)];
    rows.push_back({c - 0.2, c + 0.3 + (i % 6) * 0.2, c - 0.5 - (i % 4) * 0.15, c, 10.0 + i, 0});
  }
  return MakeSeries(rows, periodType);
}

// Adds the n closes afresh for every call, so no rounding error carries over from bar to bar. The
// caller must keep end >= n - 1, or the loop would ask for bars before bar 0.
double Mean(const CPriceSeries& s, int end, int n) {
  double sum = 0.0;
  for (int j = end - n + 1; j <= end; ++j) sum += s.PeekBar(j)->GetClose();
  return sum / n;
}

// The two lists carry their own bar numbers because ama starts q - 1 bars after dma; equal
// positions in them are different bars.
struct DmaLines {
  std::vector<CStudyValue> dma;
  std::vector<CStudyValue> ama;
};

// Points only once the short average has l values (bar count >= l + s - 1).
DmaLines ReferenceDMA(const CPriceSeries& s, int sp, int lp, int q) {
  DmaLines out;
  const int count = s.GetBarCount();
  // The short average has count - sp + 1 values. With periods 10 and 60, 68 bars give 59 of them
  // and no point at all, while 69 bars give 60 and the line then starts at bar 59, not at bar 68.
  if (count - sp + 1 < lp) return out;
  for (int t = lp - 1; t < count; ++t) {
    out.dma.push_back({t, Mean(s, t, sp) - Mean(s, t, lp)});
    // The average needs q points of dma behind it: with l = 60 and q = 10 the first one falls on
    // bar 59 + 9 = 68.
    if (static_cast<int>(out.dma.size()) < q) continue;
    double sum = 0.0;
    for (int k = 0; k < q; ++k) sum += out.dma[out.dma.size() - 1 - static_cast<size_t>(k)].value;
    out.ama.push_back({t, sum / q});
  }
  return out;
}

// Seeds the band with the first price and then moves it a third of the way to each new one: 10
// followed by 13 gives 10 * 2/3 + 13/3 = 11. It has no minimum length, so the caller must leave
// out series too short for the study.
std::vector<CStudyValue> ReferenceBand(const CPriceSeries& s, bool highs) {
  std::vector<CStudyValue> out;
  double band = 0.0;
  for (int t = 0; t < s.GetBarCount(); ++t) {
    const double p = highs ? s.PeekBar(t)->GetHigh() : s.PeekBar(t)->GetLow();
    band = t == 0 ? p : band * 2 / 3 + p / 3;
    out.push_back({t, band});
  }
  return out;
}

// ---- DMA ----

TEST(StudyDMA, ValuesAndStartBars) {
  struct Case {
    int bars;
    uint16_t s, l, q;
    int firstDma, firstAma;  // -1: no point
  };
  // 68 and 69 bars lie on either side of the l + s - 1 limit for 10 and 60. The start bars are
  // written out as numbers, so a wrong start shared by the study and the reference would still
  // show.
  const Case cases[] = {
      {60, 10, 60, 10, -1, -1},  {68, 10, 60, 10, -1, -1}, {69, 10, 60, 10, 59, 68}, {70, 10, 60, 10, 59, 68},
      {200, 10, 60, 10, 59, 68}, {30, 2, 3, 2, 2, 3},      {30, 5, 12, 4, 11, 14},
  };
  for (const Case& c : cases) {
    auto series = Wander(c.bars);
    auto dma = Bound<CStudyDMA>(*series, c.s, c.l, c.q);
    dma->SetStudyData();
    const DmaLines want = ReferenceDMA(*series, c.s, c.l, c.q);
    const std::string what = "DMA(" + std::to_string(c.s) + "," + std::to_string(c.l) + "," + std::to_string(c.q) +
                             ") on " + std::to_string(c.bars);
    ExpectLineRelative(dma->GetValues(0), want.dma, 1e-9, what);
    ExpectLineRelative(dma->GetValues(1), want.ama, 1e-9, what + " AMA");
    EXPECT_EQ(dma->GetValues(0).empty() ? -1 : dma->GetValues(0).front().bar, c.firstDma) << what;
    EXPECT_EQ(dma->GetValues(1).empty() ? -1 : dma->GetValues(1).front().bar, c.firstAma) << what;
    EXPECT_EQ(dma->GetWindow().size(), dma->GetValues(0).size()) << what;
  }
}

TEST(StudyDMA, PeriodsOutOfOrderOrTooSmallAndTickChartsGiveNothing) {
  auto series = Wander(100);
  struct Case {
    uint16_t s, l, q;
  };
  // The cases break one rule at a time: s equal to l, s above l, q of 1, s of 1, q of 0, and l of
  // 10001.
  for (const Case& c :
       {Case{10, 10, 5}, Case{20, 10, 5}, Case{10, 60, 1}, Case{1, 60, 10}, Case{10, 60, 0}, Case{10, 10001, 5}}) {
    auto dma = Bound<CStudyDMA>(*series, c.s, c.l, c.q);
    dma->SetStudyData();
    EXPECT_TRUE(dma->GetValues(0).empty()) << c.s << "," << c.l << "," << c.q;
    EXPECT_TRUE(dma->GetValues(1).empty());
    // Live calls after a refused computation must not start a line of their own.
    dma->AddBar(*series->PeekBar(99), 100);
    dma->UpdateLastBar();
    EXPECT_TRUE(dma->GetValues(0).empty());
  }
  // The periods are good and 100 bars are enough for them, so an empty line here comes from the
  // kind of series alone.
  for (int kind : {17, 18}) {
    auto ticks = Wander(100, CBarPeriod::TypeOfKind(kind));
    auto dma = Bound<CStudyDMA>(*ticks, 10, 60, 10);
    dma->SetStudyData();
    EXPECT_TRUE(dma->GetValues(0).empty()) << kind;
  }
}

// The first points appear only at l + s - 1 bars: a live bar that reaches
// that length gives every point a full computation gives.
TEST(StudyDMA, LiveStepsEqualAFullRecompute) {
  auto bars = Wander(110);
  struct Case {
    uint16_t s, l, q;
    int32_t firstBars;
  };
  // 62 bars fall short of the 69 that 10 and 60 need, so the lines appear during the live steps;
  // 75 bars start with both lines present. The last two cases begin with one bar and with none.
  for (const Case& c : {Case{10, 60, 10, 62}, Case{10, 60, 10, 75}, Case{3, 7, 4, 1}, Case{2, 3, 2, 0}}) {
    EXPECT_TRUE(
        ExpectLiveBothWays([c](CPriceSeries& s) { return std::unique_ptr<CStudy>(Bound<CStudyDMA>(s, c.s, c.l, c.q)); },
                           *bars, c.firstBars))
        << "DMA(" << c.s << "," << c.l << "," << c.q << ") from " << c.firstBars;
  }
}

TEST(StudyDMA, LegendArchiveAndFactory) {
  // Six bars with periods 2, 3 and 2 put DMA on bars 2 to 5 and AMA on bars 3 to 5, hence the
  // three values asserted below.
  StudyChart chart(MakeCloseSeries({10, 10, 10, 10, 10, 10}));
  auto& dma = chart.Attach(std::make_unique<CStudyDMA>(nullptr, nullptr, 0, 2, 3, 2));
  dma.SetStudyData();
  ASSERT_EQ(dma.GetValues(1).size(), 3u);
  dma.Values(0).back().value = 12.5;
  dma.Values(1).back().value = -0.25;
  int32_t x = 0;
  dma.DrawLegend(chart.dc, 0, false, x, 0);
  const std::vector<std::string> texts = chart.dc.Texts();
  ASSERT_EQ(texts.size(), 3u);
  // 12.5 has two integer digits: four decimals; 0.25 none: six.
  EXPECT_EQ(texts[0], "DMA  12.5000  ");
  EXPECT_EQ(texts[1], "AMA  -0.250000  ");
  EXPECT_EQ(texts[2], "     ");

  auto series = Wander(20);
  auto study = Bound<CStudyDMA>(*series, 5, 20, 6);
  auto copy = RoundTrip(*study);
  EXPECT_EQ(copy->GetPeriod(1), 5);
  EXPECT_EQ(copy->GetPeriod(2), 20);
  EXPECT_EQ(copy->GetPeriod(3), 6);
  // The study has three periods; asking for a fourth answers 9.
  EXPECT_EQ(copy->GetPeriod(4), 9);

  // The study block, then s, l and q as 16-bit words.
  CStudyDMA blank;
  std::string block = StoreBlock(blank);
  // Cuts off the last 6 bytes, the three period words, and leaves the study block in front of them
  // untouched.
  block.resize(block.size() - 6);
  // Words are stored low byte first: 0x2C, 0x01 reads as 0x012C = 300.
  AppendBytes(block, {7, 0, 0x2C, 0x01, 3, 0});
  CStudyDMA loaded;
  EXPECT_EQ(LoadBlock(loaded, block), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 7);
  EXPECT_EQ(loaded.GetPeriod(2), 300);
  EXPECT_EQ(loaded.GetPeriod(3), 3);

  auto made = MakeStudy(579, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetTitle(), "DMA");
  EXPECT_EQ(made->GetPeriod(2), 60);
}

// ---- Super Reversal Band ----

TEST(StudySR, BandsFollowTheHighsAndLows) {
  // Five bars are the least that draw the bands, so 4 and 5 test both sides of the limit.
  for (int bars : {4, 5, 6, 80}) {
    auto series = Wander(bars);
    auto sr = Bound<CStudySR>(*series);
    sr->SetStudyData();
    const std::string what = std::to_string(bars) + " bars";
    if (bars < 5) {
      EXPECT_TRUE(sr->GetValues(0).empty()) << what;
      EXPECT_TRUE(sr->GetValues(1).empty()) << what;
      continue;
    }
    ExpectLineRelative(sr->GetValues(0), ReferenceBand(*series, true), 1e-12, what + " high");
    ExpectLineRelative(sr->GetValues(1), ReferenceBand(*series, false), 1e-12, what + " low");
    // Compared for equality, not within a tolerance, because the seed is the first high itself
    // with no arithmetic done on it.
    EXPECT_EQ(sr->GetValues(0).front().value, series->PeekBar(0)->GetHigh());
    EXPECT_EQ(sr->GetPriceField(), 2);
  }
  // A series of ticks carries no high and low: both bands follow the close.
  auto ticks = Wander(10, CBarPeriod::TypeOfKind(17));
  auto sr = Bound<CStudySR>(*ticks);
  sr->SetStudyData();
  ASSERT_EQ(sr->GetValues(0).size(), 10u);
  // The high of bar 0 lies 0.3 above its close, so a band that still read the highs would fail
  // here.
  EXPECT_EQ(sr->GetValues(0).front().value, ticks->PeekBar(0)->GetClose());
  EXPECT_EQ(sr->GetValues(1).back().value, sr->GetValues(0).back().value);
}

// The newest value is the same step from the value before it that a full
// computation takes, and a live bar that brings the series to five bars
// draws the bands.
TEST(StudySR, LiveStepsEqualAFullRecompute) {
  auto bars = Wander(60);
  // Starts of 0, 3 and 4 bars cross the five-bar limit during the live steps; 5 and 12 start with
  // bands already drawn.
  for (int32_t firstBars : {0, 3, 4, 5, 12}) {
    EXPECT_TRUE(ExpectLiveBothWays([](CPriceSeries& s) { return std::unique_ptr<CStudy>(Bound<CStudySR>(s)); }, *bars,
                                   firstBars))
        << "from " << firstBars;
  }
}

TEST(StudySR, LegendArchiveAndFactory) {
  // Five equal bars leave the bands at their seeds, 1500 and 0.5, which gives the legend two
  // values of very different size to format.
  StudyChart chart(MakeSeries(
      {{10, 1500, 0.5, 20}, {10, 1500, 0.5, 20}, {10, 1500, 0.5, 20}, {10, 1500, 0.5, 20}, {10, 1500, 0.5, 20}}));
  auto& sr = chart.Attach(std::make_unique<CStudySR>(nullptr, nullptr, 0));
  sr.SetStudyData();
  int32_t x = 0;
  sr.DrawLegend(chart.dc, 0, false, x, 0);
  const std::vector<std::string> texts = chart.dc.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "SR High  1500.00  ");
  EXPECT_EQ(texts[1], "Low  0.500000  ");
  EXPECT_EQ(sr.CreateParamData(), nullptr);
  EXPECT_EQ(sr.GetTitle(), "SR");

  // The moving-average block: periods 10, 60, 10 kept as they were.
  auto copy = RoundTrip(sr);
  // A default-built study has periods 5 and 5, as checked below, so 10, 60 and 10 in the copy must
  // have come through the archive.
  EXPECT_EQ(copy->GetPeriod(1), 10);
  EXPECT_EQ(copy->GetPeriod(2), 60);
  EXPECT_EQ(copy->GetPeriod(3), 10);
  CStudySR blank;
  EXPECT_EQ(blank.GetPeriod(1), 5);
  EXPECT_EQ(blank.GetPeriod(2), 5);

  auto series = Wander(20);
  auto made = MakeStudy(580, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetLineCount(), 2);
  EXPECT_EQ(made->GetNameId(), 11641);
}
}  // namespace CV_TEST_NS
