// The volume, turnover and open-interest bar studies: the quantities they
// store, the interval average, the flags that gate them, live bars, the
// tagged archive fields, and the bars drawn from the series.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_price.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "settings/study_styles.h"
#include "shell/controls/color_palette.h"
#include "studies/framework/study_params.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_volume.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using charttest::ERecordedKind;

using namespace studykit;

// One bar with distinct running totals and own amounts of each quantity.
struct Amounts {
  // High and low are not given: AmountSeries puts them one point above the larger and one below
  // the smaller of these two.
  double open, close;
  // These are the bar's own amounts, not totals. Interest is a signed change, so its running total
  // can fall.
  double volume, turnover, interest;
};

// The day totals are the running sums of the bars' own amounts plus a
// carried amount, so no total equals its bar's amount.
std::unique_ptr<CPriceSeries> AmountSeries(const std::vector<Amounts>& rows, int32_t periodType = kPeriodDaily,
                                           int volumeFlag = 1, int turnoverFlag = 1, int interestFlag = 1) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(periodType));
  series->SetSymbolFlags(volumeFlag, turnoverFlag, interestFlag);
  CTimeKey key(2024, 1, 2, 9, 30, 0);
  // The carried amounts go in ahead of the first bar, so a first bar with volume 50 has the day
  // total 1050. Expected totals further down, such as 1160 and 1,235,567, depend on these three
  // starting values.
  double cumVolume = 1000, cumTurnover = 5000, cumInterest = 300;
  for (const Amounts& r : rows) {
    cumVolume += r.volume;
    cumTurnover += r.turnover;
    cumInterest += r.interest;
    const double high = std::max(r.open, r.close) + 1;
    const double low = std::min(r.open, r.close) - 1;
    // The two running totals come before the bar's own amounts in this call. Total interest has no
    // place in it and is set separately on the next line.
    auto bar = std::make_unique<CPriceBar>(key, r.open, r.close, high, low, cumVolume, cumTurnover, r.volume,
                                           r.turnover, r.interest);
    bar->SetCumInterest(cumInterest);
    series->AddBar(std::move(bar));
    // Each key must differ from the last, so daily and lower codes step one day. The codes above
    // daily step one minute, whatever length they name.
    if (periodType <= kPeriodDaily)
      key.AddDay();
    else
      key.AddSeconds(60);
  }
  return series;
}

// Makes fixed, repeatable rows without random numbers. Close minus open runs through -2, 0, 2, -1,
// 1, so five rows hold rising, falling and unchanged bars. Volume stays within 10-50, turnover
// within 100-220 and interest within -3 to 3, and their different cycles keep the quantities from
// moving in step.
std::vector<Amounts> VariedAmounts(int count) {
  std::vector<Amounts> rows;
  for (int i = 0; i < count; ++i) {
    const double open = 20.0 + i % 5;
    const double close = open + (i * 7 % 5) - 2.0;
    rows.push_back({open, close, 10.0 + (i * 13 % 9) * 5.0, 100.0 + (i * 11 % 7) * 20.0, (i * 5 % 7) - 3.0});
  }
  return rows;
}

// Builds the study for a type code, with a null chart. The series stays owned by the caller and
// must outlive the study's use of it; tests that attach the study to a StudyChart pass null
// instead. Codes not listed go to the open-interest class, which serves both 551 and 552.
std::unique_ptr<CStudyVolume> MakeType(int type, CPriceSeries* series) {
  switch (type) {
    case 547: return std::make_unique<CStudyVolume>(nullptr, series, 0);
    case 548: return std::make_unique<CStudyVolumeInterval>(nullptr, series, 0);
    case 549: return std::make_unique<CStudyTurnover>(nullptr, series, 0);
    case 550: return std::make_unique<CStudyTurnoverInterval>(nullptr, series, 0);
    default: return std::make_unique<CStudyOpenInterest>(nullptr, series, 0, static_cast<uint16_t>(type));
  }
}

// Styles hold palette indexes while the recorded drawing calls hold colours, so an index goes
// through this before the two are compared.
ChartColor PaletteColour(int index) { return static_cast<ChartColor>(ColorFromIndex(index)); }

TEST(StudyVolume, TotalStudiesStoreEveryBarsQuantity) {
  const std::vector<Amounts> rows = {{10, 12, 50, 500, 3}, {12, 11, 80, 900, -2}, {11, 11, 30, 330, 4}};
  auto series = AmountSeries(rows);
  struct Case {
    int type;
    int nameId;
    std::vector<double> expected;
  };
  // Running totals: 1000 + 50, + 80, + 30; 5000 + 500, ...; 300 + 3, ...
  const Case cases[] = {
      {547, 11610, {1050, 1130, 1160}},
      {549, 11612, {5500, 6400, 6730}},
      {551, 11614, {303, 301, 305}},
      {552, 11615, {3, -2, 4}},
  };
  for (const Case& c : cases) {
    // A fresh study for each code keeps one case's points out of the next.
    auto study = MakeType(c.type, series.get());
    EXPECT_EQ(study->GetNameId(), c.nameId);
    EXPECT_EQ(study->GetLineCount(), 1);
    study->SetStudyData();
    const CStudyValueArray& line = study->GetValues(0);
    // A wrong size has to stop the test here, because the loop below indexes the expected values
    // by the line's length.
    ASSERT_EQ(line.size(), c.expected.size()) << c.type;
    for (size_t i = 0; i < line.size(); ++i) {
      EXPECT_EQ(line[i].bar, static_cast<int32_t>(i));
      EXPECT_EQ(line[i].value, c.expected[i]) << c.type << " bar " << i;
      // The value read straight from the bar must agree with the stored point, since drawing,
      // legends and hit tests can ask for either.
      EXPECT_EQ(study->GetBarValue(series->PeekBar(static_cast<int32_t>(i))), c.expected[i]);
    }
    EXPECT_EQ(study->GetBarValue(nullptr), 0.0);
  }
  // Interval volume and turnover read the bars' own amounts.
  EXPECT_EQ(CStudyVolumeInterval(nullptr, series.get(), 0).GetBarValue(series->PeekBar(1)), 80);
  EXPECT_EQ(CStudyTurnoverInterval(nullptr, series.get(), 0).GetBarValue(series->PeekBar(1)), 900);
}

TEST(StudyVolume, TitlesLinesAndTheZeroLineOfIntervalInterest) {
  struct Case {
    int type;
    const char* title;
    int lines;
    size_t horizontal;
  };
  // The interval studies have a second line for their average. Only the interval interest, whose
  // values can go below zero, is built with a horizontal line.
  const Case cases[] = {
      {547, "Volume(Total)", 1, 0},      {548, "Volume(Interval)", 2, 0},     {549, "Turnover(Total)", 1, 0},
      {550, "Turnover(Interval)", 2, 0}, {551, "Open Interest(Total)", 1, 0}, {552, "Open Interest(Interval)", 1, 1},
  };
  for (const Case& c : cases) {
    // Titles, line counts and horizontal lines are set by construction, so no series is needed
    // here.
    auto study = MakeType(c.type, nullptr);
    EXPECT_EQ(study->GetType(), c.type);
    EXPECT_EQ(study->GetTitle(), c.title);
    EXPECT_EQ(study->GetLineCount(), c.lines);
    ASSERT_EQ(study->GetHorizonLines().size(), c.horizontal) << c.type;
    if (c.horizontal) {
      EXPECT_EQ(study->GetHorizonLines()[0].value, 0.0);
    }
  }
  // Open interest takes only its two codes.
  EXPECT_EQ(CStudyOpenInterest(nullptr, nullptr, 0, 999).GetType(), 551);
}

TEST(StudyVolume, AFullComputationNeverKeepsThePreviousSymbolsPoints) {
  // Twelve bars are more than the built-in average period of 10, so the interval studies also have
  // points to lose.
  auto series = AmountSeries(VariedAmounts(12));
  CPriceSeries empty;
  // With all flags on, the lines can only end up empty because the new series has no bars, not
  // because a flag stopped the computation.
  empty.SetSymbolFlags(1, 1, 1);
  for (int type : {547, 548, 549, 550, 551, 552}) {
    auto study = MakeType(type, series.get());
    study->SetStudyData();
    const int line = type == 548 || type == 550 ? 1 : 0;
    ASSERT_FALSE(study->GetValues(line).empty()) << type;
    study->SetSeries(&empty);
    study->SetStudyData();
    for (int n = 0; n < 2; ++n) EXPECT_TRUE(study->GetValues(n).empty()) << type << " line " << n;
  }
}

// An average needs a full window, so its first point falls on bar period - 1. With period 2 and
// volumes 100, 200 that is bar 1 at (100 + 200) / 2 = 150; with period 4 the sum 4 + 8 + 12 + 16 =
// 40 gives a single point of 10 on bar 3.
TEST(StudyVolumeInterval, TheAverageOfTheNewestPeriodQuantities) {
  struct Case {
    uint16_t period;
    std::vector<double> volumes;
    std::vector<CStudyValue> expected;
  };
  const Case cases[] = {
      {2, {100, 200, 300, 400}, {{1, 150}, {2, 250}, {3, 350}}},
      {1, {7, 9}, {{0, 7}, {1, 9}}},
      {4, {4, 8, 12, 16}, {{3, 10}}},
      {3, {5, 5, 5, 5, 5}, {{2, 5}, {3, 5}, {4, 5}}},
      // Shorter than the period: no average.
      {5, {1, 2, 3, 4}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Amounts> rows;
    // Turnover is three times the volume, so one table serves both studies: where volume averages
    // 150, turnover must average 450.
    for (double v : c.volumes) rows.push_back({10, 10, v, v * 3, 0});
    auto series = AmountSeries(rows);
    for (int type : {548, 550}) {
      auto study = MakeType(type, series.get());
      // The unchecked cast holds because both codes in this loop build a CStudyVolumeInterval or a
      // class derived from it.
      static_cast<CStudyVolumeInterval&>(*study).SetAveragePeriod(c.period);
      study->SetStudyData();
      EXPECT_TRUE(study->GetValues(0).empty());
      const CStudyValueArray& line = study->GetValues(1);
      ASSERT_EQ(line.size(), c.expected.size()) << "period " << c.period;
      const double scale = type == 550 ? 3 : 1;
      for (size_t i = 0; i < line.size(); ++i) {
        EXPECT_EQ(line[i].bar, c.expected[i].bar);
        EXPECT_DOUBLE_EQ(line[i].value, c.expected[i].value * scale) << "period " << c.period << " point " << i;
      }
    }
  }
}

TEST(StudyVolumeInterval, EachIntervalStudyIsGatedOnItsOwnQuantitysFlag) {
  struct Case {
    int type;
    int volumeFlag, turnoverFlag;
    bool computes;
  };
  const Case cases[] = {
      {548, 1, 0, true},
      {548, 0, 1, false},
      {550, 0, 1, true},  // turnover without volume still has its average
      {550, 1, 0, false},
  };
  for (const Case& c : cases) {
    // Twenty bars fill the default window of 10, so an empty average can only come from the flag.
    // The interest flag is off throughout and must not matter.
    StudyChart chart(AmountSeries(VariedAmounts(20), kPeriodDaily, c.volumeFlag, c.turnoverFlag, 0));
    auto& study = chart.Attach(MakeType(c.type, nullptr));
    study.SetStudyData();
    EXPECT_EQ(!study.GetValues(1).empty(), c.computes) << c.type;
    EXPECT_EQ(study.HasData(), c.computes);
    study.Draw(chart.dc);
    EXPECT_EQ(!chart.dc.calls.empty(), c.computes) << c.type;
    // A live bar keeps to the same rule.
    study.AddBar(*chart.Series()->PeekBar(19), 20);
    // With the flag off, the live step must not start a line of its own. With it on, the points
    // already computed must still be there.
    EXPECT_EQ(study.GetValues(1).empty(), !c.computes);
  }
}

TEST(StudyVolume, LiveStepsEqualAFullRecompute) {
  const std::vector<Amounts> rows = VariedAmounts(40);
  auto bars = AmountSeries(rows);
  for (int type : {547, 548, 549, 550, 551, 552}) {
    // The starts lie on both sides of the average window of 4 set below. From 0, 1 or 3 bars the
    // first average point has to appear during the live steps, while from 12 the line already
    // exists and is carried on.
    for (int32_t first : {0, 1, 3, 12}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute(
          [type](CPriceSeries& s) {
            // The helper passes in its own series, so the flags are set on that one before the
            // study is made.
            s.SetSymbolFlags(1, 1, 1);
            auto study = MakeType(type, &s);
            // The cast gives null for the total and interest studies, which have no period to set.
            if (auto* interval = dynamic_cast<CStudyVolumeInterval*>(study.get())) interval->SetAveragePeriod(4);
            return std::unique_ptr<CStudy>(std::move(study));
          },
          *bars, LiveFrom(first)))
          << type << " from " << first << " bars";
    }
  }
}

TEST(StudyVolumeInterval, ArchiveFieldsAreTaggedAndEachMayBeMissing) {
  CStudyVolumeInterval study;
  study.SetAveragePeriod(25);
  study.SetShowAverage(false);
  study.SetDownColor(7);
  auto copy = RoundTrip(study);
  EXPECT_EQ(copy->GetAveragePeriod(), 25);
  EXPECT_FALSE(copy->GetShowAverage());
  EXPECT_EQ(copy->GetDownColor(), 7);

  // The tags as a chart file holds them, after the base block.
  CStudy plain;
  // A plain study's block serves as the common head, so each case spells out only the added
  // fields. The checks below count on an interval study's base part having the same length.
  const std::string head = StoreBlock(plain);
  // The length is passed because a tag can contain a zero byte, as the next one does; without it
  // the string would end at that byte.
  const std::string periodTag("\x32\x72\xE2\x9E\xD4\x09\xE0\x48\x85\x2A\xC2\xD5\x7E\x33\xB0\xCD", 16);
  const std::string showTag("\xEE\x36\x0D\xC1\xFA\xE8\x00\x4E\x84\x56\x6E\x41\x8A\x86\xE5\xE8", 16);
  const std::string downTag("\x0E\x86\x91\x4D\xAD\x84\x11\x47\x8B\x45\xA9\x41\x51\xB4\x2B\xB4", 16);
  // The default colour comes from the settings, so it is read from a new study and not written
  // here as a number.
  const int32_t constructedDown = CStudyVolumeInterval().GetDownColor();
  struct Case {
    const char* name;
    // The period takes two bytes with the low one first: 19 00 is 25, and 30 75 is 0x7530, or
    // 30000. The flag takes four bytes and the colour one, so C8 stands for index 200.
    std::string fields;
    uint16_t period;
    bool show;
    int32_t down;
  };
  const Case cases[] = {
      {"all three",
       periodTag + std::string("\x19\x00", 2) + showTag + std::string("\x00\x00\x00\x00", 4) + downTag +
           std::string("\x09", 1),
       25, false, 9},
      {"none (an older file)", "", 10, true, constructedDown},
      {"the down colour alone", downTag + std::string("\x04", 1), 10, true, 4},
      {"the flag alone", showTag + std::string("\x01\x00\x00\x00", 4), 10, true, constructedDown},
      // A period of 0 and a colour outside the palette are not taken.
      {"bad values", periodTag + std::string("\x00\x00", 2) + downTag + std::string("\xC8", 1), 10, true,
       constructedDown},
      {"the largest period", periodTag + std::string("\x30\x75", 2), 30000, true, constructedDown},
  };
  for (const Case& c : cases) {
    CStudyVolumeInterval loaded;
    // LoadBlock gives 0 for the refused values as well, so a bad field shows only as the value the
    // constructor had set.
    EXPECT_EQ(LoadBlock(loaded, head + c.fields), 0u) << c.name;
    EXPECT_EQ(loaded.GetAveragePeriod(), c.period) << c.name;
    EXPECT_EQ(loaded.GetShowAverage(), c.show) << c.name;
    EXPECT_EQ(loaded.GetDownColor(), c.down) << c.name;
  }
  // The writer puts the fields in that order, with those tags.
  const std::string block = StoreBlock(study);
  EXPECT_EQ(block.substr(head.size()),
            periodTag + std::string("\x19\x00", 2) + showTag + std::string("\x00\x00\x00\x00", 4) + downTag + "\x07");
  // The total studies write the base block alone.
  CStudyVolume total;
  // Only the sizes are compared: equal length means that no tagged field follows the base block.
  EXPECT_EQ(StoreBlock(total).size(), head.size());
}

TEST(StudyVolume, BarFormColoursRisingAndFallingBars) {
  // These two settings decide the fill: rising bars are drawn as outlines only, falling ones are
  // filled too. The fill count below rests on them.
  AppSettings().m_bUpVolumeFilled = 0;
  AppSettings().m_bDownVolumeFilled = 1;
  // Rising, falling (open above close), unchanged.
  const std::vector<Amounts> rows = {{10, 12, 50, 50, 0}, {12, 11, 80, 80, 0}, {11, 11, 30, 30, 0}};
  // Three different indexes, so a colour taken from the wrong source shows up as a mismatch.
  constexpr int kUp = 5, kSecond = 7, kDown = 9;
  struct Case {
    int type;
    int32_t period;
    std::vector<int> colours;  // palette index of each bar
  };
  // An unchanged bar counts as rising, hence kUp for the third one. For a falling bar the daily
  // total takes the second style's colour, while the interval studies take their own down colour.
  const Case cases[] = {
      {547, kPeriodDaily, {kUp, kSecond, kUp}},
      {547, kPeriod1Minute, {kUp, kUp, kUp}},  // intraday totals: every bar rising
      {549, kPeriod1Minute, {kUp, kUp, kUp}},
      {548, kPeriod1Minute, {kUp, kDown, kUp}},
      {550, kPeriod1Minute, {kUp, kDown, kUp}},
      {548, kPeriodDaily, {kUp, kDown, kUp}},
  };
  for (const Case& c : cases) {
    StudyChart chart(AmountSeries(rows, c.period));
    // The width has to be worked out before it is read: h is half a bar's width and sets every
    // expected outline.
    chart.chart->CalcTickWidth();
    const int32_t h = chart.chart->GetTickWidth();
    auto& study = chart.Attach(MakeType(c.type, nullptr));
    study.Style(0).lineType = 8;
    study.Style(0).color = kUp;
    // The total studies have one line, yet their second style is in use: it holds the colour of
    // falling bars.
    study.Style(1).color = kSecond;
    if (auto* interval = dynamic_cast<CStudyVolumeInterval*>(&study)) {
      interval->SetDownColor(kDown);
      // The average is hidden so that the recorded outlines can only be those of the bars.
      interval->SetShowAverage(false);
    }
    study.SetStudyData();
    study.Draw(chart.dc);
    const auto outlines = chart.dc.Calls(ERecordedKind::kPolyline);
    ASSERT_EQ(outlines.size(), 3u) << c.type;
    size_t fills = 0;
    for (size_t i = 0; i < 3; ++i) {
      const int32_t x = chart.X(static_cast<int32_t>(i));
      const int32_t y = chart.Y(study.GetBarValue(chart.Series()->PeekBar(static_cast<int32_t>(i))));
      const int32_t y0 = chart.Y(0);
      // The outline starts on the zero line, goes up, across and down, and repeats its first point
      // to close. That makes five points for a box 2h wide.
      const std::vector<CChartPoint> expected = {{x - h, y0}, {x - h, y}, {x + h, y}, {x + h, y0}, {x - h, y0}};
      EXPECT_EQ(outlines[i]->points, expected) << c.type << " bar " << i;
      EXPECT_EQ(outlines[i]->state.pen.color, PaletteColour(c.colours[i])) << c.type << " bar " << i;
      // Every colour other than kUp marks a falling bar. The daily and interval cases therefore
      // expect one fill, and the intraday totals none.
      if (c.colours[i] != kUp) ++fills;
    }
    // Only the falling side is filled, in its own colour.
    const auto filled = chart.dc.Calls(ERecordedKind::kFillRect);
    ASSERT_EQ(filled.size(), fills) << c.type;
    for (const auto* f : filled) EXPECT_NE(f->fill, PaletteColour(kUp));
  }
}

TEST(StudyVolume, HistogramDotsAndNothingWithoutData) {
  const std::vector<Amounts> rows = {{10, 12, 50, 60, 5}, {12, 11, 80, 90, 6}};
  {
    StudyChart chart(AmountSeries(rows));
    auto& study = chart.Attach(MakeType(548, nullptr));
    study.Style(0).lineType = 6;
    static_cast<CStudyVolumeInterval&>(study).SetDownColor(9);
    study.SetStudyData();
    study.Draw(chart.dc);
    const auto sticks = chart.dc.Calls(ERecordedKind::kSegments);
    ASSERT_EQ(sticks.size(), 1u);
    // Each stick is a pair of points, from the value down to zero, and both sticks go out in a
    // single call.
    const std::vector<CChartPoint> expected = {
        {chart.X(0), chart.Y(50)}, {chart.X(0), chart.Y(0)}, {chart.X(1), chart.Y(80)}, {chart.X(1), chart.Y(0)}};
    EXPECT_EQ(sticks[0]->points, expected);
    // The sticks take the study's down colour, not the colour of the first style.
    EXPECT_EQ(sticks[0]->state.pen.color, PaletteColour(9));
    EXPECT_DOUBLE_EQ(study.GetLastDrawnValue(), 80);

    // The recorder keeps adding calls, so it is emptied before the same study is drawn as dots.
    chart.dc.Clear();
    study.Style(0).lineType = 7;
    study.Draw(chart.dc);
    const auto dots = chart.dc.Calls(ERecordedKind::kEllipse);
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[1]->rect, (CChartRect{chart.X(1) - 1, chart.Y(80) - 1, chart.X(1) + 1, chart.Y(80) + 1}));
  }
  // Each case turns off only the flag of its own quantity. The intraday interest case differs: all
  // its flags are on and the period alone must keep it from drawing.
  struct Case {
    const char* name;
    int type;
    int32_t period;
    int volume, turnover, interest;
  };
  const Case cases[] = {
      {"volume without the flag", 547, kPeriodDaily, 0, 1, 1},
      {"turnover without the flag", 549, kPeriodDaily, 1, 0, 1},
      {"interest without the flag", 551, kPeriodDaily, 1, 1, 0},
      {"interest on an intraday period", 552, kPeriod5Minutes, 1, 1, 1},
      {"interval volume without the flag", 548, kPeriodDaily, 0, 1, 1},
  };
  for (const Case& c : cases) {
    StudyChart chart(AmountSeries(rows, c.period, c.volume, c.turnover, c.interest));
    auto& study = chart.Attach(MakeType(c.type, nullptr));
    study.SetStudyData();
    study.Draw(chart.dc);
    EXPECT_TRUE(chart.dc.calls.empty()) << c.name;
    // True means that no full redraw is wanted, which is right for a study with nothing to show.
    EXPECT_TRUE(study.DrawLastPoints(chart.dc)) << c.name;
    EXPECT_FALSE(study.HitTest({chart.X(1), chart.Y(40)}, 1)) << c.name;
    EXPECT_TRUE(chart.dc.calls.empty()) << c.name;
  }
}

TEST(StudyVolume, ALongLineGoesInJoinedRunsWhenTheSystemAsksForThem) {
  std::vector<Amounts> rows;
  // A count this large is needed to pass the length at which a line is split. Volumes repeat every
  // 300 bars, so the last one is 39999 % 300 = 99.
  for (int i = 0; i < 40000; ++i) rows.push_back({10, 10, static_cast<double>(i % 300), 0, 0});
  LinearMap map;
  map.spacing = 0.01;
  StudyChart chart(AmountSeries(rows), map);
  auto& study = chart.Attach(MakeType(548, nullptr));
  // The average would add long polylines of its own and upset the count of points.
  static_cast<CStudyVolumeInterval&>(study).SetShowAverage(false);
  study.Style(0).lineType = 0;
  study.SetStudyData();
  // The switch is shared state, so its value is kept and put back after each drawing.
  const bool saved = GetChartPolylineSwitch();
  SetChartPolylineSwitch(false);
  study.Draw(chart.dc);
  SetChartPolylineSwitch(saved);
  const auto runs = chart.dc.Calls(ERecordedKind::kPolyline);
  // At most 16001 points to a run, 40000 points need at least three. Stopping here also protects
  // the access to the first run.
  ASSERT_GE(runs.size(), 3u);
  size_t points = runs[0]->points.size();
  for (size_t i = 1; i < runs.size(); ++i) {
    EXPECT_LE(runs[i]->points.size(), 16001u);
    EXPECT_EQ(runs[i]->points.front(), runs[i - 1]->points.back()) << "gap before run " << i;
    // A later run repeats the end of the one before it, so its first point is not counted again.
    // Runs of 16000, 16001 and 8001 points would give 16000 + 16000 + 8000 = 40000.
    points += runs[i]->points.size() - 1;
  }
  EXPECT_EQ(points, 40000u);
  EXPECT_EQ(runs.back()->points.back(), (CChartPoint{chart.X(39999), chart.Y(39999 % 300)}));
  EXPECT_EQ(study.GetLastDrawnValue(), 39999 % 300);

  chart.dc.Clear();
  SetChartPolylineSwitch(true);
  study.Draw(chart.dc);
  SetChartPolylineSwitch(saved);
  // With the switch on, the same line must go out whole.
  ASSERT_EQ(chart.dc.Count(ERecordedKind::kPolyline), 1u);
}

TEST(StudyVolume, TheNewestBarAboveTheScaleAsksForAFullRedraw) {
  StudyChart chart(AmountSeries({{10, 12, 50, 0, 0}, {12, 11, 80, 0, 0}}));
  auto& study = chart.Attach(MakeType(548, nullptr));
  study.SetStudyData();
  // Both sides get the same range, so the result does not depend on which scale the study uses.
  for (int side = 0; side < 2; ++side) {
    chart.chart->SetMinValue(side, 0);
    chart.chart->SetMaxValue(side, 60);
  }
  // The newest value, 80, lies above the maximum of 60, so false asks the caller to redraw with a
  // new scale. The value is still recorded as the last drawn.
  EXPECT_FALSE(study.DrawLastPoints(chart.dc));
  EXPECT_DOUBLE_EQ(study.GetLastDrawnValue(), 80);
  // With the maximum at 100 the 80 fits, and the newest bar can be drawn alone.
  for (int side = 0; side < 2; ++side) chart.chart->SetMaxValue(side, 100);
  chart.dc.Clear();
  EXPECT_TRUE(study.DrawLastPoints(chart.dc));
  const auto lines = chart.dc.Calls(ERecordedKind::kLine);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0]->points, (std::vector<CChartPoint>{{chart.X(1), chart.Y(80)}, {chart.X(1), chart.Y(0)}}));
}

TEST(StudyVolume, LegendsShowTheQuantityAndTheAverage) {
  StudyChart chart(AmountSeries({{10, 12, 1234567, 10, 0}, {12, 11, 30, 10, 0}}));
  auto& total = chart.Attach(MakeType(547, nullptr));
  total.SetStudyData();
  // DrawLegend takes x by reference and moves it past the text it wrote, so x is set again before
  // it is used as a starting point.
  int32_t x = 0;
  total.DrawLegend(chart.dc, 0, true, x, 0);
  // Bar 0's day total is 1000 + 1234567.
  EXPECT_EQ(chart.dc.Texts(), (std::vector<std::string>{"Volume(Total)  1,235,567  ", "     "}));
  // x moves by the 26 characters of the first text only; the blank text after it does not count.
  EXPECT_EQ(x, static_cast<int32_t>(std::string("Volume(Total)  1,235,567  ").size()) * chart.dc.charWidth);

  auto& interval = static_cast<CStudyVolumeInterval&>(chart.Attach(MakeType(548, nullptr)));
  // A period of 1 makes the average equal to the bar's own volume, so the expected 30.0000 can be
  // read straight from the rows.
  interval.SetAveragePeriod(1);
  interval.SetStudyData();
  chart.dc.Clear();
  x = 0;
  interval.DrawLegend(chart.dc, 0, false, x, 0);
  // The newest bar and the average's newest point: 30 exceeds 1 and 10,
  // so four decimals.
  EXPECT_EQ(chart.dc.Texts(), (std::vector<std::string>{"Volume(Interval)  30  ", "  30.0000  ", "     "}));

  chart.Series()->SetSymbolFlags(0, 0, 0);
  // The recomputation empties the average. The legend then shows a zero for the interval study,
  // while the total study, below, leaves its number blank.
  interval.SetStudyData();
  chart.dc.Clear();
  interval.DrawLegend(chart.dc, 0, false, x, 0);
  EXPECT_EQ(chart.dc.Texts()[0], "Volume(Interval)  0.000000  ");
  chart.dc.Clear();
  // The total study was not recomputed after the flags were cleared, so the missing number comes
  // from the flag being read as the legend is drawn.
  total.DrawLegend(chart.dc, 0, false, x, 0);
  EXPECT_EQ(chart.dc.Texts()[0], "Volume(Total)    ");
}

TEST(StudyVolume, ScaleRangeComesFromTheVisibleBars) {
  const std::vector<Amounts> rows = {{10, 12, 50, 70, 4}, {12, 11, 80, 20, -6}, {11, 11, 30, 40, 2}};
  struct Case {
    int type;
    double horizontal;  // a horizontal line, or 0 for none
    double max, min;
  };
  // Amounts start from a floor of 0, so volumes 50, 80, 30 give 0-80. A horizontal line can widen
  // the range either way: 500 raises the top and -25 lowers the floor.
  const Case cases[] = {
      {548, 0, 80, 0},     {550, 0, 70, 0}, {547, 0, 1160, 0},
      {548, 500, 500, 0},  {552, 0, 4, -6},  // the interval interest starts at its lowest change
      {548, -25, 80, -25},
  };
  for (const Case& c : cases) {
    StudyChart chart(AmountSeries(rows));
    // A plain pane lets the study set both sides; the price pane at the end of this test follows
    // another rule.
    chart.view.SetPaneKind(0, kPanePlain);
    auto& study = chart.Attach(MakeType(c.type, nullptr));
    // The interval interest is built with a line at 0, which would take part in the range.
    // Clearing it leaves only the case's own line.
    study.HorizonLines().clear();
    if (c.horizontal != 0) study.HorizonLines().push_back({c.horizontal, 23, 1, 0});
    study.SetStudyData();
    study.CalcMinMax();
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(chart.chart->GetMaxValue(side), c.max) << c.type << " side " << side;
      EXPECT_EQ(chart.chart->GetMinValue(side), c.min) << c.type << " side " << side;
    }
  }
  // Scrolled past the bars: the interval interest keeps 0 as its floor
  // rather than the search's start.
  {
    StudyChart scrolled(AmountSeries(rows));
    scrolled.view.SetPaneKind(0, kPanePlain);
    // The series has only bars 0 to 2, so no bar lies in this range.
    scrolled.view.SetVisibleRange(5, 8);
    auto& study = scrolled.Attach(MakeType(552, nullptr));
    study.HorizonLines().clear();
    study.SetStudyData();
    study.CalcMinMax();
    EXPECT_EQ(scrolled.chart->GetMinValue(1), 0);
    // DBL_MIN is the smallest positive normal double, not a large negative number: with no bar
    // found, the maximum stays at this starting value.
    EXPECT_EQ(scrolled.chart->GetMaxValue(1), DBL_MIN);
  }
  // On a price pane whose series keeps the left scale, a right-side study
  // sets the right side alone.
  StudyChart chart(AmountSeries(rows));
  chart.view.SetPaneKind(0, kPaneCandle);
  // Code 10 is the left side and 11 the right, matching index 0 and index 1 of the scale limits.
  chart.view.SetSeriesScaleSide(0, 10);
  auto& study = chart.Attach(MakeType(548, nullptr));
  study.SetScaleSide(11);
  study.SetStudyData();
  // Marker values that the computation would not produce, so any write to the left side shows.
  chart.chart->SetMaxValue(0, 13);
  chart.chart->SetMinValue(0, 9);
  study.CalcMinMax();
  EXPECT_EQ(chart.chart->GetMaxValue(1), 80);
  EXPECT_EQ(chart.chart->GetMinValue(1), 0);
  EXPECT_EQ(chart.chart->GetMaxValue(0), 13);
  EXPECT_EQ(chart.chart->GetMinValue(0), 9);
}

TEST(StudyVolume, HitTestByForm) {
  const std::vector<Amounts> rows = {{10, 12, 50, 0, 0}, {12, 11, 80, 0, 0}, {11, 11, 30, 0, 0}};
  struct Case {
    int lineType;
    int32_t dx, value;  // the point: x offset from bar 1, value on the scale
    bool hit;
  };
  // Bars lie 10 apart, so +5 is half-way, where the line stands at (130 + 160) / 2 = 145, and +7
  // is three short of bar 2. A stick is hit anywhere between zero and its value, a dot only close
  // to it.
  const Case cases[] = {
      {6, 0, 40, true},  {6, 0, 200, false}, {6, 5, 40, false},  // sticks up to 130
      {7, 1, 130, true}, {7, 3, 130, false},                     // the dot at 130
      {8, 2, 10, true},  {8, 7, 10, true},                       // bar 1, then bar 2
      {8, 4, 90, false},                                         // between the bars
      {0, 5, 145, true}, {0, 5, 90, false},                      // half-way to bar 2's 160
  };
  for (const Case& c : cases) {
    StudyChart chart(AmountSeries(rows));
    // The bar form is tested against the width of the bars, so that has to be worked out first.
    chart.chart->CalcTickWidth();
    auto& study = chart.Attach(MakeType(547, nullptr));
    study.Style(0).lineType = c.lineType;
    study.SetStudyData();
    // Day totals: 1050, 1130, 1160; the values sit 1000 higher.
    const CChartPoint point{chart.X(1) + c.dx, chart.Y(1000 + c.value)};
    EXPECT_EQ(study.HitTest(point, 1), c.hit) << "type " << c.lineType << " at +" << c.dx << ", " << c.value;
  }
}

TEST(StudyVolume, FactoryAndTheChartsStudyPanes) {
  auto series = AmountSeries(VariedAmounts(5));
  const std::pair<int, int> names[] = {{547, 11610}, {548, 11611}, {549, 11612},
                                       {550, 11613}, {551, 11614}, {552, 11615}};
  for (auto [type, nameId] : names) {
    auto made = MakeStudy(type, 0, nullptr, series.get(), true);
    ASSERT_NE(dynamic_cast<CStudyVolume*>(made.get()), nullptr) << type;
    EXPECT_EQ(made->GetType(), type);
    EXPECT_EQ(made->GetNameId(), nameId);
    auto empty = MakeEmptyStudy(type);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetType(), type);
  }

  // The factory must be installed and the view given its maker and series before the panes are
  // created, because creating a pane also makes its study.
  InstallStudyFactory();
  CCorvantiViewChart view;
  view.SetStudyMaker(&IndicatorStudyMaker());
  view.SetSeries(0, AmountSeries(VariedAmounts(5)));
  view.CreatePaneChart(1, kPaneVolumeInterval);
  view.CreatePaneChart(2, kPaneTurnoverInterval);
  // The size check must stop the test on failure, as front() on an empty container is undefined.
  ASSERT_EQ(view.GetPaneStudies(1).size(), 1u);
  ASSERT_EQ(view.GetPaneStudies(2).size(), 1u);
  auto* volume = dynamic_cast<CStudyVolumeInterval*>(view.GetPaneStudies(1).front().get());
  auto* turnover = dynamic_cast<CStudyTurnoverInterval*>(view.GetPaneStudies(2).front().get());
  ASSERT_NE(volume, nullptr);
  ASSERT_NE(turnover, nullptr);
  // The cast alone would also accept the turnover study, which derives from this class; the type
  // code tells them apart.
  EXPECT_EQ(volume->GetType(), 548);
  EXPECT_EQ(volume->GetSeries(), view.GetSeries(0));
  EXPECT_EQ(volume->GetChart(), view.GetPaneChart(1));
  EXPECT_EQ(turnover->GetType(), 550);
}

TEST(StudyVolumeInterval, DefaultsComeFromTheSettingsWithinTheirLimits) {
  CAppSettings& settings = AppSettings();
  // Studies read these shared settings when constructed, so the old values are copied here and put
  // back at the end. The checks use EXPECT, which goes on after a failure, so the restoring lines
  // are still reached.
  const std::string savedText = *FindStudyParamString(settings, "VOLA");
  const StudyStyleSet savedVolume = settings.m_studyStyles[kStyleIntervalVolume];
  const StudyStyleSet savedTurnover = settings.m_studyStyles[kStyleIntervalTurnover];
  // The first two slots are the colours of the two lines and the third is the down colour.
  settings.m_studyStyles[kStyleIntervalVolume].color = {11, 12, 13};
  settings.m_studyStyles[kStyleIntervalVolume].style[0] = 8;
  // Turnover is given only its two line colours, so the down colour expected of it below is still
  // 13, from the volume set.
  settings.m_studyStyles[kStyleIntervalTurnover].color = {21, 22};
  struct Case {
    const char* text;
    uint16_t period;
  };
  // A period outside what the page accepts is brought into 1-30000; a text
  // without a number keeps the built-in 10.
  const Case cases[] = {{"25,", 25}, {"30000,", 30000}, {"0,", 1}, {"30001,", 30000}, {"-4,", 1}, {"", 10}};
  for (const Case& c : cases) {
    // The text must be stored before the studies are made, since the period is read during
    // construction.
    StoreDefaultParams(settings, "VOLA", c.text);
    CStudyVolumeInterval volume;
    EXPECT_EQ(volume.GetAveragePeriod(), c.period) << c.text;
    EXPECT_EQ(volume.GetDownColor(), 13);
    EXPECT_EQ(volume.GetLineColorIndex(0), 11);
    EXPECT_EQ(volume.GetLineColorIndex(1), 12);
    EXPECT_EQ(volume.GetLineType(0), 8);
    EXPECT_TRUE(volume.GetShowAverage());
    // Turnover takes its own colours over the volume part's.
    CStudyTurnoverInterval turnover;
    EXPECT_EQ(turnover.GetAveragePeriod(), c.period);
    EXPECT_EQ(turnover.GetDownColor(), 13);
    EXPECT_EQ(turnover.GetLineColorIndex(0), 21);
    EXPECT_EQ(turnover.GetLineColorIndex(1), 22);
  }
  // A down colour outside the palette is not taken.
  settings.m_studyStyles[kStyleIntervalVolume].color[kIntervalVolumeDownColor] = 99;
  EXPECT_EQ(CStudyVolumeInterval().GetDownColor(), CStudyVolumeInterval::kDefaultDownColor);

  // Saving writes the period text and the down colour back.
  CStudyVolumeInterval study;
  study.SetAveragePeriod(17);
  study.SetDownColor(6);
  study.SaveDefaultStyles();
  // The text is saved with its trailing comma, the same form that the cases above load.
  EXPECT_EQ(*FindStudyParamString(settings, "VOLA"), "17,");
  EXPECT_EQ(settings.m_studyStyles[kStyleIntervalVolume].color[kIntervalVolumeDownColor], 6);

  *FindStudyParamString(settings, "VOLA") = savedText;
  settings.m_studyStyles[kStyleIntervalVolume] = savedVolume;
  settings.m_studyStyles[kStyleIntervalTurnover] = savedTurnover;
}

TEST(StudyVolume, ErasingTheNewestBarAndTheSelectionHandles) {
  const std::vector<Amounts> rows = {{10, 12, 50, 0, 0}, {12, 11, 80, 0, 0}, {11, 11, 30, 0, 0}};
  struct Case {
    int lineType;
    ERecordedKind kind;  // what paints the background over the newest bar
    size_t count;
  };
  const Case cases[] = {{7, ERecordedKind::kEllipse, 1},
                        {8, ERecordedKind::kFillRect, 1},
                        {0, ERecordedKind::kLine, 1},
                        {6, ERecordedKind::kLine, 0}};  // sticks are left as they are
  for (const Case& c : cases) {
    StudyChart chart(AmountSeries(rows));
    chart.chart->CalcTickWidth();
    auto& study = chart.Attach(MakeType(548, nullptr));
    study.Style(0).lineType = c.lineType;
    static_cast<CStudyVolumeInterval&>(study).SetShowAverage(false);
    study.SetStudyData();
    study.Draw(chart.dc);
    // The full drawing is dropped from the record, so only the calls that erase the newest bar are
    // counted.
    chart.dc.Clear();
    study.DrawLastSegments(chart.dc);
    const auto calls = chart.dc.Calls(c.kind);
    ASSERT_EQ(calls.size(), c.count) << "type " << c.lineType;
    const ChartColor back = chart.view.GetBackColor();
    for (const auto* call : calls) {
      // A filled rectangle carries its colour in the fill, the other kinds in the pen.
      EXPECT_EQ(c.kind == ERecordedKind::kFillRect ? call->fill : call->state.pen.color, back);
    }
    if (c.kind == ERecordedKind::kLine && c.count) {
      // Erasing a line means painting its last segment over, from bar 1 at 80 to bar 2 at 30.
      EXPECT_EQ(calls[0]->points, (std::vector<CChartPoint>{{chart.X(1), chart.Y(80)}, {chart.X(2), chart.Y(30)}}));
    }
  }

  // Selected, the study marks some of its bars between the first and the
  // last visible one.
  std::vector<Amounts> many;
  // Each bar's volume is 10 plus its index, so the height of a mark shows which bar it belongs to.
  for (int i = 0; i < 30; ++i) many.push_back({10, 10, 10.0 + i, 0, 0});
  StudyChart chart(AmountSeries(many));
  auto& study = chart.Attach(MakeType(548, nullptr));
  static_cast<CStudyVolumeInterval&>(study).SetShowAverage(false);
  study.SetStudyData();
  chart.view.SetSelectedObject(static_cast<const CChartStudy*>(&study));
  study.Draw(chart.dc);
  // From bar 1 in steps of (29 - 1) / 5 = 5, five marks before bar 29.
  const auto marks = chart.dc.Calls(ERecordedKind::kInvertRect);
  ASSERT_EQ(marks.size(), 5u);
  // The first mark is one step past bar 1, so the marks fall on bars 6, 11, 16, 21 and 26; the
  // next would be 31, beyond the last bar.
  int32_t b = 6;
  for (const auto* mark : marks) {
    const int32_t x = chart.X(b);
    const int32_t y = chart.Y(10.0 + b);
    // A mark is a square reaching 3 to each side of the bar's value; for bar 6 it is centred on
    // 16.
    EXPECT_EQ(mark->rect, (CChartRect{x - 3, y - 3, x + 3, y + 3})) << "bar " << b;
    b += 5;
  }
}
}  // namespace CV_TEST_NS
