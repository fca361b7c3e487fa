// The base view's archive block, against bytes written by hand from its
// layout: version word, then the layout, ratio and lock sections, each
// behind its GUID tag.
#include <gtest/gtest.h>

#include <string>

#include "platform/archive.h"
#include "shell/view/view_archive_block.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

const char* const kTagA = "D7 08 6E 87 65 05 9E 47 AD 7E 4C 85 A7 A3 06 54";
const char* const kTagB = "13 8D D7 88 3F 2B C7 40 94 E6 C4 6F B3 8E E7 66";
const char* const kTagC = "CF A7 02 21 6C 50 F9 46 AF 8D 2F 58 D9 29 72 09";
const char* const kMinusOne = "00 00 00 00 00 00 F0 BF";
const char* const kHalf = "00 00 00 00 00 00 E0 3F";
const char* const kQuarter = "00 00 00 00 00 00 D0 3F";

std::string Join(std::initializer_list<const char*> parts) {
  std::string hex;
  for (const char* p : parts) hex += std::string(p) + " ";
  return Hex(hex);
}

TEST(ViewArchiveBlock, WritesEveryFieldInOrder) {
  CViewArchiveBlock block;
  block.layoutText = "AB";
  block.viewMode = 0x10000;  // only the low word is written
  block.widthRatio = 0.5;
  block.heightRatio = 0.25;
  block.symbolLocked = 1;
  CArchive ar;
  WriteViewArchiveBlock(ar, block);
  EXPECT_EQ(ar.GetBuffer(), Join({"03 00", kTagA, "02 41 42", "00 00", kTagB, kHalf, kQuarter, kTagC, "01 00 00 00"}));
}

TEST(ViewArchiveBlock, NewBlockWritesUnsetRatiosAndReadsThemBack) {
  CArchive out;
  WriteViewArchiveBlock(out, CViewArchiveBlock{});
  EXPECT_EQ(out.GetBuffer(), Join({"03 00", kTagA, "00", "01 00", kTagB, kMinusOne, kMinusOne, kTagC, "00 00 00 00"}));
  CArchive in(out.TakeBuffer());
  CViewArchiveBlock read;
  read.widthRatio = 0.5;
  ReadViewArchiveBlock(in, read);
  EXPECT_EQ(read.widthRatio, -1.0);
  EXPECT_EQ(read.heightRatio, -1.0);
  EXPECT_TRUE(in.AtEnd());
}

// Each row: the bytes of a block followed by a subclass word 0xBEEF that
// must still be there for the subclass after the block was read.
struct ReadCase {
  const char* name;
  std::string bytes;
  std::string layout;
  int32_t viewMode;
  int32_t legacy;
  double width, height;
  int32_t locked;
};

class ViewArchiveBlockRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ViewArchiveBlockRead, ReadsPresentSectionsAndLeavesTheRest) {
  const ReadCase& c = GetParam();
  CArchive ar(c.bytes + Hex("EF BE"));
  CViewArchiveBlock block;
  block.layoutText = "old";
  block.viewMode = 7;
  block.legacyLayout = 1;
  block.widthRatio = 0.75;
  block.heightRatio = 0.75;
  block.symbolLocked = 9;
  ReadViewArchiveBlock(ar, block);
  EXPECT_EQ(block.layoutText, c.layout);
  EXPECT_EQ(block.viewMode, c.viewMode);
  EXPECT_EQ(block.legacyLayout, c.legacy);
  EXPECT_EQ(block.widthRatio, c.width);
  EXPECT_EQ(block.heightRatio, c.height);
  EXPECT_EQ(block.symbolLocked, c.locked);
  EXPECT_EQ(ar.ReadWord(), 0xBEEF);
  EXPECT_TRUE(ar.AtEnd());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewArchiveBlockRead,
    ::testing::Values(
        ReadCase{"Full", Join({"03 00", kTagA, "03 58 59 5A", "00 00", kTagB, kHalf, kQuarter, kTagC, "01 00 00 00"}),
                 "XYZ", 0, 0, 0.5, 0.25, 1},
        // Oldest files: a version and a view-mode word, no tag at all.
        ReadCase{"NoTags", Hex("01 00 00 00"), "old", 0, 0, 0.75, 0.75, 9},
        ReadCase{"NoLayoutTag", Join({"02 00", "01 00", kTagB, kHalf, kHalf, kTagC, "00 00 00 00"}), "old", 1, 0, 0.5,
                 0.5, 0},
        ReadCase{"NoRatioTag", Join({"03 00", kTagA, "01 41", "01 00", kTagC, "01 00 00 00"}), "A", 1, 0, 0.75, 0.75,
                 1},
        ReadCase{"NoLockTag", Join({"03 00", kTagA, "00", "00 00", kTagB, kMinusOne, kHalf}), "", 0, 0, -1.0, 0.5, 9},
        // The full page's old layout: no view-mode word, so tag B follows
        // the layout text at once.
        ReadCase{"Legacy12038", Join({"06 2F", kTagA, "01 4C", kTagB, kHalf, kHalf}), "L", 7, 1, 0.5, 0.5, 9},
        ReadCase{"Legacy12038NoTags", Hex("06 2F"), "old", 7, 1, 0.75, 0.75, 9},
        // NaN and zero ratios from a hostile file read as unset.
        ReadCase{"HostileRatios",
                 Join({"03 00", kTagA, "00", "01 00", kTagB, "00 00 00 00 00 00 F8 7F", "00 00 00 00 00 00 00 00"}), "",
                 1, 0, -1.0, -1.0, 9}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(ViewArchiveBlock, TagCutShortIsAbsentAndItsBytesStay) {
  // Only 10 bytes of tag B are left: the section is absent and the 10 bytes
  // are still there for the subclass.
  const std::string partial = Hex("13 8D D7 88 3F 2B C7 40 94 E6");
  CArchive ar(Join({"03 00", kTagA, "00", "01 00"}) + partial);
  CViewArchiveBlock block;
  ReadViewArchiveBlock(ar, block);
  EXPECT_EQ(block.widthRatio, -1.0);
  EXPECT_EQ(ar.GetRemaining(), partial.size());
  EXPECT_EQ(ar.ReadBytes(partial.size()), partial);
}

TEST(ViewArchiveBlock, ShortReadThrowsAndKeepsTheFields) {
  const std::string full = Join({"03 00", kTagA, "03 58 59 5A", "00 00", kTagB, kHalf, kQuarter, kTagC, "01 00 00 00"});
  // Cut inside the layout text, the view-mode word, the ratios and the lock.
  for (size_t cut : {1u, 19u, 21u, 23u, 50u, 74u}) {
    SCOPED_TRACE(cut);
    CArchive ar(full.substr(0, cut));
    CViewArchiveBlock block;
    block.layoutText = "kept";
    EXPECT_THROW(ReadViewArchiveBlock(ar, block), CArchiveException);
    EXPECT_EQ(block.layoutText, "kept");
    EXPECT_EQ(block.viewMode, 1);
    EXPECT_EQ(block.widthRatio, -1.0);
  }
}

}  // namespace CV_TEST_NS
