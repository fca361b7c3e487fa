// Fast, Slow and Slow Stochastics2.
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
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_sto.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Bars that trend, turn and rest: some flat bars (high = low = close) and
// flat stretches whose whole range is empty.
std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  XorShift32 random(88675123u);
  double close = 40.0;
  for (int i = 0; i < count; ++i) {
    const uint32_t state = random.Next();
    const double open = close;
    const bool resting = i % 29 >= 24;
    if (!resting) close = std::fmax(2.0, open + static_cast<double>(state % 33) * 0.25 - 4.0);
    double high = std::fmax(open, close) + static_cast<double>((state >> 8) % 4) * 0.5;
    double low = std::fmin(open, close) - static_cast<double>((state >> 12) % 3) * 0.5;
    if (resting || i % 13 == 7) high = low = close = open;
    rows.push_back({open, high, low, close, 1000.0, 0});
  }
  return rows;
}

// %K, %D and J written out from their definitions: HH and LL over the p
// bars ending at i, %K over the k bars ending at i from bar p + k - 1, %D
// the mean of the d %K values ending at i from bar p + k + d - 1.
struct Reference {
  std::vector<CStudyValue> k, d, j;
};
Reference ReferenceStochastic(const std::vector<Row>& rows, int p, int k, int d) {
  Reference out;
  const int count = static_cast<int>(rows.size());
  std::vector<double> diff(rows.size()), range(rows.size()), kv(rows.size());
  for (int i = p - 1; i < count; ++i) {
    double hh = 0.0, ll = 1e9;
    for (int b = i - p + 1; b <= i; ++b) {
      hh = std::max(hh, rows[b].high);
      ll = std::min(ll, rows[b].low);
    }
    diff[i] = rows[i].close - ll;
    range[i] = hh - ll;
    if (i < p + k - 1) continue;
    double sd = 0, sr = 0;
    for (int b = i - k + 1; b <= i; ++b) {
      sd += diff[b];
      sr += range[b];
    }
    kv[i] = sr == 0 ? 0.0 : 100.0 * sd / sr;
    out.k.push_back({i, kv[i]});
    if (d == 0 || i < p + k + d - 1) continue;
    double sum = 0;
    for (int b = i - d + 1; b <= i; ++b) sum += kv[b];
    out.d.push_back({i, sum / d});
    out.j.push_back({i, 3 * kv[i] - 2 * (sum / d)});
  }
  return out;
}

// Slow Stochastics2 from its definition: the raw stochastic of every bar
// with a range, then three modified moving averages, each seeded with the
// first value of the stage before it.
Reference ReferenceSto2(std::vector<Row> rows, int n, int kSlow, int dSlow, std::vector<CStudyValue>* once = nullptr) {
  for (Row& r : rows)
    if (r.high == 0.0 && r.low == 0.0) r.high = r.low = r.close;
  std::vector<CStudyValue> raw;
  for (int i = n - 1; i < static_cast<int>(rows.size()); ++i) {
    double hh = 0.0, ll = 1e9;
    for (int b = i - n + 1; b <= i; ++b) {
      hh = std::max(hh, rows[b].high);
      ll = std::min(ll, rows[b].low);
    }
    if (hh != ll) raw.push_back({i, (rows[i].close - ll) / (hh - ll) * 100});
  }
  auto smooth = [](const std::vector<CStudyValue>& in, double period) {
    std::vector<CStudyValue> out;
    for (size_t i = 1; i < in.size(); ++i) {
      const double previous = i == 1 ? in[0].value : out.back().value;
      out.push_back({in[i].bar, ((period - 1) * previous + in[i].value) / period});
    }
    return out;
  };
  Reference out;
  const std::vector<CStudyValue> s1 = smooth(raw, kSlow);
  out.k = smooth(s1, dSlow);
  out.d = smooth(out.k, dSlow);
  for (size_t i = 0; i < out.d.size(); ++i)
    out.j.push_back({out.d[i].bar, 3 * out.k[i + 1].value - 2 * out.d[i].value});
  if (once) *once = s1;
  return out;
}

TEST(StudyStochastics, FastAndSlowFollowTheirDefinitionAndStartBars) {
  const std::vector<Row> rows = VariedRows(150);
  auto series = MakeSeries(rows);
  struct Case {
    bool fast;
    uint16_t p, k, d;
    int32_t firstK, firstD;
  };
  const Case cases[] = {
      {true, 5, 3, 3, 5, 8},      // the fast one computes with k = 1
      {false, 5, 3, 3, 7, 10},    //
      {false, 9, 1, 4, 9, 13},    //
      {false, 14, 5, 1, 18, 19},  //
      {false, 3, 0, 2, 2, 4},     // k = 0: %K is 0
      {false, 5, 3, 0, 7, -1},    // d = 0: no mean to take, %K alone
  };
  for (const Case& c : cases) {
    std::unique_ptr<CStudyFSTO> study;
    if (c.fast)
      study = std::make_unique<CStudyFSTO>(nullptr, series.get(), 0, c.p, c.k, c.d, 0);
    else
      study = std::make_unique<CStudySTO>(nullptr, series.get(), 0, c.p, c.k, c.d, 0);
    study->SetStudyData();
    const int k = c.fast ? 1 : c.k;
    const Reference ref = ReferenceStochastic(rows, c.p, k, c.d);
    const std::string what = std::string(c.fast ? "fast " : "slow ") + std::to_string(c.p) + "," + std::to_string(c.k) +
                             "," + std::to_string(c.d);
    ExpectLineNear(study->GetValues(0), ref.k, 1e-9, what + " %K");
    ExpectLineNear(study->GetValues(1), ref.d, 1e-9, what + " %D");
    ExpectLineNear(study->GetValues(2), ref.j, 1e-9, what + " J");
    ASSERT_FALSE(study->GetValues(0).empty());
    EXPECT_EQ(study->GetValues(0).front().bar, c.firstK) << what;
    if (c.firstD < 0) {
      EXPECT_TRUE(study->GetValues(1).empty()) << what;
      EXPECT_TRUE(study->GetValues(2).empty()) << what;
    } else {
      ASSERT_FALSE(study->GetValues(1).empty()) << what;
      EXPECT_EQ(study->GetValues(1).front().bar, c.firstD) << what;
    }
    if (c.k == 0) {
      for (const CStudyValue& v : study->GetValues(0)) EXPECT_EQ(v.value, 0.0);
    }
    if (c.fast) {
      EXPECT_EQ(study->GetSlowing(), 1) << "the fast study keeps k = 1";
    }
  }
}

TEST(StudyStochastics, FlatShortAndUnpricedSeries) {
  // Flat bars: no range, %K is 0 throughout.
  auto flat = MakeCloseSeries(std::vector<double>(20, 12.5));
  CStudySTO slow(nullptr, flat.get(), 0, 5, 3, 3, 0);
  slow.SetStudyData();
  ASSERT_EQ(slow.GetValues(0).size(), 13u);
  for (const CStudyValue& v : slow.GetValues(0)) EXPECT_EQ(v.value, 0.0);
  EXPECT_EQ(slow.GetValues(2).size(), 10u);

  // Shorter than max(p, d), %K period 0, and a real-time series: no lines.
  const std::vector<Row> rows = VariedRows(30);
  auto shortSeries = MakeSeries(std::vector<Row>(rows.begin(), rows.begin() + 4));
  auto realTime = MakeSeries(rows, kPeriodPerTick);
  struct Case {
    const char* name;
    CPriceSeries* series;
    uint16_t p, d;
  };
  auto whole = MakeSeries(rows);
  const Case cases[] = {{"short", shortSeries.get(), 5, 3},
                        {"d longer", shortSeries.get(), 2, 5},
                        {"p 0", whole.get(), 0, 3},
                        {"real-time", realTime.get(), 5, 3}};
  for (const Case& c : cases) {
    CStudyFSTO fast(nullptr, c.series, 0, c.p, 3, c.d, 0);
    CStudySTO2 sto2(nullptr, c.series, 0, c.p, 3, c.d, 0);
    fast.SetStudyData();
    sto2.SetStudyData();
    for (int line = 0; line < 4; ++line) {
      EXPECT_TRUE(fast.GetValues(line).empty()) << c.name;
      EXPECT_TRUE(sto2.GetValues(line).empty()) << c.name;
    }
  }
  // Nothing drawn on a real-time series, and live bars change nothing.
  StudyChart chart(MakeSeries(rows, kPeriodPerTick));
  auto& sto = chart.Attach(std::make_unique<CStudySTO>(nullptr, nullptr, 0, 5, 3, 3, 0));
  sto.SetStudyData();
  sto.AddBar(*chart.Series()->PeekBar(3), chart.Series()->GetBarCount());
  sto.UpdateLastBar();
  sto.Draw(chart.dc);
  EXPECT_TRUE(sto.DrawLastPoints(chart.dc));
  sto.DrawLastSegments(chart.dc);
  EXPECT_TRUE(chart.dc.calls.empty());
  EXPECT_TRUE(sto.GetValues(0).empty());
  // The same bars as daily bars are drawn.
  StudyChart priced(MakeSeries(rows));
  auto& drawn = priced.Attach(std::make_unique<CStudySTO>(nullptr, nullptr, 0, 5, 3, 3, 0));
  drawn.SetStudyData();
  drawn.Draw(priced.dc);
  EXPECT_FALSE(priced.dc.calls.empty());
}

TEST(StudyStochastics, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(110));
  for (int32_t first : {1, 6, 20}) {
    LiveCheckOptions options;
    options.firstBars = first;
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [](CPriceSeries& s) {
          return std::unique_ptr<CStudy>(std::make_unique<CStudyFSTO>(nullptr, &s, 0, 9, 3, 3, 0));
        },
        *bars, options))
        << "fast from " << first;
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [](CPriceSeries& s) {
          return std::unique_ptr<CStudy>(std::make_unique<CStudySTO>(nullptr, &s, 0, 5, 3, 4, 0));
        },
        *bars, options))
        << "slow from " << first;
    // Slowing and %D of 3, whose sums the full computation unrolls.
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [](CPriceSeries& s) {
          return std::unique_ptr<CStudy>(std::make_unique<CStudySTO>(nullptr, &s, 0, 14, 3, 3, 0));
        },
        *bars, options))
        << "slow 14/3/3 from " << first;
    // With a slowing of 2 the study first fits the series before %D has a
    // point, so the live steps start %D themselves.
    for (auto [n, slowing] : {std::pair{1, 3}, std::pair{2, 3}, std::pair{9, 3}, std::pair{1, 2}, std::pair{4, 2}}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute(
          [n, slowing](CPriceSeries& s) {
            return std::unique_ptr<CStudy>(std::make_unique<CStudySTO2>(nullptr, &s, 0, static_cast<uint16_t>(n),
                                                                        static_cast<uint16_t>(slowing), 3, 0));
          },
          *bars, options))
          << "Slow Stochastics2 n " << n << " slowing " << slowing << " from " << first;
    }
  }
}

TEST(StudyStochastics, AFlatStretchGivesAKOf0ToTheBitLiveAndInFull) {
  // Bars 30-69 have one price, and in bars 50-59 the close sits off it (a
  // feed's odd bar): every window there has a range of 0 and its %K is 0,
  // in the full computation's passes as in the live steps.
  std::vector<Row> rows = VariedRows(120);
  for (int i = 30; i < 70; ++i) {
    const double close = i >= 50 && i < 60 ? 10.5 : 10.0;
    rows[static_cast<size_t>(i)] = {10.0, 10.0, 10.0, close, 1000.0};
  }
  auto bars = MakeSeries(rows);
  LiveCheckOptions exact = LiveFrom(1, false);
  exact.tolerance = 0.0;
  for (auto [k, d] : {std::pair{3, 3}, std::pair{2, 5}}) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [k, d](CPriceSeries& s) {
          return std::unique_ptr<CStudy>(
              std::make_unique<CStudySTO>(nullptr, &s, 0, 14, static_cast<uint16_t>(k), static_cast<uint16_t>(d), 0));
        },
        *bars, exact))
        << "slowing " << k << ", %D " << d;
  }
  CStudySTO full(nullptr, bars.get(), 0, 14, 3, 3, 0);
  full.SetStudyData();
  // Bars 45-69 see only the flat prices in all 14 + 3 - 1 bars of their %K.
  int flat = 0;
  for (const CStudyValue& point : full.GetValues(0)) {
    if (point.bar < 45 || point.bar >= 70) continue;
    EXPECT_EQ(point.value, 0.0) << point.bar;
    ++flat;
  }
  EXPECT_EQ(flat, 25);
}

TEST(StudyStochastics, SlowStochastics2SmoothsTheRawStochasticThreeTimes) {
  const std::vector<Row> rows = VariedRows(160);
  auto series = MakeSeries(rows);
  for (auto [n, k, d] : {std::tuple{9, 3, 3}, std::tuple{5, 1, 2}, std::tuple{1, 4, 3}}) {
    CStudySTO2 study(nullptr, series.get(), 0, static_cast<uint16_t>(n), static_cast<uint16_t>(k),
                     static_cast<uint16_t>(d), 0);
    study.SetStudyData();
    std::vector<CStudyValue> once;
    const Reference ref = ReferenceSto2(rows, n, k, d, &once);
    const std::string what = "n " + std::to_string(n);
    ExpectLineNear(study.GetValues(3), once, 1e-9, what + " once smoothed");
    ExpectLineNear(study.GetValues(0), ref.k, 1e-9, what + " %K");
    ExpectLineNear(study.GetValues(1), ref.d, 1e-9, what + " %D");
    ExpectLineNear(study.GetValues(2), ref.j, 1e-9, what + " J");
  }
  // N raw points give N - 1, N - 2 and N - 3; a bar without a range gets
  // none and the smoothing goes on over the others.
  auto few = MakeSeries({{5, 6, 4, 5}, {5, 7, 4, 6}, {6, 6, 6, 6}, {6, 8, 5, 7}, {7, 9, 6, 8}, {8, 9, 7, 9}});
  CStudySTO2 byBar(nullptr, few.get(), 0, 1, 2, 2, 0);
  byBar.SetStudyData();
  EXPECT_EQ(byBar.GetValues(3).size(), 4u);
  EXPECT_EQ(byBar.GetValues(0).size(), 3u);
  EXPECT_EQ(byBar.GetValues(1).size(), 2u);
  EXPECT_EQ(byBar.GetValues(3)[1].bar, 3) << "bar 2 has no range";
  // Fewer than K + n bars: nothing.
  auto five = MakeSeries(std::vector<Row>(rows.begin(), rows.begin() + 5));
  CStudySTO2 tooShort(nullptr, five.get(), 0, 3, 3, 3, 0);
  tooShort.SetStudyData();
  EXPECT_TRUE(tooShort.GetValues(0).empty());
  EXPECT_TRUE(tooShort.GetValues(3).empty());
}

TEST(StudyStochastics, SlowStochastics2ABarWithoutHighAndLowCountsWithItsClose) {
  // Bars 1 and 6 carry no high and low; bar 1 lies inside the first n - 1
  // bars, where a 0 low would otherwise pull the range down to 0.
  std::vector<Row> rows = VariedRows(40);
  rows[1].high = rows[1].low = 0.0;
  rows[6].high = rows[6].low = 0.0;
  std::vector<Row> filled = rows;
  for (int i : {1, 6}) filled[i].high = filled[i].low = filled[i].close;
  auto withZero = MakeSeries(rows);
  auto withClose = MakeSeries(filled);
  CStudySTO2 a(nullptr, withZero.get(), 0, 5, 3, 3, 0);
  CStudySTO2 b(nullptr, withClose.get(), 0, 5, 3, 3, 0);
  a.SetStudyData();
  b.SetStudyData();
  for (int line = 0; line < 4; ++line) {
    ASSERT_EQ(a.GetValues(line).size(), b.GetValues(line).size()) << line;
    for (size_t i = 0; i < a.GetValues(line).size(); ++i)
      EXPECT_EQ(a.GetValues(line)[i].value, b.GetValues(line)[i].value) << line << " " << i;
  }
  // Live: the bar arriving without a high and low, then changed in place.
  EXPECT_TRUE(ExpectLiveEqualsRecompute(
      [](CPriceSeries& s) { return std::unique_ptr<CStudy>(std::make_unique<CStudySTO2>(nullptr, &s, 0, 5, 3, 3, 0)); },
      *withZero, LiveFrom(3)));
  // The method is kept but the smoothing is always the modified average.
  CStudySTO2 other(nullptr, withClose.get(), 0, 5, 3, 3, 2);
  other.SetStudyData();
  EXPECT_EQ(other.GetMethod(), 2);
  ASSERT_EQ(other.GetValues(1).size(), b.GetValues(1).size());
  for (size_t i = 0; i < b.GetValues(1).size(); ++i) EXPECT_EQ(other.GetValues(1)[i].value, b.GetValues(1)[i].value);
}

TEST(StudyStochastics, ArchiveBlocksWithAndWithoutTheTag) {
  auto series = MakeSeries(VariedRows(30));
  // Each study's periods after the moving-average block, in its order,
  // then its tag and the reserved 1.
  CStudyFSTO fast(nullptr, series.get(), 0, 9, 4, 5, 1);
  CStudySTO slow(nullptr, series.get(), 0, 9, 4, 5, 1);
  CStudySTO2 sto2(nullptr, series.get(), 0, 9, 4, 5, 1);
  const std::string fastTag =
      Bytes({0xFE, 0x32, 0xE0, 0x17, 0xEF, 0x1C, 0xAF, 0x42, 0xB9, 0x74, 0x55, 0x73, 0x32, 0xD1, 0x2A, 0x9B});
  const std::string slowTag =
      Bytes({0x3F, 0xCD, 0x34, 0x9D, 0x2A, 0x14, 0x5F, 0x4A, 0x8B, 0xD2, 0x4D, 0x43, 0x0C, 0x4A, 0xD2, 0xC2});
  const std::string sto2Tag =
      Bytes({0xD4, 0x65, 0x1D, 0x9D, 0xCD, 0xA6, 0x0E, 0x4A, 0xB9, 0xAF, 0x2B, 0x70, 0xF7, 0x9E, 0xD2, 0xEB});
  struct Case {
    CStudyStochastic* study;
    std::string periods;
    std::string tag;
  };
  const Case cases[] = {{&fast, Bytes({9, 0, 4, 0, 5, 0}), fastTag},
                        {&slow, Bytes({5, 0, 4, 0, 9, 0}), slowTag},
                        {&sto2, Bytes({5, 0, 4, 0, 9, 0}), sto2Tag}};
  for (const Case& c : cases) {
    const std::string block = StoreBlock(*c.study);
    const std::string tail = c.periods + c.tag + Bytes({1, 0, 0, 0});
    ASSERT_GE(block.size(), tail.size());
    EXPECT_EQ(block.substr(block.size() - tail.size()), tail) << c.study->GetType();
    // The moving-average block before it: periods 1-3, two words, mask, 4-5.
    const std::string ma = Bytes({9, 0, 9, 0, 9, 0, 1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0});
    EXPECT_EQ(block.substr(block.size() - tail.size() - ma.size(), ma.size()), ma);
    const std::string head = block.substr(0, block.size() - tail.size() - ma.size());

    // Read back from hand-made bytes: other periods, the tag, the 1.
    const std::string other = c.study->GetType() == 506 ? Bytes({7, 0, 2, 0, 6, 0}) : Bytes({6, 0, 2, 0, 7, 0});
    std::unique_ptr<CStudy> loaded = MakeEmptyStudy(c.study->GetType());
    EXPECT_EQ(LoadBlock(*loaded, head + ma + other + c.tag + Bytes({1, 0, 0, 0})), 0u);
    EXPECT_EQ(loaded->GetPeriod(1), 7);
    EXPECT_EQ(loaded->GetPeriod(2), 2);
    EXPECT_EQ(loaded->GetPeriod(3), 6);
    // An older block ends after the periods: the next section's 16 bytes
    // are handed back unread.
    const std::string next = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    std::unique_ptr<CStudy> older = MakeEmptyStudy(c.study->GetType());
    EXPECT_EQ(LoadBlock(*older, head + ma + other + next), next.size());
    EXPECT_EQ(older->GetPeriod(3), 6);
    // Periods outside 1-10000 are brought inside on loading.
    std::unique_ptr<CStudy> odd = MakeEmptyStudy(c.study->GetType());
    const bool fastOrder = c.study->GetType() == 506;
    const std::string outOfRange = fastOrder ? Bytes({0, 0, 0x20, 0x4E, 5, 0}) : Bytes({5, 0, 0x20, 0x4E, 0, 0});
    EXPECT_EQ(LoadBlock(*odd, head + ma + outOfRange + c.tag + Bytes({1, 0, 0, 0})), 0u);
    EXPECT_EQ(odd->GetPeriod(1), 1);
    EXPECT_EQ(odd->GetPeriod(2), 10000);
    EXPECT_EQ(odd->GetPeriod(3), 5);
    // And a round trip.
    std::unique_ptr<CStudy> copy = MakeEmptyStudy(c.study->GetType());
    EXPECT_EQ(LoadBlock(*copy, block), 0u);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(copy->GetPeriod(i), c.study->GetPeriod(i));
    EXPECT_EQ(copy->GetPeriod2(1), 1);
  }
}

// The names come from the program's own string table.
TEST(StudyStochastics, TitlesLegendsAndDefaults) {
  auto series = MakeSeries(VariedRows(40));
  CStudyFSTO fast(nullptr, series.get(), 0, 9, 3, 3, 0);
  CStudySTO slow(nullptr, series.get(), 0, 9, 3, 3, 0);
  CStudySTO2 sto2(nullptr, series.get(), 0, 9, 3, 3, 0);
  EXPECT_EQ(fast.GetTitle(), "Fast Stochastics(, 9, %K:3, %D:3)");
  EXPECT_EQ(slow.GetTitle(), "Slow Stochastics(, 9, %K:3, %D:3)");
  EXPECT_EQ(sto2.GetTitle(), "Slow Stochastics2(, 9, %K:3, %D:3)");

  // Legends from hand-set points: each line's newest value.
  struct Case {
    CStudyStochastic* study;
    std::vector<std::string> texts;
  };
  CStudyStochastic* studies[] = {&fast, &slow, &sto2};
  for (CStudyStochastic* s : studies) {
    s->Values(0) = {{1, 10.0}, {2, 55.25}};
    s->Values(1) = {{2, 5.5}};
    s->Values(2).clear();
  }
  const Case cases[] = {
      {&fast, {"FStK(9 , 3)  55.2500  ", "FStD  5.50000  ", "FStJ  0.000000  ", "     "}},
      {&slow, {"SStK(9 , 3 , 3)  55.2500  ", "SStD  5.50000  ", "SStJ  0.000000  ", "     "}},
      {&sto2, {"S2StK(9 , 3 , 3)  55.2500  ", "S2StD  5.50000  ", "S2StJ  0.000000  ", "     "}},
  };
  for (const Case& c : cases) {
    charttest::RecordingDC dc;
    int32_t x = 0;
    c.study->DrawLegend(dc, 0, false, x, 0);
    EXPECT_EQ(dc.Texts(), c.texts);
    EXPECT_EQ(dc.saveDepth, 0);
  }

  // The Defaults button: the built-in 9, 3, 3 into the page, or the study.
  CStdSTOParaData page(&slow, 11566, false);
  slow.FillDefaultParams(page);
  EXPECT_EQ(page.m_kPeriod, 9u);
  EXPECT_EQ(page.m_slowing, 3u);
  EXPECT_EQ(page.m_dPeriod, 3u);
  CStudySTO2 changed(nullptr, series.get(), 0, 20, 7, 8, 3);
  CStdRSIParaData notMine(&changed, 11564, false);
  changed.FillDefaultParams(notMine);
  EXPECT_EQ(changed.GetPeriod(1), 9);
  EXPECT_EQ(changed.GetPeriod(2), 3);
  EXPECT_EQ(changed.GetPeriod(3), 3);
  EXPECT_EQ(changed.GetMethod(), 3) << "the method is not touched";

  // Factory rows: built-in values, then the page's.
  for (int type : {505, 506, 556}) {
    auto made = MakeStudy(type, 0, nullptr, series.get(), true);
    ASSERT_NE(made, nullptr) << type;
    EXPECT_EQ(made->GetPeriod(1), 9);
    EXPECT_EQ(made->GetLineCount(), 3);
    CNewStudyParamVars vars;
    vars.u16 = {12, 4, 5};
    vars.i32[0] = 2;
    FindStudyType(type)->apply(*made, vars);
    EXPECT_EQ(made->GetPeriod(1), 12);
    EXPECT_EQ(made->GetPeriod(2), 4);
    EXPECT_EQ(made->GetPeriod(3), 5);
    EXPECT_EQ(made->GetPeriod2(1), 2);
  }
}
}  // namespace CV_TEST_NS
