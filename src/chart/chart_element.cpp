/*
 * Forms the common base of a pane's element: it converts between values and pixels, takes its
 * layout from the view, draws the frame, grid and axis marker, and runs the studies and trade
 * signals attached to it. CalcScale settles the value range of both sides, and DrawFrame then
 * takes the plot edges from CalcLayout before anything is drawn. The conversions read those edges
 * and the per-side scale fields, so they answer correctly only once both are current. A drag on an
 * axis strip changes the same range fields and sets the manual flag, which makes CalcScale leave
 * them alone from then on.
 */
#include "chart/chart_element.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/chart_element_view.h"
#include "chart/chart_region.h"
#include "chart/chart_signal.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_types.h"
#include "history/series/price_series.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"

// Converting a double outside the int32 range is undefined in C++, so the limits, infinities
// included, are dealt with before the cast. NaN fails both comparisons and therefore needs its own
// test. The fraction is dropped: 12.9 gives 12 and -12.9 gives -12.
int32_t ClampPixel(double pixel) {
  if (std::isnan(pixel)) return 0;
  if (pixel > kChartPixelLimit) return kChartPixelLimit;
  if (pixel < -kChartPixelLimit) return -kChartPixelLimit;
  return static_cast<int32_t>(pixel);  // toward zero
}

void CChartValueScale::Set(double min, double max, int32_t top, int32_t bottom) {
  m_min = min;
  m_max = max;
  m_top = top;
  m_bottom = bottom;
}

// Both conversions divide by one of the two spans, so neither may be zero. The difference is
// tested separately because two finite ends can still overflow: -1e308 and 1e308 are 2e308 apart,
// which is infinite.
bool CChartValueScale::IsValid() const {
  return std::isfinite(m_min) && std::isfinite(m_max) && m_max > m_min && std::isfinite(m_max - m_min) &&
         m_bottom != m_top;
}

// The minimum lies on the bottom pixel and larger values go up. With a range of 10 to 20 between
// top 0 and bottom 200, the value 15 gives 200 - 5 * 200 / 10 = 100. On false, y keeps what the
// caller had in it.
bool CChartValueScale::ValueToY(double value, int32_t& y) const {
  if (!IsValid() || std::isnan(value)) return false;
  const double height = static_cast<double>(m_bottom) - m_top;
  y = ClampPixel(m_bottom - (value - m_min) * height / (m_max - m_min));
  return true;
}

// The inverse of ValueToY: in the same example y 100 gives 10 + 100 * 10 / 200 = 15.
bool CChartValueScale::YToValue(int32_t y, double& value) const {
  if (!IsValid()) return false;
  const double height = static_cast<double>(m_bottom) - m_top;
  value = m_min + (static_cast<double>(m_bottom) - y) * (m_max - m_min) / height;
  return true;
}

// Scales a difference without the offset of the minimum and keeps its sign: 2.5 in that example is
// 50 pixels, and -2.5 is -50.
bool CChartValueScale::ValueToHeight(double difference, int32_t& height) const {
  if (!IsValid() || std::isnan(difference)) return false;
  height = ClampPixel(difference * (static_cast<double>(m_bottom) - m_top) / (m_max - m_min));
  return true;
}

// ---- the element base ----

CChart::CChart() = default;

// The element keeps the pointers it is given, so the view, the series and the study list must
// outlive it. The view's bar position source is fetched once, here. Without a view that source is
// empty and BarToX takes another way; a null array leaves the three series slots null.
CChart::CChart(IChartElementView* view, CPriceSeries* const series[3], CChartStudyList* studies)
    : m_pView(view), m_barX(view ? view->BarXSource() : CChartBarXSource{}), m_pStudies(studies) {
  for (int n = 0; n < 3; ++n) m_series[n] = series ? series[n] : nullptr;
}

CChart::~CChart() = default;

IChartStudyView* CChart::GetStudyView() const { return m_pView; }

// A third of the bar spacing, rounded, and at least one pixel: a spacing of 10 gives 3, and a
// spacing of 1 gives 1 instead of 0.
void CChart::CalcTickWidth() { m_tickWidth = static_cast<uint16_t>(std::max(1.0, std::trunc(m_barSpacing / 3 + 0.5))); }

// Counts pixels up from the line m_bottomMargin above the plot bottom, where the scale minimum
// lies. With bottom 300, margin 10, minimum 100 and 0.5 per pixel, the value 150 gives 290 - 50 /
// 0.5 = 190. A side without a positive, finite value per pixel is refused and y stays as it was.
bool CChart::ValueToY(double value, int side, int32_t& y) const {
  const double perPixel = m_valuePerPixel[Side(side)];
  if (!std::isfinite(perPixel) || perPixel <= 0 || std::isnan(value)) return false;
  y = ClampPixel(static_cast<double>(m_plotBottom - m_bottomMargin) - (value - m_scaleMin[Side(side)]) / perPixel);
  return true;
}

// The inverse with the same margin: y 190 in that example gives 100 * 0.5 + 100 = 150.
bool CChart::YToValue(int32_t y, int side, double& value) const {
  const double perPixel = m_valuePerPixel[Side(side)];
  if (!std::isfinite(perPixel) || perPixel <= 0) return false;
  value = static_cast<double>(m_plotBottom - m_bottomMargin - y) * perPixel + m_scaleMin[Side(side)];
  return true;
}

// Works from the label step and its pixel height, not from m_valuePerPixel: with a step of 5 over
// 40 pixels, a difference of 2 gives 16 pixels. The negated comparison also refuses a NaN step.
bool CChart::ValueToHeight(double difference, int side, int32_t& height) const {
  const int s = Side(side);
  if (m_pixelsPerStep[s] == 0 || !(m_labelStep[s] > 0) || std::isnan(difference)) return false;
  height = ClampPixel(difference / (m_labelStep[s] / m_pixelsPerStep[s]));
  return true;
}

// For callers that don't check for failure: an unusable scale gives the line of the scale minimum.
// The two overloads below fall back in the same way, to the scale minimum and to a height of 0.
int32_t CChart::ValueToY(double value, int side) const {
  int32_t y = m_plotBottom - m_bottomMargin;
  ValueToY(value, side, y);
  return y;
}

double CChart::YToValue(int32_t y, int side) const {
  double value = m_scaleMin[Side(side)];
  YToValue(y, side, value);
  return value;
}

int32_t CChart::ValueToHeight(double difference, int side) const {
  int32_t height = 0;
  ValueToHeight(difference, side, height);
  return height;
}

// The data range and the scale range start out equal. The conversions read the scale pair, while
// HasUsableScale and GetAxisStrip read the data pair, so both have to be set.
void CChart::SetMaxValue(int side, double value) { m_maximum[Side(side)] = m_scaleMax[Side(side)] = value; }

void CChart::SetMinValue(int side, double value) { m_minimum[Side(side)] = m_scaleMin[Side(side)] = value; }

// ---- pane and view ----

bool CChart::HasContent() const {
  // One study is enough, even without a view or a series. The list may hold empty entries, which
  // don't count.
  if (m_pStudies)
    for (const auto& study : *m_pStudies)
      if (study) return true;
  if (!m_pView) return false;
  for (int n = 0; n < 3; ++n)
    if (m_pView->PaneHasSeries(GetPaneIndex(), n)) return true;
  return false;
}

bool CChart::IsPriceChart() const {
  if (!m_pView) return false;
  // Going through unsigned char makes a negative char compare as its code from 128 to 255. The
  // codes accepted below are 41 to 47.
  const int kind = static_cast<unsigned char>(m_pView->GetPaneKind(GetPaneIndex()));
  return kind > 40 && kind < 48;
}

bool CChart::IsVolumeChart() const {
  if (!m_pView) return false;
  const int kind = static_cast<unsigned char>(m_pView->GetPaneKind(GetPaneIndex()));
  // 48 and 49 are the volume and turnover trends.
  return kind >= 48 && kind <= 54;
}

bool CChart::IsSelected() const { return m_pView && m_pView->GetSelectedObject() == static_cast<const void*>(this); }

// The first pane that holds a chart decides: with pane 0 empty and a chart in pane 1, pane 1 is
// the top one. Empty panes are skipped.
bool CChart::IsTopPane() const {
  if (!m_pView) return false;
  for (int pane = 0; pane < kChartPanes; ++pane)
    if (m_pView->GetPaneChart(pane)) return pane == GetPaneIndex();
  return false;
}

// A negative answer from the view is raised to 0, so callers can use it as an index but can't tell
// "none" from bar 0. The two methods below do the same.
int32_t CChart::GetSeriesFirstBar(int n) const {
  return m_pView ? std::max<int32_t>(0, m_pView->GetSeriesFirstVisibleBar(n)) : 0;
}

int32_t CChart::GetSeriesLastBar(int n) const {
  return m_pView ? std::max<int32_t>(0, m_pView->GetSeriesLastVisibleBar(n)) : 0;
}

int32_t CChart::GetLastMappedBar() const { return m_pView ? std::max<int32_t>(0, m_pView->GetLastMappedBar()) : 0; }

std::string CChart::GetSeriesSymbol(int n) const { return m_pView ? m_pView->GetSeriesSymbol(n) : std::string(); }

// ---- layout and scale ----

void CChart::CalcLayout() {
  if (!m_pView) return;
  m_barSpacing = m_pView->GetBarSpacing();
  // Ticks and candle bodies take their width from the spacing.
  CalcTickWidth();
  const CChartRect r = m_pView->GetPaneRect(GetPaneIndex());
  // The first bar is centred half a spacing inside the plot. With a left axis of 60 pixels at
  // r.left 0 and a spacing of 9, half is 4 and the first bar stands at 64.
  const int32_t half = ClampPixel(std::trunc(m_barSpacing / 2));
  // Code 10 puts the scale on the left, 11 on the right and 12 on both sides. A side without a
  // scale keeps a margin of 5 pixels. The right edge is never less than the left, so a pane
  // narrower than its axes gets an empty plot instead of a negative width.
  switch (m_pView->GetScaleSide()) {
    case 10:
      m_plotLeft = r.left + m_pView->GetAxisWidth(0);
      m_plotRight = std::max(m_plotLeft, r.right - 5);
      m_firstBarX = ClampPixel(static_cast<double>(m_plotLeft) + half);
      break;
    case 11:
      m_plotLeft = r.left + 5;
      m_plotRight = std::max(m_plotLeft, r.right - m_pView->GetAxisWidth(1));
      m_firstBarX = ClampPixel(static_cast<double>(m_plotLeft) + half);
      break;
    case 12:
      m_plotLeft = r.left + m_pView->GetAxisWidth(0);
      m_plotRight = std::max(m_plotLeft, r.right - m_pView->GetAxisWidth(1));
      m_firstBarX = ClampPixel(static_cast<double>(m_plotLeft) + half);
      break;
    default: break;
  }
  // For a code other than those three the plot's left and right edges and this position keep their
  // earlier values, and only the bottom is renewed.
  m_pView->SetFirstBarX(m_firstBarX);
  m_plotBottom = r.bottom;
}

void CChart::CalcScale() {
  // The reset values mark a side that has no data yet, and HasUsableScale tests the maximum
  // against that mark. A manual scale skips the reset and the range pass, so the range set by a
  // drag survives a recalculation.
  if (!m_manualScale) {
    for (int side = 0; side < 2; ++side) {
      SetMaxValue(side, kChartMaxReset);
      SetMinValue(side, kChartMinReset);
    }
    CalcValueRange();
  }
  if (m_pStudies) {
    for (const auto& study : *m_pStudies) {
      if (!study) continue;
      // The flag has to be set before EnsureStudyData, so that this call already sees the request
      // to recompute.
      if (study->GetType() == kStudyTypeVolumeDistribute) study->SetNeedRecalc(true);
      study->EnsureStudyData();
      // The study's values must exist before its extremes can be taken. Under a manual scale the
      // data are still prepared, but the range is left alone.
      if (!m_manualScale) study->CalcMinMax();
    }
  }
  m_labelsDirty = 1;
}

int32_t CChart::BarToX(int32_t position) const {
  int32_t x = m_firstBarX;
  // The layout is asked directly when the view supplied one; firstVisible must then be set too, as
  // it is dereferenced unchecked. Next comes the view, and without either the position is plain
  // arithmetic: first bar at 64, spacing 9.5 and position 3 give 64 + 28 = 92.
  if (m_barX.layout) {
    m_barX.layout->BarToXFrom(*m_barX.firstVisible, GetPaneIndex(), position, x);
  } else if (m_pView) {
    m_pView->BarToX(GetPaneIndex(), position, x);
  } else {
    x = ClampPixel(static_cast<double>(m_firstBarX) + std::trunc(static_cast<double>(position) * m_barSpacing));
  }
  return x;
}

// Adding half a spacing before cutting off the fraction picks the nearest bar: with the first bar
// at 64 and a spacing of 10, x 87 gives 2 steps and so 84. A result past the right edge goes back
// one bar. Without a usable spacing x is returned unchanged.
int32_t CChart::SnapXToBar(int32_t x) const {
  const double spacing = m_barSpacing;
  if (!std::isfinite(spacing) || spacing <= 0) return x;
  const double steps = std::trunc((static_cast<double>(x) - m_firstBarX + spacing / 2) / spacing);
  double snapped = m_firstBarX + spacing * steps;
  if (snapped > m_plotRight) snapped -= spacing;
  return ClampPixel(snapped);
}

// ---- frame, grid and axis lines ----

ChartColor CChart::FrameColor(const CChartDC& dc) const {
  if (dc.IsPrinting() || !m_pView) return ChartRgb(0, 0, 0);
  return m_pView->GetTextColor();
}

void CChart::DrawFrame(CChartDC& dc) {
  const ChartColor color = FrameColor(dc);
  dc.SetPen(color, 1, EChartPenStyle::kSolid);
  dc.SetTextColor(color);
  // One line of text stays free above the plot. The top is set here because CalcLayout sets only
  // the left, right and bottom edges.
  if (m_pView) m_plotTop = m_pView->GetPaneRect(GetPaneIndex()).top + m_pView->GetTextHeight();
  CalcLayout();
  DrawAxes(dc);
  // The label passes change the text state; the lines below use the frame pen.
  dc.SetPen(color, 1, EChartPenStyle::kSolid);
  // Without a view only the right axis line is drawn.
  const int code = m_pView ? m_pView->GetScaleSide() : 11;
  if (SideShownByCode(code, 0)) DrawAxisLine(dc, 0);
  if (SideShownByCode(code, 1)) DrawAxisLine(dc, 1);
  DrawGrid(dc);
  // DrawGrid may have left its own colour, width and style in the pen.
  dc.SetPen(color, 1, EChartPenStyle::kSolid);
  DrawBottomLine(dc);
}

// The chart has fewer styles than the settings: dash-dot-dot is drawn as dash-dot, and an unknown
// style as solid.
EChartPenStyle PenStyleOf(EPenStyle style) {
  switch (style) {
    case kPenDash: return EChartPenStyle::kDash;
    case kPenDot: return EChartPenStyle::kDot;
    case kPenDashDot:
    case kPenDashDotDot: return EChartPenStyle::kDashDot;
    case kPenNull: return EChartPenStyle::kNone;
    default: return EChartPenStyle::kSolid;
  }
}

void CChart::DrawGrid(CChartDC& dc) {
  if (!m_pView) return;
  const CAppSettings& settings = AppSettings();
  // Grid colour, style and width are stored per scheme. Background mode 1 takes the white set, and
  // any other mode the black one.
  const int scheme = m_pView->GetBackgroundMode() == 1 ? kSchemeWhite : kSchemeBlack;
  int colorIndex = settings.m_nChartGridColor[static_cast<size_t>(scheme)];
  int styleIndex = settings.m_nChartGridStyle[static_cast<size_t>(scheme)];
  const ChartColor color = ColorFromIndex(colorIndex);
  const EChartPenStyle style = PenStyleOf(LineStyleFromIndex(styleIndex));
  const int32_t width = std::clamp<int32_t>(settings.m_nChartGridWidth[static_cast<size_t>(scheme)], 1, 4);

  // All grid lines of the pane in one batch.
  std::vector<CChartPoint> segments;
  const CChartElementLook look = m_pView->GetElementLook();
  if (look.horzGrid) {
    // The horizontal lines lie at the heights in m_labelY, so they meet the labels only while that
    // list is current. Each line adds two points, a start and an end.
    for (int32_t y : m_labelY) {
      segments.push_back({m_plotLeft, y});
      segments.push_back({m_plotRight, y});
    }
  }
  if (look.vertGrid) {
    const int entries = m_pView->GetAxisEntryCount();
    // The last entry gets no line. The offset counts bars from the plot's left edge: 20 bars at a
    // spacing of 9.5 with the edge at 60 give 250.
    for (int i = 0; i + 1 < entries; ++i) {
      const int32_t x = ClampPixel(static_cast<double>(m_plotLeft) +
                                   std::trunc(static_cast<double>(m_pView->GetAxisEntryOffset(i)) * m_barSpacing));
      // Stopping at the first line outside the plot relies on the entries being ordered from left
      // to right.
      if (x >= m_plotRight) break;
      segments.push_back({x, m_plotTop});
      segments.push_back({x, m_plotBottom});
    }
  }
  if (segments.empty()) return;
  dc.SetPen(color, width, style);
  dc.DrawSegments(segments.data(), segments.size());
}

void CChart::DrawAxisLine(CChartDC& dc, int side) {
  const int32_t x = Side(side) == 0 ? m_plotLeft : m_plotRight;
  const int32_t bottom = GetPaneIndex() == 0 ? m_plotBottom + 6 : m_plotBottom;
  dc.DrawLine(x, m_plotTop, x, bottom);
}

void CChart::DrawBottomLine(CChartDC& dc) {
  const int32_t y = GetPaneIndex() == 0 ? m_plotBottom + 5 : m_plotBottom;
  dc.DrawLine(m_plotLeft, y, m_plotRight, y);
}

// Renews the axis strips alone and leaves the plot between them untouched. The layout is taken
// again first, because the strips are cleared up to the plot edges.
void CChart::RedrawAxes(CChartDC& dc) {
  if (!m_pView) return;
  const ChartColor color = FrameColor(dc);
  dc.SetPen(color, 1, EChartPenStyle::kSolid);
  dc.SetTextColor(color);
  const CChartRect pane = m_pView->GetPaneRect(GetPaneIndex());
  m_plotTop = pane.top + m_pView->GetTextHeight();
  CalcLayout();
  const int32_t bottom = GetPaneIndex() == 0 ? m_plotBottom + 6 : m_plotBottom;
  const int code = m_pView->GetScaleSide();
  if (SideShownByCode(code, 0)) {
    dc.FillRect({0, m_plotTop, m_plotLeft, bottom}, m_pView->GetBackColor());
    m_labelsDirty = 1;
    DrawPriceLabels(dc, 0);
    dc.SetPen(color, 1, EChartPenStyle::kSolid);
    DrawAxisLine(dc, 0);
  }
  if (SideShownByCode(code, 1)) {
    dc.FillRect({m_plotRight, m_plotTop, pane.right, bottom}, m_pView->GetBackColor());
    // Raised again for the right side, so that its labels don't depend on what the left side's
    // label pass did to the flag.
    m_labelsDirty = 1;
    DrawPriceLabels(dc, 1);
    dc.SetPen(color, 1, EChartPenStyle::kSolid);
    DrawAxisLine(dc, 1);
  }
}

namespace {

// The marker arrow, 16 x 20 with its top-left corner at (x, y), pointing
// right (at the left axis) or left (at the right axis).
std::vector<CChartPoint> MarkerArrow(int32_t x, int32_t y, bool pointRight) {
  std::vector<CChartPoint> shape = {{0, 6}, {8, 6}, {8, 0}, {16, 10}, {8, 20}, {8, 14}, {0, 14}};
  for (CChartPoint& p : shape) {
    // Mirrors the shape inside its 16-pixel box, which moves the tip from x 16 to x 0. The tip
    // stays 10 pixels below the box's top.
    if (!pointRight) p.x = 16 - p.x;
    p.x += x;
    p.y += y;
  }
  return shape;
}

}  // namespace

// Clears and redraws the axis on each side shown, then sets an arrow and a short red line at the
// value. With the left plot edge at 60 and y 120, the arrow's box starts at (30, 110), its tip is
// at (46, 120) and the line runs from 50 to 60. The value's text is written once, at the last side
// drawn, which is the right one when both are.
void CChart::DrawAxisMarker(CChartDC& dc, double value, bool highlight) {
  if (!m_pView || std::isnan(value)) return;
  const ChartColor frame = FrameColor(dc);
  const ChartColor red = ChartRgb(255, 0, 0);
  const ChartColor fill = highlight ? ChartRgb(255, 160, 0) : ChartRgb(0, 0, 255);
  const CChartRect pane = m_pView->GetPaneRect(GetPaneIndex());
  const int code = m_pView->GetScaleSide();
  bool drawn = false;
  CChartPoint arrowAt;
  for (int side = 0; side < 2; ++side) {
    if (!SideShownByCode(code, side)) continue;
    // A side without a usable scale has no place for the value.
    int32_t y = 0;
    if (!ValueToY(value, side, y)) continue;
    if (side == 0)
      dc.FillRect({0, 0, m_plotLeft, m_plotBottom}, m_pView->GetBackColor());
    else
      dc.FillRect({m_plotRight, 0, pane.right, m_plotBottom}, m_pView->GetBackColor());
    dc.SetPen(frame, 1, EChartPenStyle::kSolid);
    dc.SetTextColor(frame);
    DrawAxisLine(dc, side);
    DrawPriceLabels(dc, side);
    arrowAt = side == 0 ? CChartPoint{m_plotLeft - 30, y - 10} : CChartPoint{m_plotRight + 10, y - 10};
    const std::vector<CChartPoint> arrow = MarkerArrow(arrowAt.x, arrowAt.y, side == 0);
    dc.SetPen(frame, 1, EChartPenStyle::kSolid);
    dc.SetBrush(fill);
    dc.Polygon(arrow.data(), arrow.size());
    dc.SetNullBrush();
    dc.SetPen(red, 1, EChartPenStyle::kSolid);
    if (side == 0)
      dc.DrawLine(m_plotLeft - 10, y, m_plotLeft, y);
    else
      dc.DrawLine(m_plotRight, y, m_plotRight + 10, y);
    drawn = true;
  }
  if (!drawn) return;
  char text[400];
  const CPriceSeries* main = m_series[0];
  if (main) {
    // The buffer holds the longest result: the largest double has 309 digits before the point, and
    // at most 10 follow it. Market 3 shows no more than 3 decimals.
    int decimals = std::clamp(main->GetDecimals(), 0, 10);
    if (decimals > 3 && main->GetMarketId() == 3) decimals = 3;
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
  } else {
    std::snprintf(text, sizeof text, "%f", value);
  }
  dc.SetTextColor(m_pView->GetBackgroundMode() == 1 ? red : ChartRgb(255, 255, 255));
  dc.SetTextAlign(kTextLeft | kTextTop);
  dc.TextOut(arrowAt.x, arrowAt.y - 14, text);
}

void CChart::Draw(CChartDC& dc) {
  if (!HasContent()) return;
  DrawFrame(dc);
  // An automatic scale is built from the data, but a manual one may leave values outside the plot,
  // so drawing is clipped to it. The clip is still set on return and holds for what is drawn next.
  if (m_manualScale) {
    CChartRect plot = GetPlotRect();
    // A printout stretches the picture; the plot's clip is given in the
    // page's own units.
    if (dc.IsPrinting() && m_pView)
      dc.ClipDeviceRect(m_pView->ScaleRect(plot));
    else
      dc.ClipRect(plot);
  }
}

// Only code 11 means the right scale; any other code, 12 included, uses the left one. Nothing is
// drawn when that side has no usable scale. DrawValueLineFrom follows the same rule.
void CChart::DrawValueLine(CChartDC& dc, double value, int sideCode) {
  int32_t y = 0;
  if (!ValueToY(value, sideCode == 11 ? 1 : 0, y)) return;
  dc.DrawLine(m_plotLeft, y, m_plotRight, y);
}

void CChart::DrawValueLineFrom(CChartDC& dc, double value, int32_t x, int sideCode) {
  int32_t y = 0;
  if (!ValueToY(value, sideCode == 11 ? 1 : 0, y)) return;
  dc.DrawLine(x, y, m_plotRight, y);
}

void CChart::DrawLine(CChartDC& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
}

// ---- geometry ----

bool CChart::IsPointOnSegment(CChartPoint point, const int32_t x[2], const int32_t y[2]) {
  const double px = point.x, py = point.y;
  const double x0 = x[0], x1 = x[1], y0 = y[0], y1 = y[1];
  // A vertical segment has no slope, and the formula below would divide by zero.
  if (x[0] == x[1]) return py >= std::min(y0, y1) && py <= std::max(y0, y1) && std::fabs(px - x0) <= 2;
  // A point beyond either end is not on the segment, however close it lies
  // to the line through it.
  if (px < std::min(x0, x1) - 2 || px > std::max(x0, x1) + 2) return false;
  // Measures the vertical distance to the line at the point's x. On the segment from (0, 0) to
  // (10, 20) the line is at 10 for x 5, so (5, 12) is a hit and (5, 13) is not.
  return std::fabs((py - y0) - (px - x0) * (y0 - y1) / (x0 - x1)) <= 2.5;
}

// The band is a four-cornered shape made by shifting both ends 3 pixels down-left and up-right.
// Subtracting with the same end points takes out the same shape that adding put in.
void CChart::AddSegmentToRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CChartRegion& region, bool add) {
  const CChartPoint band[4] = {{x1 - 3, y1 + 3}, {x1 + 3, y1 - 3}, {x2 + 3, y2 - 3}, {x2 - 3, y2 + 3}};
  if (add)
    region.Add(band, 4);
  else
    region.Subtract(band, 4);
}

// ---- studies ----

void CChart::DrawStudies(CChartDC& dc) {
  // The flag ends the recursion: the Draw call below may lead back here, and would otherwise start
  // the studies over without end.
  if (!m_pStudies || m_inStudyRedraw) return;
  for (const auto& study : *m_pStudies) {
    if (!study) continue;
    study->Draw(dc);
    // The distribution bars cover the pane: the element's data go on top.
    if (study->GetNameId() == kStudyNameVolumeDistribute) {
      m_inStudyRedraw = true;
      Draw(dc);
      m_inStudyRedraw = false;
    }
  }
}

// Brings the studies and signals up to date for the newest bar without drawing, so the picture
// still needs a paint afterwards.
void CChart::UpdateStudiesLastBar() {
  if (m_pStudies)
    for (const auto& study : *m_pStudies)
      if (study) study->UpdateLastBar();
  for (const auto& signal : m_signals)
    if (signal) signal->UpdateLast();
}

void CChart::DrawStudiesLastSegments(CChartDC& dc) {
  if (!m_pStudies) return;
  for (const auto& study : *m_pStudies)
    if (study) study->DrawLastSegments(dc);
}

// False means that the newest points can't simply be added to the picture. Studies earlier in the
// list may have drawn theirs by then, so the caller has to repaint in full. No study list counts
// as success.
bool CChart::DrawStudiesLastPoints(CChartDC& dc) {
  if (!m_pStudies) return true;
  for (const auto& study : *m_pStudies) {
    if (!study) continue;
    if (study->GetDisplacement() < 0) return false;
    if (study->GetType() == 512 && study->GetFlagParam()) return false;
    if (!study->DrawLastPoints(dc)) return false;
  }
  return true;
}

// The first match in list order wins. The hit receives a plain pointer that is valid only while
// the list keeps the study.
int CChart::HitTestStudies(CChartPoint point, int32_t bar, CChartHit& hit) {
  if (!m_pStudies) return kHitNothing;
  for (const auto& study : *m_pStudies) {
    if (study && study->HitTest(point, bar)) {
      hit.study = study.get();
      return kHitStudy;
    }
  }
  return kHitNothing;
}

int CChart::HitTest(CChartPoint point, int32_t bar, CChartHit& hit) { return HitTestStudies(point, bar, hit); }

// ---- trade signals ----

void CChart::AttachSignal(std::unique_ptr<CTradeSignal> signal) {
  if (!signal) return;
  // The signal gets its series and view before it computes.
  signal->Attach(m_series[0], m_pView);
  signal->Compute();
  m_signals.push_back(std::move(signal));
}

// Ownership passes to the caller, so dropping the result destroys the signal. It is moved out
// before the erase, which would otherwise destroy it. An unknown signal gives null.
std::unique_ptr<CTradeSignal> CChart::RemoveSignal(const CTradeSignal* signal) {
  auto it = std::find_if(m_signals.begin(), m_signals.end(), [signal](const auto& s) { return s.get() == signal; });
  if (it == m_signals.end()) return nullptr;
  std::unique_ptr<CTradeSignal> out = std::move(*it);
  m_signals.erase(it);
  return out;
}

// The bar and price bar are used only together with a symbol; without one each signal computes
// again in full.
void CChart::RefreshSignals(int32_t bar, const CPriceBar* priceBar, const std::string* symbol) {
  for (const auto& signal : m_signals) {
    if (!signal) continue;
    if (symbol)
      signal->Refresh(bar, priceBar, *symbol);
    else
      signal->Compute();
  }
}

CTradeSignal* CChart::GetSwingSignal() const {
  for (const auto& signal : m_signals)
    if (signal && signal->GetSystemKind() == 1) return signal.get();
  return nullptr;
}

// Appends to the caller's list and leaves this element with none. The signals keep their old
// series and view until TakeSignals attaches them to another element.
void CChart::DetachSignals(CChartSignalList& out) {
  for (auto& signal : m_signals) out.push_back(std::move(signal));
  m_signals.clear();
}

// The list passed in must not be the element's own, which is emptied first. Unlike AttachSignal,
// this doesn't compute the signals, and the caller's list is empty afterwards.
void CChart::TakeSignals(CChartSignalList& in) {
  // What the element held before and is not given again goes.
  m_signals.clear();
  for (auto& signal : in) {
    if (!signal) continue;
    signal->Attach(m_series[0], m_pView);
    m_signals.push_back(std::move(signal));
  }
  in.clear();
}

int CChart::HitTestSignals(CChartPoint point, int32_t bar, int32_t x, int32_t y1, int32_t y2, CChartHit& hit) {
  for (const auto& signal : m_signals) {
    if (signal && signal->HitTest(point, bar, x, y1, y2)) {
      hit.signal = signal.get();
      return kHitSignal;
    }
  }
  return kHitNothing;
}

// State and colour are handed to each signal in turn. The last signal of kind 0 or 1 decides
// active: one of kind 1 followed by a hidden one of kind 0 leaves 0. Other kinds don't touch it.
void CChart::DrawSignals(CChartDC& dc, int32_t bar, int32_t x, int32_t y1, int32_t y2, int& active, int& state,
                         ChartColor& colour, double close) {
  for (const auto& signal : m_signals) {
    if (!signal) continue;
    signal->Draw(dc, bar, x, y1, y2, close, state, colour);
    const int kind = signal->GetSystemKind();
    if (kind == 1)
      active = 1;
    else if (kind == 0)
      active = signal->IsDisplayed() ? 1 : 0;
  }
}

// Compares addresses and never dereferences the argument, so a pointer to some other kind of
// object can be passed and gives null.
CTradeSignal* CChart::FindSignal(const void* object) const {
  for (const auto& signal : m_signals)
    if (signal.get() == object) return signal.get();
  return nullptr;
}

// ---- value-scale drag ----

bool CChart::HasUsableScale(int side) const {
  // A maximum still at its reset value means that no data reached this side, even if the value per
  // pixel looks usable.
  const double perPixel = m_valuePerPixel[Side(side)];
  return std::isfinite(perPixel) && perPixel > 0 && std::isfinite(m_maximum[Side(side)]) &&
         std::isfinite(m_minimum[Side(side)]) && m_maximum[Side(side)] > kChartMaxReset;
}

// Asks for the side code of this pane, not the view-wide scale side that the layout uses.
bool CChart::IsSideUsable(int side) const {
  if (!m_pView || !HasUsableScale(side)) return false;
  const int code = m_pView->GetPaneSideCode(GetPaneIndex());
  return SideShownByCode(code, side);
}

// The strip reaches from the height of the maximum down to the plot bottom, outside the plot on
// the given side.
bool CChart::GetAxisStrip(int side, CChartRect& strip) const {
  if (!IsSideUsable(side)) return false;
  const int32_t top = ValueToY(m_maximum[Side(side)], side);
  if (Side(side) == 1)
    strip = {m_plotRight, top, m_pView->GetPaneRect(GetPaneIndex()).right, m_plotBottom};
  else
    strip = {0, top, m_plotLeft, m_plotBottom};
  return !strip.IsEmpty();
}

// The right side is tried first. On false, side is unchanged but strip may hold the last rectangle
// tried.
bool CChart::FindAxisStrip(CChartPoint point, int& side, CChartRect& strip) const {
  for (int s = 1; s >= 0; --s) {
    if (GetAxisStrip(s, strip) && strip.Contains(point)) {
      side = s;
      return true;
    }
  }
  return false;
}

bool CChart::HitTestAxisStrip(CChartPoint point) const {
  int side = 0;
  CChartRect strip;
  return FindAxisStrip(point, side, strip);
}

namespace {

// The anchor stays put while the other end of the range follows the mouse:
// the top (the maximum) when the drag starts in the lower half.
bool AnchorIsTop(const CChartRect& strip, CChartPoint origin) { return (strip.top + strip.bottom) / 2 < origin.y; }

}  // namespace

// The caller keeps origin and passes it to the guides and to EndAxisDrag, which find the strip
// again from it. The scale and layout must therefore stay as they are during the drag.
bool CChart::BeginAxisDrag(CChartPoint point, CChartPoint& origin, CChartRect* clip) {
  int side = 0;
  CChartRect strip;
  if (!FindAxisStrip(point, side, strip)) return false;
  origin = point;
  if (clip) *clip = {strip.left + 1, strip.top, strip.right - 1, strip.bottom};
  return true;
}

// Gives three segments as point pairs: a vertical one from the anchor to the mouse, and a
// horizontal one across the strip at each end. The list is empty when the origin lies on no strip.
void CChart::GetAxisDragGuides(CChartPoint point, CChartPoint origin, std::vector<CChartPoint>& segments) const {
  segments.clear();
  int side = 0;
  CChartRect strip;
  if (!FindAxisStrip(origin, side, strip)) return;
  const int32_t anchorY = AnchorIsTop(strip, origin) ? strip.top : strip.bottom;
  const int32_t midX = (strip.left + strip.right) / 2;
  segments = {{midX, anchorY},        {midX, point.y},       {strip.left, anchorY},
              {strip.right, anchorY}, {strip.left, point.y}, {strip.right, point.y}};
}

namespace {

// Keeps scale ends within 1e15 either way and at least 1e-10 away from zero. Exact zero and NaN
// both become -1e-10.
double LimitScaleValue(double value) {
  if (std::isnan(value)) return -1e-10;
  value = std::clamp(value, -1e15, 1e15);
  if (std::fabs(value) < 1e-10) value = value > 0 ? 1e-10 : -1e-10;
  return value;
}

}  // namespace

void CChart::EndAxisDrag(CChartPoint lastTracked, CChartPoint /*upPoint*/, CChartPoint origin) {
  int side = 0;
  CChartRect strip;
  if (!FindAxisStrip(origin, side, strip)) return;
  // Without vertical movement the scale stays automatic. The last tracked point counts, not the
  // one where the button was released.
  if (lastTracked.y == origin.y) return;
  const bool anchorTop = AnchorIsTop(strip, origin);
  const int32_t anchorY = anchorTop ? strip.top : strip.bottom;
  // At least one pixel on both distances avoids a division by zero and limits the stretch when the
  // mouse reaches the anchor.
  const double d1 = std::max(1.0, std::fabs(static_cast<double>(origin.y) - anchorY));
  const double d2 = std::max(1.0, std::fabs(static_cast<double>(lastTracked.y) - anchorY));
  const double ratio = d1 / d2;
  const int s = Side(side);
  // Has to be read before the range of the dragged side changes.
  const bool sameRange = m_maximum[0] == m_maximum[1] && m_minimum[0] == m_minimum[1];
  // Example for a strip from 100 to 300 and a range of 100 to 200: a drag from y 250 to 200 is
  // anchored at the top, the distances are 150 and 100, and the ratio is 1.5. The minimum becomes
  // 200 - 100 * 1.5 = 50. Moving towards the anchor thus widens the range, and moving away narrows
  // it. The data and scale pairs take the same ratio.
  if (anchorTop) {
    m_minimum[s] = LimitScaleValue(m_maximum[s] - (m_maximum[s] - m_minimum[s]) * ratio);
    m_scaleMin[s] = LimitScaleValue(m_scaleMax[s] - (m_scaleMax[s] - m_scaleMin[s]) * ratio);
  } else {
    m_maximum[s] = LimitScaleValue(m_minimum[s] + (m_maximum[s] - m_minimum[s]) * ratio);
    m_scaleMax[s] = LimitScaleValue(m_scaleMin[s] + (m_scaleMax[s] - m_scaleMin[s]) * ratio);
  }
  if (sameRange && HasBothSidesItem()) {
    // The other side maps by its scale values too: it follows in both.
    const int o = 1 - s;
    m_minimum[o] = m_minimum[s];
    m_maximum[o] = m_maximum[s];
    m_scaleMin[o] = m_scaleMin[s];
    m_scaleMax[o] = m_scaleMax[s];
  }
  // Without this flag the next CalcScale would replace the dragged range with one taken from the
  // data.
  m_manualScale = 1;
  m_labelsDirty = 1;
  if (m_pView) m_pView->Redraw(1);
}
