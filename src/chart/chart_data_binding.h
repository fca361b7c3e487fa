// What the main frame's chart data windows (chart_data_wnd.h) tell the
// chart bound to them when the user closes or moves them; the chart view
// answers it.
#pragma once

class IChartDataBinding {
 public:
  // The table's close box: the chart stops showing its table (the window
  // has let it go already).
  virtual void HideDataTable(int unbind) = 0;
  // The list's close box switched the list off.
  virtual void OnDataListClosed() = 0;
  // 0 only repaints (a window moved over the chart).
  virtual void Redraw(int rescale) = 0;

 protected:
  ~IChartDataBinding() = default;
};
