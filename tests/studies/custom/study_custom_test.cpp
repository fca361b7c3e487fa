// The user-formula study over the study kit's chart: what a technique's
// outputs become (lines, text and shape marks), the legend, the removal
// notice, the value range, the chart-file block and the live bars.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "formula/tech_formula.h"
#include "formula/tech_library.h"
#include "formula/tech_samples.h"
#include "studies/custom/study_custom.h"
#include "studies/custom/tech_library_face.h"
#include "studies/indicators/study_factory.h"
#include "studies/kit/study_kit.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

using namespace studykit;

// Rises and falls, so conditions are met on some bars only.
std::unique_ptr<CPriceSeries> Walk(int count, double base = 20.0) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double c = base + 3.0 * std::sin(i * 0.45) + (i % 4) * 0.2;
    // Bars repeat in threes: the open lies 0.4 below the close, on it, or 0.4 above it. So i % 3
    // == 0 is a rising bar, 1 a flat one and 2 a falling one, and neither CLOSE>OPEN nor
    // CLOSE<OPEN holds on every bar.
    const double o = c + ((i % 3) - 1) * 0.4;
    rows.push_back({o, std::fmax(o, c) + 0.5, std::fmin(o, c) - 0.5, c, 1000.0 + i, 0});
  }
  return MakeSeries(rows);
}

// The process's library holds the techniques these tests name; each test
// adds its own under a fresh name.
class StudyCustomTest : public ::testing::Test {
 protected:
  static CTechnique* Add(const std::string& name, const std::string& formula, std::vector<CTechParameter> params = {}) {
    CTechLibrary& library = GetTechLibrary();
    // The library lives as long as the process, so the functions are registered by whichever test
    // comes first and not again.
    if (library.GetFunctionCount() == 0) library.RegisterFunctions();
    // A name already held is changed in place, which lets a loop use one name for several
    // formulas.
    if (CTechnique* old = library.FindTechnique(name)) return Replace(old, formula, params);
    auto t = std::make_unique<CTechnique>(name, formula, "", "Test");
    t->m_nPlacement = kTechPlacementSecondary;
    t->m_params = std::move(params);
    // Taken before the call, because the library takes the technique over and `t` may be empty
    // afterwards. The returned pointer is not owned by the test.
    CTechnique* raw = t.get();
    EXPECT_TRUE(library.AddTechnique(t));
    return raw;
  }
  static CTechnique* Replace(CTechnique* old, const std::string& formula, std::vector<CTechParameter> params) {
    // The object stays the same, so pointers to it that a study already holds remain good.
    old->m_strFormula = formula;
    old->m_params = std::move(params);
    return old;
  }
  static std::unique_ptr<CStudyCustom> Make(CPriceSeries& series, CTechnique* technique,
                                            const CFormulaInputMap& params = {}) {
    return Bound<CStudyCustom>(series, technique, params);
  }
};

TEST_F(StudyCustomTest, LinesTakeTheLineOutputsInOrderAndMarksTheTextAndShapeOutputs) {
  CTechnique* t = Add("T_OUTPUTS",
                      "MID:MA(CLOSE,5);\r\nDRAWTEXT(CLOSE>OPEN,HIGH,\"UP\");\r\nUP:MID+1;\r\n"
                      "DRAWSHAPE(CLOSE<OPEN,LOW,2);");
  auto series = Walk(20);
  auto study = Make(*series, t);
  // Four outputs give a count of 2: only the named formulas become lines, while the text and shape
  // outputs go to the mark lists in their own order.
  EXPECT_EQ(study->SetStudyDataCount(), 2);
  EXPECT_EQ(study->GetLineCount(), 2);
  EXPECT_EQ(study->GetLineNames(), (std::vector<std::string>{"MID", "UP"}));
  // An average over 5 has no value on the first four of 20 bars, which leaves 16 points.
  ASSERT_EQ(study->GetValues(0).size(), 16u);
  EXPECT_EQ(study->GetValues(0).front().bar, 4);  // MA(CLOSE,5) needs five bars
  double sum = 0;
  for (int i = 0; i < 5; ++i) sum += series->PeekBar(i)->GetClose();
  EXPECT_NEAR(study->GetValues(0).front().value, sum / 5, 1e-12);
  EXPECT_NEAR(study->GetValues(1).back().value, study->GetValues(0).back().value + 1, 1e-12);

  ASSERT_EQ(study->GetMarkLists().size(), 2u);
  const CTechMarkList& texts = study->GetMarkLists()[0];
  const CTechMarkList& shapes = study->GetMarkLists()[1];
  // One mark per computed bar; the condition says where it shows.
  ASSERT_EQ(texts.size(), 20u);
  ASSERT_EQ(shapes.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    const CPriceBar& bar = *series->PeekBar(i);
    EXPECT_EQ(texts[i].bar, i);
    EXPECT_EQ(texts[i].condition, bar.GetClose() > bar.GetOpen() ? 1 : 0) << i;
    // Text marks carry type 0; shape marks carry the last argument of DRAWSHAPE, here 2.
    EXPECT_EQ(texts[i].type, 0);
    EXPECT_EQ(texts[i].text, "UP");
    EXPECT_DOUBLE_EQ(texts[i].price, bar.GetHigh());
    EXPECT_EQ(shapes[i].condition, bar.GetClose() < bar.GetOpen() ? 1 : 0) << i;
    EXPECT_EQ(shapes[i].type, 2);
    EXPECT_TRUE(shapes[i].text.empty());
  }
  EXPECT_EQ(study->GetTitle(), "T_OUTPUTS");
  EXPECT_EQ(study->GetNameId(), 11700);
  EXPECT_EQ(study->GetType(), kStudyTypeUserFormula);
}

TEST_F(StudyCustomTest, OnlyShownMarksInsideTheVisibleBarsAreDrawn) {
  CTechnique* t = Add("T_DRAW", "DRAWTEXT(CLOSE>OPEN,HIGH,\"BUY\");\r\nDRAWSHAPE(CLOSE<OPEN,LOW,1);");
  StudyChart chart(Walk(12));
  auto& study = chart.Attach(Make(*chart.Series(), t));
  study.SetStudyData();
  chart.view.SetVisibleRange(2, 9);
  // Neither output of this technique is a line, so the horizontal line must not hang on there
  // being one.
  study.SetHorizonLines({CHorizonLine{15.0, 23, 1, 0}});
  study.Draw(chart.dc);
  // Marks alone: the horizontal line is drawn all the same.
  bool horizon = false;
  for (const auto& segment : chart.dc.HorizontalSegments()) horizon = horizon || segment.a.y == chart.Y(15.0);
  EXPECT_TRUE(horizon);

  int texts = 0, shapes = 0;
  for (int i = 2; i <= 9; ++i) {
    const CPriceBar& bar = *chart.Series()->PeekBar(i);
    texts += bar.GetClose() > bar.GetOpen();
    shapes += bar.GetClose() < bar.GetOpen();
  }
  // Without these two checks the counts below could agree at zero, and the searches for the first
  // mark would have no bar to stop at. In bars 2 to 9, bars 3, 6 and 9 rise and 2, 5 and 8 fall,
  // so both are 3.
  ASSERT_GT(texts, 0);
  ASSERT_GT(shapes, 0);
  EXPECT_EQ(static_cast<int>(chart.dc.Count(charttest::ERecordedKind::kText)), texts);
  const auto polygons = chart.dc.Calls(charttest::ERecordedKind::kPolygon);
  ASSERT_EQ(static_cast<int>(polygons.size()), shapes);

  // The first up arrow: tip at the low, hanging below, filled green.
  int first = 2;
  while (!(chart.Series()->PeekBar(first)->GetClose() < chart.Series()->PeekBar(first)->GetOpen())) ++first;
  // Bar 2 is the first falling bar in view, so its arrow is the first polygon drawn.
  const int32_t x = chart.X(first);
  const int32_t y = chart.Y(chart.Series()->PeekBar(first)->GetLow());
  const std::vector<CChartPoint> arrow = {{x, y},          {x + 5, y + 6}, {x + 2, y + 6}, {x + 2, y + 12},
                                          {x - 1, y + 12}, {x - 1, y + 6}, {x - 5, y + 6}};
  EXPECT_EQ(polygons[0]->points, arrow);
  EXPECT_EQ(polygons[0]->state.brush, 0x0000FF00u);
  EXPECT_FALSE(polygons[0]->state.nullBrush);
  // A text is centred on its bar with its top at the price.
  int up = 2;
  while (!(chart.Series()->PeekBar(up)->GetClose() > chart.Series()->PeekBar(up)->GetOpen())) ++up;
  const auto* text = chart.dc.FindText("BUY");
  ASSERT_NE(text, nullptr);
  // Three characters make the width of "BUY"; half of it is taken off the bar's x.
  EXPECT_EQ(text->textPoint.x, chart.X(up) - 3 * chart.dc.charWidth / 2);
  EXPECT_EQ(text->textPoint.y, chart.Y(chart.Series()->PeekBar(up)->GetHigh()));
}

TEST_F(StudyCustomTest, ShapesHaveTheirPolygonAndColour) {
  struct Case {
    int type;
    std::vector<CChartPoint> points;
    ChartColor color;
  };
  // Every shape hangs on the point (50, 60), and y grows downwards. Type 1 has its tip there and
  // reaches down to 72; type 2 reaches up to 48. Types 1 and 3 point up in green, 2 and 4 down in
  // red. Type 0 still has a triangle of its own, while 7 has no points but gets the green.
  const Case cases[] = {
      {1, {{50, 60}, {55, 66}, {52, 66}, {52, 72}, {49, 72}, {49, 66}, {45, 66}}, 0x0000FF00},
      {2, {{50, 60}, {56, 54}, {52, 54}, {52, 48}, {49, 48}, {49, 54}, {45, 54}}, 0x000000FF},
      {3, {{55, 60}, {50, 50}, {45, 60}}, 0x0000FF00},
      {4, {{55, 60}, {50, 70}, {45, 60}}, 0x000000FF},
      {0, {{50, 60}, {66, 60}, {50, 44}}, 0x0000FF00},
      {7, {}, 0x0000FF00},
  };
  for (const Case& c : cases) {
    // Starts at a colour no case expects, so an unwritten one would show, also for type 7 without
    // points.
    ChartColor color = 1;
    EXPECT_EQ(CStudyCustom::MakeShapeRegion(c.type, 50, 60, color), c.points) << c.type;
    EXPECT_EQ(color, c.color) << c.type;
  }
}

TEST_F(StudyCustomTest, LegendShowsNameParametersAndEachVisibleLineWithSixSignificantPlaces) {
  CTechnique* t = Add("T_LEGEND", "A:1234.5;\r\nB:0.25;\r\nC:1234567;\r\nD:-3.5;\r\nE:12345678;",
                      {{"N", "", 1, 100, 5}, {"M", "", 1, 100, 2}});
  StudyChart chart(Walk(6));
  // Only N is given. The legend shows the parameters of this map, so M with its default 2 does not
  // appear in "(7,)".
  auto& study = chart.Attach(Make(*chart.Series(), t, {{"N", "7"}}));
  study.SetStudyData();
  study.Style(3).lineType = 5;  // hidden: no legend entry
  int32_t x = 0;
  study.DrawLegend(chart.dc, 0, false, x, 0);
  // The decimals shrink as the whole part grows: 1234.5 gets two, 0.25 six and 1234567 none;
  // larger whole numbers are not shortened. D is left out with its name and value. A text of five
  // blanks closes the legend.
  EXPECT_EQ(AllTexts(chart.dc), "T_LEGEND  (7,)|A  1234.50  |B  0.250000  |C  1234567  |E  12345678  |     |");
  // x moves on by the width of the texts, the two blanks behind each value included, but not by
  // the closing five blanks.
  EXPECT_EQ(
      x, static_cast<int32_t>(std::string("T_LEGEND  (7,)A  1234.50  B  0.250000  C  1234567  E  12345678  ").size()) *
             chart.dc.charWidth);
}

TEST_F(StudyCustomTest, AStudyWithoutItsTechniqueShowsTheRemovalNoticeAndComputesNothing) {
  StudyChart chart(Walk(10));
  // Parameters without a technique are allowed: the map is kept even though there is nothing to
  // compute.
  auto& study = chart.Attach(Make(*chart.Series(), nullptr, {{"N", "3"}}));
  EXPECT_EQ(study.SetStudyDataCount(), 0);
  EXPECT_EQ(study.GetTitle(), "");
  study.Draw(chart.dc);
  const auto* notice = chart.dc.FindText(CStudyCustom::kRemovedText);
  ASSERT_NE(notice, nullptr);
  // The notice is centred across the plot by its own width; down the plot its y is simply the
  // middle.
  const int32_t width = static_cast<int32_t>(std::string(CStudyCustom::kRemovedText).size()) * chart.dc.charWidth;
  const CChartRect plot = chart.chart->GetPlotRect();
  EXPECT_EQ(notice->textPoint.x, (plot.left + plot.right) / 2 - width / 2);
  EXPECT_EQ(notice->textPoint.y, (plot.top + plot.bottom) / 2);
  int32_t x = 0;
  study.DrawLegend(chart.dc, 0, false, x, 0);
  EXPECT_EQ(x, 0);
  // The live calls reach a study without a technique as well and must leave its lines empty.
  study.AddBar(*chart.Series()->PeekBar(9), 10);
  study.UpdateLastBar();
  EXPECT_TRUE(study.GetValues(0).empty());
}

TEST_F(StudyCustomTest, ChartFileBlockKeepsNameAndParametersWithAndWithoutTheTechnique) {
  CTechnique* t = Add("T_FILE", "X:MA(CLOSE,N);", {{"N", "", 1, 100, 5}});
  auto series = Walk(10);
  // Z has an empty value and must still be stored, as a zero length, or the map read back would
  // differ.
  auto study = Make(*series, t, {{"N", "3"}, {"Z", ""}});
  const std::string block = StoreBlock(*study);
  // After the study block: the name, then the map (16-bit count, key,
  // value...).
  const std::string tail = Bytes({6, 'T', '_', 'F', 'I', 'L', 'E', 2, 0, 1, 'N', 1, '3', 1, 'Z', 0});
  ASSERT_GE(block.size(), tail.size());
  EXPECT_EQ(block.substr(block.size() - tail.size()), tail);

  auto loaded = RoundTrip(*study);
  // The block holds only the name; the pointer comes from looking that name up in the library.
  EXPECT_EQ(loaded->GetTechnique(), t);
  EXPECT_EQ(loaded->GetParams(), study->GetParams());
  // The series is not in the block, so a loaded study must be given one before it can compute.
  loaded->SetSeries(series.get());
  EXPECT_EQ(loaded->SetStudyDataCount(), 1);
  EXPECT_EQ(loaded->GetValues(0).front().bar, 2);  // N = 3 from the map, not the default 5

  // A name the library does not hold: no technique, the map and the name
  // kept for the next save.
  std::string missing = StoreBlock(*Make(*series, nullptr, {}));
  // A study that never had a technique is stored under "unknown" with an empty map: 1 + 7 + 2 = 10
  // bytes, cut off here to put another name and map in their place.
  missing.resize(missing.size() - Bytes({7, 'u', 'n', 'k', 'n', 'o', 'w', 'n', 0, 0}).size());
  missing += Bytes({7, 'T', '_', 'G', 'O', 'N', 'E', '!', 1, 0, 1, 'N', 1, '9'});
  CStudyCustom gone;
  EXPECT_EQ(LoadBlock(gone, missing), 0u);
  EXPECT_EQ(gone.GetTechnique(), nullptr);
  EXPECT_EQ(gone.GetParams(), (CFormulaInputMap{{"N", "9"}}));
  const std::string again = StoreBlock(gone);
  // 14 bytes: the name with its length is 8, the count 2 and the one entry 4.
  EXPECT_EQ(again.substr(again.size() - 14), Bytes({7, 'T', '_', 'G', 'O', 'N', 'E', '!', 1, 0, 1, 'N', 1, '9'}));

  // A truncated block changes nothing and is reported by the archive.
  CStudyCustom cut;
  // The cut removes just the last entry, so the name and N can still be read. The map must stay
  // empty all the same: nothing is taken over until the whole block has been read.
  EXPECT_THROW(LoadBlock(cut, block.substr(0, block.size() - 3)), CArchiveException);
  EXPECT_TRUE(cut.GetParams().empty());
}

TEST_F(StudyCustomTest, MoreThanTwelveOutputLinesShowTheFirstTwelve) {
  std::string formula;
  for (int i = 0; i < 14; ++i) formula += "L" + std::to_string(i) + ":CLOSE+" + std::to_string(i) + ";\r\n";
  // Stands behind the lines that find no room, to show that the limit on lines does not end the
  // reading of outputs.
  formula += "DRAWSHAPE(1,CLOSE,3);";
  auto series = Walk(8);
  auto study = Make(*series, Add("T_FOURTEEN", formula));
  EXPECT_EQ(study->SetStudyDataCount(), 12);
  EXPECT_EQ(study->GetLineNames().size(), 12u);
  EXPECT_EQ(study->GetLineNames().back(), "L11");
  EXPECT_NEAR(study->GetValues(11).back().value, series->GetLastBar()->GetClose() + 11, 1e-12);
  ASSERT_EQ(study->GetMarkLists().size(), 1u);
  // Eight bars fill positions 0 to 7, so the new one goes to 8. UpdateLastBar must then rewrite
  // that point and not add another, which keeps every size at 9.
  study->AddBar(*series->GetLastBar(), 8);
  study->UpdateLastBar();
  EXPECT_EQ(study->GetValues(11).size(), 9u);
  EXPECT_EQ(study->GetMarkLists()[0].size(), 9u);
}

TEST_F(StudyCustomTest, ValueRangeCoversNegativeStudiesHistogramsMarksAndSkipsNonFiniteValues) {
  struct Case {
    const char* formula;
    int lineType;
    double min, max;
  };
  // CLOSE*0 makes a constant that still has a value on every bar, so the expected limits are
  // exact.
  const Case cases[] = {
      // All below zero: the top is the study's own, not 0.
      {"X:-10-CLOSE*0;", 0, -10, -10},
      // A histogram stands on 0.
      {"X:-10-CLOSE*0;", 6, -10, 0},
      // Marks widen the range by their price.
      {"X:5+CLOSE*0;\r\nDRAWSHAPE(1,-2,1);", 0, -2, 5},
      // Values that are not finite make no point.
      {"X:LN(CLOSE-CLOSE);\r\nY:7+CLOSE*0;", 0, 7, 7},
  };
  for (const Case& c : cases) {
    StudyChart chart(Walk(6));
    auto& study = chart.Attach(Make(*chart.Series(), Add("T_RANGE", c.formula)));
    study.SetStudyData();
    // Set after the computation: the line type changes only the range, not the points.
    study.Style(0).lineType = c.lineType;
    for (int side = 0; side < 2; ++side) {
      // The limits start crossed over, so the first value replaces both. Starting at 0 would hide
      // a study that lies wholly below zero.
      chart.chart->SetMaxValue(side, std::numeric_limits<double>::lowest());
      chart.chart->SetMinValue(side, std::numeric_limits<double>::max());
    }
    study.SetScaleSide(11);
    study.CalcMinMax();
    EXPECT_EQ(chart.chart->GetMinValue(1), c.min) << c.formula;
    EXPECT_EQ(chart.chart->GetMaxValue(1), c.max) << c.formula;
    for (int line = 0; line < study.GetLineCount(); ++line)
      for (const CStudyValue& v : study.GetValues(line)) EXPECT_TRUE(std::isfinite(v.value)) << c.formula;
  }
}

TEST_F(StudyCustomTest, LiveBarsGiveWhatAFullComputationGives) {
  const std::vector<std::unique_ptr<CTechnique>> samples = MakeSampleTechniques();
  std::vector<CTechnique*> techniques;
  // Copies under a name of their own, held by the process's library, because the study here runs
  // techniques from there.
  for (const auto& s : samples) techniques.push_back(Add("LIVE_" + s->GetName(), s->GetFormula(), s->m_params));
  techniques.push_back(Add("T_LIVE_MARKS", "M:MA(CLOSE,3);\r\nDRAWSHAPE(CLOSE>M,M,4);\r\nDRAWTEXT(CLOSE<M,M,\"D\");"));
  auto bars = Walk(30);
  for (CTechnique* t : techniques) {
    SCOPED_TRACE(t->GetName());
    // Makes a new study for whatever series the check passes in, so the live and the full
    // computation share no state.
    const StudyMaker make = [t](CPriceSeries& series) -> std::unique_ptr<CStudy> {
      return Bound<CStudyCustom>(series, t, CFormulaInputMap{});
    };
    ExpectLiveBothWays(make, *bars, 2);
  }
  // The marks follow too, a list that had no mark yet included.
  CTechnique* marks = techniques.back();
  // Two bars are too few for MA(CLOSE,3), so the study starts without a mark and the lists must
  // fill from nothing.
  auto growing = CopyFirstBars(*bars, 2);
  auto live = Make(*growing, marks);
  live->SetStudyData();
  for (int32_t i = 2; i < bars->GetBarCount(); ++i) {
    // The study hears of the bar before the series holds it, so i is the position the bar is about
    // to take. UpdateLastBar follows once the series has grown; as the bar has not changed, it
    // must leave the result as it is.
    live->AddBar(*bars->PeekBar(i), i);
    growing->AddBar(std::make_unique<CPriceBar>(*bars->PeekBar(i)));
    live->UpdateLastBar();
  }
  // Computed in one go over the same grown series, so any difference comes from the live path.
  auto full = Make(*growing, marks);
  full->SetStudyData();
  ASSERT_EQ(live->GetMarkLists().size(), full->GetMarkLists().size());
  for (size_t list = 0; list < full->GetMarkLists().size(); ++list) {
    const CTechMarkList& a = live->GetMarkLists()[list];
    const CTechMarkList& b = full->GetMarkLists()[list];
    ASSERT_EQ(a.size(), b.size()) << list;
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].bar, b[i].bar);
      EXPECT_EQ(a[i].condition, b[i].condition);
      EXPECT_EQ(a[i].type, b[i].type);
      EXPECT_EQ(a[i].text, b[i].text);
      EXPECT_DOUBLE_EQ(a[i].price, b[i].price);
    }
  }
}

// Over a long walk with price gaps (one bar in 50 opens up to a fifth away),
// the lines and marks are the interpreter's records as they stand: every
// line output in order a line of its name, every text and shape output a
// mark list, each record at its own bar, and records without a value (the
// first bars of an average or a reference back) left out of the lines.
TEST_F(StudyCustomTest, LinesAndMarksAreTheInterpretersRecordsOverALongWalk) {
  CTechnique* t = Add("T_RECORDS",
                      "MID:MA(CLOSE,20);\r\nRATE:(CLOSE-REF(CLOSE,3))/REF(CLOSE,3)*100;\r\n"
                      "DRAWTEXT(CROSS(CLOSE,MID),LOW,\"X\");\r\nBAND:HHV(HIGH,N)-LLV(LOW,N);\r\n"
                      "DRAWSHAPE(CLOSE<MID,HIGH,3);",
                      {CTechParameter{"N", "", 2, 100, 14}});
  std::vector<Row> rows;
  // A fixed seed gives the same 20000 bars on every run.
  UnitLcg random(0x9E3779B9u);
  double close = 30.0;
  for (int i = 0; i < 20000; ++i) {
    double open = close;
    // A gap multiplies the open by 0.8 to 1.2. Opens and closes are held at 1 or more, so RATE
    // never divides by zero.
    if (random.Next() < 0.02) open = std::fmax(1.0, open * (0.8 + 0.4 * random.Next()));
    close = std::fmax(1.0, open + (random.Next() - 0.5));
    rows.push_back({open, std::fmax(open, close) + 0.2 * random.Next(), std::fmin(open, close) - 0.2 * random.Next(),
                    close, 1000.0 + i, 0});
  }
  auto series = MakeSeries(rows);
  const CFormulaInputMap params{{"N", "9"}};

  // Runs the formula a second time outside the study, with the same parameters, as the standard to
  // compare with. N is 9 from the map, not the default 14.
  CTechManager manager(t, &GetTechLibrary());
  manager.SetInputs(params);
  const CTechResult* records = manager.ComputeData(*series);
  ASSERT_NE(records, nullptr);
  auto study = Make(*series, t, params);
  const int lines = study->SetStudyDataCount();

  // Counted apart because the outputs are mixed: two lines, a text, a line, a shape. An output's
  // place among all outputs is not its line number.
  int line = 0;
  size_t list = 0;
  for (const auto& output : records->m_outputs) {
    SCOPED_TRACE(output->m_strName);
    // Kind 4 is a line and 5 a text; the rest here are shapes.
    if (output->m_nKind == 4) {
      ASSERT_LT(line, lines);
      EXPECT_EQ(study->GetLineNames()[static_cast<size_t>(line)], output->m_strName);
      const CStudyValueArray& got = study->GetValues(line++);
      size_t at = 0;
      for (size_t j = 0; j < output->Size(); ++j) {
        // `at` moves only on bars with a value, so it falls behind `j`: MID has none on its first
        // 19 bars, and its point 0 belongs to bar 19.
        if (output->NoValue(j) != 0) continue;
        ASSERT_LT(at, got.size()) << "bar " << j;
        EXPECT_EQ(got[at].bar, static_cast<int32_t>(j));
        // Exact, since the study must pass the number on unchanged; ASSERT stops at the first
        // difference instead of reporting thousands.
        ASSERT_EQ(got[at].value, output->Value(j)) << "bar " << j;
        ++at;
      }
      // The loop checks only the points it expects; this shows that the study has none beyond
      // them.
      EXPECT_EQ(at, got.size());
    } else {
      ASSERT_LT(list, study->GetMarkLists().size());
      const CTechMarkList& marks = study->GetMarkLists()[list++];
      size_t at = 0;
      for (size_t j = 0; j < output->Size(); ++j) {
        if (output->NoValue(j) != 0) continue;
        ASSERT_LT(at, marks.size()) << "bar " << j;
        const CTechMark& mark = marks[at++];
        EXPECT_EQ(mark.bar, static_cast<int32_t>(j));
        EXPECT_EQ(mark.condition, output->Condition(j) ? 1 : 0) << "bar " << j;
        ASSERT_EQ(mark.price, output->Value(j)) << "bar " << j;
        EXPECT_EQ(mark.type, output->m_nKind == 5 ? 0 : output->Shape(j));
        EXPECT_EQ(mark.text, output->m_nKind == 5 ? output->m_strText : std::string());
      }
      EXPECT_EQ(at, marks.size());
    }
  }
  // Three lines and two mark lists, every one of them filled.
  EXPECT_EQ(line, 3);
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(list, 2u);
  // MID is left with 20000 - 19 = 19981 points, well above the limit.
  for (int k = 0; k < lines; ++k) EXPECT_GT(study->GetValues(k).size(), 19000u) << k;
}

TEST_F(StudyCustomTest, TheFactoryMakesTheTypeForFilesAndCopies) {
  CTechnique* t = Add("T_COPY", "X:CLOSE*K;", {{"K", "", 1, 10, 2}});
  auto series = Walk(5);
  ASSERT_NE(FindStudyType(kStudyTypeUserFormula), nullptr);
  // What a file reader starts from: the right type, still without chart or series.
  std::unique_ptr<CStudy> empty = MakeEmptyStudy(kStudyTypeUserFormula);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetType(), kStudyTypeUserFormula);
  std::unique_ptr<CStudy> bound = MakeStudy(kStudyTypeUserFormula, 0, nullptr, series.get());
  ASSERT_NE(bound, nullptr);
  auto source = Make(*series, t, {{"K", "3"}});
  // The target has no technique of its own yet, so the technique and K = 3 can only come from the
  // source. With the default K the last value would be twice the close, not three times.
  ASSERT_TRUE(CopyStudy(*source, *bound));
  auto& copy = static_cast<CStudyCustom&>(*bound);
  EXPECT_EQ(copy.GetTechnique(), t);
  EXPECT_EQ(copy.GetParams(), source->GetParams());
  copy.SetSeries(series.get());
  copy.SetStudyData();
  EXPECT_NEAR(copy.GetValues(0).back().value, series->GetLastBar()->GetClose() * 3, 1e-12);
}

TEST_F(StudyCustomTest, ShapeMarksAreHitAndFoundByBar) {
  CTechnique* t = Add("T_HIT", "DRAWSHAPE(CLOSE>0,CLOSE,3);");
  StudyChart chart(Walk(8));
  auto& study = chart.Attach(Make(*chart.Series(), t));
  study.SetStudyData();
  // The condition holds on every bar, so bar and mark index are equal. A bar without a mark gives
  // 0, while -1 means there is no such list; a caller must not take 0 as proof that the bar was
  // found.
  EXPECT_EQ(study.FindMark(0, 5), 5);
  EXPECT_EQ(study.FindMark(0, 99), 0);
  EXPECT_EQ(study.FindMark(3, 5), -1);
  const int32_t x = chart.X(5);
  const int32_t y = chart.Y(chart.Series()->PeekBar(5)->GetClose());
  // The triangle stands on the price with a base from x - 5 to x + 5 and its top 10 higher, so 3
  // above the base is well inside.
  EXPECT_TRUE(study.HitTest({x, y - 3}, 5));  // inside the up triangle
  EXPECT_FALSE(study.HitTest({x + 30, y - 3}, 5));
}

// After the editor the chart re-points its studies through the library's
// face and commits: the old records are freed, and no study may still read
// them (the sanitizer run catches a study that does).
TEST(StudyCustomEdits, StudiesFollowAReplacementAndShowTheNoticeForADeletion) {
  testsupport::TempHome home;
  // The studies run their formulas with the process's built-in functions.
  if (GetTechLibrary().GetFunctionCount() == 0) GetTechLibrary().RegisterFunctions();
  // A library of its own keeps the edits and the deletion away from the techniques other tests
  // hold in the process's library.
  CTechLibrary library;
  library.RegisterFunctions();
  library.SetPath((home.Path() / "technique.dat").string());
  auto a = std::make_unique<CTechnique>("EDIT_A", "X:CLOSE;", "", "Test");
  auto b = std::make_unique<CTechnique>("EDIT_B", "Y:CLOSE*2;", "", "Test");
  // Kept because the studies and the edit records below are matched by these pointers, not by
  // name.
  CTechnique* oldA = a.get();
  CTechnique* oldB = b.get();
  ASSERT_TRUE(library.AddTechnique(a));
  ASSERT_TRUE(library.AddTechnique(b));
  CTechLibraryFace face(library);
  EXPECT_EQ(face.GetNames(), (std::vector<std::string>{"EDIT_A", "EDIT_B"}));
  EXPECT_FALSE(face.HasEditor()) << "no editor installed";

  StudyChart chart(Walk(6));
  auto& first = chart.Attach(Bound<CStudyCustom>(*chart.Series(), oldA, CFormulaInputMap{}));
  auto& second = chart.Attach(Bound<CStudyCustom>(*chart.Series(), oldB, CFormulaInputMap{}));
  first.SetStudyData();
  second.SetStudyData();

  // The edit goes into a copy, so the studies' old technique stays whole until they are moved
  // over.
  auto edited = std::make_unique<CTechnique>(*oldA);
  edited->m_strFormula = "X:CLOSE+100;";
  CTechnique* newA = edited.get();
  // release() hands the copy to the library, which pairs it with the old record; newA only looks
  // at it from then on.
  library.ApplyReplacements({{oldA, edited.release()}});
  library.RemoveTechnique(oldB);

  // Must run before ClearEditRecords: the lookups go by the old pointer, and that call frees what
  // it points to.
  for (CStudyCustom* study : {&first, &second}) {
    if (CTechnique* replacement = face.GetReplacement(study->GetTechnique())) {
      study->SetTechnique(replacement);
      // Without the flag EnsureStudyData below would keep the values of the old formula, since the
      // first computation is already done.
      study->SetNeedRecalc(true);
    } else if (face.IsDeleted(study->GetTechnique())) {
      // A null technique is what makes the study draw the removal notice.
      study->SetTechnique(nullptr);
    }
  }
  face.ClearEditRecords();
  // The lookup by name ignores case and gives the new record.
  EXPECT_EQ(face.FindTechnique("edit_a"), newA);
  EXPECT_EQ(face.FindTechnique("EDIT_B"), nullptr);

  first.EnsureStudyData();
  ASSERT_FALSE(first.GetValues(0).empty());
  EXPECT_NEAR(first.GetValues(0).back().value, chart.Series()->GetLastBar()->GetClose() + 100, 1e-12);
  EXPECT_EQ(first.GetTitle(), "EDIT_A");
  second.Draw(chart.dc);
  EXPECT_NE(chart.dc.FindText(CStudyCustom::kRemovedText), nullptr);
  EXPECT_EQ(second.SetStudyDataCount(), 0);
  // The deleted technique's name stays in the chart file.
  const std::string block = StoreBlock(second);
  // The study keeps the name itself, so it is still written after the technique and its pointer
  // are gone.
  EXPECT_NE(block.find("EDIT_B"), std::string::npos);
}

}  // namespace CV_TEST_NS
