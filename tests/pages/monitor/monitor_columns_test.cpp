/*
 * Checks how the monitor page identifies, titles, sorts and stores its columns. One group turns
 * position codes into field ids and titles with the help of a table read from a file that the test
 * writes first; another turns cell text into sort keys. The template cases put default.mtp into a
 * temporary home, read back a packed width and code for each column, and then drive whole pages
 * that load, save and apply that file. The interface language is a shared setting, so a test that
 * changes it has to put it back.
 */
#include <gtest/gtest.h>

#include "monitor_fakes.h"
#include "pages/monitor/monitor_columns.h"
#include "settings/app_settings.h"
#include "store/fields/field_names.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

using testsupport::Put;
using testsupport::Slurp;

// A field table whose file lists two server-defined fields, 300 and 301.
class ServerFields {
 public:
  // The table is given no path, so the file has to be in the temporary home before the table is
  // made. m_home is declared before the table and is therefore destroyed after it.
  ServerFields() {
    // The columns are split by tabs. The fourth one is what the tests get back as the title in
    // language 1: Turnover Rate for 300, Spread Ticks for 301.
    Put(m_home.Path() / CMonitorDBItemTable::kFileName,
        "300\t\xB4\xAB\xA4\xE2\xB2v\tx\tTurnover Rate\tx\r\n301\tA\tx\tSpread Ticks\tx\r\n");
    table = std::make_unique<CMonitorDBItemTable>();
  }
  testsupport::TempHome m_home;
  std::unique_ptr<CMonitorDBItemTable> table;
};

TEST(MonitorColumnCodes, PositionCodesMapToFieldIdsAndBack) {
  ServerFields fields;
  struct Case {
    uint16_t code, field;
  };
  // The shift between code and field is not constant: 134 gives 139, five more, 141 gives 147, six
  // more, and 154 goes back to 134. From 216 on, the code minus 216 is an index into the table's
  // own fields, so 217 takes entry 1, which is field 301.
  const Case cases[] = {
      {100, 100},  // not a position code
      {128, 128},
      {133, 133},
      {134, 139},
      {137, 142},
      {141, 147},
      {153, 161},
      {154, 134},
      {158, 170},
      {163, 164},
      {168, 190},
      {169, 191},
      {186, 208},
      {187, 187},
      {203, 203},
      {204, 210},
      {205, 212},
      {211, 218},
      {212, 177},
      {213, 180},
      {214, 181},
      {215, 183},
      {216, 300},
      {217, 301},  // the server-defined fields
                   // in the table's order
      {218, 0},    // past the end of that list: no field
  };
  for (const Case& c : cases) EXPECT_EQ(MapColumnCode(c.code, fields.table.get()), c.field) << c.code;
  // Without a table the code that gave 300 above has no field behind it and gives 0.
  EXPECT_EQ(MapColumnCode(216, nullptr), 0);

  // The struct is used the other way round here: code holds a field id and field the expected
  // position. The two directions are not exact inverses: 175 gives 203 although 203 maps to itself
  // above, and 300 stays 300 instead of becoming 216.
  const Case back[] = {{191, 169}, {208, 186}, {212, 205}, {218, 211}, {139, 134}, {142, 137}, {175, 203},
                       {190, 168}, {210, 204}, {161, 153}, {183, 215}, {133, 133}, {300, 300}, {100, 100}};
  for (const Case& c : back) EXPECT_EQ(ColumnPositionOf(c.code), c.field) << c.code;
}

TEST(MonitorColumnCodes, TitlesFollowTheLanguageAndTheChooserHidesSomeEntries) {
  ServerFields fields;
  EXPECT_EQ(GetColumnTitle(133, fields.table.get(), 1), "L.Trade");
  EXPECT_EQ(GetColumnTitle(133, fields.table.get(), 2), "\xA6\xA8\xA5\xE6\xBB\xF9");
  EXPECT_EQ(GetColumnTitle(175, fields.table.get(), 1), "Future Month");
  EXPECT_EQ(GetColumnTitle(175, fields.table.get(), 3), "\xC6\xDA\xBB\xF5\xD4\xC2");
  EXPECT_EQ(GetColumnTitle(300, fields.table.get(), 1), "Turnover Rate");
  EXPECT_EQ(GetColumnTitle(999, fields.table.get(), 1), "");
  EXPECT_EQ(GetColumnTitle(100, fields.table.get(), 1), "");  // below the catalogue

  const std::vector<std::string> all = BuildColumnCatalogue(fields.table.get(), 1);
  // An entry's index is its position code minus 128. The first server-defined field, 216,
  // therefore sits at 88, and the two fields of this table bring the size to 90.
  ASSERT_EQ(all.size(), 90u);
  EXPECT_EQ(all[8], "Market");
  // An entry without a title keeps its place, since dropping it would shift the index of the
  // entries behind it.
  EXPECT_EQ(all[59], "");
  EXPECT_EQ(all[67], "A Ask Size ");
  EXPECT_EQ(all[81], "Premium ");
  EXPECT_EQ(all[88], "Turnover Rate");
  const std::vector<std::string> offered = OfferedColumns(all);
  // 72 titles remain for the chooser, so an index into this shorter list can no longer be turned
  // into a position code.
  EXPECT_EQ(offered.size(), 90u - 1 - 17);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "Market"), 0);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "AO Ask Vol"), 0);
  EXPECT_EQ(offered.back(), "Spread Ticks");
}

// Sort keys: K and M volumes count in units, a trade-side letter after a
// price goes, everything else sorts as shown (trimmed).
TEST(MonitorSortKeys, SuffixesAreReadByField) {
  // The field decides what a letter means: B stays on volume field 264 but goes from price field
  // 133, and 2K is left alone on 147. A letter with no number before it is kept, and a lower-case
  // b is not taken for a trade side although a lower-case a is.
  const struct {
    uint16_t field;
    const char* text;
    const char* key;
  } cases[] = {
      {264, "2K", "2000"},    {265, " 1.5m ", "1500000"}, {264, "12", "12"},    {264, "K", "K"}, {264, "3.4B", "3.4B"},
      {133, "12.3A", "12.3"}, {154, "9.8a", "9.8"},       {133, "7.1B", "7.1"}, {133, "B", "B"}, {133, "7.1b", "7.1b"},
      {147, "2K", "2K"},      {142, "  HSBC  ", "HSBC"},  {265, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MonitorSortKey(c.field, c.text), c.key) << c.field << " '" << c.text << "'";
}

// "default.mtp" as a user's workspace folder holds it: CRLF lines, a width of
// 40000 written as a negative number, a count larger than the keys.
TEST(MonitorColumnTemplate, ReadsTheFileAsWritten) {
  testsupport::TempHome home;
  const auto file = ColumnTemplatePath(home.Path());
  EXPECT_EQ(file, home.Path() / "default.mtp");
  EXPECT_FALSE(ReadColumnTemplate(file));  // no file: the defaults

  // column1: width 80, code 133 = 0x00500085 = 5243013
  // column2: width 40000 (0x9C40), code 129 = 0x9C400081, printed signed
  Put(file,
      "[Column]\r\ncount=3\r\ncolumn0=56\r\ncolumn1=5243013\r\ncolumn2=-1673527167\r\n"
      "[Other]\r\ncolumn3=9\r\n");
  const auto read = ReadColumnTemplate(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->column0Width, 56);
  // The size follows count and not the keys found. column3 stands under [Other] and is not taken,
  // so the third entry is left at zeros instead of the list ending at two.
  ASSERT_EQ(read->columns.size(), 3u);
  EXPECT_EQ(read->columns[0], (MonitorColumnTemplate::Column{133, 80}));
  // The upper half has to be read as an unsigned 16-bit number; read as signed, this width would
  // come out as 40000 - 65536 = -25536.
  EXPECT_EQ(read->columns[1], (MonitorColumnTemplate::Column{129, 40000}));
  EXPECT_EQ(read->columns[2], (MonitorColumnTemplate::Column{0, 0}));  // missing key

  struct Case {
    const char* text;
    std::optional<size_t> columns;
  };
  // A count that is zero, negative, not a number or outside [Column] gives the same result as a
  // missing file. A usable count sets the size even where keys are missing, as in the fifth case,
  // which has no column2.
  const Case cases[] = {
      {"[Column]\r\ncount=0\r\n", std::nullopt},   {"[Column]\r\ncount=-4\r\n", std::nullopt},
      {"[Column]\r\ncount=abc\r\n", std::nullopt}, {"[Other]\r\ncount=3\r\n", std::nullopt},
      {"[column]\ncount=2 \ncolumn1=133\n", 2u},  // names in any case, LF lines
      {"[Column]\r\ncount=500\r\n", 70u},         // a page keeps no more than 70
  };
  for (const Case& c : cases) {
    Put(file, c.text);
    const auto got = ReadColumnTemplate(file);
    EXPECT_EQ(got ? std::optional<size_t>(got->columns.size()) : std::nullopt, c.columns) << c.text;
  }
}

TEST(MonitorColumnTemplate, WritesSignedValuesAndKeepsOtherLines) {
  testsupport::TempHome home;
  const auto file = ColumnTemplatePath(home.Path());
  Put(file, "; mine\r\n[Column]\r\ncount=5\r\ncolumn5=7\r\n");
  MonitorColumnTemplate columns;
  columns.column0Width = 56;
  columns.columns = {{133, 80}, {129, 40000}};
  ASSERT_TRUE(WriteColumnTemplate(file, columns));
  // count is changed where it stands, the missing keys go to the end of the section, and the
  // comment and column5 stay. The leftover column5 is not read back because count is now 2, so the
  // round trip below compares equal.
  EXPECT_EQ(Slurp(file),
            "; mine\r\n[Column]\r\ncount=2\r\ncolumn5=7\r\ncolumn0=56\r\ncolumn1=5243013\r\ncolumn2=-1673527167\r\n");
  const auto back = ReadColumnTemplate(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, columns);
}

TEST(MonitorColumnTemplate, NewPagesTakeTheTemplateOrTheTwelveDefaults) {
  testsupport::TempHome home;
  const auto file = ColumnTemplatePath(home.Path());
  {
    CTestPage t({}, 0);
    // Built beside the fixture's own page, on the same grid, source and host, so that it has been
    // given no columns before the template is loaded.
    CMonitorPage page(t.grid, t.source, t.host, nullptr, DefaultGridColorSet(), &t.clock);
    page.LoadColumnTemplate(file, true);
    EXPECT_EQ(page.GetColumnFields(),
              (std::vector<uint16_t>{142, 161, 133, 129, 130, 154, 144, 145, 153, 147, 148, 139}));
    EXPECT_EQ(page.GetColumnTitles().front(), "Name");
    EXPECT_EQ(page.GetColumnTitles().back(), "+/- %");
  }
  // 6553742 is 100 * 65536 + 142: field 142 with a width of 100.
  Put(file, "[Column]\r\ncount=2\r\ncolumn0=50\r\ncolumn1=5243013\r\ncolumn2=6553742\r\n");
  CRecordingGrid grid;
  CFakeItemSource source;
  CRecordingHost host;
  CMonitorPage page(grid, source, host, nullptr, DefaultGridColorSet());
  page.LoadColumnTemplate(file, true);
  EXPECT_EQ(page.GetColumnFields(), (std::vector<uint16_t>{133, 142}));
  // Index 0 belongs to the row header column, so the width of the second column is found at index
  // 2.
  EXPECT_EQ(page.SavedColumnWidths()[0], 50);
  EXPECT_EQ(page.SavedColumnWidths()[2], 100);
  page.LoadColumnTemplate(file, false);  // a split tab keeps the grid's widths
  EXPECT_EQ(page.SavedColumnWidths()[0], -1);
  // InitGrid comes after the load because it sizes the grid and writes the header titles from the
  // loaded fields.
  page.InitGrid(1000, 243);
  EXPECT_EQ(grid.GetColCount(), 2);
  EXPECT_EQ(grid.GetValue(0, 2), "Name");
}

TEST(MonitorColumnTemplate, SaveThenApplyRestoresCodesWidthsAndSubscriptions) {
  testsupport::TempHome home;
  const auto file = ColumnTemplatePath(home.Path());
  CTestPage t({133, 162}, 3);
  t.source.AddSymbol("5", {133, 129, 142});
  t.Enter(1, "5");
  t.grid.SetColWidth(1, 40000);
  ASSERT_TRUE(t.page->SaveColumnTemplate(file));

  CTestPage other({142, 129, 130}, 3);
  other.source.AddSymbol("5", {133, 129, 130, 142});
  other.Enter(1, "5");
  // Three items are live at this point, so the check after applying also shows that the old ones
  // were released.
  ASSERT_EQ(other.source.RowSubscriptions("5", 1).size(), 3u);
  ASSERT_TRUE(other.page->ApplyColumnTemplate(file));
  EXPECT_EQ(other.page->GetColumnFields(), (std::vector<uint16_t>{133, 162}));
  EXPECT_EQ(other.grid.GetColWidth(1), 40000);
  EXPECT_EQ(other.grid.GetValue(0, 1), "L.Trade");
  // The old columns' items went; every column of the row is subscribed
  // again under its new column index.
  EXPECT_EQ(other.source.RowSubscriptions("5", 1), (std::set<std::pair<uint16_t, uint16_t>>{{133, 0}, {162, 1}}));

  ::testsupport::Put(file, "[Column]\r\ncount=0\r\n");
  // A refused template leaves the page as it was, with the two columns applied before.
  EXPECT_FALSE(other.page->ApplyColumnTemplate(file));
  EXPECT_EQ(other.page->GetColumnFields().size(), 2u);
}

TEST(MonitorColumnTemplate, LanguageChangesTitlesAndNotCodes) {
  CTestPage t({142, 133}, 2);
  AppSettings().m_nLanguage = 2;
  // The page takes the language at this call. The titles it wrote, and its catalogue, stay in
  // language 2 after the setting goes back to 1, which is what the checks below rely on.
  t.page->ApplyLanguage();
  AppSettings().m_nLanguage = 1;
  EXPECT_EQ(t.page->GetColumnFields(), (std::vector<uint16_t>{142, 133}));
  EXPECT_EQ(t.grid.GetValue(0, 1), "\xA6W\xBA\xD9");
  EXPECT_EQ(t.page->GetColumnCatalogue(false)[5], "\xA6\xA8\xA5\xE6\xBB\xF9");
}

}  // namespace CV_TEST_NS
