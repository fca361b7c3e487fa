// Derived market-depth fields: level lists of queue counts and volumes,
// per-level prices and volumes, and the per-level depth texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "derived_fixture.h"

namespace CV_TEST_NS {

// The empty depth text: volume(count)   volume(count).
const std::string kEmptyDepth = "    (   )       (   )    ";

// The ids used below fall into groups. 156 and 157 are the bid and ask count lists, 158 and 159
// the bid and ask volume lists, 164 to 168 the depth texts of levels 1 to 5, and 286 the depth
// text of level 10. A depth text has the bid side on the left and the ask side on the right.
class DerivedDepthTest : public storetest::DerivedFixture {};

// Counts separators plus one, so empty levels count too: "11/////////" has nine slashes and gives
// 10. An empty string gives 1, not 0.
int CountValues(const std::string& list) {
  int n = 1;
  for (char c : list) n += c == '/';
  return n;
}

// ---------------------------------------------------------------------------
// Level-1 volumes.

TEST_F(DerivedDepthTest, LevelOneVolumesStartTheirList) {
  AddSymbol("0001", "!@|");
  Watch("0001", {151, 152, 149});
  Feed("0001", '!', "500");
  EXPECT_EQ(Text("0001", 151), "500");
  EXPECT_EQ(Text("0001", 158), "500/////////");
  // The leading blank and the comma are dropped before the value is stored, so both 152 and the
  // list hold 1200.
  Feed("0001", '@', " 1,200");
  EXPECT_EQ(Text("0001", 152), "1200");
  EXPECT_EQ(Text("0001", 159), "1200/////////");
  // One pair sets four fields: its own two, 149 and 150, and the level-1 volumes 151 and 152,
  // replacing the 500 and 1200 fed singly.
  Feed("0001", '|', "700/800");
  EXPECT_EQ(Text("0001", 149), "700");
  EXPECT_EQ(Text("0001", 150), "800");
  EXPECT_EQ(Text("0001", 151), "700");
  EXPECT_EQ(Text("0001", 152), "800");
}

// ---------------------------------------------------------------------------
// Volumes of levels 1 to 3 and 4 to 10.

TEST_F(DerivedDepthTest, FirstThreeAndDeepVolumesShareTheList) {
  AddSymbol("0700", "([", 1);
  Watch("0700", {158, 164, 165, 166, 167, 286});
  // These seven values are levels 4 to 10. Levels 1 to 3 have not arrived yet, so the list starts
  // with three empty places, which keep 4K at the fourth.
  Feed("0700", '[', "4/5/6/7/8/9/10");
  EXPECT_EQ(Text("0700", 158), "///4K/5K/6K/7K/8K/9K/10K");
  EXPECT_EQ(Text("0700", 203), "4K");
  EXPECT_EQ(Text("0700", 205), "5K");
  // Deep volumes are always in thousands.
  EXPECT_EQ(Text("0700", 167), "  4K(   )       (   )    ");
  EXPECT_EQ(Text("0700", 286), " 10K(   )       (   )    ");

  // Levels 1 to 3 are filled in front of the deep volumes, which must survive the update. The list
  // shows 1000 as 1.0M, while the depth text 164 keeps it as 1000.
  Feed("0700", '(', "1000/2000/3000");
  EXPECT_EQ(Text("0700", 158), "1.0M/2.0M/3.0M/4K/5K/6K/7K/8K/9K/10K");
  EXPECT_EQ(Text("0700", 151), "1.0M");
  EXPECT_EQ(Text("0700", 199), "2.0M");
  EXPECT_EQ(Text("0700", 201), "3.0M");
  // Market 1 sends levels 1 to 3 in units.
  EXPECT_EQ(Text("0700", 164), "1000(   )       (   )    ");
  EXPECT_EQ(Text("0700", 165), "2000(   )       (   )    ");
  EXPECT_EQ(Text("0700", 166), "3000(   )       (   )    ");

  // A shorter text leaves the missing levels empty.
  Feed("0700", '[', "40");
  EXPECT_EQ(Text("0700", 158), "1.0M/2.0M/3.0M/40K//////");
  // The 10K shown before must be cleared, not left standing, once the shorter text no longer has a
  // level 10.
  EXPECT_EQ(Text("0700", 286), kEmptyDepth);
}

TEST_F(DerivedDepthTest, AskVolumesFillTheAskColumn) {
  AddSymbol("0005", ")]", 3);
  Watch("0005", {159, 164, 168});
  Feed("0005", ')', "1000/2.5/0.5");
  // Market 3 sends levels 1 to 3 in thousands.
  EXPECT_EQ(Text("0005", 159), "1.0M/2.5K/500///////");
  EXPECT_EQ(Text("0005", 152), "1.0M");
  EXPECT_EQ(Text("0005", 200), "2.5K");
  EXPECT_EQ(Text("0005", 202), "500");
  EXPECT_EQ(Text("0005", 164), "    (   )   1.0M(   )    ");
  // A zero volume becomes an empty place instead of "0K", and level 5 still lands in fifth
  // position. Levels 1 to 3 keep their values.
  Feed("0005", ']', "0/12");
  EXPECT_EQ(Text("0005", 159), "1.0M/2.5K/500//12K/////");
  EXPECT_EQ(Text("0005", 204), "");
  EXPECT_EQ(Text("0005", 206), "12K");
  EXPECT_EQ(Text("0005", 168), "    (   )    12K(   )    ");
}

// ---------------------------------------------------------------------------
// Queue counts.

TEST_F(DerivedDepthTest, QueueCountsOfAllLevels) {
  AddSymbol("0388", "AB<CD>");
  Watch("0388", {156, 157});
  Feed("0388", 'A', "11");
  // No depth text is made for a count while nobody watches it.
  EXPECT_FALSE(Exists("0388", 164));
  EXPECT_EQ(Text("0388", 156), "11/////////");
  Feed("0388", 'B', "12");
  EXPECT_EQ(Text("0388", 156), "11/12////////");
  Feed("0388", '<', "3/4/5/6/7/8/9/10");
  EXPECT_EQ(Text("0388", 156), "11/12/3/4/5/6/7/8/9/10");
  // A new '<' text replaces levels 3 to 10 as a whole: 5 to 10 become empty, while levels 1 and 2,
  // which come from 'A' and 'B', stay.
  Feed("0388", '<', "30/40");
  EXPECT_EQ(Text("0388", 156), "11/12/30/40//////");
  EXPECT_EQ(CountValues(Text("0388", 156)), 10);
  Feed("0388", 'C', "21");
  Feed("0388", 'D', "22");
  // Blanks separate the values as well as slashes do.
  Feed("0388", '>', "23 24 25");
  EXPECT_EQ(Text("0388", 157), "21/22/23/24/25/////");

  Watch("0388", {164, 166, 286});
  Feed("0388", 'A', "15");
  Feed("0388", 'C', "1234");
  // Counts are right-aligned to three characters. The fourth digit of 1234 takes one of the blanks
  // behind the bracket, so the text stays 25 characters long.
  EXPECT_EQ(Text("0388", 164), "    ( 15)       (1234)   ");
  Feed("0388", '<', "3/4/5/6/7/8/9/10");
  // Only '<' was fed again; the ask count 23 comes from the '>' text received earlier.
  EXPECT_EQ(Text("0388", 166), "    (  3)       ( 23)    ");
  EXPECT_EQ(Text("0388", 286), "    ( 10)       (   )    ");
}

TEST_F(DerivedDepthTest, FiveValueQueueLists) {
  AddSymbol("0011", "U<>");
  Watch("0011", {156});
  Feed("0011", '<', "3/4/5/6/7/8/9/10");
  ASSERT_EQ(Text("0011", 156), "//3/4/5/6/7/8/9/10");
  // 'U' carries the level-1 counts of both sides. It also cuts the list to five values: levels 6
  // to 10 go, level 2 stays empty and 3/4/5 are kept.
  Feed("0011", 'U', "21/22");
  EXPECT_EQ(Text("0011", 156), "21//3/4/5");
  // 157 is not watched: the pair leaves it alone.
  EXPECT_FALSE(Exists("0011", 157));
  Watch("0011", {157});
  Feed("0011", 'U', "31 32");
  EXPECT_EQ(Text("0011", 156), "31//3/4/5");
  EXPECT_EQ(Text("0011", 157), "32////");

  AddSymbol("0012", "{}");
  // Only the feed items are watched at first, so the first '{' value has no list to go to and must
  // not make one. The same text fed again after 156 is watched does fill it.
  Watch("0012", {'{', '}'});
  Feed("0012", '{', "1/2");
  EXPECT_FALSE(Exists("0012", 156));
  Watch("0012", {156, 157});
  Feed("0012", '{', "1/2");
  Feed("0012", '}', "3/4");
  EXPECT_EQ(Text("0012", 156), "1/2///");
  EXPECT_EQ(Text("0012", 157), "3/4///");
}

// ---------------------------------------------------------------------------
// Prices and volumes of levels 2 to 5.

TEST_F(DerivedDepthTest, LevelPricesShowInCountColumnsWithoutQueueFeed) {
  AddSymbol("0016", "abcdefgh");
  Watch("0016", {165, 166, 167, 168, 191, 198});
  const char* prices[] = {"12.3", "12.45", "12.2", "12.5", "12.1", "12.55", "12.0", "120.625"};
  // Characters 'a' to 'h' map in order to 191 to 198, alternating bid and ask from level 2 to
  // level 5, so 'a' and 'b' together make up the depth text 165.
  for (int k = 0; k < 8; ++k) Feed("0016", static_cast<char>('a' + k), prices[k]);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(Text("0016", 191 + k), prices[k]);
  EXPECT_EQ(Text("0016", 165), "    (12.3)      (12.45)  ");
  EXPECT_EQ(Text("0016", 166), "    (12.2)      (12.5)   ");
  EXPECT_EQ(Text("0016", 167), "    (12.1)      (12.55)  ");
  // Count columns show at most six characters of a price.
  EXPECT_EQ(Text("0016", 168), "    (12.0)      (120.62) ");
}

TEST_F(DerivedDepthTest, LevelPricesWithQueueFeedLeaveDepthAlone) {
  AddSymbol("0017", "ab<");
  // Nobody watches 165 here, so the check below is that the two prices do not make its item
  // themselves.
  Watch("0017", {191, 192, '<'});
  Feed("0017", 'a', "12.3");
  Feed("0017", 'b', "12.4");
  EXPECT_EQ(Text("0017", 191), "12.3");
  EXPECT_EQ(Text("0017", 192), "12.4");
  EXPECT_FALSE(Exists("0017", 165));
}

TEST_F(DerivedDepthTest, LevelVolumesAreStoredAsReceived) {
  AddSymbol("0019", "ijklmnop");
  Watch("0019", {199, 200, 201, 202, 203, 204, 205, 206});
  Feed("0019", 'i', "100");
  // Level 5 is fed before levels 3 and 4 to show that each value goes to its own place: the gaps
  // stay empty until 'k' and 'm' fill them. Unlike the '(' and '[' volumes, these get no K or M.
  Feed("0019", 'o', "1,500");
  Feed("0019", 'j', "200");
  Feed("0019", 'p', "600");
  EXPECT_EQ(Text("0019", 199), "100");
  EXPECT_EQ(Text("0019", 205), "1500");
  EXPECT_EQ(Text("0019", 158), "/100///1500/////");
  EXPECT_EQ(Text("0019", 159), "/200///600/////");
  Feed("0019", 'k', "300");
  Feed("0019", 'm', "400");
  EXPECT_EQ(Text("0019", 158), "/100/300/400/1500/////");
}

// ---------------------------------------------------------------------------
// Bad values.

TEST_F(DerivedDepthTest, SeparatorInsideAValueDoesNotShiftTheLevels) {
  AddSymbol("0020", "!i");
  Watch("0020", {151, 199});
  // Level 2 is fed first, so that a spill from the level-1 text would overwrite its 200 with 999.
  // Field 151 keeps the whole text, but the list takes just its first value.
  Feed("0020", 'i', "200");
  Feed("0020", '!', "100/999/999");
  EXPECT_EQ(Text("0020", 151), "100/999/999");
  EXPECT_EQ(Text("0020", 158), "100/200////////");
}

// GOOD is fed once and then left alone, as a control for the damage that bad values fed to BAD
// might do to another symbol's items.
TEST_F(DerivedDepthTest, BadValuesKeepListsAndTextsInShape) {
  const std::string longText(100000, '7');
  std::string manyValues;
  for (int i = 0; i < 20000; ++i) manyValues += std::to_string(i) + "/";
  const std::string bad[] = {"inf/nan/abc", "nan",    "",    "1e999/1e999/1e999",   "-5/-6/-7", longText,
                             manyValues,    "[1/2/3", "]]]", "////////////////////"};
  AddSymbol("GOOD", "([<>AB!ab", 1);
  AddSymbol("BAD", "([<>AB!ab", 1);
  // The items must exist before feeding, because Feed asserts that it finds the feed item of its
  // character.
  for (const char* sym : {"GOOD", "BAD"}) Watch(sym, {156, 157, 158, 164, 165, 166, 167, 168, 282, 286, 191, '!', 'b'});
  Feed("GOOD", '(', "100/200/300");
  Feed("GOOD", '<', "1/2/3/4/5/6/7/8");
  const int fields[] = {156, 157, 158, 164, 165, 166, 167, 168, 282, 286, 191};
  std::vector<std::string> good;
  for (int f : fields) good.push_back(Text("GOOD", f));
  for (const auto& value : bad) {
    // BAD is not reset between values, so each bad text also meets what the earlier ones left
    // behind.
    for (char ch : std::string("([<>AB!ab")) Feed("BAD", ch, value);
    for (size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(Text("GOOD", fields[i]), good[i]);
    // Even the text of 20000 values must leave exactly ten places.
    for (int list : {156, 157, 158}) EXPECT_EQ(CountValues(Text("BAD", list)), 10) << list;
    for (int depth : {164, 165, 166, 167, 168, 282, 286}) {
      const std::string text = Text("BAD", depth);
      // 25 is the length of kEmptyDepth; a 100000-digit value must not widen the text.
      EXPECT_EQ(text.size(), 25u) << depth << " [" << text << "]";
      EXPECT_EQ(text.find("nan"), std::string::npos) << text;
      EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    }
  }
}

}  // namespace CV_TEST_NS
