/*
 * Checks how a monitor page's columns are chosen by moving captions between an available and a
 * chosen list. A small column source supplies captions, hides one position and turns codes into
 * fields, so expected lists can be read straight from the position numbers. The tests select lines
 * by index, press a button method, then compare both lists, the button states or the resulting
 * fields. Selections must come before the button call, and the indices refer to the lists as they
 * stand at that moment. Field numbers are read back through Columns after Ok.
 */
#include <gtest/gtest.h>

#include "pages/monitor/monitor_chooser.h"

namespace CV_TEST_NS {

using Texts = std::vector<std::string>;
using Fields = std::vector<uint16_t>;

// A catalogue "P0".."P9"; position 8 is not offered; position p is field
// 1000 + p. Field 162 carries the caption of position 3 ("P3"), as the
// limit columns carry other fields' captions.
struct TestColumns final : IMonitorColumnSource {
  bool IsOfferedPosition(int p) const override { return p != 8; }
  std::string ColumnTitle(uint16_t f) const override {
    return f == 162 ? std::string("P3") : "P" + std::to_string(f - 1000);
  }
  // Codes start at 128 for position 0, so position 4 is code 132 and gives field 1004.
  uint16_t FieldOfCode(uint16_t code) const override { return static_cast<uint16_t>(1000 + code - 128); }
};
const TestColumns kColumns;

// The catalogue keeps "P8" although it is not offered, because a caption's index is its position;
// leaving it out would shift "P9" to position 8.
CMonitorColumnChooser Make(Fields columns, bool warrant = false) {
  Texts catalogue;
  for (int p = 0; p < 10; ++p) catalogue.push_back("P" + std::to_string(p));
  return CMonitorColumnChooser(std::move(columns), catalogue, kColumns, warrant);
}

TEST(MonitorColumnChooser, OpeningFillsTheListsAndButtons) {
  struct Case {
    const char* name;
    Fields columns;
    Texts available;
    Texts chosen;
    // In the cases below the first two flags are on while the available list has lines, and the
    // third is on when that list is empty. Having chosen lines is not enough to turn on the last
    // three at opening.
    CMonitorColumnChooser::Buttons buttons;
  };
  const Case cases[] = {
      {"some columns",
       {1002, 1000},
       {"P1", "P3", "P4", "P5", "P6", "P7", "P9"},
       {"P2", "P0"},
       {true, true, false, false, false, false}},
      {"all offered columns",
       {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1009},
       {},
       {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P9"},
       {false, false, true, false, false, false}},
      {"a hidden column is shown",
       {1008},
       {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P9"},
       {"P8"},
       {true, true, false, false, false, false}},
  };
  for (const Case& c : cases) {
    CMonitorColumnChooser chooser = Make(c.columns);
    EXPECT_EQ(chooser.AvailableTexts(), c.available) << c.name;
    EXPECT_EQ(chooser.ChosenTexts(), c.chosen) << c.name;
    EXPECT_EQ(chooser.GetButtons(), c.buttons) << c.name;
  }
}

TEST(MonitorColumnChooser, ButtonsMoveLinesAsTheUserExpects) {
  struct Case {
    const char* name;
    std::function<void(CMonitorColumnChooser&)> steps;
    Texts available;
    Texts chosen;
  };
  const Case cases[] = {
      {"add two before a middle line: the second above the first",
       [](auto& c) {
         // The insertion index stays at 1 for both lines: P1 goes in before P2, then P3 goes in at
         // 1 again and pushes P1 down.
         c.SelectChosen({1});
         c.SelectAvailable({0, 1});
         c.Add();
       },
       {"P4", "P6", "P7", "P9"},
       {"P0", "P3", "P1", "P2", "P5"}},
      {"the last line selected appends",
       [](auto& c) {
         c.SelectChosen({2});
         c.SelectAvailable({0});
         c.Add();
       },
       {"P3", "P4", "P6", "P7", "P9"},
       {"P0", "P2", "P5", "P1"}},
      {"remove puts the caption at the end of the available list",
       [](auto& c) {
         c.SelectChosen({0});
         c.Remove();
       },
       {"P1", "P3", "P4", "P6", "P7", "P9", "P0"},
       {"P2", "P5"}},
      {"reset returns every line",
       [](auto& c) { c.Reset(); },
       {"P1", "P3", "P4", "P6", "P7", "P9", "P0", "P2", "P5"},
       {}},
      {"add all appends in order",
       [](auto& c) { c.AddAll(); },
       {},
       {"P0", "P2", "P5", "P1", "P3", "P4", "P6", "P7", "P9"}},
      {"up and down move one line",
       [](auto& c) {
         // The selection travels with the moved line, so P5 goes from index 2 to 1 to 0 and then
         // back to 1 without being selected again.
         c.SelectChosen({2});
         c.Up();
         c.Up();
         c.Down();
       },
       {"P1", "P3", "P4", "P6", "P7", "P9"},
       {"P0", "P5", "P2"}},
      {"double clicks move the first selected line",
       [](auto& c) {
         // Indices 2 and 3 are P4 and P6, but just P4 moves. With no chosen line selected it is
         // appended, and P0 later leaves from the front.
         c.SelectAvailable({2, 3});
         c.DoubleClickAvailable();
         c.SelectChosen({0, 1});
         c.DoubleClickChosen();
       },
       {"P1", "P3", "P6", "P7", "P9", "P0"},
       {"P2", "P5", "P4"}},
  };
  for (const Case& c : cases) {
    // Each case starts afresh with P0, P2, P5 chosen and P1, P3, P4, P6, P7, P9 available; the
    // indices in the steps count from there.
    CMonitorColumnChooser chooser = Make({1000, 1002, 1005});
    c.steps(chooser);
    EXPECT_EQ(chooser.AvailableTexts(), c.available) << c.name;
    EXPECT_EQ(chooser.ChosenTexts(), c.chosen) << c.name;
  }
}

// Up and Down need exactly one selected line with room to move. With several lines selected the
// last one sets the insertion index, so {0, 1} gives 1, while the list's final line or no
// selection means append.
TEST(MonitorColumnChooser, SelectionDecidesUpDownAndTheInsertionIndex) {
  CMonitorColumnChooser c = Make({1000, 1002, 1005});
  c.SelectChosen({0});
  EXPECT_FALSE(c.GetButtons().up);
  EXPECT_TRUE(c.GetButtons().down);
  EXPECT_EQ(c.InsertionIndex(), 0);
  c.SelectChosen({2});
  EXPECT_TRUE(c.GetButtons().up);
  EXPECT_FALSE(c.GetButtons().down);
  EXPECT_EQ(c.InsertionIndex(), CMonitorColumnChooser::kAppend);
  c.SelectChosen({0, 1});
  EXPECT_FALSE(c.GetButtons().up || c.GetButtons().down);
  EXPECT_EQ(c.InsertionIndex(), 1);
  c.SelectChosen({});
  EXPECT_EQ(c.InsertionIndex(), CMonitorColumnChooser::kAppend);
  // Emptying the chosen list turns Remove and Reset off.
  c.SelectChosen({0, 1, 2});
  c.Remove();
  EXPECT_FALSE(c.GetButtons().remove || c.GetButtons().reset);
  EXPECT_TRUE(c.GetButtons().addAll);
}

TEST(MonitorColumnChooser, OkKeepsThePagesOwnFieldsAndMapsAddedLines) {
  // 162 shows "P3" but stays 162; an added "P4" maps to its position.
  CMonitorColumnChooser c = Make({162, 1001});
  // "P3" is on the page already: the available list skips it.
  ASSERT_EQ(c.AvailableTexts()[2], "P4");
  // No chosen line is selected, so P4 lands after the page's own two columns.
  c.SelectAvailable({2});
  c.Add();
  std::string message;
  ASSERT_TRUE(c.Ok(&message));
  EXPECT_EQ(c.Columns(), (Fields{162, 1001, 1004}));
}

TEST(MonitorColumnChooser, HiddenColumnsStayUntilRemovedAndThenAreGone) {
  CMonitorColumnChooser c = Make({1008, 1001});
  ASSERT_TRUE(c.Ok(nullptr));
  EXPECT_EQ(c.Columns(), (Fields{1008, 1001}));
  // Removing P8 frees its place in the chosen list, but its caption is not put back among the
  // available ones because its position is not offered.
  c.SelectChosen({0});
  c.Remove();
  EXPECT_EQ(c.AvailableTexts().back(), "P9") << "P8 does not come back";
  ASSERT_TRUE(c.Ok(nullptr));
  EXPECT_EQ(c.Columns(), (Fields{1001}));
}

TEST(MonitorColumnChooser, AWarrantPageNeedsItsStrikeColumn) {
  struct WarrantColumns final : IMonitorColumnSource {
    bool IsOfferedPosition(int) const override { return true; }
    std::string ColumnTitle(uint16_t f) const override {
      return f == 213 ? std::string("Strike") : f == 147 ? "Volume" : "Name";
    }
    // Catalogue position 0 is code 128, so a "Strike" line added back must turn into field 213
    // again for Ok to accept the list.
    uint16_t FieldOfCode(uint16_t code) const override {
      return static_cast<uint16_t>(code == 128 ? 213 : code == 129 ? 147 : 142);
    }
  } columns;
  CMonitorColumnChooser c({213, 147}, {"Strike", "Volume", "Name"}, columns, true);
  c.SelectChosen({0});
  c.Remove();
  std::string message;
  EXPECT_FALSE(c.Ok(&message));
  EXPECT_EQ(message, "The Warrant Strike is necessary in warrant page!");
  EXPECT_EQ(c.Columns(), (Fields{147})) << "the list is already the new one";
  // Strike back from the available list (by its catalogue position): OK closes.
  c.SelectAvailable({1});
  ASSERT_EQ(c.AvailableTexts()[1], "Strike");
  c.Add();
  EXPECT_TRUE(c.Ok(&message));
  EXPECT_EQ(c.Columns(), (Fields{147, 213}));
}

}  // namespace CV_TEST_NS
