// The base of the trade signals a price element carries: a system that
// marks buy and sell points on the bars of series 0. The signal systems
// derive from it; the base marks nothing.
#pragma once

#include <cstdint>
#include <string>

#include "chart/chart_dc.h"

class CArchive;
class CCorvantiViewChart;
class CPriceSeries;
class CPriceBar;

class CTradeSignal {
 public:
  virtual ~CTradeSignal() = default;
  void Attach(CPriceSeries* series, CCorvantiViewChart* view) {
    m_pSeries = series;
    m_pView = view;
  }
  CPriceSeries* GetSeries() const { return m_pSeries; }
  CCorvantiViewChart* GetView() const { return m_pView; }
  // 1 the swing system, 0 the others.
  virtual int GetSystemKind() const { return 0; }
  // Whether the signal's marks are shown.
  virtual bool IsDisplayed() const { return true; }
  virtual void Compute() {}
  virtual void Refresh(int32_t /*bar*/, const CPriceBar* /*priceBar*/, const std::string& /*symbol*/) {}
  virtual void UpdateLast() {}
  virtual bool HitTest(CChartPoint /*point*/, int32_t /*bar*/, int32_t /*x*/, int32_t /*y1*/, int32_t /*y2*/) {
    return false;
  }
  // Draws the marks for a bar; a state other than 0 and its colour colour
  // the runs of the series from this bar on.
  virtual void Draw(CChartDC& /*dc*/, int32_t /*bar*/, int32_t /*x*/, int32_t /*y1*/, int32_t /*y2*/, double /*close*/,
                    int& /*state*/, ChartColor& /*colour*/) {}

  // The signal's record in the chart file, after its kind word. A system
  // without a record is left out of the file, and a file that holds one
  // of its kind does not load.
  virtual bool HasRecord() const { return false; }
  virtual void Store(CArchive& /*ar*/) const {}
  virtual bool Load(CArchive& /*ar*/) { return false; }
  // Gives `target` (a new system of the same kind) this system's
  // parameters; false when it cannot.
  virtual bool CopyTo(CTradeSignal& target) const;

 private:
  CPriceSeries* m_pSeries = nullptr;
  CCorvantiViewChart* m_pView = nullptr;
};
