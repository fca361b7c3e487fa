// The chart view's commands on the selected line, Gann or Raff tool: what
// the property pages are given, what their OK writes back (and into the
// kinds' defaults), the extend-right toggle with its check mark, and the
// commands with nothing fit selected.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "chart/chart_view_input.h"
#include "charttools/cv_line.h"
#include "charttools/line_tool_values.h"
#include "charttools/tool_geometry.h"
#include "charttools/trend_line.h"
#include "support/chart_host_fake.h"
#include "tool_fixture.h"

namespace CV_TEST_NS {

constexpr int kCmdLineColor = 33365;
constexpr int kCmdExtendRight = 33425;
constexpr int kCmdLineProperty = 33504;

// Sheets answered by a function of the test.
struct FakeSheets : CChartToolSheets {
  // A test that installs the sheets must set this before it sends a command: EditTool calls it
  // unconditionally, and an empty std::function throws. It returns true for a confirmed sheet and
  // false for a cancelled one.
  std::function<bool(CChartTool&, int)> answer;
  bool EditTool(CChartTool& tool, int command) override { return answer(tool, command); }
};

struct CommandFixture : toolstest::ToolFixture {
  // Holds the status texts in the order they were said. Tests clear it just before a command, so
  // that its size counts that command's messages alone.
  std::vector<std::string> said;
  // SetUp does not connect it to the view. A test does that through GetDrawingTools().sheets, and
  // the "not available" case depends on its being left out.
  FakeSheets sheets;
  void SetUp() override {
    // The base fixture is set up first, so the status hook assigned afterwards is the one in force
    // while the test runs.
    ToolFixture::SetUp();
    hosts.setStatusText = [this](int, const std::string& text) { said.push_back(text); };
  }
  // A wrong index or a tool of another class throws here and fails the test, instead of giving a
  // bad reference.
  CTrendLine& Line(size_t i) { return dynamic_cast<CTrendLine&>(*Lines().at(i)); }
  CChartToolList& CVLines() { return view.GetDrawingTools().cvLines[0]; }
  // Selects the tool under the point by a click on the drawn chart.
  void Select(CChartPoint p) {
    // The click is tested against a drawn chart, so drawing comes first; the second drawing shows
    // the chart with its new selection.
    Draw();
    Click(p);
    Draw();
  }
};

TEST(LineToolValues, PricesAreShownWithSixSignificantDigits) {
  // Digits are counted from the first one that is not zero: 0.000123456789 keeps 123457 after its
  // zeros, while 1234567 has seven whole digits and is rounded to 1234570. The sign does not
  // count, and short values come back unchanged.
  const struct {
    double in, out;
  } cases[] = {{12.3456789, 12.3457}, {0.000123456789, 0.000123457}, {1234567.0, 1234570.0}, {100, 100}, {-2.5, -2.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundSignificant(c.in), c.out) << c.in;
}

// Which options each kind's pages offer.
TEST_F(CommandFixture, EachKindsPagesOfferItsOwnOptions) {
  struct Case {
    int kind;
    // The expected values are written as "offered", but the page values hold hide flags, so the
    // checks below negate them. The first column is what LineColorPages returns, that is, whether
    // the kind has a parameter page.
    bool parameters, fill, extend, drawValue, end;
  };
  const std::vector<Case> cases = {
      {1, true, false, true, false, true},    {2, true, false, true, false, true},
      {3, false, false, false, false, false}, {4, true, false, false, true, false},
      {5, true, true, false, false, true},    {6, true, true, false, false, true},
      {7, true, true, false, false, true},    {8, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CTrendLine line(&view);
    line.SetKind(c.kind);
    line.SetPrice(0, 123.4567891);
    CLineStyleValues style;
    CLineParameterValues params;
    EXPECT_EQ(LineColorPages(line, style, params), c.parameters);
    EXPECT_EQ(style.fillShown, c.fill);
    // Kind 3 has no parameter page, so its remaining values are not looked at.
    if (!c.parameters) continue;
    EXPECT_EQ(!params.hideExtend, c.extend);
    EXPECT_EQ(!params.hideDrawValue, c.drawValue);
    EXPECT_EQ(!params.hideEnd, c.end);
    EXPECT_TRUE(params.hideAdjust);
    // The price given as 123.4567891 is shown with six significant digits, the same rounding as
    // RoundSignificant.
    EXPECT_DOUBLE_EQ(params.start, 123.457);
  }
  // The horizontal line's draw-value box is on with the default.
  AppSettings().m_bHorizontalDrawValue = 1;
  CTrendLine level(&view);
  level.SetKind(4);
  CLineStyleValues style;
  CLineParameterValues params;
  LineColorPages(level, style, params);
  // Nothing was set on the line itself, so the tick comes from the application setting written
  // above.
  EXPECT_TRUE(params.drawValue);
}

// 33365 on a selected rectangle: the sheet's answer becomes the tool's
// look and values and its kind's default; a horizontal line's draw-value
// choice becomes the default of new ones.
TEST_F(CommandFixture, TheColourCommandWritesThePagesIntoTheToolAndTheDefaults) {
  Make(6, {X(10), Y(140)}, {X(20), Y(100)});
  ASSERT_EQ(Lines().size(), 1u);
  CTrendLine& box = Line(0);
  // X(10) is the rectangle's left side, and 120 lies between its corner prices 140 and 100, so the
  // click lands on an edge and not inside the box.
  Select({X(10), Y(120)});
  ASSERT_EQ(view.GetSelectedObject(), &box);
  int asked = 0;
  view.GetDrawingTools().sheets = &sheets;
  sheets.answer = [&](CChartTool& tool, int command) {
    ++asked;
    EXPECT_EQ(command, kCmdLineColor);
    auto& line = dynamic_cast<CTrendLine&>(tool);
    CLineStyleValues style;
    CLineParameterValues params;
    // The pages are filled from the tool before they are changed, so that the fields the test
    // leaves alone carry the tool's own values back.
    EXPECT_TRUE(LineColorPages(line, style, params));
    style.color = 4;
    style.width = 3;
    style.style = 2;
    style.fill = true;
    style.fillColor = 9;
    params.start = 145;
    params.end = std::nan("");
    ApplyLineColorPages(line, style, &params);
    return true;
  };
  // Read before the command runs, so the check below compares with the price the tool really held
  // after placement and not with the nominal 100.
  const double lower = box.Price(1);
  EXPECT_TRUE(view.OnChartCommand(kCmdLineColor));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(box.GetColorIndex(), 4);
  EXPECT_EQ(box.GetWidth(), 3);
  EXPECT_EQ(box.GetStyleIndex(), 2);
  EXPECT_TRUE(box.GetFill());
  EXPECT_EQ(box.GetFillColorIndex(), 9);
  EXPECT_DOUBLE_EQ(box.Price(0), 145);
  EXPECT_DOUBLE_EQ(box.Price(1), lower) << "a value that is not a number leaves the price";
  const CAppSettings& s = AppSettings();
  EXPECT_EQ(s.m_drawingTools[kToolRectangle].dwColor, 4u);
  EXPECT_EQ(s.m_drawingTools[kToolRectangle].nWidth, 3);
  EXPECT_EQ(s.m_shapeFills[kShapeRectangle].bFill, 1u);
  EXPECT_EQ(s.m_shapeFills[kShapeRectangle].dwColor, 9u);

  // This line is in no list of the chart and no sheet is involved: the two page functions are
  // called directly, one to fill the values and one to write them back.
  CTrendLine level(&view);
  level.SetKind(4);
  CLineStyleValues style;
  CLineParameterValues params;
  LineColorPages(level, style, params);
  params.drawValue = true;
  ApplyLineColorPages(level, style, &params);
  EXPECT_TRUE(level.GetDrawValue());
  EXPECT_EQ(AppSettings().m_bHorizontalDrawValue, 1);
}

TEST_F(CommandFixture, ExtendRightTogglesTrendLinesAndTheChannelAndShowsItsCheck) {
  Make(1, {X(10), Y(140)}, {X(20), Y(100)});
  Make(3, {X(30), Y(140)}, {X(30), Y(100)});
  ASSERT_EQ(Lines().size(), 2u);
  // False leaves the command to another handler. The colour and property commands differ: with
  // nothing selected they return true and say why.
  EXPECT_FALSE(view.OnChartCommand(kCmdExtendRight)) << "nothing selected: not this handler's";
  Select({X(10), Y(140)});
  ASSERT_EQ(view.GetSelectedObject(), &Line(0));
  EXPECT_FALSE(view.IsChartCommandChecked(kCmdExtendRight));
  EXPECT_TRUE(view.OnChartCommand(kCmdExtendRight));
  EXPECT_TRUE(Line(0).GetExtendRight());
  EXPECT_TRUE(view.IsChartCommandChecked(kCmdExtendRight));
  Draw();
  // The extended line reaches the plot's right edge.
  const CChartRect plot = view.GetPanePlotRect(0);
  // The line was drawn only from X(10) to X(20). The point tested lies two units inside the plot's
  // right edge, at the height the line through both anchors has there, so it can be hit only if
  // the extension is part of the hit region.
  EXPECT_TRUE(Line(0).HitTestRegion({plot.right - 2, charttools::LineYAt(Line(0).P(0), Line(0).P(1), plot.right - 2)}));
  EXPECT_TRUE(view.OnChartCommand(kCmdExtendRight));
  EXPECT_FALSE(Line(0).GetExtendRight());

  // A vertical line has no extension and says so.
  view.Interaction().selected = &Line(1);
  said.clear();
  // The command counts as handled although nothing is toggled; the message is the only effect
  // checked.
  EXPECT_TRUE(view.OnChartCommand(kCmdExtendRight));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("no extension"), std::string::npos);

  // The Raff channel.
  Make(4, {X(5), Y(120)}, {X(25), Y(120)}, kToolFamilyCVLines);
  // The family argument sends the tool to the pane's cvLines list, so Lines(), and the indexes
  // used above, are not affected.
  ASSERT_EQ(CVLines().size(), 1u);
  auto& raff = dynamic_cast<CRaffLine&>(*CVLines()[0]);
  view.Interaction().selected = &raff;
  EXPECT_TRUE(view.OnChartCommand(kCmdExtendRight));
  EXPECT_TRUE(raff.GetExtendRight());
  EXPECT_TRUE(view.IsChartCommandChecked(kCmdExtendRight));
}

TEST_F(CommandFixture, ThePropertyCommandOfAGannToolSetsItsBoxAndTheRaffChannelItsExtension) {
  // Both points are the same, so the placement gives no box or rise to expect. The sheet below
  // therefore compares the page values with what the fan itself reports.
  Make(2, {X(10), Y(110)}, {X(10), Y(110)}, kToolFamilyCVLines);
  ASSERT_EQ(CVLines().size(), 1u);
  auto& fan = dynamic_cast<CGannLine&>(*CVLines()[0]);
  view.Interaction().selected = &fan;
  view.GetDrawingTools().sheets = &sheets;
  sheets.answer = [&](CChartTool& tool, int command) {
    EXPECT_EQ(command, kCmdLineProperty);
    auto& line = dynamic_cast<CCVLine&>(tool);
    CLineStyleValues style;
    CGannParameterValues params;
    LinePropertyPages(line, style, params);
    EXPECT_EQ(params.kind, 2);
    EXPECT_TRUE(params.hideExtend);
    EXPECT_EQ(params.run, fan.GetBox());
    EXPECT_DOUBLE_EQ(params.start, RoundSignificant(fan.Price(0)));
    // The page holds the second price as a rise over the first, not as a price. The difference is
    // taken first and rounded afterwards.
    EXPECT_DOUBLE_EQ(params.rise, RoundSignificant(fan.Price(1) - fan.Price(0)));
    style.color = 6;
    params.start = 112.5;
    params.rise = 1.25;
    params.run = -3;
    ApplyLinePropertyPages(line, style, params);
    return true;
  };
  // Kept from before the command, because the page moves the fan's price and box but must leave
  // its first bar in place.
  const int32_t anchor = fan.Bar(0);
  EXPECT_TRUE(view.OnChartCommand(kCmdLineProperty));
  EXPECT_DOUBLE_EQ(fan.Price(0), 112.5);
  // Start 112.5 plus rise 1.25 gives 113.75. The run of -3 likewise puts the second point three
  // bars before the anchor, so a negative box opens to the left.
  EXPECT_DOUBLE_EQ(fan.Price(1), 113.75);
  EXPECT_EQ(fan.GetBox(), -3);
  EXPECT_EQ(fan.Bar(0), anchor);
  EXPECT_EQ(fan.Bar(1), anchor - 3);
  EXPECT_EQ(fan.GetColorIndex(), 6);
  EXPECT_EQ(AppSettings().m_drawingTools[kToolGannFan].dwColor, 6u);

  CRaffLine raff(&view);
  CLineStyleValues style;
  CGannParameterValues params;
  LinePropertyPages(raff, style, params);
  // The class brings its kind with it: no SetKind was called. Both kinds share one set of page
  // values, and here the extend box is offered, unlike on the fan's page.
  EXPECT_EQ(params.kind, 4);
  EXPECT_FALSE(params.hideExtend);
  params.extend = true;
  ApplyLinePropertyPages(raff, style, params);
  EXPECT_TRUE(raff.GetExtendRight());
}

TEST_F(CommandFixture, TheCommandsSayWhenNoFitToolIsSelectedOrNoSheetIsThere) {
  Make(1, {X(10), Y(140)}, {X(20), Y(100)});
  struct Case {
    int command;
    bool selectLine;
    const char* says;
  };
  const std::vector<Case> cases = {
      {kCmdLineColor, false, "no line tool is selected"},
      {kCmdLineProperty, true, "no Gann or Raff tool is selected"},
      {kCmdLineColor, true, "not available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    // The selected tool is a trend line. It does not fit the property command, while it does fit
    // the colour command, which then fails only for want of a sheet.
    view.Interaction().selected = c.selectLine ? &Line(0) : nullptr;
    said.clear();
    EXPECT_TRUE(view.OnChartCommand(c.command));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];
  }
  // A sheet that was cancelled changes nothing and repaints nothing.
  view.Interaction().selected = &Line(0);
  // Connected only now, since the last case of the table needs the view to have no sheets.
  view.GetDrawingTools().sheets = &sheets;
  sheets.answer = [](CChartTool&, int) { return false; };
  const int32_t colour = Line(0).GetColorIndex();
  EXPECT_TRUE(view.OnChartCommand(kCmdLineColor));
  EXPECT_EQ(Line(0).GetColorIndex(), colour);
}

}  // namespace CV_TEST_NS
