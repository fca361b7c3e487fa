/*
 * Checks reading and writing a saved forex page against bytes written out by hand. One valid file
 * is the base: the first test reads it and writes it back, the others patch or cut a copy and read
 * that. Two kinds of failure are kept apart: a header that does not fit makes ReadForexPageRecord
 * return false, while a file that ends early makes it throw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pages/forex/forex_page_file.h"
#include "platform/archive.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

// Two currencies, USD and HKD (bid 7.8, ask 7.75 as stored), and four colours.
const std::string kTwoCurrencies =
    Hex("79060000 01000000 02000000 02000000 03000000"  // kind 1657, version 1, 2 x 2, 3 entries
        "044E4F4E45 0000000000000000 0000000000000000"  // "NONE" 0 0
        "03555344 000000000000F03F 000000000000F03F"    // "USD" 1 1
        "03484B44 333333333333 1F40 0000000000001F40"   // "HKD" 7.8 7.75
        "FFFF7800 AFAFAF00 00000000 FF000000");         // colours 0, 2, 3, 5

// Takes the bytes by value, so calls can be nested and the shared base stays as it was.
std::string WithByte(std::string bytes, size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

TEST(ForexPageFile, ReadsAHandWrittenFileAndWritesTheSameBytes) {
  CArchive in(kTwoCurrencies);
  CForexPageRecord record;
  ASSERT_TRUE(ReadForexPageRecord(in, record));
  EXPECT_EQ(record.rows, 2);
  EXPECT_EQ(record.cols, 2);
  EXPECT_EQ(record.codes, (std::vector<std::string>{"NONE", "USD", "HKD"}));
  EXPECT_EQ(record.bids, (std::vector<double>{0.0, 1.0, 7.8}));
  EXPECT_EQ(record.asks, (std::vector<double>{0.0, 1.0, 7.75}));
  EXPECT_EQ(record.background, 0x0078FFFFu);
  EXPECT_EQ(record.headerBackground, 0x00AFAFAFu);
  EXPECT_EQ(record.foreground, 0u);
  EXPECT_EQ(record.highlight, 0x000000FFu);

  CArchive out;
  WriteForexPageRecord(out, record);
  EXPECT_EQ(out.GetBuffer(), kTwoCurrencies);
}

TEST(ForexPageFile, RefusesFilesThatDoNotFitTheGrid) {
  // Rows sit at offset 8, columns at 12 and the entry count at 16, low byte first. The cases for
  // 22 and 0 patch rows and columns alike, so the grid stays square.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another kind (1664)", WithByte(kTwoCurrencies, 0, '\x80')},
      {"22 rows", WithByte(WithByte(kTwoCurrencies, 8, 22), 12, 22)},
      {"no rows", WithByte(WithByte(kTwoCurrencies, 8, 0), 12, 0)},
      {"not square", WithByte(kTwoCurrencies, 12, 3)},
      {"entries not rows + 1", WithByte(kTwoCurrencies, 16, 2)},
  };
  for (const Case& c : cases) {
    CArchive in(c.bytes);
    CForexPageRecord record;
    // A mark to show that a refused file leaves the caller's record alone.
    record.rows = 99;
    EXPECT_FALSE(ReadForexPageRecord(in, record)) << c.what;
    EXPECT_EQ(record.rows, 99) << c.what;
  }
}

TEST(ForexPageFile, ReadsNonFinitePricesAsZeroAndStopsOnATruncatedFile) {
  // HKD's bid becomes NaN, its ask +infinity.
  std::string bytes = kTwoCurrencies;
  // 20 header bytes, 21 for NONE (length byte, 4 letters, two doubles), 20 for USD, then HKD's
  // length byte and 3 letters: 65.
  const size_t hkdBid = 20 + 21 + 20 + 4;
  bytes.replace(hkdBid, 16, Hex("000000000000F87F 000000000000F07F"));
  CArchive in(bytes);
  CForexPageRecord record;
  ASSERT_TRUE(ReadForexPageRecord(in, record));
  EXPECT_EQ(record.bids[2], 0.0);
  EXPECT_EQ(record.asks[2], 0.0);

  // Three bytes short, so the last colour has one byte of its four.
  CArchive cut(kTwoCurrencies.substr(0, kTwoCurrencies.size() - 3));
  CForexPageRecord untouched;
  EXPECT_THROW(ReadForexPageRecord(cut, untouched), CArchiveException);
  EXPECT_TRUE(untouched.codes.empty());
}

}  // namespace CV_TEST_NS
