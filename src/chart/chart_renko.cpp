// Re-laying pane elements whose display positions are price moves.
#include "chart/chart_element_view.h"
#include "chart/chart_pnf.h"
#include "chart/chart_view_types.h"

// Lays out the display positions of pane elements built from price moves, renko bricks or
// point-and-figure columns. An element is acted on only when the pane's kind and its real type,
// found by dynamic_cast, agree. The two makers do the first layout as they create an element;
// afterwards RefreshMovePositions asks the element whether it needs a rebuild and, if so, comes
// back through BuildMovePositions. Box size, reversal and price field are read from the view at
// that moment, so a rebuild picks up changed settings.
void BuildMovePositions(IChartElementView& view, int pane) {
  CChart* chart = view.GetPaneChart(pane);
  if (!chart) return;
  // The kind says which element it is; a different element installed under
  // the kind (a test's, a plain one) is left alone.
  const int16_t kind = view.GetPaneKind(pane);
  if (kind == kPaneRenko) {
    if (auto* renko = dynamic_cast<CChartRenco*>(chart)) renko->BuildBricks();
  } else if (kind == kPanePointFigure) {
    if (auto* figure = dynamic_cast<CChartPointFigure*>(chart))
      figure->BuildColumns(view.GetPaneBoxSize(0), view.GetPaneReversal(0), view.GetPointFigurePriceField());
  }
}

// Without a view the element gets a box of 1.0 and a reversal of 3. Columns are built here only if
// pane 0 already has the point-and-figure kind; otherwise the caller gets an element this function
// has not laid out.
std::unique_ptr<CChart> MakePointFigureElement(IChartElementView* view, CPriceSeries* const series[3],
                                               CChartStudyList* studies) {
  const double box = view ? view->GetPaneBoxSize(0) : 1.0;
  const int32_t reversal = view ? view->GetPaneReversal(0) : 3;
  auto element = std::make_unique<CChartPointFigure>(view, series, studies, box, reversal);
  if (view && view->GetPaneKind(0) == kPanePointFigure)
    element->BuildColumns(box, reversal, view->GetPointFigurePriceField());
  return element;
}

std::unique_ptr<CChart> MakeRenkoElement(IChartElementView* view, CPriceSeries* const series[3],
                                         CChartStudyList* studies) {
  auto element = std::make_unique<CChartRenco>(view, series, studies);
  if (view && view->GetPaneKind(0) == kPaneRenko) element->BuildBricks();
  return element;
}

void RefreshMovePositions(IChartElementView& view) {
  CChart* chart = view.GetPaneChart(0);
  const int16_t kind = view.GetPaneKind(0);
  // A null chart needs no test, since dynamic_cast of null gives null and both branches are
  // skipped.
  if (auto* renko = kind == kPaneRenko ? dynamic_cast<CChartRenco*>(chart) : nullptr) {
    if (renko->NeedsRebuild())
      BuildMovePositions(view, 0);
    else
      renko->FillPositionMap();
  } else if (auto* figure = kind == kPanePointFigure ? dynamic_cast<CChartPointFigure*>(chart) : nullptr) {
    if (figure->NeedsRebuild()) BuildMovePositions(view, 0);
  }
}

bool GetMovePaneExtremes(const CChart& chart, double& high, double& low, int32_t& highPos, int32_t& lowPos) {
  if (const auto* renko = dynamic_cast<const CChartRenco*>(&chart))
    return renko->GetVisibleExtremes(high, low, highPos, lowPos);
  const auto* figure = dynamic_cast<const CChartPointFigure*>(&chart);
  // These two only fill the extra outputs of the figure's call and are dropped; high and low come
  // from its last two arguments. An element of neither type gives false.
  double highTop = 0;
  double lowBottom = 0;
  return figure && figure->GetVisibleExtremes(highTop, lowBottom, highPos, lowPos, high, low);
}
