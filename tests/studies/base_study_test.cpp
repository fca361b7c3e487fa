// The study base: construction, displacement and multiplier, values at a
// bar, the visible range of a line, value texts, price field, line styles
// and the recompute entry points.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "history/series/price_series.h"
#include "shell/controls/color_palette.h"
#include "studies/framework/study.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

// A study whose type and lines the test sets, counting its recomputes.
class ProbeStudy : public CStudy {
 public:
  using CStudy::CStudy;
  void SetType(int type) { m_type = static_cast<uint16_t>(type); }
  void SetLineCount(int count) { m_lineCount = static_cast<uint16_t>(count); }
  // Only counts and leaves the lines alone, so points put in by FillLine survive a recompute.
  void SetStudyData() override { ++computed; }
  // Points (bar, bar * 10) on line 0 for each bar given.
  void FillLine(int line, std::initializer_list<int32_t> bars) {
    // The value is ten times the bar, so a value read back tells which point it came from. Points
    // are appended in the order given.
    for (int32_t bar : bars) Values(line).push_back({bar, bar * 10.0});
  }
  int computed = 0;
};

TEST(StudyBase, ConstructorsSetTheDefaults) {
  auto series = studykit::MakeCloseSeries({1, 2, 3});
  ProbeStudy plain;
  ProbeStudy bound(nullptr, series.get(), 2);
  // Both constructors must agree on everything in this loop; only the series and its index,
  // checked after it, differ.
  for (const ProbeStudy* s : {&plain, &bound}) {
    EXPECT_EQ(s->GetType(), 500);
    EXPECT_EQ(s->GetNameId(), 10607);
    EXPECT_EQ(s->GetScaleSide(), 11);
    EXPECT_TRUE(s->NeedsRecalc());
    EXPECT_EQ(s->GetPriceField(), -1);
    EXPECT_EQ(s->GetDisplacement(), 0);
    EXPECT_DOUBLE_EQ(s->GetMultiplier(), 1.0);
    EXPECT_EQ(s->GetFileMarker(), 766);
    EXPECT_EQ(s->GetLineCount(), 0);
    EXPECT_EQ(s->GetCommandId(), 0);
    EXPECT_FALSE(s->GetPopupNotice());
    EXPECT_FALSE(s->GetSoundAlarm());
    // Holds with no window layer installed: the study still has a notice object.
    EXPECT_NE(s->GetNoticeDlg(), nullptr);
    for (int n = 0; n < 5; ++n) {
      const CStudyLineStyle& st = s->GetStyle(n);
      EXPECT_EQ(st.color, 2);
      EXPECT_EQ(st.width, 1);
      EXPECT_EQ(st.lineType, 0);
      EXPECT_EQ(st.color2, 23);
      EXPECT_EQ(st.barFlags, 0u);
    }
    EXPECT_EQ(s->GetPeriod(0), 9);
    EXPECT_EQ(s->GetIntParam(0), 3);
    EXPECT_EQ(s->GetDoubleParam(0), 0.0);
  }
  EXPECT_EQ(plain.GetSeries(), nullptr);
  EXPECT_EQ(plain.GetSeriesIndex(), 0);
  EXPECT_EQ(bound.GetSeries(), series.get());
  EXPECT_EQ(bound.GetSeriesIndex(), 2);
}

TEST(StudyBase, EachConstructionTakesTheNextInstanceNumber) {
  ProbeStudy a;
  ProbeStudy b(nullptr, nullptr, 1);
  auto c = std::make_unique<ProbeStudy>();
  EXPECT_NE(a.GetInstanceId(), 0);
  // The sum is an int, so the cast brings it back to the 16 bits of the instance number. No other
  // study may be built between these three, or the numbers would not follow on.
  EXPECT_EQ(b.GetInstanceId(), static_cast<uint16_t>(a.GetInstanceId() + 1));
  EXPECT_EQ(c->GetInstanceId(), static_cast<uint16_t>(a.GetInstanceId() + 2));
}

// A window layer that gives no notice window and records the sheets run.
class NullWindows : public CStudyWindows {
 public:
  bool RunStudySheet(CStudy& study, CStudyParamData* params) override {
    sheets.push_back(&study);
    lastParams = params;
    return answer;
  }
  std::unique_ptr<CMinderNoticeDlg> MakeNoticeDlg() override { return nullptr; }
  void PlayMinderSound() override {}
  std::vector<CStudy*> sheets;
  // Starts as a marker that is not null and is never followed, so finding null later proves that
  // the sheet was really called with null.
  CStudyParamData* lastParams = reinterpret_cast<CStudyParamData*>(1);
  bool answer = true;
};

TEST(StudyBase, PropertiesGoThroughTheWindowLayerAndAlwaysHaveANoticeObject) {
  ProbeStudy before;
  EXPECT_FALSE(before.Properties()) << "no window layer: the sheet counts as cancelled";

  NullWindows windows;
  SetStudyWindows(&windows);
  {
    // Built after the layer is set, so that its notice object is asked of that layer, and
    // destroyed at the end of this block, before the layer is taken away.
    ProbeStudy study;
    // The alerts use the notice object without asking: a layer that gives
    // none must not leave it null.
    EXPECT_NE(study.GetNoticeDlg(), nullptr);
    EXPECT_TRUE(study.Properties());
    windows.answer = false;
    EXPECT_FALSE(study.Properties());
    ASSERT_EQ(windows.sheets.size(), 2u);
    EXPECT_EQ(windows.sheets[0], &study);
    EXPECT_EQ(windows.lastParams, nullptr) << "the base study has no parameter page";
  }
  // The layer is a local object, so the global pointer must be cleared before the test returns.
  SetStudyWindows(nullptr);
}

// The multiplier is 1 + percent / 100: -50 gives 0.5 and 250 gives 3.5. The number of bars has no
// part in it.
TEST(StudyBase, DisplacementSetsTheMultiplier) {
  const struct {
    int32_t bars;
    double percent;
    double multiplier;
  } cases[] = {{3, 10.0, 1.1}, {0, 0.0, 1.0}, {-2, -50.0, 0.5}, {7, 250.0, 3.5}};
  for (const auto& c : cases) {
    ProbeStudy s;
    s.SetDisplacement(c.bars, c.percent);
    EXPECT_EQ(s.GetDisplacement(), c.bars);
    EXPECT_NEAR(s.GetMultiplier(), c.multiplier, 1e-12) << c.percent;
  }
}

TEST(StudyBase, BarSearchExactAndNear) {
  ProbeStudy s;
  // Starts at a value no search gives, so the -1 below shows that a failed search writes its
  // result too.
  int position = 99;
  EXPECT_EQ(s.FindBarIndex(0, 4), -1);
  EXPECT_FALSE(s.FindBarIndexExact(0, 4, position));
  EXPECT_EQ(position, -1);

  s.FillLine(0, {2, 3, 5, 6, 7});
  // Exact bars are found wherever they lie.
  for (int32_t bar : {2, 3, 5, 6, 7}) {
    EXPECT_TRUE(s.FindBarIndexExact(0, bar, position)) << bar;
    EXPECT_EQ(s.GetValues(0)[static_cast<size_t>(position)].bar, bar);
    const int near = s.FindBarIndex(0, bar);
    // Stops here on -1, which would turn into a huge index in the cast below.
    ASSERT_GE(near, 0);
    EXPECT_EQ(s.GetValues(0)[static_cast<size_t>(near)].bar, bar);
  }
  // A missing bar: no exact position, a near one next to where it would be.
  const struct {
    int32_t bar;
    int near;
  } missing[] = {{4, 1}, {1, -1}, {9, 4}};
  // For bar 4 the near position is 1, where bar 3 lies, the last point before the gap. Before the
  // first point it is -1, past the end the last position, 4.
  for (const auto& m : missing) {
    EXPECT_FALSE(s.FindBarIndexExact(0, m.bar, position)) << m.bar;
    EXPECT_EQ(position, -1);
    EXPECT_EQ(s.FindBarIndex(0, m.bar), m.near) << m.bar;
  }
  // Lines outside the twelve are empty.
  EXPECT_EQ(s.FindBarIndex(12, 2), -1);
  EXPECT_FALSE(s.FindBarIndexExact(-1, 2, position));
}

// Displacement counts positions in the line, not bars. With 2, bar 5 at position 2 reads position
// 0, bar 2, and gives 20; two bars back would be bar 3 and 30. A bar without a point, or a shift
// off either end, gives 0, and the two extreme displacements must not wrap round into the line.
TEST(StudyBase, ValueAtABarWithAndWithoutDisplacement) {
  ProbeStudy s;
  s.FillLine(0, {2, 3, 5, 6, 7});  // values 20, 30, 50, 60, 70
  const struct {
    int32_t displacement;
    int32_t bar;
    double value;
  } cases[] = {
      {0, 5, 50.0},  {0, 2, 20.0}, {0, 7, 70.0},        {0, 4, 0.0},  // between points: no neighbour's value
      {0, 1, 0.0},   {0, 8, 0.0},  {2, 7, 50.0},                      // two positions before bar 7's
      {2, 5, 20.0},  {2, 3, 0.0},                                     // before the first point
      {-1, 6, 70.0}, {-1, 7, 0.0}, {INT32_MIN, 5, 0.0}, {INT32_MAX, 5, 0.0},
  };
  for (const auto& c : cases) {
    s.SetDisplacement(c.displacement, 0.0);
    EXPECT_EQ(s.GetValueAt(0, c.bar), c.value) << "displacement " << c.displacement << " bar " << c.bar;
  }
  // A percent of 50 makes the multiplier 1.5, yet the value read stays 50 and not 75.
  s.SetDisplacement(0, 50.0);
  EXPECT_EQ(s.GetValueAt(0, 5), 50.0) << "the multiplier is for drawing only";
  EXPECT_EQ(s.GetValueAt(1, 5), 0.0);
  EXPECT_EQ(s.GetValueAt(12, 5), 0.0);
  EXPECT_EQ(s.GetValueAt(-1, 5), 0.0);
}

TEST(StudyBase, VisibleIndexesFollowTheView) {
  studykit::StudyChart chart(studykit::MakeCloseSeries({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  ProbeStudy& s = chart.Attach(std::make_unique<ProbeStudy>());
  // An empty line.
  EXPECT_EQ(s.GetFirstVisibleIndex(0), 0);
  // First 0 with last -1 is an empty range: a loop from first to last does not run.
  EXPECT_EQ(s.GetLastVisibleIndex(0), -1);

  // Bar 3 lies at index 0 and bar 9 at index 6.
  s.FillLine(0, {3, 4, 5, 6, 7, 8, 9});
  const struct {
    int32_t first, last, displacement;
    int firstIndex, lastIndex;
  } cases[] = {
      {5, 8, 0, 2, 5},         {0, 9, 0, 0, 6},          {5, 8, 2, 0, 3}, {0, 20, 0, 0, 6},  // past the line's end
      {8, 9, -3, 6, 6},                                                                      // held to the last point
      {5, 8, INT32_MIN, 6, 6}, {5, 8, INT32_MAX, 0, -1},
  };
  // The displacement is taken off the visible bars before the lookup. Bars 5 to 8 with 2 look for
  // bars 3 to 6, indexes 0 to 3; bars 8 to 9 with -3 look for 11 to 12, past the end, so both stay
  // at index 6. The extreme displacements must land on the same ends without overflow.
  for (const auto& c : cases) {
    chart.view.SetVisibleRange(c.first, c.last);
    s.SetDisplacement(c.displacement, 0.0);
    EXPECT_EQ(s.GetFirstVisibleIndex(0), c.firstIndex) << c.first << "-" << c.last << " d " << c.displacement;
    EXPECT_EQ(s.GetLastVisibleIndex(0), c.lastIndex) << c.first << "-" << c.last << " d " << c.displacement;
  }

  // Ichimoku's lines reach into the right margin, less five bars.
  s.SetDisplacement(0, 0.0);
  chart.view.SetVisibleRange(2, 5);
  chart.view.SetRightMargin(8);
  EXPECT_EQ(s.GetLastVisibleIndex(0), 2);
  s.SetType(kStudyTypeIchimoku);
  // The margin of 8 less 5 adds three bars to the last visible bar 5, and bar 8 lies at index 5.
  // The other type above stops at bar 5, index 2.
  EXPECT_EQ(s.GetLastVisibleIndex(0), 5);

  // Without a view: from the first point to the last.
  ProbeStudy loose;
  loose.FillLine(0, {1, 2, 3});
  EXPECT_EQ(loose.GetFirstVisibleIndex(0), 0);
  EXPECT_EQ(loose.GetLastVisibleIndex(0), 2);
}

TEST(StudyBase, GuppyLinesShareTwoStyles) {
  ProbeStudy s;
  // With this type a line number above the style count folds onto style 0 or 1; with type 501
  // below, line and style numbers are the same.
  s.SetType(565);
  EXPECT_EQ(s.GetStyleIndexOfLine(7), 1);
  EXPECT_EQ(s.GetStyleIndexOfLine(3), 0);
  EXPECT_EQ(s.GetStyleIndexOfLine(11), 1);
  s.SetType(501);
  EXPECT_EQ(s.GetStyleIndexOfLine(7), 7);
}

TEST(StudyBase, FormatValuePrintsTheDecimalsTheValueHas) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.25, "1.25"},
      {-1.5, "-1.5"},
      {3.0, "3"},
      {0.0, "0"},
      {-0.125, "-0.125"},
      {0.1, "0.1"},
      {123456.789, "123456.789"},
      {123.456, "123.456"},  // scaled values that land a hair below a whole number
      {2.675, "2.675"},
      {1.0 / 3.0, "0.3333333333"},  // decimals capped
      {1e20, "100000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(CStudy::FormatValue(c.value), c.text) << c.value;

  // Values that never run out of decimals end, and print whole.
  EXPECT_EQ(CStudy::FormatValue(1e300).size(), 301u);
  // The largest double has 309 digits, and the minus sign makes 310.
  EXPECT_EQ(CStudy::FormatValue(-std::numeric_limits<double>::max()).size(), 310u);
  // Looks for "nan" inside the text, because the printed form may carry a sign.
  EXPECT_NE(CStudy::FormatValue(std::nan("")).find("nan"), std::string::npos);
  EXPECT_EQ(CStudy::FormatValue(std::numeric_limits<double>::infinity()), "inf");
}

TEST(StudyBase, FormatValueIgnoresTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  bool switched = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "ru_RU.UTF-8"})
    if (std::setlocale(LC_NUMERIC, name)) {
      switched = true;
      break;
    }
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma installed";
  const std::string text = CStudy::FormatValue(1.25);
  // Restored before the check, so a failure leaves the next tests their locale.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(text, "1.25");
}

// On kinds 17 and 18 the stored field is 3 whatever is asked, -1 included. Without a series, or on
// the daily one, the asked field is kept.
TEST(StudyBase, PriceFieldIsCloseOnTickKinds) {
  auto daily = studykit::MakeCloseSeries({1, 2});
  struct {
    int32_t kind;  // -1: no series
    int32_t asked;
    int32_t stored;
  } cases[] = {{-1, 1, 1}, {-1, 7, 7}, {-2, 0, 0}, {17, 1, 3}, {18, 5, 3}, {18, -1, 3}};
  for (const auto& c : cases) {
    std::unique_ptr<CPriceSeries> series;
    if (c.kind >= 0) {
      series = studykit::MakeCloseSeries({1, 2});
      CBarPeriod period;
      ASSERT_TRUE(CBarPeriod::FromKind(c.kind, 0, period)) << c.kind;
      series->SetPeriod(period);
    }
    // For kind -1 the pointer is still empty, so the study gets a null series; -2 stands for the
    // daily one.
    ProbeStudy s(nullptr, c.kind == -2 ? daily.get() : series.get(), 0);
    s.SetPriceField(c.asked);
    EXPECT_EQ(s.GetPriceField(), c.stored) << "kind " << c.kind << " asked " << c.asked;
  }
}

// Indexes 0 to 27 are valid. The colour and the index must both switch to 23, or the two getters
// would disagree.
TEST(StudyBase, LineColourOutsideThePaletteBecomes23) {
  const struct {
    int32_t index;
    int32_t after;
  } cases[] = {{27, 27}, {0, 0}, {28, 23}, {-1, 23}, {1000, 23}};
  for (const auto& c : cases) {
    ProbeStudy s;
    s.Style(1).color = c.index;
    int expectedIndex = c.after;
    const COLORREF expected = ColorFromIndex(expectedIndex);
    EXPECT_EQ(s.GetLineColor(1), static_cast<ChartColor>(expected)) << c.index;
    EXPECT_EQ(s.GetLineColorIndex(1), c.after) << c.index;
  }
}

// The record holds colour, width, line type, second colour and bar flags, in that order. Reading
// or writing it whole is refused outside 0 to 4, while the single setters below take lines up to
// 11.
TEST(StudyBase, WholeStylesOnlyForLinesZeroToFour) {
  ProbeStudy s;
  const CStudyLineStyle custom{7, 3, 8, 11, 6};
  s.SetLineStyle(custom, 4);
  EXPECT_EQ(s.GetStyle(4).color, 7);
  EXPECT_EQ(s.GetStyle(4).barFlags, 6u);
  const CStudyLineStyle before5 = s.GetStyle(5);
  for (int n : {5, 11, -1, 12}) s.SetLineStyle(custom, n);
  EXPECT_EQ(s.GetStyle(5).color, before5.color);
  EXPECT_EQ(s.GetStyle(5).lineType, before5.lineType);

  CStudyLineStyle out{1, 1, 1, 1, 1};
  for (int n : {5, -1, 12}) s.GetLineStyle(out, n);
  EXPECT_EQ(out.color, 1) << "a line outside 0-4 leaves the record untouched";
  s.GetLineStyle(out, 4);
  EXPECT_EQ(out.lineType, 8);
  EXPECT_EQ(out.color2, 11);

  // Field setters reach every line; outside the twelve nothing happens.
  s.SetLineColorIndex(9, 14);
  s.SetLineWidth(9, 4);
  EXPECT_EQ(s.GetLineColorIndex(9), 14);
  EXPECT_EQ(s.GetLineWidth(9), 4);
  s.SetLineColorIndex(12, 14);
  s.SetLineWidth(-1, 4);
  EXPECT_EQ(s.GetLineColorIndex(12), 0);
}

TEST(StudyBase, SingleHorizontalLineReplacesTheArray) {
  std::vector<CHorizonLine> lines{{5.0, 3, 2, 1}, {6.0, 4, 2, 2}};
  CStudy::SetSingleHorizonLine(lines, 50.0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value, 50.0);
  EXPECT_EQ(lines[0].color, 23);
  EXPECT_EQ(lines[0].width, 1);
  EXPECT_EQ(lines[0].penStyle, 0);
}

TEST(StudyBase, RecomputeOnlyWithASeries) {
  // None of the three entry points may compute without a series, and none may clear the flag, or
  // the study would stay empty once it gets one.
  ProbeStudy loose;
  loose.EnsureStudyData();
  loose.Recalculate();
  loose.CalcMinMax();
  EXPECT_EQ(loose.computed, 0);
  EXPECT_TRUE(loose.NeedsRecalc()) << "still owed once a series comes";

  auto series = studykit::MakeCloseSeries({1, 2, 3});
  loose.SetSeries(series.get());
  loose.EnsureStudyData();
  EXPECT_EQ(loose.computed, 1);
  EXPECT_FALSE(loose.NeedsRecalc());
  // The flag was cleared by the first call, so this one does nothing; Recalculate below computes
  // without asking the flag.
  loose.EnsureStudyData();
  EXPECT_EQ(loose.computed, 1);
  loose.Recalculate();
  EXPECT_EQ(loose.computed, 2);
}

TEST(StudyBase, ClearValuesEmptiesEveryLine) {
  ProbeStudy s;
  for (int line = 0; line < kStudyMaxLines; ++line) s.FillLine(line, {1, 2});
  s.ClearValues();
  for (int line = 0; line < kStudyMaxLines; ++line) EXPECT_TRUE(s.GetValues(line).empty()) << line;
  EXPECT_TRUE(s.GetWindow().empty());
}

TEST(StudyBase, DrawCallsEveryLineInUse) {
  class LineLog : public ProbeStudy {
   public:
    void DrawLine(CChartDC&, int line) override { drawn.push_back(line); }
    std::vector<int> drawn;
  } s;
  charttest::RecordingDC dc;
  // The line count is still 0, so nothing is drawn; with 3 the lines come in rising order.
  s.Draw(dc);
  EXPECT_TRUE(s.drawn.empty());
  s.SetLineCount(3);
  s.Draw(dc);
  EXPECT_EQ(s.drawn, (std::vector<int>{0, 1, 2}));
}

}  // namespace CV_TEST_NS
