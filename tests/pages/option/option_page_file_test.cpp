/*
 * Checks the binary record of an option page and the division of its printout into pages. The
 * record tests assemble a file from hex pieces, read it into a record and write it back, or damage
 * one piece and require the read to fail without touching the record. The print test walks the
 * pages a layout reports and gathers their column and row ranges, to prove that together they
 * cover the whole grid.
 */
#include <gtest/gtest.h>

#include <string>

#include "pages/option/option_page_file.h"
#include "pages/option/option_print.h"
#include "platform/archive.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

// The option page part of a page file, piece by piece, so that a case can
// replace one piece.
struct OptionFilePieces {
  // Integers are stored low byte first: 88 06 00 00 is 0x0688, which is 1672.
  std::string head = Hex("88060000 01000000");  // kind 1672, version 1
  // Each string follows a one-byte length that includes its padding: 0A covers "HSI" and seven
  // spaces.
  std::string codes =
      Hex("06 48534F4F5A35"                                // "HSOOZ5"
          "0A 485349 20202020202020"                       // "HSI" padded to 10
          "06 48534F5A3520"                                // "HSOZ5 "
          "09 48616E67 20 53656E67"                        // "Hang Seng"
          "02 ABED"                                        // Traditional name (Big5 bytes)
          "02 BAE3");                                      // Simplified name
  std::string counts = Hex("00000000 04000000 02000000");  // language 0, 4 items, 2 fields
  std::string texts = Hex("01000000 0153");                // one per-field text "S"
  std::string flags = Hex("01000000 07000000");            // one flag, 7
  std::string positions = Hex("01000000 08000000");        // one position, 8
  // Each pair takes five bytes, the four-byte position before the character, the reverse of the
  // order in COptionField.
  std::string layout =
      Hex("03000000"
          "00000000 53"                                 // 'S' at 0
          "08000000 36"                                 // '6' at 8
          "10000000 FF");                               // closing pair at 16
  // An entry does not say how many texts follow its two-byte key. The reader needs the field count
  // from counts, here 2, so changing that count also changes how these bytes are read.
  std::string rows = Hex("01000000 0201 0161 026263");  // key 0x0102: "a", "bc"
  std::string Bytes() const { return head + codes + counts + texts + flags + positions + layout + rows; }
};

TEST(OptionPageFile, ReadsAHandWrittenFileAndWritesTheSameBytes) {
  const std::string bytes = OptionFilePieces().Bytes();
  CArchive in(bytes);
  COptionPageRecord record;
  ASSERT_TRUE(ReadOptionPageRecord(in, record));
  // Leftover bytes would mean the reader stopped short of the last piece.
  EXPECT_EQ(in.GetRemaining(), 0u);
  EXPECT_EQ(record.optionCode, "HSOOZ5");
  EXPECT_EQ(record.cashCode, "HSI       ");
  EXPECT_EQ(record.futuresCode, "HSOZ5 ");
  EXPECT_EQ(record.names[0], "Hang Seng");
  EXPECT_EQ(record.names[1], "\xAB\xED");
  EXPECT_EQ(record.names[2], "\xBA\xE3");
  EXPECT_EQ(record.itemCount, 4);
  EXPECT_EQ(record.fieldCount, 2);
  EXPECT_EQ(record.fieldTexts, std::vector<std::string>{"S"});
  EXPECT_EQ(record.fieldFlags, std::vector<int32_t>{7});
  EXPECT_EQ(record.fieldPositions, std::vector<int32_t>{8});
  const std::vector<COptionField> layout = {{'S', 0}, {'6', 8}, {255, 16}};
  EXPECT_EQ(record.layout, layout);
  ASSERT_EQ(record.rowTable.size(), 1u);
  EXPECT_EQ(record.rowTable.at(0x0102), (std::vector<std::string>{"a", "bc"}));

  CArchive out;
  WriteOptionPageRecord(out, record);
  // Comparing whole buffers also catches changes of order, width or padding that the field checks
  // above cannot see.
  EXPECT_EQ(out.GetBuffer(), bytes);
}

TEST(OptionPageFile, APageNeverLoadedWritesEmptyCounts) {
  COptionPageRecord record;
  record.optionCode = "HSIOZ5";
  CArchive out;
  WriteOptionPageRecord(out, record);
  const std::string tail =
      Hex("00000000 00000000 00000000"                      // language, items, fields
          "00000000 00000000 00000000 00000000 00000000");  // texts, flags, positions, layout, rows
  // Guards the subtraction below, which would wrap around on a shorter buffer and make substr
  // throw.
  ASSERT_GE(out.GetBuffer().size(), tail.size());
  EXPECT_EQ(out.GetBuffer().substr(out.GetBuffer().size() - tail.size()), tail);
}

// The two failures differ: another kind returns false, while damaged contents of the right kind
// throw CArchiveException.
TEST(OptionPageFile, AnotherKindIsRefusedAndBadCountsThrowLeavingTheRecordAlone) {
  OptionFilePieces intraday;
  intraday.head = Hex("87060000 01000000");  // kind 1671
  {
    CArchive in(intraday.Bytes());
    COptionPageRecord record;
    record.optionCode = "KEPT";
    EXPECT_FALSE(ReadOptionPageRecord(in, record));
    EXPECT_EQ(record.optionCode, "KEPT");
  }
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases;
  // Starts from fresh valid pieces for every case, so each one carries a single fault.
  auto with = [&](const char* what, auto edit) {
    OptionFilePieces pieces;
    edit(pieces);
    cases.push_back({what, pieces.Bytes()});
  };
  // The count is 0x7FFFFFFF, the largest positive 32-bit value, with one text behind it.
  with("text count past the end", [](OptionFilePieces& p) { p.texts = Hex("FFFFFF7F 0153"); });
  with("negative flag count", [](OptionFilePieces& p) { p.flags = Hex("FFFFFFFF 07000000"); });
  // 0x1000 is 4096 positions, or 16384 bytes, far more than the file holds.
  with("positions larger than the bytes left", [](OptionFilePieces& p) { p.positions = Hex("00100000 08000000"); });
  // 64 pairs need 320 bytes, but only 16 remain after the count: one pair and the row piece.
  with("layout pairs larger than the bytes left", [](OptionFilePieces& p) { p.layout = Hex("40000000 00000000 53"); });
  with("row entries larger than the bytes left",
       [](OptionFilePieces& p) { p.rows = Hex("02000000 0201 0161 026263"); });
  with("a huge field count for the row texts",
       [](OptionFilePieces& p) { p.counts = Hex("00000000 04000000 FFFFFF0F"); });
  // FEFFFFFF is -2 as a signed integer.
  with("negative field count", [](OptionFilePieces& p) { p.counts = Hex("00000000 04000000 FEFFFFFF"); });
  // The last text announces two bytes and has only one.
  with("truncated row text", [](OptionFilePieces& p) { p.rows = Hex("01000000 0201 0161 0262"); });
  for (const Case& c : cases) {
    CArchive in(c.bytes);
    COptionPageRecord record;
    record.optionCode = "KEPT";
    EXPECT_THROW(ReadOptionPageRecord(in, record), CArchiveException) << c.what;
    // The option code comes before every damaged piece, so a reader that filled the record as it
    // went would already have replaced "KEPT".
    EXPECT_EQ(record.optionCode, "KEPT") << c.what;
    // Matters most for the row cases, where a complete layout has been read before the failure.
    EXPECT_TRUE(record.layout.empty()) << c.what;
  }
}

TEST(OptionPrintLayout, CutsTheColumnsIntoBlocksAndTheRowsIntoPages) {
  struct Case {
    // lastRow is inclusive and printed rows start at 2, so 201 means 200 rows and 1 means none.
    const char* what;
    int height, width, line, column, lastRow;
    int colsPerPage, blocks, pagesPerBlock;
  } cases[] = {
      // Lines per page: (1000 - 40 - 100) / 10 = 86; 81 rows on the first page.
      {"all on one page", 1000, 2000, 10, 100, 40, 17, 1, 1},
      {"two blocks of columns", 1000, 1000, 10, 100, 40, 9, 2, 1},
      // 200 rows: 81 on the first page, 85 on the next, 34 on the last.
      {"pages down", 1000, 2000, 10, 100, 201, 17, 1, 3},
      {"no strike rows", 1000, 2000, 10, 100, 1, 17, 1, 1},
      {"a page too small for anything", 5, 5, 10, 100, 20, 1, 17, 5},
  };
  for (const Case& c : cases) {
    const COptionPrintLayout layout = COptionPrintLayout::Make(c.height, c.width, c.line, c.column, 100, c.lastRow);
    EXPECT_EQ(layout.colsPerPage, c.colsPerPage) << c.what;
    EXPECT_EQ(layout.blocks, c.blocks) << c.what;
    EXPECT_EQ(layout.pagesPerBlock, c.pagesPerBlock) << c.what;
    // Every block of columns repeats all the row pages: the smallest paper needs 17 * 5 = 85
    // pages.
    EXPECT_EQ(layout.pages, c.blocks * c.pagesPerBlock) << c.what;
    // Every column and every row once per block, in order.
    std::vector<int> columns, rows;
    for (int p = 1; p <= layout.pages; ++p) {
      const COptionPrintLayout::CPage page = layout.Page(p);
      // The heading belongs to the first page of the job, not to the first page of each block.
      EXPECT_EQ(page.heading, p == 1) << c.what;
      // A block's row pages follow one another before the next block begins. With 5 pages per
      // block, pages 1, 6 and 11 open blocks, and only those add columns, or they would be counted
      // repeatedly.
      if ((p - 1) % layout.pagesPerBlock == 0)
        for (int col = page.firstCol; col <= page.lastCol; ++col) columns.push_back(col);
      // Rows are gathered from the first block alone, since later blocks go through them again.
      if (p <= layout.pagesPerBlock)
        for (int row = page.firstRow; row <= page.lastRow; ++row) rows.push_back(row);
      EXPECT_LE(page.firstLine + page.lastRow - page.firstRow, layout.linesPerPage - 1) << c.what << " page " << p;
    }
    // Must stop the test on a mismatch, because the next loop indexes all 17 entries.
    ASSERT_EQ(columns.size(), 17u) << c.what;
    for (int i = 0; i < 17; ++i) EXPECT_EQ(columns[static_cast<size_t>(i)], i + 1) << c.what;
    ASSERT_EQ(static_cast<int>(rows.size()), std::max(0, c.lastRow - 1)) << c.what;
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], static_cast<int>(i) + 2) << c.what;
  }
  // Pages beyond the job print nothing.
  const COptionPrintLayout layout = COptionPrintLayout::Make(1000, 2000, 10, 100, 100, 40);
  // An empty range has its last column below its first, so a loop over it runs zero times. This
  // job has one page and numbering starts at 1, which puts both 2 and 0 outside.
  EXPECT_LT(layout.Page(2).lastCol, layout.Page(2).firstCol);
  EXPECT_LT(layout.Page(0).lastCol, layout.Page(0).firstCol);
}

}  // namespace CV_TEST_NS
