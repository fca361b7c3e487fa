// The two chart data windows of the main frame, without a window: the data
// table ("Chart Data", one row per bar of the bound chart's main series,
// newest first) and the data list ("Chart Data List", the values under the
// mouse). Each writes into a grid core that its window shows; the window
// around it is reached through hooks, so the rules are tested without Qt.
// At most one chart view is bound to each at a time.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "chart/chart_data_binding.h"
#include "chart/chart_data_columns.h"
#include "chart/chart_dc.h"

class CGridCore;
class CChartStudy;

// String ids of the window titles and the data list's texts.
constexpr int kStringChartData = 16573;        // "Chart Data"
constexpr int kStringChartDataList = 16574;    // "Chart Data List"
constexpr int kStringDataListColumns = 10608;  // "Item,Value,"
constexpr int kStringListTime = 16576;         // "DATE\TIME"
constexpr int kStringListOpen = 16577;         // "Open"
constexpr int kStringListClose = 16578;        // "Close"
constexpr int kStringListHigh = 16579;         // "High"
constexpr int kStringListLow = 16580;          // "Low"
constexpr int kStringListVolume = 16581;       // "Volume: "
constexpr int kStringListTurnover = 16582;     // "Turnover: "
constexpr int kStringListTargetValue = 16592;  // "Target Value"
constexpr int kStringListInterest = 16599;     // "Open Interest:"
constexpr int kStringListChange = 33654;       // "Change"

// Column widths of the data table and the data list.
constexpr int kDataTimeColumnWidth = 85;
constexpr int kDataPriceColumnWidth = 65;
constexpr int kDataAmountColumnWidth = 85;
constexpr int kDataListColumnWidth = 75;
constexpr int kDataTableHeight = 300;

// Data list keys: the field code (plus the series) in the high 16 bits and
// 1 in the low ones; study lines carry the study's instance id and the line
// + 2.
constexpr uint32_t kDataListTimeKey = 0;
constexpr uint32_t kDataListTargetKey = 1;
constexpr uint32_t DataListSeriesKey(int fieldCode, int series) {
  return (static_cast<uint32_t>(fieldCode + series) << 16) | 1u;
}
constexpr uint32_t DataListStudyKey(uint16_t instanceId, int line) {
  return (static_cast<uint32_t>(instanceId) << 16) | static_cast<uint32_t>(line + 2);
}

// One row of the data table.
struct CChartDataRecord {
  std::string time;
  double open = 0, close = 0, high = 0, low = 0;
  double volume = 0, turnover = 0, interest = 0;
  bool newBar = false;  // UpdateRow: insert a row first
};

// What a data window asks of the frame window around its grid.
class IChartDataFrame {
 public:
  virtual ~IChartDataFrame() = default;
  virtual void SetFrameTitle(const std::string& title) = 0;
  virtual void ShowFrame(bool show) = 0;
  virtual bool IsFrameVisible() const = 0;
  // The client area fits this width of columns and this height.
  virtual void FitColumns(int columnsWidth, int height) = 0;
};
// No frame: nothing is shown and the window is taken as hidden.
class CNullChartDataFrame : public IChartDataFrame {
 public:
  void SetFrameTitle(const std::string&) override {}
  void ShowFrame(bool) override {}
  bool IsFrameVisible() const override { return false; }
  void FitColumns(int, int) override {}
};

// What both data windows share: the grid they write into, the frame around
// it and the chart bound to them.
class CChartDataGridWnd {
 public:
  // Without a frame nothing is shown.
  CChartDataGridWnd(CGridCore& grid, IChartDataFrame* frame);
  virtual ~CChartDataGridWnd() = default;
  CChartDataGridWnd(const CChartDataGridWnd&) = delete;
  CChartDataGridWnd& operator=(const CChartDataGridWnd&) = delete;

  CGridCore& Grid() const { return m_grid; }

  // Unbinds when that chart is bound; returns the binding before.
  IChartDataBinding* ReleaseChart(IChartDataBinding* chart);
  IChartDataBinding* GetChart() const { return m_chart; }

  void Show(bool show);
  bool IsVisible() const;
  // The close box: the binding ends, the bound chart is told and the window
  // is hidden.
  virtual void OnSysClose() = 0;
  // Moving the window repaints the bound chart.
  void OnMoved();

 protected:
  // False when the chart is bound already.
  bool BindChart(IChartDataBinding* chart);
  // Ends the binding (for the close box); returns the chart it had.
  IChartDataBinding* DetachChart();

  CGridCore& m_grid;
  IChartDataFrame& m_frame;

 private:
  IChartDataBinding* m_chart = nullptr;
};

class CChartDataWnd : public CChartDataGridWnd {
 public:
  explicit CChartDataWnd(CGridCore& grid, IChartDataFrame* frame = nullptr);

  // False when the chart is bound already.
  bool SetChart(IChartDataBinding* chart) { return BindChart(chart); }

  void Clear();
  // Columns, captions and widths; the window fits them and is hidden.
  void Setup(const std::string& symbol, const CChartDataColumns& columns);
  const CChartDataColumns& GetColumns() const { return m_columns; }
  // Decimals of the price columns; a negative count is taken as 2.
  void SetPrecision(int decimals) { m_decimals = decimals; }
  int GetPrecision() const { return m_decimals < 0 ? 2 : m_decimals; }
  // Appends n rows; the current row becomes the last one.
  void InsertRows(int32_t n);
  bool SetCurrentRow(int32_t row);
  int32_t GetCurrentRow() const { return m_currentRow; }
  // Writes the current row, then moves it one up.
  void AddRow(const CChartDataRecord& record);
  // Rewrites the current row; a new bar first inserts a row there.
  void UpdateRow(const CChartDataRecord& record);
  // "Chart Data(symbol:current row)".
  void UpdateTitle();
  const std::string& GetTitle() const { return m_title; }
  // Appends the header texts, column 0 to the last.
  void GetColumnCaptions(std::vector<std::string>& captions) const;

  // The bound chart hides its table and lets the window go.
  void OnSysClose() override;

 private:
  // Rows of a tick series pass 16 bits.
  int32_t m_currentRow = 0;
  CChartDataColumns m_columns;
  std::string m_symbol;
  int m_decimals = 2;
  std::string m_title;
};

class CChartDataListWnd : public CChartDataGridWnd {
 public:
  explicit CChartDataListWnd(CGridCore& grid, IChartDataFrame* frame = nullptr);

  // Binds the chart and clears the list; false (nothing cleared) when it
  // is bound already.
  bool SetChart(IChartDataBinding* chart);

  void Clear();
  // Appends a row; the key maps to it (an earlier mapping is replaced).
  void AddItem(const std::string& label, const std::string& value, ChartColor colour, uint32_t key);
  // Nothing for a key without a row.
  void SetItemText(uint32_t key, const std::string& text, ChartColor colour);
  // Study lines (low three bits above 1) are rounded to 5 significant
  // digits first; shown with "%.13g".
  void SetItemValue(uint32_t key, double value, ChartColor colour);
  // The row of a key, 0 when it has none.
  int32_t FindRow(uint32_t key) const;
  // The value cell's text of a key (empty for none).
  const std::string& GetItemText(uint32_t key) const;

  // The bound chart switches its list off.
  void OnSysClose() override;

 private:
  std::unordered_map<uint32_t, int32_t> m_rows;
};

// The main frame's two windows (null until its windows make them); the
// chart views reach them here.
CChartDataWnd* GetChartDataWnd();
CChartDataListWnd* GetChartDataListWnd();
void SetChartDataWindows(CChartDataWnd* table, CChartDataListWnd* list);

// What the data list needs of a study; the study framework installs it.
class IChartStudyReadout {
 public:
  struct Line {
    int line = 0;
    std::string label;
    ChartColor colour = 0;
  };
  virtual ~IChartStudyReadout() = default;
  // Instance id and the lines the list shows (one per period slot in use
  // for the five-period moving averages).
  virtual uint16_t InstanceId(CChartStudy& study) const = 0;
  virtual std::vector<Line> Lines(CChartStudy& study) const = 0;
  // The line's value at a bar of the study's series; false without one.
  virtual bool Value(CChartStudy& study, int line, int32_t bar, double& value) const = 0;
};
// No study framework: studies list no rows.
class CNullChartStudyReadout : public IChartStudyReadout {
 public:
  uint16_t InstanceId(CChartStudy&) const override { return 0; }
  std::vector<Line> Lines(CChartStudy&) const override { return {}; }
  bool Value(CChartStudy&, int, int32_t, double&) const override { return false; }
};
// The readout every chart view uses (null: the null one); it must outlive
// the views.
const IChartStudyReadout& ChartStudyReadout();
void SetChartStudyReadout(const IChartStudyReadout* readout);
