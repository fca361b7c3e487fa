/*
 * Runs a table of quotes in which a row holds a symbol, a column a field, and a cell the value of
 * that pair. A symbol entered in a row header leads to a record request; OnItemRecord then
 * subscribes the row, and values come back through OnItemUpdate, UpdateCell and PaintCell. Cells
 * showing the same item share one source subscription and are identified by row and column
 * numbers, so an edit that shifts rows or columns must release the old numbers and subscribe the
 * new ones. OnTimer paints held-back values, ends highlights and moves the warrant page's
 * subscription window.
 */
#include "pages/monitor/monitor_page.h"

#include <algorithm>
#include <cmath>

#include "pages/monitor/monitor_columns.h"
#include "platform/format.h"
#include "platform/trim.h"
#include "settings/app_settings.h"
#include "shell/text_helpers.h"
#include "shell/view/quantity_text.h"
#include "shell/view/view_client.h"
#include "store/common/run_state.h"
#include "store/fields/field_ids.h"

namespace {

// Quote fields the page treats specially.
constexpr uint16_t kFieldHighLimit = 162;
// Cells of the two limit fields can be edited, and PaintCell shows the limit entered for the row,
// once there is one, in place of the value received.
constexpr uint16_t kFieldLowLimit = 163;

// A cell's tag is row * 10000 + column index, so the index must stay below 10000. Row 12 with
// index 3 gives 120003, and division and remainder give 12 and 3 back. The index counts from 0,
// while the grid's data columns count from 1.
constexpr int kCellTagRowFactor = 10000;
// A bid or ask has to differ by more than this to count as a rise or fall; smaller differences are
// treated as rounding of the parsed texts.
constexpr double kBidAskEpsilon = 0.00001;
constexpr double kStrikeEpsilon = 0.00001;
// Index of the one sort direction that LoadSymbolList starts at 0 when the others start at 1.
constexpr int kUnsortedWarrantColumn = 3;

// ShowLimitState recognises a passed limit by comparing its colour with the two limit colours, so
// these values take part in the logic.
constexpr uint32_t kLimitHighColor = MonitorRgb(255, 0, 0);
constexpr uint32_t kLimitLowColor = MonitorRgb(0, 0, 255);
constexpr uint32_t kLimitTextColor = MonitorRgb(255, 255, 0);
constexpr uint32_t kCallColor = MonitorRgb(136, 0, 0);
constexpr uint32_t kPutColor = MonitorRgb(0, 0, 255);
constexpr uint32_t kBlack = 0;
constexpr uint32_t kCornerColor = MonitorRgb(175, 175, 175);
constexpr uint32_t kNearestStrikeColor = MonitorRgb(255, 255, 160);
constexpr uint32_t kFirstUpdateColor = MonitorRgb(255, 0, 0);

// Texts of the page's messages: English, Traditional (Big5), Simplified (GB).
struct Text3 {
  const char* text[3];
  // Languages other than 2 and 3 get the English text, as in the menu.
  const std::string Get(int language) const { return text[language == 2 ? 1 : language == 3 ? 2 : 0]; }
};
const Text3 kNoRecord = {{"Ertror in retrieving monitor symbol.", "Ertror in retrieving monitor symbol.",
                          "Ertror in retrieving monitor symbol."}};
const Text3 kInvalidInput = {{"Invalid input.", "Invalid input.", "Invalid input."}};
const Text3 kNotAllowed = {{"Item %s is not available to you.",
                            "\xB1\x7A\xA8\x53\xA6\xB3\xC5\x76\xAD\xAD\xA8\xCF\xA5\xCE %s",
                            "\xC4\xFA\xC3\xBB\xD3\xD0\xC8\xA8\xCF\xDE\xCA\xB9\xD3\xC3 %s"}};
const Text3 kNotFound = {{"Item %s is not found.", "\xA7\xE4\xA4\xA3\xA8\xEC\xA5\x4E\xB8\xB9 '%s'.",
                          "\xD5\xD2\xB2\xBB\xB5\xBD\xB4\xFA\xBA\xC5 '%s'\xA1\xA3"}};
const Text3 kNotAvailable = {{"Item %s is not available.", "\xA5\x4E\xB8\xB9 %s \xA4\xA3\xA6\x73\xA6\x62.",
                              "\xB4\xFA\xBA\xC5 %s \xB2\xBB\xB4\xE6\xD4\xDA."}};
const Text3 kConnectQuestion = {{"The network is not connected. Do you want to connect?",
                                 "\xBA\xF4\xB5\xB8\xB3\x73\xBD\x75\xA9\x7C\xA5\xBC\xAB\xD8\xA5\xDF. "
                                 "\xAC\x4F\xA7\x5F\xB7\x51\xAB\xD8\xA5\xDF\xB3\x73\xBD\x75?",
                                 "\xCD\xF8\xC2\xE7\xC1\xAC\xCF\xDF\xC9\xD0\xCE\xB4\xBD\xA8\xC1\xA2. "
                                 "\xCA\xC7\xB7\xF1\xCF\xEB\xBD\xA8\xC1\xA2\xC1\xAC\xCF\xDF?"}};
constexpr const char* kLimitHighText = "Limit High: %s (%s)";
constexpr const char* kLimitLowText = "Limit Low: %s (%s)";

// The text with each "%s" replaced by the next argument (the texts are
// data, never printf formats).
std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> args) {
  // An inserted argument is not scanned again, so a "%s" inside a symbol stays as it is; a "%s"
  // with no argument left stays too. "Limit High: %s (%s)" with "ABC" and "61.500" gives "Limit
  // High: ABC (61.500)".
  std::string out;
  auto arg = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

bool HasAsciiLetter(std::string_view text) {
  // Lead bytes of double-byte characters and their trail bytes are no
  // letters the C locale knows.
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The second byte of a Big5 or GB character can have the value of a letter, 0x43 for instance,
    // so it is skipped together with its lead byte. A lead byte at the very end just ends the
    // loop.
    if (c >= 0x80) {
      ++i;
      continue;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  }
  return false;
}

// Only the control is set; as the grid merges styles, the cell keeps its colours, font and
// alignment.
CGridStyle ControlStyle(EGridControl control) {
  CGridStyle style;
  style.control = control;
  return style;
}

// A colour that isn't given stays unset in the style, so merging leaves the cell's present one.
// Callers rely on this to change text and background separately.
CGridStyle ColorStyle(std::optional<uint32_t> text, std::optional<uint32_t> interior) {
  CGridStyle style;
  if (text) style.textColor = GridColorOfRef(*text);
  if (interior) style.interior = GridColorOfRef(*interior);
  return style;
}

// Reads "dd/mm/yyyy" (day from character 0, month from 3, year from 6).
bool ReadDayMonthYear(const std::string& text, int& day, int& month, int& year) {
  // Seven characters guarantee that there is something at index 6. The positions are fixed:
  // "05/03/2024" reads as 5, 3 and 2024, whereas in "5/3/2024" index 3 is a slash, the month reads
  // as 0 and the text is refused.
  if (text.size() < 7) return false;
  day = std::atoi(text.c_str());
  month = std::atoi(text.c_str() + 3);
  year = std::atoi(text.c_str() + 6);
  return day > 0 && month > 0 && year > 0;
}

}  // namespace

// The row marks are sized once for the largest page, while the other per-row lists follow the row
// count. A saved size of -1 means that none was recorded. The grid isn't touched here; that waits
// for InitGrid. Without a clock from the caller the page uses its own.
CMonitorPage::CMonitorPage(IMonitorGrid& grid, IMonitorItemSource& source, IMonitorPageHost& host,
                           const CMonitorDBItemTable* fields, const GridColorSet& colors, const IMonitorClock* clock)
    : m_grid(grid),
      m_source(source),
      m_host(host),
      m_fields(fields),
      m_clock(clock ? *clock : m_steadyClock),
      m_rowMarks(kMaxRows + 1, 0),
      m_savedRowHeights(kSavedRows, -1),
      m_savedColumnWidths(kSavedColumns, -1),
      m_columnSortDirections(kSavedColumns, 0),
      m_colors(colors) {
  m_columnFields.reserve(100);
  // Counts as the time of a window move, so the first real move is held to the same minimum
  // interval as later ones.
  m_windowTick = m_clock.NowMs();
  m_updateTextColor = kFirstUpdateColor;
  BuildColumnCatalogue();
}

CMonitorPage::~CMonitorPage() = default;

// ---- helpers -------------------------------------------------------------------

int CMonitorPage::Language() { return AppSettings().m_nLanguage; }

// The spread has two field ids, one for English and one for the other languages. Subscribing and
// releasing both pass through this exchange, because the id is part of the key under which the
// cells are listed.
uint16_t CMonitorPage::LanguageField(uint16_t fieldId) {
  const bool english = Language() == 1;
  if (fieldId == kFieldSpread && !english) return kFieldSpreadText;
  if (fieldId == kFieldSpreadText && english) return kFieldSpread;
  return fieldId;
}

std::string CMonitorPage::FieldKey(const std::string& key, uint16_t fieldId) { return key + std::to_string(fieldId); }

// Trimming and upper case come before padding, so differently typed forms of one symbol give the
// same key.
std::string CMonitorPage::GetSymbolKey(const std::string& symbol) {
  return PadSymbol(CViewDataClient::TrimUpperCopy(symbol), false);
}

// The counts take effect in InitGrid, which clamps them; a negative count there means that it is
// to be worked out from the pane or the field list.
void CMonitorPage::SetInitialCounts(int rows, int columns) {
  m_rowCount = rows;
  m_columnCount = columns;
}

// Fields and titles run in parallel: entry i of both belongs to grid column i + 1.
void CMonitorPage::SetColumnFields(std::vector<uint16_t> fields) {
  m_columnFields = std::move(fields);
  m_columnTitles.clear();
  for (uint16_t f : m_columnFields) m_columnTitles.push_back(GetColumnTitle(f));
}

// Returns 0, the value of a column still without a field, for a column outside the list, so
// callers can treat the two cases alike.
uint16_t CMonitorPage::GetColumnField(int col) const {
  return col >= 1 && col <= DataColumns() ? m_columnFields[static_cast<size_t>(col - 1)] : 0;
}

// The reference points into the row list and holds only until that list changes. Rows outside the
// list give a shared empty string.
const std::string& CMonitorPage::GetRowSymbol(int row) const {
  static const std::string empty;
  return row >= 0 && static_cast<size_t>(row) < m_rowSymbols.size() ? m_rowSymbols[static_cast<size_t>(row)] : empty;
}

bool CMonitorPage::IsRowRequested(int row) const {
  return row >= 0 && static_cast<size_t>(row) < m_rowSubscribed.size() && m_rowSubscribed[static_cast<size_t>(row)];
}

// A row outside the lists reads as one without a limit, which lets CompareWithLimits do without a
// range check.
float CMonitorPage::GetRowHighLimit(int row) const {
  return row >= 0 && static_cast<size_t>(row) < m_rowHighLimit.size() ? m_rowHighLimit[static_cast<size_t>(row)]
                                                                      : kNoHighLimit;
}

float CMonitorPage::GetRowLowLimit(int row) const {
  return row >= 0 && static_cast<size_t>(row) < m_rowLowLimit.size() ? m_rowLowLimit[static_cast<size_t>(row)]
                                                                     : kNoLowLimit;
}

float CMonitorPage::GetRowLimitValue(int row) const {
  return row >= 0 && static_cast<size_t>(row) < m_rowLimitValue.size() ? m_rowLimitValue[static_cast<size_t>(row)]
                                                                       : 0.0f;
}

// The list includes the header's entry 0, so three entries make two data rows. An empty list is
// stored as such and leaves the other row lists alone.
void CMonitorPage::SetRowSymbols(std::vector<std::string> symbols) {
  m_rowSymbols = std::move(symbols);
  if (m_rowSymbols.empty()) return;
  const int rows = static_cast<int>(m_rowSymbols.size()) - 1;
  // ResizeRowLists blanks the symbols along with the other lists, so they are set aside and put
  // back afterwards.
  const std::vector<std::string> keep = m_rowSymbols;
  ResizeRowLists(rows);
  m_rowSymbols = keep;
}

// Only the list changes: the cell isn't written and no record is requested.
void CMonitorPage::SetRowSymbol(int row, const std::string& symbol) {
  if (row >= 1 && static_cast<size_t>(row) < m_rowSymbols.size()) m_rowSymbols[static_cast<size_t>(row)] = symbol;
}

void CMonitorPage::ResetRowLists(int rows) {
  // A negative count drops even the header's entry. InitGrid takes an empty symbol list as the
  // sign of a new page and lays out default sizes.
  if (rows < 0) {
    m_rowSymbols.clear();
    m_rowSubscribed.clear();
    m_rowLimitValue.clear();
    m_rowHighLimit.clear();
    m_rowLowLimit.clear();
    m_rowReserved.clear();
    return;
  }
  rows = std::min(rows, kMaxRows);
  // Before InitGrid the grid isn't set up yet, and only the lists take the new size.
  if (m_gridReady) m_grid.SetRowCount(rows);
  ResizeRowLists(rows);
}

int CMonitorPage::GetRowMark(int row) const {
  return row >= 1 && row <= kMaxRows ? m_rowMarks[static_cast<size_t>(row)] : 0;
}

void CMonitorPage::SetRowMark(int row, int mark) {
  if (row >= 1 && row <= kMaxRows) m_rowMarks[static_cast<size_t>(row)] = mark;
}

// Discards what the lists held, unlike EnsureRowLists, which keeps it. The lists get one entry
// more than there are rows so that a row number can serve as the index.
void CMonitorPage::ResizeRowLists(int rows) {
  const auto n = static_cast<size_t>(std::max(rows, 0) + 1);
  m_rowSymbols.assign(n, std::string());
  m_rowSubscribed.assign(n, 0);
  m_rowLimitValue.assign(n, 0.0f);
  m_rowHighLimit.assign(n, kNoHighLimit);
  m_rowLowLimit.assign(n, kNoLowLimit);
  m_rowReserved.assign(n, 0);
  m_rowHighLimit[0] = 0.0f;  // entry 0 belongs to the header row and stays zero
}

// Called before code indexes the lists by grid row. It only grows them, and it judges by the
// symbol list alone, so the six lists must have the same length at all times; a new per-row list
// belongs in each function that resizes, inserts or erases.
void CMonitorPage::EnsureRowLists() {
  const auto need = static_cast<size_t>(GetRowCount() + 1);
  if (m_rowSymbols.size() >= need) return;
  m_rowSymbols.resize(need);
  m_rowSubscribed.resize(need, 0);
  m_rowLimitValue.resize(need, 0.0f);
  m_rowHighLimit.resize(need, kNoHighLimit);
  m_rowLowLimit.resize(need, kNoLowLimit);
  m_rowReserved.resize(need, 0);
}

// Doesn't check the row: callers must have tested it against the grid and called EnsureRowLists.
void CMonitorPage::ResetRowLimits(int row) {
  const auto i = static_cast<size_t>(row);
  m_rowHighLimit[i] = kNoHighLimit;
  m_rowLowLimit[i] = kNoLowLimit;
  m_rowLimitValue[i] = 0.0f;
  m_rowReserved[i] = 0;
}

void CMonitorPage::ResetRowState(int row) {
  const auto i = static_cast<size_t>(row);
  m_rowSymbols[i].clear();
  m_rowSubscribed[i] = 0;
  ResetRowLimits(row);
}

// `at` may be one past the last entry, which appends. The entries behind it move up by one,
// matching the grid's own insertion, but subscriptions keep their old row numbers until
// ResubscribeRowsFrom runs.
void CMonitorPage::InsertRowState(int at) {
  const auto pos = static_cast<std::ptrdiff_t>(at);
  m_rowSymbols.insert(m_rowSymbols.begin() + pos, std::string());
  m_rowSubscribed.insert(m_rowSubscribed.begin() + pos, 0);
  m_rowLimitValue.insert(m_rowLimitValue.begin() + pos, 0.0f);
  m_rowHighLimit.insert(m_rowHighLimit.begin() + pos, kNoHighLimit);
  m_rowLowLimit.insert(m_rowLowLimit.begin() + pos, kNoLowLimit);
  m_rowReserved.insert(m_rowReserved.begin() + pos, 0);
}

void CMonitorPage::EraseRowState(int row) {
  const auto pos = static_cast<std::ptrdiff_t>(row);
  if (static_cast<size_t>(row) >= m_rowSymbols.size()) return;
  m_rowSymbols.erase(m_rowSymbols.begin() + pos);
  m_rowSubscribed.erase(m_rowSubscribed.begin() + pos);
  m_rowLimitValue.erase(m_rowLimitValue.begin() + pos);
  m_rowHighLimit.erase(m_rowHighLimit.begin() + pos);
  m_rowLowLimit.erase(m_rowLowLimit.begin() + pos);
  m_rowReserved.erase(m_rowReserved.begin() + pos);
}

// ---- grid set-up -------------------------------------------------------------------

void CMonitorPage::InitGrid(int width, int height, bool futures) {
  // Set-up runs once; later calls return without any change, even with another size.
  if (m_gridReady) return;
  m_futures = futures;
  // Without a count of its own the page shows the columns it was given
  // (the twelve defaults of a new page).
  if (m_columnCount < 0) m_columnCount = m_columnFields.empty() ? kDefaultColumnCount : DataColumns();
  // As many whole rows as fit under the header; the division drops a partial row. A row height of
  // 0 gives no rows instead of a division by zero.
  if (m_rowCount < 0) m_rowCount = m_rowHeight > 0 ? (height - kHeaderRowHeight) / m_rowHeight : 0;
  // A page file may declare more than the page can hold.
  m_rowCount = std::clamp(m_rowCount, 0, kMaxRows);
  m_columnCount = std::clamp(m_columnCount, 0, kMaxTemplateColumns);
  // Brings both lists to the column count. Added columns get field 0, which is not subscribed, and
  // an empty title; surplus ones are cut.
  m_columnFields.resize(static_cast<size_t>(m_columnCount), 0);
  m_columnTitles.resize(static_cast<size_t>(m_columnCount));

  CMonitorPaintLock lock(m_grid);
  m_grid.SetColCount(m_columnCount);
  m_grid.SetRowCount(m_rowCount);
  if (!m_rowSymbols.empty()) {
    // Read from a page file: the symbols stand, the saved sizes follow.
    EnsureRowLists();
    for (int r = 1; r <= m_rowCount; ++r) {
      m_grid.SetValue(r, 0, m_rowSymbols[static_cast<size_t>(r)]);
      AlignDataCells(r);
    }
  } else {
    m_grid.SetColWidth(0, kRowHeaderWidth);
    const int usable = width - (kRowHeaderWidth + 2) - (futures ? 16 : 0);
    if (m_columnCount > 0) {
      // The division's remainder goes to the last column: 600 pixels over 7 columns give 85 each,
      // six of them take 510 and the last gets 90. A share at or below the minimum is replaced by
      // the minimum, and the columns may then be wider than the pane.
      int share = usable / m_columnCount;
      if (share <= kMinColumnWidth) share = kMinColumnWidth;
      for (int c = 1; c < m_columnCount; ++c) m_grid.SetColWidth(c, share);
      // The last column takes what is left, but no less than the others'
      // minimum when the pane is narrow.
      m_grid.SetColWidth(m_columnCount, std::max(usable - share * (m_columnCount - 1), kMinColumnWidth));
    }
    m_grid.SetRowHeight(0, kHeaderRowHeight);
    for (int r = 1; r <= m_rowCount; ++r) m_grid.SetRowHeight(r, m_rowHeight);
    // Widths loaded with a template have filled entry 0 and must not be overwritten by the even
    // shares just set.
    if (m_savedColumnWidths[0] < 0) RecordDefaultSizes();
    ResizeRowLists(m_rowCount);
  }
  for (int c = 1; c <= m_columnCount; ++c) m_grid.SetValue(0, c, m_columnTitles[static_cast<size_t>(c - 1)]);
  // The current cell starts in the header row, so commands that need a data row do nothing until
  // one is selected.
  m_grid.SetCurrentCell(0, 1);

  CGridStyle corner;
  corner.interior = GridColorOfRef(kCornerColor);
  corner.frame = EGridFrame::Raised;
  corner.enabled = false;
  corner.font = CGridFont{"Arial", 9, 400, false};
  m_grid.SetCellStyle(0, 0, corner);
  // This gives the corner the header colour in place of the grey set just above; its frame, font
  // and disabled state remain, as the style there sets the interior only.
  ApplyPageStyles();
  m_grid.SetScrollBarModes(2, 2);
  // Set last, because the functions that test this flag then change the grid directly.
  m_gridReady = true;
}

// Turns the page into a warrant page. Before InitGrid only the flag is set, and the styles follow
// from InitGrid's own call.
void CMonitorPage::SetFilterSettings() {
  m_warrantPage = true;
  if (m_gridReady) ApplyPageStyles();
}

void CMonitorPage::AlignDataCells(int row) {
  for (int c = 1; c <= DataColumns(); ++c) {
    CGridStyle style;
    style.hAlign = m_columnFields[static_cast<size_t>(c - 1)] == kFieldName ? EGridHAlign::Left : EGridHAlign::Right;
    m_grid.SetCellStyle(row, c, style);
  }
}

// Sets the base styles, then lays row bands and column alignment over them as merged styles. Since
// rows and columns added later have neither, the structural commands call this again after their
// edit, once for a whole batch where they can.
void CMonitorPage::ApplyPageStyles() {
  const auto color = [this](int entry) { return GridColorOfRef(m_colors.values[static_cast<size_t>(entry)]); };
  CGridStyle corner;
  corner.interior = color(GridColorSet::kHeaderColor);
  m_grid.SetCellStyle(0, 0, corner);

  // The offered titles are joined by newlines into one text, the form in which the header's
  // drop-down list takes them.
  std::string choices;
  for (const std::string& title : GetColumnCatalogue(true)) choices += title + "\n";
  const CGridFont font{"Arial", static_cast<double>(m_fontSize), 700, false};

  // Both header bases: raised, centred, in the header colours.
  CGridStyle header;
  header.frame = EGridFrame::Raised;
  header.interior = color(GridColorSet::kHeaderColor);
  header.textColor = color(GridColorSet::kHeaderFontColor);
  header.font = font;
  header.hAlign = EGridHAlign::Centre;
  header.vAlign = EGridVAlign::Centre;
  CGridStyle rowHeader = header;

  // A warrant page's headers carry the sort arrow, the other pages' a list for choosing the
  // column's field.
  header.control = m_warrantPage ? EGridControl::SortFlag : EGridControl::DropDownList;
  header.choices = choices;
  m_grid.SetColumnHeaderStyle(header);

  // On a futures page the symbols are fixed, so the row headers don't accept typing.
  rowHeader.control = m_futures ? EGridControl::Static : EGridControl::Edit;
  rowHeader.wrapText = false;
  m_grid.SetRowHeaderStyle(rowHeader);

  CGridStyle standard;
  standard.control = EGridControl::Static;
  standard.interior = color(GridColorSet::kGridColor);
  standard.textColor = color(GridColorSet::kFontColor);
  standard.font = font;
  standard.vAlign = EGridVAlign::Centre;
  m_grid.SetStandardStyle(standard);
  m_updateTextColor = m_colors.values[GridColorSet::kUpdateColor];

  const int rows = GetRowCount();
  const int cols = GetColumnCount();
  if (rows <= 1 || cols < 1) return;
  for (int r = 1; r <= rows; ++r) {
    CGridStyle band;
    band.interior = color(r % 2 ? GridColorSet::kGridColor : GridColorSet::kEvenRowColor);
    m_grid.SetRangeStyle({r, 1, r, cols}, band);
  }
  // The grid may have more columns than the field list, and the list is indexed here, so the
  // smaller count ends the loop.
  for (int c = 1; c <= std::min(cols, DataColumns()); ++c) {
    CGridStyle align;
    align.hAlign = m_columnFields[static_cast<size_t>(c - 1)] == kFieldName ? EGridHAlign::Left : EGridHAlign::Right;
    m_grid.SetRangeStyle({1, c, rows, c}, align);
  }
}

uint32_t CMonitorPage::RowInterior(int row) const {
  // Read as signed, so a stored value with its top bit set counts as negative and falls back to
  // odd and even rows. With 2, rows 1, 4 and 7 get the special colour, since (row - 1) % 3 is 0
  // for them.
  const auto x = static_cast<int32_t>(m_colors.values[GridColorSet::kXRow]);
  if (x > 0)
    return (row - 1) % (x + 1) == 0 ? m_colors.values[GridColorSet::kXRowColor]
                                    : m_colors.values[GridColorSet::kGridColor];
  return row % 2 ? m_colors.values[GridColorSet::kGridColor] : m_colors.values[GridColorSet::kEvenRowColor];
}

// The mark is the direction FollowUpdate found in the row's change: 1 up, 2 down, anything else
// the normal font colour.
uint32_t CMonitorPage::RowTextColor(int row) const {
  switch (GetRowMark(row)) {
    case 1: return m_colors.values[GridColorSet::kPriceUpColor];
    case 2: return m_colors.values[GridColorSet::kPriceDownColor];
    default: return m_colors.values[GridColorSet::kFontColor];
  }
}

// Highlights one cell and gives the previously updated row its normal colours back. When both are
// the same row, its earlier highlights stay, so several fields arriving for one symbol remain
// visible together until another row is updated or the timer ends them.
void CMonitorPage::MarkUpdatedCell(int row, int lastRow, int columnIndex) {
  m_grid.SetCellStyle(row, columnIndex + 1,
                      ColorStyle(m_updateTextColor, m_colors.values[GridColorSet::kBackUpdateColor]));
  if (row == lastRow || lastRow <= 0 || lastRow > GetRowCount()) return;
  m_grid.SetRangeStyle({lastRow, 1, lastRow, GetColumnCount()},
                       ColorStyle(RowTextColor(lastRow), RowInterior(lastRow)));
}

// Row 0 is ignored, which is the last updated row's value when nothing has been updated yet.
void CMonitorPage::ResetRowColors(int row) {
  if (row <= 0 || row > GetRowCount() || GetColumnCount() < 1) return;
  m_grid.SetRangeStyle({row, 1, row, GetColumnCount()}, ColorStyle(RowTextColor(row), RowInterior(row)));
}

void CMonitorPage::ApplyColors() {
  CMonitorPaintLock lock(m_grid);
  const int rows = GetRowCount();
  const int cols = GetColumnCount();
  const CGridStyle headerColors =
      ColorStyle(m_colors.values[GridColorSet::kHeaderFontColor], m_colors.values[GridColorSet::kHeaderColor]);
  m_grid.SetRangeStyle({0, 0, 0, cols}, headerColors);
  m_grid.SetRangeStyle({0, 0, rows, 0}, headerColors);
  // Warrant pages are left out because their text colour tells calls from puts.
  if (!m_warrantPage && rows > 0 && cols > 0)
    m_grid.SetRangeStyle({1, 1, rows, cols}, ColorStyle(m_colors.values[GridColorSet::kFontColor], std::nullopt));
  m_grid.SetGridLineColor(GridColorOfRef(m_colors.values[GridColorSet::kLinesColor]));
  if (cols > 0) {
    // Only the background is given, so the text colours set above or by earlier updates are kept.
    for (int r = 1; r <= rows; ++r) m_grid.SetRangeStyle({r, 1, r, cols}, ColorStyle(std::nullopt, RowInterior(r)));
  }
  m_updateTextColor = m_colors.values[GridColorSet::kUpdateColor];
  m_grid.Redraw();
}

// Entry 0 is the row header's width or the column header's height. A zero is written after the
// last used entry; ApplySavedSizes passes over sizes that aren't positive. Outside the default
// view mode the saved sizes stay as they were.
void CMonitorPage::RecordDefaultSizes() {
  if (!m_defaultViewMode) return;
  const int cols = std::min(GetColumnCount(), kSavedColumns - 1);
  for (int c = 0; c <= cols; ++c) m_savedColumnWidths[static_cast<size_t>(c)] = m_grid.GetColWidth(c);
  if (cols + 1 < kSavedColumns) m_savedColumnWidths[static_cast<size_t>(cols + 1)] = 0;
  const int rows = std::min(GetRowCount(), kSavedRows - 1);
  for (int r = 0; r <= rows; ++r) m_savedRowHeights[static_cast<size_t>(r)] = m_grid.GetRowHeight(r);
  if (rows + 1 < kSavedRows) m_savedRowHeights[static_cast<size_t>(rows + 1)] = 0;
}

// Entries of 0 or -1 leave the grid's present size, so a partly filled list is fine.
void CMonitorPage::ApplySavedSizes() {
  CMonitorPaintLock lock(m_grid);
  const int rows = std::min(GetRowCount(), kSavedRows - 1);
  for (int r = 0; r <= rows; ++r) {
    if (m_savedRowHeights[static_cast<size_t>(r)] > 0)
      m_grid.SetRowHeight(r, m_savedRowHeights[static_cast<size_t>(r)]);
  }
  const int cols = std::min(GetColumnCount(), kSavedColumns - 1);
  for (int c = 0; c <= cols; ++c) {
    if (m_savedColumnWidths[static_cast<size_t>(c)] > 0)
      m_grid.SetColWidth(c, m_savedColumnWidths[static_cast<size_t>(c)]);
  }
}

void CMonitorPage::OnGridResized() {
  if (!m_warrantPage) return;
  int first = 0, last = 0;
  if (!m_grid.GetVisibleRows(first, last)) return;
  m_windowFirstRow = first;
  m_windowPage = last - first + 1;
  // Equals the last visible row plus one page. With rows 11 to 30 visible the page is 20 and the
  // window ends at 2 * 30 - 11 + 1 = 50, or at the last row if that comes first.
  m_windowLastRow = std::min(2 * last - first + 1, GetRowCount());
}

// ---- row and column commands ------------------------------------------------------

bool CMonitorPage::CanEditRows() const {
  // Row 0 is the header row, so having a current cell is not enough.
  int row = 0, col = 0;
  return m_grid.GetCurrentCell(row, col) && row >= 1 && Online() && !m_warrantPage;
}

bool CMonitorPage::CanDeleteRow() const {
  int row = 0, col = 0;
  return m_grid.GetCurrentCell(row, col) && row >= 1 && GetRowCount() > 1 && !m_warrantPage;
}

bool CMonitorPage::CanAddColumn() const { return !m_warrantPage && GetColumnCount() < kMaxTemplateColumns; }

bool CMonitorPage::CanDeleteColumn() const {
  int row = 0, col = 0;
  return GetColumnCount() >= 1 && m_grid.GetCurrentCell(row, col) && !m_warrantPage;
}

bool CMonitorPage::CanAddRows(int count) const { return count >= 0 && GetRowCount() + count <= kMaxRows; }

std::string CMonitorPage::RowLimitMessage() { return FormatC("Can't excess the %d rows limit!", kMaxRows); }

// Only the two limit fields take typing; bid, ask and last cells get their arrow control later,
// when PaintCell writes a value.
void CMonitorPage::StyleNewRow(int row) {
  for (int c = 1; c <= DataColumns(); ++c) {
    const uint16_t f = m_columnFields[static_cast<size_t>(c - 1)];
    m_grid.SetCellStyle(
        row, c, ControlStyle(f == kFieldHighLimit || f == kFieldLowLimit ? EGridControl::Edit : EGridControl::Static));
  }
}

// Grid, lists and subscriptions change in that order: ResubscribeRowsFrom reads the symbols at
// their shifted places and compares them with subscriptions still under the old numbers.
int CMonitorPage::InsertRowAt(int at) {
  // Must come before the grid grows. Afterwards, lists that were short would be filled up to the
  // new row count and InsertRowState would then add one entry too many.
  EnsureRowLists();
  m_grid.InsertRows(at, 1);
  StyleNewRow(at);
  InsertRowState(at);
  // Tells RestoreSymbolCell to blank the header if the first symbol typed here is refused;
  // OnItemRecord clears it when a record is accepted.
  m_rowInserted = true;
  ResubscribeRowsFrom(at);
  return at;
}

// Inserts below the current row and returns the new row's number, or 0 without a current data row.
int CMonitorPage::InsertRowAtCurrent() {
  int row = 0, col = 0;
  if (!m_grid.GetCurrentCell(row, col) || row < 1 || row > GetRowCount()) return 0;
  return InsertRowAt(row + 1);
}

bool CMonitorPage::InsertRowBelowCurrent() {
  int row = 0, col = 0;
  if (!m_grid.GetCurrentCell(row, col) || row < 1 || row > GetRowCount() || GetRowCount() >= kMaxRows) return false;
  const int height = m_grid.GetRowHeight(row);
  const int added = InsertRowAt(row + 1);
  m_grid.SetRowHeight(added, height);
  // The new row becomes current, so repeated calls add rows one below the other; AddRows depends
  // on this.
  m_grid.SetCurrentCell(added, 0);
  AlignDataCells(added);
  return true;
}

void CMonitorPage::AddRow() {
  if (InsertRowBelowCurrent()) ApplyPageStyles();
  m_grid.Redraw();
  RecordDefaultSizes();
}

void CMonitorPage::AddRows(int count) {
  bool added = false;
  {
    CMonitorPaintLock lock(m_grid);
    // The page's styles once for all the rows, not once a row.
    for (int i = 0; i < count && InsertRowBelowCurrent(); ++i) added = true;
    if (added) ApplyPageStyles();
  }
  RecordDefaultSizes();
  ApplyColors();
}

void CMonitorPage::AddColumn() {
  int row = 0, col = 0;
  if (m_grid.GetCurrentCell(row, col) && CanAddColumn()) {
    const int added = InsertColumnAtCurrent();
    for (int r = 1; r <= GetRowCount(); ++r) m_grid.SetCellStyle(r, added, ControlStyle(EGridControl::Static));
  }
  SetHorizontalScrollMode();
  ApplyPageStyles();
  m_grid.Redraw();
  RecordDefaultSizes();
}

void CMonitorPage::DeleteRows() {
  int row = 0, col = 0;
  if (m_grid.GetCurrentCell(row, col)) {
    const int removed = RemoveRow(-1);
    // The row above becomes current. After row 1 is removed that is the header row, and a repeated
    // delete finds no data row to remove.
    if (removed > 0) m_grid.SetCurrentCell(removed - 1, col);
  }
  m_grid.Redraw();
  RecordDefaultSizes();
}

void CMonitorPage::DeleteCurrentColumn() {
  int row = 0, col = 0;
  if (m_grid.GetCurrentCell(row, col)) RemoveCurrentColumn();
  SetHorizontalScrollMode();
  m_grid.Redraw();
  RecordDefaultSizes();
}

void CMonitorPage::MoveRow(bool up) { MoveCurrentRow(up); }

void CMonitorPage::ScaleRowHeight(bool smaller) {
  int row = 0, col = 0;
  if (m_grid.GetCurrentCell(row, col)) {
    const float factor = smaller ? 0.9090909f : 1.1f;
    // The result is cut to whole pixels, so the steps don't undo each other exactly: 15 grows to
    // 16, and 16 shrinks to 14. A row of 9 stays at 9 when enlarged, and a shrink to 0 is refused.
    const auto height = static_cast<int>(static_cast<float>(m_grid.GetRowHeight(row)) * factor);
    if (height > 0) m_grid.SetRowHeight(row, height);
  }
  m_grid.Redraw();
  RecordDefaultSizes();
}

// Hides the horizontal bar when the last column is in view and otherwise shows it at all times; -1
// leaves the vertical bar alone. It has to follow a change of columns to see the new layout.
void CMonitorPage::SetHorizontalScrollMode() { m_grid.SetScrollBarModes(m_grid.AllColumnsVisible() ? 0 : 1, -1); }

// `position` counts from 0 and is the index the new field gets. Passing a column number therefore
// inserts behind that column. A negative position means the front, one past the end appends.
std::vector<uint16_t> CMonitorPage::InsertColumnField(const std::vector<uint16_t>& fields, int position,
                                                      uint16_t field) {
  std::vector<uint16_t> out = fields;
  const size_t at = std::min(static_cast<size_t>(std::max(position, 0)), out.size());
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), field);
  return out;
}

std::vector<uint16_t> CMonitorPage::RemoveColumnField(const std::vector<uint16_t>& fields, int position) {
  std::vector<uint16_t> out = fields;
  // Here `position` is a column number counted from 1, so 2 removes index 1; anything below 1 is
  // taken as 1 and a number past the end removes nothing.
  const size_t at = static_cast<size_t>(std::max(position, 1) - 1);
  if (at < out.size()) out.erase(out.begin() + static_cast<std::ptrdiff_t>(at));
  return out;
}

// Inserts an empty column to the right of the current one and returns its number, or 0 when there
// is no current cell. With the row header current, the new column becomes the first.
int CMonitorPage::InsertColumnAtCurrent() {
  int row = 0, k = 0;
  if (!m_grid.GetCurrentCell(row, k) || k < 0 || k > GetColumnCount()) return 0;
  const int rows = GetRowCount();
  const bool online = Online();
  if (online) {
    // Columns to the right change their number, and subscriptions carry the old one. With column 2
    // of 4 current, columns 3 and 4 are released here and subscribed below as 4 and 5; the new
    // column 3 has field 0 and is skipped.
    for (int c = k + 1; c <= GetColumnCount(); ++c) {
      UnsubscribeColumn(rows, c);
      ClearColumnCells(rows, c);
    }
  }
  m_grid.InsertCols(k + 1, 1);
  m_columnTitles.insert(m_columnTitles.begin() + std::min<std::ptrdiff_t>(k, std::ssize(m_columnTitles)), "");
  for (int r = 1; r <= rows; ++r) m_grid.SetCellStyle(r, k + 1, ControlStyle(EGridControl::Static));
  m_columnFields = InsertColumnField(m_columnFields, k, 0);
  if (online) {
    for (int c = k + 1; c <= GetColumnCount(); ++c) SubscribeColumn(rows, c);
  }
  return k + 1;
}

// Called when a column is about to lose its field. Rechecking each row against the last value
// received repaints its header without the removed limit; fields other than the three named here
// change nothing.
void CMonitorPage::ClearLimitColumn(uint16_t field) {
  const int rows = std::min(GetRowCount(), static_cast<int>(m_rowSymbols.size()) - 1);
  for (int r = 1; r <= rows; ++r) {
    const auto i = static_cast<size_t>(r);
    if (field == kFieldHighLimit) {
      m_rowHighLimit[i] = kNoHighLimit;
      CheckRowLimits(r, m_rowLimitValue[i]);
    } else if (field == kFieldLowLimit) {
      m_rowLowLimit[i] = kNoLowLimit;
      CheckRowLimits(r, m_rowLimitValue[i]);
    } else if (field == kFieldBid) {
      m_rowReserved[i] = 0;
    }
  }
}

int CMonitorPage::RemoveCurrentColumn() {
  int row = 0, k = 0;
  if (!m_grid.GetCurrentCell(row, k) || k < 1 || k > GetColumnCount()) return 0;
  const int rows = GetRowCount();
  const bool online = Online();
  if (online) {
    // Releases the columns while the field list still matches the numbers under which they were
    // subscribed; the removed column is among them.
    for (int c = k; c <= GetColumnCount(); ++c) {
      UnsubscribeColumn(rows, c);
      ClearColumnCells(rows, c);
    }
  }
  // Has to read the column's field before that field leaves the list.
  ClearLimitColumn(GetColumnField(k));
  m_grid.RemoveCols(k, k);
  m_columnFields = RemoveColumnField(m_columnFields, k);
  if (static_cast<size_t>(k - 1) < m_columnTitles.size()) m_columnTitles.erase(m_columnTitles.begin() + (k - 1));
  if (online) {
    for (int c = k; c <= GetColumnCount(); ++c) SubscribeColumn(rows, c);
  }
  return k;
}

void CMonitorPage::ChangeColumnField(int col, const std::string& title) {
  if (col < 1 || col > GetColumnCount() || col > DataColumns()) return;
  // The title is stored and shown even if the catalogue doesn't know it; the field then stays as
  // it was.
  m_columnTitles[static_cast<size_t>(col - 1)] = title;
  m_grid.SetValue(0, col, title);
  const uint16_t old = GetColumnField(col);
  // A replaced limit column leaves its rows without that limit (none is
  // 1.0e8 for the high limit, never a huge number a cell would print).
  ClearLimitColumn(old);
  const auto it = std::find(m_catalogue.begin(), m_catalogue.end(), title);
  if (it == m_catalogue.end()) return;
  // A column code is 128 plus the title's place in the catalogue, so the third title gives 130.
  // MapColumnCode turns the code into the field id.
  const auto position = static_cast<uint16_t>(128 + (it - m_catalogue.begin()));
  const uint16_t field = MapColumnCode(position, m_fields);
  // With the same field chosen again, or none found, the present subscriptions stand.
  if (field == old || field == 0) return;
  const int rows = GetRowCount();
  const bool online = Online();
  if (online) {
    // Released under the old field, which must therefore still be in the list.
    UnsubscribeColumn(rows, col);
    ClearColumnCells(rows, col);
  }
  m_columnFields[static_cast<size_t>(col - 1)] = field;
  if (online) SubscribeColumn(rows, col);
  if (rows < 1) return;
  // PaintCell gave the cells of the last-trade column an arrow control, which would otherwise stay
  // under the new field.
  if (old == kFieldLast) m_grid.SetRangeStyle({1, col, rows, col}, ControlStyle(EGridControl::Static));
  CGridStyle align;
  align.hAlign = field == kFieldName ? EGridHAlign::Left : EGridHAlign::Right;
  m_grid.SetRangeStyle({1, col, rows, col}, align);
}

// `row` is the number the cells were subscribed under, which after an insertion isn't the row
// where the symbol now stands. A blank symbol or a cell that was not subscribed does no harm.
void CMonitorPage::UnsubscribeRow(int row, const std::string& symbol) {
  if (Trim(symbol).empty()) return;
  const std::string key = GetSymbolKey(symbol);
  for (int j = 0; j < DataColumns(); ++j)
    UnsubscribeItem(key, m_columnFields[static_cast<size_t>(j)], static_cast<uint16_t>(row), static_cast<uint16_t>(j));
}

// With `testAvailable`, fields missing from the symbol's record are left out, which also means
// nothing is subscribed while the source has no record for it. Without the test every column that
// has a field is asked for.
void CMonitorPage::SubscribeRow(int row, const std::string& symbol, bool testAvailable) {
  if (!Online() || Trim(symbol).empty()) return;
  const std::string key = GetSymbolKey(symbol);
  for (int j = 0; j < DataColumns(); ++j) {
    const uint16_t field = m_columnFields[static_cast<size_t>(j)];
    if (field == 0) continue;  // a column still without a field
    if (testAvailable && !IsFieldAvailable(symbol, field)) continue;
    SubscribeItem(key, field, static_cast<uint16_t>(row), static_cast<uint16_t>(j));
  }
}

// Moves the current row by exchanging it with its neighbour. Returns the row's old number, which
// at the top or bottom edge means that nothing was done, or 0 without a current data row.
int CMonitorPage::MoveCurrentRow(bool up) {
  int r = 0, col = 0;
  if (!m_grid.GetCurrentCell(r, col) || r < 1 || r > GetRowCount()) return 0;
  if ((up && r <= 1) || (!up && r >= GetRowCount())) return r;
  EnsureRowLists();
  // Moving up from row 5 gives upper 4 and lower 5, and the grid then puts row 4 before row 6.
  // Moving down from row 4 gives the same pair, so one sequence serves both directions.
  const int upper = up ? r - 1 : r;
  const int lower = upper + 1;
  // Both rows are released and emptied under their old numbers before the grid moves them, and
  // their limits are reset with the rest of the row state.
  for (int row : {upper, lower}) {
    UnsubscribeRow(row, m_rowSymbols[static_cast<size_t>(row)]);
    ClearRowCells(row, GetColumnCount());
    ResetRowState(row);
  }
  m_grid.MoveRows(upper, upper, lower + 1);
  for (int row : {lower, upper}) {
    // The row header travelled with the grid's row, so the symbol is read back from there; the
    // lists were blanked and not moved.
    m_rowSymbols[static_cast<size_t>(row)] = std::string(Trim(m_grid.GetValue(row, 0)));
    SubscribeRow(row, m_rowSymbols[static_cast<size_t>(row)], true);
  }
  // The current cell goes with the row, so the command can be repeated.
  m_grid.SetCurrentCell(up ? r - 1 : r + 1, col);
  return r;
}

void CMonitorPage::MoveRowBlock(int first, int last, int dest) {
  const int rows = GetRowCount();
  if (first < 1 || last < first || last > rows) return;
  // These destinations mean the block stays where it is.
  if (dest == first || dest == first + 1) return;
  if (first < dest) {
    // Converts the target into the place the block's first row will have, stopping where the block
    // meets the end. With 10 rows and block 2 to 3, target 6 gives 5, and the grid puts the block
    // before row 7; target 10 gives 9, and the block ends as rows 9 and 10.
    dest = rows < last + dest - first ? rows + first - last : dest - 1;
    if (dest > rows) dest = rows - 1;
  }
  if (dest == first || dest < 1) return;
  // `dest` is where the block's first row ends up; the grid takes the row
  // it goes before.
  m_grid.MoveRows(first, last, dest > first ? dest + (last - first) + 1 : dest);
  // A block move can renumber many rows, so the subscriptions are dropped as a whole and rebuilt
  // from the row headers, which already stand in their new order. The limits are lost with the
  // lists.
  UnsubscribeAll();
  ResizeRowLists(rows);
  for (int r = 1; r <= rows; ++r) {
    ClearRowCells(r, GetColumnCount());
    m_rowSymbols[static_cast<size_t>(r)] = std::string(Trim(m_grid.GetValue(r, 0)));
    SubscribeRow(r, m_rowSymbols[static_cast<size_t>(r)], false);
  }
}

// Removes one row, -1 meaning the current one. Returns its number, or 0 when there is nothing to
// remove.
int CMonitorPage::RemoveRow(int row) {
  if (row == -1) {
    int col = 0;
    if (!m_grid.GetCurrentCell(row, col)) return 0;
  }
  const int rows = GetRowCount();
  if (row < 1 || row > rows) return 0;
  EnsureRowLists();
  // The rows below move up, so they too are released under their old numbers. Removing row 3 of 5
  // releases 3, 4 and 5, and then subscribes 3 and 4 with the symbols that stood in 4 and 5.
  for (int i = row; i <= rows; ++i) {
    UnsubscribeRow(i, m_rowSymbols[static_cast<size_t>(i)]);
    ClearRowCells(i, GetColumnCount());
  }
  EraseRowState(row);
  m_grid.RemoveRows(row, row);
  // The remembered number may now name another row or none. The row count names an existing row,
  // or 0, which ResetRowColors ignores.
  m_lastUpdatedRow = GetRowCount();
  for (int i = row; i <= GetRowCount(); ++i) SubscribeRow(i, m_rowSymbols[static_cast<size_t>(i)], true);
  return row;
}

// Empties values and takes back arrow and edit controls; colours and the symbol in the header
// stay.
void CMonitorPage::ClearRowCells(int row, int lastColumn) {
  if (row < 1 || row > GetRowCount()) return;
  lastColumn = std::min(lastColumn, GetColumnCount());
  for (int c = 1; c <= lastColumn; ++c) m_grid.SetValue(row, c, std::string());
  if (lastColumn >= 1) m_grid.SetRangeStyle({row, 1, row, lastColumn}, ControlStyle(EGridControl::Static));
  // A cleared row's arrows never outlive its values.
  m_grid.ResetRowArrows(row);
}

// Looks at the first column that shows the field. When no column does, it returns false and leaves
// `text` untouched, so callers must test the result before using it.
bool CMonitorPage::GetCellByField(uint16_t field, int row, std::string& text) const {
  for (int c = 1; c <= DataColumns(); ++c) {
    if (m_columnFields[static_cast<size_t>(c - 1)] == field) {
      text = m_grid.GetValue(row, c);
      return true;
    }
  }
  return false;
}

bool CMonitorPage::IsFieldAvailable(const std::string& symbol, uint16_t field) const {
  if (!Online()) return false;
  const std::optional<MonitorSymbolInfo> record = m_source.FindSymbol(GetSymbolKey(symbol));
  if (!record) return false;
  // The record lists its fields as one byte per id, so ids from 256 on can't appear there and are
  // taken as available.
  if (field >= 256) return true;
  // The spread is looked up under the id used in the present language, matching what SubscribeItem
  // will ask for.
  const uint16_t id = field == kFieldSpread && Language() != 1 ? kFieldSpreadText : field;
  return record->fieldIds.find(static_cast<char>(id)) != std::string::npos;
}

// Rows without a symbol and fields the symbol doesn't have are passed over, so the release may
// later meet cells that were not listed; ReleaseCell ignores those.
void CMonitorPage::SubscribeColumn(int rows, int col) {
  const uint16_t field = GetColumnField(col);
  if (field == 0) return;
  // The lists can be shorter than the grid, and this function doesn't grow them.
  rows = std::min(rows, static_cast<int>(m_rowSymbols.size()) - 1);
  for (int r = 1; r <= rows; ++r) {
    const std::string& symbol = m_rowSymbols[static_cast<size_t>(r)];
    if (symbol.empty() || !IsFieldAvailable(symbol, field)) continue;
    SubscribeItem(GetSymbolKey(symbol), field, static_cast<uint16_t>(r), static_cast<uint16_t>(col - 1));
  }
}

void CMonitorPage::UnsubscribeColumn(int rows, int col) {
  const uint16_t field = GetColumnField(col);
  rows = std::min(rows, static_cast<int>(m_rowSymbols.size()) - 1);
  for (int r = 1; r <= rows; ++r) {
    const std::string& symbol = m_rowSymbols[static_cast<size_t>(r)];
    if (symbol.empty()) continue;
    UnsubscribeItem(GetSymbolKey(symbol), field, static_cast<uint16_t>(r), static_cast<uint16_t>(col - 1));
  }
}

void CMonitorPage::ClearColumnCells(int rows, int col) {
  for (int r = 1; r <= rows; ++r) m_grid.SetValue(r, col, std::string());
}

// Starts next to the link row, wraps around once and stops on return. From row 4 of 5 going down
// it tries 5, 1, 2 and 3, then gives up with an empty text; the starting row's own symbol isn't
// offered. The link row is moved in either case.
std::string CMonitorPage::WalkRowSymbols(int step) {
  const int rows = GetRowCount();
  const int start = m_linkRow;
  int r = start;
  bool wrapped = false;
  for (;;) {
    r += step;
    if (r > rows || r < 1) {
      // Ends the walk when the start is outside the grid and so can't be met again: from 9 with 5
      // rows it wraps to 1, passes 5 and leaves here.
      if (wrapped) {
        m_linkRow = r;
        return {};
      }
      wrapped = true;
      r = step > 0 ? 1 : rows;
    }
    if (wrapped && (step > 0 ? r >= start : r <= start)) {
      m_linkRow = r;
      return {};
    }
    const std::string text(Trim(m_grid.GetValue(r, 0)));
    if (!text.empty()) {
      m_linkRow = r;
      return text;
    }
  }
}

std::string CMonitorPage::NextRowSymbol() { return WalkRowSymbols(1); }
std::string CMonitorPage::PreviousRowSymbol() { return WalkRowSymbols(-1); }

// ---- shared subscriptions ------------------------------------------------------------

int CMonitorPage::SubscribeItem(const std::string& key, uint16_t fieldId, uint16_t tag1, uint16_t tag2) {
  // These two values of the first tag don't stand for a row. They go straight to the source,
  // unshared and not listed among the cells.
  if (tag1 == kDetailTag || tag1 == kQueueTag) return m_source.SubscribeItem(key, fieldId, tag1, tag2);
  fieldId = LanguageField(fieldId);
  const std::string fieldKey = FieldKey(key, fieldId);
  const uint32_t cellTag = static_cast<uint32_t>(tag1) * kCellTagRowFactor + tag2;
  auto it = m_itemCells.find(fieldKey);
  if (it == m_itemCells.end()) {
    // The cell is listed first: the item table hands the current value over
    // while it attaches (the only value a field from the symbol's record,
    // such as the name, ever gets).
    m_itemCells.emplace(fieldKey, std::set<uint32_t>{cellTag});
    // Remembers the tags the source was given, because the release has to name the same ones even
    // if this cell has gone by then.
    m_itemTags[fieldKey] = cellTag;
    const int result = m_source.SubscribeItem(key, fieldId, tag1, tag2);
    // A refused subscription is not shared: the next cell asks again.
    if (!result) {
      m_itemCells.erase(fieldKey);
      m_itemTags.erase(fieldKey);
    }
    return result;
  }
  it->second.insert(cellTag);
  // The source already has this subscription and is not asked again, so the joining cell is given
  // the present value here. It is passed as a load, which avoids the throttle and the sound.
  if (const std::optional<MonitorSymbolInfo> record = m_source.FindSymbol(key)) {
    const std::string value = m_source.GetFieldText(key, fieldId, record->typeLetter == 'O');
    UpdateCell(tag1, tag2, key, fieldId, kLoad, value);
  }
  return 1;
}

// The source is told only when the last cell leaves; until then the item stays subscribed for the
// others. Cells that are not listed make this a harmless call, which the bulk releases make use
// of.
int CMonitorPage::ReleaseCell(const std::string& key, uint16_t fieldId, uint32_t cellTag) {
  const std::string fieldKey = FieldKey(key, fieldId);
  const auto it = m_itemCells.find(fieldKey);
  if (it == m_itemCells.end()) return 0;
  it->second.erase(cellTag);
  if (!it->second.empty()) return 0;
  m_itemCells.erase(it);
  const auto tag = m_itemTags.find(fieldKey);
  // If the cell with tag 20000 subscribed first and 70000 joined, the source knows only 20000. It
  // is released under row 2, index 0, even when row 7 is the last to leave.
  const uint32_t real = tag != m_itemTags.end() ? tag->second : cellTag;
  if (tag != m_itemTags.end()) m_itemTags.erase(tag);
  return m_source.UnsubscribeItem(key, fieldId, static_cast<uint16_t>(real / kCellTagRowFactor),
                                  static_cast<uint16_t>(real % kCellTagRowFactor));
}

int CMonitorPage::UnsubscribeItem(const std::string& key, uint16_t fieldId, uint16_t tag1, uint16_t tag2) {
  if (tag1 == kDetailTag || tag1 == kQueueTag) return m_source.UnsubscribeItem(key, fieldId, tag1, tag2);
  // The entry was made under the exchanged name field; without the same
  // exchange here the item would stay subscribed.
  return ReleaseCell(key, LanguageField(fieldId), static_cast<uint32_t>(tag1) * kCellTagRowFactor + tag2);
}

bool CMonitorPage::UnsubscribeAll() {
  m_itemCells.clear();
  m_itemTags.clear();
  // Waiting updates belong to subscriptions that are gone.
  m_deferredUpdates.clear();
  // Forgetting the paint times lets the first live value after a new subscription appear without
  // delay.
  m_cellPaintTicks.clear();
  return m_source.UnsubscribeAll();
}

size_t CMonitorPage::GetItemCellCount(const std::string& key, uint16_t fieldId) const {
  const auto it = m_itemCells.find(FieldKey(key, LanguageField(fieldId)));
  return it == m_itemCells.end() ? 0 : it->second.size();
}

// ---- online and offline -------------------------------------------------------------

void CMonitorPage::OnOnline() {
  m_typing = false;
  // The guard stays set until OnOffline, so a repeated online signal doesn't request the symbols a
  // second time.
  if (m_onlineGuard || !m_gridReady) return;
  EnsureRowLists();
  m_onlineGuard = true;
  if (!m_warrantPage) {
    m_lastUpdatedRow = 0;
    for (int c = 1; c <= std::min(GetColumnCount(), DataColumns()); ++c)
      m_grid.SetValue(0, c, m_columnTitles[static_cast<size_t>(c - 1)]);
    for (int r = 1; r <= GetRowCount(); ++r) {
      ResetRowLimits(r);
      const std::string symbol(Trim(m_rowSymbols[static_cast<size_t>(r)]));
      if (symbol.empty()) continue;
      m_grid.SetValue(r, 0, symbol);
      MarkUpdatedCell(r, m_lastUpdatedRow, 0);
      // The symbol is only requested here. Its cells are subscribed when OnItemRecord receives the
      // answer.
      m_source.RequestSymbol(symbol, static_cast<uint16_t>(r), 0);
      m_lastUpdatedRow = r;
    }
    return;
  }
  // The groups are needed before the answers arrive, since they decide the call and put colours of
  // the rows.
  LoadWarrantGroups();
  // The rows of the subscription window ask for their records again.
  for (int r = std::max(m_windowFirstRow, 1); r <= std::min(m_windowLastRow, GetRowCount()); ++r)
    OnRowCellChanged(r, 0);
}

// Symbols are kept so that OnOnline can ask for them again; limits and pending requests are
// cleared, as no answer will come for them on this connection.
void CMonitorPage::OnOffline() {
  m_onlineGuard = false;
  EnsureRowLists();
  for (int r = 1; r <= GetRowCount(); ++r) {
    ResetRowLimits(r);
    m_rowSubscribed[static_cast<size_t>(r)] = 0;
  }
  UnsubscribeAll();
  if (!m_warrantPage) ResetRowColors(m_lastUpdatedRow);
}

// ---- symbol records ---------------------------------------------------------------------

void CMonitorPage::RestoreSymbolCell(int row) {
  // A newly inserted row has no former symbol, so its header goes blank; otherwise the symbol the
  // list still holds is put back.
  m_grid.SetValue(row, 0, m_rowInserted ? std::string() : m_rowSymbols[static_cast<size_t>(row)]);
}

// Filter 5 selects calls and filter 6 puts, and the first match wins. A symbol in neither gets
// black.
void CMonitorPage::ColourWarrantRow(int row, const std::string& symbol) {
  uint32_t color = kBlack;
  if (IsInWarrantFilter(symbol, 5))
    color = kCallColor;
  else if (IsInWarrantFilter(symbol, 6))
    color = kPutColor;
  if (GetColumnCount() >= 1) m_grid.SetRangeStyle({row, 1, row, GetColumnCount()}, ColorStyle(color, std::nullopt));
}

void CMonitorPage::OnItemRecord(uint16_t tag1, uint16_t tag2, const MonitorSymbolInfo* record) {
  const int row = tag1;
  const int col = tag2;
  // The row may have been removed since the request was made; its answer is then dropped.
  if (row < 1 || row > GetRowCount()) return;
  EnsureRowLists();
  const auto i = static_cast<size_t>(row);
  // The request is finished whatever the outcome, and from here on OnRowCellChanged accepts a new
  // symbol for this row.
  m_rowSubscribed[i] = 0;
  if (!record) {
    m_host.ShowError(kNoRecord.Get(Language()));
    RestoreSymbolCell(row);
    return;
  }
  // The source having a complete record is what counts as success; without it the record's status
  // only selects the message to show.
  if (m_source.HasCompleteSymbol(GetSymbolKey(record->code))) {
    const std::string text = CViewDataClient::TrimUpperCopy(m_grid.GetValue(row, col));
    // The cell took another code while this record was asked for (typing
    // is not taken then): that code is asked for now, as it would have
    // been, instead of being subscribed without its record, which gives
    // the row no value at all.
    if (!text.empty() && GetSymbolKey(text) != GetSymbolKey(record->code) &&
        !m_source.HasCompleteSymbol(GetSymbolKey(text))) {
      m_rowSubscribed[i] = 1;
      m_source.RequestSymbol(text, static_cast<uint16_t>(row), 0);
      return;
    }
    if (!text.empty()) {
      if (!m_rowSymbols[i].empty()) {
        // Released with the old symbol, before the list takes the new one. The values are cleared
        // as well, because fields the new symbol lacks would go on showing the old symbol's
        // numbers.
        UnsubscribeRow(row, m_rowSymbols[i]);
        ClearRowCells(row, GetColumnCount());
        m_rowSymbols[i] = text;
        m_rowLimitValue[i] = 0.0f;
        SubscribeRow(row, text, true);
      } else {
        m_rowSymbols[i] = text;
        SubscribeRow(row, text, true);
        if (m_warrantPage) ColourWarrantRow(row, text);
      }
    }
    m_rowInserted = false;
    return;
  }
  const Text3& message = record->status == 1 ? kNotAllowed : record->status == 2 ? kNotFound : kNotAvailable;
  m_host.PostNotice(FillIn(message.Get(Language()), {m_grid.GetValue(row, col)}));
  if (!m_warrantPage) {
    if (m_typing) m_grid.CancelSymbolEdit(row);
    RestoreSymbolCell(row);
  }
  m_typing = false;
}

// ---- item updates ---------------------------------------------------------------------

void CMonitorPage::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                                const std::string& value) {
  (void)tag1;
  (void)tag2;
  // While updates are frozen, values are dropped and not queued.
  if (m_updatesFrozen) return;
  const std::string key = GetSymbolKey(symbol);
  // The cells are found by symbol and field and not by the tags, which name the first subscriber
  // only. An item that no longer has cells is ignored.
  const auto it = m_itemCells.find(FieldKey(key, fieldId));
  if (it == m_itemCells.end()) return;
  if (it->second.size() == 1) {
    const uint32_t tag = *it->second.begin();
    UpdateCell(static_cast<int>(tag / kCellTagRowFactor), static_cast<int>(tag % kCellTagRowFactor), key, fieldId, kind,
               value);
    return;
  }
  // Painting may reach the user; the set is copied so nothing it does can
  // pull the entries from under the loop.
  const std::vector<uint32_t> tags(it->second.begin(), it->second.end());
  for (uint32_t tag : tags)
    UpdateCell(static_cast<int>(tag / kCellTagRowFactor), static_cast<int>(tag % kCellTagRowFactor), key, fieldId, kind,
               value);
}

// Limits how often a cell is repainted by live values. Values of other kinds, such as the first
// load, are painted at once.
void CMonitorPage::UpdateCell(int row, int columnIndex, const std::string& symbol, uint16_t fieldId, int kind,
                              const std::string& value) {
  if (kind == kLive) {
    const uint32_t cell = CellKey(row, columnIndex);
    const int64_t now = m_clock.NowMs();
    const auto it = m_cellPaintTicks.find(cell);
    // The first comparison lets a second value in the same millisecond through; only a paint in an
    // earlier one starts the waiting time.
    if (it != m_cellPaintTicks.end() && it->second < now && now - it->second < kThrottleMs) {
      // One entry per cell: a newer value replaces the waiting one, so just the latest is painted.
      // Its tick is renewed too, which restarts the waiting time that FlushDeferredUpdates
      // measures.
      DeferredUpdate& waiting = m_deferredUpdates[cell];
      waiting.tick = now;
      waiting.symbol = symbol;
      waiting.fieldId = fieldId;
      waiting.kind = kind;
      waiting.value = value;
      return;
    }
    // An older value may still be waiting for this cell. It isn't removed here; the flush drops it
    // because the cell was painted after it came.
    m_cellPaintTicks[cell] = now;
  }
  PaintCell(row, columnIndex, symbol, fieldId, kind, value);
}

void CMonitorPage::FlushDeferredUpdates() {
  if (m_deferredUpdates.empty()) return;
  const int64_t now = m_clock.NowMs();
  // Due entries are taken out of the map before the painting starts, since painting calls the host
  // and the map must not be in the middle of a loop then.
  std::vector<std::pair<uint32_t, DeferredUpdate>> due;
  for (auto it = m_deferredUpdates.begin(); it != m_deferredUpdates.end();) {
    const uint32_t cell = it->first;
    const DeferredUpdate& update = it->second;
    const auto painted = m_cellPaintTicks.find(cell);
    // Two numberings meet here. The waiting list packs the row into the upper 16 bits, the item
    // list uses row * 10000: row 3 with index 2 is 196610 in the first and 30002 in the second.
    const uint32_t cellTag = (cell >> 16) * kCellTagRowFactor + (cell & 0xFFFF);
    const auto cells = m_itemCells.find(FieldKey(update.symbol, update.fieldId));
    // Stale: painted since, or the cell no longer shows that item (its row
    // or column changed meanwhile).
    if ((painted != m_cellPaintTicks.end() && painted->second > update.tick) || cells == m_itemCells.end() ||
        !cells->second.count(cellTag)) {
      it = m_deferredUpdates.erase(it);
    } else if (now - update.tick > kDeferredAgeMs) {
      due.emplace_back(cell, std::move(it->second));
      it = m_deferredUpdates.erase(it);
    } else {
      ++it;
    }
  }
  // Cells in row and column order, as a user reads them.
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [cell, update] : due)
    PaintCell(static_cast<int>(cell >> 16), static_cast<int>(cell & 0xFFFF), update.symbol, update.fieldId, update.kind,
              update.value);
}

// Writes a value that has passed the throttle: it stores the text, sets control and colours, then
// passes the value on to marks, tracker and export. Positions outside the grid are ignored, as
// rows or columns may have gone since the value came.
void CMonitorPage::PaintCell(int row, int columnIndex, const std::string& symbol, uint16_t fieldId, int kind,
                             const std::string& value) {
  if (row < 1 || row > GetRowCount()) return;
  const int col = columnIndex + 1;
  if (col < 1 || col > GetColumnCount()) return;
  EnsureRowLists();
  const auto i = static_cast<size_t>(row);
  bool changed = true;
  std::optional<uint32_t> textColor, interior;
  std::string v;
  bool followUps = true;

  if (fieldId == kFieldHighLimit || fieldId == kFieldLowLimit) {
    const auto limitValue = static_cast<float>(AtofC(value));
    // The received number is what the limits are compared with, even where the cell shows the
    // entered limit instead.
    m_rowLimitValue[i] = limitValue;
    std::string shown = value;
    if (fieldId == kFieldLowLimit && m_rowLowLimit[i] != kNoLowLimit)
      shown = FormatFixedC(m_rowLowLimit[i], 3);
    else if (fieldId == kFieldHighLimit && m_rowHighLimit[i] != kNoHighLimit)
      shown = FormatFixedC(m_rowHighLimit[i], 3);
    m_grid.SetCellStyle(row, col, ControlStyle(EGridControl::Edit));
    m_grid.SetValue(row, col, shown);
    CheckRowLimits(row, limitValue);
    v = value;
  } else {
    const int language = Language();
    // The two spread fields exclude each other by language, so a value of the unused one is
    // dropped before anything is written.
    if (fieldId == kFieldSpread && language != 1) return;
    if (fieldId == kFieldSpreadText && language == 1) return;
    v = fieldId == kFieldName || fieldId == kFieldSpreadText ? m_host.ConvertName(value) : value;
    CViewDataClient::TrimUpperString(v);
    bool general = true;
    switch (fieldId) {
      case kFieldLast:
        // An empty last price leaves the switch with `general` still set, so the cell is simply
        // blanked, without an arrow or a new value for the name arrow.
        if (v.empty()) break;
        general = false;
        m_grid.SetCellStyle(row, col, ControlStyle(EGridControl::ArrowEdit));
        m_grid.SetValue(row, col, v);
        m_grid.SetNameArrowValue(row, AtofC(v));
        if (kind == kLive) {
          if (m_host.HasEventTracker()) m_host.TrackRowValue(row, kFieldLast, AtofC(v));
          m_host.PlayAlertSound(true);
        }
        followUps = kind == kLive;
        break;
      case kFieldBid:
      case kFieldAsk:
      case kFieldBidVolume:
      case kFieldAskVolume: {
        // Compared with what the cell shows now, so this has to come before the new text is
        // written below.
        const double diff = AtofC(v) - AtofC(m_grid.GetValue(row, col));
        if (fieldId == kFieldBid || fieldId == kFieldAsk)
          m_grid.SetCellStyle(row, col, ControlStyle(EGridControl::ArrowEdit));
        if (diff < -kBidAskEpsilon) {
          textColor = m_colors.values[GridColorSet::kBidAskDownFontColor];
          interior = m_colors.values[GridColorSet::kBidAskDownBackColor];
        } else if (diff > kBidAskEpsilon) {
          textColor = m_colors.values[GridColorSet::kBidAskUpFontColor];
          interior = m_colors.values[GridColorSet::kBidAskUpBackColor];
        } else {
          // An unchanged quote is still written, but the cell gets no update highlight.
          changed = false;
        }
        break;
      }
      case kFieldExpiryDate: {
        int day = 0, month = 0, year = 0;
        // If the date can't be read, or the host returns an empty text, the value is shown as it
        // came.
        if (ReadDayMonthYear(v, day, month, year)) {
          std::string formatted = m_host.FormatShortDate(day, month, year);
          if (!formatted.empty()) v = std::move(formatted);
        }
        break;
      }
      default: break;
    }
    if (general) {
      m_grid.SetValue(row, col, v);
      if (kind == kLive) m_host.PlayAlertSound(true);
    }
  }

  if (followUps) FollowUpdate(row, columnIndex, fieldId, kind, v);

  // Warrant rows keep the text colour that marks calls and puts, so they get no highlights.
  if (!m_warrantPage) {
    if (changed) MarkUpdatedCell(row, m_lastUpdatedRow, columnIndex);
    // Merged after the general highlight, so the rise and fall colours of bid and ask win over it.
    if (textColor || interior) m_grid.SetCellStyle(row, col, ColorStyle(textColor, interior));
  }
  // Set only now, because the highlight above needs the previous row to restore its colours.
  m_lastUpdatedRow = row;
  // Each painted value restarts the count, so OnTimer ends the highlight only after a quiet
  // period.
  m_timerTicks = 0;
  if (m_exportOn) ExportUpdate(row, columnIndex, symbol, fieldId, kind, v);
}

void CMonitorPage::FollowUpdate(int row, int columnIndex, uint16_t fieldId, int kind, const std::string& value) {
  (void)columnIndex;
  // Only live, non-empty values reach the tracker; loads after a subscription would otherwise
  // count as events.
  const bool track = kind == kLive && m_host.HasEventTracker() && !value.empty();
  switch (fieldId) {
    case kFieldPercentChange:
    case kFieldChange: {
      int direction = 0;
      // The direction comes from the text: a minus sign anywhere gives 2, "+1.25" gives 1 after
      // its sign is removed, and "0.00" gives 0.
      if (value.find('-') != std::string::npos) {
        direction = 2;
      } else if (!value.empty()) {
        std::string unsigned_text = value;
        std::erase(unsigned_text, '+');
        direction = AtofC(unsigned_text) > 0 ? 1 : 0;
      }
      // Kept for RowTextColor, so the new colour shows when the row next returns from its
      // highlight.
      SetRowMark(row, direction);
      if (track) m_host.TrackRowValue(row, fieldId, AtofC(value));
      break;
    }
    case kFieldHighLow: {
      // The search starts at index 1, so a slash in first place isn't taken as the separator.
      // "61.5/59.0" is tracked as high 61.5 and low 59.0.
      const size_t slash = value.find('/', 1);
      if (track && slash != std::string::npos) {
        m_host.TrackRowValue(row, kFieldHigh, AtofC(value.substr(0, slash)));
        m_host.TrackRowValue(row, kFieldLow, AtofC(value.substr(slash + 1)));
      }
      break;
    }
    case kFieldTradedVolume:
      if (track) m_host.TrackRowValue(row, kFieldTradedVolume, ParseNumber(value));
      break;
    default: break;
  }
}

void CMonitorPage::ExportUpdate(int row, int columnIndex, const std::string& symbol, uint16_t fieldId, int kind,
                                const std::string& value) {
  (void)columnIndex;
  (void)kind;
  // Methods 3 and 4 fed spreadsheets through DDE, which has no counterpart
  // here: the page does not feed them.
  const uint32_t method = AppSettings().m_nExportMethod;
  if (method == 3 || method == 4) return;
  m_host.ExportItem(row, fieldId, value, symbol);
}

// ---- limits ----------------------------------------------------------------------------

int CMonitorPage::CompareWithLimits(int row, double value) const {
  // Returns 1 below the low limit, 0 above the high one and 2 otherwise. A value equal to a limit
  // hasn't passed it, and a limit of 0 is treated as not set. The low limit is tested first.
  const double high = GetRowHighLimit(row);
  const double low = GetRowLowLimit(row);
  if (value < low && low != 0) return 1;
  if (value > high && high != 0) return 0;
  return 2;
}

void CMonitorPage::CheckRowLimits(int row, float value) {
  switch (CompareWithLimits(row, value)) {
    case 0: ShowLimitState(row, value, kLimitHighColor); break;
    case 1: ShowLimitState(row, value, kLimitLowColor); break;
    default: ShowLimitState(row, value, m_colors.values[GridColorSet::kHeaderColor]); break;
  }
}

// Paints the state on the symbol in the row header. A passed limit also posts a notice and plays
// the sound, on every check that finds it passed and not just on the first.
void CMonitorPage::ShowLimitState(int row, float value, uint32_t color) {
  uint32_t text = m_colors.values[GridColorSet::kFontColor];
  if (color == kLimitHighColor || color == kLimitLowColor) {
    const std::string notice =
        FillIn(color == kLimitHighColor ? kLimitHighText : kLimitLowText, {GetRowSymbol(row), FormatFixedC(value, 3)});
    m_host.PostNotice(notice);
    m_host.PlayAlertSound(false);
    text = kLimitTextColor;
  }
  m_grid.SetCellStyle(row, 0, ColorStyle(text, color));
}

// Turns a shortened number into a full one: "12.5K" becomes 12500 and "3M" 3000000, written with
// "%f". Texts that end in a digit, and the market, name and time fields, pass unchanged.
// `columnIndex` counts from 0.
std::string CMonitorPage::NormalizeExportNumber(int columnIndex, const std::string& text) const {
  const uint16_t field = GetColumnField(columnIndex + 1);
  if (field == kFieldMarket || field == kFieldName || field == kFieldTime || text.empty()) return text;
  const char last = text.back();
  if (last >= '0' && last <= '9') return text;
  double value = AtofC(text);
  if (last == 'K') value *= 1000;
  if (last == 'M') value *= 1000000;
  return FormatDouble("%f", value);
}

// ---- the event tracker's test ----------------------------------------------------

bool CMonitorPage::TestRowEvent(int kind, double parameter, int row, double testValue, RowEvent& out) const {
  // The description in `out` is filled in before the test, so it is set even when the result is
  // false.
  std::string text;
  out.symbol = GetRowSymbol(row);
  out.name = GetCellByField(kFieldName, row, text) ? text : std::string();
  // The exchange's time of day, as the user's clock shows it (the wire's
  // time is the server's own zone).
  const CTimeKey& now = GetServerClock().userTime;
  // Before the server has given its time there is none to show.
  out.time = now.GetHour() < 0 ? std::string()
                               : FormatC("%02d:%02d:%02d", static_cast<int>(now.GetHour()),
                                         static_cast<int>(now.GetMinute()), static_cast<int>(now.GetSecond()));
  out.lastPrice = GetCellByField(kFieldLast, row, text) ? AtofC(text) : 0;

  // The value of the row's cell of `field`, when the page shows one that
  // is not empty.
  const auto cellValue = [&](uint16_t field, std::string& cell) {
    return GetCellByField(field, row, cell) && !Trim(cell).empty();
  };
  switch (kind) {
    case 0:
    case 1: {
      const bool high = kind == 0;
      // For highs and lows the parameter is no threshold but selects the period whose extreme is
      // used; other selections return false.
      const int k = static_cast<int>(parameter);
      uint16_t field = 0;
      switch (k) {
        case 0: field = high ? kFieldHigh : kFieldLow; break;
        case 1: field = high ? 266 : 267; break;
        case 2: field = high ? 268 : 269; break;
        case 3: field = 183; break;
        default: return false;
      }
      std::string cell;
      bool found = GetCellByField(field, row, cell);
      // When no column shows the high itself, the combined high/low column can supply it; the
      // slash is dealt with below.
      if (!found && k == 0 && high) found = GetCellByField(field = kFieldHighLow, row, cell);
      // Selection 3 tries the column that holds both extremes first, then the separate one for the
      // side in question.
      if (!found && k == 3) found = GetCellByField(field = high ? 322 : 323, row, cell);
      if (!found || Trim(cell).empty()) return false;
      // Pairs "high/low": a high takes the part before the slash, a low the
      // part after it (a lone value is both).
      const size_t slash = cell.find('/');
      if (slash != std::string::npos) cell = high ? cell.substr(0, slash) : cell.substr(slash + 1);
      const double reference = AtofC(cell);
      // Written as a negation so that a value that isn't a number is refused along with zero and
      // negative ones.
      if (!(reference > 0)) return false;
      if (!(high ? testValue >= reference : testValue <= reference)) return false;
      // Over 52 weeks the day's own extreme must be reached as well.
      std::string day;
      // If the page has no column for the day's extreme, the long-term test alone decides.
      if (k == 3 && GetCellByField(high ? kFieldHigh : kFieldLow, row, day)) {
        const double v = AtofC(day);
        return high ? testValue >= v : testValue <= v;
      }
      return true;
    }
    case 4:
    case 5: {
      std::string cell;
      if (!cellValue(kind == 4 ? kFieldHigh : kFieldLow, cell)) return false;
      const double bound = AtofC(cell);
      if (bound == 0) return false;  // no day's range yet
      // The distance is a fraction of the bound and the parameter a percentage. With a high of 50,
      // a value of 49 and a parameter of 1, 0.02 exceeds 0.01 and the test holds; it asks for a
      // value further away than the parameter.
      const double distance = kind == 4 ? (bound - testValue) / bound : (testValue - bound) / bound;
      return distance > parameter * 0.01;
    }
    default: return false;
  }
}

// ---- the warrant window and inserted rows ---------------------------------------------

void CMonitorPage::UpdateSubscriptionWindow(int firstVisible, int lastVisible) {
  // An equal first and last row is the cleared state LoadSymbolList sets before it fills the page;
  // there is no window to move then.
  if (!Online() || !m_warrantPage || m_windowFirstRow == m_windowLastRow || m_updatesFrozen) return;
  const int64_t now = m_clock.NowMs();
  // Quick scrolling is only noted here. OnTimer calls again with the rows visible at that time, so
  // positions in between cost no requests.
  if (now - m_windowTick < kWindowMoveMs) {
    m_windowPending = true;
    return;
  }
  EnsureRowLists();
  const int rows = GetRowCount();
  const int page = m_windowPage;
  // References, so the loops below move the members themselves.
  int& f = m_windowFirstRow;
  int& l = m_windowLastRow;
  std::vector<int> leaving, entering;
  // No overlap with the old window: everything in it leaves and the new range enters. Otherwise
  // only the edges move. With page 10, window 1 to 30 and rows 15 to 24 now visible, rows 1 to 4
  // leave and 31 to 34 enter, giving 5 to 34.
  if (firstVisible > l || lastVisible < f) {
    for (int r = f; r <= l; ++r) leaving.push_back(r);
    f = std::max(firstVisible - page, 1);
    l = std::min(lastVisible + page, rows);
    for (int r = f; r <= l; ++r) entering.push_back(r);
  } else {
    while (f < firstVisible - page) leaving.push_back(f++);
    while (f > 1 && f > firstVisible - page) entering.push_back(--f);
    while (l < rows && l < lastVisible + page) entering.push_back(++l);
    while (l > lastVisible + page) leaving.push_back(l--);
  }
  for (int r : leaving) {
    if (r < 1 || r > rows) continue;
    UnsubscribeRow(r, m_rowSymbols[static_cast<size_t>(r)]);
    m_rowSubscribed[static_cast<size_t>(r)] = 0;
    // The header cell keeps its text. Clearing only the list's symbol makes OnRowCellChanged see
    // the row as new when it comes back into the window; with the symbol left in place it would
    // return without a request.
    m_rowSymbols[static_cast<size_t>(r)].clear();
  }
  for (int r : entering) OnRowCellChanged(r, 0);
  m_windowTick = now;
  m_windowPending = false;
}

// Runs after an insertion has shifted grid and lists but not the subscriptions. It releases from
// the old numbers and subscribes under the new ones.
void CMonitorPage::ResubscribeRowsFrom(int row) {
  const int rows = GetRowCount();
  EnsureRowLists();
  for (int i = row; i <= rows - 1; ++i) {
    // The symbol now at i + 1 was subscribed as row i. After an insertion at row 3, the symbols in
    // rows 4 to 6 are released as 3 to 5.
    const std::string& moved = m_rowSymbols[static_cast<size_t>(i + 1)];
    if (!moved.empty()) {
      const std::string key = GetSymbolKey(moved);
      for (int j = 0; j < DataColumns(); ++j)
        UnsubscribeItem(key, m_columnFields[static_cast<size_t>(j)], static_cast<uint16_t>(i),
                        static_cast<uint16_t>(j));
    }
    ClearRowCells(i, GetColumnCount());
  }
  // Starts behind the inserted row, which has no symbol yet. Releasing is finished by now, so new
  // tags can't be taken for old ones.
  for (int i = row + 1; i <= rows; ++i) SubscribeRow(i, m_rowSymbols[static_cast<size_t>(i)], true);
}

void CMonitorPage::OnTimer() {
  // The count restarts with every painted value, so this is reached only when no cell has been
  // painted for more than kMarkTicks ticks.
  if (++m_timerTicks > kMarkTicks) {
    if (!m_warrantPage) ResetRowColors(m_lastUpdatedRow);
    m_timerTicks = 0;
  }
  FlushDeferredUpdates();
  if (m_windowPending && m_clock.NowMs() - m_windowTick > kWindowMoveMs) {
    int first = 0, last = 0;
    if (m_grid.GetVisibleRows(first, last)) UpdateSubscriptionWindow(first, last);
  }
}

// ---- symbol lists --------------------------------------------------------------------------

void CMonitorPage::LoadSymbolList(std::deque<std::string>& queue, bool filtered) {
  // Puts a queue of symbols into the rows and empties the queue. An ordinary page appends them
  // after its last filled row; a warrant page is rebuilt from nothing. `filtered` says that the
  // queue is already a selection from the list kept earlier.
  CMonitorPaintLock lock(m_grid);
  EnsureRowLists();
  int visiblePage = 0;
  if (m_warrantPage) {
    if (m_warrantGroups.empty()) LoadWarrantGroups();
    // Equal bounds switch UpdateSubscriptionWindow off while the rows are being replaced.
    m_windowFirstRow = m_windowLastRow = m_windowPage = 0;
    if (!filtered) {
      // The full list is kept before the filter is applied, so that a later change of filter can
      // select from it without a new load.
      m_warrantSymbols.clear();
      std::fill(m_columnSortDirections.begin(), m_columnSortDirections.end(), 1);
      m_columnSortDirections[kUnsortedWarrantColumn] = 0;
      m_sortColumn = -1;
      std::deque<std::string> kept;
      for (std::string& symbol : queue) {
        m_warrantSymbols.push_back(symbol);
        if (IsInWarrantFilter(symbol, m_warrantFilter)) kept.push_back(std::move(symbol));
      }
      queue.swap(kept);
    }
    // Goes before the rows are removed, as the subscriptions name their numbers.
    UnsubscribeAll();
    const int oldRows = GetRowCount();
    if (oldRows > 0) m_grid.RemoveRows(1, oldRows);
    if (queue.size() > static_cast<size_t>(kMaxWarrantRows)) queue.resize(kMaxWarrantRows);
    const int n = static_cast<int>(queue.size());
    m_grid.SetRowCount(n);
    ResizeRowLists(n);
    for (int r = 1; r <= n; ++r) m_grid.ResetRowArrows(r);
    if (n > 0) {
      for (int r = 1; r <= n; ++r) m_grid.SetRowHeight(r, kWarrantRowHeight);
      RecordDefaultSizes();
      const int cols = GetColumnCount();
      m_grid.SetRangeStyle({1, 0, n, cols}, ControlStyle(EGridControl::Static));
      for (int r = 1; r <= n; ++r) {
        for (int c = 0; c <= cols; ++c) m_grid.SetValue(r, c, std::string());
      }
      ApplyPageStyles();
      m_grid.SetCurrentCell(0, 0);
      m_grid.ScrollToRow(1);
    }
    // The filter is the one already in force, so the call only writes the corner label and returns
    // before it would load the list again.
    OnWarrantFilterCommand(kFirstWarrantFilterCommand + m_warrantFilter);
  }

  // Rows after the last one with a symbol are filled before rows are added.
  int lastFilled = GetRowCount();
  while (lastFilled >= 1 && m_rowSymbols[static_cast<size_t>(lastFilled)].empty() &&
         Trim(m_grid.GetValue(lastFilled, 0)).empty())
    --lastFilled;
  // With 10 rows and the last symbol in row 6, four are free: the first four symbols fill rows 7
  // to 10, and rows are inserted only for the fifth and later ones.
  int trailing = GetRowCount() - lastFilled;

  if (m_warrantPage) {
    int first = 0, last = 0;
    if (m_grid.GetVisibleRows(first, last)) {
      visiblePage = last - first + 1;
      m_windowFirstRow = first;
      m_windowPage = visiblePage;
      m_windowLastRow = std::min(last + visiblePage, GetRowCount());
    }
  }

  bool added = false;
  for (const std::string& symbol : queue) {
    int row = 0;
    if (trailing > 0) {
      row = lastFilled + 1;
      --trailing;
    } else {
      if (GetRowCount() >= kMaxRows) break;  // the rest is dropped
      row = InsertRowAt(lastFilled + 1);
      m_grid.SetRowHeight(row, m_rowHeight);
      added = true;
    }
    if (!m_warrantPage) m_grid.SetCurrentCell(row, 0);
    m_grid.SetValue(row, 0, symbol);
    // A warrant page requests just two pages from the top; the rows beyond hold their symbol in
    // the header and are requested when the window reaches them. With 20 visible rows that means
    // rows 1 to 40.
    if (!m_warrantPage || row <= 2 * visiblePage) OnRowCellChanged(row, 0);
    lastFilled = row;
  }
  if (added) {
    // The styles are applied once after the loop, as they cover the whole page.
    ApplyPageStyles();
    ApplyColors();
    RecordDefaultSizes();
  }
  queue.clear();
  m_windowTick = m_clock.NowMs();
  m_windowPending = false;
  m_grid.Redraw();
}

// Takes a changed cell: a symbol in the row header or a limit in a data cell. Other columns are
// ignored.
void CMonitorPage::OnRowCellChanged(int row, int col) {
  if (row < 1 || row > GetRowCount()) return;
  EnsureRowLists();
  const auto i = static_cast<size_t>(row);
  if (col == 0) {
    const std::string text = CViewDataClient::TrimUpperCopy(m_grid.GetValue(row, 0));
    if (text.empty()) {
      // Emptying the header doesn't remove the symbol; the old one is put back.
      m_grid.SetValue(row, 0, m_rowSymbols[i]);
      return;
    }
    // While a request is pending a further symbol isn't requested here. OnItemRecord reads the
    // cell again when the answer comes and asks for the newer one.
    if (text == m_rowSymbols[i] || m_rowSubscribed[i]) return;
    if (!Online()) {
      if (m_host.OfferConnect(kConnectQuestion.Get(Language()))) {
        m_host.SetSymbolText(text);
        // Noted even if the connection isn't up yet, because OnOnline asks for the symbols in this
        // list.
        m_rowSymbols[i] = text;
      }
      // Subscribed when the connection comes up.
      if (!Online()) return;
    }
    // Set before the request, so an answer that arrives within the call can clear it and isn't
    // overwritten afterwards.
    m_rowSubscribed[i] = 1;
    m_source.RequestSymbol(text, static_cast<uint16_t>(row), 0);
    m_host.SetSymbolText(text);
    return;
  }
  const uint16_t field = GetColumnField(col);
  if (field != kFieldHighLimit && field != kFieldLowLimit) return;
  std::string text = CViewDataClient::TrimUpperCopy(m_grid.GetValue(row, col));
  const bool empty = text.empty();
  // An empty cell is given a number to parse, but below it means no limit and not a limit of 0.
  if (empty) text = "0";
  if (HasAsciiLetter(text)) {
    m_host.ShowError(kInvalidInput.Get(Language()));
    // The entry is refused and the cell blanked, while the limit set earlier stays in force.
    m_grid.SetValue(row, col, " ");
    return;
  }
  const auto value = static_cast<float>(AtofC(text));
  if (field == kFieldHighLimit)
    m_rowHighLimit[i] = empty ? kNoHighLimit : value;
  else
    m_rowLowLimit[i] = empty ? kNoLowLimit : value;
  // Checked at once against the last value received, so the header reacts without waiting for the
  // next update.
  CheckRowLimits(row, m_rowLimitValue[i]);
}

void CMonitorPage::SetCurrentRowSymbol(const std::string& symbol) {
  int row = 0, col = 0;
  // Without a current data row the symbol goes into row 1.
  if (!m_grid.GetCurrentCell(row, col) || row < 1) row = 1;
  if (row > GetRowCount()) return;
  m_grid.SetValue(row, 0, symbol);
  OnRowCellChanged(row, 0);
}

bool CMonitorPage::IsInWarrantFilter(const std::string& symbol, int filter) const {
  return m_warrantIndex.IsInFilter(symbol, filter);
}

void CMonitorPage::SetWarrantGroups(WarrantGroups groups) {
  m_warrantGroups = std::move(groups);
  // Built from the member, because the argument has been moved from.
  m_warrantIndex = CWarrantIndex(m_warrantGroups);
}

void CMonitorPage::OnWarrantFilterCommand(int command) {
  const int filter = command - kFirstWarrantFilterCommand;
  if (filter < 0 || filter >= kWarrantFilterCount) return;
  // Label and colour are set before the test for an unchanged filter, since LoadSymbolList calls
  // this with the present filter just to show them.
  m_grid.SetValue(0, 0, WarrantFilterLabel(filter, Language()));
  CGridStyle label;
  label.textColor = GridColorOfRef(WarrantFilterLabelColor(filter));
  m_grid.SetCellStyle(0, 0, label);
  if (filter == m_warrantFilter) return;
  // Remembers the filter being left, unless that was filter 0.
  if (m_warrantFilter != 0) m_lastWarrantFilter = m_warrantFilter;
  m_warrantFilter = filter;
  std::deque<std::string> queue;
  // Selects from the full list and not from the rows shown, which may already be narrowed by the
  // previous filter. An empty symbol ends the list.
  for (const std::string& symbol : m_warrantSymbols) {
    if (symbol.empty()) break;
    if (IsInWarrantFilter(symbol, filter)) queue.push_back(symbol);
  }
  LoadSymbolList(queue, true);
}

void CMonitorPage::LoadWarrantGroups() {
  // Groups that are already there, whether set or loaded, are kept; if the file gave none, the
  // next call tries again.
  if (m_warrantGroups.empty()) SetWarrantGroups(LoadWarrantGroupsFile());
}

void CMonitorPage::SetUnderlyingPrice(const std::string& text) {
  m_underlyingPrice = AtofC(text);
  // A new price moves the highlight only while the page is sorted by strike, and without
  // scrolling, so the user's position is left alone.
  if (m_sortColumn > 0 && GetColumnField(m_sortColumn) == kFieldStrikePrice)
    HighlightNearestStrike(m_sortColumn, false);
}

void CMonitorPage::HighlightNearestStrike(int col, bool scroll) {
  if (!Online() || col < 1 || col > GetColumnCount()) return;
  const int rows = GetRowCount();
  int best = 0;
  double bestDistance = 0;
  // Stops at the first row without a symbol. Of two strikes equally near, the strict comparison
  // keeps the upper row.
  for (int r = 1; r <= rows && !Trim(m_grid.GetValue(r, 0)).empty(); ++r) {
    const double distance = std::fabs(AtofC(m_grid.GetValue(r, col)) - m_underlyingPrice);
    if (best == 0 || distance < bestDistance) {
      best = r;
      bestDistance = distance;
    }
  }
  if (best == 0) return;
  // Several warrants can share the strike. The highlight goes to the last of them in the sort's
  // direction: for 10, 10.5, 10.5 and 11 with a price of 10.4, row 2 is nearest, and step 1 moves
  // it to row 3.
  const int step = m_columnSortDirections[static_cast<size_t>(std::min(col, kSavedColumns - 1))] == 1 ? 1 : -1;
  const double strike = AtofC(m_grid.GetValue(best, col));
  while (best + step >= 1 && best + step <= rows &&
         std::fabs(AtofC(m_grid.GetValue(best + step, col)) - strike) < kStrikeEpsilon)
    best += step;
  CMonitorPaintLock lock(m_grid);
  const int cols = GetColumnCount();
  // Gives every row its band again, which removes the highlight left by an earlier price.
  for (int r = 1; r <= rows; ++r)
    m_grid.SetRangeStyle(
        {r, 1, r, cols},
        ColorStyle(std::nullopt, m_colors.values[r % 2 ? GridColorSet::kGridColor : GridColorSet::kEvenRowColor]));
  // Leaves up to eight rows above the highlighted one in view.
  if (scroll) m_grid.ScrollToRow(std::max(best - 8, 1));
  m_grid.SetRangeStyle({best, 1, best, cols}, ColorStyle(std::nullopt, kNearestStrikeColor));
  m_grid.Redraw();
}

// Both sides are trimmed and put in upper case before comparing. Returns 0, without moving the
// current cell, when no row has the symbol.
int CMonitorPage::ShowSymbolRow(const std::string& symbol) {
  const std::string wanted = CViewDataClient::TrimUpperCopy(symbol);
  for (size_t r = 1; r < m_rowSymbols.size() && static_cast<int>(r) <= GetRowCount(); ++r) {
    if (CViewDataClient::TrimUpperCopy(m_rowSymbols[r]) == wanted) {
      m_grid.SetCurrentCell(static_cast<int>(r), 1);
      return static_cast<int>(r);
    }
  }
  return 0;
}

// ---- columns and the template -----------------------------------------------------------

void CMonitorPage::BuildColumnCatalogue() { m_catalogue = ::BuildColumnCatalogue(m_fields, Language()); }

std::vector<std::string> CMonitorPage::GetColumnCatalogue(bool offeredOnly) const {
  return offeredOnly ? OfferedColumns(m_catalogue) : m_catalogue;
}

std::string CMonitorPage::GetColumnTitle(uint16_t fieldId) const {
  return ::GetColumnTitle(fieldId, m_fields, Language());
}

void CMonitorPage::ApplyLanguage() {
  BuildColumnCatalogue();
  int nameColumn = -1, spreadColumn = -1;
  {
    CMonitorPaintLock lock(m_grid);
    ApplyPageStyles();
    for (int i = 0; i < DataColumns(); ++i) {
      const uint16_t field = m_columnFields[static_cast<size_t>(i)];
      if (field == kFieldName) nameColumn = i;
      if (field == kFieldSpread) spreadColumn = i;
      m_columnTitles.resize(static_cast<size_t>(DataColumns()));
      m_columnTitles[static_cast<size_t>(i)] = GetColumnTitle(field);
      m_grid.SetValue(0, i + 1, m_columnTitles[static_cast<size_t>(i)]);
    }
  }
  m_grid.Redraw();
  // Only names and spreads depend on the language in their values; without such a column, or
  // before the symbols were requested, the new titles are enough.
  if ((nameColumn < 0 && spreadColumn < 0) || !Online() || !m_onlineGuard) return;
  for (size_t r = 1; r < m_rowSymbols.size() && static_cast<int>(r) <= GetRowCount(); ++r) {
    if (m_rowSymbols[r].empty()) continue;
    const std::string key = GetSymbolKey(m_rowSymbols[r]);
    const auto row = static_cast<uint16_t>(r);
    // The cell is normally listed already, so this adds no subscription but loads the name again,
    // and PaintCell converts it anew.
    if (nameColumn >= 0) SubscribeItem(key, kFieldName, row, static_cast<uint16_t>(nameColumn));
    if (spreadColumn >= 0) {
      // The spread is subscribed under the other language's field id until
      // now: that subscription goes, or the item would stay subscribed.
      const uint16_t other = Language() == 1 ? kFieldSpreadText : kFieldSpread;
      // Calls ReleaseCell directly: UnsubscribeItem would exchange the id by the new language and
      // so miss the entry made under the old one.
      ReleaseCell(key, other, static_cast<uint32_t>(row) * kCellTagRowFactor + static_cast<uint32_t>(spreadColumn));
      SubscribeItem(key, kFieldSpread, row, static_cast<uint16_t>(spreadColumn));
    }
  }
}

// Prepares fields, titles and widths for InitGrid and doesn't touch the grid; ApplyColumnTemplate
// is the counterpart for a page already shown.
void CMonitorPage::LoadColumnTemplate(const std::filesystem::path& file, bool singlePane) {
  const std::optional<MonitorColumnTemplate> columns = ReadColumnTemplate(file);
  m_columnFields.clear();
  m_columnTitles.clear();
  if (!columns) {
    // Without a readable template the default columns are used. Their positions become codes by
    // adding 128, as for titles in the catalogue.
    for (int position : DefaultColumnPositions()) {
      m_columnFields.push_back(MapColumnCode(static_cast<uint16_t>(128 + position), m_fields));
      m_columnTitles.push_back(FixedColumnTitle(position, Language()));
    }
  } else {
    m_columnCount = static_cast<int>(columns->columns.size());
    m_savedColumnWidths[0] = columns->column0Width;
    int n = 1;
    for (const MonitorColumnTemplate::Column& c : columns->columns) {
      m_columnFields.push_back(c.code);
      m_savedColumnWidths[static_cast<size_t>(n++)] = c.width;
      m_columnTitles.push_back(GetColumnTitle(c.code));
    }
  }
  // With several panes the saved widths are discarded, and InitGrid then divides the pane's width
  // among the columns.
  if (!singlePane) std::fill(m_savedColumnWidths.begin(), m_savedColumnWidths.end(), -1);
}

bool CMonitorPage::SaveColumnTemplate(const std::filesystem::path& file, std::string* error) {
  MonitorColumnTemplate columns;
  columns.column0Width = m_grid.GetColWidth(0);
  // Takes the smallest of the counts, so a grid column without a field entry isn't written and the
  // template's own limit is kept.
  const int n = std::min({GetColumnCount(), DataColumns(), kMaxTemplateColumns});
  for (int c = 1; c <= n; ++c) columns.columns.push_back({GetColumnField(c), m_grid.GetColWidth(c)});
  return WriteColumnTemplate(file, columns, error);
}

bool CMonitorPage::ApplyColumnTemplate(const std::filesystem::path& file) {
  const std::optional<MonitorColumnTemplate> columns = ReadColumnTemplate(file);
  // The file is read before anything is changed, so a failed read leaves the page as it was.
  if (!columns) return false;
  CMonitorPaintLock lock(m_grid);
  EnsureRowLists();
  const int rows = GetRowCount();
  const bool online = Online();
  if (online) {
    // Releases the old columns while their fields and the column count still stand; the field list
    // is replaced below.
    for (int c = 1; c <= GetColumnCount(); ++c) {
      UnsubscribeColumn(rows, c);
      ClearColumnCells(rows, c);
    }
  }
  const int n = static_cast<int>(columns->columns.size());
  m_grid.SetColCount(n);
  m_savedColumnWidths[0] = columns->column0Width;
  m_grid.SetColWidth(0, columns->column0Width);
  m_columnFields.clear();
  for (int c = 1; c <= n; ++c) {
    const MonitorColumnTemplate::Column& column = columns->columns[static_cast<size_t>(c - 1)];
    m_columnFields.push_back(column.code);
    m_savedColumnWidths[static_cast<size_t>(c)] = column.width;
    m_grid.SetColWidth(c, column.width);
  }
  m_columnTitles.clear();
  for (int i = 0; i < n; ++i) {
    const uint16_t code = m_columnFields[static_cast<size_t>(i)];
    // A limit column that comes with the template starts without limits, so an old value doesn't
    // go on acting behind a newly loaded cell.
    if (code == kFieldHighLimit || code == kFieldLowLimit || code == kFieldBid) {
      for (int r = 1; r <= rows; ++r) {
        const auto ri = static_cast<size_t>(r);
        if (code == kFieldHighLimit) m_rowHighLimit[ri] = kNoHighLimit;
        if (code == kFieldLowLimit) m_rowLowLimit[ri] = kNoLowLimit;
        if (code == kFieldBid) m_rowReserved[ri] = 0;
      }
    }
    m_columnTitles.push_back(GetColumnTitle(code));
    m_grid.SetValue(0, i + 1, m_columnTitles.back());
  }
  SetHorizontalScrollMode();
  ApplyPageStyles();
  // Comes after fields and styles are in place, because subscribing may paint values into the new
  // columns at once.
  if (online) SubscribeRowsFrom(rows, 0);
  m_grid.Redraw();
  return true;
}

// Subscribes the columns from index `fromColumn`, counted from 0, for each row with a symbol. It
// doesn't test which fields the symbol has, and the row lists must already cover `rows`.
void CMonitorPage::SubscribeRowsFrom(int rows, int fromColumn) {
  const int n = static_cast<int>(m_columnFields.size());
  for (int r = 1; r <= rows; ++r) {
    const std::string& symbol = m_rowSymbols[static_cast<size_t>(r)];
    if (symbol.empty()) continue;
    const std::string key = GetSymbolKey(symbol);
    if (m_warrantPage) {
      // The colour comes from the letter in the symbol's record, not from the filter groups
      // ColourWarrantRow uses. Without a record the row keeps its present colour.
      if (const std::optional<MonitorSymbolInfo> record = m_source.FindSymbol(key)) {
        const uint32_t color = record->warrantLetter == 'C'   ? kCallColor
                               : record->warrantLetter == 'P' ? kPutColor
                                                              : kBlack;
        if (n >= 1) m_grid.SetRangeStyle({r, 1, r, n}, ColorStyle(color, std::nullopt));
      }
    }
    for (int j = fromColumn; j < n; ++j) {
      const uint16_t code = m_columnFields[static_cast<size_t>(j)];
      if (code != 0) SubscribeItem(key, code, static_cast<uint16_t>(r), static_cast<uint16_t>(j));
    }
  }
}
