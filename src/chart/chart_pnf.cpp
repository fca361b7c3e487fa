/*
 * Turns price series into two charts whose horizontal axis counts price moves instead of time:
 * point-and-figure columns and Renko bricks. Both walk the bars in index order, remember the last
 * level reached and add a box or brick once the price has moved far enough, up to
 * kMaxChartMoveBoxes. A build that yields columns or bricks refills the view's position map with
 * one position for each, so visible positions index m_columns or m_bricks directly. Value range,
 * drawing and selection use that range after clamping, and hit testing relies on the region filled
 * by the last Draw.
 */
#include "chart/chart_pnf.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "chart/chart_element_view.h"
#include "chart/chart_format.h"
#include "chart/chart_host.h"
#include "chart/chart_view_types.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"

const char* const kBoxesTooLargeText =
    "There are not enought item to display the chart. You should decrease the value per box or the number of box "
    "for reverse.";

// Fallback for an unusable box or brick size: the tick size if that is usable, else one unit of
// the last decimal, so 2 decimals give 0.01. The clamp makes a negative decimal count give 1.
double SmallestPriceStep(const CPriceSeries& series) {
  const double tick = series.GetTickSize();
  if (IsUsableBoxSize(tick)) return tick;
  return std::pow(10.0, -std::clamp(series.GetDecimals(), 0, 10));
}

namespace {

// Adds the polygon of an ellipse's outline (twelve points) to the region.
void AddEllipseToRegion(const CChartRect& r, CChartRegion& region) {
  constexpr int kPoints = 12;
  CChartPoint points[kPoints];
  const double cx = (r.left + r.right) / 2.0;
  const double cy = (r.top + r.bottom) / 2.0;
  const double rx = (r.right - r.left) / 2.0;
  const double ry = (r.bottom - r.top) / 2.0;
  for (int i = 0; i < kPoints; ++i) {
    // Twelve steps of 30 degrees; i = 3 gives cosine 0 and sine 1, the middle of the rectangle's
    // bottom edge.
    const double a = 2 * std::numbers::pi * i / kPoints;
    points[i] = {ClampPixel(std::round(cx + rx * std::cos(a))), ClampPixel(std::round(cy + ry * std::sin(a)))};
  }
  region.Add(points, kPoints);
}

void AddRectToRegion(const CChartRect& r, CChartRegion& region) {
  const CChartPoint points[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  region.Add(points, 4);
}

// The column walk: the current level, the pending column and the box count
// against the limit.
class CColumnWalk {
 public:
  CColumnWalk(double box, int32_t reversal, std::vector<CPointFigureColumn>& out)
      : m_box(box), m_reversal(reversal), m_out(out) {}

  // The first price fixes the grid: it is cut towards zero to a multiple of the box, so 103.7 with
  // a box of 1 starts at level 103. The first column counts as rising with one box, so a first
  // fall must cover the full reversal distance.
  bool Start(int32_t bar, const CTimeKey& key, double price) {
    m_level = std::trunc(price / m_box) * m_box;
    // A box far below the price's resolution gives no level to count from.
    if (!std::isfinite(m_level)) return Stop();
    m_column = {CPointFigureColumn::kRising, 1, m_level, m_level, key, bar};
    m_boxes = 1;
    m_direction = CPointFigureColumn::kRising;
    return true;
  }
  // False once the box limit stopped the walk.
  bool Step(int32_t bar, const CTimeKey& key, double p) {
    if (m_direction == CPointFigureColumn::kFalling) {
      if (m_level > p) {
        // AddBox runs before the level moves, so a stop at the limit leaves level, column and mark
        // agreeing on the boxes already made. The limit also ends the loop when the box is too
        // small to change m_level in floating point.
        while (p <= m_level - m_box) {
          if (!AddBox()) return false;
          m_level -= m_box;
          m_column.bottom = m_level;
          Mark(bar, key);
        }
      } else if (p >= m_level + m_reversal * m_box) {
        // With level 102, box 1 and reversal 3, the turn needs a price of 105 or more; Reverse
        // makes the first three boxes and the loop adds those beyond.
        if (!Reverse(CPointFigureColumn::kRising)) return false;
        // A refused box only ends this loop instead of returning: the new column still has the
        // empty key and bar 0 from Reverse, and Mark must run before Finish stores it. The return
        // at the end reports the stop.
        while (m_level + m_box <= p && AddBox()) {
          m_level += m_box;
          m_column.top = m_level;
        }
        Mark(bar, key);
      }
    } else if (m_level < p) {
      // From level 103 with box 1, a price of 105.2 adds boxes at 104 and 105. The remaining 0.2
      // is not kept; the next price is measured from 105.
      while (p >= m_level + m_box) {
        if (!AddBox()) return false;
        m_level += m_box;
        m_column.top = m_level;
        Mark(bar, key);
      }
    } else if (p <= m_level - m_reversal * m_box) {
      // From level 105 with box 1 and reversal 3, a price of 102.5 changes nothing, not even the
      // column's bar; 102 starts a falling column.
      if (!Reverse(CPointFigureColumn::kFalling)) return false;
      while (m_level - m_box >= p && AddBox()) {
        m_level -= m_box;
        m_column.bottom = m_level;
      }
      Mark(bar, key);
    }
    return !m_full;
  }
  // A column is otherwise stored only when its opposite begins, so the last one has to be stored
  // here, also after a stop at the limit.
  void Finish() {
    if (m_column.count != 0) m_out.push_back(m_column);
  }
  double Level() const { return m_level; }
  int16_t Direction() const { return m_direction; }
  bool IsFull() const { return m_full; }

 private:
  bool Stop() {
    m_full = true;
    return false;
  }
  // The limit covers the whole walk, all columns together, while m_column.count covers the pending
  // column alone.
  bool AddBox() {
    if (m_boxes >= kMaxChartMoveBoxes) return Stop();
    ++m_boxes;
    ++m_column.count;
    return true;
  }
  void Mark(int32_t bar, const CTimeKey& key) {
    m_column.key = key;
    m_column.bar = bar;
  }
  // The pending column is kept and a new one of `type` starts with the
  // reversal's boxes, from the current level.
  bool Reverse(uint8_t type) {
    // The reversal is checked as a whole, so no column starts with only part of its boxes. On
    // failure the old column stays pending and Finish still stores it.
    if (m_boxes + m_reversal > kMaxChartMoveBoxes) return Stop();
    if (m_column.count != 0) m_out.push_back(m_column);
    m_boxes += m_reversal;
    const double from = m_level;
    // Top and bottom both start at the level turned from, and only the end in the new direction
    // moves afterwards. Key and bar stay blank until the caller's Mark.
    m_column = {type, m_reversal, from, from, {}, 0};
    if (type == CPointFigureColumn::kRising) {
      m_level += m_reversal * m_box;
      m_column.top = m_level;
    } else {
      m_level -= m_reversal * m_box;
      m_column.bottom = m_level;
    }
    m_direction = type;
    return true;
  }

  double m_box;
  int32_t m_reversal;
  // Belongs to the caller; closed columns are appended to it during the walk.
  std::vector<CPointFigureColumn>& m_out;
  CPointFigureColumn m_column;
  // Lower edge of the newest box in either direction: the highest X of a rising column or the
  // lowest O of a falling one.
  double m_level = 0;
  int16_t m_direction = CPointFigureColumn::kRising;
  // 64 bits wide, so adding a large 32-bit reversal cannot overflow.
  int64_t m_boxes = 0;
  bool m_full = false;
};

// Handles of a selection at five positions between a and b.
template <class ValueAt>
void DrawFiveHandles(CChartDC& dc, const CChart& chart, const IChartElementView& view, int32_t a, int32_t b, int side,
                     ValueAt valueAt) {
  // For a = 10 and b = 60 the step is 10 and the handles sit at 20, 30, 40, 50 and 60. For a = 0
  // and b = 3 the step is 1 and only 1, 2 and 3 get one.
  const int32_t d = std::max<int32_t>(1, (b - a) / 5);
  const CChartRect plot = chart.GetPlotRect();
  dc.Save();
  dc.SetPen(view.GetTextColor());
  dc.SetBrush(view.GetTextColor());
  for (int k = 1; k <= 5; ++k) {
    const int64_t p = static_cast<int64_t>(a) + static_cast<int64_t>(k) * d;
    if (p > b) break;
    const int32_t y = chart.ValueToY(valueAt(static_cast<int32_t>(p)), side);
    if (y >= plot.top && y <= plot.bottom) DrawSelectHandle(dc, chart.BarToX(static_cast<int32_t>(p)), y);
  }
  dc.Restore();
}

// The view's visible positions clamped to `count` entries.
bool ClampVisible(const IChartElementView* view, int32_t count, int32_t& first, int32_t& last) {
  // On true, 0 <= first <= last < count holds, which is why callers index their vectors without a
  // further check. False covers no view, no entries and a visible range beyond the entries.
  if (!view || count <= 0) return false;
  first = std::max<int32_t>(0, view->GetFirstVisibleBar());
  last = std::min<int32_t>(view->GetLastVisibleBar(), count - 1);
  return first <= last;
}

}  // namespace

// ==== CChartPointFigure ====

CChartPointFigure::CChartPointFigure(IChartElementView* view, CPriceSeries* const series[3], CChartStudyList* studies,
                                     double boxSize, int32_t reversal)
    : CChartLine(view, series, studies), m_reversal(reversal), m_boxSize(boxSize) {}

// Size, reversal and price kind are stored before the early return, so they take effect even when
// no build happens; the old columns then stay. An unusable box size becomes the smallest price
// step, and a reversal below 1 becomes 1.
void CChartPointFigure::BuildColumns(double boxSize, int32_t reversal, int priceKind) {
  const CPriceSeries* series = GetSeries(0);
  m_boxSize = IsUsableBoxSize(boxSize) ? boxSize : (series ? SmallestPriceStep(*series) : 1.0);
  m_reversal = std::max<int32_t>(1, reversal);
  m_priceKind = priceKind;
  if (m_cannotDisplay || m_buildSuppressed || !series || !UsesSeries(0)) return;
  m_columns.clear();
  m_direction = CPointFigureColumn::kRising;
  m_level = 0;
  m_limitReached = false;
  CColumnWalk walk(m_boxSize, m_reversal, m_columns);
  bool started = false;
  for (int32_t n = 0; n < series->GetBarCount(); ++n) {
    const CPriceBar* bar = series->PeekBar(n);
    const double p = bar->GetPrice(m_priceKind);
    if (!std::isfinite(p)) continue;  // a price that is not a number moves nothing
    if (!started) {
      started = true;
      // A failed start also marks the walk as full, so m_limitReached ends up set although no box
      // was counted.
      if (!walk.Start(n, bar->GetTime(), p)) break;
    } else if (!walk.Step(n, bar->GetTime(), p)) {
      break;
    }
  }
  walk.Finish();
  // Recorded even when the limit cut the walk short; otherwise NeedsRebuild would keep asking for
  // the same truncated build.
  m_builtVersion = series->GetBarsVersion();
  m_limitReached = walk.IsFull();
  m_level = walk.Level();
  m_direction = walk.Direction();
  m_pView->FreePositionMap();
  // Position i must be column i. The bar passed is the one that last added a box to the column,
  // not the one that began it.
  for (const CPointFigureColumn& column : m_columns) m_pView->AddPosition(column.bar);
}

bool CChartPointFigure::NeedsRebuild() const {
  const CPriceSeries* series = GetSeries(0);
  return series && !m_cannotDisplay && !m_buildSuppressed && series->GetBarsVersion() != m_builtVersion;
}

// Returns a copy, so the caller's column outlives a rebuild.
std::optional<CPointFigureColumn> CChartPointFigure::GetColumn(int32_t i) const {
  if (i < 0 || i >= GetColumnCount()) return std::nullopt;
  return m_columns[static_cast<size_t>(i)];
}

int32_t CChartPointFigure::GetColumnBar(int32_t column) const {
  return column >= 0 && column < GetColumnCount() ? m_columns[static_cast<size_t>(column)].bar : -1;
}

// Levels are lower box edges, so a rising column reaches one box above its top: top 105 with box 1
// gives 106. A falling one with bottom 102 and 3 boxes gives 105.
double CChartPointFigure::GetColumnHigh(const CPointFigureColumn& column) const {
  return column.type == CPointFigureColumn::kRising ? column.top + m_boxSize : column.bottom + column.count * m_boxSize;
}

// Counted down from the top, because a rising column's bottom may be the level it turned from.
// Turning at 102 with box 1 and reversal 3 gives top 105 and low 103, while bottom stays 102.
double CChartPointFigure::GetColumnLow(const CPointFigureColumn& column) const {
  return column.type == CPointFigureColumn::kRising ? column.top - (column.count - 1) * m_boxSize : column.bottom;
}

bool CChartPointFigure::VisibleColumns(int32_t& first, int32_t& last) const {
  return ClampVisible(m_pView, GetColumnCount(), first, last);
}

// Extremes are compared by the drawn box edges, but highTop and lowBottom return the column's
// stored levels. On a tie the leftmost column wins; on false highest and lowest are not written.
bool CChartPointFigure::GetVisibleExtremes(double& highTop, double& lowBottom, int32_t& highIndex, int32_t& lowIndex,
                                           double& highest, double& lowest) const {
  int32_t first = 0;
  int32_t last = -1;
  if (!VisibleColumns(first, last)) return false;
  highest = -DBL_MAX;
  lowest = DBL_MAX;
  for (int32_t i = first; i <= last; ++i) {
    const CPointFigureColumn& c = m_columns[static_cast<size_t>(i)];
    if (GetColumnHigh(c) > highest) {
      highest = GetColumnHigh(c);
      highTop = c.top;
      highIndex = i;
    }
    if (GetColumnLow(c) < lowest) {
      lowest = GetColumnLow(c);
      lowBottom = c.bottom;
      lowIndex = i;
    }
  }
  return true;
}

// The columns come from series 0 alone, yet their range is merged into the scale side of every
// series in use.
void CChartPointFigure::CalcValueRange() {
  int32_t first = 0;
  int32_t last = -1;
  if (!VisibleColumns(first, last)) return;
  double high = -DBL_MAX;
  double low = 100000000.0;
  for (int32_t i = first; i <= last; ++i) {
    high = std::max(high, GetColumnHigh(m_columns[static_cast<size_t>(i)]));
    low = std::min(low, GetColumnLow(m_columns[static_cast<size_t>(i)]));
  }
  if (!(high >= low)) return;
  for (int n = 0; n < 3; ++n)
    if (UsesSeries(n)) MergeRangeA(m_pView->GetSeriesScaleSide(n), high, low);
}

// Needs room for two boxes in height and two half marks in width. With a height of 300, a box of 1
// and a range of 1.5, a box takes 200 pixels, so the check fails.
bool CChartPointFigure::CheckBoxesFit(int side) {
  const int32_t height = m_plotBottom - m_plotTop;
  const int32_t width = m_plotRight - m_plotLeft;
  const double range = GetMaxValue(side) - GetMinValue(side);
  // A pane not laid out yet, or a side without a scale, shows nothing but
  // tells nothing either.
  if (height <= 0 || width <= 0 || !std::isfinite(range) || !(range > 0)) return false;
  const double boxHeight = std::max(1.0, std::trunc(height * m_boxSize / range));
  const double halfWidth = std::max(2.0, std::trunc(m_barSpacing / 3));
  if (boxHeight * 2 <= height && halfWidth * 2 <= width) return true;
  // Set before the message, so a Draw running meanwhile skips this check and cannot raise it
  // again. The flag also blocks BuildColumns and NeedsRebuild.
  m_cannotDisplay = 1;
  m_pView->Host().ShowMessage(kMsgBoxesTooLarge, kBoxesTooLargeText);
  return false;
}

void CChartPointFigure::Draw(CChartDC& dc) {
  // Emptied before any test, so marks of an earlier picture cannot be hit when nothing is drawn
  // now.
  m_region.Clear();
  dc.Save();
  CChart::Draw(dc);
  if (m_pView && !m_cannotDisplay && !m_columns.empty()) {
    const int side = GetSeriesSide(0);
    if (CheckBoxesFit(side)) {
      DrawColumns(dc, side);
      if (IsSelected()) DrawSelection(dc, 1);
    }
  }
  dc.Restore();
}

void CChartPointFigure::DrawColumns(CChartDC& dc, int side) {
  int32_t first = 0;
  int32_t last = -1;
  if (!VisibleColumns(first, last)) return;
  // Half the width of a mark; the same third of the bar spacing, at least 2 pixels, that
  // CheckBoxesFit tests.
  const int32_t w = std::max<int32_t>(2, ClampPixel(std::trunc(m_barSpacing / 3)));
  const double b = m_boxSize;
  // X diagonals by pen (0 up, 1 down: an O too flat to be an ellipse), and
  // the O ellipses.
  std::vector<CChartPoint> crosses[2];
  std::vector<CChartRect> rings;
  // A mark that does not fit is left out whole rather than clipped; only the left edge allows 5
  // pixels of overlap.
  auto inside = [this, w](int32_t x, int32_t cy, int32_t h) {
    return x - w >= m_plotLeft - 5 && x + w <= m_plotRight && cy - h >= m_plotTop && cy + h <= m_plotBottom;
  };
  auto cross = [&](int pen, int32_t x, int32_t cy, int32_t h) {
    crosses[pen].insert(crosses[pen].end(), {{x - w, cy - h}, {x + w, cy + h}, {x - w, cy + h}, {x + w, cy - h}});
    AddSegmentToRegion(x - w, cy - h, x + w, cy + h, m_region, true);
    AddSegmentToRegion(x - w, cy + h, x + w, cy - h, m_region, true);
  };
  for (int32_t i = first; i <= last; ++i) {
    const CPointFigureColumn& c = m_columns[static_cast<size_t>(i)];
    const int32_t x = BarToX(i);
    const bool falling = c.type == CPointFigureColumn::kFalling;
    const double level = falling ? c.bottom : c.top;
    // Half a box in pixels; each mark sits centred in its box.
    const int32_t h = (ValueToY(level - b, side) - ValueToY(level, side)) / 2;
    for (int32_t k = 0; k < c.count; ++k) {
      // Boxes are counted back from the newest one, upwards for O and downwards for X. The edge is
      // the box's lower side, so subtracting h from its y moves the mark to the middle.
      const double edge = falling ? level + k * b : level - k * b;
      const int32_t cy = ClampPixel(static_cast<double>(ValueToY(edge, side)) - h);
      if (!inside(x, cy, h)) continue;
      // A box one pixel high gives h = 0 by integer division, and the cross shrinks to a flat
      // line.
      if (!falling || h <= 0) {
        cross(falling ? 1 : 0, x, cy, h);
        continue;
      }
      const CChartRect ring{x - w, cy - h, x + w, cy + h};
      rings.push_back(ring);
      AddEllipseToRegion(ring, m_region);
    }
  }
  // The pens exist only between this call and DeleteSeriesPens, so the marks are collected first
  // and then drawn together, one batch per pen.
  CreateSeriesPens(0, 0, false, 0);
  dc.SetNullBrush();
  const CChartPen pens[2] = {m_upPen, m_downPen};
  for (int pen = 0; pen < 2; ++pen) {
    if (crosses[pen].empty()) continue;
    dc.SetPen(pens[pen].colour, pens[pen].width);
    dc.DrawSegments(crosses[pen].data(), crosses[pen].size());
  }
  if (!rings.empty()) {
    dc.SetPen(m_downPen.colour, m_downPen.width);
    for (const CChartRect& ring : rings) dc.Ellipse(ring);
  }
  DeleteSeriesPens();
}

void CChartPointFigure::DrawSelection(CChartDC& dc, int /*flag*/) {
  int32_t a = 0;
  int32_t b = -1;
  if (!m_pView || !VisibleColumns(a, b) || a >= b) return;
  DrawFiveHandles(dc, *this, *m_pView, a, b, GetSeriesSide(0), [this](int32_t i) {
    const CPointFigureColumn& c = m_columns[static_cast<size_t>(i)];
    return (c.top + c.bottom) / 2;
  });
}

int CChartPointFigure::HitTest(CChartPoint point, int32_t bar, CChartHit& hit) {
  if (m_region.Contains(point)) return kHitElement;
  return HitTestStudies(point, bar, hit);
}

// Draws nothing itself: it tests whether the newest price would change the figure and, if so,
// rebuilds the columns and asks the view for a redraw. Its arguments are not used.
void CChartPointFigure::DrawHighlight(CChartDC& /*dc*/, bool /*checkScale*/, double /*value*/, int /*series*/) {
  const CPriceSeries* series = GetSeries(0);
  if (!m_pView || !series || m_columns.empty() || m_cannotDisplay) return;
  const CPriceBar* newest = series->PeekBar(series->GetBarCount() - 1);
  if (!newest) return;
  const double p = newest->GetPrice(m_priceKind);
  if (!std::isfinite(p)) return;
  const CPointFigureColumn& c = m_columns.back();
  const double L = m_level;
  const double b = m_boxSize;
  const double turn = m_reversal * b;
  bool trigger = false;
  if (series->GetBarCount() == static_cast<int64_t>(c.bar) + 1) {
    // The newest bar itself made the last move, so its price may also take boxes back. With level
    // 105 and box 1, a drop to 104 already triggers, without waiting for a full reversal.
    trigger = std::fabs(p - L) >= b;
  } else if (c.type == CPointFigureColumn::kFalling) {
    trigger = p <= L - b || p > L + turn;
    if (trigger) SetManualScale(false);
  } else {
    trigger = p >= L + b || p <= L - turn;
  }
  if (!trigger) return;
  // The new box or column must be there before the picture is drawn again.
  BuildColumns(m_boxSize, m_reversal, m_priceKind);
  // Runs after the build because that refills the position map. The end moves on by one so that a
  // column added behind the last visible one can show; drawing clamps it to the column count.
  m_pView->SetVisibleRange(m_pView->GetFirstVisibleBar(), m_pView->GetLastVisibleBar() + 1);
  m_pView->Redraw(1);
}

// ==== CChartRenco ====

CChartRenco::CChartRenco(IChartElementView* view, CPriceSeries* const series[3], CChartStudyList* studies)
    : CChartLine(view, series, studies) {}

// Tries the view's size, then its computed default, then the price step. It uses the view
// unchecked, so callers must have tested m_pView first.
double CChartRenco::BrickSize() const {
  const double size = m_pView->GetBrickSize();
  if (IsUsableBoxSize(size)) return size;
  const double computed = m_pView->CalcDefaultBrickSize(0);
  if (IsUsableBoxSize(computed)) return computed;
  // Too few bars for the average range, or a flat series.
  const CPriceSeries* series = GetSeries(0);
  return series ? SmallestPriceStep(*series) : 1.0;
}

// lo and hi are the edges of the last brick, or both the first finite close. With size 2 and
// closes 100 and 105, bricks 100-102 and 102-104 result; a close of 99 then adds a falling brick
// 100-102, since a fall is measured from the last brick's low.
bool CChartRenco::AddSeriesBricks(const CPriceSeries& series, double s) {
  const int32_t count = series.GetBarCount();
  int32_t n = 0;
  while (n < count && !std::isfinite(series.PeekBar(n)->GetClose())) ++n;
  if (n >= count) return true;
  double lo = series.PeekBar(n)->GetClose();
  double hi = lo;
  for (++n; n < count; ++n) {
    const double c = series.PeekBar(n)->GetClose();
    if (!std::isfinite(c)) continue;
    if (c > hi) {
      // Strictly more than one brick is needed: a close exactly one size above hi adds none.
      while (s < c - hi) {
        // Counts the bricks of all series together, and also ends the loop if the size is too
        // small to change hi.
        if (GetBrickCount() >= kMaxChartMoveBoxes) return false;
        m_bricks.push_back({n, 1, hi, hi + s});
        lo = hi;
        hi += s;
      }
    } else if (c < lo) {
      while (s < lo - c) {
        if (GetBrickCount() >= kMaxChartMoveBoxes) return false;
        m_bricks.push_back({n, 0, lo - s, lo});
        hi = lo;
        lo -= s;
      }
    }
  }
  return true;
}

void CChartRenco::BuildBricks() {
  m_bricks.clear();
  m_limitReached = false;
  if (!m_pView) return;
  m_builtSize = BrickSize();
  for (int n = 0; n < 3; ++n) m_builtVersions[n] = GetSeries(n) ? GetSeries(n)->GetBarsVersion() : 0;
  for (int n = 0; n < 3; ++n) {
    if (!UsesSeries(n) || GetSeries(n)->GetBarCount() == 0) continue;
    // Each series starts from its own first close, and its bricks follow those of the series
    // before it. At the limit the bricks made so far are kept and later series are skipped.
    if (!AddSeriesBricks(*GetSeries(n), m_builtSize)) {
      m_limitReached = true;
      break;
    }
  }
  FillPositionMap();
}

bool CChartRenco::NeedsRebuild() const {
  for (int n = 0; n < 3; ++n)
    if (UsesSeries(n) && GetSeries(n)->GetBarsVersion() != m_builtVersions[n]) return true;
  return false;
}

void CChartRenco::FillPositionMap() {
  if (!m_pView || m_bricks.empty()) return;
  m_pView->FreePositionMap();
  for (const CRenkoBrick& brick : m_bricks) m_pView->AddPosition(brick.bar);
}

// Points into m_bricks, so it is valid only until the next BuildBricks.
const CRenkoBrick* CChartRenco::GetBrick(int32_t i) const {
  return i >= 0 && i < GetBrickCount() ? &m_bricks[static_cast<size_t>(i)] : nullptr;
}

int32_t CChartRenco::GetBrickBar(int32_t brick) const {
  const CRenkoBrick* b = GetBrick(brick);
  return b ? b->bar : -1;
}

bool CChartRenco::VisibleBricks(int32_t& first, int32_t& last) const {
  return ClampVisible(m_pView, GetBrickCount(), first, last);
}

bool CChartRenco::GetVisibleExtremes(double& highest, double& lowest, int32_t& highIndex, int32_t& lowIndex) const {
  int32_t first = 0;
  int32_t last = -1;
  if (!VisibleBricks(first, last)) return false;
  highest = -DBL_MAX;
  lowest = DBL_MAX;
  for (int32_t i = first; i <= last; ++i) {
    const CRenkoBrick& brick = m_bricks[static_cast<size_t>(i)];
    if (brick.high > highest) {
      highest = brick.high;
      highIndex = i;
    }
    if (brick.low < lowest) {
      lowest = brick.low;
      lowIndex = i;
    }
  }
  return true;
}

void CChartRenco::CalcValueRange() {
  double high = 0;
  double low = 0;
  int32_t highIndex = 0;
  int32_t lowIndex = 0;
  if (!GetVisibleExtremes(high, low, highIndex, lowIndex)) return;
  for (int n = 0; n < 3; ++n)
    if (UsesSeries(n)) MergeRangeA(m_pView->GetSeriesScaleSide(n), high, low);
}

void CChartRenco::Draw(CChartDC& dc) {
  m_region.Clear();
  dc.Save();
  CChart::Draw(dc);
  int32_t first = 0;
  int32_t last = -1;
  if (m_pView && VisibleBricks(first, last)) {
    m_upColour = GetSeriesUpColour(0);
    m_downColour = GetSeriesDownColour(0);
    const int side = GetSeriesSide(0);
    const double width = m_barSpacing > 1 ? m_barSpacing : 1.0;
    const int32_t span = ClampPixel(std::trunc(width));
    // With a spacing of 10 the brick runs from 4 pixels left of the bar's x to 6 right of it. At
    // the minimum width of 1 the shift is cut to 0.
    const int32_t shift = ClampPixel(std::trunc(width / 2 - 1));
    std::vector<CChartRect> up;
    for (int32_t i = first; i <= last; ++i) {
      const CRenkoBrick& brick = m_bricks[static_cast<size_t>(i)];
      const int32_t x = BarToX(i) - shift;
      const CChartRect r{x, ValueToY(brick.high, side), ClampPixel(static_cast<double>(x) + span),
                         ValueToY(brick.low, side)};
      AddRectToRegion(r, m_region);
      // Falling bricks are filled at once, rising ones are kept for later so that pen and brush
      // are set only once for all of them.
      if (brick.type == 1)
        up.push_back(r);
      else
        dc.FillRect(r, m_downColour);
    }
    // Up bricks are hollow: outlined, the inside in the background colour.
    dc.SetPen(m_upColour, 1, EChartPenStyle::kSolid);
    dc.SetBrush(m_pView->GetBackColor());
    for (const CChartRect& r : up) dc.Rectangle(r);
    if (IsSelected()) DrawSelection(dc, 1);
  }
  dc.Restore();
}

void CChartRenco::DrawSelection(CChartDC& dc, int /*flag*/) {
  int32_t a = 0;
  int32_t b = -1;
  if (!m_pView || !VisibleBricks(a, b) || a >= b) return;
  DrawFiveHandles(dc, *this, *m_pView, a, b, GetSeriesSide(0), [this](int32_t i) {
    const CRenkoBrick& brick = m_bricks[static_cast<size_t>(i)];
    return (brick.high + brick.low) / 2;
  });
}

// The bricks take precedence over the studies; these are asked only when the point misses the
// region.
int CChartRenco::HitTest(CChartPoint point, int32_t bar, CChartHit& hit) {
  if (m_region.Contains(point)) return kHitElement;
  return HitTestStudies(point, bar, hit);
}
