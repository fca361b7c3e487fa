#include "charttools/chart_tool_maker.h"

#include "charttools/trend_line.h"

bool CDrawingToolMaker::Makes(int family, int kind) const {
  // The Fibonacci, Gann and Raff families are not built yet.
  return family == kToolFamilyLines && kind >= 1 && kind <= 8;
}

std::unique_ptr<CChartTool> CDrawingToolMaker::Make(CCorvantiViewChart& view, int family, int kind,
                                                    int16_t pane) const {
  if (!Makes(family, kind)) return nullptr;
  auto line = std::make_unique<CTrendLine>(&view);
  line->SetKind(kind);
  line->SetChartIndex(pane);
  return line;
}

const CChartToolMaker& DrawingToolMaker() {
  static const CDrawingToolMaker maker;
  return maker;
}
