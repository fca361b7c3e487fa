/*
 * Creates a drawing tool from a family and kind number, or returns null for a pair it does not
 * make. Make asks Makes first, so its branches can rely on a kind in range. The caller owns the
 * new tool, which is tied to the given view and pane; the maker has no state, so one static
 * instance serves all callers.
 */
#include "charttools/chart_tool_maker.h"

#include "charttools/cv_line.h"
#include "charttools/fibonacci.h"
#include "charttools/trend_line.h"

bool CDrawingToolMaker::Makes(int family, int kind) const {
  return (family == kToolFamilyLines && kind >= 1 && kind <= 8) ||
         (family == kToolFamilyFibonacci && kind >= 1 && kind <= 6) ||
         (family == kToolFamilyCVLines && kind >= 1 && kind <= 4);
}

std::unique_ptr<CChartTool> CDrawingToolMaker::Make(IChartToolView& view, int family, int kind, int16_t pane) const {
  if (!Makes(family, kind)) return nullptr;
  if (family == kToolFamilyFibonacci) {
    auto tool = std::make_unique<CFibonacci>(&view);
    tool->Init(&view, kind, pane);
    return tool;
  }
  if (family == kToolFamilyCVLines) {
    std::unique_ptr<CCVLine> tool;
    // Kind 4 of this family is the regression channel; 1-3 are passed on as the Gann kind.
    if (kind == 4)
      tool = std::make_unique<CRaffLine>(&view);
    else
      tool = std::make_unique<CGannLine>(&view, kind);
    // Both anchors start at bar 0 until a creation or a load sets them.
    tool->Init(pane, 0);
    return tool;
  }
  auto line = std::make_unique<CTrendLine>(&view);
  line->SetKind(kind);
  line->SetChartIndex(pane);
  return line;
}

const CChartToolMaker& DrawingToolMaker() {
  static const CDrawingToolMaker maker;
  return maker;
}
