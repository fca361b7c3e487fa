// The intraday page part of page files and workspaces, read from hand-made
// bytes, and the two clipboard tables laid out byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "history/ticks/tick_list.h"
#include "pages/intraday/intraday_page_file.h"
#include "pages/intraday/price_volume_scale.h"
#include "pages/intraday/transaction_list.h"
#include "platform/archive.h"
#include "support/hex.h"
#include "support/local_time.h"

namespace CV_TEST_NS {

using testsupport::Hex;

// Page files mark optional sections with 16-byte tags. In PageV2 the first precedes the widths for
// 614, 611 and 616, the second those for 619, and the third the display mode.
const char* const kPageTagA = "4A E3 DE 33 64 FE DD 4C 97 A6 0D 7E 06 FB 8F C5";
const char* const kPageTagB = "80 DD C0 8A EA 15 B5 48 AF DD A4 50 9E 76 15 1F";
const char* const kPageTagC = "B3 F9 34 A5 E5 28 B3 4E BF 32 1F 4D D6 87 64 DF";

// One transaction as its own serialization lays it out: type 'B', price
// 12.5, volume 300, no date-time text, "12.50", "09:30", "300", time 1000.
const char* const kPageTick = "42 0000000000002940 0000000000C07240 00 05 31322E3530 05 30393A3330 03 333030 E8030000";

// The parameters are hex text, so a test can pass a count that disagrees with the transactions
// that follow it. Numbers are little-endian: a width array is a two-byte count and then two-byte
// values, so "0200 6400 5000" is two widths, 100 and 80. Texts carry a one-byte length in front.
std::string PageV2(const std::string& tickCount, const std::string& ticks, const std::string& mode) {
  return Hex(std::string("87060000 02000000 ") + kPageTagA +
             " 0200 6400 5000"  // 614: 100, 80
             " 0100 6E00"       // 611: 110
             " 0000 " +         // 616: none
             kPageTagB +
             " 0100 1E00"       // 619: 30
             " 03 485349"       // "HSI"
             " 04 302E3031 " +  // "0.01"
             tickCount +
             " " + ticks + " " + kPageTagC + " " + mode + " 00000000 00000000");
}

TEST(IntraPageFile, ReadsEverySectionOfVersion2AndWritesTheSameBytes) {
  const std::string bytes = PageV2("01000000", kPageTick, "03000000");
  CArchive in(bytes);
  CIntraPageFile file;
  ASSERT_TRUE(file.Read(in));
  // Reaching the end shows that Read also consumes the two zero values behind the display mode.
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(file.version, 2);
  EXPECT_EQ(file.widths614, (std::vector<uint16_t>{100, 80}));
  EXPECT_EQ(file.widths611, (std::vector<uint16_t>{110}));
  EXPECT_TRUE(file.widths616.empty());
  EXPECT_EQ(file.widths619, (std::vector<uint16_t>{30}));
  EXPECT_EQ(file.symbol, "HSI");
  EXPECT_EQ(file.tickSize, "0.01");
  ASSERT_EQ(file.ticks.size(), 1u);
  EXPECT_EQ(file.ticks[0].GetType(), 'B');
  EXPECT_DOUBLE_EQ(file.ticks[0].GetPrice(), 12.5);
  EXPECT_DOUBLE_EQ(file.ticks[0].GetVolume(), 300);
  EXPECT_EQ(file.ticks[0].GetTimeText(), "09:30");
  EXPECT_EQ(file.ticks[0].GetTime(), 1000);
  EXPECT_TRUE(file.hasModeSection);
  EXPECT_TRUE(file.modeValid);
  EXPECT_EQ(file.displayMode, 3);

  // Write receives the transactions as a separate list, so the one just read is copied into it.
  // The comparison of whole buffers then covers tags, counts, texts and trailing zeros together.
  CTickList source("HSI");
  source.AddTail(std::make_unique<CTickRecord>(file.ticks[0]));
  CArchive out;
  file.Write(out, &source);
  EXPECT_EQ(out.GetBuffer(), bytes);
}

TEST(IntraPageFile, Version1WithoutTagsTakesTheDefaultPeriodWidthsAndNoTickSize) {
  // After kind and version come just the symbol "0005" and a four-byte transaction count of zero:
  // no tags, no tick size text and no display mode.
  CArchive in(Hex("87060000 01000000 04 30303035 00000000"));
  CIntraPageFile file;
  ASSERT_TRUE(file.Read(in));
  EXPECT_EQ(file.version, 1);
  EXPECT_FALSE(file.hasListWidths);
  EXPECT_TRUE(file.widths611.empty());
  EXPECT_EQ(file.widths619, CIntraPageFile::DefaultBucketWidths());
  // The literal values pin the defaults themselves; the comparison above would still pass if
  // DefaultBucketWidths changed.
  EXPECT_EQ(file.widths619, (std::vector<uint16_t>{110, 120, 120, 120, 30}));
  EXPECT_EQ(file.symbol, "0005");
  EXPECT_EQ(file.tickSize, "");
  EXPECT_TRUE(file.ticks.empty());
  EXPECT_FALSE(file.hasModeSection);
  EXPECT_TRUE(in.AtEnd());
}

TEST(IntraPageFile, AnotherKindReadsNothingPastTheVersion) {
  CArchive in(Hex("86060000 02000000") + Hex(kPageTagA));
  CIntraPageFile file;
  EXPECT_FALSE(file.Read(in));
  // Kind and version take four bytes each, so the position stays at 8 although 16 tag bytes
  // follow. A foreign kind is reported by returning false, not by an exception.
  EXPECT_EQ(in.GetPosition(), 8u);
}

TEST(IntraPageFile, DamagedPartsFailCleanly) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // "4100" is the little-endian count 65, and the loop supplies one two-byte width for each.
  std::string manyWidths = std::string("87060000 02000000 ") + kPageTagA + " 4100";
  for (int i = 0; i < 65; ++i) manyWidths += " 0100";
  // With a count of 3, PageV2 still holds one transaction. The 28 bytes after it cannot hold two
  // more, since a transaction with four empty texts already takes 25 (1 + 8 + 8 + 4 + 4). The last
  // two cases leave out the tagged width sections to reach the damaged part sooner.
  const std::vector<Case> cases = {
      {"65 widths in one array", Hex(manyWidths)},
      {"more transactions than bytes left", PageV2("03000000", kPageTick, "00000000")},
      {"negative transaction count", PageV2("FFFFFFFF", "", "00000000")},
      {"transaction cut short", Hex("87060000 02000000 00 00 01000000 42 00000000")},
      {"symbol longer than the data", Hex("87060000 02000000 09 4853")},
  };
  for (const Case& c : cases) {
    CArchive in(c.bytes);
    CIntraPageFile file;
    EXPECT_THROW(file.Read(in), CArchiveException) << c.what;
  }
}

TEST(IntraPageFile, ADisplayModeOutsideTheFiveIsNotTaken) {
  // 5 is the first value past the modes 0 to 4, and FFFFFFFF is -1 when read as signed. Read still
  // succeeds, so callers must check modeValid as well as hasModeSection.
  for (const char* mode : {"05000000", "FFFFFFFF"}) {
    CArchive in(PageV2("00000000", "", mode));
    CIntraPageFile file;
    ASSERT_TRUE(file.Read(in));
    EXPECT_TRUE(file.hasModeSection);
    EXPECT_FALSE(file.modeValid) << mode;
  }
}

TEST(IntraPageFile, SavedWidthsKeepEntriesPastTheCurrentColumns) {
  std::vector<uint16_t> saved = {1, 2, 3, 4, 5, 6};
  // Three new widths replace the first three entries, and 4, 5, 6 stay.
  PutWidths(saved, {100, 110, 110});
  EXPECT_EQ(saved, (std::vector<uint16_t>{100, 110, 110, 4, 5, 6}));
  std::vector<uint16_t> empty;
  // An empty array grows to the number of widths given. The negative width becomes 0; a plain
  // conversion to uint16_t would turn -5 into 65531.
  PutWidths(empty, {70, -5});
  EXPECT_EQ(empty, (std::vector<uint16_t>{70, 0}));
}

// ---- clipboard texts ----

// A transaction with exactly these texts, read through its own layout.
CTickRecord ClipTick(char type, const std::string& dateTime, const std::string& price, const std::string& time,
                     const std::string& volume) {
  // The write order must match what Serialize reads: type, price, volume, the date-time, price,
  // time and volume texts, then a four-byte time. Going through the archive stores the texts
  // exactly as given, unrelated to the numeric 1.0 values.
  CArchive out;
  out << type << 1.0 << 1.0 << dateTime << price << time << volume << int32_t{1000};
  CArchive in(out.TakeBuffer());
  CTickRecord tick;
  tick.Serialize(in);
  return tick;
}

// A line is 50 characters plus CR LF, 52 bytes. The text must not exceed 50 characters, because
// the unsigned subtraction would wrap to a huge padding length.
std::string Line50(const std::string& text) { return text + std::string(50 - text.size(), ' ') + "\r\n"; }

TEST(IntraClipboard, TransactionsNewestFirstThenTwoBlankLinesAndTheSummary) {
  CTickList source("HSI");
  source.AddTail(std::make_unique<CTickRecord>(ClipTick('A', "", "12.40", "09:30:00", "500")));
  source.AddTail(std::make_unique<CTickRecord>(ClipTick('B', "14/03 09:31:00", "12.50", "09:31:00", "1.2K")));
  // At 100 characters the summary is longer than its room, so the expected text keeps 83. The 240
  // bytes beyond the transactions are the header and two blank lines (3 * 52), those 83 and a
  // terminating zero.
  const std::string summary(100, 's');
  const std::string text = BuildTickClipboardText(&source, summary);
  const std::string expected =
      Line50("Time               Volume     Price          Type ") +
      Line50("14/03 09:31:00 1.2K           12.50          B") +  // the date-time text when there is one
      Line50("09:30:00       500            12.40          A") + Line50("") + Line50("") + std::string(83, 's');
  EXPECT_EQ(text, expected);
  // The block the text fills: 52 bytes a transaction and 240 more.
  EXPECT_EQ(text.size() + 1, 2 * 52 + 240u);
}

TEST(IntraClipboard, ALongTextRunsOnUnderTheNextColumnButNeverPastTheLineEnd) {
  CTickList source("HSI");
  source.AddTail(
      std::make_unique<CTickRecord>(ClipTick('X', "", "0123456789abcdefghijklmnop", "09:30:00:and-more-text", "7")));
  const std::string text = BuildTickClipboardText(&source, "S");
  // Time, volume, price and type start at offsets 0, 15, 30 and 45, and a later column overwrites
  // what ran into it. The volume "7" replaces the 'r' of "more" at 15, and the type 'X' replaces
  // the 'f' of the price at 45. The price stops at offset 49, so the CR LF stays intact.
  EXPECT_EQ(text.substr(52, 52), Line50("09:30:00:and-mo7e-text        0123456789abcdeXghij"));
  EXPECT_EQ(text.size(), 4 * 52 + 1u);
}

TEST(IntraClipboard, WithoutTransactionsTheHeaderBlankLinesAndSummaryRemain) {
  // A null source is accepted. The summary is neither padded nor given a line end.
  const std::string text = BuildTickClipboardText(nullptr, "Summary");
  EXPECT_EQ(text, Line50("Time               Volume     Price          Type ") + Line50("") + Line50("") + "Summary");
}

// Implements both interfaces that CTransactionList needs with empty bodies, since the test looks
// only at the table's text and not at what the list reports to its owner.
class ClipTableOwner : public ITransactionListOwner, public IPriceVolumeBars {
 public:
  void SetPriceListItemCount(int) override {}
  void RefreshStatusLine() override {}
  void ShowPriceControls(bool) override {}
  void SetAxisMaximum(double) override {}
  void AppendRows(const std::deque<CPriceVolumeRow>*, int) override {}
  void ClearRows() override {}
  void UpdateScrollBar() override {}
  void RepaintNow() override {}
  void ShowBars(bool) override {}
};

TEST(IntraClipboard, VolumeAtPriceTableInTwelveCharacterColumns) {
  ClipTableOwner owner;
  // One object fills both roles. It is declared before the table, so it is destroyed after it.
  CTransactionList table(&owner, &owner);
  // Before Build there is not even a header, unlike the transaction text, which keeps its header
  // without transactions.
  EXPECT_EQ(BuildPriceClipboardText(table), "");  // nothing to copy
  CTickList ticks(" 00005 ");
  const std::time_t t = testsupport::LocalTime(2025, 3, 14, 10, 0, 0);
  // The 'A' volume lands under Ask Volume and the 'B' volume under Bid Volume. The higher price is
  // listed first, and 15000 is shortened to "15.00K" while 2000 is written out.
  ticks.AddTail(std::make_unique<CTickRecord>(3.8, 2000, t, ' ', 'A'));
  ticks.AddTail(std::make_unique<CTickRecord>(3.81, 15000, t + 60, ' ', 'B'));
  ASSERT_EQ(table.Build(&ticks), 1);
  const auto line = [](const std::string& s) { return s + std::string(60 - s.size(), ' ') + "\r\n"; };
  const std::string expected = line("Price       Volume      Bid Volume  Ask Volume  X Volume") +
                               line("3.81        15.00K      15.00K      0           0 ") +
                               line("3.80        2000        0           2000        0 ");
  EXPECT_EQ(BuildPriceClipboardText(table), expected);
  // Five columns of twelve characters and CR LF make 62 bytes a line. The 63 covers the header
  // line and a terminating zero.
  EXPECT_EQ(expected.size() + 1, 2 * 62 + 63u);
}

// ---- printing ----

TEST(IntraPrintLayout, PagesOfTheTickListRunNewestFirstAndAPageHoldsAtLeastOneLine) {
  // 100 transactions, 40 lines a page (500 / 10 - 10): three pages, the
  // third with the 20 oldest.
  const CIntraPrintLayout layout = CIntraPrintLayout::Make(500, 10, 100);
  EXPECT_EQ(layout.linesPerPage, 40);
  EXPECT_EQ(layout.pages, 3);
  EXPECT_EQ(layout.TickIndex(100, 1, 0), 99);
  EXPECT_EQ(layout.TickIndex(100, 3, 0), 19);
  EXPECT_EQ(layout.TickIndex(100, 3, 19), 0);
  EXPECT_EQ(layout.TickIndex(100, 3, 20), -1);
  // ItemIndex runs upward instead: 80 + 19 = 99 is the last item, and 100 would be past the end.
  EXPECT_EQ(layout.ItemIndex(100, 3, 19), 99);
  EXPECT_EQ(layout.ItemIndex(100, 3, 20), -1);
  // A page lower than ten lines, and a zero line height, still print.
  const CIntraPrintLayout tiny = CIntraPrintLayout::Make(50, 0, 3);
  // The zero height is raised to 1, which gives 50 / 1 - 10 = 40 lines.
  EXPECT_EQ(tiny.lineHeight, 1);
  EXPECT_EQ(tiny.linesPerPage, 40);
  const CIntraPrintLayout low = CIntraPrintLayout::Make(50, 10, 3);
  // 50 / 10 - 10 is negative, so the count is held at one line and three transactions need three
  // pages.
  EXPECT_EQ(low.linesPerPage, 1);
  EXPECT_EQ(low.pages, 3);
  EXPECT_EQ(CIntraPrintLayout::Make(500, 10, 0).pages, 0);
}

}  // namespace CV_TEST_NS
