/*
 * Builds text exports in memory and compares them byte by byte: a heading with the path in
 * capitals, one line of fixed width for each grid row, then a time stamp. Fixture holds a page and
 * a list of shown gadgets, the Add helpers place gadgets by row, column and width, counted from 1,
 * and Build passes it all to BuildTextExport with a fixed clock. The last tests cover the stamp,
 * the file name and the interval on their own.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/plain_gadgets.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/text_export.h"
#include "platform/textconv.h"

namespace CV_TEST_NS {
namespace {

// Line() pads by kColumns less the text's length, an unsigned count, so an expected text must not
// be longer than 20 characters.
constexpr int kColumns = 20;

// Months count from 0 and weekdays from Sunday = 0, so 11 and 2 mean December and Tuesday. The
// weekday is set by hand because nothing here derives it from the date.
std::tm FixedClock() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 8;
  t.tm_wday = 2;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 3;
  return t;
}
const std::string kStamp = "\r\n Updated Tuesday, December 08, 2026   09:05:03";

// A line of the grid: the text, padded with blanks to the grid's width.
std::string Line(const std::string& text) { return text + std::string(kColumns - text.size(), ' ') + "\r\n"; }

// The list takes over the gadget. The reference returned is to the gadget itself, so it stays good
// when more are added.
CGadgetProperties& Add(CWindowGadgetList& list, std::unique_ptr<CGadgetProperties> gadget, int row, int column,
                       int width) {
  gadget->SetTextCell(row, column, width);
  list.push_back(std::move(gadget));
  return *list.back();
}

CGadgetProperties& AddItem(CWindowGadgetList& list, int row, int column, int width, const std::string& shown,
                           long rows = 1) {
  auto item = std::make_unique<CItemGadget>();
  item->m_shownText = shown;
  item->SetIntProperty("NumOfRow", rows);
  return Add(list, std::move(item), row, column, width);
}

CGadgetProperties& AddText(CWindowGadgetList& list, int row, int column, int width, const std::string& label) {
  auto& text = Add(list, CreateWindowGadget(kWindowGadgetText), row, column, width);
  text.SetProperty("Label", label);
  return text;
}

CGadgetProperties& AddSymbol(CWindowGadgetList& list, int row, int column, int width, const std::string& value,
                             const std::string& hide = "0") {
  auto& symbol = Add(list, std::make_unique<CSymbolGadget>(), row, column, width);
  symbol.SetProperty("Value", value);
  symbol.SetProperty("HideSymbol", hide);
  return symbol;
}

struct Fixture {
  Fixture() {
    page.layoutVersion = 0;
    // The English grid comes first, then the Chinese one: 4 and 6 rows.
    page.textRows = {4, 6};
    page.textColumns = {kColumns, kColumns};
  }
  CTextExportResult Build(int language = 1) const {
    CTextExportInput in;
    // The input only points at the page and the list, which is enough as both outlive the call.
    in.page = &page;
    in.shown = &shown;
    in.language = language;
    in.path = "/tmp/prog/quote.txt";
    in.local = FixedClock();
    return BuildTextExport(in);
  }
  CWindowGadgetList& English() { return page.gadgets[kLayoutEnglish]; }
  CFullPage page;
  CWindowGadgetList shown;
};

const std::string kHeader = "     /TMP/PROG/QUOTE.TXT\r\n\r\n";

TEST(TextExport, LaysTheGadgetsOnTheGridCuttingAndWrappingValues) {
  Fixture f;
  auto& list = f.English();
  AddText(list, 1, 1, 5, "Price");
  // Longer than its cell: leading blanks go, then the cell's width stays.
  AddItem(list, 1, 8, 6, "  123.45678");
  // Ends on the last column: cut at the line's end, blanks kept.
  AddItem(list, 3, 17, 4, "  XYZW12");
  // 2w + 3 characters over two rows: two lines written before the row's
  // own, which keeps the last three (and loses what was placed before).
  AddItem(list, 3, 3, 4, "ABCDEFGHIJK", 2);
  // Written whole past its width; the hidden one and the box never show.
  AddSymbol(list, 4, 1, 3, "00005");
  // Hidden symbols leave their cell blank: nothing follows 00005 in its line.
  AddSymbol(list, 4, 10, 6, "HIDDEN", "1");
  // A box may have a cell of width 0, while a text gadget with such a cell makes the export fail.
  Add(list, CreateWindowGadget(kWindowGadgetBox), 0, 0, 0);

  const CTextExportResult result = f.Build();
  ASSERT_EQ(result.status, ETextExport::kWritten);
  // Six lines come out of a grid of four rows, since the wrapped item adds two before the last
  // line of row 3. XY stands in the first of them: columns 17 to 20 take "  XY", the first four
  // characters of its value.
  const std::string expected = kHeader + Line("Price  123.45") + Line("") + Line("  ABCD            XY") +
                               Line("  EFGH") + Line("  IJK") + Line("00005") + kStamp;
  EXPECT_EQ(result.bytes, expected);
}

TEST(TextExport, RowsWithoutGadgetsAreBlankLines) {
  Fixture f;
  // The output stops at the last row in use, so the grid's fourth row gives no line.
  AddItem(f.English(), 3, 1, 4, "9.5");
  const CTextExportResult result = f.Build();
  ASSERT_EQ(result.status, ETextExport::kWritten);
  EXPECT_EQ(result.bytes, kHeader + Line("") + Line("") + Line("9.5") + kStamp);
}

TEST(TextExport, RefusesPagesWithoutALayoutOrWithAnEmptyCell) {
  Fixture noGrid;
  noGrid.page.textRows[kLayoutEnglish] = 0;
  AddItem(noGrid.English(), 1, 1, 4, "1");
  EXPECT_EQ(noGrid.Build().status, ETextExport::kNoLayout);

  Fixture zeroWidth;
  AddItem(zeroWidth.English(), 1, 1, 4, "1");
  // One bad cell refuses the whole export; the good item in row 1 is not written either.
  AddText(zeroWidth.English(), 2, 1, 0, "x");
  const CTextExportResult refused = zeroWidth.Build();
  EXPECT_EQ(refused.status, ETextExport::kBadCell);
  EXPECT_TRUE(refused.bytes.empty());

  Fixture nothing;
  EXPECT_EQ(nothing.Build().status, ETextExport::kNothing);
}

TEST(TextExport, CellsOutsideTheGridAreLeftOut) {
  Fixture f;
  AddItem(f.English(), 5, 1, 4, "row5");  // the grid has 4 rows
  AddItem(f.English(), -2, 1, 4, "neg");
  AddItem(f.English(), 1, -3, 4, "neg");
  AddItem(f.English(), 1, 40, 4, "far");  // starts past the last column
  AddItem(f.English(), 2, 1, 4, "ok");
  const CTextExportResult result = f.Build();
  ASSERT_EQ(result.status, ETextExport::kWritten);
  // Row 1 is blank because both of its gadgets start outside the columns, and the gadget in row 5
  // does not lengthen the output.
  EXPECT_EQ(result.bytes, kHeader + Line("") + Line("ok") + kStamp);
}

TEST(TextExport, AnEmptyLanguageListFallsBackToTheShownListAndChineseWidth) {
  Fixture f;
  f.page.textColumns = {kColumns, 8};
  AddItem(f.shown, 1, 1, 3, "shown-value");
  const CTextExportResult result = f.Build();
  ASSERT_EQ(result.status, ETextExport::kWritten);
  // Line() would pad to 20. Here the Chinese grid's 8 columns apply even for language 1: three
  // characters of the value and five blanks.
  EXPECT_EQ(result.bytes, kHeader + "sho     \r\n" + kStamp);
}

TEST(TextExport, SimplifiedChineseConvertsTextGadgetsOnly) {
  InstallBig5ToGBTable({{0xA4A4, 0xD6D0}});
  Fixture f;
  auto& chinese = f.page.gadgets[kLayoutChinese];
  AddText(chinese, 1, 1, 2, "\xA4\xA4");
  AddItem(chinese, 1, 5, 2, "\xA4\xA4");
  // Both exports are made while the table is installed. It is emptied before the checks so that
  // later tests do not find it.
  const std::string gb = f.Build(3).bytes;
  const std::string big5 = f.Build(2).bytes;
  InstallBig5ToGBTable({});
  EXPECT_EQ(gb, kHeader + Line("\xD6\xD0  \xA4\xA4") + kStamp);
  EXPECT_EQ(big5, kHeader + Line("\xA4\xA4  \xA4\xA4") + kStamp);
}

TEST(TextExport, SymbolGadgetsWithoutAWindowAreSkipped) {
  Fixture f;
  AddSymbol(f.English(), 1, 1, 5, "00005");
  AddSymbol(f.English(), 1, 10, 5, "00700").SetName("second");
  CTextExportInput in;
  in.page = &f.page;
  in.path = "q.txt";
  in.local = FixedClock();
  // The callback decides for each symbol. Fixture sets none, and its symbols are written.
  in.hasWindow = [](const CGadgetProperties& g) { return g.GetProperty("Name") == "second"; };
  EXPECT_EQ(BuildTextExport(in).bytes, "     Q.TXT\r\n\r\n" + Line("         00700") + kStamp);
}

TEST(TextExport, StampUsesEnglishNames) {
  std::tm t = FixedClock();
  t.tm_wday = 0;
  t.tm_mon = 4;
  // A day of two digits; the 8th in the fixed clock is written as 08.
  t.tm_mday = 31;
  t.tm_hour = 23;
  EXPECT_EQ(FormatTextExportStamp(t), "\r\n Updated Sunday, May 31, 2026   23:05:03");
}

TEST(TextExport, FileNameAndIntervals) {
  const struct {
    const char* page;
    const char* file;
  } names[] = {{"quote.fpg", "quote.txt"},
               {"a.b.fpg", "a.txt"},
               {"pages/hk.fpg", "hk.txt"},
               {"..\\..\\x.fpg", "x.txt"},
               {"", ""},
               {".fpg", ""},
               {"noext", "noext.txt"}};
  // Folders go first, with either kind of slash, then everything from the first dot on: a.b.fpg
  // becomes a.txt. If no name is left, the result is empty and not ".txt".
  for (const auto& c : names) EXPECT_EQ(TextExportFileName(c.page), c.file) << c.page;

  const struct {
    const char* text;
    std::optional<int> seconds;
  } typed[] = {{"5", 5},
               {" 12 ", 12},
               {"1", 1},
               {"86400", 86400},
               {"0", std::nullopt},
               {"", std::nullopt},
               {"-5", std::nullopt},
               {"abc", std::nullopt},
               {"5s", std::nullopt},
               {"2.5", std::nullopt},
               {"86401", std::nullopt},
               {"99999999999", std::nullopt}};
  // Typed text must be a whole number from 1 to 86400, the seconds of a day; blanks around it are
  // allowed.
  for (const auto& c : typed) EXPECT_EQ(ParseTextExportInterval(c.text), c.seconds) << c.text;

  EXPECT_EQ(TextExportInterval(5), 5);
  EXPECT_EQ(TextExportInterval(0.5), 60);
  EXPECT_EQ(TextExportInterval(-3), 60);
  EXPECT_EQ(TextExportInterval(std::numeric_limits<double>::quiet_NaN()), 60);
  // A number that is too large is cut to a day here, while the typed 86401 is refused. Values
  // below 1 and NaN become 60.
  EXPECT_EQ(TextExportInterval(1e12), 86400);
}

}  // namespace
}  // namespace CV_TEST_NS
