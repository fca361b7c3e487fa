// The Stochastic Momentum Index and the Hull Moving Average.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_hma.h"
#include "studies/indicators/study_smi.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Bars that wander with highs and lows around the close; every
// `zeroEvery`-th bar (when given) has a close of exactly 0, a run of
// `flatFrom`..`flatTo` stays flat.
std::unique_ptr<CPriceSeries> WanderBars(int count, int zeroEvery = 0, int flatFrom = -1, int flatTo = -1) {
  const std::vector<double> closes = WalkCloses(count, {7u, 50.0, 9, 7, 9, 0.5, 2.0, 5.0});
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    // A flat bar has high, low and close all at 50, so a window lying wholly inside the run has a
    // range of 0.
    const double c = i >= flatFrom && i <= flatTo ? 50.0 : closes[static_cast<size_t>(i)];
    const bool flat = i >= flatFrom && i <= flatTo;
    // The offsets run from 0.3 to 1.5 above and from 0.2 to 1.4 below. Their cycles of 7 and 9
    // bars share no factor, so a pair of offsets returns after 63 bars.
    const double up = flat ? 0.0 : 0.3 + (i * 13 % 7) * 0.2;
    const double down = flat ? 0.0 : 0.2 + (i * 5 % 9) * 0.15;
    // With zeroEvery = 4 these are bars 3, 7, 11 and so on. The zero replaces the close alone:
    // high and low stay around the walk, and a zero also wins inside the flat run.
    const bool zero = zeroEvery > 0 && i % zeroEvery == zeroEvery - 1;
    rows.push_back({c, c + up, c - down, zero ? 0.0 : c, 100.0 + i, 0});
  }
  return MakeSeries(rows);
}

// ---- SMI from its definition ----

// E(X, m): out(0) = X(0), then the exponential step; nothing when m < 1
// or X is shorter than m.
std::vector<double> Exponential(const std::vector<double>& x, int m) {
  std::vector<double> out;
  if (m < 1 || static_cast<int>(x.size()) < m) return out;
  // m = 1 gives a = 1 and hands the input back unchanged; m = 3 gives a = 0.5, so {0, 4} becomes
  // {0, 2}.
  const double a = 2.0 / (m + 1);
  for (size_t i = 0; i < x.size(); ++i) out.push_back(i == 0 ? x[0] : a * x[i] + (1 - a) * out[i - 1]);
  return out;
}

// Both lists hold bar numbers with their values, since index starts at bar p1 - 1 and average p4 -
// 1 bars later.
struct SmiLines {
  std::vector<CStudyValue> index;
  std::vector<CStudyValue> average;
};

SmiLines ReferenceSMI(const CPriceSeries& s, int p1, int p2, int p3, int p4, bool average) {
  SmiLines out;
  const int count = s.GetBarCount();
  if (p1 < 2 || count < p1) return out;
  // Bars before p1 - 1 stay 0 but remain in the lists, so the smoothing is seeded with 0 at bar 0.
  // With p2 = p3 = 3 the first real bar enters D and R with a weight of 0.25 each; the weights
  // cancel in the quotient, and the first point equals the bar's own unsmoothed index.
  std::vector<double> d(static_cast<size_t>(count), 0.0), r(d);
  for (int t = p1 - 1; t < count; ++t) {
    double hh = 0.0;
    double ll = 0.0;
    bool any = false;
    for (int j = t - p1 + 1; j <= t; ++j) {
      const CPriceBar& b = *s.PeekBar(j);
      // A bar with a close of 0 gives neither its high nor its low to the range, even when both
      // are filled in.
      if (b.GetClose() == 0.0) continue;
      // The first bar used replaces the starting zeros; without the flag the lowest low of
      // positive prices would stay at 0.
      hh = any ? std::max(hh, b.GetHigh()) : b.GetHigh();
      ll = any ? std::min(ll, b.GetLow()) : b.GetLow();
      any = true;
    }
    // The bar's own close counts even when it is 0. With HH = 52 and LL = 48 that gives D = -50
    // and R = 4, an unsmoothed index of -2500, so values are not bound to -100..100.
    d[static_cast<size_t>(t)] = s.PeekBar(t)->GetClose() - (hh + ll) / 2;
    r[static_cast<size_t>(t)] = hh - ll;
  }
  const std::vector<double> d2 = Exponential(Exponential(d, p2), p3);
  const std::vector<double> r2 = Exponential(Exponential(r, p2), p3);
  // One check covers a bad or too long p2 or p3: an empty inner result makes the outer one empty
  // too, and r has the same length as d.
  if (d2.empty()) return out;
  for (int t = p1 - 1; t < count; ++t) {
    const size_t i = static_cast<size_t>(t);
    // A close of 51 in a range of 48 to 52 has D = 1 and R = 4, which gives 1 * 2 / 4 * 100 = 50.
    // A range smoothed to 0 gives 0 instead of a division by zero.
    out.index.push_back({t, r2[i] != 0.0 ? d2[i] * 2 / r2[i] * 100 : 0.0});
  }
  if (!average) return out;
  // Needs p4 >= 1. The average carries the bar of the newest value in its window: with p1 = 9 and
  // p4 = 6 the first is bar 8 + 5 = 13, and fewer than six index points give none.
  for (size_t i = 0; i + p4 <= out.index.size() + 0; ++i) {
    double sum = 0.0;
    for (int k = 0; k < p4; ++k) sum += out.index[i + static_cast<size_t>(k)].value;
    out.average.push_back({out.index[i + static_cast<size_t>(p4 - 1)].bar, sum / p4});
  }
  return out;
}

std::unique_ptr<CStudySMI> MakeSmi(CPriceSeries& s, uint16_t p1, uint16_t p2, uint16_t p3, uint16_t p4, int avg) {
  return Bound<CStudySMI>(s, p1, p2, p3, p4, avg);
}

// ---- HMA from its definition ----

double Weighted(const std::vector<double>& v, size_t end, int m) {
  double num = 0.0;
  // The newest value weighs m and the oldest 1: {1, 2, 3} with m = 3 gives (1 + 4 + 9) / 6. The
  // caller must have m values up to and including end.
  for (int k = 0; k < m; ++k) num += (k + 1) * v[end + 1 - static_cast<size_t>(m) + static_cast<size_t>(k)];
  return num / (m * (m + 1) / 2.0);
}

struct HmaLines {
  std::vector<CStudyValue> hull;
  std::vector<CStudyValue> half;
};

HmaLines ReferenceHMA(const std::vector<double>& p, int n) {
  HmaLines out;
  // The half period rounds up and the last smoothing rounds to the nearest whole number: n = 16
  // gives h = 8 and s = 4, n = 3 gives 2 and 2, n = 2 gives 1 and 1.
  const int h = (n + 1) / 2;
  const int s = static_cast<int>(std::floor(std::sqrt(n) + 0.5));
  // x holds no entries for the bars before n - 1, so its positions are not bar numbers; xBars
  // keeps the bar that belongs to each entry.
  std::vector<double> x;
  std::vector<int> xBars;
  for (size_t t = 0; t < p.size(); ++t) {
    // Stands before the check on n because the half line starts earlier, at bar h - 1.
    if (static_cast<int>(t) >= h - 1) out.half.push_back({static_cast<int32_t>(t), Weighted(p, t, h)});
    if (static_cast<int>(t) < n - 1) continue;
    x.push_back(2 * Weighted(p, t, h) - Weighted(p, t, n));
    xBars.push_back(static_cast<int>(t));
    // The first Hull point needs s entries of x, so it falls on bar n - 1 + s - 1: for n = 16 that
    // is 15 + 3 = 18.
    if (static_cast<int>(x.size()) >= s) out.hull.push_back({xBars.back(), Weighted(x, x.size() - 1, s)});
  }
  return out;
}

std::vector<double> ClosesOfSeries(const CPriceSeries& s) {
  std::vector<double> out;
  for (int i = 0; i < s.GetBarCount(); ++i) out.push_back(s.PeekBar(i)->GetClose());
  return out;
}

// ---- Stochastic Momentum Index ----

TEST(StudySMI, ValuesFollowTheDefinition) {
  struct Case {
    int bars, zeroEvery;
    uint16_t p1, p2, p3, p4;
    int average;
  };
  // Besides ordinary settings the list holds a smoothing of 40 on 30 bars, which gives no points,
  // and 9 and 12 bars with p1 = 9 and p4 = 6, which give one and four index points but no average.
  const Case cases[] = {
      {60, 0, 9, 3, 3, 6, 1},    {60, 4, 9, 3, 3, 6, 1}, {40, 0, 2, 1, 1, 1, 1}, {40, 3, 5, 8, 2, 3, 0},
      {30, 0, 13, 25, 40, 4, 1}, {9, 0, 9, 3, 3, 6, 1},  {12, 0, 9, 3, 3, 6, 1}, {80, 7, 20, 5, 10, 30, 1},
  };
  for (const Case& c : cases) {
    auto series = WanderBars(c.bars, c.zeroEvery);
    auto smi = MakeSmi(*series, c.p1, c.p2, c.p3, c.p4, c.average);
    smi->SetStudyData();
    const SmiLines want = ReferenceSMI(*series, c.p1, c.p2, c.p3, c.p4, c.average == 1);
    const std::string what = "SMI(" + std::to_string(c.p1) + "," + std::to_string(c.p2) + "," + std::to_string(c.p3) +
                             "," + std::to_string(c.p4) + ") on " + std::to_string(c.bars);
    ExpectLineRelative(smi->GetValues(0), want.index, 1e-9, what + " index");
    ExpectLineRelative(smi->GetValues(1), want.average, 1e-9, what + " average");
  }
}

TEST(StudySMI, ShortSeriesFlatPricesAndZeroCloses) {
  // Too short for the look-back, or for a smoothing (the lists are never
  // read past their end): no points.
  for (int bars : {0, 1, 8}) {
    auto series = WanderBars(bars);
    auto smi = MakeSmi(*series, 9, 3, 3, 6, 1);
    smi->SetStudyData();
    EXPECT_TRUE(smi->GetValues(0).empty()) << bars << " bars";
  }
  auto shortForSmoothing = WanderBars(12);
  auto longSmooth = MakeSmi(*shortForSmoothing, 5, 20, 3, 6, 0);
  longSmooth->SetStudyData();
  EXPECT_TRUE(longSmooth->GetValues(0).empty());

  // Exactly p1 bars: one point, at bar p1 - 1.
  auto exact = WanderBars(9);
  auto one = MakeSmi(*exact, 9, 3, 3, 6, 0);
  one->SetStudyData();
  ASSERT_EQ(one->GetValues(0).size(), 1u);
  EXPECT_EQ(one->GetValues(0)[0].bar, 8);

  // Flat prices: no range, every value 0.
  auto flat = MakeCloseSeries(std::vector<double>(30, 12.5));
  auto zero = MakeSmi(*flat, 9, 3, 3, 6, 1);
  zero->SetStudyData();
  // Bars 8 to 29 have a full look-back of nine, which makes 22 points.
  ASSERT_EQ(zero->GetValues(0).size(), 22u);
  for (const CStudyValue& p : zero->GetValues(0)) EXPECT_EQ(p.value, 0.0);

  // Every close 0 in the window: the range is empty (HH = LL = 0), so D and
  // R are 0 at those bars and the smoothing decays towards them.
  std::vector<Row> rows;
  // Highs and lows stay at 11 and 9 throughout; the closes turn 0 from bar 6. Bars 6 and 7 still
  // see an earlier close in their window of three: at bar 6 D = -10 and R = 2, an index of -1000.
  for (int i = 0; i < 12; ++i) rows.push_back({10, 11, 9, i < 6 ? 10.0 + i : 0.0});
  auto zeros = MakeSeries(rows);
  auto z = MakeSmi(*zeros, 3, 1, 1, 6, 0);
  z->SetStudyData();
  // With smoothing 1 the index is the bar's own value; bars 8.. see no close.
  const SmiLines want = ReferenceSMI(*zeros, 3, 1, 1, 6, false);
  ExpectLineRelative(z->GetValues(0), want.index, 1e-12, "zero closes");
  EXPECT_EQ(z->GetValues(0).back().value, 0.0);

  // p4 = 1: the average is line 0 itself.
  auto series = WanderBars(40, 5);
  auto p4one = MakeSmi(*series, 6, 3, 2, 1, 1);
  p4one->SetStudyData();
  const CStudyValueArray& own = p4one->GetValues(0);
  // A tolerance of 0 asks for the very same values, which a mean over one value can give.
  ExpectLineRelative(p4one->GetValues(1), std::vector<CStudyValue>(own.begin(), own.end()), 0, "p4 = 1");
}

TEST(StudySMI, BadPeriodsComputeNothingAndClearStaleLines) {
  auto series = WanderBars(50);
  auto smi = MakeSmi(*series, 9, 3, 3, 6, 1);
  smi->SetStudyData();
  ASSERT_FALSE(smi->GetValues(0).empty());
  struct Case {
    uint16_t p1, p2, p3;
  };
  // The first case meets filled lines and must clear them; the later ones start from empty lines
  // and must leave them so, after a full computation and after live calls alike.
  for (const Case& c : {Case{1, 3, 3}, Case{0, 3, 3}, Case{9, 0, 3}, Case{9, 3, 0}, Case{10001, 3, 3}}) {
    smi->SetParameters(c.p1, c.p2, c.p3, 6, 1);
    smi->SetStudyData();
    EXPECT_TRUE(smi->GetValues(0).empty()) << c.p1 << "," << c.p2 << "," << c.p3;
    EXPECT_TRUE(smi->GetValues(1).empty());
    smi->AddBar(*series->PeekBar(49), 50);
    smi->UpdateLastBar();
    EXPECT_TRUE(smi->GetValues(0).empty());
  }
}

TEST(StudySMI, LiveStepsEqualAFullRecompute) {
  // The flat run of 16 bars is longer than the look-backs used below, and the zero closes at bars
  // 41, 47 and 53 fall inside it, so the live steps meet a range of 0 and skipped bars together.
  auto bars = WanderBars(90, 6, 40, 55);
  struct Case {
    uint16_t p1, p2, p3, p4;
    int average;
    int32_t firstBars;
  };
  // 14 bars is where 9 and 6 give their first average. In the third case p2 = 12 outlasts p1 = 5,
  // so nothing shows until the twelfth bar, which brings the index points of bars 4 to 11 at once.
  const Case cases[] = {
      {9, 3, 3, 6, 1, 14}, {9, 3, 3, 6, 1, 2}, {5, 12, 4, 3, 1, 1}, {14, 3, 5, 10, 0, 20}, {3, 1, 1, 1, 1, 4}};
  for (const Case& c : cases) {
    EXPECT_TRUE(ExpectLiveBothWays(
        [c](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeSmi(s, c.p1, c.p2, c.p3, c.p4, c.average)); }, *bars,
        c.firstBars))
        << "SMI(" << c.p1 << "," << c.p2 << "," << c.p3 << "," << c.p4 << ") from " << c.firstBars;
  }
}

TEST(StudySMI, TitleLegendAndGetters) {
  StudyChart chart(WanderBars(30));
  auto& smi = chart.Attach(std::make_unique<CStudySMI>(nullptr, nullptr, 0, 9, 3, 3, 6, 0));
  EXPECT_EQ(smi.GetTitle(), "SMI(9,3,3)");
  EXPECT_EQ(smi.GetPeriod(1), 9);
  EXPECT_EQ(smi.GetPeriod(4), 6);
  // An index past the four periods answers 9; the average flag is read through GetPeriod2(1)
  // instead.
  EXPECT_EQ(smi.GetPeriod(5), 9);
  EXPECT_EQ(smi.GetPeriod2(1), 0);
  smi.SetStudyData();
  smi.BuildLineNames();
  EXPECT_EQ(smi.GetLineName(0), "SMI");
  EXPECT_EQ(smi.GetLineName(1), "MA");
  // Flag 0: line 1 is empty; the newest-value legend leaves it out, the
  // cursor legend shows it as 0.
  smi.Values(0).back().value = -12.345678;
  // DrawLegend moves x on past the text it draws, so it is set back to 0 before a later legend.
  int32_t x = 0;
  smi.DrawLegend(chart.dc, 0, false, x, 0);
  std::vector<std::string> texts = chart.dc.Texts();
  ASSERT_EQ(texts.size(), 2u);
  // 12.3 exceeds 1 and 10: six places less two.
  EXPECT_EQ(texts[0], "SMI(9,3,3)  -12.3457  ");
  EXPECT_EQ(texts[1], "     ");
  EXPECT_GT(x, 0);

  StudyChart second(WanderBars(30));
  auto& avg = second.Attach(std::make_unique<CStudySMI>(nullptr, nullptr, 0, 9, 3, 3, 6, 1));
  EXPECT_EQ(avg.GetTitle(), "SMI(9,3,3,MA(6))");
  EXPECT_EQ(avg.GetPeriod2(1), 1);
  avg.SetStudyData();
  const int32_t bar = avg.GetValues(1).front().bar;
  avg.Values(0)[static_cast<size_t>(bar - 8)].value = 0.5;
  avg.Values(1).front().value = 1234567.0;
  x = 0;
  avg.DrawLegend(second.dc, bar, true, x, 0);
  texts = second.dc.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "SMI(9,3,3,MA(6))  0.500000  ");
  // 1234567 exceeds seven powers of ten from 1 upwards, more than the six places there are to give
  // up, so no decimals are left.
  EXPECT_EQ(texts[1], "  1234567  ");
  // A hidden line is left out.
  x = 0;
  StudyChart third(WanderBars(30));
  auto& hidden = third.Attach(std::make_unique<CStudySMI>(nullptr, nullptr, 0, 9, 3, 3, 6, 1));
  hidden.SetStudyData();
  // Line type 5 hides the line. Bar 20 has a value on both lines, so the missing text is due to
  // the style and not to missing data.
  hidden.Style(1).lineType = 5;
  hidden.DrawLegend(third.dc, 20, true, x, 0);
  EXPECT_EQ(third.dc.Texts().size(), 2u);
}

TEST(StudySMI, ArchiveBlock) {
  auto series = WanderBars(20);
  auto smi = MakeSmi(*series, 11, 4, 5, 7, 1);
  auto copy = RoundTrip(*smi);
  EXPECT_EQ(copy->GetTitle(), "SMI(11,4,5,MA(7))");

  // The study block, then p1, p2, p3 (16-bit), p4 and the flag (32-bit)
  // and two 32-bit words; a stored p4 of 0, or one out of range, is 6.
  CStudySMI blank;
  std::string head = StoreBlock(blank);
  // 22 bytes are three 16-bit words, then p4, the flag and two further words of 32 bits each.
  head.resize(head.size() - 22);
  for (int storedP4 : {0, 70000, -3}) {
    std::string block = head;
    AppendBytes(block, {12, 0, 2, 0, 4, 0});
    AppendRaw<int32_t>(block, storedP4);
    AppendBytes(block, {1, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD, 1, 2, 3, 4});
    CStudySMI loaded;
    EXPECT_EQ(LoadBlock(loaded, block), 0u);
    EXPECT_EQ(loaded.GetTitle(), "SMI(12,2,4,MA(6))") << storedP4;
  }
  std::string block = head;
  AppendBytes(block, {9, 0, 3, 0, 3, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  CStudySMI off;
  EXPECT_EQ(LoadBlock(off, block), 0u);
  EXPECT_EQ(off.GetTitle(), "SMI(9,3,3)");
  // The flag is off and the title leaves the average out, yet the stored p4 of 5 is kept.
  EXPECT_EQ(off.GetPeriod(4), 5);
}

TEST(StudySMI, Factory) {
  auto series = WanderBars(30);
  auto study = MakeStudy(587, 0, nullptr, series.get(), true);
  ASSERT_NE(study, nullptr);
  // No MA part in the title: a study made by the factory has the average switched off.
  EXPECT_EQ(study->GetTitle(), "SMI(9,3,3)");
  EXPECT_EQ(study->GetNameId(), 11648);
  auto empty = MakeEmptyStudy(587);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetLineCount(), 2);
}

// ---- Hull Moving Average ----

TEST(StudyHMA, ValuesAndStartBarsFollowTheDefinition) {
  struct Case {
    int bars;
    uint16_t n;
  };
  // For n = 16, 19 bars give the first Hull point, 18 and 12 give the half line alone, and 7 are
  // one short of even that.
  const Case cases[] = {{19, 16}, {18, 16}, {40, 16}, {12, 16}, {7, 16}, {5, 1}, {30, 2}, {30, 3}, {60, 9}, {60, 25}};
  for (const Case& c : cases) {
    auto series = WanderBars(c.bars);
    auto hma = Bound<CStudyHMA>(*series, c.n);
    hma->SetStudyData();
    const HmaLines want = ReferenceHMA(ClosesOfSeries(*series), c.n);
    const std::string what = "HMA(" + std::to_string(c.n) + ") on " + std::to_string(c.bars);
    ExpectLineRelative(hma->GetValues(0), want.hull, 1e-9, what);
    ExpectLineRelative(hma->GetValues(1), want.half, 1e-9, what + " half");
  }
  // n = 16: half line from bar 7, the Hull line from bar 18.
  auto series = WanderBars(19);
  auto hma = Bound<CStudyHMA>(*series, 16);
  hma->SetStudyData();
  EXPECT_EQ(hma->GetValues(1).front().bar, 7);
  ASSERT_EQ(hma->GetValues(0).size(), 1u);
  EXPECT_EQ(hma->GetValues(0).front().bar, 18);
  // n = 1: the price itself.
  auto one = Bound<CStudyHMA>(*series, 1);
  one->SetStudyData();
  std::vector<CStudyValue> prices;
  for (int t = 0; t < 19; ++t) prices.push_back({t, series->PeekBar(t)->GetClose()});
  ExpectLineNear(one->GetValues(0), prices, 0, "HMA(1)");
}

TEST(StudyHMA, LongSeriesKeepsItsAccuracy) {
  // A large level with small moves: running sums that drifted would show.
  std::vector<double> closes = WalkCloses(6000, {11u, 100000.0, 13, 11, 21, 0.01, 0.1, 1.0});
  auto series = MakeCloseSeries(closes);
  auto hma = Bound<CStudyHMA>(*series, 30);
  hma->SetStudyData();
  // At a level of 100000 a relative 1e-12 is about 1e-7, far below the steps of 0.01. The
  // reference sums every window afresh, so it gathers no drift to hide one in the study.
  ExpectLineRelative(hma->GetValues(0), ReferenceHMA(closes, 30).hull, 1e-12, "HMA(30) over 6000 bars");
}

TEST(StudyHMA, LiveStepsEqualAFullRecompute) {
  auto bars = WanderBars(80, 0, 30, 40);
  struct Case {
    uint16_t n;
    int32_t firstBars;
  };
  // 18 bars are one short of the first Hull point for n = 16, so the next bar brings it; 3 bars
  // with n = 4 start with a half line and no Hull line.
  for (const Case& c : {Case{16, 24}, Case{16, 1}, Case{16, 18}, Case{4, 3}, Case{1, 1}, Case{9, 0}}) {
    EXPECT_TRUE(ExpectLiveBothWays(
        [c](CPriceSeries& s) {
          auto hma = Bound<CStudyHMA>(s, c.n);
          // The field is set before the study is handed over, so the full and the live computation
          // read the same price.
          hma->SetPriceField(4);
          return std::unique_ptr<CStudy>(std::move(hma));
        },
        *bars, c.firstBars))
        << "HMA(" << c.n << ") from " << c.firstBars;
  }
}

TEST(StudyHMA, BadPeriodAndTickSeries) {
  auto series = WanderBars(40);
  auto hma = Bound<CStudyHMA>(*series, 16);
  hma->SetStudyData();
  ASSERT_FALSE(hma->GetValues(0).empty());
  hma->SetPeriod(1, 0);
  hma->SetStudyData();
  EXPECT_TRUE(hma->GetValues(0).empty());
  EXPECT_TRUE(hma->GetValues(1).empty());
  hma->AddBar(*series->PeekBar(39), 40);
  hma->UpdateLastBar();
  EXPECT_TRUE(hma->GetValues(0).empty());

  // A real-time series reads the close whatever field was asked.
  auto ticks = MakeSeries({{10, 16, 4, 13}, {11, 17, 5, 14}}, CBarPeriod::TypeOfKind(18));
  auto live = Bound<CStudyHMA>(*ticks, 1);
  live->SetPriceField(1);
  live->SetStudyData();
  // The study itself puts the field back to 3. The second bar has a high of 17 and a close of 14,
  // so the value below tells which one was read.
  EXPECT_EQ(live->GetPriceField(), 3);
  ASSERT_EQ(live->GetValues(0).size(), 2u);
  EXPECT_EQ(live->GetValues(0)[1].value, 14.0);
}

TEST(StudyHMA, ArchiveBlockAndFactory) {
  auto series = WanderBars(20);
  auto hma = Bound<CStudyHMA>(*series, 21);
  auto copy = RoundTrip(*hma);
  EXPECT_EQ(copy->GetPeriod(1), 21);
  EXPECT_EQ(copy->GetTitle(), "HMA(21)");

  // The study block, then n as a 16-bit word.
  CStudyHMA blank;
  std::string block = StoreBlock(blank);
  block.resize(block.size() - 2);
  // Low byte first: 0x012C = 300, a period that needs both bytes.
  AppendBytes(block, {0x2C, 0x01});
  CStudyHMA loaded;
  EXPECT_EQ(LoadBlock(loaded, block), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 300);

  auto made = MakeStudy(588, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetTitle(), "HMA(16)");
  // The count is 1 although the tests above read the half average from value list 1.
  EXPECT_EQ(made->GetLineCount(), 1);
}
}  // namespace CV_TEST_NS
