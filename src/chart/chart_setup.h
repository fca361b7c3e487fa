// What the program does to a chart page it makes, opens, copies or points
// at a symbol: the view's own set-up, loading and copy methods of the same
// names. The chart window hands it out, so the program's wiring never needs
// the whole view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CChartToolMaker;
class CCorvantiViewChart;
class IChartDrawHost;
class IChartLoadHost;

class IChartSetup {
 public:
  // ---- the series and their loading ----
  virtual std::string GetSymbol() const = 0;
  virtual const std::vector<uint16_t>& GetLoadQueue() const = 0;
  virtual void RestartLoad() = 0;
  virtual IChartLoadHost& LoadHost() const = 0;
  // A bar text file in place of the server's bars.
  virtual bool ImportTextData(const std::string& path) = 0;
  virtual void SetViewerOnly(bool on) = 0;
  // "default.tpl" on a new chart.
  virtual void ApplyTemplate() = 0;

  // ---- what the composition hands the chart ----
  virtual void SetDrawHost(IChartDrawHost* host) = 0;
  virtual void SetToolMaker(const CChartToolMaker* maker) = 0;

  // ---- a copy of another page ----
  virtual void CopyFrom(CCorvantiViewChart& source) = 0;
  virtual void CopyDrawingTools(CCorvantiViewChart& source) = 0;
  virtual void CopyStudies(CCorvantiViewChart& source) = 0;
  virtual std::string GetCaption() = 0;
  virtual const std::string& GetCaptionText() const = 0;
  virtual void SetTabTitle(const std::string& title) = 0;
  virtual bool IsAutoUpdate() const = 0;
  virtual void Redraw(int rescale) = 0;

 protected:
  ~IChartSetup() = default;
};
