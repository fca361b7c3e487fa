// The panes-and-layout part: the panes' coordinates from the pane
// elements, rectangles and spacing it holds, with the few things of the
// chart beyond them read through its source.
#include "chart/chart_view_layout.h"

#include <cmath>

namespace {

// Folds one side code into a running common code: 0 none yet, 12 mixed.
int16_t MergeSide(int16_t common, int16_t code) {
  // A code outside 10 to 12, such as the 0 of a pane without studies, leaves the running code
  // alone. Once mixed it stays mixed: 10 then 11 gives 12, and 12 then 10 is still 12.
  if (code < 10 || code > 12) return common;
  if (common == 0) return code;
  return common == code ? common : int16_t{12};
}

// Truncates toward zero before the clamp, so 10.9 becomes 10 and -10.9 becomes -10.
int32_t ScaleCoord(int32_t v, double factor) { return ClampPixel(std::trunc(v * factor)); }

}  // namespace

CChartViewLayout::CChartViewLayout(std::unique_ptr<IChartCoordsSource> source) : m_source(std::move(source)) {}

bool CChartViewLayout::SetBarSpacing(double spacing) {
  // XToBarFrom divides by the spacing, so zero, a negative, NaN or infinity is refused and the old
  // spacing stays.
  if (!std::isfinite(spacing) || spacing <= 0) return false;
  barSpacing = spacing;
  return true;
}

int CChartViewLayout::GetPaneCount() const {
  int count = 0;
  for (const auto& chart : paneCharts) count += chart ? 1 : 0;
  return count;
}

void CChartViewLayout::SetSeriesScaleSide(int n, int16_t code) {
  if (n >= 0 && n < kChartSeriesSlots && code >= 10 && code <= 12) seriesScaleSides[n] = code;
}

// Studies panes take their side from the source or the first study, other panes from their first
// series alone; later ones have no say, unlike in GetPaneSideCode. On false, `side` is untouched.
bool CChartViewLayout::GetPaneScaleSide(int pane, int16_t& side) const {
  if (!IsChartPane(pane)) return false;
  const char kind = paneKinds[pane];
  int code = -1;
  if (kind == kPaneKindEmpty) return false;
  if (kind == kPaneKindStudies) {
    // The source's answer wins even when it is no valid code; the pane's first study is asked only
    // when the source has none.
    if (const std::optional<int> first = m_source->FirstStudyScaleSide(pane)) {
      code = *first;
    } else if (!paneStudies[pane].empty() && paneStudies[pane].front()) {
      code = paneStudies[pane].front()->GetScaleSide();
    }
  } else if (!paneSeries[pane].empty()) {
    code = GetSeriesScaleSide(paneSeries[pane].front());
  }
  if (code < 10 || code > 12) return false;
  // 10 gives 0 and 11 gives 1; a pane with both scales (12) reads its values on the left one.
  side = static_cast<int16_t>(code == 12 ? 0 : code - 10);
  return true;
}

bool CChartViewLayout::BarToX(int pane, int32_t position, int32_t& x) const {
  return BarToXFrom(m_source->FirstVisibleBar(), pane, position, x);
}

// Half a spacing is added before dividing, so x goes to the nearest bar: with spacing 8, first bar
// at 100 and first visible 20, x 119 gives trunc(23 / 8) = 2, position 22. `position` is written
// even when the result is false.
bool CChartViewLayout::XToBar(int32_t x, int32_t& position) const {
  return XToBarFrom(m_source->FirstVisibleBar(), m_source->MainBarCount(), m_source->PositionCount(), x, position);
}

bool CChartViewLayout::ValueToY(int pane, double value, int32_t& y) const {
  int16_t side = 0;
  const CChart* chart = GetPaneChart(pane);
  if (!chart || !GetPaneScaleSide(pane, side)) return false;
  return chart->ValueToY(value, side, y);
}

bool CChartViewLayout::YToValue(int32_t y, int pane, double& value) const {
  int16_t side = 0;
  const CChart* chart = GetPaneChart(pane);
  if (!chart || !GetPaneScaleSide(pane, side)) return false;
  return chart->YToValue(y, side, value);
}

bool CChartViewLayout::ValueToHeight(int pane, double difference, int32_t& height) const {
  int16_t side = 0;
  const CChart* chart = GetPaneChart(pane);
  if (!chart || !GetPaneScaleSide(pane, side)) return false;
  return chart->ValueToHeight(difference, side, height);
}

int CChartViewLayout::GetPaneAt(CChartPoint point, int16_t& pane) const {
  // Where rectangles overlap, the lowest pane index wins; on 0 `pane` keeps its old value.
  for (int i = 0; i < kChartPanes; ++i) {
    if (paneCharts[i] && paneRects[i].Contains(point)) {
      pane = static_cast<int16_t>(i);
      return 1;
    }
  }
  return 0;
}

bool CChartViewLayout::HitScaleArea(CChartPoint point, int16_t& pane) const {
  if (const CChart* chart0 = paneCharts[0].get()) {
    const CChartRect plot = chart0->GetPlotRect();
    // Only x strictly inside pane 0's plot is ruled out, for every pane's strip; a point on either
    // edge still goes to the strip tests.
    if (point.x > plot.left && point.x < plot.right) return false;
  }
  for (int i = 0; i < kChartPanes; ++i) {
    const CChart* chart = paneCharts[i].get();
    if (chart && chart->HitTestAxisStrip(point)) {
      pane = static_cast<int16_t>(i);
      return true;
    }
  }
  return false;
}

CChartRect CChartViewLayout::GetPanePlotRect(int pane) const {
  CChartRect rect = GetPaneRect(pane);
  const int16_t side = GetScaleSide();
  // The left edge moves half a bar less than the axis width: width 70 and spacing 8 move it by 66.
  if (side == 10 || side == 12) rect.left += axisWidth[0] - static_cast<int32_t>(std::trunc(barSpacing * 0.5));
  if (side == 11 || side == 12) rect.right -= axisWidth[1];
  return rect;
}

CChartRect CChartViewLayout::ScaleRect(const CChartRect& rect) const {
  // Edges are scaled one by one, so a width can round differently: 3 to 10 at 1.5 becomes 4 to 15,
  // 11 wide.
  return {ScaleCoord(rect.left, printScaleX), ScaleCoord(rect.top, printScaleY), ScaleCoord(rect.right, printScaleX),
          ScaleCoord(rect.bottom, printScaleY)};
}

int16_t CChartViewLayout::GetScaleSide() const {
  if (viewScaleSide == 12) return 12;
  for (int p = 0; p < kChartPanes; ++p) {
    // Panes with code 0 have no say; a single pane at 11 in a view at 10 makes the answer 12.
    const int16_t code = GetPaneSideCode(p);
    if (code != 0 && code != viewScaleSide) return 12;
  }
  return viewScaleSide;
}

int16_t CChartViewLayout::GetPaneSideCode(int pane) const {
  if (!IsChartPane(pane)) return 0;
  int16_t common = 0;
  for (int n : paneSeries[pane]) {
    const int16_t code = GetSeriesScaleSide(n);
    // A compare slot without a symbol shows nothing: its side does not count
    // against the others (as in UpdateScaleSide).
    if (common != 0 && code != common && n >= 0 && n < kChartSeriesSlots && !m_source->SlotHasSymbol(n)) continue;
    common = MergeSide(common, code);
  }
  // Series at 11 with studies at 10 give 12.
  return MergeSide(common, GetPaneStudyScaleSide(pane));
}

int16_t CChartViewLayout::GetPaneStudyScaleSide(int pane) const {
  if (!IsChartPane(pane)) return 0;
  int16_t common = 0;
  for (const auto& study : paneStudies[pane])
    if (study) common = MergeSide(common, study->GetScaleSide());
  return common;
}
