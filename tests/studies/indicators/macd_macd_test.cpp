// MACD and Volume MACD.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"
#include "studies/framework/param_std.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_macd.h"
#include "studies/indicators/study_vmacd.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Expected points of the three lines, in the order GetValues(0) to GetValues(2) returns them. A
// member left out of an initializer stays empty, so a case written as {} demands that the study
// give no point at all on any line.
struct Lines {
  std::vector<CStudyValue> line0, line1, line2;
};

// The size is asserted before the points are compared, since the loop indexes the expected line by
// the study's length. ASSERT_EQ leaves only this helper, so the caller goes on with its next case;
// the label tells which one failed. Bars must match exactly, values to within the few last-place
// units EXPECT_DOUBLE_EQ allows.
void ExpectLines(const CStudy& study, const Lines& expected, const std::string& label) {
  const std::vector<CStudyValue>* lines[3] = {&expected.line0, &expected.line1, &expected.line2};
  for (int k = 0; k < 3; ++k) {
    const CStudyValueArray& line = study.GetValues(k);
    ASSERT_EQ(line.size(), lines[k]->size()) << label << " line " << k;
    for (size_t i = 0; i < line.size(); ++i) {
      EXPECT_EQ(line[i].bar, (*lines[k])[i].bar) << label << " line " << k << " point " << i;
      EXPECT_DOUBLE_EQ(line[i].value, (*lines[k])[i].value) << label << " line " << k << " point " << i;
    }
  }
}

// Bars whose close and volume wander, with a flat stretch and a zero
// volume.
std::unique_ptr<CPriceSeries> VariedBars(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    // The remainder runs from 0 to 18, so the close swings by up to 9 either way about a line
    // rising 0.5 a bar: bar 1 gives 50 + 18 - 9 + 0.5 = 59.5. Nothing is random, so a failure
    // repeats exactly.
    const double close = i >= 20 && i < 24 ? 50.0 : 50.0 + (i * 37 % 19) - 9 + i * 0.5;
    const double open = close - (i % 5) + 2;
    const double volume = i == 13 ? 0.0 : 1000.0 + (i * 53 % 29) * 250;
    // High and low lie 1 beyond the body whichever way the bar went, which keeps each bar
    // consistent when the open is above the close.
    rows.push_back({open, std::max(open, close) + 1, std::min(open, close) - 1, close, volume, 0});
  }
  return MakeSeries(rows);
}

// The last bytes of a block: the moving-average block, then the long,
// short and signal periods.
std::string Words(std::initializer_list<uint16_t> words) {
  std::string bytes;
  for (uint16_t w : words) {
    // Low byte first whatever the host's byte order: 35 becomes the bytes 35 and 0. Thirteen words
    // therefore make the 26 bytes the archive test cuts off.
    bytes.push_back(static_cast<char>(w & 0xFF));
    bytes.push_back(static_cast<char>(w >> 8));
  }
  return bytes;
}

// ---- MACD ----

TEST(StudyMACD, DifferenceSignalAndTwiceTheirGapFromBarZero) {
  // Traced for the worked case: the short average is 10, 12, 8 and the long one 10, 11, 9.5, so
  // the difference at bar 2 is -1.5. The signal there is 0.5 + (-1.5 - 0.5) / 2 = -0.5, and the
  // third line is 2 * (-1.5 + 0.5) = -2. Points start at bar 0 however long the periods are, as
  // the case with one bar shows.
  struct Case {
    const char* label;
    std::vector<double> closes;
    uint16_t s, l, g;
    Lines expected;
  };
  // s = 1 follows the close; l = 3 halves the step: 10, 11, 9.5. With
  // g = 3 the signal halves its step too: 0, 0.5, -0.5.
  const Case cases[] = {
      {"worked",
       {10, 12, 8},
       1,
       3,
       3,
       {{{0, 0}, {1, 1}, {2, -1.5}}, {{0, 0}, {1, 0.5}, {2, -0.5}}, {{0, 0}, {1, 1}, {2, -2}}}},
      {"signal of period 1",
       {10, 12, 8},
       1,
       3,
       1,
       {{{0, 0}, {1, 1}, {2, -1.5}}, {{0, 0}, {1, 1}, {2, -1.5}}, {{0, 0}, {1, 0}, {2, 0}}}},
      {"constant close",
       {7, 7, 7, 7},
       12,
       26,
       9,
       {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}}},
      {"one bar", {42}, 12, 26, 9, {{{0, 0}}, {{0, 0}}, {{0, 0}}}},
      {"no bars", {}, 12, 26, 9, {}},
  };
  for (const Case& c : cases) {
    // The study receives a bare pointer, so the series is declared first and is destroyed after
    // it.
    auto series = MakeCloseSeries(c.closes);
    CStudyMACD macd(nullptr, series.get(), 0, c.s, c.l, c.g);
    macd.SetStudyData();
    ExpectLines(macd, c.expected, c.label);
  }
}

TEST(StudyMACD, ComputeEMASeedsWithTheFirstPriceAndGivesAValuePerPrice) {
  struct Case {
    std::vector<double> prices;
    int32_t period;
    std::vector<double> expected;
  };
  // Period 3 halves each step; period 1 follows the price.
  const Case cases[] = {{{10, 12, 8}, 3, {10, 11, 9.5}},
                        {{10, 12, 8}, 1, {10, 12, 8}},
                        {{5}, 9, {5}},
                        {{}, 3, {}},
                        {{10, 12}, 0, {}},
                        {{10, 12}, -2, {}}};
  for (const Case& c : cases) {
    // The leftover 99 proves that the output is replaced and not appended to. It has to vanish
    // even when there are no prices or the period is 0 or negative, where the result is empty.
    std::vector<double> out = {99.0};
    CStudyMACD::ComputeEMA(c.prices, out, c.period);
    EXPECT_EQ(out, c.expected) << "period " << c.period;
  }
}

TEST(StudyMACD, LiveStepsEqualAFullRecompute) {
  auto bars = VariedBars(70);
  // Starting from no bars, the first live bar has to seed both averages itself; starting from 30,
  // the live steps carry on from averages already past the long period of 13.
  for (int32_t first : {0, 1, 2, 30}) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [](CPriceSeries& s) { return std::unique_ptr<CStudy>(std::make_unique<CStudyMACD>(nullptr, &s, 0, 5, 13, 4)); },
        *bars, LiveFrom(first)))
        << "first bars " << first;
  }
  // A chart file may carry another price field: the live steps read the
  // same price as the full computation.
  EXPECT_TRUE(ExpectLiveEqualsRecompute(
      [](CPriceSeries& s) {
        auto macd = std::make_unique<CStudyMACD>(nullptr, &s, 0, 5, 13, 4);
        // The field is set inside the factory, so every study built by it reads the same price,
        // whichever way its points are then computed.
        macd->SetPriceField(0);
        return std::unique_ptr<CStudy>(std::move(macd));
      },
      *bars, LiveFrom(10)));
}

TEST(StudyMACD, ArchiveBlockEndsWithLongShortAndSignal) {
  auto series = VariedBars(10);
  // Three different periods, so that a swapped pair shows in the bytes.
  CStudyMACD macd(nullptr, series.get(), 0, 5, 35, 4);
  const std::string block = StoreBlock(macd);
  // Without this check a shorter block would make size() - 26 wrap around in the substr calls
  // below.
  ASSERT_GE(block.size(), 26u);
  // Periods 1-3 (the short period), two parameter words, the mask,
  // periods 4-5, then long, short and signal.
  const std::string tail = Words({5, 5, 5, 0, 0, 0, 0, 7, 0, 0, 35, 5, 4});
  EXPECT_EQ(block.substr(block.size() - 26), tail);

  // Read back from hand-written bytes: the short period is read twice and
  // the second one counts.
  const std::string prefix = block.substr(0, block.size() - 26);
  // The prefix comes from a MACD block and is loaded into type 545 as well, so both types have to
  // keep reading the same layout. A field added to one of them alone would break this loop.
  for (int type : {507, 545}) {
    auto loaded = MakeEmptyStudy(type);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(LoadBlock(*loaded, prefix + Words({8, 8, 8, 0, 0, 0, 0, 7, 0, 0, 30, 9, 6})), 0u) << type;
    // The bytes hold 8 in the first place of the short period and 9 in the later one, so 9 shows
    // which was kept.
    EXPECT_EQ(loaded->GetPeriod(1), 9) << type;
    EXPECT_EQ(loaded->GetPeriod(2), 30) << type;
    EXPECT_EQ(loaded->GetPeriod(3), 6) << type;
    // Period 0 comes out as the largest of the three, here the long period.
    EXPECT_EQ(loaded->GetPeriod(0), 30) << type;
    // A truncated block fails as the archive fails, not by reading past it.
    auto truncated = MakeEmptyStudy(type);
    // These words stop right after the long period, so the read of the short period is the one
    // that runs out of data.
    EXPECT_ANY_THROW(LoadBlock(*truncated, prefix + Words({8, 8, 8, 0, 0, 0, 0, 7, 0, 0, 30})));
  }

  auto copy = RoundTrip(macd);
  EXPECT_EQ(copy->GetShortPeriod(), 5);
  EXPECT_EQ(copy->GetLongPeriod(), 35);
  EXPECT_EQ(copy->GetSignalPeriod(), 4);
  EXPECT_EQ(copy->GetType(), 507);
}

TEST(StudyMACD, PeriodsOutOfRangeFromAFileComputeNothing) {
  auto series = VariedBars(40);
  struct Bad {
    uint16_t s, l, g;
  };
  // Each entry spoils one period and leaves the other two usable, so a check missing for one
  // cannot hide behind another. In the entries with a 0, the 40 bars would be enough even for the
  // volume study (at most 26 + 9 - 1 = 34), so the lines are empty because of the period and not
  // for lack of bars.
  const Bad bad[] = {{0, 26, 9}, {12, 0, 9}, {12, 26, 0}, {10001, 26, 9}, {12, 65535, 9}};
  for (const Bad& b : bad) {
    for (int type : {507, 545}) {
      auto study = MakeStudy(type, 0, nullptr, series.get(), true);
      // SetPeriods belongs to the base class both types share, and it has to come before
      // SetStudyData, which computes with the periods then in place.
      static_cast<CStudyMACDBase&>(*study).SetPeriods(b.s, b.l, b.g);
      study->SetStudyData();
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(study->GetValues(k).empty()) << type << " " << b.s << "/" << b.l;
      // Live steps on empty lines must neither fail nor start a line the full computation refused.
      study->AddBar(*series->PeekBar(39), 40);
      study->UpdateLastBar();
      EXPECT_TRUE(study->GetValues(0).empty()) << type;
    }
  }
}

TEST(StudyMACD, LegendTitleDefaultsAndStyles) {
  StudyChart chart(MakeCloseSeries({10, 12, 8}));
  ASSERT_TRUE(chart.view.SetSeriesSymbol(0, "ABC", true));
  // The study is built without a series and gets it from the chart on Attach, so SetStudyData may
  // only be called afterwards.
  auto& macd = chart.Attach(std::make_unique<CStudyMACD>(nullptr, nullptr, 0, 1, 3, 3));
  EXPECT_EQ(macd.GetTitle(), "MACD(ABC, 1, 3,3)");
  macd.SetStudyData();
  int32_t x = 0;
  // The values at the bar asked for, whatever the flag says.
  macd.DrawLegend(chart.dc, 2, false, x, 0);
  // These are the bar 2 values of the worked case above. The number of decimals falls as the value
  // grows: six for -0.5, five for -1.5 and -2.
  EXPECT_EQ(AllTexts(chart.dc), "MACD(1 , 3 , 3) DIF  -1.50000  |DEA  -0.500000  |MACD  -2.00000  |     |");
  EXPECT_GT(x, 0);

  CStudyMACD plain;
  // A study built without arguments has a short period of 0 until the defaults are filled in, and
  // no symbol to show.
  EXPECT_EQ(plain.GetTitle(), "MACD(, 0, 26,12)");
  EXPECT_EQ(plain.GetLineCount(), 3);
  EXPECT_EQ(plain.GetMinderTypeIndex(), 6);
  ASSERT_EQ(plain.GetHorizonLines().size(), 1u);
  EXPECT_EQ(plain.GetHorizonLines()[0].value, 0.0);
  EXPECT_EQ(plain.GetHorizonLines()[0].color, 23);
  // Three lines from the MACD entry, the histogram's second colour too.
  const CAppSettings& settings = AppSettings();
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(plain.GetStyle(k).color2, static_cast<int32_t>(settings.m_dwMACBarFlags[static_cast<size_t>(k)]));
  EXPECT_EQ(plain.GetStyle(2).lineType, 6);

  CStdMACDParaData page(&plain, plain.GetNameId());
  plain.FillDefaultParams(page);
  EXPECT_EQ(page.m_period1, 12u);
  EXPECT_EQ(page.m_period2, 26u);
  // The page's smoothing field carries the signal period. Its default is 12, not the 9 used in the
  // cases above.
  EXPECT_EQ(page.m_smoothing, 12u);
  CStdParaData other;  // not the MACD page: the study takes the defaults itself
  plain.FillDefaultParams(other);
  // The short period was 0 before, so 12 can only come from this second call, which found no page
  // of its own kind to fill.
  EXPECT_EQ(plain.GetPeriod(1), 12);
  EXPECT_EQ(plain.GetPeriod(2), 26);
  EXPECT_EQ(plain.GetPeriod(3), 12);
  auto params = plain.CreateParamData();
  ASSERT_NE(params, nullptr);
  EXPECT_STREQ(params->GetPageClassName(), "CStdMACDParaPage");
}

// ---- Volume MACD ----

TEST(StudyVMACD, DifferenceSignalAndHistogramOfTheVolume) {
  // In the worked case the long average is 100, 200, 200, 300, 150, so the last difference is 0 -
  // 150 = -150. The signal goes from 62.5 to -43.75, and the histogram is -150 + 43.75 = -106.25:
  // the plain gap, not doubled as in MACD. Five bars are exactly max(1, 3) + 3 - 1; with four no
  // line has a point, and with five the points reach back to bar 0.
  struct Case {
    const char* label;
    std::vector<double> volumes;
    uint16_t s, l, g;
    Lines expected;
  };
  // s = 1 follows the volume, l = 3 and g = 3 halve their steps.
  const Case cases[] = {
      {"worked",
       {100, 300, 200, 400, 0},
       1,
       3,
       3,
       {{{0, 0}, {1, 100}, {2, 0}, {3, 100}, {4, -150}},
        {{0, 0}, {1, 50}, {2, 25}, {3, 62.5}, {4, -43.75}},
        {{0, 0}, {1, 50}, {2, -25}, {3, 37.5}, {4, -106.25}}}},
      {"one bar short of max(s, l) + g - 1", {100, 300, 200, 400}, 1, 3, 3, {}},
      {"constant volume",
       {500, 500, 500},
       2,
       3,
       1,
       {{{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}}},
  };
  for (const Case& c : cases) {
    std::vector<Row> rows;
    // Only the volume changes. A study reading the price by mistake would give zeros.
    for (double v : c.volumes) rows.push_back({10, 11, 9, 10, v, 0});
    auto series = MakeSeries(rows);
    CStudyVMACD vmacd(nullptr, series.get(), 0, c.s, c.l, c.g);
    vmacd.SetStudyData();
    ExpectLines(vmacd, c.expected, c.label);
  }
}

TEST(StudyVMACD, LiveStepsEqualAFullRecompute) {
  auto bars = VariedBars(70);
  // From 1 bar the study waits for max(s, l) + g - 1 = 16 bars.
  for (int32_t first : {1, 15, 16, 30}) {
    // From 15 bars the first live bar completes the 16, so that step has to produce the points of
    // all bars at once, back to bar 0. From 16 on there are lines to extend.
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [](CPriceSeries& s) {
          return std::unique_ptr<CStudy>(std::make_unique<CStudyVMACD>(nullptr, &s, 0, 5, 13, 4));
        },
        *bars, LiveFrom(first)))
        << "first bars " << first;
  }
}

TEST(StudyVMACD, LegendTitleAndFactory) {
  std::vector<Row> rows;
  for (double v : {100, 300, 200, 400, 0}) rows.push_back({10, 11, 9, 10, v, 0});
  StudyChart chart(MakeSeries(rows));
  ASSERT_TRUE(chart.view.SetSeriesSymbol(0, "ABC", true));
  auto& vmacd = chart.Attach(std::make_unique<CStudyVMACD>(nullptr, nullptr, 0, 1, 3, 3));
  EXPECT_EQ(vmacd.GetTitle(), "VMACD(ABC, 1, 3,3)");
  vmacd.SetStudyData();
  int32_t x = 0;
  vmacd.DrawLegend(chart.dc, 1, false, x, 0);
  // With the flag false the newest bar is shown although bar 1 is asked for, unlike the MACD
  // legend. Values are rounded to whole numbers: -43.75 to -44 and -106.25 to -106.
  EXPECT_EQ(AllTexts(chart.dc), "VMACD(1 , 3 , 3)  -150  |DAV  -44  |DIF  -106  |     |");
  // A fresh recorder keeps the first legend's texts out of the comparison.
  charttest::RecordingDC atBar;
  x = 0;
  vmacd.DrawLegend(atBar, 1, true, x, 0);
  EXPECT_EQ(AllTexts(atBar), "VMACD(1 , 3 , 3)  100  |DAV  50  |DIF  50  |     |");

  auto series = MakeSeries(rows);
  auto made = MakeStudy(545, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetNameId(), 11608);
  EXPECT_EQ(made->GetPeriod(1), 12);
  EXPECT_EQ(made->GetPeriod(2), 26);
  EXPECT_EQ(made->GetPeriod(3), 12);
  EXPECT_EQ(made->GetLineCount(), 3);
  ASSERT_EQ(made->GetHorizonLines().size(), 1u);
  EXPECT_EQ(made->GetStyle(2).lineType, 6);
  auto macd = MakeStudy(507, 0, nullptr, series.get(), true);
  ASSERT_NE(macd, nullptr);
  EXPECT_EQ(macd->GetPeriod(1), 12);
  EXPECT_EQ(macd->GetPeriod(2), 26);
  EXPECT_EQ(macd->GetPeriod(3), 12);
}
}  // namespace CV_TEST_NS
