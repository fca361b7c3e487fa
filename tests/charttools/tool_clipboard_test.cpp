// Copying a Gann or Raff tool through the clipboard: the record copied from
// one chart lands at the right-click point of another with its shape, and
// clipboard data that is not one sound record pastes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/chart_context_menu.h"
#include "chart/chart_view_input.h"
#include "chart/fake_tool_clipboard.h"
#include "charttools/cv_line.h"
#include "platform/archive.h"
#include "support/chart_host_fake.h"
#include "tool_fixture.h"

namespace CV_TEST_NS {

using toolstest::Hex;

// A Gann fan (kind 2) in pane 0 on bars 5 and 9, prices 110 and 112, box 4,
// 2023-03-06 and 2023-03-10.
const char* const kGannFan =
    "02000000 0000 05000000 09000000 0000000000805B40 0000000000005C40 00000000 01000000 17000000"
    " E7070000 03000000 06000000 00000000 00000000 00000000"
    " E7070000 03000000 0A000000 00000000 00000000 00000000"
    " 04000000";
// A Raff channel (kind 4) on bars 10 and 30.
const char* const kRaff =
    "04000000 0000 0A000000 1E000000 0000000000205940 000000000000D03F 02000000 01000000 05000000"
    " E7070000 03000000 0B000000 00000000 00000000 00000000"
    " E7070000 03000000 1F000000 00000000 00000000 00000000"
    " 000000000000F83F 00000000";

// A second chart of 40 daily candles, `skip` days later than the first.
struct OtherChart : toolstest::ToolChart {
  explicit OtherChart(int skip) { Build(toolstest::Bars(40, skip)); }
  CChartToolList& Tools() { return view.GetDrawingTools().cvLines[0]; }
};

struct ClipboardFixture : toolstest::ToolFixture {
  charttest::MapClipboard clipboard;
  std::vector<std::string> said;
  void SetUp() override {
    ToolFixture::SetUp();
    view.Interaction().clipboard = &clipboard;
    hosts.setStatusText = [this](int, const std::string& text) { said.push_back(text); };
  }
  CChartToolList& Tools(int pane = 0) { return view.GetDrawingTools().cvLines[static_cast<size_t>(pane)]; }
  // A right click at the point, then the command, as the menus run it.
  void RightClickAndRun(CChartPoint point, int command) {
    view.OnRButtonDown(0, point);
    ASSERT_TRUE(view.OnChartCommand(command));
  }
};

TEST_F(ClipboardFixture, AGannFanCopiedInOneChartLandsAtTheRightClickPointOfAnotherWithItsShape) {
  Make(2, {X(10), Y(110)}, {X(12), Y(115)}, kToolFamilyCVLines);
  ASSERT_EQ(Tools().size(), 1u);
  auto& original = dynamic_cast<CGannLine&>(*Tools()[0]);
  Draw();
  ASSERT_TRUE(original.Place());
  const int32_t run = original.P(1).x - original.P(0).x;
  const int32_t rise = original.P(0).y - original.P(1).y;

  // Copy from the tool's menu: its record under "GannLine".
  const CChartMenu menu = view.OnRButtonDown(0, original.P(0));
  ASSERT_EQ(menu.id, kChartMenuCVLine);
  ASSERT_TRUE(view.OnChartCommand(kMenuCmdEditCopy));
  ASSERT_EQ(clipboard.data.count("GannLine"), 1u);
  CArchive stored;
  original.Store(stored);
  EXPECT_EQ(clipboard.data["GannLine"], stored.GetBuffer());

  // Another chart, its bars five days later: the chart menu offers Paste
  // and the fan's anchor goes to the right-click point.
  OtherChart other(5);
  other.view.Interaction().clipboard = &clipboard;
  const CChartPoint at{other.X(20), other.Y(130)};
  const CChartMenu chart = other.view.OnRButtonDown(0, at);
  ASSERT_EQ(chart.id, kChartMenuChart);
  ASSERT_NE(chart.Find(kMenuCmdEditPaste), nullptr);
  ASSERT_TRUE(other.view.OnChartCommand(kMenuCmdEditPaste));
  ASSERT_EQ(other.Tools().size(), 1u);
  auto& pasted = dynamic_cast<CGannLine&>(*other.Tools()[0]);
  EXPECT_EQ(pasted.GetKind(), 2);
  EXPECT_EQ(pasted.Bar(0), 20);
  EXPECT_EQ(pasted.GetBox(), original.GetBox());
  EXPECT_NEAR(pasted.Price(0), 130, 0.5);
  ASSERT_TRUE(pasted.Place());
  EXPECT_NEAR(pasted.P(0).x, at.x, 1);
  EXPECT_NEAR(pasted.P(0).y, at.y, 1);
  EXPECT_NEAR(pasted.P(1).x - pasted.P(0).x, run, 1);
  EXPECT_NEAR(pasted.P(0).y - pasted.P(1).y, rise, 1);
  EXPECT_EQ(pasted.Key(0), other.view.GetBarTime(20));
  EXPECT_EQ(other.view.GetSelectedObject(), nullptr) << "a pasted tool is not selected";
}

TEST_F(ClipboardFixture, ARaffChannelPastesOnTheBarsUnderThePoint) {
  clipboard.data["RaffLine"] = Hex(kRaff);
  RightClickAndRun({X(15), Y(120)}, kMenuCmdEditPaste);
  ASSERT_EQ(Tools().size(), 1u);
  auto& raff = dynamic_cast<CRaffLine&>(*Tools()[0]);
  EXPECT_EQ(raff.Bar(0), 15);
  EXPECT_EQ(raff.Bar(1), 35);
  EXPECT_TRUE(raff.HasChannel());
}

TEST_F(ClipboardFixture, ClipboardDataThatIsNotOneSoundRecordPastesNothing) {
  std::string nan = Hex(kGannFan);
  nan.replace(14, 8, Hex("000000000000F87F"));
  std::string big = Hex(kGannFan);
  big.resize(1 << 20, '\0');
  struct Case {
    const char* what;
    const char* format;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"a record cut short", "GannLine", Hex(kGannFan).substr(0, 93)},
      {"a Raff record as a Gann tool", "GannLine", Hex(kRaff)},
      {"a Gann record as a Raff tool", "RaffLine", Hex(kGannFan)},
      {"1 MB", "GannLine", big},
      {"a price that is not a number", "GannLine", nan},
      {"bytes after the record", "GannLine", Hex(kGannFan) + "x"},
      {"nothing", "GannLine", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clipboard.data = {{c.format, c.bytes}};
    said.clear();
    RightClickAndRun({X(15), Y(120)}, kMenuCmdEditPaste);
    EXPECT_TRUE(Tools().empty());
    EXPECT_EQ(said.size(), 1u) << "the user is told";
  }
  // A sound record outside every pane goes nowhere.
  clipboard.data = {{"GannLine", Hex(kGannFan)}};
  RightClickAndRun({X(15), client.bottom - 1}, kMenuCmdEditPaste);
  for (int pane = 0; pane < kChartPanes; ++pane) EXPECT_TRUE(Tools(pane).empty());
  // Copy with nothing selected leaves the clipboard empty.
  RightClickAndRun({X(15), Y(120)}, kMenuCmdEditCopy);
  EXPECT_TRUE(clipboard.data.empty());
}

}  // namespace CV_TEST_NS
