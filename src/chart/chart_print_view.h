// What printing asks of the chart it prints: the view's own print methods
// of the same names. The chart window hands it out, so the print side never
// needs the whole view.
#pragma once

#include <cstdint>

#include "chart/chart_dc.h"

struct CChartPrintInfo;
struct CChartPrintState;

class IChartPrintView {
 public:
  virtual CChartFont CreateChartFont(int32_t height) const = 0;
  virtual const CChartFont& GetDrawFont() const = 0;
  virtual void OnBeginPrinting(CChartDC& dc, CChartPrintInfo& info) = 0;
  virtual void OnPrint(CChartDC& dc, CChartPrintInfo& info) = 0;
  virtual CChartPrintState& GetPrintState() = 0;

 protected:
  ~IChartPrintView() = default;
};
