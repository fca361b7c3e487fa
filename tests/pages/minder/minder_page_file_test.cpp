/*
 * Pins down the bytes of a stored page block, the saved hit list and the split of a printout into
 * pages. The block comes in two layouts: a tagged one that opens with a marker and an item count,
 * and an older one that opens with 50 row flags. One function reads both and must stop right
 * behind what it used, since another block may follow. The byte strings below are the pieces from
 * which the tests assemble blocks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pages/minder/minder_hit_list.h"
#include "pages/minder/minder_page_file.h"
#include "platform/archive.h"
#include "shell/doc/minder_item.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using namespace minder;
using testsupport::Hex;

// Opens a tagged block, ahead of the item count. A block that starts with other bytes is read as
// the older layout.
const std::string kP1 = Hex("e6 03 fc e2 e2 98 af 4e 98 9f b4 e0 1a b3 c4 c3");
// Follows the last item and precedes two 32-bit flags, sound first and popup second.
const std::string kP2 = Hex("b2 e2 b8 fa 7c 14 f1 4f 9f ad 91 5f 42 2c 85 ab");
// Precedes the item's row. An item may end after its three limits without this marker or the next
// two, so the reader has to recognise a marker before using up its bytes.
const std::string kTagA = Hex("13 b3 56 a4 a8 3e 2f 40 bb 54 2d 51 b0 bf 58 e3");
const std::string kTagB = Hex("ff 6c 16 dc f7 cc 67 4b 96 17 3f 4b ca 0b 60 6a");
// Precedes the remark, which is stored like the symbol: a length byte, then the characters.
const std::string kTagC = Hex("f0 22 07 2e a0 48 8a 4f 9e de 64 60 2f f6 b8 6e");
const std::string kUnset = Hex("000000000000F0BF");  // -1.0

// 0005: limit high 85.5, low unset, volume 2000000, row 3, max bid 86,
// remark "hi".
const std::string kItem0005 = Hex("04 30303035 0000000000605540") + kUnset + Hex("00000000 80843E41") + kTagA +
                              Hex("03000000") + kTagB + Hex("0000000000805540") + kUnset + kUnset + kUnset + kTagC +
                              Hex("02 6869");
// 0700 in the first layout: the symbol and three limits only.
const std::string kItem0700Old = Hex("04 30373030") + kUnset + Hex("0000000000003E40") + kUnset;

TEST(MinderPageFile, ReadsAndWritesTheTaggedLayout) {
  const std::string block = kP1 + Hex("01000000") + kItem0005 + kP2 + Hex("01000000 00000000");
  CArchive in(block);
  CPageRecord record;
  // The block stores 0 here, so starting from 7 proves that the flag was read and not just left
  // alone.
  record.popupFlag = 7;
  ReadPageRecord(in, record);
  EXPECT_TRUE(in.AtEnd());
  ASSERT_EQ(record.items.size(), 1u);
  const CMinderItem& item = *record.items[0];
  EXPECT_EQ(item.m_strSymbol, "0005");
  EXPECT_DOUBLE_EQ(item.m_dLimitHigh, 85.5);
  EXPECT_DOUBLE_EQ(item.m_dLimitLow, -1);
  EXPECT_DOUBLE_EQ(item.m_dVolumeLimit, 2000000);
  EXPECT_EQ(item.m_nRow, 3);
  EXPECT_DOUBLE_EQ(item.m_dMaxBid, 86);
  EXPECT_DOUBLE_EQ(item.m_dMinAsk, -1);
  EXPECT_EQ(item.m_strRemark, "hi");
  EXPECT_EQ(record.soundFlag, 1);
  EXPECT_EQ(record.popupFlag, 0);

  CArchive out;
  // Writing the item and flags back must give the same bytes, markers and unset limits included.
  WritePageRecord(out, {record.items[0].get()}, 1, 0);
  EXPECT_EQ(out.GetBuffer(), block);
}

TEST(MinderPageFile, ReadsTheOlderLayoutByItsRowFlags) {
  // Flags for rows 2 and 5; the items carry no row; no flags block follows,
  // then the next block's bytes.
  std::string flags;
  // Each flag takes four bytes, 200 in all. The set flags also tell how many items follow, and
  // their rows go to the items in order: 2 to the first, 5 to the second.
  for (int row = 1; row <= 50; ++row) flags += Hex(row == 2 || row == 5 ? "01000000" : "00000000");
  const std::string next = Hex("AA BB CC DD");
  const std::string block = flags + kItem0700Old + kItem0005 + next;
  CArchive in(block);
  CPageRecord record;
  // Both flags start at 1 because a block without a flags part must leave them as they were.
  record.soundFlag = 1;
  record.popupFlag = 1;
  ReadPageRecord(in, record);
  ASSERT_EQ(record.items.size(), 2u);
  EXPECT_EQ(record.items[0]->m_strSymbol, "0700");
  EXPECT_EQ(record.items[0]->m_nRow, 2);
  EXPECT_DOUBLE_EQ(record.items[0]->m_dLimitLow, 30);
  EXPECT_DOUBLE_EQ(record.items[0]->m_dMaxBid, -1);
  EXPECT_EQ(record.items[0]->m_strRemark, "");
  // A row stored with the item wins over the flag's.
  EXPECT_EQ(record.items[1]->m_nRow, 3);
  EXPECT_EQ(record.soundFlag, 1);
  EXPECT_EQ(record.popupFlag, 1);
  // Looking for more markers after the last item must not use up the four bytes of the next block.
  EXPECT_EQ(in.GetRemaining(), 4u);

  // Items without a row in the tagged layout take their position.
  CArchive tagged(kP1 + Hex("02000000") + kItem0700Old + kItem0700Old);
  CPageRecord two;
  ReadPageRecord(tagged, two);
  ASSERT_EQ(two.items.size(), 2u);
  EXPECT_EQ(two.items[0]->m_nRow, 1);
  EXPECT_EQ(two.items[1]->m_nRow, 2);
}

TEST(MinderPageFile, RefusesBlocksThatCannotHoldWhatTheyClaim) {
  // The count FFFFFF7F is 2147483647 with a single item behind it, and FFFFFFFF is -1 as a signed
  // number. In the flagged item case, 196 zero bytes are 49 clear flags, then row 50 is flagged
  // and the data ends.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a count past the bytes left", kP1 + Hex("FFFFFF7F") + kItem0005},
      {"a negative count", kP1 + Hex("FFFFFFFF")},
      {"two items, one there", kP1 + Hex("02000000") + kItem0005},
      {"row flags cut short", Hex("01000000 00000000")},
      {"a flagged item missing", std::string(196, '\0') + Hex("01000000")},
      {"a symbol longer than the bytes", kP1 + Hex("01000000 FF")},
  };
  for (const Case& c : cases) {
    CArchive in(c.bytes);
    CPageRecord record;
    EXPECT_THROW(ReadPageRecord(in, record), CArchiveException) << c.what;
  }
}

TEST(MinderHitList, FileBytesAreTheLinesNewestFirstWithCrLf) {
  const std::vector<std::string> lines = {"0005 new", "0700 old"};
  EXPECT_EQ(HitListBytes(lines), "0005 new\r\n0700 old\r\n");
  EXPECT_EQ(HitListBytes({}), "");

  const auto folder = std::filesystem::path(::testing::TempDir()) / "minder_hits";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // A long path (well past 260 characters) is written like any other.
  std::filesystem::path deep = folder;
  // Six names of 60 characters add 360 to the path, while each name stays below the usual limit of
  // 255.
  for (int i = 0; i < 6; ++i) deep /= std::string(60, 'd');
  std::filesystem::create_directories(deep);
  const auto path = deep / "hits.TXT";
  std::string error;
  ASSERT_TRUE(SaveHitList(path.string(), lines, &error)) << error;
  // Binary mode matters: on Windows, text mode would turn CR LF into a bare line feed and the
  // comparison would fail.
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  EXPECT_EQ(bytes.str(), "0005 new\r\n0700 old\r\n");

  // A folder that is not there: told, nothing written.
  EXPECT_FALSE(SaveHitList((folder / "missing" / "hits.TXT").string(), lines, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(SaveHitList("", lines, &error));
  std::filesystem::remove_all(folder);
}

TEST(MinderPrint, PagesHoldAtLeastOneLineAndLoseNone) {
  // 1200 / 20 is 60, and the result is ten fewer. 100 / 20 is only 5, so the result is held at 6,
  // which leaves one line once PlanPrint sets five aside. A line height of 0 gives the same
  // minimum.
  EXPECT_EQ(LinesPerPage(1200, 20), 50);
  EXPECT_EQ(LinesPerPage(100, 20), 6);  // a tiny page still prints a line
  EXPECT_EQ(LinesPerPage(100, 0), 6);

  // A page takes perPage - 5 lines, but at least one: 56 leaves 51, so 52 grid lines need two
  // pages. With nothing to print there is still one page. 50 grid and 5 hit lines would just fill
  // the 55 of one page, yet two are expected, so printing hits costs extra room.
  struct Case {
    int grid, hits, perPage;
    size_t pages;
  } cases[] = {{0, 0, 60, 1}, {50, 0, 60, 1}, {52, 0, 56, 2}, {50, 5, 60, 2}, {10, 10, 6, 21}, {3, 0, 1, 3}};
  for (const Case& c : cases) {
    const auto pages = PlanPrint(c.grid, c.hits, c.perPage);
    EXPECT_EQ(pages.size(), c.pages) << c.grid << " " << c.hits << " " << c.perPage;
    // Running totals: each page must start where the one before ended, so no line is skipped or
    // printed twice.
    int grid = 0, hits = 0;
    for (const CPrintPage& p : pages) {
      EXPECT_EQ(p.firstGridLine, grid);
      EXPECT_EQ(p.firstHitLine, hits);
      EXPECT_LE(p.gridLines + p.hitLines, std::max(1, c.perPage - 5));
      grid += p.gridLines;
      hits += p.hitLines;
    }
    EXPECT_EQ(grid, c.grid);
    EXPECT_EQ(hits, c.hits);
  }
}

}  // namespace CV_TEST_NS
