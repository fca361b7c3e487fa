// The chart view's side of the main frame's data windows (chart_data_wnd.h):
// the data table of series 0 with its live newest row, and the data list's
// rows and the values under the mouse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart_data_binding.h"
#include "chart/chart_dc.h"
#include "chart/chart_study.h"
#include "history/core/timekey.h"
#include "history/series/bar_period.h"

class CChart;
class CPriceBar;
class CPriceSeries;
class IChartSpreadView;

// What the data windows' part reads of the chart: the series and their
// colours, the period and time texts, the studies of the panes, the
// positions, and the pane and value under a point. The chart view answers it
// with its own methods; the windows are bound to it.
class IChartDataTableView : public IChartDataBinding {
 public:
  virtual CPriceSeries* GetSeries(int n) const = 0;
  virtual const std::string& GetSeriesSymbol(int n) const = 0;
  virtual ChartColor GetSeriesColor(int n) const = 0;
  virtual CBarPeriod GetBarPeriod() const = 0;
  virtual std::string FormatTimeKey(const CTimeKey& key, int32_t periodType, bool withYear) const = 0;
  virtual bool HasSpreadFormula() const = 0;
  virtual IChartSpreadView& SpreadView() const = 0;
  virtual CChartStudyList& GetPaneStudies(int pane) = 0;
  virtual int16_t GetPaneKind(int pane) const = 0;
  virtual const std::vector<int32_t>& GetPositionMap() const = 0;
  virtual CTimeKey GetBarTime(int32_t position) const = 0;
  virtual int32_t FindBar(int n, const CTimeKey& key) const = 0;
  virtual CChart* GetPaneChart(int pane) const = 0;
  virtual CChartRect GetPaneRect(int pane) const = 0;
  virtual bool XToBar(int32_t x, int32_t& position) const = 0;
  virtual bool YToValue(int32_t y, int pane, double& value) const = 0;

 protected:
  ~IChartDataTableView() = default;
};

class CChartDataTables {
 public:
  // The shown switches and the receiving display are the view's (its file
  // and its commands read them).
  CChartDataTables(IChartDataTableView& view, int32_t& tableShown, int32_t& listShown, const int32_t& receivingDisplay)
      : m_view(view), m_tableShown(tableShown), m_listShown(listShown), m_receivingDisplay(receivingDisplay) {}
  CChartDataTables(const CChartDataTables&) = delete;
  CChartDataTables& operator=(const CChartDataTables&) = delete;

  // ---- the data table ----
  // Fills the bound data window with the bars of series 0, newest first.
  void ShowDataTable();
  // Hides the shown table; with unbind the window lets this view go.
  void HideDataTable(int unbind);
  // Command 10823: on and off.
  void OnDataTableCommand();
  // The data window's newest row follows a live bar of series n (new bar:
  // a row is inserted at the top, else the top row is rewritten).
  void UpdateDataTableLastRow(int n, const CPriceBar& bar, int newBar);

  // ---- the data list ----
  // Binds the data list (a fresh binding gets this view's rows) and shows it.
  void BuildDataList();
  // While the list shows this view: rebuilt after its series or studies
  // changed.
  void UpdateDataList();
  // The list's close box switched the list off.
  void OnDataListClosed();
  // Command 10970: on and off.
  void OnDataListCommand();
  // A series went or the view closes: both windows let this view go.
  void ReleaseDataWindows();
  // The values of display position `position` into the data list (beyond
  // the bars: the series and study cells are emptied); `target` is the
  // value at the cursor, empty for none.
  void UpdateDataListValues(int32_t position, const std::string& target);
  // The mouse moved: while the list is shown, it reads the bar under the
  // point and the value at the point's height in the pane under it.
  void UpdateValueReadout(CChartPoint point);

 private:
  IChartDataBinding* Binding() const { return &m_view; }

  IChartDataTableView& m_view;
  int32_t& m_tableShown;
  int32_t& m_listShown;
  const int32_t& m_receivingDisplay;
};
