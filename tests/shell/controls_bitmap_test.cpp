// Bitmap files: hand-written files from the header layout, the checks that
// keep a hostile or damaged header from sizing anything past the file's
// end, and the atomic save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell/controls/bitmap_file.h"
#include "shell/controls_bitmap_fixtures.h"
#include "support/hex.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

using bitmaptest::k24Bit;
using bitmaptest::kCore1Bit;
using testsupport::Hex;

// 1 x 1, 8 bits, two used colours, 4 bytes of gap before the pixels (the
// file header's offset says so).
const char* const kGap8Bit =
    "42 4D 46 00 00 00 00 00 00 00 42 00 00 00"
    "28 00 00 00 01 00 00 00 01 00 00 00 01 00 08 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00"
    "00 00 00 00  00 FF 00 00"  // black, green
    "EE EE EE EE"               // gap
    "01 00 00 00";

// The view borrows the bytes, so the bitmap must outlive it and must not be resized while it is in
// use.
std::span<const uint8_t> Span(const CPackedBitmap& b) { return b; }

TEST(BitmapFileTest, ReadsHandWrittenFiles) {
  const std::string file = Hex(k24Bit);
  ASSERT_EQ(file.size(), 70u);
  std::string error;
  const auto packed = LoadBitmapBytes(file, &error);
  ASSERT_TRUE(packed) << error;
  EXPECT_EQ(packed->size(), 56u) << "the file less its 14-byte header";
  EXPECT_EQ(BitmapWidth(Span(*packed)), 2);
  EXPECT_EQ(BitmapHeight(Span(*packed)), 2);
  EXPECT_EQ(BitmapBitCount(Span(*packed)), 24);
  EXPECT_EQ(BitmapColorCount(Span(*packed)), 0u) << "24 bits without used colours has no palette";
  EXPECT_EQ(BitmapColorTableSize(Span(*packed)), 0u);
  EXPECT_TRUE(BitmapColorTable(Span(*packed)).empty());
  // The packed block has no file header, so its offsets are 14 less than the file's: the pixels at
  // 54 in the file are at 40 here, right behind the 40-byte info header.
  EXPECT_EQ(BitmapPixelData(Span(*packed)), 40u);
  EXPECT_EQ((*packed)[40], 0xFF);  // first byte of the bottom row: blue

  const auto core = LoadBitmapBytes(Hex(kCore1Bit), &error);
  ASSERT_TRUE(core) << error;
  EXPECT_TRUE(BitmapIsCoreHeader(Span(*core)));
  EXPECT_EQ(BitmapWidth(Span(*core)), 3);
  EXPECT_EQ(BitmapHeight(Span(*core)), 1);
  EXPECT_EQ(BitmapColorCount(Span(*core)), 2u);
  EXPECT_EQ(BitmapColorTableSize(Span(*core)), 6u) << "3 bytes a colour after a core header";
  // The 12-byte core header plus 6 bytes of colours, which is also the file's own offset of 32
  // less 14.
  EXPECT_EQ(BitmapPixelData(Span(*core)), 18u);
  // The file stores blue, green, red, and the table comes back as 0x00BBGGRR, so the bytes FF 00
  // 00 turn into 0x00FF0000.
  EXPECT_EQ(BitmapColorTable(Span(*core)), (std::vector<uint32_t>{0x00FF0000u, 0x000000FFu}));

  const auto gap = LoadBitmapBytes(Hex(kGap8Bit), &error);
  ASSERT_TRUE(gap) << error;
  EXPECT_EQ(BitmapColorCount(Span(*gap)), 2u) << "the used-colours field wins over 256";
  EXPECT_EQ(BitmapColorTableSize(Span(*gap)), 8u);
  // Header 40, colours 2 x 4 = 8 and one padded row of 4 make 52. With the 4 gap bytes it would be
  // 56, and an offset computed from the header alone would land on EE.
  ASSERT_EQ(gap->size(), 52u) << "the gap is left out";
  EXPECT_EQ((*gap)[BitmapPixelData(Span(*gap))], 0x01);
  EXPECT_EQ(BitmapColorTable(Span(*gap)), (std::vector<uint32_t>{0x00000000u, 0x0000FF00u}));
}

TEST(BitmapFileTest, TopDownHeightCountsRows) {
  std::string file = Hex(k24Bit);
  // The height sits 8 bytes into the info header, at 22 in the file. FE FF FF FF is -2 in
  // little-endian order, and the sign is what marks the rows as stored from the top.
  file[14 + 8] = static_cast<char>(0xFE);  // height -2
  for (int i = 1; i < 4; ++i) file[static_cast<size_t>(14 + 8 + i)] = static_cast<char>(0xFF);
  const auto packed = LoadBitmapBytes(file);
  ASSERT_TRUE(packed);
  // The height is reported as a row count without its sign, so callers must ask BitmapIsTopDown
  // for the direction.
  EXPECT_EQ(BitmapHeight(Span(*packed)), 2);
  EXPECT_TRUE(BitmapIsTopDown(Span(*packed)));
}

// Puts a little-endian 32-bit value into a copy of `file` at `at`.
std::string With32(std::string file, size_t at, uint32_t value) {
  // The shift binds tighter than the mask, so each pass stores one byte, lowest first: 41 becomes
  // 29 00 00 00. Indexing is unchecked, so `at` + 3 must lie inside the file.
  for (int i = 0; i < 4; ++i) file[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
  return file;
}

TEST(BitmapFileTest, RefusesDamagedAndHostileFiles) {
  // Both bases load as they are, so a refusal in the table below comes from the one change its row
  // makes.
  const std::string good = Hex(k24Bit);
  const std::string good8 = Hex(kGap8Bit);
  struct Row {
    const char* what;
    std::string file;
  };
  // The patched offsets count from the start of the file: 14 is the header size, 18 the width, 22
  // the height, 30 the compression and 46 the used colours. For the overflow row, 32768 pixels of
  // 3 bytes make 98304 bytes a row, and 32768 such rows make 3221225472, more than a signed 32-bit
  // integer holds. The 200 colours would need 800 bytes in a 70-byte file.
  const Row rows[] = {
      {"empty", ""},
      {"wrong magic", "BN" + good.substr(2)},
      {"magic only", "BM"},
      {"cut inside the file header", good.substr(0, 10)},
      {"cut inside the info header", good.substr(0, 30)},
      {"cut inside the pixel rows", good.substr(0, 66)},
      {"unknown header size", With32(good, 14, 41)},
      {"header size past the end", With32(good, 14, 124)},
      {"zero width", With32(good, 18, 0)},
      {"negative width", With32(good, 18, 0xFFFFFFFFu)},
      {"height far past the file", With32(good, 22, 1000)},
      {"huge height", With32(good, 22, 0x7FFFFFFFu)},
      {"most negative height", With32(good, 22, 0x80000000u)},
      {"huge width and height (row size overflows 32 bits)", With32(With32(good, 18, 32768), 22, 32768)},
      {"used colours past 256 on 8 bits", With32(good8, 14 + 32, 0xFFFFFFFFu)},
      {"used colours past the file", With32(good8, 14 + 32, 200)},
      {"unknown compression", With32(good, 14 + 16, 4)},
      {"run-length on 24 bits", With32(good, 14 + 16, 1)},
  };
  for (const Row& row : rows) {
    // Declared inside the loop so that it starts empty for each row; a message left by an earlier
    // row would hide a refusal that gives no reason.
    std::string error;
    EXPECT_FALSE(LoadBitmapBytes(row.file, &error)) << row.what;
    EXPECT_FALSE(error.empty()) << row.what;
  }
  // Accessors on a block too short for its header read nothing.
  const CPackedBitmap tiny = {12, 0};
  // The block claims a 12-byte header but holds two bytes, so a width of 0 shows that the length
  // is tested before the fields are read.
  EXPECT_EQ(BitmapWidth(tiny), 0);
  EXPECT_EQ(BitmapPixelData(tiny), 0u);
  EXPECT_FALSE(IsValidPackedBitmap(tiny));
}

TEST(BitmapFileTest, WritesTheFileHeaderAndSavesAtomically) {
  testsupport::TempHome home;
  const std::string file = Hex(k24Bit);
  const auto packed = LoadBitmapBytes(file);
  ASSERT_TRUE(packed);
  // The bytes match only because this file has no gap before its pixels. A gap is dropped on
  // loading, so such a file would come back shorter.
  EXPECT_EQ(BitmapFileBytes(Span(*packed)), file) << "size and pixel offset as a hand-written file has them";

  const std::filesystem::path path = home.Path() / "picture.bmp";
  std::string error;
  ASSERT_TRUE(SaveBitmapFile(path, Span(*packed), &error)) << error;
  const auto again = LoadBitmapFile(path, &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(*again, *packed);

  // A damaged block is not written and the good file stays.
  CPackedBitmap damaged = *packed;
  // Four bytes less leaves 12 of the 16 pixel bytes that the header asks for.
  damaged.resize(damaged.size() - 4);
  EXPECT_FALSE(SaveBitmapFile(path, Span(damaged), &error));
  const auto kept = LoadBitmapFile(path);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, *packed);
  // The directory is fresh for this test, so the one entry expected is picture.bmp, after one save
  // that worked and one that was refused.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(home.Path())) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file left behind";

  EXPECT_FALSE(LoadBitmapFile(home.Path() / "missing.bmp", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace CV_TEST_NS
