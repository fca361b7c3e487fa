/*
 * Implements the Gann line, fan and grid and the regression channel: creation by mouse, dragging,
 * drawing, hit regions and the stored record. Anchors are kept as bars, values and bar times;
 * drawing turns them into pixels, while a dragged Gann tool turns pixels back into bars and
 * prices. The times are refreshed when a gesture ends, and Reanchor uses them to find the bars
 * again once bar numbers have moved. A drag runs through Press, Track and EndMove. In the channel
 * m_price1 and m_price2 hold the intercept and slope of the fit, not two prices.
 */
#include "charttools/cv_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/chart_element.h"
#include "chart/chart_tool_view.h"
#include "chart/chart_view_types.h"
#include "charttools/tool_geometry.h"
#include "charttools/tool_style.h"
#include "history/series/price_series.h"
#include "platform/archive.h"

using charttools::AddBand;
using charttools::HandleSquare;
using charttools::InvertHandle;
using charttools::IsUsable;

namespace {

int StyleIdOf(int kind) {
  switch (kind) {
    case 1: return kToolGannLine;
    case 2: return kToolGannFan;
    case 3: return kToolGannGrid;
    default: return kToolRaffReg;
  }
}

bool IsPricePane(int kind) { return kind >= kPaneLine && kind <= kPaneLine + 6; }

// The segment from a through b continued to column `edge`; a vertical one
// runs to the top when b lies above a, else to the bottom.
CChartPoint RayEnd(CChartPoint a, CChartPoint b, int32_t edge, const CChartRect& plot) {
  if (a.x == b.x) return {a.x, b.y <= a.y ? plot.top : plot.bottom};
  return {edge, charttools::LineYAt(a, b, edge)};
}

// The line through (left, yl)-(right, yr) cut at the plot's top and bottom.
bool ClipToPlot(CChartPoint& a, CChartPoint& b, const CChartRect& plot) {
  // A line wholly above or below the plot is dropped; one that merely touches the edge stays.
  if (std::max(a.y, b.y) < plot.top || std::min(a.y, b.y) > plot.bottom) return false;
  for (CChartPoint* p : {&a, &b}) {
    // For a plot from 0 to 100, the line (0,-50)-(200,150) is cut to (50,0)-(150,100). The second
    // end is cut using the first one already moved, which still lies on the same line.
    const int32_t edge = p->y < plot.top ? plot.top : p->y > plot.bottom ? plot.bottom : p->y;
    if (edge == p->y) continue;
    if (auto x = charttools::LineXAt(a, b, edge)) *p = {*x, edge};
  }
  return true;
}

// Points come in twos, start and end of a segment, and the count handed on is of points, not
// segments.
void DrawPairs(CChartDC& dc, const std::vector<CChartPoint>& pairs) {
  if (!pairs.empty()) dc.DrawSegments(pairs.data(), pairs.size());
}

// What a Gann line or grid is placed from: its figure follows from these
// alone (a fan also reads the scale at its multiples).
struct CGannPlacing {
  int kind = 0;
  int32_t box = 0;
  CChartPoint a;
  CChartPoint b;
  CChartRect plot;
  double price1 = 0;
  double price2 = 0;
  // Compares all the fields exactly. Anything new that influences a placed line or grid must
  // become a field here, or Find will return an outdated figure.
  bool operator==(const CGannPlacing&) const = default;
};

// Figures placed lately, with their hit regions: a redraw that moves
// nothing places every grid again, each of a thousand lines or more. Per
// thread; dropped whole when they hold too many points.
struct CGannPlaced {
  CGannPlacing placing;
  std::vector<CChartPoint> pairs;
  std::shared_ptr<const CChartRegion> region;
};

// What Find and Add hand out points into the vector and holds until the next Add, which may clear
// it or move its elements.
class CGannPlacedFigures {
 public:
  const CGannPlaced* Find(const CGannPlacing& placing) const {
    for (const CGannPlaced& placed : m_figures)
      if (placed.placing == placing) return &placed;
    return nullptr;
  }
  const CGannPlaced& Add(CGannPlaced placed) {
    // A line has two points and its band four corners, six in all, hence three times the points in
    // the pairs.
    const size_t points = placed.pairs.size() * 3;  // the pairs and the bands round them, roughly
    // A grid of 1000 lines counts as 6000 points, so about 87 of them fit below the limit of
    // 524288. A figure larger than the limit is still added, after the others are dropped.
    if (m_figures.size() >= kMaxFigures || m_points + points > kMaxPoints) {
      m_figures.clear();
      m_points = 0;
    }
    m_points += points;
    m_figures.push_back(std::move(placed));
    return m_figures.back();
  }

 private:
  static constexpr size_t kMaxFigures = 256;
  static constexpr size_t kMaxPoints = size_t{1} << 19;
  std::vector<CGannPlaced> m_figures;
  size_t m_points = 0;
};

}  // namespace

// ---- base ----

void CCVLine::Init(int16_t pane, int32_t bar) {
  // Both anchors begin on the same bar; creating the tool or loading it separates them.
  m_pane = pane;
  m_bar1 = m_bar2 = bar;
}

// The look is kept per kind: SetStyle stores it under the same id that is loaded here.
void CCVLine::ApplyDefaultStyle() {
  const CToolStyle look = LoadToolStyle(StyleIdOf(m_kind), {kToolGannLine, kToolGannFan, kToolGannGrid, kToolRaffReg});
  m_color = look.color;
  m_style = look.style;
  m_width = look.width;
}

void CCVLine::SetStyle(int32_t color, int32_t width, int32_t style) {
  m_color = color;
  m_width = width;
  m_style = style;
  StoreToolStyle(StyleIdOf(m_kind), {color, width, style});
}

void CCVLine::SetAnchors(int32_t bar1, int32_t bar2, double price1, double price2) {
  m_bar1 = bar1;
  m_bar2 = bar2;
  // An unusable price is replaced by 0 so that later pixel conversions have a number to work on.
  m_price1 = IsUsable(price1) ? price1 : 0.0;
  m_price2 = IsUsable(price2) ? price2 : 0.0;
  KeysFromBars();
}

int32_t CCVLine::BarUnder(int32_t x, bool& inside) const {
  int32_t bar = 0;
  inside = m_pView && m_pView->XToBar(x, bar);
  return bar;
}

// Has to follow a lasting change of the bars; with the old times left in place, Reanchor would
// take the tool back to where it was.
void CCVLine::KeysFromBars() {
  if (!m_pView) return;
  m_key1 = m_pView->GetBarTime(m_bar1);
  m_key2 = m_pView->GetBarTime(m_bar2);
}

CChartRect CCVLine::PlotRect() const { return m_pView ? m_pView->GetPanePlotRect(m_pane) : CChartRect{}; }

// Refreshes the pixel anchors from bars and prices. When a price has no pixel the result is false,
// and the pixels may be partly updated.
bool CCVLine::Place() {
  if (!m_pView) return false;
  m_pView->BarToX(m_pane, m_bar1, m_x1);
  m_pView->BarToX(m_pane, m_bar2, m_x2);
  return m_pView->ValueToY(m_pane, m_price1, m_y1) && m_pView->ValueToY(m_pane, m_price2, m_y2);
}

// Handles can be hit only after a selected draw has set their squares. The edges count as inside,
// and where the squares overlap the first handle wins.
int CCVLine::HitTestHandles(CChartPoint point) {
  m_hitHandle = -1;
  if (!m_handlesSet) return -1;
  for (int i = 0; i < 2 && m_hitHandle < 0; ++i) {
    const CChartRect& r = m_handleRegions[static_cast<size_t>(i)];
    if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom) m_hitHandle = i;
  }
  return m_hitHandle;
}

// Only notes the start; Track decides later whether the pointer has gone far enough for a drag.
void CCVLine::BeginMove(int32_t x, int32_t y) {
  m_movePending = true;
  m_lastX = x;
  m_lastY = y;
}

void CCVLine::Press(CChartPoint point) {
  // The handle is settled once, at the press, and stays the same for the whole drag even if the
  // pointer crosses the other one.
  HitTestHandles(point);
  BeginMove(point.x, point.y);
  m_tracking = false;
}

void CCVLine::DrawHandles(CChartDC& dc, int set) {
  InvertHandle(dc, {m_x1, m_y1});
  InvertHandle(dc, {m_x2, m_y2});
  m_handleRegions = {};
  m_handlesSet = set != 0;
  if (set) m_handleRegions = {HandleSquare({m_x1, m_y1}), HandleSquare({m_x2, m_y2})};
}

// Draw calls this first, so a tool that then cannot be drawn leaves no old region behind to be
// hit.
void CCVLine::ClearRegions() {
  m_region.Clear();
  m_placedRegion.reset();
  m_handleRegions = {};
  m_handlesSet = false;
}

bool CCVLine::Reanchor() {
  if (!m_pView) return false;
  IChartToolView& v = *m_pView;
  // Taken in bar order, given back in the former order on every path.
  const bool swapped = m_bar2 < m_bar1;
  // References, so that a corrected bar lands in the member it came from without swapping back.
  int32_t& early = swapped ? m_bar2 : m_bar1;
  int32_t& late = swapped ? m_bar1 : m_bar2;
  const CTimeKey& earlyKey = swapped ? m_key2 : m_key1;
  const CTimeKey& lateKey = swapped ? m_key1 : m_key2;
  int32_t shift = 0;
  if (v.GetBarTime(early) != earlyKey) {
    // A missing early time hides the tool and leaves both bars as they were, so a later call can
    // try again with the same times.
    const int32_t found = v.FindBar(0, earlyKey);
    if (found < 0) {
      // Hidden until a later load holds that time again.
      m_hidden = true;
      return false;
    }
    // If the early bar moved from 40 to 45, the shift is 5. Should the late time not be found, a
    // late bar of 60 becomes 65 and the tool keeps its length.
    shift = found - early;
    early = found;
  }
  m_hidden = false;
  bool searched = false;
  if (v.GetBarTime(late) != lateKey) {
    searched = true;
    const int32_t found = v.FindBar(0, lateKey);
    late = found < 0 ? late + shift : found;
  }
  // Only the channel refuses a late bar past the last mapped one, and only when that bar had to be
  // searched.
  if (m_kind == 4 && searched && late > v.GetLastMappedBar()) return false;
  return true;
}

// ---- the record ----

void CCVLine::Store(CArchive& ar) const {
  // ReadBase reads these fields in exactly this order, and the derived classes append theirs after
  // them, so a change here needs the same change there.
  ar.WriteInt(m_kind);
  ar.WriteShort(m_pane);
  ar.WriteInt(m_bar1);
  ar.WriteInt(m_bar2);
  ar.WriteDouble(m_price1);
  ar.WriteDouble(m_price2);
  ar.WriteInt(m_style);
  ar.WriteInt(m_width);
  ar.WriteInt(m_color);
  // Serialize works in both directions and needs a key it may change, hence the copies in this
  // const method.
  CTimeKey k1 = m_key1;
  CTimeKey k2 = m_key2;
  k1.Serialize(ar);
  k2.Serialize(ar);
}

bool CCVLine::ReadBase(CArchive& ar) {
  // All of the record is read into locals before anything is checked, so a refused or cut-off base
  // record leaves the tool unchanged.
  const int32_t kind = ar.ReadInt();
  const int16_t pane = ar.ReadShort();
  const int32_t bar1 = ar.ReadInt();
  const int32_t bar2 = ar.ReadInt();
  const double price1 = ar.ReadDouble();
  const double price2 = ar.ReadDouble();
  const int32_t style = ar.ReadInt();
  const int32_t width = ar.ReadInt();
  const int32_t color = ar.ReadInt();
  CTimeKey k1;
  CTimeKey k2;
  k1.Serialize(ar);
  k2.Serialize(ar);
  // The stored kind must equal that of the object, so the caller has to create the right kind
  // before loading.
  if (kind != m_kind || pane < 0 || pane > 5 || !IsUsable(price1) || !IsUsable(price2)) return false;
  m_pane = pane;
  m_bar1 = bar1;
  m_bar2 = bar2;
  m_price1 = price1;
  m_price2 = price2;
  m_style = style;
  m_width = std::clamp<int32_t>(width, 1, 8);
  // A colour outside the palette is repaired as the line tools' is.
  m_color = color >= 0 && color < 28 ? color : 23;
  m_key1 = k1;
  m_key2 = k2;
  return true;
}

// An archive that ends too early throws; here that becomes a plain false.
bool CCVLine::Load(CArchive& ar) {
  try {
    return ReadBase(ar);
  } catch (const CArchiveException&) {
    return false;
  }
}

// ---- the regression channel ----

bool CRaffLine::Fit() {
  // Reset first, so that a fit that fails leaves no channel to draw.
  m_hasChannel = false;
  const CPriceSeries* main = m_pView ? m_pView->GetSeries(0) : nullptr;
  if (!main) return false;
  const int32_t first = std::min(m_bar1, m_bar2);
  // Positions past the series have no bars: the sums stop at its last one.
  const int32_t last = std::min(std::max(m_bar1, m_bar2), main->GetBarCount() - 1);
  // A line needs at least two bars.
  if (first < 0 || last - first < 1) return false;
  const int64_t n = last - first + 1;
  // Least squares over x = 1 to n: a is the sum of x, b the sum of x squared, c the sum of the
  // closes and d the sum of x times close. Closes 10, 12 and 14 give a = 6, b = 14, c = 36, d =
  // 76, so the slope is (228 - 216) / 6 = 2 and the intercept (36 - 12) / 3 = 8.
  const int64_t a = n * (n + 1) / 2;
  const int64_t b = n * (n + 1) * (2 * n + 1) / 6;
  double c = 0;
  double d = 0;
  for (int64_t i = 1; i <= n; ++i) {
    const CPriceBar* bar = main->PeekBar(static_cast<int32_t>(first + i - 1));
    const double close = bar ? bar->GetClose() : 0.0;
    c += close;
    d += static_cast<double>(i) * close;
  }
  const int64_t denominator = n * b - a * a;
  if (denominator == 0) return false;
  const double slope = (static_cast<double>(n) * d - static_cast<double>(a) * c) / static_cast<double>(denominator);
  const double intercept = (c - static_cast<double>(a) * slope) / static_cast<double>(n);
  double distance = 0;
  for (int64_t i = 1; i <= n; ++i) {
    const CPriceBar* bar = main->PeekBar(static_cast<int32_t>(first + i - 1));
    if (!bar) continue;
    const double fitted = intercept + slope * static_cast<double>(i);
    // The half width is the largest gap between the line and a high or low, so the channel
    // encloses the bars it looks at. A fitted 12 with high 13 and low 10 contributes 2.
    distance = std::max({distance, std::fabs(bar->GetHigh() - fitted), std::fabs(bar->GetLow() - fitted)});
  }
  if (!IsUsable(slope) || !IsUsable(intercept) || !IsUsable(distance)) return false;
  // The intercept belongs to x = 0, one position before the first bar; that bar's own value is the
  // intercept plus the slope.
  m_price1 = intercept;
  m_price2 = slope;
  m_distance = distance;
  m_hasChannel = true;
  return true;
}

bool CRaffLine::ChannelPixels(CChartPoint& a, CChartPoint& b, int32_t& half, bool extend) const {
  const IChartToolView& v = *m_pView;
  const int32_t first = std::min(m_bar1, m_bar2);
  const int32_t last = std::max(m_bar1, m_bar2);
  v.BarToX(m_pane, first, a.x);
  v.BarToX(m_pane, last, b.x);
  // The last bar has x = last - first + 1. With intercept 8, slope 2 and three bars, the line runs
  // from 10 to 14.
  const double end = m_price1 + m_price2 * static_cast<double>(last - first + 1);
  if (!v.ValueToY(m_pane, m_price1 + m_price2, a.y) || !v.ValueToY(m_pane, end, b.y)) return false;
  if (!v.ValueToHeight(m_pane, m_distance, half)) return false;
  half = std::abs(half);
  if (extend) {
    const CChart* chart = v.GetPaneChart(m_pane);
    const CChartRect plot = chart ? chart->GetPlotRect() : PlotRect();
    CChartPoint far{plot.right, charttools::LineYAt(a, b, plot.right)};
    // The extended line ends at the plot's right edge, or earlier where it crosses the bottom.
    if (a.x != b.x && far.y > plot.bottom) {
      if (auto x = charttools::LineXAt(a, b, plot.bottom)) far = {*x, plot.bottom};
    }
    // Taken only when it lies further right, so extending does not shorten the fitted line.
    if (a.x != b.x && far.x > b.x) b = far;
  }
  return true;
}

bool CRaffLine::BeginCreate(CChartPoint point) {
  // The fit uses the main series' prices, so a channel can be started only in a pane whose kind is
  // in the price range.
  if (!m_pView || !IsPricePane(m_pView->GetPaneKind(m_pane))) return false;
  bool inside = false;
  const int32_t bar = BarUnder(point.x, inside);
  if (!inside) return false;
  ApplyDefaultStyle();
  Init(m_pane, bar);
  m_x1 = m_x2 = point.x;
  return true;
}

void CRaffLine::TrackCreate(CChartPoint point) {
  bool inside = false;
  const int32_t bar = BarUnder(point.x, inside);
  // A pointer outside the bars stands for the last mapped bar.
  m_bar2 = inside ? bar : m_pView->GetLastMappedBar();
  // On a single bar the former fit stays in the members; DrawRubberBand tests the bars too and
  // draws nothing then.
  if (m_bar1 != m_bar2) Fit();
}

int CRaffLine::EndCreate(CChartPoint point) {
  TrackCreate(point);
  // Ordered before the times are taken, so that m_key1 belongs to the earlier bar. The fit itself
  // works with either order.
  if (m_bar2 < m_bar1) std::swap(m_bar1, m_bar2);
  KeysFromBars();
  return m_bar1 != m_bar2 && Fit() ? 1 : 0;
}

bool CRaffLine::Draw(CChartDC& dc, bool selected) {
  ClearRegions();
  if (!m_pView || !m_hasChannel) return false;
  CChartPoint a;
  CChartPoint b;
  int32_t half = 0;
  if (!ChannelPixels(a, b, half, false)) return false;
  // Taken before the extension, so the handles stay on the fitted bars while the lines may run on
  // to the right.
  m_x1 = a.x, m_y1 = a.y, m_x2 = b.x, m_y2 = b.y;
  m_halfWidth = half;
  if (m_extendRight) ChannelPixels(a, b, half, true);
  CChartRect plot = PlotRect();
  if (dc.IsPrinting()) plot = m_pView->ScaleRect(plot);
  dc.Save();
  dc.ClipRect(plot);
  charttools::SelectToolPen(dc, m_color, m_style, m_width);
  // The centre line, then the one below and the one above it; each adds its own band, so any of
  // the three can be hit.
  for (int32_t offset : {0, half, -half}) {
    const CChartPoint p{a.x, a.y + offset};
    const CChartPoint q{b.x, b.y + offset};
    dc.DrawLine(p.x, p.y, q.x, q.y);
    AddBand(m_region, p, q);
  }
  // Ends the clipping before the handles are drawn, so a handle at the plot's edge is not cut off.
  dc.Restore();
  if (selected) DrawHandles(dc, 1);
  return true;
}

void CRaffLine::DrawRubberBand(CChartDC& dc) const {
  if (!m_pView || !m_hasChannel || m_bar1 == m_bar2) return;
  CChartPoint a;
  CChartPoint b;
  int32_t half = 0;
  if (!ChannelPixels(a, b, half, false)) return;
  const CChart* chart = m_pView->GetPaneChart(m_pane);
  const CChartRect plot = chart ? chart->GetPlotRect() : PlotRect();
  dc.Save();
  dc.ClipRect(PlotRect());
  // The background colour with its low 24 bits flipped, so a black background gives a white pen.
  dc.SetPen(m_pView->GetBackColor() ^ 0xFFFFFFu, 1, EChartPenStyle::kSolid);
  dc.DrawLine(a.x, plot.top, a.x, plot.bottom);
  dc.DrawLine(b.x, plot.top, b.x, plot.bottom);
  for (int32_t offset : {0, half, -half}) dc.DrawLine(a.x, a.y + offset, b.x, b.y + offset);
  dc.Restore();
}

bool CRaffLine::Track(CChartPoint point) {
  if (m_movePending) {
    // A move of 4 pixels across and 3 down is still a click; 5 in either direction starts the
    // drag. The last position stays at the press until then, so the first step covers the whole
    // distance.
    if (std::abs(point.x - m_lastX) < 5 && std::abs(point.y - m_lastY) < 5) return false;
    m_movePending = false;
    m_tracking = true;
  }
  const int32_t lastMapped = m_pView->GetLastMappedBar();
  if (m_hitHandle < 0) {
    bool fromInside = false;
    bool toInside = false;
    const int32_t from = BarUnder(m_lastX, fromInside);
    const int32_t to = BarUnder(point.x, toInside);
    const int32_t shift = to - from;
    // Both bars move by the same number or not at all, which keeps the channel's length at the
    // ends of the chart.
    if (fromInside && toInside && m_bar1 + shift >= 0 && m_bar2 + shift >= 0 && m_bar1 + shift <= lastMapped &&
        m_bar2 + shift <= lastMapped) {
      m_bar1 += shift;
      m_bar2 += shift;
    }
  } else {
    bool inside = false;
    // The bars may pass each other here and are not swapped until EndMove, because the held handle
    // is tied to its member during the drag.
    const int32_t bar = BarUnder(point.x, inside);
    (m_hitHandle == 0 ? m_bar1 : m_bar2) = inside ? bar : lastMapped;
  }
  m_lastX = point.x;
  m_lastY = point.y;
  if (m_bar1 != m_bar2) Fit();
  return true;
}

bool CRaffLine::PasteAt(CChartPoint point) {
  if (!m_pView) return false;
  Place();
  bool fromInside = false;
  bool toInside = false;
  const int32_t from = BarUnder(m_x1, fromInside);
  const int32_t to = BarUnder(point.x, toInside);
  const int32_t shift = to - from;
  const int32_t lastMapped = m_pView->GetLastMappedBar();
  const auto fits = [&](int32_t bar) { return bar + shift >= 0 && bar + shift <= lastMapped; };
  // When either bar would leave the mapped range, the pasted channel stays on its original bars.
  if (fromInside && toInside && shift != 0 && fits(m_bar1) && fits(m_bar2)) {
    m_bar1 += shift;
    m_bar2 += shift;
  }
  m_x2 += point.x - m_x1, m_y2 += point.y - m_y1;
  m_x1 = point.x, m_y1 = point.y;
  return EndMove(point);
}

bool CRaffLine::EndMove(CChartPoint point) {
  // The release point counts as one last step, but only if a drag began; a mere click moves
  // nothing.
  if (m_tracking) Track(point);
  m_tracking = false;
  m_movePending = false;
  m_hitHandle = -1;
  if (m_bar2 < m_bar1) std::swap(m_bar1, m_bar2);
  KeysFromBars();
  // False means no channel is left, as when both ends were dragged onto one bar.
  return m_bar1 != m_bar2 && Fit();
}

void CRaffLine::Store(CArchive& ar) const {
  CCVLine::Store(ar);
  // The channel's own fields follow the base record, and Load reads them in the same order.
  ar.WriteDouble(m_distance);
  ar.WriteInt(m_extendRight);
}

bool CRaffLine::Load(CArchive& ar) {
  try {
    if (!ReadBase(ar)) return false;
    // ReadBase has already replaced the anchors, so a false from here on leaves the tool half
    // loaded. Nothing is fitted on loading: intercept and slope came with the base record as its
    // two prices.
    const double distance = ar.ReadDouble();
    const int32_t extend = ar.ReadInt();
    if (!IsUsable(distance)) return false;
    m_distance = std::fabs(distance);
    m_extendRight = extend ? 1 : 0;
    // A stored channel whose bars are equal has no line to draw.
    m_hasChannel = m_bar1 != m_bar2;
    return true;
  } catch (const CArchiveException&) {
    return false;
  }
}

// ---- Gann tools ----

std::vector<CChartPoint> CGannLine::CreationFigure(const CChartRect& plot) const {
  std::vector<CChartPoint> pairs;
  const CChartPoint a{m_x1, m_y1};
  // The distance across is also used as the rise, so the basic line is drawn at 45 degrees on the
  // screen.
  const int32_t run = m_x2 - m_x1;
  if (m_kind == 1 || m_kind == 2) pairs.insert(pairs.end(), {a, {m_x2, m_y1 - run}});
  if (m_kind == 2) {
    for (double angle : {7.5, 15.0, 18.75, 26.25, 63.75, 71.25, 75.0, 82.5}) {
      // The other rays are screen angles too: with a run of 100 pixels, 75 degrees rises 373. The
      // clamp keeps the value within what the integer cast can hold.
      const double rise = std::tan(angle * 3.14159265358979323846 / 180.0) * run;
      pairs.insert(pairs.end(), {a, {m_x2, m_y1 - static_cast<int32_t>(std::clamp(rise, -1e9, 1e9))}});
    }
  }
  if (m_kind == 3) {
    const int32_t h = static_cast<int32_t>(m_pView->GetBarSpacing() * m_box);
    // A box of 0 pixels has no grid (it would never step across the plot).
    if (h <= 0) return pairs;
    // The lines run at 45 degrees, so one that crosses the plot can meet the anchor's row well
    // outside it. The search is widened by this much on both sides, and the extra step at each end
    // makes up for the rounding of the division.
    const int32_t width = plot.Width() + plot.Height();
    const int32_t first = (plot.left - width - m_x1) / h - 1;
    const int32_t last = (plot.right + width - m_x1) / h + 1;
    int count = 0;
    for (int32_t k = first; k <= last && count < kMaxGridLines; ++k, ++count) {
      const CChartPoint through{m_x1 + k * h, m_y1};
      for (int sign : {1, -1}) {
        CChartPoint p{plot.left, through.y + sign * (plot.left - through.x)};
        CChartPoint q{plot.right, through.y + sign * (plot.right - through.x)};
        if (ClipToPlot(p, q, plot)) pairs.insert(pairs.end(), {p, q});
      }
    }
  }
  return pairs;
}

std::vector<CChartPoint> CGannLine::PlacedFigure(const CChartRect& plot) const {
  std::vector<CChartPoint> pairs;
  const CChartPoint a{m_x1, m_y1};
  const CChartPoint b{m_x2, m_y2};
  const IChartToolView& v = *m_pView;
  switch (m_kind) {
    case 1:
      // Both anchors are on one bar, so the line is vertical, and the prices decide whether it
      // runs up or down.
      if (m_box == 0) {
        pairs.insert(pairs.end(), {a, {a.x, m_price2 >= m_price1 ? plot.top : plot.bottom}});
      } else {
        pairs.insert(pairs.end(), {a, RayEnd(a, b, m_box > 0 ? plot.right : plot.left, plot)});
      }
      break;
    case 2: {
      const int32_t edge = m_box >= 1 ? plot.right : plot.left;
      // The first ray goes through the second anchor. The next four aim 2, 3, 4 and 8 times as far
      // in time at the same height; the four after them aim at the same multiples of the price
      // step at the second anchor's column. With a box of 10 bars at 5 pixels, the double in time
      // lies 100 pixels from the start.
      std::vector<CChartPoint> targets = {b};
      const double w = m_box * v.GetBarSpacing();
      for (int k : {2, 3, 4, 8}) targets.push_back({static_cast<int32_t>(std::clamp(m_x1 + k * w, -1e9, 1e9)), m_y2});
      for (int k : {2, 3, 4, 8}) {
        int32_t y = 0;
        // Multiples go through the scale instead of being scaled in pixels, so the rays follow a
        // scale that is not linear. A price with no pixel loses its ray.
        if (v.ValueToY(m_pane, m_price1 + k * (m_price2 - m_price1), y)) targets.push_back({m_x2, y});
      }
      for (const CChartPoint& t : targets)
        if (!(t == a)) pairs.insert(pairs.end(), {a, RayEnd(a, t, edge, plot)});
      break;
    }
    default: {
      const int32_t step = std::abs(m_y2 - m_y1);
      // The step is a divisor below, and anchors in one column give no slope, so such a grid stays
      // empty.
      if (step == 0 || (m_price2 - m_price1) * m_box == 0 || m_x1 == m_x2) break;
      // Lines parallel to the anchor's 1x1 line and to its mirror image,
      // `step` pixels apart, across the plot.
      for (int sign : {1, -1}) {
        // Reflects the second anchor about the first one's row: with rows 100 and 80 the mirror
        // lies at 120.
        const CChartPoint mirror{m_x2, sign > 0 ? m_y2 : 2 * m_y1 - m_y2};
        const int32_t yl = charttools::LineYAt(a, mirror, plot.left);
        const int32_t yr = charttools::LineYAt(a, mirror, plot.right);
        // For a plot from 0 to 200, ends at 50 and 250 and a step of 20, k runs from -13 to 8. The
        // extra line at each end covers the rounding, and ClipToPlot drops those that miss the
        // plot.
        const int32_t kFirst = (plot.top - std::max(yl, yr)) / step - 1;
        const int32_t kLast = (plot.bottom - std::min(yl, yr)) / step + 1;
        pairs.reserve(pairs.size() + 2 * static_cast<size_t>(std::clamp(kLast - kFirst + 1, 0, kMaxGridLines)));
        int count = 0;
        for (int32_t k = kFirst; k <= kLast && count < kMaxGridLines; ++k, ++count) {
          CChartPoint p{plot.left, yl + k * step};
          CChartPoint q{plot.right, yr + k * step};
          if (ClipToPlot(p, q, plot)) pairs.insert(pairs.end(), {p, q});
        }
      }
      break;
    }
  }
  return pairs;
}

bool CGannLine::BeginCreate(CChartPoint point) {
  if (!m_pView) return false;
  ApplyDefaultStyle();
  bool inside = false;
  Init(m_pane, BarUnder(point.x, inside));
  const int32_t shown = m_pView->GetLastVisibleBar() - m_pView->GetFirstVisibleBar() + 1;
  // The box starts as an eighth of the bars shown, so 100 bars give 12, and is at least 1.
  m_box = std::max(1, shown / 8);
  // Creation moves only the first anchor; the second column stays at the plot's right edge so that
  // the preview spans the plot.
  m_x2 = PlotRect().right;
  m_x1 = point.x;
  m_y1 = m_y2 = point.y;
  m_creating = true;
  return true;
}

void CGannLine::TrackCreate(CChartPoint point) {
  m_x1 = point.x;
  m_y1 = point.y;
}

int CGannLine::EndCreate(CChartPoint point) {
  TrackCreate(point);
  m_creating = false;
  IChartToolView& v = *m_pView;
  double p1 = 0;
  double p2 = 0;
  v.YToValue(m_y1, m_pane, p1);
  // The second price is read as many pixels above the start as the box is wide, which makes the
  // placed line run at 45 degrees at the present scale.
  v.YToValue(m_y1 - static_cast<int32_t>(v.GetBarSpacing() * m_box), m_pane, p2);
  bool inside = false;
  m_bar1 = BarUnder(m_x1, inside);
  m_bar2 = m_bar1 + m_box;
  m_price1 = IsUsable(p1) ? p1 : 0.0;
  m_price2 = IsUsable(p2) ? p2 : 0.0;
  KeysFromBars();
  return 1;
}

bool CGannLine::Draw(CChartDC& dc, bool selected) {
  ClearRegions();
  if (!Place()) return false;
  CChartRect plot = PlotRect();
  if (dc.IsPrinting()) plot = m_pView->ScaleRect(plot);
  dc.Save();
  dc.ClipRect(plot);
  charttools::SelectToolPen(dc, m_color, m_style, m_width);
  // The fan is placed anew each time, since its rays also depend on the bar spacing and the scale,
  // which CGannPlacing does not hold.
  if (m_kind == 2) {
    const std::vector<CChartPoint> pairs = PlacedFigure(plot);
    DrawPairs(dc, pairs);
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) AddBand(m_region, pairs[i], pairs[i + 1]);
  } else {
    thread_local CGannPlacedFigures figures;
    const CGannPlacing placing{m_kind, m_box, {m_x1, m_y1}, {m_x2, m_y2}, plot, m_price1, m_price2};
    const CGannPlaced* placed = figures.Find(placing);
    if (!placed) {
      CGannPlaced fresh{placing, PlacedFigure(plot), {}};
      auto region = std::make_shared<CChartRegion>();
      // Two points make a line and its band has four corners, so there are half as many bands as
      // points and twice as many corners.
      region->Reserve(fresh.pairs.size() / 2, fresh.pairs.size() * 2);  // a band of four corners a line
      for (size_t i = 0; i + 1 < fresh.pairs.size(); i += 2) AddBand(*region, fresh.pairs[i], fresh.pairs[i + 1]);
      fresh.region = std::move(region);
      placed = &figures.Add(std::move(fresh));
    }
    DrawPairs(dc, placed->pairs);
    // The region is shared, so the tool keeps it for hit tests even after the figure has been
    // dropped from the store.
    m_placedRegion = placed->region;
  }
  dc.Restore();
  if (selected) DrawHandles(dc, 1);
  return true;
}

void CGannLine::DrawRubberBand(CChartDC& dc) const {
  if (!m_pView) return;
  const CChartRect plot = PlotRect();
  dc.Save();
  dc.ClipRect(plot);
  dc.SetPen(m_pView->GetBackColor() ^ 0xFFFFFFu, 1, EChartPenStyle::kSolid);
  // While creating, only the pixel start and the box are known, so the preview has its own figure;
  // a drag afterwards shows the placed one.
  DrawPairs(dc, m_creating ? CreationFigure(plot) : PlacedFigure(plot));
  dc.Restore();
}

bool CGannLine::Track(CChartPoint point) {
  if (m_movePending) {
    if (std::abs(point.x - m_lastX) < 5 && std::abs(point.y - m_lastY) < 5) return false;
    m_movePending = false;
    m_tracking = true;
  }
  IChartToolView& v = *m_pView;
  bool inside = false;
  // Only the second handle reshapes the tool; the first handle and the body move it as a whole.
  if (m_hitHandle == 1) {
    m_x2 = point.x;
    m_y2 = point.y;
    m_bar2 = BarUnder(m_x2, inside);
    // May become negative, which turns the line or fan towards the left edge.
    m_box = m_bar2 - m_bar1;
    double p2 = m_price2;
    // A row with no usable price leaves the former price in place.
    if (v.YToValue(m_y2, m_pane, p2) && IsUsable(p2)) m_price2 = p2;
  } else {
    ShiftBy(point.x - m_lastX, point.y - m_lastY);
  }
  m_lastX = point.x;
  m_lastY = point.y;
  return true;
}

// Moves the pixel anchors and reads bars and prices back from them, so the pixels must be up to
// date beforehand. A price that cannot be read keeps its old value.
void CGannLine::ShiftBy(int32_t dx, int32_t dy) {
  IChartToolView& v = *m_pView;
  m_x1 += dx, m_y1 += dy, m_x2 += dx, m_y2 += dy;
  bool inside = false;
  m_bar1 = BarUnder(m_x1, inside);
  m_bar2 = BarUnder(m_x2, inside);
  double p1 = m_price1;
  if (v.YToValue(m_y1, m_pane, p1) && IsUsable(p1)) m_price1 = p1;
  double p2 = m_price2;
  if (v.YToValue(m_y2, m_pane, p2) && IsUsable(p2)) m_price2 = p2;
}

bool CGannLine::PasteAt(CChartPoint point) {
  if (!m_pView) return false;
  // The shift is measured from the pixel anchors, so they are first worked out for the present
  // scale.
  Place();
  ShiftBy(point.x - m_x1, point.y - m_y1);
  return EndMove(point);
}

bool CGannLine::EndMove(CChartPoint point) {
  if (m_tracking) Track(point);
  m_tracking = false;
  m_movePending = false;
  m_hitHandle = -1;
  KeysFromBars();
  // A grid without a price step or a box would draw nothing and is reported as false; the line and
  // the fan are accepted as they are.
  return !(m_kind == 3 && (m_price2 - m_price1) * m_box == 0);
}

void CGannLine::Store(CArchive& ar) const {
  CCVLine::Store(ar);
  // The box follows the base record and is read back after it in Load.
  ar.WriteInt(m_box);
}

bool CGannLine::Load(CArchive& ar) {
  try {
    if (!ReadBase(ar)) return false;
    m_box = ar.ReadInt();
    return true;
  } catch (const CArchiveException&) {
    return false;
  }
}
