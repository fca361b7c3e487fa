/*
 * Checks the text handling behind the full page dialogs without opening a window: odd-lot strings
 * split into rows, auction field ids turned into control ids, and signal files read and parsed.
 * The signal tests write a file into a temporary home, load it by its bare name with a scramble
 * byte, and then look at the list that the loader filled. The parser is also driven directly on
 * plain text, so its line rules are tested apart from the file and size rules.
 */
#include <gtest/gtest.h>

#include <string>

#include "pages/fullpage_dlgs/odd_lot.h"
#include "pages/fullpage_dlgs/signal_file.h"
#include "support/hex.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

using testsupport::Hex;

TEST(OddLots, EntriesAsATable) {
  struct Case {
    const char* value;
    std::vector<std::array<const char*, 3>> rows;
  };
  // A column without a word holds two blanks, not an empty string. Pieces between commas that hold
  // no word make no row, so the last case gives one row rather than three.
  const Case cases[] = {
      {"62.50 3 120, 62.45 1 40", {{"62.50", "3", "120"}, {"62.45", "1", "40"}}},
      {"62.50 120", {{"62.50", "  ", "120"}}},  // two words: price and shares
      {"  120  ", {{"  ", "  ", "120"}}},       // one word: shares
      {"", {}},                                 // empty: no rows at all
      {" , 1 2 3,", {{"1", "2", "3"}}},
  };
  for (const Case& c : cases) {
    const auto entries = ParseOddLots(c.value, kFieldOddLotBid, 2);
    ASSERT_EQ(entries.size(), c.rows.size()) << c.value;
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].price, c.rows[i][0]) << c.value;
      EXPECT_EQ(entries[i].orders, c.rows[i][1]) << c.value;
      EXPECT_EQ(entries[i].shares, c.rows[i][2]) << c.value;
      EXPECT_EQ(entries[i].fieldId, kFieldOddLotBid);
    }
  }
}

TEST(OddLots, AuctionFieldsGoToTheirControls) {
  EXPECT_EQ(AuctionControlOf(289), 1742);
  EXPECT_EQ(AuctionControlOf(290), 1743);
  EXPECT_EQ(AuctionControlOf(295), 1744);
  EXPECT_EQ(AuctionControlOf(303), 1730);
  EXPECT_EQ(AuctionControlOf(314), 1741);
  EXPECT_EQ(AuctionControlOf(351), 1830);
  EXPECT_EQ(AuctionControlOf(356), 1835);
  // These ids border the mapped ones, such as 288 and 291 around 289 and 290, so a range one id
  // too wide shows up here.
  for (int other : {288, 291, 302, 315, 350, 357, 129}) EXPECT_EQ(AuctionControlOf(other), -1) << other;
}

// "D:2025-03-14\r\nB:5 HSBC\r\nS:700 TENCENT\r\n" scrambled with 0x5A, by hand.
const std::string kScrambled =
    Hex("1E 60 68 6A 68 6F 77 6A 69 77 6B 6E 57 50"
        "18 60 6F 7A 12 09 18 19 57 50"
        "09 60 6D 6A 6A 7A 0E 1F 14 19 1F 14 0E 57 50");

TEST(SignalFile, AScrambledFileLoadsFromTheProgramFolder) {
  testsupport::TempHome home("cvsignal");
  testsupport::Put(home.Path() / "hkse_signal.dat", kScrambled);
  CSignalList list;
  ASSERT_EQ(LoadSignalFile("hkse_signal.dat", 0x5A, list), ESignalLoad::kLoaded);
  EXPECT_EQ(list.date, "2025-03-14");
  ASSERT_EQ(list.buys.size(), 1u);
  EXPECT_EQ(list.buys[0].code, "5");
  EXPECT_EQ(list.buys[0].name, "HSBC");
  ASSERT_EQ(list.sells.size(), 1u);
  EXPECT_EQ(list.sells[0].name, "TENCENT");
  // The wrong byte reads nothing usable.
  EXPECT_EQ(LoadSignalFile("hkse_signal.dat", 0x33, list), ESignalLoad::kNoSignals);
}

TEST(SignalFile, NamesAndSizesAreBounded) {
  testsupport::TempHome home("cvsignal");
  // One byte over the limit, the smallest size that must be refused.
  testsupport::Put(home.Path() / "big.dat", std::string(kMaxSignalFileBytes + 1, 'x'));
  testsupport::Put(home.Path() / "empty.dat", std::string());
  CSignalList list;
  // This test writes no such file, yet the answer is not kMissing: the name is judged before the
  // file is looked for.
  EXPECT_EQ(LoadSignalFile("../hkse_signal.dat", 0x5A, list), ESignalLoad::kNotABareName);
  EXPECT_EQ(LoadSignalFile("/etc/passwd", 0x5A, list), ESignalLoad::kNotABareName);
  EXPECT_EQ(LoadSignalFile("big.dat", 0x5A, list), ESignalLoad::kTooLarge);
  EXPECT_EQ(LoadSignalFile("empty.dat", 0x5A, list), ESignalLoad::kEmpty);
  EXPECT_EQ(LoadSignalFile("none.dat", 0x5A, list), ESignalLoad::kMissing);
}

TEST(SignalFile, TheParserSkipsWhatItDoesNotKnow) {
  CSignalList list;
  // Lines without a known letter and a code are dropped. Blanks around the name go but those
  // inside it stay, and a code alone is still a row.
  EXPECT_TRUE(ParseSignalText("junk\nB:\nB:  939   CCB  BANK  \nX:1 2\nS:2\n", list));
  ASSERT_EQ(list.buys.size(), 1u);
  EXPECT_EQ(list.buys[0].code, "939");
  EXPECT_EQ(list.buys[0].name, "CCB  BANK");
  ASSERT_EQ(list.sells.size(), 1u);
  EXPECT_EQ(list.sells[0].name, "");
  EXPECT_FALSE(ParseSignalText("nothing here\n", list));
}

}  // namespace CV_TEST_NS
