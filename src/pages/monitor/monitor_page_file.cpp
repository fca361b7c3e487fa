/*
 * Moves a monitor page between its live members, a CMonitorPageRecord and an archive. Saving goes
 * through StoreRecord and then WriteMonitorPageRecord; loading mirrors it with
 * ReadMonitorPageRecord and LoadRecord. The stream carries no field names, so writer and reader
 * must handle the fields in the same order and widths. GUID tags mark the sections that a stored
 * page may lack, and the reader falls back to another layout, a default or the value already in
 * the record when a tag is absent.
 */
#include "pages/monitor/monitor_page_file.h"

#include <algorithm>

#include "pages/monitor/monitor_page.h"
#include "shell/doc/workspace_format.h"

namespace monitor_file {

// These values are part of the stored format. With a changed GUID, pages already saved would no
// longer match, and the reader would treat their sections as absent.
const CGuid kColumnsTag =
    CGuid::FromFields(0x7B9721C7, 0x16EF, 0x4EBB, {0x8B, 0xD0, 0x31, 0xE2, 0xB2, 0xEF, 0xCF, 0x50});
const CGuid kEvenRowsTag =
    CGuid::FromFields(0x91201373, 0x36CB, 0x4B0B, {0x9F, 0x37, 0xF8, 0x12, 0xFB, 0x80, 0x1E, 0xC0});
const CGuid kBidAskTag =
    CGuid::FromFields(0xA42814D4, 0xDBA8, 0x40F1, {0x95, 0xC7, 0xC4, 0xEE, 0x23, 0x54, 0xAA, 0xE3});
const CGuid kRowGroupsTag =
    CGuid::FromFields(0x1806CE0A, 0xDEAA, 0x4A98, {0xB4, 0x90, 0x51, 0xE1, 0x0B, 0xAB, 0xF9, 0xD5});
const CGuid kLinkedViewTag =
    CGuid::FromFields(0x4CB45A2E, 0xE112, 0x4086, {0x99, 0x2E, 0xF8, 0x82, 0x4B, 0xA9, 0x96, 0x14});
const CGuid kWarrantFilterTag =
    CGuid::FromFields(0x69F0C8EB, 0x6B03, 0x4AC5, {0xAA, 0x61, 0x0C, 0x5B, 0x45, 0xA0, 0xC9, 0xDA});
const CGuid kGridLinesTag =
    CGuid::FromFields(0x32543612, 0x584A, 0x45BB, {0xAC, 0x49, 0xAA, 0xCE, 0x61, 0x17, 0xA7, 0x4A});
const CGuid kEventTrackerTag =
    CGuid::FromFields(0xBBC2AC9C, 0xBE4B, 0x4C85, {0xBD, 0xCA, 0x29, 0x4F, 0x9A, 0x6A, 0x5C, 0xE4});

}  // namespace monitor_file

namespace {

using namespace monitor_file;

// Smallest stored event: kind, value, colour and two empty texts.
constexpr size_t kMinEventBytes = 4 + 8 + 4 + 1 + 1;
// Row lists carry an extra entry 0 ahead of the rows, so a full page of kMaxRows rows needs one
// entry more.
constexpr int32_t kMaxRowEntries = kMaxRows + 1;

void WriteColor(CArchive& ar, const GridColorSet& colors, size_t entry) {
  ar.WriteInt(static_cast<int32_t>(colors.values[entry]));
}

// Colours travel as signed ints with the same 32 bits: 0xFF000000 is written as -16777216 and the
// cast here turns it back.
void ReadColor(CArchive& ar, GridColorSet& colors, size_t entry) {
  colors.values[entry] = static_cast<uint32_t>(ar.ReadInt());
}

template <class T>
void WriteList(CArchive& ar, const std::vector<T>& list) {
  ar.WriteInt(static_cast<int32_t>(list.size()));
  for (const T& v : list) ar << v;
}

template <class T>
std::vector<T> ReadList(CArchive& ar, int32_t max, const char* message) {
  // The count is bounded before the vector is allocated, so a damaged count cannot ask for a huge
  // block. sizeof(T) is the space each element takes in the stream: ten uint16_t fields need 20
  // bytes.
  const int32_t n = workspace::ReadBoundedCount(ar, max, sizeof(T), message);
  std::vector<T> list(static_cast<size_t>(n));
  for (T& v : list) ar >> v;
  return list;
}

// `count` ints, each checked against the bytes left first.
std::vector<int32_t> ReadInts(CArchive& ar, int32_t count, const char* message) {
  // The count must not be negative, since the cast would turn it into a huge size. Callers pass a
  // constant or a range-checked count plus one: 3 columns give 4 ints, so 16 bytes must remain.
  if (static_cast<size_t>(count) * 4 > ar.GetRemaining())
    throw CArchiveException(CArchiveException::kBadCount, message);
  std::vector<int32_t> out(static_cast<size_t>(count));
  for (int32_t& v : out) v = ar.ReadInt();
  return out;
}

}  // namespace

void WriteMonitorPageRecord(CArchive& ar, const CMonitorPageRecord& r) {
  ar.WriteInt(kPageKind);
  // The current version is written, not r.version, because the layout below is the current one
  // whatever the record was read from.
  ar.WriteInt(kVersion);
  ar.WriteInt(r.viewColor);
  ar.WriteInt(r.pageFlag);
  ar.WriteGuid(kColumnsTag);
  WriteList(ar, r.columnFields);
  ar.WriteInt(r.layoutReserved);
  ar.WriteInt(r.rowHeight);
  ar.WriteInt(static_cast<int32_t>(r.columnTitles.size()));
  for (const std::string& title : r.columnTitles) ar.WriteString(title);
  ar.WriteInt(static_cast<int32_t>(r.rowSymbols.size()));
  // The count includes entry 0 but its text is not written: a list of 5 symbols stores the number
  // 5 and then 4 strings. The reader puts an empty entry 0 back.
  for (size_t i = 1; i < r.rowSymbols.size(); ++i) ar.WriteString(r.rowSymbols[i]);
  WriteList(ar, r.highLimits);
  WriteList(ar, r.lowLimits);
  WriteList(ar, r.limitValues);
  WriteList(ar, r.rowReserved);
  ar.WriteInt(r.rowCount);
  ar.WriteInt(r.columnCount);
  ar.WriteFloat(r.scaleX);
  ar.WriteFloat(r.scaleY);
  // No count goes with these widths; the reader derives it from columnCount. Exactly columnCount +
  // 1 ints must therefore be written, with -1 filling in for entries the record lacks.
  for (int32_t c = 0; c <= r.columnCount; ++c)
    ar.WriteInt(static_cast<size_t>(c) < r.savedColumnWidths.size() ? r.savedColumnWidths[static_cast<size_t>(c)] : -1);
  for (int32_t row = 0; row <= r.rowCount; ++row)
    ar.WriteInt(static_cast<size_t>(row) < r.savedRowHeights.size() ? r.savedRowHeights[static_cast<size_t>(row)] : -1);
  ar.WriteString(r.symbolText);
  WriteColor(ar, r.colors, GridColorSet::kGridColor);
  ar.WriteGuid(kEvenRowsTag);
  WriteColor(ar, r.colors, GridColorSet::kEvenRowColor);
  // The loops walk the GridColorSet entries by index, so the order of that enumeration is part of
  // the format. Moving or inserting an entry between these bounds shifts every colour stored after
  // it.
  for (size_t entry = GridColorSet::kHeaderColor; entry < GridColorSet::kBidAskUpFontColor; ++entry)
    WriteColor(ar, r.colors, entry);
  ar.WriteGuid(kBidAskTag);
  for (size_t entry = GridColorSet::kBidAskUpFontColor; entry < GridColorSet::kLinesColor; ++entry)
    WriteColor(ar, r.colors, entry);
  ar.WriteGuid(kRowGroupsTag);
  WriteColor(ar, r.colors, GridColorSet::kXRowColor);
  WriteColor(ar, r.colors, GridColorSet::kXRow);
  ar.WriteWord(r.fontSize);
  for (int32_t c = 0; c <= r.columnCount; ++c)
    ar.WriteInt(static_cast<size_t>(c) < r.currentWidths.size() ? r.currentWidths[static_cast<size_t>(c)] : 0);
  ar.WriteInt(r.headerHeight);
  ar.WriteGuid(kLinkedViewTag);
  ar.WriteInt(r.hasLinkedView ? 1 : 0);
  if (r.hasLinkedView) ar.WriteString(r.linkedViewKey);
  ar.WriteGuid(kWarrantFilterTag);
  ar.WriteInt(r.warrantFilter);
  ar.WriteGuid(kGridLinesTag);
  WriteColor(ar, r.colors, GridColorSet::kLinesColor);
  // Four filler ints close the grid lines section. The reader consumes and drops them, so their
  // number must match on both sides.
  for (int i = 0; i < 4; ++i) ar.WriteInt(0);
  if (!r.hasTracker) return;
  ar.WriteGuid(kEventTrackerTag);
  ar.WriteInt(static_cast<int32_t>(r.events.size()));
  // An empty tracker ends after its zero count, without the popup flag. The reader likewise asks
  // for the flag only when the count is above zero.
  if (r.events.empty()) return;
  ar.WriteInt(r.trackerPopup ? 1 : 0);
  for (const CTrackerEvent& event : r.events) {
    ar.WriteInt(event.kind);
    ar.WriteDouble(event.value);
    ar.WriteInt(event.color);
    ar.WriteString(event.label);
    ar.WriteString(event.name);
  }
}

// Returns false when the page kind does not match; by then two ints are consumed and r.version is
// overwritten. Bad counts throw CArchiveException and can leave r partly filled, so use the record
// only after a true result.
bool ReadMonitorPageRecord(CArchive& ar, CMonitorPageRecord& r) {
  const int32_t kind = ar.ReadInt();
  r.version = ar.ReadInt();
  if (kind != kPageKind) return false;
  r.viewColor = ar.ReadInt();
  r.pageFlag = ar.ReadInt();

  r.columnFields.clear();
  if (ReadSectionTag(ar, kColumnsTag)) {
    r.columnFields = ReadList<uint16_t>(ar, kMaxColumns, "monitor page: too many columns");
  } else {
    // The first layout: one byte per column field.
    const std::string codes = workspace::ReadBoundedString(ar, kMaxColumns, "monitor page: column list");
    // The cast through uint8_t keeps codes above 127 positive. Where char is signed, byte 0xC8
    // would otherwise widen to 65480 instead of 200.
    for (char code : codes) r.columnFields.push_back(static_cast<uint8_t>(code));
  }
  r.layoutReserved = ar.ReadInt();
  r.rowHeight = ar.ReadInt();
  const int32_t titles = workspace::ReadBoundedCount(ar, kMaxColumns, 1, "monitor page: too many titles");
  r.columnTitles.clear();
  for (int32_t i = 0; i < titles; ++i)
    r.columnTitles.push_back(workspace::ReadBoundedString(ar, kMaxText, "monitor page: title"));

  const int32_t symbols = workspace::ReadBoundedCount(ar, kMaxRowEntries, 1, "monitor page: too many rows");
  r.rowSymbols.assign(1, std::string());
  for (int32_t i = 1; i < symbols; ++i)
    r.rowSymbols.push_back(workspace::ReadBoundedString(ar, kMaxText, "monitor page: symbol"));
  // A count of zero means no list at all, while a count of one means just the empty entry 0.
  // LoadRecord treats the two differently, so the entry added above is removed again here.
  if (symbols == 0) r.rowSymbols.clear();
  r.highLimits = ReadList<float>(ar, kMaxRowEntries, "monitor page: too many high limits");
  r.lowLimits = ReadList<float>(ar, kMaxRowEntries, "monitor page: too many low limits");
  r.limitValues = ReadList<float>(ar, kMaxRowEntries, "monitor page: too many limit values");
  r.rowReserved = ReadList<int32_t>(ar, kMaxRowEntries, "monitor page: too many row values");

  r.rowCount = ar.ReadInt();
  r.columnCount = ar.ReadInt();
  // Both counts set the length of the int lists read below, so they are checked before anything is
  // sized from them.
  if (r.rowCount < 0 || r.rowCount > kMaxRows)
    throw CArchiveException(CArchiveException::kBadCount, "monitor page: too many rows");
  if (r.columnCount < 0 || r.columnCount > kMaxColumns)
    throw CArchiveException(CArchiveException::kBadCount, "monitor page: too many columns");
  r.scaleX = ar.ReadFloat();
  r.scaleY = ar.ReadFloat();
  r.savedColumnWidths = ReadInts(ar, r.columnCount + 1, "monitor page: column widths cut short");
  r.savedRowHeights = ReadInts(ar, r.rowCount + 1, "monitor page: row heights cut short");
  r.symbolText = workspace::ReadBoundedString(ar, kMaxText, "monitor page: symbol text");

  ReadColor(ar, r.colors, GridColorSet::kGridColor);
  if (ReadSectionTag(ar, kEvenRowsTag))
    ReadColor(ar, r.colors, GridColorSet::kEvenRowColor);
  else
    r.colors.values[GridColorSet::kEvenRowColor] = r.colors.values[GridColorSet::kGridColor];
  for (size_t entry = GridColorSet::kHeaderColor; entry < GridColorSet::kBidAskUpFontColor; ++entry) {
    // The first version has no background update colour.
    if (entry == GridColorSet::kBackUpdateColor && static_cast<uint32_t>(r.version) <= 1) continue;
    ReadColor(ar, r.colors, entry);
  }
  // If this section or the row groups section is missing, its colours keep the values r came in
  // with, so the caller's initial colours serve as defaults.
  if (ReadSectionTag(ar, kBidAskTag))
    for (size_t entry = GridColorSet::kBidAskUpFontColor; entry < GridColorSet::kLinesColor; ++entry)
      ReadColor(ar, r.colors, entry);
  if (ReadSectionTag(ar, kRowGroupsTag)) {
    ReadColor(ar, r.colors, GridColorSet::kXRowColor);
    ReadColor(ar, r.colors, GridColorSet::kXRow);
  }
  r.fontSize = ar.ReadWord();
  r.currentWidths = ReadInts(ar, r.columnCount + 1, "monitor page: column widths cut short");
  r.headerHeight = ar.ReadInt();

  r.hasLinkedView = false;
  r.linkedViewKey.clear();
  // The flag is consumed only if the tag was found, and a key follows only if the flag is not
  // zero.
  if (ReadSectionTag(ar, kLinkedViewTag) && ar.ReadInt() != 0) {
    r.hasLinkedView = true;
    r.linkedViewKey = workspace::ReadBoundedString(ar, kMaxText, "monitor page: linked view key");
  }
  r.hasWarrantFilter = ReadSectionTag(ar, kWarrantFilterTag);
  // Both a missing section and a stored 0 end up as 5, so a record read here never carries a zero
  // filter.
  r.warrantFilter = 5;
  if (r.hasWarrantFilter) {
    r.warrantFilter = ar.ReadInt();
    if (r.warrantFilter == 0) r.warrantFilter = 5;
  }
  if (ReadSectionTag(ar, kGridLinesTag)) {
    ReadColor(ar, r.colors, GridColorSet::kLinesColor);
    ReadInts(ar, 4, "monitor page: grid lines cut short");
  }

  r.hasTracker = false;
  r.events.clear();
  if (ReadSectionTag(ar, kEventTrackerTag)) {
    const int32_t count =
        workspace::ReadBoundedCount(ar, CEventTracker::kMaxEvents, kMinEventBytes, "monitor page: too many events");
    if (count > 0) {
      r.trackerPopup = ar.ReadInt() != 0;
      for (int32_t i = 0; i < count; ++i) {
        // Each event is read to its end before it is judged, so dropping one leaves the archive at
        // the start of the next.
        CTrackerEvent event;
        event.kind = ar.ReadInt();
        event.value = ar.ReadDouble();
        event.color = ar.ReadInt();
        event.label = workspace::ReadBoundedString(ar, kMaxText, "monitor page: event label");
        event.name = workspace::ReadBoundedString(ar, kMaxText, "monitor page: event name");
        // A definition no tracker can test is left out.
        if (IsValidTrackerEvent(event)) r.events.push_back(std::move(event));
      }
      // None of them could be kept: no tracker, as a saved empty one reads.
      r.hasTracker = !r.events.empty();
    }
  }
  return true;
}

// ---- the page's part --------------------------------------------------------------

void CMonitorPage::StoreRecord(CMonitorPageRecord& r) const {
  // Takes the list by value, so trimming it leaves the page's own member untouched. The limit
  // matches the one the reader enforces; a longer list would be refused on loading.
  const auto clampRows = [](auto list) {
    if (list.size() > static_cast<size_t>(kMaxRowEntries)) list.resize(static_cast<size_t>(kMaxRowEntries));
    return list;
  };
  // The linked view, tracker, symbol text and scale fields are not set here, and LoadRecord does
  // not take them over either; whoever uses the record has to handle them.
  r.viewColor = m_viewColor;
  r.pageFlag = m_pageFlag;
  r.columnFields = m_columnFields;
  r.columnTitles = m_columnTitles;
  if (r.columnFields.size() > static_cast<size_t>(kMaxColumns)) r.columnFields.resize(static_cast<size_t>(kMaxColumns));
  if (r.columnTitles.size() > static_cast<size_t>(kMaxColumns)) r.columnTitles.resize(static_cast<size_t>(kMaxColumns));
  r.layoutReserved = m_layoutReserved;
  r.rowHeight = m_rowHeight;
  r.rowSymbols = clampRows(m_rowSymbols);
  r.highLimits = clampRows(m_rowHighLimit);
  r.lowLimits = clampRows(m_rowLowLimit);
  r.limitValues = clampRows(m_rowLimitValue);
  r.rowReserved = clampRows(m_rowReserved);
  // A page never shown keeps the counts it was given.
  r.rowCount = std::clamp(m_gridReady ? GetRowCount() : std::max(m_rowCount, 0), 0, kMaxRows);
  r.columnCount = std::clamp(m_gridReady ? GetColumnCount() : std::max(m_columnCount, 0), 0, kMaxColumns);
  r.savedColumnWidths.assign(m_savedColumnWidths.begin(), m_savedColumnWidths.begin() + r.columnCount + 1);
  r.savedRowHeights.assign(m_savedRowHeights.begin(), m_savedRowHeights.begin() + r.rowCount + 1);
  r.colors = m_colors;
  r.fontSize = static_cast<uint16_t>(m_fontSize);
  r.currentWidths.clear();
  for (int c = 0; c <= r.columnCount; ++c) r.currentWidths.push_back(m_gridReady ? m_grid.GetColWidth(c) : 0);
  r.headerHeight = m_gridReady ? m_grid.GetRowHeight(0) : kHeaderRowHeight;
  // A zero filter is replaced by the last one used, so after loading the page holds that filter
  // rather than zero.
  r.warrantFilter = m_warrantFilter != 0 ? m_warrantFilter : m_lastWarrantFilter;
}

void CMonitorPage::LoadRecord(const CMonitorPageRecord& r) {
  m_viewColor = r.viewColor;
  m_pageFlag = r.pageFlag;
  m_columnFields = r.columnFields;
  m_columnTitles = r.columnTitles;
  m_layoutReserved = r.layoutReserved;
  m_rowHeight = r.rowHeight;
  m_rowSymbols = r.rowSymbols;
  m_rowHighLimit = r.highLimits;
  m_rowLowLimit = r.lowLimits;
  m_rowLimitValue = r.limitValues;
  m_rowReserved = r.rowReserved;
  m_rowCount = r.rowCount;
  m_columnCount = r.columnCount;
  if (!m_rowSymbols.empty()) {
    // The lists may be shorter than the rows they serve: the missing rows
    // have no limits.
    const size_t need = std::max(m_rowSymbols.size(), static_cast<size_t>(m_rowCount) + 1);
    m_rowSymbols.resize(need);
    m_rowHighLimit.resize(need, kNoHighLimit);
    m_rowLowLimit.resize(need, kNoLowLimit);
    m_rowLimitValue.resize(need, 0.0f);
    m_rowReserved.resize(need, 0);
  }
  // Must follow the resize above to get one flag per symbol entry; all start cleared.
  m_rowSubscribed.assign(m_rowSymbols.size(), 0);
  // The record must hold columnCount + 1 widths and rowCount + 1 heights, as both the reader and
  // StoreRecord provide; the indexing does not check.
  for (int c = 0; c <= m_columnCount; ++c)
    m_savedColumnWidths[static_cast<size_t>(c)] = r.savedColumnWidths[static_cast<size_t>(c)];
  for (int row = 0; row <= m_rowCount; ++row)
    m_savedRowHeights[static_cast<size_t>(row)] = r.savedRowHeights[static_cast<size_t>(row)];
  // Entries beyond the loaded ones keep earlier values, so the next one is zeroed: with 10
  // columns, entries 0 to 10 come from the record and entry 11 becomes 0.
  if (m_columnCount + 1 < kMaxColumns) m_savedColumnWidths[static_cast<size_t>(m_columnCount + 1)] = 0;
  if (m_rowCount + 1 < kMaxRows) m_savedRowHeights[static_cast<size_t>(m_rowCount + 1)] = 0;
  m_colors = r.colors;
  m_fontSize = r.fontSize;
  m_warrantFilter = r.warrantFilter;
}
