// The base of the trade signals a price element carries: a system that
// marks buy and sell points on the bars of series 0. The signal systems
// derive from it; the base marks nothing.
#pragma once

#include <cstdint>
#include <string>

#include "chart/chart_dc.h"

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
  // The system's title, shown in its menu.
  virtual std::string GetTitle() const { return {}; }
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

 private:
  CPriceSeries* m_pSeries = nullptr;
  CCorvantiViewChart* m_pView = nullptr;
};
