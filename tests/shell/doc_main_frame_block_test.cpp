// The main frame's block of the workspace and the minder item record, from
// byte fixtures written out by hand from their layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/archive.h"
#include "shell/doc/main_frame_block.h"
#include "shell/doc/minder_item.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

const std::string kTagA = "13 b3 56 a4 a8 3e 2f 40 bb 54 2d 51 b0 bf 58 e3";
const std::string kTagB = "ff 6c 16 dc f7 cc 67 4b 96 17 3f 4b ca 0b 60 6a";
const std::string kTagC = "f0 22 07 2e a0 48 8a 4f 9e de 64 60 2f f6 b8 6e";
const std::string kMinusOne = "00 00 00 00 00 00 F0 BF";

// "0005", high 12.5, low and volume unset, row 3, max bid 1.0, min bid and
// max ask unset, min ask 2.0, remark "hi".
const std::string kFullMinder = "04 30 30 30 35  00 00 00 00 00 00 29 40 " + kMinusOne + kMinusOne + kTagA +
                                " 03 00 00 00 " + kTagB + " 00 00 00 00 00 00 F0 3F " + kMinusOne + kMinusOne +
                                " 00 00 00 00 00 00 00 40 " + kTagC + " 02 68 69";

const std::string kNotesTags =
    "1F 34 4B 01 31 23 6E 44 A9 EC FA 58 B7 B8 D7 AB  26 5D D5 9E 68 B9 CB 44 9E 73 F4 C9 9E CB 63 C3";
const std::string kBandTag = "EB 2E 18 42 2D A2 29 4C B7 07 AC C0 BC C2 F8 88";

// A band record: size 80, mask 865, the style, child height 31, width 200,
// the id, ideal width 198.
std::string BandRecord(const std::string& style, const std::string& id) {
  return "50 00 00 00 61 03 00 00 " + style +
         " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // colours, text, length
         " 00 00 00 00 00 00 00 00 00 00 00 00 1F 00 00 00"  // image, child, min width, min height
         " C8 00 00 00 00 00 00 00 " +
         id +                                                // width, bitmap, id
         " 00 00 00 00 00 00 00 00 00 00 00 00 C6 00 00 00"  // child heights, integral, ideal
         " 00 00 00 00 00 00 00 00";                         // lParam, header
}

std::string FlagsHex() {
  // ticker 0, Tab 1, Workspace 1, View 1, quick 1, Chart 1, Monitor 0,
  // Function 1, Fullpage 1, Plot Tools 0
  return "00 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00"
         " 01 00 00 00 00 00 00 00 01 00 00 00 01 00 00 00 00 00 00 00";
}

// One whole block as a file holds it: a legacy minder item, two favourites,
// an empty holdings table, one record, a search text and three bands (View
// starting a row, an unknown id 12, and the quick bar hidden without gripper).
std::string FullBlock() {
  return FlagsHex() + " 01 00 00 00 " + kFullMinder +
         " 02 00 00 00 08 2F 66 2F 61 2E 66 70 67 08 2F 66 2F 62 2E 74 61 62"  // favourites
         " 01 00 00 00"                                                        // favourites bar shown
         " 00 00 00 00 " +
         kNotesTags +                                  // holdings: no rows
         " 01 00 00 00 01 72 02 00 00 00 01 00 00 00"  // record "r", second 2, first 1
         " 04 30 37 30 30 " +                          // last search "0700"
         kBandTag +
         " 03 00 00 00 " + BandRecord("A1 02 00 00", "02 00 00 00") + BandRecord("A0 02 00 00", "0C 00 00 00") +
         BandRecord("A8 03 00 00", "00 00 00 00");
}

TEST(MinderItem, StoresEveryEntryInOrder) {
  CMinderItem item;
  item.m_strSymbol = "0005";
  item.m_dLimitHigh = 12.5;
  item.m_nRow = 3;
  item.m_dMaxBid = 1.0;
  item.m_dMinAsk = 2.0;
  item.m_strRemark = "hi";
  item.m_strLast = "99.5";  // display texts and the tag are never stored
  item.m_nTag = 42;
  CArchive ar;
  item.Serialize(ar);
  EXPECT_EQ(ar.GetBuffer(), Hex(kFullMinder));
}

TEST(MinderItem, LoadsSectionsThatArePresentAndDefaultsTheRest) {
  struct Case {
    const char* what;
    std::string bytes;
    int32_t row;
    double maxBid;
    double minAsk;
    std::string remark;
  } cases[] = {
      {"every section", kFullMinder, 3, 1.0, 2.0, "hi"},
      {"first version", "01 41 " + kMinusOne + kMinusOne + kMinusOne, 0, -1.0, -1.0, ""},
      {"tags A and C only", "01 41 " + kMinusOne + kMinusOne + kMinusOne + kTagA + " 07 00 00 00 " + kTagC + " 01 7A",
       7, -1.0, -1.0, "z"},
      {"tag C without A or B", "01 41 " + kMinusOne + kMinusOne + kMinusOne + kTagC + " 01 7A", 0, -1.0, -1.0, "z"},
  };
  for (const Case& c : cases) {
    // The bytes after the record belong to whoever reads next.
    CArchive ar(Hex(c.bytes + " 44 33 22 11"));
    CMinderItem item;
    item.Serialize(ar);
    EXPECT_EQ(item.m_nRow, c.row) << c.what;
    EXPECT_EQ(item.m_dMaxBid, c.maxBid) << c.what;
    EXPECT_EQ(item.m_dMinBid, -1.0) << c.what;
    EXPECT_EQ(item.m_dMinAsk, c.minAsk) << c.what;
    EXPECT_EQ(item.m_strRemark, c.remark) << c.what;
    EXPECT_EQ(ar.ReadDword(), 0x11223344u) << c.what;
  }
}

TEST(MinderItem, TruncatedOrOverlongRecordsThrow) {
  std::string bytes = Hex("FF 01 01");  // a 257-byte symbol
  bytes += std::string(257, 'S') + Hex(kMinusOne + kMinusOne + kMinusOne);
  for (const std::string& data : {Hex("04 30 30"), Hex("01 41 00 00 00 00"), bytes}) {
    CArchive ar(data);
    CMinderItem item;
    EXPECT_THROW(item.Serialize(ar), CArchiveException);
  }
}

TEST(MinderItem, TagsCountUpFromOne) {
  const int32_t first = NextMinderTag();
  EXPECT_GE(first, 1);
  EXPECT_EQ(NextMinderTag(), first + 1);
}

TEST(MainFrameBlock, ReadsAWholeBlock) {
  CArchive ar(Hex(FullBlock() + " 5A 5A 5A 5A"));
  CMainFrameBlock block;
  block.Serialize(ar);
  EXPECT_EQ(block.m_flags, (std::array<int32_t, 10>{0, 1, 1, 1, 1, 1, 0, 1, 1, 0}));
  EXPECT_EQ(block.m_nMinderItemsRead, 1);
  EXPECT_EQ(block.m_favourites, (std::vector<std::string>{"/f/a.fpg", "/f/b.tab"}));
  EXPECT_TRUE(block.m_bFavouritesRead);
  EXPECT_EQ(block.m_bFavouritesBarShown, 1);
  EXPECT_EQ(block.m_records, (std::vector<CMainFrameRecord>{{"r", 1, 2}}));
  EXPECT_EQ(block.m_strLastSearch, "0700");
  ASSERT_TRUE(block.m_bHasBands);
  ASSERT_EQ(block.m_bands.size(), 3u);
  EXPECT_EQ(block.m_bands[1].wID, 12u);
  EXPECT_EQ(ar.ReadDword(), 0x5A5A5A5Au);

  // The unknown id is not applied; the others keep their order and styles.
  const std::vector<CBandPlacement> plan = block.PlanBands();
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[0].id, 2);
  EXPECT_TRUE(plan[0].newRow);
  EXPECT_FALSE(plan[0].hidden);
  EXPECT_EQ(plan[0].width, 200);
  EXPECT_EQ(plan[0].idealWidth, 198);
  EXPECT_EQ(plan[1].id, 0);
  EXPECT_TRUE(plan[1].hidden);
  EXPECT_TRUE(block.LockedAfterReading());
}

TEST(MainFrameBlock, WritesNoMinderItemsAndAnEmptyHoldingsTable) {
  CMainFrameBlock block;
  block.m_flags = {0, 1, 1, 1, 1, 1, 0, 1, 1, 0};
  block.m_favourites = {"/f/a.fpg", "/f/b.tab"};
  block.m_bFavouritesBarShown = 1;
  block.m_nMinderItemsRead = 4;  // read past once, never written back
  block.m_records = {{"r", 1, 2}};
  block.m_strLastSearch = "0700";
  CReBarBandRecord view;
  view.fStyle = 0x2A1;
  view.cyMinChild = 31;
  view.cx = 200;
  view.wID = 2;
  view.cxIdeal = 198;
  block.m_bands = {view};
  CArchive ar;
  block.Serialize(ar);
  const std::string expected = FlagsHex() + " 00 00 00 00" +
                               " 02 00 00 00 08 2F 66 2F 61 2E 66 70 67 08 2F 66 2F 62 2E 74 61 62 01 00 00 00"
                               " 00 00 00 00 " +
                               kNotesTags + " 01 00 00 00 01 72 02 00 00 00 01 00 00 00 04 30 37 30 30 " + kBandTag +
                               " 01 00 00 00 " + BandRecord("A1 02 00 00", "02 00 00 00");
  EXPECT_EQ(ar.GetBuffer(), Hex(expected));
}

TEST(MainFrameBlock, OlderAndEmptyBandSections) {
  // Without the band tag the bytes after the search text are pushed back.
  const std::string head =
      FlagsHex() + " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 " + kNotesTags + " 00 00 00 00 00";
  {
    CArchive ar(Hex(head + " 0A 00 00 00"));
    CMainFrameBlock block;
    block.Serialize(ar);
    EXPECT_FALSE(block.m_bHasBands);
    EXPECT_FALSE(block.m_bFavouritesRead);
    EXPECT_EQ(ar.ReadDword(), 10u);
  }
  {
    CArchive ar(Hex(head + kBandTag + " 00 00 00 00"));
    CMainFrameBlock block;
    block.Serialize(ar);
    EXPECT_TRUE(block.m_bHasBands);
    EXPECT_TRUE(block.PlanBands().empty());
    EXPECT_FALSE(block.LockedAfterReading());
    EXPECT_TRUE(ar.AtEnd());
  }
}

TEST(MainFrameBlock, BadDataThrowsAndKeepsTheBlock) {
  const std::string full = Hex(FullBlock());
  const std::string head = FlagsHex();
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut in the flags", full.substr(0, 20)},
      {"cut in the minder item", full.substr(0, 50)},
      {"cut in a band record", full.substr(0, full.size() - 10)},
      {"negative minder count", Hex(head + " FF FF FF FF")},
      {"minder count past the data", Hex(head + " 00 10 00 00")},
      {"favourite count past the data", Hex(head + " 00 00 00 00 00 00 00 40")},
      {"band count past the bound", Hex(head + " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 " + kNotesTags +
                                        " 00 00 00 00 00 " + kBandTag + " 41 00 00 00") +
                                        std::string(65 * 80, '\0')},
  };
  for (const Case& c : cases) {
    CMainFrameBlock block;
    block.m_strLastSearch = "kept";
    block.m_favourites = {"kept"};
    CArchive ar(c.bytes);
    EXPECT_THROW(block.Serialize(ar), CArchiveException) << c.what;
    EXPECT_EQ(block.m_strLastSearch, "kept") << c.what;
    EXPECT_EQ(block.m_favourites, std::vector<std::string>{"kept"}) << c.what;
  }
}
}  // namespace CV_TEST_NS
