// On Balance Volume and Moving OBV: the running signed volume, its two
// averages, the volume flag, live bars, the archive block and the legend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_obv.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Uses each close as open, high and low too, so closes and volumes alone decide a result. The loop
// runs over closes and indexes volumes with the same i, so volumes must be at least as long.
std::unique_ptr<CPriceSeries> VolumeSeries(const std::vector<double>& closes, const std::vector<double>& volumes,
                                           bool hasVolume = true) {
  std::vector<Row> rows;
  for (size_t i = 0; i < closes.size(); ++i)
    rows.push_back({closes[i], closes[i], closes[i], closes[i], volumes[i], 0});
  auto series = MakeSeries(rows);
  // Varies the first flag alone, so a test with hasVolume false differs from its partner in
  // nothing else.
  series->SetSymbolFlags(hasVolume ? 1 : 0, 1, 1);
  return series;
}

// A walk with rises, falls and repeated closes.
std::unique_ptr<CPriceSeries> VariedSeries(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    // Bars 0 to 3 close at 47.5, 54, 58 and 51. The modulo term steps by +4 or -7 and the i % 4
    // term shifts that by 3, so neighbouring closes always differ; equal closes sit further apart,
    // such as 52 at bars 4 and 6.
    const double close = 50.0 + (i * 37 % 11) - (i % 4 == 0 ? 3 : 0) + (i % 9 == 0 ? 0.5 : 0);
    // Volumes are multiples of ten from 100 to 260, so their sums are exact in a double and the
    // OBV points can be compared with EXPECT_EQ.
    rows.push_back({close - 1, close + 2, close - 2, close, 100.0 + (i * 53 % 17) * 10.0, 0});
  }
  auto series = MakeSeries(rows);
  series->SetSymbolFlags(1, 0, 0);
  return series;
}

// The signed running volume, bar 1 onward, written out independently.
std::vector<double> ReferenceObv(const CPriceSeries& series) {
  std::vector<double> out;
  double v = 0.0;
  // Element k of the result belongs to bar k + 1. Bar 0 has no earlier close, so its volume is
  // left out, and a series of one bar or none gives an empty vector.
  for (int32_t i = 1; i < series.GetBarCount(); ++i) {
    const double now = series.PeekBar(i)->GetClose();
    const double before = series.PeekBar(i - 1)->GetClose();
    if (now > before) v += series.PeekBar(i)->GetVolume();
    if (now < before) v -= series.PeekBar(i)->GetVolume();
    // Pushed outside both comparisons: an equal close leaves v alone but still yields a point.
    out.push_back(v);
  }
  return out;
}

// Averages the n values that end at index end, inclusive: end 4 with n 3 reads indexes 2, 3 and 4.
// It needs n of at least 1 and end + 1 >= n, because size_t would wrap below zero.
double MeanOfLast(const std::vector<double>& values, size_t end, size_t n) {
  double sum = 0.0;
  for (size_t i = end + 1 - n; i <= end; ++i) sum += values[i];
  return sum / static_cast<double>(n);
}

// Sets the volume flag itself, so the study counts volume whatever flags its series arrives with.
// The study gets a plain pointer, so the series has to outlive it.
std::unique_ptr<CStudy> MakeObvOn(CPriceSeries& s) {
  s.SetSymbolFlags(1, 0, 0);
  return std::make_unique<CStudyOBV>(nullptr, &s, 0);
}

TEST(StudyOBV, SignedVolumeFromTheSecondBar) {
  struct Case {
    const char* name;
    std::vector<double> closes;
    std::vector<double> volumes;
    std::vector<CStudyValue> expected;
  };
  // In the second row 10 to 11 adds 200, the equal close keeps 200, and 11 to 9 takes off 400,
  // which leaves -200. The first bar's volume of 100 appears nowhere.
  const Case cases[] = {
      {"one bar", {10}, {100}, {}},
      {"rise, equal, fall", {10, 11, 11, 9}, {100, 200, 300, 400}, {{1, 200}, {2, 200}, {3, -200}}},
      {"falls first", {5, 4, 3, 4}, {7, 10, 20, 40}, {{1, -10}, {2, -30}, {3, 10}}},
      {"flat", {2, 2, 2}, {1, 5, 9}, {{1, 0}, {2, 0}}},
  };
  for (const Case& c : cases) {
    auto series = VolumeSeries(c.closes, c.volumes);
    CStudyOBV obv(nullptr, series.get(), 0);
    obv.SetStudyData();
    const CStudyValueArray& line = obv.GetValues(0);
    // Fatal on a mismatch, since the loop below indexes both arrays by the size of one.
    ASSERT_EQ(line.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < line.size(); ++i) {
      EXPECT_EQ(line[i].bar, c.expected[i].bar) << c.name;
      EXPECT_EQ(line[i].value, c.expected[i].value) << c.name << " point " << i;
    }
  }
}

TEST(StudyOBV, NothingWithoutTheVolumeFlagOrBars) {
  auto flagged = VolumeSeries({10, 11, 12, 13}, {1, 2, 3, 4});
  auto plain = VolumeSeries({10, 11, 12, 13}, {1, 2, 3, 4}, false);
  CStudyOBV obv(nullptr, flagged.get(), 0);
  obv.SetStudyData();
  ASSERT_EQ(obv.GetValues(0).size(), 3u);
  // The same study on a symbol without volume: the old points go too.
  obv.SetSeries(plain.get());
  obv.SetStudyData();
  EXPECT_TRUE(obv.GetValues(0).empty());
  // The live steps must respect the flag as well; otherwise a tick would bring back points that
  // SetStudyData had just cleared.
  obv.AddBar(*flagged->PeekBar(3), 4);
  obv.UpdateLastBar();
  EXPECT_TRUE(obv.GetValues(0).empty());

  CStudyMOBV mobv(nullptr, plain.get(), 0, 2, 3);
  mobv.SetStudyData();
  for (int line = 0; line < 3; ++line) EXPECT_TRUE(mobv.GetValues(line).empty()) << line;

  CPriceSeries empty;
  // With the volume flag set, the missing bars are the sole reason for an empty line.
  empty.SetSymbolFlags(1, 1, 1);
  CStudyOBV none(nullptr, &empty, 0);
  none.SetStudyData();
  EXPECT_TRUE(none.GetValues(0).empty());
}

TEST(StudyOBV, LiveStepsEqualAFullRecompute) {
  auto bars = VariedSeries(60);
  // Starts of 0 and 1 bars have no pair of closes to compare yet, 2 bars give the first point, and
  // 20 begins well inside the walk.
  for (int32_t first : {0, 1, 2, 20}) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(&MakeObvOn, *bars, LiveFrom(first))) << "from " << first << " bars";
  }
  // The newest close compared on the next live bar is the final one.
  auto growing = CopyFirstBars(*bars, 10);
  auto obv = MakeObvOn(*growing);
  obv->SetStudyData();
  EXPECT_EQ(static_cast<CStudyOBV&>(*obv).GetNewestClose(), bars->PeekBar(9)->GetClose());
  EXPECT_EQ(static_cast<CStudyOBV&>(*obv).GetPreviousClose(), bars->PeekBar(8)->GetClose());
}

TEST(StudyMOBV, AveragesAreTheMeansOfTheNewestObvValues) {
  auto series = VariedSeries(40);
  const std::vector<double> obvRef = ReferenceObv(*series);
  struct Case {
    uint16_t p1, p2;  // as given
    uint16_t s, l;    // after the swap
  };
  // 40 bars give 39 OBV points, so period 39 is the longest that still has a value, and it has
  // exactly one. Period 1 must repeat the OBV line, and 5, 5 makes both averages equal.
  const Case cases[] = {{3, 8, 3, 8}, {8, 3, 3, 8}, {5, 5, 5, 5}, {1, 39, 1, 39}};
  for (const Case& c : cases) {
    CStudyMOBV mobv(nullptr, series.get(), 0, c.p1, c.p2);
    mobv.SetStudyData();
    EXPECT_EQ(mobv.GetPeriod(1), c.s);
    EXPECT_EQ(mobv.GetPeriod(2), c.l);
    const CStudyValueArray& obv = mobv.GetValues(0);
    ASSERT_EQ(obv.size(), obvRef.size());
    for (size_t i = 0; i < obv.size(); ++i) EXPECT_EQ(obv[i].value, obvRef[i]);
    const CStudyValueArray& shortLine = mobv.GetValues(1);
    const CStudyValueArray& longLine = mobv.GetValues(2);
    // A period s needs s points before its first mean: 39 points with period 3 leave 37 averages,
    // and with period 8 they leave 32.
    ASSERT_EQ(shortLine.size(), obvRef.size() - c.s + 1) << c.p1 << "," << c.p2;
    ASSERT_EQ(longLine.size(), obvRef.size() - c.l + 1) << c.p1 << "," << c.p2;
    // The short average starts at OBV point s-1, which is bar s.
    EXPECT_EQ(shortLine.front().bar, c.s);
    EXPECT_EQ(longLine.front().bar, c.l);
    // Average i covers the OBV points i to i + s - 1. The tolerance leaves room for sums that were
    // added up in another order.
    for (size_t i = 0; i < shortLine.size(); ++i)
      EXPECT_NEAR(shortLine[i].value, MeanOfLast(obvRef, i + c.s - 1, c.s), 1e-9);
    for (size_t i = 0; i < longLine.size(); ++i)
      EXPECT_NEAR(longLine[i].value, MeanOfLast(obvRef, i + c.l - 1, c.l), 1e-9);
  }
}

TEST(StudyMOBV, SwappedPeriodsShowInTheTitleAndAShortSeriesHasOnlyTheObvLine) {
  auto series = VariedSeries(30);
  CStudyMOBV mobv(nullptr, series.get(), 0, 20, 5);
  // The title shows the periods as given until SetStudyData has run, which is where the swap
  // becomes visible; the order of these calls matters.
  EXPECT_EQ(mobv.GetTitle(), "MOBV(1, 20, 5)");
  mobv.SetStudyData();
  EXPECT_EQ(mobv.GetTitle(), "MOBV(1, 5, 20)");
  EXPECT_EQ(mobv.GetPeriod(3), 10);

  // 20 bars give 19 OBV points: one short of the long average, so not even
  // the short one is drawn.
  auto shortSeries = CopyFirstBars(*series, 20);
  shortSeries->SetSymbolFlags(1, 0, 0);
  mobv.SetSeries(shortSeries.get());
  mobv.SetStudyData();
  EXPECT_EQ(mobv.GetValues(0).size(), 19u);
  EXPECT_TRUE(mobv.GetValues(1).empty());
  EXPECT_TRUE(mobv.GetValues(2).empty());
  // The bar that makes 20 OBV points brings both averages.
  mobv.AddBar(*series->PeekBar(20), 20);
  EXPECT_EQ(mobv.GetValues(2).size(), 1u);
  EXPECT_EQ(mobv.GetValues(2).back().bar, 20);
  // The short line arrives whole and not just from the new bar on: 20 points with period 5 give 20
  // - 5 + 1 = 16 averages.
  EXPECT_EQ(mobv.GetValues(1).size(), 16u);
}

TEST(StudyMOBV, LiveStepsEqualAFullRecompute) {
  auto bars = VariedSeries(70);
  struct Case {
    uint16_t p1, p2;
    int32_t first;
  };
  // Small starts run the recompute-until-the-long-average rule.
  const Case cases[] = {{5, 12, 0}, {5, 12, 3}, {5, 12, 20}, {12, 5, 2}, {14, 14, 30}, {1, 2, 1}};
  for (const Case& c : cases) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [c](CPriceSeries& s) {
          s.SetSymbolFlags(1, 0, 0);
          return std::unique_ptr<CStudy>(std::make_unique<CStudyMOBV>(nullptr, &s, 0, c.p1, c.p2));
        },
        *bars, LiveFrom(c.first)))
        << c.p1 << "," << c.p2 << " from " << c.first;
  }
}

TEST(StudyMOBV, APeriodOfZeroLeavesOnlyTheObvLine) {
  auto series = VariedSeries(30);
  for (auto [p1, p2] : {std::pair<uint16_t, uint16_t>{0, 5}, {5, 0}, {0, 0}}) {
    CStudyMOBV mobv(nullptr, series.get(), 0, p1, p2);
    mobv.SetStudyData();
    EXPECT_EQ(mobv.GetValues(0).size(), 29u);
    EXPECT_TRUE(mobv.GetValues(1).empty());
    EXPECT_TRUE(mobv.GetValues(2).empty());
    // This repeats the last bar, so the close is unchanged: the OBV value stays, yet the line must
    // grow from 29 points to 30.
    mobv.AddBar(*series->PeekBar(29), 30);
    EXPECT_EQ(mobv.GetValues(0).size(), 30u);
    EXPECT_TRUE(mobv.GetValues(2).empty());
  }
}

TEST(StudyMOBV, ArchiveBlockHoldsPeriodTwoThenPeriodOne) {
  auto series = VariedSeries(5);
  CStudyMOBV mobv(nullptr, series.get(), 0, 7, 30);
  auto copy = RoundTrip(mobv);
  EXPECT_EQ(copy->GetPeriod(1), 7);
  EXPECT_EQ(copy->GetPeriod(2), 30);

  // The base block of a study, then the two words written by hand.
  CStudyOBV base;
  const std::string head = StoreBlock(base);
  const struct {
    unsigned char bytes[4];
    uint16_t p1, p2;
  } cases[] = {
      {{0x1E, 0x00, 0x07, 0x00}, 7, 30},
      {{0x10, 0x27, 0x02, 0x00}, 2, 10000},
      // Periods the page would refuse are the built-in ones.
      {{0x00, 0x00, 0x01, 0x00}, 10, 14},
      {{0x11, 0x27, 0xFF, 0xFF}, 10, 14},
  };
  for (const auto& c : cases) {
    CStudyMOBV loaded;
    std::string block = head;
    block.append(reinterpret_cast<const char*>(c.bytes), 4);
    // LoadBlock returns the number of bytes left unread, so 0 means the four bytes after the base
    // block were all consumed.
    EXPECT_EQ(LoadBlock(loaded, block), 0u);
    EXPECT_EQ(loaded.GetPeriod(1), c.p1);
    EXPECT_EQ(loaded.GetPeriod(2), c.p2);
  }
  // OBV writes the base block alone.
  CStudy plain;
  // This equality is also what lets the block of a CStudyOBV serve as the head of the hand-made
  // MOBV blocks above.
  EXPECT_EQ(head.size(), StoreBlock(plain).size());
}

TEST(StudyMOBV, LegendShowsEachLineWithSixPlaces) {
  StudyChart chart(VariedSeries(3));
  chart.Series()->SetSymbolFlags(1, 0, 0);
  auto& mobv = chart.Attach(std::make_unique<CStudyMOBV>(nullptr, nullptr, 0, 2, 2));
  mobv.SetStudyData();
  // Three bars give two OBV points, 120 and 260, so period 2 has the single average 190 and the
  // legend shows 260.000 and 190.000.
  ASSERT_EQ(mobv.GetValues(2).size(), 1u);
  const double obvValue = mobv.GetValues(0).back().value;
  const double average = mobv.GetValues(2).back().value;
  int32_t x = 0;
  mobv.DrawLegend(chart.dc, 0, false, x, 0);
  const std::vector<std::string> texts = chart.dc.Texts();
  ASSERT_EQ(texts.size(), 4u);
  char expected[64];
  std::snprintf(expected, sizeof expected, "MOBV(1, 2, 2)  %.3f  ", obvValue);
  EXPECT_EQ(texts[0], expected);
  std::snprintf(expected, sizeof expected, "  %.3f  ", average);
  EXPECT_EQ(texts[2], expected);
  EXPECT_EQ(texts[3], "     ");
  // x moves past the three line texts but not past the closing blanks in texts[3].
  EXPECT_EQ(x, static_cast<int32_t>((texts[0].size() + texts[1].size() + texts[2].size()) * chart.dc.charWidth));

  // Values of one digit keep five decimals, below one six.
  CStudyMOBV small(nullptr, nullptr, 0, 2, 3);
  chart.dc.Clear();
  x = 0;
  small.DrawLegend(chart.dc, 0, false, x, 0);
  EXPECT_EQ(chart.dc.Texts()[1], "  0.000000  ");
}

TEST(StudyMOBV, DefaultsPageAndFactory) {
  CStudyMOBV mobv(nullptr, nullptr, 0, 3, 4);
  CStdTRIXParaData page(&mobv, 11580, false);
  // Fills the page with the built-in 10 and 14 and leaves the study's own periods as they were.
  mobv.FillDefaultParams(page);
  EXPECT_EQ(page.m_period1, 10u);
  EXPECT_EQ(page.m_period2, 14u);
  EXPECT_EQ(mobv.GetPeriod(1), 3);

  auto series = VariedSeries(40);
  auto made = MakeStudy(521, 0, nullptr, series.get(), true);
  ASSERT_NE(dynamic_cast<CStudyMOBV*>(made.get()), nullptr);
  EXPECT_EQ(made->GetPeriod(1), 10);
  EXPECT_EQ(made->GetPeriod(2), 14);
  EXPECT_EQ(made->GetLineCount(), 3);
  ASSERT_NE(dynamic_cast<CStudyOBV*>(MakeStudy(520, 0, nullptr, series.get()).get()), nullptr);
  ASSERT_NE(dynamic_cast<CStudyMOBV*>(MakeEmptyStudy(521).get()), nullptr);
  EXPECT_EQ(MakeEmptyStudy(520)->GetNameId(), 11579);
}
}  // namespace CV_TEST_NS
