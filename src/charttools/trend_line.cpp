/*
 * Draws, creates, moves and hit-tests one figure, whose m_kind, 1 to 8, picks the branch in the
 * methods below. The figure is held twice: as bars, time keys and prices, and as pixel points in
 * m_pt. Place turns the first into the second before Draw paints and rebuilds the hit region.
 * Creating (BeginCreate, TrackCreate, EndCreate) and dragging (Press, Track, EndMove) work on the
 * pixels, and their last step turns these back into anchors, pulled to nearby bar prices. Reanchor
 * finds the bars again by their time keys.
 */
#include "charttools/trend_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chart/chart_element.h"
#include "chart/chart_format.h"
#include "chart/chart_tool_view.h"
#include "chart/chart_view_tools.h"
#include "chart/chart_view_types.h"
#include "charttools/tool_geometry.h"
#include "settings/app_settings.h"

using charttools::AddBand;
using charttools::HandleSquare;
using charttools::InvertHandle;
using charttools::LineYAt;

namespace {

// The settings entry of each kind's look (kinds 1 and 2 share the trend's).
constexpr std::array<int, 9> kStyleOfKind = {kToolTrend,     kToolTrend,      kToolTrend,
                                             kToolVertical,  kToolHorizontal, kToolEllipse,
                                             kToolRectangle, kToolTriangle,   kToolPitchfork};

// The index of the kind's entry in the shape fills, or -1 for a kind without a fill, which
// ApplyDefaultStyle then skips.
int FillOfKind(int kind) {
  switch (kind) {
    case 5: return kShapeEllipse;
    case 6: return kShapeRectangle;
    case 7: return kShapeTriangle;
    default: return -1;
  }
}

// The pane kind decides what the magnets pull to: the close on a line pane, the high or low on a
// bar pane, nothing on another.
bool IsLinePane(int kind) { return kind == kPaneLine || kind == kPaneRelative; }
bool IsBarPane(int kind) { return kind == kPaneLineBar || kind == kPaneCandle; }

// "%.4f" without trailing zeros.
std::string PriceLabel(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The loop stops at the decimal point, so zeros before it survive: 100.0000 becomes "100." and
  // then "100", and 12.5000 becomes "12.5".
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Marks a placed point of a three-point figure that is not complete yet.
void Cross(CChartDC& dc, CChartPoint p) {
  dc.DrawLine(p.x - 5, p.y - 5, p.x + 5, p.y + 5);
  dc.DrawLine(p.x + 5, p.y - 5, p.x - 5, p.y + 5);
}

CChartRect BoxOf(CChartPoint a, CChartPoint b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

// ---- style ----

void CTrendLine::SetPaneAndKey(int16_t pane, const CTimeKey& key) {
  // Also resets the look to the stored defaults, so a look copied from another line must be set
  // after this call, as BeginCreate does.
  m_pane = pane;
  m_firstKey = key;
  ApplyDefaultStyle();
}

void CTrendLine::ApplyDefaultStyle() {
  CAppSettings& s = AppSettings();
  // m_kind indexes a table of nine entries and must be set, within 0 to 8, before the style is
  // loaded.
  const DrawingToolStyle& style = s.m_drawingTools[static_cast<size_t>(kStyleOfKind[static_cast<size_t>(m_kind)])];
  m_color = static_cast<int32_t>(style.dwColor);
  m_style = style.nStyle;
  m_width = style.nWidth;
  if (m_kind <= 2) m_extendRight = s.m_bExtendTrend;
  if (m_kind == 4) m_drawValue = s.m_bHorizontalDrawValue;
  if (const int fill = FillOfKind(m_kind); fill >= 0) {
    m_fill = static_cast<int32_t>(s.m_shapeFills[static_cast<size_t>(fill)].bFill);
    m_fillColor = static_cast<int32_t>(s.m_shapeFills[static_cast<size_t>(fill)].dwColor);
  }
  if (m_color >= 28 || m_color < 0) {
    // A stored colour outside the palette is repaired where it is kept.
    m_color = 23;
    for (int id : {kToolTrend, kToolVertical, kToolHorizontal, kToolEllipse, kToolTriangle})
      s.m_drawingTools[static_cast<size_t>(id)].dwColor = 23;
    s.SaveDrawingToolStyles();
  }
}

// Carries over what a two-point line needs. The kind, the middle anchor and the third point and
// price are left out, so the caller sets m_kind itself.
void CTrendLine::CopyLine(const CTrendLine& o) {
  m_color = o.m_color;
  m_style = o.m_style;
  m_width = o.m_width;
  m_price[0] = o.m_price[0];
  m_price[1] = o.m_price[1];
  m_fill = o.m_fill;
  m_fillColor = o.m_fillColor;
  m_pt[0] = o.m_pt[0];
  m_pt[1] = o.m_pt[1];
  m_pane = o.m_pane;
  m_pView = o.m_pView;
  m_extendRight = o.m_extendRight;
  m_firstKey = o.m_firstKey;
  m_lastKey = o.m_lastKey;
  m_firstBar = o.m_firstBar;
  m_lastBar = o.m_lastBar;
  m_hidden = o.m_hidden;
}

void CTrendLine::SetAnchor(int i, int32_t bar, const CTimeKey& key, double price) {
  if (i < 0 || i > 2) return;
  // A price that is not finite is stored as 0, which Place takes as unset for the two-point
  // figures.
  const double value = charttools::IsUsable(price) ? price : 0.0;
  m_price[static_cast<size_t>(i)] = value;
  // Two-point kinds keep their second anchor in the last bar; three-point
  // kinds keep the middle one there.
  const bool three = m_kind >= 7;
  if (i == 0) {
    m_firstBar = bar;
    m_firstKey = key;
  } else if (i == 1 && three) {
    m_middleBar = bar;
    m_middleKey = key;
  } else {
    m_lastBar = bar;
    m_lastKey = key;
  }
}

// ---- helpers on the view ----

bool CTrendLine::InSeries(int32_t bar) const {
  // True when the main series exists and the bar has a position on the chart; the magnets ask this
  // before they read a bar's prices.
  const CPriceSeries* main = m_pView ? m_pView->GetSeries(0) : nullptr;
  return main && bar >= 0 && bar < m_pView->GetPositionCount();
}

// Gives bar 0 when there is no view.
int32_t CTrendLine::BarAt(int32_t x) const {
  int32_t bar = 0;
  if (m_pView) m_pView->XToBar(x, bar);
  return bar;
}

double CTrendLine::ValueAt(int32_t y) const {
  double value = 0;
  if (m_pView) m_pView->YToValue(y, m_pane, value);
  return charttools::IsUsable(value) ? value : 0.0;
}

// ---- placing and drawing ----

bool CTrendLine::Place() {
  // Fills m_pt from the stored anchors. False means that a price could not be mapped, or that
  // there is no view, and PlaceAndDraw then paints nothing.
  if (!m_pView) return false;
  IChartToolView& v = *m_pView;
  auto y = [&](double price, int32_t& out) { return v.ValueToY(m_pane, price, out); };
  switch (m_kind) {
    case 3: {
      v.BarToX(m_pane, m_firstBar, m_pt[0].x);
      m_pt[1].x = m_pt[0].x;
      // A vertical line runs through all panes, from the top of the first to the bottom of the
      // last. The maximum keeps the index at 0 when the view has no pane.
      m_pt[0].y = v.GetPaneRect(0).top;
      m_pt[1].y = v.GetPaneRect(std::max(0, v.GetPaneCount() - 1)).bottom;
      return true;
    }
    case 4: {
      if (const CChart* chart = v.GetPaneChart(m_pane)) {
        m_pt[0].x = chart->GetFirstBarX();
        m_pt[1].x = chart->GetPlotRect().right;
      }
      int32_t yy = 0;
      // When the price cannot be mapped, the line keeps its former height and still counts as
      // placed.
      if (y(m_price[0], yy)) m_pt[0].y = m_pt[1].y = yy;
      return true;
    }
    case 7:
    case 8: {
      // Until the third click the figure has only pixel points, with no bars or prices behind
      // them, so there is nothing to convert.
      if (!(m_kind == 7 ? m_triangleComplete : m_pitchforkComplete)) return true;
      v.BarToX(m_pane, m_firstBar, m_pt[0].x);
      v.BarToX(m_pane, m_middleBar, m_pt[1].x);
      v.BarToX(m_pane, m_lastBar, m_pt[2].x);
      return y(m_price[0], m_pt[0].y) && y(m_price[1], m_pt[1].y) && y(m_price[2], m_pt[2].y);
    }
    default: {
      v.BarToX(m_pane, m_firstBar, m_pt[0].x);
      // A price of 0 or less, or a last bar of 0, counts as not set: that coordinate keeps the
      // pixel it has.
      if (m_price[0] > 0 && !y(m_price[0], m_pt[0].y)) return false;
      if (m_lastBar > 0) v.BarToX(m_pane, m_lastBar, m_pt[1].x);
      if (m_price[1] > 0 && !y(m_price[1], m_pt[1].y)) return false;
      return true;
    }
  }
}

bool CTrendLine::PlaceAndDraw(CChartDC& dc, bool selected) {
  // A figure hidden by Reanchor counts as drawn, so the caller sees no failure.
  if (m_hidden) return true;
  return Place() && Draw(dc, selected);
}

bool CTrendLine::Draw(CChartDC& dc, bool selected) {
  if (!m_pView) return false;
  CChartRect plot = m_pView->GetPanePlotRect(m_pane);
  // The ends are stretched in m_pt for painting only, and both are put back after DrawFigure.
  const CChartPoint saved0 = m_pt[0];
  const CChartPoint saved1 = m_pt[1];
  if (m_extendRight && m_kind <= 2) {
    // A parallel line (kind 2) is stretched to the left edge too, a trend line only to the right.
    if (m_kind == 2 && m_pt[0].x > plot.left) {
      if (m_pt[0].x == m_pt[1].x) {
        m_pt[0].y = plot.top;
      } else {
        m_pt[0] = {plot.left, LineYAt(saved0, saved1, plot.left)};
      }
    }
    if (m_pt[1].x < plot.right) {
      if (saved0.x == saved1.x) {
        m_pt[1].y = plot.bottom;
      } else {
        // Computed from the saved points, as m_pt[0] may already be stretched. A line from
        // (100,200) to (200,150) with the right edge at 400 ends at (400,50), since 200 - 50 * 300
        // / 100 = 50.
        m_pt[1] = {plot.right, LineYAt(saved0, saved1, plot.right)};
      }
    }
  }
  if (dc.IsPrinting()) plot = m_pView->ScaleRect(plot);
  dc.Save();
  // A vertical line crosses every pane, so clipping to the plot of its own pane would cut it off.
  if (m_kind != 3) dc.ClipRect(plot);
  charttools::SelectToolPen(dc, m_color, m_style, m_width);
  DrawFigure(dc, true, plot);
  dc.Restore();
  // The points go back only now: BuildRegion has used the stretched ends, so the whole visible
  // line can be hit, while the handles below belong on the real anchors.
  m_pt[0] = saved0;
  m_pt[1] = saved1;
  if (selected) {
    DrawHandles(dc, 1);
  } else {
    // Without stored handle squares HitTestHandles finds no end of a trend line, so an unselected
    // line can only be moved whole.
    m_handleRegions = {};
    m_handlesSet = false;
  }
  return true;
}

void CTrendLine::DrawFigure(CChartDC& dc, bool finished, const CChartRect& plot) {
  // Must come before the drawing, as DrawPitchfork adds its bands to the region while it draws.
  if (finished) m_region.Clear();
  const CChartPoint p1 = m_pt[0];
  const CChartPoint p2 = m_pt[1];
  const CChartPoint p3 = m_pt[2];
  auto fillBrush = [&] {
    if (finished && m_fill) {
      // ToolColor may repair the index, so it works on a copy that is then written back.
      int32_t index = m_fillColor;
      dc.SetBrush(charttools::ToolColor(index));
      m_fillColor = index;
    } else {
      dc.SetNullBrush();
    }
  };
  switch (m_kind) {
    case 5:
      fillBrush();
      dc.Ellipse(BoxOf(p1, p2));
      break;
    case 6: {
      fillBrush();
      const CChartRect box = BoxOf(p1, p2);
      dc.Rectangle({box.left, box.top, box.right + 1, box.bottom + 1});
      break;
    }
    case 7:
      if (!m_triangleComplete) {
        // BeginCreate zeroes the points at the first click, so an x of 0 marks a point not placed
        // yet.
        for (const CChartPoint& p : m_pt)
          if (p.x > 0) Cross(dc, p);
        break;
      }
      if (finished && m_fill) {
        fillBrush();
        dc.Polygon(m_pt.data(), 3);
      } else {
        // An unfilled triangle is an open line through four points, the last equal to the first to
        // close it.
        const CChartPoint loop[4] = {p1, p2, p3, p1};
        dc.Polyline(loop, 4);
      }
      break;
    case 8:
      if (!m_pitchforkComplete) {
        for (const CChartPoint& p : m_pt)
          if (p.x > 0) Cross(dc, p);
        break;
      }
      DrawPitchfork(dc, plot);
      break;
    case 4:
      dc.DrawLine(p1.x, p1.y, p2.x, p2.y);
      if (finished && m_drawValue) {
        // The repaired index need not be written back here: SelectToolPen has already checked
        // m_color in Draw.
        int32_t index = m_color;
        dc.SetTextColor(charttools::ToolColor(index));
        dc.SetTransparentText();
        // The text is anchored at its lower right corner, so the label ends 2 pixels left of the
        // line's right end and sits 2 pixels above it, whatever its length.
        dc.SetTextAlign(kTextRight | kTextBottom);
        dc.TextOut(p2.x - 2, p2.y - 2, PriceLabel(m_price[0]));
        dc.SetTextAlign(kTextLeft | kTextTop);
      }
      break;
    default: dc.DrawLine(p1.x, p1.y, p2.x, p2.y); break;
  }
  if (finished) BuildRegion(plot);
}

void CTrendLine::BuildRegion(const CChartRect& plot) {
  const CChartPoint p1 = m_pt[0];
  const CChartPoint p2 = m_pt[1];
  const CChartPoint p3 = m_pt[2];
  switch (m_kind) {
    case 5: {
      const CChartRect box = BoxOf(p1, p2);
      // Only the outline can be hit: an ellipse 3 pixels larger on each side, minus one 3 pixels
      // smaller.
      m_region.Add(charttools::EllipsePolygon({box.left - 3, box.top - 3, box.right + 3, box.bottom + 3}));
      // A box of 6 pixels or less has no room for the inner ellipse, which would be empty or
      // turned inside out, so the small figure can be hit all over.
      if (box.Width() > 6 && box.Height() > 6)
        m_region.Subtract(charttools::EllipsePolygon({box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}));
      break;
    }
    case 6:
      // Four bands along the sides, so the inside does not react to the pointer even when the
      // rectangle is filled.
      AddBand(m_region, {p1.x, p1.y}, {p2.x, p1.y});
      AddBand(m_region, {p2.x, p1.y}, {p2.x, p2.y});
      AddBand(m_region, {p2.x, p2.y}, {p1.x, p2.y});
      AddBand(m_region, {p1.x, p2.y}, {p1.x, p1.y});
      break;
    case 7:
      if (!m_triangleComplete) break;
      AddBand(m_region, p1, p2);
      AddBand(m_region, p2, p3);
      AddBand(m_region, p3, p1);
      break;
    case 8: {
      if (!m_pitchforkComplete) break;
      // Built by DrawPitchfork along the lines it draws.
      (void)plot;
      break;
    }
    default: AddBand(m_region, p1, p2); break;
  }
}

void CTrendLine::DrawPitchfork(CChartDC& dc, const CChartRect& plot) {
  const CChartPoint p1 = m_pt[0];
  // The middle between points 2 and 3, halves rounded up: x of 10 and 13 give 12. The line from
  // point 1 through it is the median, which sets the direction of all three lines.
  const CChartPoint m{static_cast<int32_t>((m_pt[1].x + m_pt[2].x + 1) * 0.5),
                      static_cast<int32_t>((m_pt[1].y + m_pt[2].y + 1) * 0.5)};
  if (m.x != p1.x) {
    const double k = static_cast<double>(p1.y - m.y) / static_cast<double>(p1.x - m.x);
    // The lines run away from point 1 on the side where the middle lies.
    const int32_t e = m.x > p1.x ? plot.right : plot.left;
    for (const CChartPoint& p : m_pt) {
      // Each point gets its own line y = k * x + c with the median's slope, so the three are
      // parallel.
      const double c = p.y - k * p.x;
      CChartPoint end{e, static_cast<int32_t>(std::clamp(k * e + c + 0.5, -1e9, 1e9))};
      if (end.y < plot.top || end.y > plot.bottom) {
        const int32_t edge = end.y < plot.top ? plot.top : plot.bottom;
        // A line that leaves through the top or bottom is cut there instead. With points
        // (100,100), (200,40), (200,80) and the right edge at 400, k is -0.4 and c is 140 for
        // point 1; y at the edge would be -19, so with the top at 0 the line ends at (350,0).
        end = {static_cast<int32_t>(std::clamp((edge - c) / k + 0.5, -1e9, 1e9)), edge};
      }
      dc.DrawLine(p.x, p.y, end.x, end.y);
      AddBand(m_region, p, end);
    }
    return;
  }
  if (m.y != p1.y) {
    // A vertical median has no slope to compute with. Pixel y grows downwards, so a point 1 above
    // the middle sends the lines to the bottom edge.
    const int32_t edge = p1.y < m.y ? plot.bottom : plot.top;
    for (const CChartPoint& p : m_pt) {
      dc.DrawLine(p.x, p.y, p.x, edge);
      AddBand(m_region, p, {p.x, edge});
    }
    return;
  }
  // No median: the three points alone.
  for (const CChartPoint& p : m_pt) {
    dc.DrawLine(p.x, p.y, p.x + 1, p.y);
    // With no line to follow, the handle squares give the pointer something to hit.
    const CChartRect sq = HandleSquare(p);
    m_region.Add(
        std::vector<CChartPoint>{{sq.left, sq.top}, {sq.right, sq.top}, {sq.right, sq.bottom}, {sq.left, sq.bottom}});
  }
}

void CTrendLine::DrawHandles(CChartDC& dc, int set) {
  m_handleRegions = {};
  m_handlesSet = false;
  switch (m_kind) {
    case 1:
    case 2:
      InvertHandle(dc, m_pt[0]);
      InvertHandle(dc, m_pt[1]);
      if (set) {
        // The squares are kept for the hit test of a trend line; the kinds from 3 up store none.
        m_handleRegions = {HandleSquare(m_pt[0]), HandleSquare(m_pt[1])};
        m_handlesSet = true;
      }
      break;
    case 3:
    // A vertical or horizontal line gets a single mark at its middle; it has no end to drag.
    case 4: InvertHandle(dc, {(m_pt[0].x + m_pt[1].x) / 2, (m_pt[0].y + m_pt[1].y) / 2}); break;
    case 5:
    case 6:
      // Drawn in this order; the hit test takes (x2, y1) as handle 1.
      for (CChartPoint p : {m_pt[0], m_pt[1], CChartPoint{m_pt[1].x, m_pt[0].y}, CChartPoint{m_pt[0].x, m_pt[1].y}})
        InvertHandle(dc, p);
      break;
    default:
      for (const CChartPoint& p : m_pt) InvertHandle(dc, p);
      break;
  }
}

// Leaves the handle's index in m_hitHandle, where BeginMove, Track and EndMove read it; -1 means
// that the figure moves as a whole.
int CTrendLine::HitTestHandles(CChartPoint point) {
  m_hitHandle = -1;
  switch (m_kind) {
    case 1:
      if (!m_handlesSet) break;
      for (int i = 0; i < 2; ++i) {
        const CChartRect& r = m_handleRegions[static_cast<size_t>(i)];
        if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom) {
          m_hitHandle = i;
          break;
        }
      }
      break;
    case 5:
    case 6: {
      // Numbered around the box: 0 is (x1,y1), 1 is (x2,y1), 2 is (x2,y2) and 3 is (x1,y2). Track
      // relies on this numbering to know which coordinates a corner changes.
      const CChartPoint corners[4] = {m_pt[0], {m_pt[1].x, m_pt[0].y}, m_pt[1], {m_pt[0].x, m_pt[1].y}};
      for (int i = 0; i < 4 && m_hitHandle < 0; ++i)
        if (std::abs(point.x - corners[i].x) <= 3 && std::abs(point.y - corners[i].y) <= 3) m_hitHandle = i;
      break;
    }
    case 7:
    case 8:
      // Three-point figures are tested against their points directly, within 3 pixels, and need no
      // stored squares.
      for (int i = 0; i < 3 && m_hitHandle < 0; ++i) {
        const CChartPoint c = m_pt[static_cast<size_t>(i)];
        if (std::abs(point.x - c.x) <= 3 && std::abs(point.y - c.y) <= 3) m_hitHandle = i;
      }
      break;
    default: break;
  }
  return m_hitHandle;
}

void CTrendLine::DrawRubberBand(CChartDC& dc) const {
  if (!m_pView) return;
  // A 1-pixel pen that shows on either background.
  dc.Save();
  dc.SetPen(m_pView->GetBackColor() ^ 0xFFFFFFu, 1, EChartPenStyle::kSolid);
  dc.SetNullBrush();
  // While dragging, the figure stays inside its pane; vertical and horizontal lines are not
  // clipped.
  if (m_dragging && m_kind != 3 && m_kind != 4) dc.ClipRect(m_pView->GetPanePlotRect(m_pane));
  const CChartPoint p1 = m_pt[0];
  const CChartPoint p2 = m_pt[1];
  switch (m_kind) {
    case 5: dc.Ellipse(BoxOf(p1, p2)); break;
    case 6: {
      const CChartRect box = BoxOf(p1, p2);
      dc.Rectangle({box.left, box.top, box.right + 1, box.bottom + 1});
      break;
    }
    case 7:
    case 8: {
      const bool complete = m_kind == 7 ? m_triangleComplete : m_pitchforkComplete;
      if (!complete) {
        // m_clicks is the index of the last point placed, so after the second click, when it is 1,
        // two crosses appear.
        for (int i = 0; i <= m_clicks && i < 3; ++i) Cross(dc, m_pt[static_cast<size_t>(i)]);
        break;
      }
      if (m_kind == 8) {
        // DrawPitchfork adds to the hit region of the object it runs on. A temporary takes those
        // bands, so the rubber band leaves the real region alone and the method can stay const.
        CTrendLine copy;
        copy.m_pt = m_pt;
        copy.DrawPitchfork(dc, m_pView->GetPanePlotRect(m_pane));
        break;
      }
      const CChartPoint loop[4] = {m_pt[0], m_pt[1], m_pt[2], m_pt[0]};
      dc.Polyline(loop, 4);
      break;
    }
    default: dc.DrawLine(p1.x, p1.y, p2.x, p2.y); break;
  }
  dc.Restore();
}

// ---- creation ----

bool CTrendLine::BeginCreate(CChartPoint point) {
  if (!m_pView) return false;
  IChartToolView& v = *m_pView;
  // m_clicks is -1 while no three-point figure is under way. The first click sets it to 0, the
  // next two raise it to 2, which completes the figure; EndCreate must then run to set it back to
  // -1 before another click.
  if (m_kind >= 7 && m_clicks >= 0) {
    // The next click of a three-point figure.
    ++m_clicks;
    m_pt[static_cast<size_t>(m_clicks)] = point;
    if (m_clicks == 2) (m_kind == 7 ? m_triangleComplete : m_pitchforkComplete) = 1;
    return true;
  }
  // Loads the default look as well, so it has to precede the copy of another line's look below.
  SetPaneAndKey(m_pane, v.GetBarTime(BarAt(point.x)));
  m_firstBar = BarAt(point.x);
  switch (m_kind) {
    case 2: {
      // A copy of the pane's newest line, centred on the pointer.
      const CChartToolList& lines = v.GetDrawingTools().trendLines[static_cast<size_t>(m_pane)];
      const auto* source = lines.empty() ? nullptr : dynamic_cast<const CTrendLine*>(lines.back().get());
      // Only a line of the trend or parallel kind can be the model; an empty pane or another
      // figure as the newest refuses the creation.
      if (!source || source->m_kind >= 3) return false;
      // The model is const, so a copy of it is placed: that gives its pixels for the present scale
      // from its bars and prices.
      CTrendLine placed(m_pView);
      placed.m_kind = source->m_kind;
      placed.CopyLine(*source);
      if (!placed.Place()) return false;
      CopyLine(placed);
      m_kind = 2;
      Recentre(point);
      return true;
    }
    case 3:
      m_pt[0] = {point.x, v.GetPaneRect(0).top};
      m_pt[1] = {point.x, v.GetPaneRect(std::max(0, v.GetPaneCount() - 1)).bottom};
      return true;
    case 4: {
      const CChart* chart = v.GetPaneChart(m_pane);
      // Without a chart both ends fall on the pointer's x.
      m_pt[0] = {chart ? chart->GetFirstBarX() : point.x, point.y};
      m_pt[1] = {chart ? chart->GetPlotRect().right : point.x, point.y};
      return true;
    }
    case 7:
    case 8:
      m_clicks = 0;
      m_pt = {};
      m_pt[0] = point;
      return true;
    default:
      m_pt[0] = m_pt[1] = point;
      m_price[0] = ValueAt(point.y);
      return true;
  }
}

void CTrendLine::Recentre(CChartPoint pointer) {
  const CChartPoint offset{m_pt[1].x - m_pt[0].x, m_pt[1].y - m_pt[0].y};
  // Puts the middle of the line on the pointer. Ends (100,200) and (200,150) with the pointer at
  // (300,100) become (250,125) and (350,75).
  m_pt[0] = {pointer.x + (m_pt[0].x - m_pt[1].x) / 2, pointer.y + (m_pt[0].y - m_pt[1].y) / 2};
  // The second end follows from the full offset, not from a second halving, so an odd length does
  // not lose a pixel on each move.
  m_pt[1] = {m_pt[0].x + offset.x, m_pt[0].y + offset.y};
}

void CTrendLine::TrackCreate(CChartPoint point) {
  switch (m_kind) {
    case 2: Recentre(point); break;
    case 3: m_pt[0].x = m_pt[1].x = point.x; break;
    case 4: m_pt[0].y = m_pt[1].y = point.y; break;
    case 7:
    // The points of these figures come from clicks alone, so moving the pointer changes none of
    // them.
    case 8: break;
    default: m_pt[1] = point; break;
  }
}

// Returns 1 when the figure is finished, 0 when it is refused, for instance as too small, and -1
// when a three-point figure still waits for clicks.
int CTrendLine::EndCreate(CChartPoint point) {
  if (!m_pView) return 0;
  IChartToolView& v = *m_pView;
  switch (m_kind) {
    case 1:
      m_pt[1] = point;
      m_lastBar = BarAt(point.x);
      m_lastKey = v.GetBarTime(m_lastBar);
      return FinishTwoPoints() ? 1 : 0;
    case 2:
      Recentre(point);
      // The end further left must be point 1, as ParallelBars cuts that one at the first bar.
      if (m_pt[0].x > m_pt[1].x) std::swap(m_pt[0], m_pt[1]);
      ParallelBars();
      return 1;
    case 3:
      m_firstBar = BarAt(point.x);
      m_firstKey = v.GetBarTime(m_firstBar);
      return 1;
    case 4: {
      // SnapLevel may move this y to a bar's price, and both ends then take it so that the line
      // matches its stored price.
      int32_t y = point.y;
      m_price[0] = SnapLevel(point.x, y);
      m_pt[0].y = m_pt[1].y = y;
      return 1;
    }
    case 5:
    case 6:
      m_pt[1] = point;
      m_extendRight = 0;
      // Sorting x and y separately makes point 1 the upper left corner and point 2 the lower
      // right, whichever way the box was drawn.
      if (m_pt[1].x < m_pt[0].x) std::swap(m_pt[0].x, m_pt[1].x);
      if (m_pt[1].y < m_pt[0].y) std::swap(m_pt[0].y, m_pt[1].y);
      // Bars first: SnapTwoPoints looks up its prices at the bars set here.
      SetBarsFromPoints(2);
      SnapTwoPoints();
      return 1;
    default: {
      const bool complete = m_kind == 7 ? m_triangleComplete : m_pitchforkComplete;
      if (!complete) return -1;
      m_clicks = -1;
      m_extendRight = 0;
      if (m_kind == 7) {
        // Three swaps sort the corners by x: 30, 20, 10 becomes 20, 30, 10, then 10, 30, 20, then
        // 10, 20, 30. The pitchfork is not sorted, since its point 1 is where the median starts.
        if (m_pt[0].x > m_pt[1].x) std::swap(m_pt[0], m_pt[1]);
        if (m_pt[0].x > m_pt[2].x) std::swap(m_pt[0], m_pt[2]);
        if (m_pt[1].x > m_pt[2].x) std::swap(m_pt[1], m_pt[2]);
      }
      SetBarsFromPoints(3);
      return 1;
    }
  }
}

// Expects a view. With a count of 3 it sets the prices too; with 2 it sets only bars and keys, and
// the caller must get the prices from SnapTwoPoints or FinishTwoPoints.
void CTrendLine::SetBarsFromPoints(int count) {
  IChartToolView& v = *m_pView;
  m_firstBar = BarAt(m_pt[0].x);
  m_firstKey = v.GetBarTime(m_firstBar);
  if (count == 3) {
    m_middleBar = BarAt(m_pt[1].x);
    m_middleKey = v.GetBarTime(m_middleBar);
    m_lastBar = BarAt(m_pt[2].x);
    m_lastKey = v.GetBarTime(m_lastBar);
    // The price may snap to a bar while the pixel stays; the next Place brings the point to that
    // price.
    m_price[0] = SnapOnePoint(m_firstBar, m_pt[0].y);
    m_price[1] = SnapOnePoint(m_middleBar, m_pt[1].y);
    m_price[2] = SnapOnePoint(m_lastBar, m_pt[2].y);
    return;
  }
  m_lastBar = BarAt(m_pt[1].x);
  m_lastKey = v.GetBarTime(m_lastBar);
}

bool CTrendLine::FinishTwoPoints() {
  IChartToolView& v = *m_pView;
  if (m_kind == 1 && m_pt[1].x < m_pt[0].x) {
    // Bar, key and point change ends together, or a point would be paired with the other end's
    // time. The prices need no swap, as SnapTwoPoints sets both afresh.
    std::swap(m_firstBar, m_lastBar);
    std::swap(m_firstKey, m_lastKey);
    std::swap(m_pt[0], m_pt[1]);
  }
  if (m_kind == 6) {
    if (m_pt[1].x < m_pt[0].x) {
      std::swap(m_firstBar, m_lastBar);
      std::swap(m_firstKey, m_lastKey);
      std::swap(m_pt[0].x, m_pt[1].x);
    }
    // A bar depends on x alone, so swapping the y values leaves bars and keys as they are.
    if (m_pt[1].y < m_pt[0].y) std::swap(m_pt[0].y, m_pt[1].y);
  }
  (void)v;
  SnapTwoPoints();
  // Measured after the snap, which may have moved the points. A figure 9 pixels wide and 9 high is
  // refused; 10 in one direction is enough, provided that the bars or the prices differ.
  const bool bigEnough = std::abs(m_pt[1].y - m_pt[0].y) >= 10 || std::abs(m_pt[1].x - m_pt[0].x) >= 10;
  return bigEnough && (m_firstBar != m_lastBar || m_price[0] != m_price[1]);
}

void CTrendLine::ParallelBars() {
  IChartToolView& v = *m_pView;
  int32_t x0 = 0;
  v.BarToX(m_pane, 0, x0);
  if (m_pt[0].x < x0) {
    // The line is cut at the first bar with its slope kept: (-50,200) to (150,100) with the first
    // bar at x 10 starts at (10,170). A vertical line has no such point and keeps its pixels.
    if (m_pt[0].x != m_pt[1].x) m_pt[0] = {x0, LineYAt(m_pt[1], m_pt[0], x0)};
    m_firstBar = 0;
  } else {
    m_firstBar = BarAt(m_pt[0].x);
  }
  m_firstKey = v.GetBarTime(m_firstBar);
  m_lastBar = BarAt(m_pt[1].x);
  m_lastKey = v.GetBarTime(m_lastBar);
  // Prices come straight from the pixels without a magnet, which could tilt the line so that it is
  // no longer parallel.
  m_price[0] = ValueAt(m_pt[0].y);
  m_price[1] = ValueAt(m_pt[1].y);
}

// ---- price magnets ----

double CTrendLine::SnapLevel(int32_t x, int32_t& y) {
  IChartToolView& v = *m_pView;
  const int32_t bar = BarAt(x);
  if (!InSeries(bar)) return ValueAt(y);
  const int kind = v.GetPaneKind(m_pane);
  std::vector<double> candidates;
  if (IsLinePane(kind)) candidates = {v.GetBarValue(0, kChartFieldClose, bar)};
  // The high is tried first, so it wins on a short bar where both prices are near.
  if (IsBarPane(kind)) candidates = {v.GetBarValue(0, kChartFieldHigh, bar), v.GetBarValue(0, kChartFieldLow, bar)};
  for (double c : candidates) {
    int32_t cy = 0;
    if (charttools::IsUsable(c) && v.ValueToY(m_pane, c, cy) && std::abs(cy - y) < 5) {
      y = cy;
      return c;
    }
  }
  return ValueAt(y);
}

void CTrendLine::SnapTwoPoints() {
  IChartToolView& v = *m_pView;
  const int kind = v.GetPaneKind(m_pane);
  // The larger pixel y is the lower end, which snaps to the bar's low while the upper one snaps to
  // the high. Decided before the loop, as the loop changes the y values.
  const int lower = m_pt[0].y > m_pt[1].y ? 0 : 1;
  const int32_t bars[2] = {m_firstBar, m_lastBar};
  for (int i = 0; i < 2; ++i) {
    CChartPoint& p = m_pt[static_cast<size_t>(i)];
    double& price = m_price[static_cast<size_t>(i)];
    const int32_t bar = bars[i];
    // The plain value of the height stands unless a bar's price is near enough below.
    price = ValueAt(p.y);
    if (!InSeries(bar) || !(IsLinePane(kind) || IsBarPane(kind))) continue;
    // The point moves to its bar's x even when no price is near enough to snap to.
    v.BarToX(m_pane, bar, p.x);
    const int field = IsLinePane(kind) ? kChartFieldClose : (i == lower ? kChartFieldLow : kChartFieldHigh);
    const double candidate = v.GetBarValue(0, field, bar);
    int32_t cy = 0;
    if (charttools::IsUsable(candidate) && v.ValueToY(m_pane, candidate, cy) && std::abs(cy - p.y) <= 5) {
      p.y = cy;
      price = candidate;
    }
  }
}

// Returns the close or high within 5 pixels of y, else the value at y. Unlike SnapTwoPoints it
// moves no point and does not try the low.
double CTrendLine::SnapOnePoint(int32_t bar, int32_t y) const {
  IChartToolView& v = *m_pView;
  const int kind = v.GetPaneKind(m_pane);
  if (InSeries(bar) && (IsLinePane(kind) || IsBarPane(kind))) {
    const double candidate = v.GetBarValue(0, IsLinePane(kind) ? kChartFieldClose : kChartFieldHigh, bar);
    int32_t cy = 0;
    if (charttools::IsUsable(candidate) && v.ValueToY(m_pane, candidate, cy) && std::abs(cy - y) <= 5) return candidate;
  }
  return ValueAt(y);
}

// ---- moving ----

void CTrendLine::Press(CChartPoint point) {
  // Nothing moves yet: the press is only remembered, and Track starts the move once the pointer
  // has gone far enough.
  m_press = point;
  m_movePending = true;
  m_dragging = false;
  HitTestHandles(point);
}

// Prepares the drag once; false tells Track to wait for more movement. For a whole move it sets
// m_dx and m_dy, the distance from the pointer to the point that leads the move.
bool CTrendLine::BeginMove(int32_t x, int32_t y) {
  if (!m_movePending) return true;
  const bool handle = m_hitHandle >= 0;
  switch (m_kind) {
    case 1:
      if (handle) {
        const CChartPoint h = m_pt[static_cast<size_t>(m_hitHandle)];
        if (std::abs(x - h.x) < 5 && std::abs(y - h.y) < 5) return false;
        // Point 1 takes over the fixed end, bar, key and price included. Track can then write the
        // pointer to point 2 in either case, and EndMove has only the last bar to find.
        if (m_hitHandle == 0) {
          // The dragged end is always point 2.
          m_firstBar = m_lastBar;
          m_firstKey = m_lastKey;
          m_price[0] = m_price[1];
          m_pt[0] = m_pt[1];
        }
        break;
      }
      [[fallthrough]];
    case 2:
      // The move waits until the pointer has left the band around the line.
      if (m_region.Contains({x, y})) return false;
      if (m_pt[0].x == m_pt[1].x) {
        m_dx = 0;
        m_dy = m_pt[1].y - y;
      } else {
        m_dx = m_pt[1].x - x;
        // Measured from the line's height at the pointer's x, so the line passes through the
        // pointer. On (100,200) to (200,150) with the pointer at (160,190) the line's y is 170,
        // which gives offsets 40 and -20 and puts point 2 at (200,170).
        m_dy = m_pt[1].y - LineYAt(m_pt[0], m_pt[1], x);
      }
      break;
    case 3:
    case 4:
      if (m_region.Contains({x, y})) return false;
      break;
    case 5:
    case 6:
      if (!handle) {
        // Only a whole move needs the offset; a dragged corner takes the pointer's position
        // itself.
        m_dx = m_pt[1].x - x;
        m_dy = m_pt[1].y - y;
      }
      break;
    default:
      if (!handle) {
        // Point 3 leads here, matching the anchor that Track moves these figures by.
        m_dx = m_pt[2].x - x;
        m_dy = m_pt[2].y - y;
      }
      break;
  }
  m_movePending = false;
  return true;
}

bool CTrendLine::Track(CChartPoint point) {
  if (!m_dragging) {
    // Less than 5 pixels in both directions still counts as a click, so selecting a figure does
    // not shift it.
    if (std::abs(point.x - m_press.x) < 5 && std::abs(point.y - m_press.y) < 5) return false;
    if (!BeginMove(point.x, point.y)) return false;
    m_dragging = true;
  }
  const CChartPoint p = point;
  auto moveWhole = [&](int anchor) {
    const CChartPoint old = m_pt[static_cast<size_t>(anchor)];
    const CChartPoint now{p.x + m_dx, p.y + m_dy};
    // All three points get the same shift, so the shape is kept; the leading point's old place was
    // copied before the loop changes it.
    for (CChartPoint& q : m_pt) q = {q.x + now.x - old.x, q.y + now.y - old.y};
  };
  switch (m_kind) {
    case 1:
      if (m_hitHandle >= 0)
        m_pt[1] = p;
      else
        moveWhole(1);
      break;
    case 2: moveWhole(1); break;
    case 3: m_pt[0].x = m_pt[1].x = p.x; break;
    case 4: m_pt[0].y = m_pt[1].y = p.y; break;
    case 5:
    case 6:
      switch (m_hitHandle) {
        case 0: m_pt[0] = p; break;
        // Corner 1 is (x2,y1), so it changes one coordinate of each point; corner 3 changes the
        // other two.
        case 1: m_pt[1].x = p.x, m_pt[0].y = p.y; break;
        case 2: m_pt[1] = p; break;
        case 3: m_pt[0].x = p.x, m_pt[1].y = p.y; break;
        default: moveWhole(1); break;
      }
      break;
    default:
      if (m_hitHandle >= 0)
        m_pt[static_cast<size_t>(m_hitHandle)] = p;
      else
        moveWhole(2);
      break;
  }
  return true;
}

bool CTrendLine::EndMove(CChartPoint point) {
  // A press without a drag succeeds and leaves the anchors as they were.
  if (!m_dragging) return true;
  // Takes in the release position, which may differ from the last one tracked.
  Track(point);
  m_dragging = false;
  m_movePending = false;
  IChartToolView& v = *m_pView;
  bool result = true;
  switch (m_kind) {
    case 1:
      if (m_hitHandle >= 0) {
        // BeginMove made the dragged end point 2, so the first anchor keeps its exact bar and
        // price key.
        m_lastBar = BarAt(m_pt[1].x);
        m_lastKey = v.GetBarTime(m_lastBar);
      } else {
        SetBarsFromPoints(2);
      }
      // Puts the ends in order if one was dragged past the other; false reports a line that has
      // become too small.
      result = FinishTwoPoints();
      break;
    case 2:
      if (m_pt[0].x > m_pt[1].x) std::swap(m_pt[0], m_pt[1]);
      ParallelBars();
      break;
    case 3:
      m_firstBar = BarAt(m_pt[0].x);
      m_firstKey = v.GetBarTime(m_firstBar);
      break;
    case 4: {
      int32_t y = m_pt[0].y;
      m_price[0] = SnapLevel(m_pt[0].x, y);
      m_pt[0].y = m_pt[1].y = y;
      break;
    }
    case 5:
    case 6:
      if (m_hitHandle >= 0) {
        m_extendRight = 0;
        // A corner may have been dragged past its opposite, so the box is sorted again before its
        // bars are read.
        if (m_pt[1].x < m_pt[0].x) std::swap(m_pt[0].x, m_pt[1].x);
        if (m_pt[1].y < m_pt[0].y) std::swap(m_pt[0].y, m_pt[1].y);
        SetBarsFromPoints(2);
        SnapTwoPoints();
      } else {
        SetBarsFromPoints(2);
        result = FinishTwoPoints();
      }
      break;
    default:
      m_extendRight = 0;
      if (m_kind == 7) {
        // Dragging may have changed the order of the corners, so they are sorted by x as in
        // EndCreate.
        if (m_pt[0].x > m_pt[1].x) std::swap(m_pt[0], m_pt[1]);
        if (m_pt[0].x > m_pt[2].x) std::swap(m_pt[0], m_pt[2]);
        if (m_pt[1].x > m_pt[2].x) std::swap(m_pt[1], m_pt[2]);
      }
      SetBarsFromPoints(3);
      break;
  }
  // Reset only here, since the cases above still ask whether a handle was dragged.
  m_hitHandle = -1;
  return result;
}

void CTrendLine::MoveTo(int32_t x, int32_t y) {
  if (!m_pView) return;
  // Brings the pixels up to date with the anchors, so that the shift is measured from where point
  // 1 really is and that point lands on (x, y).
  Place();
  const CChartPoint shift{x - m_pt[0].x, y - m_pt[0].y};
  for (CChartPoint& q : m_pt) q = {q.x + shift.x, q.y + shift.y};
  if (m_kind >= 7) {
    SetBarsFromPoints(3);
  } else {
    SetBarsFromPoints(2);
    if (m_kind == 1 || m_kind == 6) {
      // The size check is ignored here: a small line is moved like any other.
      FinishTwoPoints();
    } else {
      SnapTwoPoints();
    }
  }
  // A line that was never drawn has no hit region yet, so it gets one along its new place.
  if (m_region.IsEmpty() && m_kind <= 4) AddBand(m_region, m_pt[0], m_pt[1]);
}

// ---- after a reload ----

bool CTrendLine::Reanchor() {
  // Cleared first, so that a figure hidden earlier shows again once its bars are back.
  m_hidden = 0;
  if (!m_pView) return false;
  IChartToolView& v = *m_pView;
  // A horizontal line depends on its price alone and has no bar to find.
  if (m_kind == 4) return true;
  if (m_kind == 3) {
    if (v.GetBarTime(m_firstBar) == m_firstKey) return true;
    // A vertical line stands for one moment, so it needs the exact bar and is hidden without it.
    // The other figures settle for the nearest bar.
    const int32_t bar = v.FindBar(0, m_firstKey);
    if (bar < 0) {
      m_hidden = 1;
      return false;
    }
    m_firstBar = bar;
    return true;
  }
  int32_t shift = 0;
  if (v.GetBarTime(m_firstBar) != m_firstKey) {
    const int32_t bar = v.FindNearestBar(0, m_firstKey);
    if (bar < 0) {
      m_hidden = 1;
      return false;
    }
    // Kept for the later anchors: if the first moves from bar 50 to 80, the shift is 30, and a
    // last bar of 60 whose time is not found becomes 90.
    shift = bar - m_firstBar;
    m_firstBar = bar;
  }
  // The later anchors follow their own times, or the first one's shift.
  auto follow = [&](int32_t& bar, const CTimeKey& key) {
    if (v.GetBarTime(bar) == key) return;
    const int32_t found = v.FindNearestBar(0, key);
    bar = found < 0 ? bar + shift : found;
  };
  follow(m_lastBar, m_lastKey);
  // Two different times can land on the same bar, for instance when bars become longer. The last
  // one then moves a bar on, or the trend line would turn vertical.
  if (m_kind == 1 && m_firstKey != m_lastKey && m_firstBar == m_lastBar) m_lastBar = m_firstBar + 1;
  // The pitchfork's points follow their times as the triangle's do, so a
  // reload leaves it on its own bars.
  if (m_kind >= 7) follow(m_middleBar, m_middleKey);
  return true;
}

// ---- the tip ----

std::string CTrendLine::GetDescription() const {
  static constexpr const char* kNames[] = {"Trend Line", "Parallel Line", "Vertical Line", "Horizontal Line",
                                           "Ellipse",    "Rectangle",     "Triangle",      "Andrew's Pitchfork"};
  // The names start at kind 1, so kind 3 reads entry 2; the clamp keeps a kind outside 1 to 8
  // within the table.
  const std::string name = kNames[std::clamp(m_kind, 1, 8) - 1];
  // The time format depends on the view's bar period, so without a view the name stands alone.
  if (!m_pView) return name;
  const int32_t type = m_pView->GetBarPeriod().GetType();
  char price[64];
  switch (m_kind) {
    case 3: return name + "(" + FormatBarTime(m_firstKey, type, false) + ")";
    case 4: std::snprintf(price, sizeof price, "%.4f", m_price[0]); return name + "(" + price + ")";
    case 1:
    case 2: {
      std::string text = name + "(" + FormatBarTime(m_firstKey, type, false);
      // The first price closes with the dash before the second time, giving for example "Trend
      // Line(time, 12.5000- time, 13.0000)".
      std::snprintf(price, sizeof price, ", %.4f- ", m_price[0]);
      text += price + FormatBarTime(m_lastKey, type, false);
      std::snprintf(price, sizeof price, ", %.4f", m_price[1]);
      return text + price + ")";
    }
    default: return name;
  }
}
