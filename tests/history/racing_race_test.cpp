// Race data: the rows of two selected horses in the race's pair matrix, the
// estimates from the next race and from the "JCWOTN%d" values, differences,
// and the names of the selections.
#include <gtest/gtest.h>

#include "history/racing/horse_race_data.h"
#include "racing_fixture.h"

namespace racingtest {
namespace CV_TEST_NS {

// Drives the data of race 3, with race 4 as its next race, by sending feed records into the
// fixture's items and reading what logging gadgets receive. Selection records choose which 14-cell
// row of the pair matrix is shown, and an amount record has to arrive before cells appear. Gadgets
// made by Show share the id 1 and differ by their number, which picks the cell, estimate,
// difference or name. The race data is reset before the base teardown, so it does not outlive what
// the base fixture set up.
class RaceDataTest : public RacingFixture {
 protected:
  void SetUp() override {
    RacingFixture::SetUp();
    AddMeeting(3, 4);
    race = std::make_unique<CHorseRaceData>(0);
    race->SetLanguageSource([this] { return language; });
  }
  void TearDown() override {
    race.reset();
    RacingFixture::TearDown();
  }
  std::shared_ptr<GadgetLog> Show(int number) {
    auto log = std::make_shared<GadgetLog>();
    race->Watch("R3A", number, MakeGadget(1, log, number));
    return log;
  }
  static int32_t Name(int selection, bool english) { return RaceItem(3) + 19 + 4 * selection + (english ? 1 : 0); }

  int language = 1;
  std::unique_ptr<CHorseRaceData> race;
};

TEST_F(RaceDataTest, MatrixValueEstimateAndDifference) {
  auto value = Show(101);
  auto next = Show(165);
  auto diff = Show(225);
  SendRecord(RaceItem(3) + 564, "$1,000");   // T
  SendRecord(RaceItem(3) + 111, "3");        // I0 = 3
  SendRecord(RaceItem(3) + 568 + 4, "2.5");  // y = H[3][2]
  // A matrix offset is (row - 1) * 14 + column, here 2 * 14 + 2 = 30.
  SendRecord(MatrixItem(3) + 30, "1.2");     // row 3, column 2
  ASSERT_FALSE(value->calls.empty());
  EXPECT_EQ(value->calls.back().text, "1.2");
  EXPECT_TRUE(next->calls.empty());
  SendRecord(RaceItem(4) + 568 + 2, "4.0");  // H[4][1], through the next-race subscription
  // The estimate is 4.0 × 2.5 × 0.1 = 1.0 and the difference 1.2 / 1.0 - 1 = 20.0%. Neither gadget
  // gets a text until the next race's value is in.
  EXPECT_EQ(next->Texts(), std::vector<std::string>{"1.0"});
  EXPECT_EQ(diff->Texts(), std::vector<std::string>{"20.0%"});
  EXPECT_EQ(next->calls[0].kind, 2);
}

TEST_F(RaceDataTest, ZeroEstimatesAndValuesShowScr) {
  auto value = Show(101);
  auto win = Show(151);
  auto winDiff = Show(211);
  SendRecord(RaceItem(3) + 564, "1000");
  SendRecord(RaceItem(3) + 111, "3");
  SendRecord(RaceItem(3) + 568 + 4, "2.5");
  SendRecord(MatrixItem(3) + 30, "1.2");
  SendRecord(WinItem(3) + 1, "0");  // W[3][1]: a per-horse value of 0
  EXPECT_EQ(win->Texts(), std::vector<std::string>{"SCR"});
  EXPECT_EQ(winDiff->Texts(), std::vector<std::string>{"SCR"});
  // Not exactly 0, but small enough that the cell's own text must be SCR as well.
  SendRecord(MatrixItem(3) + 30, "0.000001");
  EXPECT_EQ(value->calls.back().text, "SCR");
  SendRecord(WinItem(3) + 1, "8.0");  // 8 × 2.5 × 0.1 = 2
  EXPECT_EQ(win->calls.back().text, "2.0");
  // The difference still works with the tiny value: (0.000001 - 2.0) / 2.0 rounds to -100.0%.
  EXPECT_EQ(winDiff->calls.back().text, "-100.0%");
}

TEST_F(RaceDataTest, TheAmountGatesAndTheFirstSelectionRecomputesAllCells) {
  auto row = Show(100);
  auto win = Show(150);
  EXPECT_TRUE(row->calls.empty());
  // Cells that arrive before the amount are stored without a push; they come out once both the
  // amount and a selection are known.
  for (int c = 0; c < 14; ++c) SendRecord(MatrixItem(3) + 14 + c + 1, std::to_string(c + 1));  // row 2
  SendRecord(RaceItem(3) + 564, "$5,000");
  EXPECT_TRUE(row->calls.empty()) << "no selection yet";
  SendRecord(RaceItem(3) + 111, "2");
  ASSERT_EQ(row->calls.size(), 1u);
  EXPECT_EQ(row->calls[0].text, "1.0");
  EXPECT_EQ(row->calls[0].kind, 2);
  // Neither the per-horse value nor y has been sent, so there is no estimate to push.
  EXPECT_TRUE(win->calls.empty());
  // A later gadget on the matrix rows pushes every cell at once, kind 0.
  auto row13 = Show(113);
  ASSERT_EQ(row13->calls.size(), 1u);
  EXPECT_EQ(row13->calls[0].text, "14.0");
  EXPECT_EQ(row13->calls[0].kind, 0);
  // The second selection's row.
  auto second = Show(114);
  SendRecord(MatrixItem(3) + 5 * 14 + 1, "7.5");  // row 6, column 1
  // Row 6 was filled before it was selected, so the selection has to bring out the stored cell.
  SendRecord(RaceItem(3) + 116, "6");
  ASSERT_FALSE(second->calls.empty());
  EXPECT_EQ(second->calls.back().text, "7.5");
}

TEST_F(RaceDataTest, SelectionsOutsideOneToFourteenAreIgnored) {
  auto row = Show(100);
  SendRecord(RaceItem(3) + 564, "100");
  SendRecord(RaceItem(3) + 111, "2");
  EXPECT_TRUE(IsRecordWatched(Name(2, true)));
  // Used unchecked, 0 would lead to name item 19 + 1 and 15 to 19 + 61. A bad number must also
  // leave the old selection and its name subscription in place.
  for (const char* bad : {"0", "15", "-3", "x"}) {
    SendRecord(RaceItem(3) + 111, bad);
    EXPECT_TRUE(IsRecordWatched(Name(2, true))) << bad;
  }
  // No item below the names is reached through a bad selection.
  EXPECT_FALSE(IsRecordWatched(RaceItem(3) + 19 + 1));
  EXPECT_FALSE(IsRecordWatched(RaceItem(3) + 19 + 4 * 15 + 1));
  SendRecord(MatrixItem(3) + 15, "3.0");  // row 2 still selected
  EXPECT_EQ(row->calls.back().text, "3.0");
}

TEST_F(RaceDataTest, NamesAreSubscribedOncePerSelectionAndReleasedOnChange) {
  auto name0 = Show(206);
  SendRecord(RaceItem(3) + 111, "2");
  EXPECT_EQ(RecordWatchers(Name(2, true)), 1);
  SendRecord(RaceItem(3) + 111, "2");
  EXPECT_EQ(RecordWatchers(Name(2, true)), 1) << "the same selection again";
  SendRecord(Name(2, true), "GOLDEN ARROW");
  // The name is cut to eight characters.
  EXPECT_EQ(name0->Texts(), std::vector<std::string>{"GOLDEN A"});
  SendRecord(RaceItem(3) + 111, "5");
  EXPECT_EQ(RecordWatchers(Name(2, true)), 0);
  EXPECT_EQ(RecordWatchers(Name(5, true)), 1);
  // The other language's record.
  language = 2;
  // The language is asked for again when the selection changes, so 7 now leads to offset 19 + 28 =
  // 47 instead of 48.
  SendRecord(RaceItem(3) + 111, "7");
  EXPECT_EQ(RecordWatchers(Name(7, false)), 1);
  EXPECT_EQ(RecordWatchers(Name(5, true)), 0);
}

// Variant 1 takes its selections from items 118 and 486, variant 0 from 111 and 116, so two
// objects on the same race do not follow each other's choice.
TEST_F(RaceDataTest, VariantsReadTheirOwnSelectionRecords) {
  auto other = std::make_unique<CHorseRaceData>(1);
  other->Watch("R3A", 100, MakeGadget(9, std::make_shared<GadgetLog>()));
  EXPECT_TRUE(IsRecordWatched(RaceItem(3) + 118));
  EXPECT_TRUE(IsRecordWatched(RaceItem(3) + 486));
  EXPECT_FALSE(IsRecordWatched(RaceItem(3) + 111));
  Show(100);
  EXPECT_TRUE(IsRecordWatched(RaceItem(3) + 111));
  EXPECT_TRUE(IsRecordWatched(RaceItem(3) + 116));
}

TEST_F(RaceDataTest, ReleaseKeepsTheValues) {
  Show(101);
  SendRecord(RaceItem(3) + 564, "1000");
  SendRecord(RaceItem(3) + 111, "3");
  SendRecord(MatrixItem(3) + 30, "1.2");
  // The probe matches the registered gadget by id and number. It was the only gadget, so every
  // item subscription must go with it.
  race->Unwatch("R3A", 101, Probe(1, 101));
  EXPECT_EQ(race->GetItemSubscriptionCount(), 0);
  EXPECT_EQ(table->GetAttachCount(CQuoteItemTable::kRecordArray), 0);
  // Nothing is sent after the release, so this text can only come from the stored amount,
  // selection and cell.
  auto again = Show(101);
  ASSERT_FALSE(again->calls.empty());
  EXPECT_EQ(again->calls.back().text, "1.2");
  EXPECT_EQ(again->calls.back().kind, 0);
}

}  // namespace CV_TEST_NS
}  // namespace racingtest
