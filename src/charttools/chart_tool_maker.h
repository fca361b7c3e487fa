// The maker of the drawing tool classes the program hands every chart view.
#pragma once

#include "chart/chart_tool.h"

class CDrawingToolMaker : public CChartToolMaker {
 public:
  bool Makes(int family, int kind) const override;
  std::unique_ptr<CChartTool> Make(IChartToolView& view, int family, int kind, int16_t pane) const override;
};

const CChartToolMaker& DrawingToolMaker();
