/*
 * Checks how a monitor page record is read from and written to an archive. Fixture keeps a record
 * as named blocks of hex text in file order; a test drops or replaces blocks, Bytes joins them,
 * and Read passes the result to ReadMonitorPageRecord and checks that no byte is left over. Other
 * tests expect CArchiveException for impossible counts, or send a page through StoreRecord,
 * WriteMonitorPageRecord and the reader, and then into a new page by LoadRecord, InitGrid and
 * ApplySavedSizes, in that order.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "monitor_fakes.h"
#include "pages/monitor/monitor_page_file.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

// A page record written by hand, block by block, so that a test can leave
// blocks out or replace them.
struct Fixture {
  // A vector and not a map, because the order of the entries is the order in the file. Numbers are
  // little-endian, so 80 06 00 00 is 0x680, or 1664, and texts start with a length byte. The row
  // symbol list counts the header row without storing a text for it: its count is 3, yet two texts
  // follow. The limit lists do store a value for row 0.
  std::vector<std::pair<std::string, std::string>> parts = {
      {"head", "80 06 00 00  02 00 00 00  ff ff ff 00  00 00 00 00"},  // kind 1664, version 2, colour, flag
      {"columns",
       "c7 21 97 7b ef 16 bb 4e 8b d0 31 e2 b2 ef cf 50"  // tag
       " 02 00 00 00  85 00 8b 00"},                      // fields 133, 139
      {"layout",
       "ff ff ff ff  14 00 00 00"                             // reserved -1, row height 20
       " 02 00 00 00  04 4c 61 73 74  03 2b 2f 2d"            // titles "Last", "+/-"
       " 03 00 00 00  01 35  02 31 31"                        // rows 1 and 2: "5", "11"
       " 03 00 00 00  00 00 00 00  20 bc be 4c  00 00 48 41"  // high limits 0, 1e8, 12.5
       " 03 00 00 00  00 00 00 00  00 00 00 00  00 00 20 41"  // low limits 0, 0, 10
       " 00 00 00 00"                                         // no limit values
       " 03 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"  // reserved
       " 02 00 00 00  02 00 00 00"                            // 2 rows, 2 columns
       " 00 00 80 3f  00 00 00 3f"                            // scales 1.0, 0.5
       " 38 00 00 00  50 00 00 00  5a 00 00 00"               // widths 56, 80, 90
       " 17 00 00 00  14 00 00 00  19 00 00 00"               // heights 23, 20, 25
       " 01 35"                                               // symbol text "5"
       " 11 11 11 00"},                                       // grid colour
      {"even", "73 13 20 91 cb 36 0b 4b 9f 37 f8 12 fb 80 1e c0  22 22 22 00"},
      {"colors",
       "33 33 33 00  44 44 44 00  55 55 55 00  66 66 66 00"  // header, font, header font, update
       " 77 77 77 00  88 88 88 00  99 99 99 00"},            // back update, up, down
      {"bidask", "d4 14 28 a4 a8 db f1 40 95 c7 c4 ee 23 54 aa e3  aa 00 00 00  bb 00 00 00  cc 00 00 00  dd 00 00 00"},
      {"groups", "0a ce 06 18 aa de 98 4a b4 90 51 e1 0b ab f9 d5  ee ee ee 00  03 00 00 00"},
      {"sizes", "0c 00  01 00 00 00  02 00 00 00  03 00 00 00  04 00 00 00"},  // font 12, grid widths, header
      {"linked", "2e 5a b4 4c 12 e1 86 40 99 2e f8 82 4b a9 96 14  01 00 00 00  02 4b 31"},  // key "K1"
      {"warrant", "eb c8 f0 69 03 6b c5 4a aa 61 0c 5b 45 a0 c9 da  00 00 00 00"},           // 0 reads as 5
      {"lines",
       "12 36 54 32 4a 58 bb 45 ac 49 aa ce 61 17 a7 4a  12 34 56 00  00 00 00 00 00 00 00 00"
       " 00 00 00 00 00 00 00 00"},
      {"tracker",
       "9c ac c2 bb 4b be 85 4c bd ca 29 4f 9a 6a 5c e4  02 00 00 00  00 00 00 00"  // 2 events, no popup
       " 02 00 00 00  00 00 00 00 00 00 08 40  05 00 00 00"                         // price up 3.0, green
       " 08 50 72 69 63 65 20 55 70  0b 50 72 69 63 65 20 55 70 20 33 25"           // "Price Up", "Price Up 3%"
       " 00 00 00 00  00 00 00 00 00 00 00 00  17 00 00 00"                         // new high, day, red
       " 04 48 69 67 68  0e 4e 65 77 20 48 69 67 68 20 2d 20 44 61 79"},            // "High", "New High - Day"
  };

  // Returns the fixture itself so that calls can be chained. On a temporary the chain must end in
  // Bytes() within the same expression, since the reference dies with it. A name that matches no
  // block changes nothing and reports nothing.
  Fixture& Drop(const std::string& name) {
    std::erase_if(parts, [&](const auto& p) { return p.first == name; });
    return *this;
  }
  // Replaces the text where it stands, so the block order is kept. Block names must be unique: the
  // text is moved into the first match, and a second one would get a moved-from string. An unknown
  // name leaves the record as it was.
  Fixture& Set(const std::string& name, std::string hex) {
    for (auto& p : parts)
      if (p.first == name) p.second = std::move(hex);
    return *this;
  }
  std::string Bytes() const {
    std::string out;
    for (const auto& p : parts) out += Hex(p.second);
    return out;
  }
};

// Construction colours that differ from everything the fixture holds.
GridColorSet ConstructionColors() {
  GridColorSet colors;
  // Each slot gets a value that names it, for example 0xC006 in slot 6, so a failed comparison
  // shows which slot was left alone or filled from the wrong place.
  for (size_t i = 0; i < colors.values.size(); ++i) colors.values[i] = 0xC000u + static_cast<uint32_t>(i);
  return colors;
}

// Reads one record from the bytes. Pass isPage to learn whether the reader accepted the kind;
// without it the answer is dropped. The check for unread bytes is part of every call, so a block
// of the wrong length shows up even when the fields compared later look right.
CMonitorPageRecord Read(const std::string& bytes, bool* isPage = nullptr) {
  CArchive ar(bytes);
  CMonitorPageRecord record;
  // Must be set before reading: the reader leaves the colours of absent blocks untouched, and
  // these values make that visible.
  record.colors = ConstructionColors();
  const bool ok = ReadMonitorPageRecord(ar, record);
  if (isPage) *isPage = ok;
  EXPECT_TRUE(ar.AtEnd()) << "unread bytes: " << ar.GetRemaining();
  return record;
}

TEST(MonitorPageFile, EveryBlockIsReadFromAHandWrittenRecord) {
  const CMonitorPageRecord r = Read(Fixture().Bytes());
  EXPECT_EQ(r.viewColor, 0x00FFFFFF);
  EXPECT_EQ(r.columnFields, (std::vector<uint16_t>{133, 139}));
  EXPECT_EQ(r.layoutReserved, -1);
  EXPECT_EQ(r.rowHeight, 20);
  EXPECT_EQ(r.columnTitles, (std::vector<std::string>{"Last", "+/-"}));
  // The index is the row number, so entry 0 belongs to the header row and is empty.
  EXPECT_EQ(r.rowSymbols, (std::vector<std::string>{"", "5", "11"}));
  EXPECT_EQ(r.highLimits, (std::vector<float>{0.0f, 1.0e8f, 12.5f}));
  EXPECT_EQ(r.lowLimits, (std::vector<float>{0.0f, 0.0f, 10.0f}));
  EXPECT_TRUE(r.limitValues.empty());
  EXPECT_EQ(r.rowCount, 2);
  EXPECT_EQ(r.columnCount, 2);
  EXPECT_EQ(r.scaleY, 0.5f);
  EXPECT_EQ(r.savedColumnWidths, (std::vector<int32_t>{56, 80, 90}));
  EXPECT_EQ(r.savedRowHeights, (std::vector<int32_t>{23, 20, 25}));
  EXPECT_EQ(r.symbolText, "5");
  const std::vector<uint32_t> colors(r.colors.values.begin(), r.colors.values.end());
  // Slots do not follow the file order throughout. Slot 0 is the grid colour from the layout, 1
  // the even block, 2 to 8 the colors block and 9 to 12 bidask. Slot 13 comes from lines, although
  // that block lies after groups, which fills 14 and 15. The bytes 12 34 56 00 read as 0x563412.
  EXPECT_EQ(colors, (std::vector<uint32_t>{0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777,
                                           0x888888, 0x999999, 0xaa, 0xbb, 0xcc, 0xdd, 0x563412, 0xeeeeee, 3}));
  EXPECT_EQ(r.fontSize, 12);
  EXPECT_TRUE(r.hasLinkedView);
  EXPECT_EQ(r.linkedViewKey, "K1");
  EXPECT_EQ(r.warrantFilter, 5);  // stored as 0
  ASSERT_TRUE(r.hasTracker);
  EXPECT_FALSE(r.trackerPopup);
  // The file holds the short text before the long one, while the event is built with the long one
  // first. Swapping them in the reader would still compile.
  EXPECT_EQ(r.events, (std::vector<CTrackerEvent>{{2, 3.0, 5, "Price Up 3%", "Price Up"},
                                                  {0, 0.0, 23, "New High - Day", "High"}}));
}

TEST(MonitorPageFile, AbsentBlocksKeepWhatThePageWasMadeWith) {
  const GridColorSet made = ConstructionColors();
  // Only blocks that a record may lack are listed. Each is dropped alone, and the checks on all
  // the others show that its absence does not shift them.
  for (const char* block : {"even", "bidask", "groups", "linked", "warrant", "lines", "tracker"}) {
    SCOPED_TRACE(block);
    const CMonitorPageRecord r = Read(Fixture().Drop(block).Bytes());
    const std::string b = block;
    // Even rows without their block take the odd rows' colour.
    EXPECT_EQ(r.colors.values[1], b == "even" ? 0x111111u : 0x222222u);
    EXPECT_EQ(r.colors.values[9], b == "bidask" ? made.values[9] : 0xaau);
    EXPECT_EQ(r.colors.values[12], b == "bidask" ? made.values[12] : 0xddu);
    EXPECT_EQ(r.colors.values[14], b == "groups" ? made.values[14] : 0xeeeeeeu);
    EXPECT_EQ(r.colors.values[15], b == "groups" ? made.values[15] : 3u);
    EXPECT_EQ(r.colors.values[13], b == "lines" ? made.values[13] : 0x563412u);
    EXPECT_EQ(r.hasLinkedView, b != "linked");
    EXPECT_EQ(r.hasWarrantFilter, b != "warrant");
    // The filter is 5 whether it was stored as 0 or is absent, so only hasWarrantFilter tells the
    // two apart.
    EXPECT_EQ(r.warrantFilter, 5);
    EXPECT_EQ(r.hasTracker, b != "tracker");
    // What follows an absent block is still read in its place.
    EXPECT_EQ(r.fontSize, 12);
  }
  // All of them absent at once: a record of the first layout's length.
  const CMonitorPageRecord bare = Read(Fixture()
                                           .Drop("even")
                                           .Drop("bidask")
                                           .Drop("groups")
                                           .Drop("linked")
                                           .Drop("warrant")
                                           .Drop("lines")
                                           .Drop("tracker")
                                           .Bytes());
  // With no even block, these colours follow straight after the grid colour of the layout, so the
  // reader must not take them for a tag.
  EXPECT_EQ(bare.colors.values[2], 0x333333u);
  EXPECT_FALSE(bare.hasTracker);
}

TEST(MonitorPageFile, OldLayoutsAreRead) {
  // The first layout's columns: a text of field-id bytes.
  CMonitorPageRecord r = Read(Fixture().Set("columns", "03 85 8b 90").Bytes());
  // Without the tag, the first byte is the count, 3, and each field takes one byte: 0x85, 0x8b and
  // 0x90 are 133, 139 and 144.
  EXPECT_EQ(r.columnFields, (std::vector<uint16_t>{133, 139, 144}));
  // Version 1 has no background update colour: the one after it is the
  // price-up colour.
  r = Read(Fixture()
               .Set("head", "80 06 00 00  01 00 00 00  ff ff ff 00  00 00 00 00")
               .Set("colors", "33 33 33 00  44 44 44 00  55 55 55 00  66 66 66 00  88 88 88 00  99 99 99 00")
               .Bytes());
  EXPECT_EQ(r.colors.values[5], 0x666666u);
  // Slot 6 has no bytes in version 1 and keeps its construction colour, 0xC006.
  EXPECT_EQ(r.colors.values[6], ConstructionColors().values[6]);
  EXPECT_EQ(r.colors.values[7], 0x888888u);
  EXPECT_EQ(r.colors.values[8], 0x999999u);
  // The first colour of the next block proves that the reader took six colours and not seven; one
  // too many would have eaten into the bidask tag.
  EXPECT_EQ(r.colors.values[9], 0xaau);
}

TEST(MonitorPageFile, ATrackerWithoutDefinitionsIsNoTracker) {
  const std::string tag = "9c ac c2 bb 4b be 85 4c bd ca 29 4f 9a 6a 5c e4";
  CMonitorPageRecord r = Read(Fixture().Set("tracker", tag + " 00 00 00 00").Bytes());
  EXPECT_FALSE(r.hasTracker);
  EXPECT_TRUE(r.events.empty());
  // Written: the tag and a count of 0, nothing more.
  r.hasTracker = true;
  CArchive out;
  WriteMonitorPageRecord(out, r);
  // The tracker block ends the record, so the last 20 bytes are its 16-byte tag and the 4-byte
  // count.
  EXPECT_EQ(out.GetBuffer().substr(out.GetBuffer().size() - 20), Hex(tag + " 00 00 00 00"));
  // A definition no tracker can test (kind 9) is left out; with none left
  // there is no tracker either, as the file written from it would read.
  r = Read(Fixture()
               .Set("tracker", tag + " 01 00 00 00 01 00 00 00  09 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00"
                                     " 00 00")
               .Bytes());
  // Read also checks that the archive is at its end, so the refused definition must still be
  // consumed in full: popup flag, kind, value, colour and two empty texts.
  EXPECT_FALSE(r.hasTracker);
  EXPECT_TRUE(r.events.empty());
}

TEST(MonitorPageFile, AnotherKindReadsNothingMore) {
  // Starts as true, so the false checked below can only come from the reader.
  bool isPage = true;
  CArchive ar(Hex("81 06 00 00  02 00 00 00  ff ff ff 00"));
  CMonitorPageRecord r;
  isPage = ReadMonitorPageRecord(ar, r);
  EXPECT_FALSE(isPage);
  // Of the 12 bytes, the kind (0x681, one above a page's) and the version are taken, and the
  // colour's 4 bytes stay unread.
  EXPECT_EQ(ar.GetRemaining(), 4u);
}

TEST(MonitorPageFile, HostileCountsAreRefused) {
  // Index 2 is the layout block, so this depends on the order of the parts in Fixture.
  const std::string layout = Fixture().parts[2].second;
  // Replaces the first match in the hex text, so the pattern must repeat the spacing of the
  // fixture exactly, double blanks included. EXPECT is used because the ASSERT macros return
  // without a value, which a lambda returning a string does not allow.
  const auto withLayout = [&](const std::string& from, const std::string& to) {
    std::string changed = layout;
    const size_t at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    changed.replace(at, from.size(), to);
    return Fixture().Set("layout", changed).Bytes();
  };
  // Where a limit is tested, the bytes are there, so that the count itself is refused and not a
  // short archive: 71 columns come with 284 hex digits, which is 142 bytes or 71 fields of two
  // bytes. In the counts, 47 is 71, 10 27 is 10000, 11 27 is 10001 and e7 03 is 999. The cut at
  // 200 bytes falls in the colors block, which runs from byte 188 to 216.
  const std::map<std::string, std::string> cases = {
      {"71 columns",
       Fixture()
           .Set("columns", "c7 21 97 7b ef 16 bb 4e 8b d0 31 e2 b2 ef cf 50 47 00 00 00" + std::string(71 * 4, '0'))
           .Bytes()},
      {"an old column text of 71 fields", Fixture().Set("columns", "47" + std::string(71 * 2, '8')).Bytes()},
      {"a negative column count",
       Fixture().Set("columns", "c7 21 97 7b ef 16 bb 4e 8b d0 31 e2 b2 ef cf 50 ff ff ff ff").Bytes()},
      {"10000 rows", withLayout("02 00 00 00  02 00 00 00", "10 27 00 00  02 00 00 00")},
      {"71 grid columns", withLayout("02 00 00 00  02 00 00 00", "02 00 00 00  47 00 00 00")},
      {"more symbols than bytes", withLayout(" 03 00 00 00  01 35", " ff ff 00 00  01 35")},
      {"a limit list beyond the rows",
       withLayout("03 00 00 00  00 00 00 00  20 bc", "11 27 00 00  00 00 00 00  20 bc")},
      {"more events than bytes",
       Fixture().Set("tracker", "9c ac c2 bb 4b be 85 4c bd ca 29 4f 9a 6a 5c e4  e7 03 00 00  01 00 00 00").Bytes()},
      {"cut inside a block", Fixture().Bytes().substr(0, 200)},
  };
  for (const auto& [what, bytes] : cases) {
    CArchive ar(bytes);
    CMonitorPageRecord r;
    EXPECT_THROW(ReadMonitorPageRecord(ar, r), CArchiveException) << what;
  }
}

TEST(MonitorPageFile, APageComesBackAsItWasStored) {
  CTestPage before({133, 139, 144}, 3);
  before.grid.SetValue(1, 0, "5");
  // Row 2 is left blank between two symbols, to show that a gap survives storing and does not pull
  // 388 up a row.
  before.page->SetRowSymbols({"", "5", "", "388"});
  before.page->SavedColumnWidths()[2] = 111;
  before.page->SavedRowHeights()[3] = 33;
  before.page->Colors().values[1] = 0x123456;
  before.page->SetFontSize(14);

  CMonitorPageRecord stored;
  before.page->StoreRecord(stored);
  // Events and the linked view are put into the record by hand, after StoreRecord, so the values
  // set here are the ones written.
  stored.events = {{6, 1234567.0, 0, "Bulk Trade 1234567", "Bulk Trade"}};
  stored.hasTracker = true;
  stored.hasLinkedView = true;
  stored.linkedViewKey = "CCorvantiViewChart1";
  CArchive out;
  WriteMonitorPageRecord(out, stored);

  CArchive in(out.GetBuffer());
  CMonitorPageRecord read;
  ASSERT_TRUE(ReadMonitorPageRecord(in, read));
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(read.columnFields, stored.columnFields);
  EXPECT_EQ(read.columnTitles, stored.columnTitles);
  EXPECT_EQ(read.rowSymbols, (std::vector<std::string>{"", "5", "", "388"}));
  EXPECT_EQ(read.savedColumnWidths, stored.savedColumnWidths);
  EXPECT_EQ(read.savedRowHeights, stored.savedRowHeights);
  EXPECT_EQ(read.colors, stored.colors);
  EXPECT_EQ(read.events, stored.events);
  EXPECT_EQ(read.linkedViewKey, "CCorvantiViewChart1");

  // A new page takes the record, sets itself up and shows the same.
  CRecordingGrid grid;
  CFakeItemSource source;
  CRecordingHost host;
  CFakeClock clock;
  // Declared after the grid, source, host and clock it is given, so it is destroyed before them.
  CMonitorPage after(grid, source, host, nullptr, TestColors(), &clock);
  after.LoadRecord(read);
  after.InitGrid(1000, 400);
  // Widths and heights are checked only after this call, which follows InitGrid because the grid
  // has to be set up before sizes are put on it.
  after.ApplySavedSizes();
  EXPECT_EQ(after.GetColumnFields(), before.page->GetColumnFields());
  EXPECT_EQ(after.GetRowCount(), 3);
  EXPECT_EQ(grid.GetValue(3, 0), "388");
  EXPECT_EQ(grid.GetColWidth(2), 111);
  EXPECT_EQ(grid.GetRowHeight(3), 33);
  EXPECT_EQ(after.Colors().values[1], 0x123456u);
  EXPECT_EQ(after.GetFontSize(), 14);
  CMonitorPageRecord again;
  after.StoreRecord(again);
  // Storing the loaded page again must give the same lists, so repeated saving does not change or
  // lengthen them.
  EXPECT_EQ(again.rowSymbols, read.rowSymbols);
  EXPECT_EQ(again.highLimits, read.highLimits);
}

TEST(MonitorPageFile, ShortRowListsStillServeEveryRow) {
  // Limit lists shorter than the rows: the rows beyond them have no limits.
  CMonitorPageRecord r = Read(Fixture().Bytes());
  // The limit lists still hold three entries, for the header and rows 1 and 2, so rows 3 to 5 have
  // none of their own.
  r.rowCount = 5;
  // Six heights: the header and five rows.
  r.savedRowHeights.resize(6, 20);
  CRecordingGrid grid;
  CFakeItemSource source;
  CRecordingHost host;
  CFakeClock clock;
  CMonitorPage page(grid, source, host, nullptr, TestColors(), &clock);
  page.LoadRecord(r);
  page.InitGrid(1000, 400);
  EXPECT_EQ(page.GetRowHighLimit(2), 12.5f);
  EXPECT_EQ(page.GetRowHighLimit(5), CMonitorPage::kNoHighLimit);
  // For a row without limits, 2 is the expected result, reached without reading past the end of
  // the short lists.
  EXPECT_EQ(page.CompareWithLimits(5, 1.0), 2);
}

}  // namespace CV_TEST_NS
