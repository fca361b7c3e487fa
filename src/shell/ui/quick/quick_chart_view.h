// What the quick bar's racing layouts ask of a chart page: the chart page
// implements it, so the bar sets up and re-points the charts of a layout
// without knowing the chart classes above the shell.
#pragma once

#include <cstdint>
#include <string>

class CBarPeriod;

class IQuickChartView {
 public:
  virtual std::string GetSeriesSymbol(int n) const = 0;
  virtual void SetSeriesSymbol(int n, const std::string& symbol, int quiet) = 0;
  virtual void AddPaneSeries(int pane, int n) = 0;
  virtual void SetBarPeriod(const CBarPeriod& period) = 0;
  virtual void SetPaneKind(int pane, int16_t kind) = 0;
  virtual void SetAutoUpdate(bool on, bool moveEnd) = 0;
  // The bars the chart asks the server for.
  virtual void SetBarCount(int count) = 0;
  // The chart's first update after its set-up (its panes are built).
  virtual void InitialUpdate() = 0;
  virtual void LinkSymbol(int n, const std::string& symbol, int quiet) = 0;
  virtual void Redraw(int rescale) = 0;

 protected:
  ~IQuickChartView() = default;
};
