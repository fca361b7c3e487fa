/*
 * Fills and updates the two grids that show one chart's data: a table of bars with the newest in
 * row 1, and a list of labelled values. Each window is bound to at most one chart, and binding
 * tells whether the chart is new and the content must be rebuilt. The table is written through a
 * row cursor, so Setup, InsertRows and then AddRow have to follow in that order, while the list
 * finds its rows by key. Charts reach the windows and the study readout through registered
 * pointers that may be null.
 */
#include "chart/chart_data_wnd.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "chart/chart_format.h"
#include "chart/chart_view_types.h"
#include "platform/format.h"
#include "platform/strings.h"
#include "shell/grid/grid_core.h"

namespace {

const CResString kWindowTexts[] = {
    {kStringChartData, "Chart Data", nullptr, nullptr},
    {kStringChartDataList, "Chart Data List", nullptr, nullptr},
    {kStringDataListColumns, "Item,Value,", nullptr, nullptr},
    {kStringListTime, "DATE\\TIME", nullptr, nullptr},
    {kStringListOpen, "Open", nullptr, nullptr},
    {kStringListClose, "Close", nullptr, nullptr},
    {kStringListHigh, "High", nullptr, nullptr},
    {kStringListLow, "Low", nullptr, nullptr},
    {kStringListVolume, "Volume: ", nullptr, nullptr},
    {kStringListTurnover, "Turnover: ", nullptr, nullptr},
    {kStringListTargetValue, "Target Value", nullptr, nullptr},
    {kStringListInterest, "Open Interest:", nullptr, nullptr},
    {kStringListChange, "Change", nullptr, nullptr},
};

// Each window's constructor calls this, and the flag lets just the first call register the texts.
void RegisterTexts() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterMissingStrings(kWindowTexts); });
}

CGridColor GridColor(ChartColor colour) { return {ChartRed(colour), ChartGreen(colour), ChartBlue(colour)}; }

CGridStyle TextColourStyle(ChartColor colour) {
  CGridStyle style;
  style.textColor = GridColor(colour);
  return style;
}

// Fonts and read-only cells of both windows.
void SetGridLook(CGridCore& grid) {
  CGridStyle standard;
  standard.font = CGridFont{"Arial", 9, 400, false};
  standard.readOnly = true;
  standard.control = EGridControl::Static;
  grid.SetStandardStyle(standard);
  CGridStyle header;
  header.font = CGridFont{"Arial", 8, 400, false};
  grid.SetColumnHeaderStyle(header);
  grid.SetRowHeaderStyle(header);
}

std::string Amount(double value) { return std::isfinite(value) ? FormatFixedC(value, 0) : std::string(); }

// Thirteen significant digits hide the rounding noise of doubles: 0.1 + 0.2 reads "0.3". Values of
// more than 13 whole digits switch to exponent form.
std::string Number(double value) { return std::isfinite(value) ? FormatDouble("%.13g", value) : std::string(); }

std::string Price(double value, int decimals) {
  return std::isfinite(value) ? FormatFixedC(value, decimals) : std::string();
}

struct CDataWindows {
  CChartDataWnd* table = nullptr;
  CChartDataListWnd* list = nullptr;
};

CDataWindows& DataWindows() {
  static CDataWindows windows;
  return windows;
}

}  // namespace

// ---- what both windows share ----

namespace {
// A null frame is replaced by one shared null object, so the calls through m_frame need no test.
IChartDataFrame& FrameOrNone(IChartDataFrame* frame) {
  static CNullChartDataFrame none;
  return frame ? *frame : none;
}
}  // namespace

CChartDataGridWnd::CChartDataGridWnd(CGridCore& grid, IChartDataFrame* frame)
    : m_grid(grid), m_frame(FrameOrNone(frame)) {
  // Runs in the base constructor, hence before the derived constructors load their title and
  // captions from these texts.
  RegisterTexts();
  SetGridLook(m_grid);
}

// False means the chart was bound already and its rows can stay. A chart that loses the window is
// not told, which is why charts compare GetChart with themselves before touching it.
bool CChartDataGridWnd::BindChart(IChartDataBinding* chart) {
  if (chart == m_chart) return false;
  m_chart = chart;
  return true;
}

// Returns the chart bound before the call, whether or not it was let go. A chart that is not the
// bound one changes nothing, so it cannot take the window from another.
IChartDataBinding* CChartDataGridWnd::ReleaseChart(IChartDataBinding* chart) {
  IChartDataBinding* before = m_chart;
  if (chart == m_chart) m_chart = nullptr;
  return before;
}

IChartDataBinding* CChartDataGridWnd::DetachChart() {
  IChartDataBinding* chart = m_chart;
  m_chart = nullptr;
  return chart;
}

void CChartDataGridWnd::Show(bool show) { m_frame.ShowFrame(show); }

bool CChartDataGridWnd::IsVisible() const { return m_frame.IsFrameVisible(); }

void CChartDataGridWnd::OnMoved() {
  if (m_chart) m_chart->Redraw(0);
}

// ---- the data table ----

CChartDataWnd::CChartDataWnd(CGridCore& grid, IChartDataFrame* frame) : CChartDataGridWnd(grid, frame) {
  m_title = LoadResString(kStringChartData);
}

void CChartDataWnd::Clear() {
  m_grid.SetRowCount(0);
  m_currentRow = 0;
}

void CChartDataWnd::Setup(const std::string& symbol, const CChartDataColumns& columns) {
  m_symbol = symbol;
  m_columns = columns;
  CGridUpdateLock lock(m_grid);
  m_grid.SetRowCount(0);
  m_currentRow = 0;
  const std::vector<std::string> captions = GetChartDataCaptions(columns);
  // The grid's column count leaves out column 0. Time, four prices, volume and turnover are seven
  // captions, so the count is 6 and the loop below runs from 0 to 6.
  m_grid.SetColCount(static_cast<int>(captions.size()) - 1);
  int width = 0;
  for (int col = 0; col <= m_grid.ColCount(); ++col) {
    m_grid.SetValue(0, col, captions[static_cast<size_t>(col)]);
    const int prices = columns.closeOnly ? 1 : 4;
    // Columns 1 to 4, or column 1 alone for tick bars, get the price width; those after them get
    // the amount width.
    const int px = col == 0 ? kDataTimeColumnWidth : (col <= prices ? kDataPriceColumnWidth : kDataAmountColumnWidth);
    m_grid.SetColWidth(col, px);
    width += px;
    if (col > 0) {
      CGridStyle right;
      right.hAlign = EGridHAlign::Right;
      m_grid.SetColumnStyle(col, right);
    }
  }
  m_frame.FitColumns(width, kDataTableHeight);
  Show(false);
}

void CChartDataWnd::InsertRows(int32_t n) {
  if (n <= 0) return;
  m_grid.SetRowCount(m_grid.RowCount() + n);
  m_currentRow = m_grid.RowCount();
  // The title shows the cursor as the number of rows, which is right only here, while the cursor
  // stands on the last row. After three rows it ends in ":3)".
  UpdateTitle();
}

bool CChartDataWnd::SetCurrentRow(int32_t row) {
  if (row < 1 || row > m_grid.RowCount()) return false;
  m_currentRow = row;
  return true;
}

void CChartDataWnd::AddRow(const CChartDataRecord& record) {
  const int32_t row = m_currentRow;
  // Once the top row is written the cursor is 0, so further records are dropped until InsertRows,
  // SetCurrentRow or a new bar places it again.
  if (row < 1 || row > m_grid.RowCount()) return;
  const int decimals = GetPrecision();
  int col = 0;
  m_grid.SetValue(row, col++, record.time);
  if (m_columns.closeOnly) {
    m_grid.SetValue(row, col++, Price(record.close, decimals));
  } else {
    // This order, and that of the optional amounts below, must match the captions that Setup wrote
    // to row 0.
    for (double price : {record.open, record.high, record.low, record.close})
      m_grid.SetValue(row, col++, Price(price, decimals));
  }
  if (m_columns.volume) m_grid.SetValue(row, col++, Amount(record.volume));
  if (m_columns.turnover) m_grid.SetValue(row, col++, Amount(record.turnover));
  if (m_columns.interest) m_grid.SetValue(row, col++, Number(record.interest));
  m_currentRow = row - 1;
}

void CChartDataWnd::UpdateRow(const CChartDataRecord& record) {
  if (record.newBar) {
    // An empty table takes its first row at the top.
    const int32_t at = std::clamp(m_currentRow, 1, m_grid.RowCount() + 1);
    m_grid.InsertRows(at, 1);
    m_currentRow = at;
  }
  // Writes at the cursor and leaves it one row higher. From row 1 it ends at 0, so a following
  // rewrite without SetCurrentRow(1) would do nothing.
  AddRow(record);
}

void CChartDataWnd::UpdateTitle() {
  m_title = FormatC("%s(%s:%d)", LoadResString(kStringChartData).c_str(), m_symbol.c_str(), m_currentRow);
  m_frame.SetFrameTitle(m_title);
}

void CChartDataWnd::GetColumnCaptions(std::vector<std::string>& captions) const {
  // Appends to the vector without clearing it, and includes the time column.
  for (int col = 0; col <= m_grid.ColCount(); ++col) captions.push_back(m_grid.Value(0, col));
}

void CChartDataWnd::OnSysClose() {
  // Detaching first means that the chart no longer finds itself bound when it is called back, so
  // it clears its switch and leaves hiding the window to the next line.
  if (IChartDataBinding* chart = DetachChart()) chart->HideDataTable(0);
  Show(false);
}

// ---- the data list ----

CChartDataListWnd::CChartDataListWnd(CGridCore& grid, IChartDataFrame* frame) : CChartDataGridWnd(grid, frame) {
  CGridUpdateLock lock(m_grid);
  m_grid.SetRowCount(0);
  m_grid.SetColCount(1);
  std::vector<std::string> captions;
  const std::string text = LoadResString(kStringDataListColumns);
  size_t start = 0;
  // A caption ends at its comma, and text after the last comma is dropped: "Item,Value," gives
  // "Item" and "Value".
  for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
    captions.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  // A text with fewer commas still yields two entries, so the loop below cannot read past the end.
  captions.resize(2);
  for (int col = 0; col <= 1; ++col) {
    m_grid.SetValue(0, col, captions[static_cast<size_t>(col)]);
    m_grid.SetColWidth(col, kDataListColumnWidth);
  }
}

bool CChartDataListWnd::SetChart(IChartDataBinding* chart) {
  if (!BindChart(chart)) return false;
  Clear();
  return true;
}

void CChartDataListWnd::Clear() {
  m_grid.SetRowCount(0);
  m_rows.clear();
}

void CChartDataListWnd::AddItem(const std::string& label, const std::string& value, ChartColor colour, uint32_t key) {
  const int32_t row = m_grid.RowCount() + 1;
  m_grid.SetRowCount(row);
  m_grid.SetValue(row, 0, label);
  m_grid.SetValue(row, 1, value);
  CGridStyle style = TextColourStyle(colour);
  if (key == DataListSeriesKey(kChartFieldVolume, 0) || key == DataListSeriesKey(kChartFieldTurnover, 0)) {
    // The main series' amounts stand out: they are the largest numbers.
    style.hAlign = EGridHAlign::Right;
    style.interior = CGridColor{240, 240, 224};
  }
  m_grid.SetCellStyle(row, 1, style);
  // If a key is added twice both rows remain, but values go to the later one alone.
  m_rows[key] = row;
}

int32_t CChartDataListWnd::FindRow(uint32_t key) const {
  auto it = m_rows.find(key);
  // Row 0 holds the captions and is never an item, so 0 can stand for a key without a row.
  return it == m_rows.end() ? 0 : it->second;
}

const std::string& CChartDataListWnd::GetItemText(uint32_t key) const {
  // The result is a reference, so an unknown key needs an empty string that outlives the call.
  static const std::string none;
  const int32_t row = FindRow(key);
  return row ? m_grid.Value(row, 1) : none;
}

void CChartDataListWnd::SetItemText(uint32_t key, const std::string& text, ChartColor colour) {
  const int32_t row = FindRow(key);
  if (!row) return;
  m_grid.SetValue(row, 1, text);
  m_grid.SetCellStyle(row, 1, TextColourStyle(colour));
}

void CChartDataListWnd::SetItemValue(uint32_t key, double value, ChartColor colour) {
  // Keys whose low three bits exceed 1 have their value rounded to five significant digits; the
  // others keep up to the 13 that Number prints.
  if ((key & 7u) > 1) value = RoundSignificant(value, 5);
  SetItemText(key, Number(value), colour);
}

void CChartDataListWnd::OnSysClose() {
  // Detached before the callback, so OnDataListClosed just clears the chart's switch and the list
  // is hidden here.
  if (IChartDataBinding* chart = DetachChart()) chart->OnDataListClosed();
  Show(false);
}

// ---- the main frame's windows ----

CChartDataWnd* GetChartDataWnd() { return DataWindows().table; }
CChartDataListWnd* GetChartDataListWnd() { return DataWindows().list; }

// The pointers are not owned. Pass nulls before the windows are destroyed, or charts would go on
// using them.
void SetChartDataWindows(CChartDataWnd* table, CChartDataListWnd* list) {
  DataWindows().table = table;
  DataWindows().list = list;
}

namespace {
const IChartStudyReadout*& StudyReadoutSlot() {
  static const IChartStudyReadout* readout = nullptr;
  return readout;
}
}  // namespace

// Gives a usable object even before a readout is registered. Fetch it at each use, since
// SetChartStudyReadout can replace it.
const IChartStudyReadout& ChartStudyReadout() {
  static const CNullChartStudyReadout none;
  const IChartStudyReadout* readout = StudyReadoutSlot();
  return readout ? *readout : none;
}

// The readout is kept by pointer and must live as long as it is registered; null brings back the
// empty one.
void SetChartStudyReadout(const IChartStudyReadout* readout) { StudyReadoutSlot() = readout; }
