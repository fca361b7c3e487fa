/*
 * Places, drags, draws and stores the Fibonacci chart tools, with m_kind 1 to 6 choosing the
 * figure. An anchor is kept as a bar, that bar's time key and a price; the pixel points m_pt are
 * working values that Place derives again from bars and prices. Creation runs through BeginCreate,
 * TrackCreate and EndCreate, a drag through BeginMove, Track and EndMove, and the pixels reached
 * are turned back into anchors when the gesture ends. Reanchor finds the bars again from their
 * keys when bar numbers have shifted. Draw also rebuilds the regions that hit tests use.
 */
#include "charttools/fibonacci.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chart/chart_element.h"
#include "chart/chart_format.h"
#include "chart/chart_tool_view.h"
#include "chart/chart_view_types.h"
#include "charttools/tool_geometry.h"
#include "charttools/tool_style.h"
#include "platform/archive.h"
#include "platform/format.h"
#include "settings/app_settings.h"

using charttools::HandleSquare;
using charttools::InvertHandle;
using charttools::IsUsable;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The two tags that open the later sections of the record.
const CGuid kLevelPricesTag =
    CGuid::FromFields(0xA80E3BF3, 0xF9E5, 0x4247, {0xB7, 0x9E, 0x58, 0x6C, 0x55, 0x7F, 0x4A, 0x81});
const CGuid kExtendRightTag =
    CGuid::FromFields(0xB36AAC16, 0x48EA, 0x40CD, {0x8F, 0x91, 0xA3, 0xAB, 0xFA, 0x62, 0x24, 0xC7});

// Kind 1 and unknown kinds share the default branch, so the result is a valid style id for any
// number.
int StyleIdOf(int kind) {
  switch (kind) {
    case 2: return kToolProjections;
    case 3: return kToolTimeZone;
    case 4: return kToolArc;
    case 5: return kToolFan;
    case 6: return kToolSimpleRetracement;
    default: return kToolRetracement;
  }
}

// These kinds use the full set of kLevels levels and have the extend and adjust options; the arcs
// and the fan use three levels, the time zones none.
bool HasLevelLines(int kind) { return kind == 1 || kind == 2 || kind == 6; }
// The kinds whose lines lie between two points and carry stored prices in m_levelPrices.
bool IsLevelKind(int kind) { return kind == 1 || kind == 6; }
bool IsLinePane(int kind) { return kind == kPaneLine || kind == kPaneRelative; }
bool IsBarPane(int kind) { return kind == kPaneLineBar || kind == kPaneCandle; }
bool IsUsableLevel(double v) { return IsUsable(v) && v >= 0 && v <= CFibonacci::kMaxLevel; }

// The clamp comes before the cast because converting a double outside the int32 range is
// undefined. The limit of 1e9 also leaves room to add ordinary pixel offsets afterwards.
int32_t Trunc(double v) { return static_cast<int32_t>(std::clamp(v, -1e9, 1e9)); }

// "%5.1f%%" and "%4.1f%%" of a level, without the locale.
std::string Percent(double level, int width) {
  // The width counts the digits without the percent sign: level 0.382 at width 5 gives "38.2",
  // padded to " 38.2" and returned as " 38.2%". A longer number is not cut.
  std::string text = FormatFixedC(level * 100.0, 1);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text + "%";
}

// The band of a level or zone line: from (left, y - 1) to (right, y + 2).
std::vector<CChartPoint> Box(int32_t l, int32_t t, int32_t r, int32_t b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

// The ring between radius r - 1 and r + 1 around c on one side of it.
std::vector<CChartPoint> HalfRing(CChartPoint c, int32_t r, bool below) {
  // The outer edge is walked from angle 0 to pi and the inner edge back again, so the 50 points
  // form one closed outline that does not cross itself. Screen y grows downwards, which is why a
  // positive sine lies below the centre.
  std::vector<CChartPoint> points;
  constexpr int kSteps = 24;
  const int sign = below ? 1 : -1;
  for (int i = 0; i <= kSteps; ++i) {
    const double a = kPi * i / kSteps;
    points.push_back({Trunc(c.x + (r + 1) * std::cos(a)), Trunc(c.y + sign * (r + 1) * std::sin(a))});
  }
  for (int i = kSteps; i >= 0; --i) {
    const double a = kPi * i / kSteps;
    points.push_back({Trunc(c.x + (r - 1) * std::cos(a)), Trunc(c.y + sign * (r - 1) * std::sin(a))});
  }
  return points;
}

}  // namespace

// ---- binding and style ----

void CFibonacci::Init(IChartToolView* view, int kind, int16_t pane) {
  m_pView = view;
  // A kind outside 1 to 6 becomes 1, so the switches on m_kind can treat their default branch as a
  // known figure.
  m_kind = kind >= 1 && kind <= 6 ? kind : 1;
  m_pane = pane;
}

void CFibonacci::ApplyDefaultStyle() {
  const CToolStyle look =
      LoadToolStyle(StyleIdOf(m_kind), {kToolRetracement, kToolSimpleRetracement, kToolFan, kToolArc, kToolTimeZone});
  m_color = look.color;
  m_style = look.style;
  m_width = look.width;
}

// Changes this tool and also stores the look under its kind's style id, the same id
// ApplyDefaultStyle loads from when a new tool is begun.
void CFibonacci::SetStyle(int32_t color, int32_t width, int32_t style) {
  m_color = color;
  m_width = width;
  m_style = style;
  StoreToolStyle(StyleIdOf(m_kind), {color, width, style});
}

bool CFibonacci::SetLevels(const double* levels, int count) {
  // The number of levels the kind reads: kLevels for the level lines, none for the time zones,
  // three for the arcs and the fan. Surplus entries are ignored, and a shorter list is refused.
  const int needed = HasLevelLines(m_kind) ? kLevels : m_kind == 3 ? 0 : 3;
  if (count < needed) return false;
  for (int i = 0; i < needed; ++i)
    if (!IsUsableLevel(levels[i])) return false;
  // Copied in a second pass, after the whole list has been checked, so a refused list leaves the
  // old levels intact.
  for (int i = 0; i < needed; ++i) m_levels[static_cast<size_t>(i)] = levels[i];
  // The lines of kinds 1 and 6 are labelled with the new levels' prices.
  if (IsLevelKind(m_kind)) SetLevelPrices(m_price[0], m_price[1]);
  return true;
}

// Interpolates from the right-hand point towards the left-hand one. With 100 on the left and 120
// on the right, level 0.5 gives 120 + (100 - 120) * 0.5 = 110. It reads m_pt for the sides, so the
// points' x must be current.
void CFibonacci::SetLevelPrices(double a, double b) {
  // The base belongs to the right-hand point.
  const bool firstRight = m_pt[1].x < m_pt[0].x;
  const double base = firstRight ? a : b;
  const double other = firstRight ? b : a;
  m_levelPrices[0] = base;
  for (size_t i = 1; i < kLevels; ++i) m_levelPrices[i] = base + (other - base) * m_levels[i];
}

// Copies the stored figure, not the pixel points or the state of a running gesture. m_step,
// m_extendRight and m_adjust are left out as well, so Load sets those three itself.
void CFibonacci::CopyFrom(const CFibonacci& o) {
  m_bar = o.m_bar;
  m_key = o.m_key;
  m_placedFirst = o.m_placedFirst;
  m_placedRight = o.m_placedRight;
  m_price = o.m_price;
  m_levels = o.m_levels;
  m_levelPrices = o.m_levelPrices;
  m_kind = o.m_kind;
  m_width = o.m_width;
  m_color = o.m_color;
  m_pane = o.m_pane;
  m_style = o.m_style;
  m_hidden = o.m_hidden;
}

// An index outside 0 to 2 is ignored. A price that is not usable is dropped by SetPrice while the
// bar and key are still taken, so the earlier price then stays.
void CFibonacci::SetAnchor(int i, int32_t bar, const CTimeKey& key, double price) {
  if (i < 0 || i > 2) return;
  m_bar[static_cast<size_t>(i)] = bar;
  m_key[static_cast<size_t>(i)] = key;
  SetPrice(i, price);
}

void CFibonacci::SetPrice(int i, double price) {
  if (i >= 0 && i <= 2 && IsUsable(price)) m_price[static_cast<size_t>(i)] = price;
}

// ---- helpers on the view ----

int32_t CFibonacci::BarAt(int32_t x) const {
  int32_t bar = 0;
  if (m_pView) m_pView->XToBar(x, bar);
  return bar;
}

// Gives 0 when there is no view or the result is not usable; a caller cannot tell that from a real
// value of 0.
double CFibonacci::ValueAt(int32_t y) const {
  double value = 0;
  if (m_pView) m_pView->YToValue(y, m_pane, value);
  return IsUsable(value) ? value : 0.0;
}

// Stores each bar together with its time key, since Reanchor compares the two. The count is 2 or
// 3, and m_pt must hold that many current points.
void CFibonacci::BarsAndKeysFromPoints(int count) {
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
    m_bar[i] = BarAt(m_pt[i].x);
    if (m_pView) m_key[i] = m_pView->GetBarTime(m_bar[i]);
  }
}

void CFibonacci::PricesFromPixels(int count) {
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) m_price[i] = ValueAt(m_pt[i].y);
}

// Remembers the first visible bar and the bar at the plot's right edge at the moment of placing;
// Reanchor later shifts both along with the figure.
void CFibonacci::PlacementBars() {
  if (!m_pView) return;
  m_placedFirst = m_pView->GetFirstVisibleBar();
  if (const CChart* chart = m_pView->GetPaneChart(m_pane)) m_placedRight = BarAt(chart->GetPlotRect().right);
}

// Chooses the price of point i in three steps: the stored price if it still falls on the point's
// pixel row, then a price of its bar within 5 pixels, then the plain value under the pixel.
// Keeping the stored price first stops repeated conversions from pixels from wearing away its
// exact value. The view must be set, which UpdateLevelPrices checks.
double CFibonacci::SnappedPrice(int i, int lowerIndex) const {
  const IChartToolView& v = *m_pView;
  const CChartPoint p = m_pt[static_cast<size_t>(i)];
  const double stored = m_price[static_cast<size_t>(i)];
  int32_t y = 0;
  // A price that still lies under its point stays.
  if (IsUsable(stored) && v.ValueToY(m_pane, stored, y) && y == p.y) return stored;
  const int32_t bar = m_bar[static_cast<size_t>(i)];
  const int kind = v.GetPaneKind(m_pane);
  const CPriceSeries* main = v.GetSeries(0);
  // The bar can lie beyond the data, where it has no price to snap to, so its range is checked
  // before the series is read.
  if (main && bar >= 0 && bar < v.GetPositionCount() && (IsLinePane(kind) || IsBarPane(kind))) {
    // A line pane shows closes, so both points snap to the close. In a bar pane the lower point
    // takes the low and the upper one the high.
    const int field = IsLinePane(kind) ? kChartFieldClose : i == lowerIndex ? kChartFieldLow : kChartFieldHigh;
    const double candidate = v.GetBarValue(0, field, bar);
    if (IsUsable(candidate) && candidate >= 0 && v.ValueToY(m_pane, candidate, y) && std::abs(y - p.y) <= 5)
      return candidate;
  }
  return ValueAt(p.y);
}

void CFibonacci::UpdateLevelPrices() {
  if (!m_pView) return;
  // The lower point on the screen takes its bar's low, the other its high.
  const int lower = m_pt[0].y > m_pt[1].y ? 0 : 1;
  const double p1 = SnappedPrice(0, lower);
  const double p2 = SnappedPrice(1, lower);
  m_price[0] = p1;
  m_price[1] = p2;
  SetLevelPrices(p1, p2);
}

// Used while dragging, when the points are not yet tied to bars. It cuts the offset to whole
// pixels exactly as DrawLevels does, so each price belongs to the drawn row: base 300, far 100 and
// level 0.382 give -76.4, cut to -76, hence row 224.
void CFibonacci::LevelPricesFromPixels() {
  const bool firstRight = m_pt[1].x < m_pt[0].x;
  const int32_t base = firstRight ? m_pt[0].y : m_pt[1].y;
  const int32_t far = firstRight ? m_pt[1].y : m_pt[0].y;
  for (size_t i = 0; i < kLevels; ++i)
    m_levelPrices[i] = ValueAt(Trunc(base + Trunc(static_cast<double>(far - base) * m_levels[i])));
}

// ---- creation ----

bool CFibonacci::BeginCreate(CChartPoint point) {
  // Without a view nothing is begun, so the later creation steps can rely on m_pView.
  if (!m_pView) return false;
  // The press of a projection's third point continues its creation.
  if (m_creating && m_kind == 2 && m_step >= 1) return true;
  ApplyDefaultStyle();
  const CAppSettings& s = AppSettings();
  m_levels = {};
  switch (m_kind) {
    case 1:
    case 2: std::copy(s.m_dRetracementRatios.begin(), s.m_dRetracementRatios.end(), m_levels.begin()); break;
    case 4: std::copy(s.m_dArcRatios.begin(), s.m_dArcRatios.end(), m_levels.begin()); break;
    case 5: std::copy(s.m_dFanRatios.begin(), s.m_dFanRatios.end(), m_levels.begin()); break;
    case 6: m_levels = {0.0, 1.0, 2.0}; break;
    default: break;
  }
  // Levels from the settings are the user's text: keep them within 0-5.
  for (double& level : m_levels)
    if (!IsUsableLevel(level)) level = 0.0;
  m_adjust = m_kind == 6 ? s.m_bExtensionSimple : (m_kind == 1 || m_kind == 2) ? s.m_bExtension : 0;
  m_pt = {point, point, point};
  // A new figure has no bars yet; the time zones are the exception, since their single anchor is
  // known from the press.
  m_bar = {kNoBar, kNoBar, kNoBar};
  if (m_kind == 3) m_bar[0] = BarAt(point.x);
  // The unset state matters to Draw, which computes the level prices from the pixels when the
  // first one is not zero or more.
  m_levelPrices = kUnsetPrices;
  m_step = 0;
  m_tracking = 0;
  m_creating = true;
  return true;
}

// Follows the pointer during creation. The projection has two drags: step 0 moves the second
// point, step 1 the third.
void CFibonacci::TrackCreate(CChartPoint point) {
  m_tracking = 1;
  switch (m_kind) {
    case 1:
    case 6:
      // Only a vertical move changes the levels.
      if (point.y == m_pt[1].y) return;
      m_pt[1] = point;
      LevelPricesFromPixels();
      break;
    case 2:
      if (m_step == 0) {
        m_pt[1] = point;
      } else {
        m_pt[2] = point;
        // From step 1 on DrawProjection computes its level lines from m_price, so the prices must
        // follow the pointer too; the first leg alone is drawn from pixels.
        BarsAndKeysFromPoints(3);
        PricesFromPixels(3);
      }
      break;
    case 3: m_bar[0] = BarAt(point.x); break;
    default: m_pt[1] = point; break;
  }
}

// Returns 1 when the figure is placed, 0 when nothing is placed, and -1 when a projection still
// needs its third point. After -1 m_creating stays set, which lets BeginCreate continue instead of
// starting over.
int CFibonacci::EndCreate(CChartPoint point) {
  if (m_kind != 3) TrackCreate(point);
  m_tracking = 0;
  if (m_kind == 2) ++m_step;
  // A click without a move places nothing (the time zones need one point).
  if (m_kind != 3 && point == m_pt[0]) {
    m_creating = false;
    return 0;
  }
  switch (m_kind) {
    case 1:
    case 6:
      // TrackCreate returns early when y has not changed and then leaves x behind, so x is set
      // here before the bars are derived from it.
      m_pt[1].x = point.x;
      BarsAndKeysFromPoints(2);
      // From here the order matters: the bars must be known before UpdateLevelPrices can snap to
      // their highs and lows, and Place needs both bars and prices.
      PlacementBars();
      UpdateLevelPrices();
      Place();
      break;
    case 2:
      if (m_step == 1) {
        // The third point starts on the second, so the second leg has no length until the next
        // drag.
        m_pt[1] = m_pt[2] = point;
        BarsAndKeysFromPoints(3);
        PricesFromPixels(3);
        PlacementBars();
        UpdateLevelPrices();
        return -1;
      }
      m_pt[2] = point;
      BarsAndKeysFromPoints(3);
      m_price[2] = ValueAt(point.y);
      m_step = 2;
      Place();
      break;
    case 3:
      m_bar[0] = BarAt(point.x);
      m_key[0] = m_pView->GetBarTime(m_bar[0]);
      break;
    default:
      m_pt[1] = point;
      BarsAndKeysFromPoints(2);
      UpdateLevelPrices();
      break;
  }
  m_creating = false;
  return 1;
}

// ---- placing ----

bool CFibonacci::Place() {
  // Turns the stored bars and prices into pixels, replacing whatever m_pt held. Fails without a
  // view or when a price is unusable or has no row in the pane, and Draw then draws nothing. The
  // third point counts only for a projection whose creation has reached step 2.
  if (!m_pView) return false;
  const IChartToolView& v = *m_pView;
  const int count = m_kind == 2 && m_step >= 2 ? 3 : 2;
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
    v.BarToX(m_pane, m_bar[i], m_pt[i].x);
    if (!IsUsable(m_price[i]) || !v.ValueToY(m_pane, m_price[i], m_pt[i].y)) return false;
  }
  if (m_adjust && HasLevelLines(m_kind)) AdjustScale();
  return true;
}

void CFibonacci::AdjustScale() {
  CChart* chart = m_pView->GetPaneChart(m_pane);
  if (!chart) return;
  const auto [lo, hi] = std::minmax_element(m_levels.begin(), m_levels.end());
  double base = 0;
  double span = 0;
  if (m_kind == 2) {
    // A third price of practically zero counts as not given, and the second price serves as the
    // base instead; DrawProjection uses the same rule.
    base = m_price[2] > 0.00001 ? m_price[2] : m_price[1];
    span = m_price[1] - m_price[0];
  } else if (m_pt[0].x < m_pt[1].x) {
    base = m_price[1];
    span = m_price[0] - m_price[1];
  } else {
    base = m_price[0];
    span = m_price[1] - m_price[0];
  }
  const double a = base + span * *lo;
  const double b = base + span * *hi;
  const double top = std::max(a, b);
  const double bottom = std::min(a, b);
  if (!IsUsable(top) || !IsUsable(bottom)) return;
  const CChartRect plot = chart->GetPlotRect();
  int32_t yTop = 0;
  int32_t yBottom = 0;
  if (!m_pView->ValueToY(m_pane, top, yTop) || !m_pView->ValueToY(m_pane, bottom, yBottom)) return;
  const bool belowPlot = yBottom > plot.bottom;
  const bool abovePlot = yTop < plot.top;
  if (belowPlot || abovePlot) {
    // The automatic range is computed first and then changed only on the sides that were too
    // short, so the bars stay in view. Manual mode comes last, to hold the result.
    chart->SetManualScale(false);
    chart->CalcScale();
    for (int side = 0; side < 2; ++side) {
      if (belowPlot) chart->SetMinValue(side, bottom);
      if (abovePlot) chart->SetMaxValue(side, top);
    }
    // When the figure lies wholly inside the plot, the else branch drops an earlier widening and
    // goes back to the automatic range, extended only where that would cut off a level. An extreme
    // exactly on the plot's edge, with none outside, matches neither branch and leaves the scale
    // alone.
    chart->SetManualScale(true);
  } else if (yBottom < plot.bottom && yTop > plot.top) {
    chart->SetManualScale(false);
    chart->CalcScale();
    const bool raise = chart->GetMaxValue(0) < top;
    const bool lower = chart->GetMinValue(0) > bottom;
    for (int side = 0; side < 2; ++side) {
      if (raise) chart->SetMaxValue(side, top);
      if (lower) chart->SetMinValue(side, bottom);
    }
    chart->SetManualScale(true);
  }
}

// ---- moving ----

void CFibonacci::BeginMove(int32_t x, int32_t y) {
  // A press is not yet a drag; Track decides that from the distance moved. The press position and
  // first bar are kept because the time zones are moved relative to them.
  m_movePending = true;
  m_tracking = 0;
  m_lastX = x;
  m_lastY = y;
  m_pressX = x;
  m_pressBar = m_bar[0];
}

// Returns the first handle containing the point, edges included, or -1. The result stays in
// m_hitHandle, where Track reads it: -1 moves the whole figure, another value just that point.
int CFibonacci::HitTestHandles(CChartPoint point) {
  m_hitHandle = -1;
  for (int i = 0; i < m_handleCount && m_hitHandle < 0; ++i) {
    const CChartRect& r = m_handleRegions[static_cast<size_t>(i)];
    if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom) m_hitHandle = i;
  }
  return m_hitHandle;
}

bool CFibonacci::Track(CChartPoint point) {
  if (m_movePending) {
    // Less than 3 pixels in both directions still counts as a click. m_lastX and m_lastY keep the
    // press position meanwhile, so the first real step covers the full distance and the figure
    // does not lag behind the pointer.
    if (std::abs(point.x - m_lastX) < 3 && std::abs(point.y - m_lastY) < 3) return false;
    m_movePending = false;
  }
  m_tracking = 1;
  if (point.x == m_lastX && point.y == m_lastY) return true;
  const bool levelKind = IsLevelKind(m_kind);
  if (m_kind == 3) {
    // Moves the start by the number of bars the pointer has crossed, since the grabbed line need
    // not be the first one. With the start at bar 100, a press at bar 108 and the pointer at bar
    // 111, the new start is 103.
    m_bar[0] = m_pressBar + BarAt(point.x) - BarAt(m_pressX);
  } else if (!levelKind || point.y != m_lastY) {
    if (m_hitHandle < 0) {
      const int32_t dx = point.x - m_lastX;
      const int32_t dy = point.y - m_lastY;
      for (CChartPoint& p : m_pt) p = {p.x + dx, p.y + dy};
    } else {
      m_pt[static_cast<size_t>(m_hitHandle)] = point;
    }
    // Updated only when the points were moved. A level figure ignores a purely sideways step, and
    // the next vertical step then carries the sideways distance too.
    m_lastX = point.x;
    m_lastY = point.y;
  }
  if (m_kind == 2) {
    BarsAndKeysFromPoints(3);
    PricesFromPixels(3);
  }
  if (levelKind) LevelPricesFromPixels();
  return true;
}

// Turns the pixels left by a move back into bars, keys and prices. A projection takes the plain
// pixel values, while the other two-point figures go through SnappedPrice. Where Place follows, it
// puts the points back exactly on their bars.
void CFibonacci::Finish(CChartPoint point) {
  switch (m_kind) {
    case 2:
      BarsAndKeysFromPoints(3);
      PricesFromPixels(3);
      Place();
      break;
    case 3:
      if (m_pView) m_key[0] = m_pView->GetBarTime(m_bar[0]);
      m_pt[0].x = point.x;
      break;
    case 4:
    case 5:
      BarsAndKeysFromPoints(2);
      UpdateLevelPrices();
      break;
    default:
      BarsAndKeysFromPoints(2);
      UpdateLevelPrices();
      PlacementBars();
      Place();
      break;
  }
}

// Finish runs even after a click without a drag. The handle is released last, because the final
// Track still needs it.
bool CFibonacci::EndMove(CChartPoint point) {
  if (m_tracking) Track(point);
  m_tracking = 0;
  m_movePending = false;
  Finish(point);
  m_hitHandle = -1;
  return true;
}

void CFibonacci::MoveTo(int32_t x, int32_t y) {
  // The pixels may be out of date after scrolling or scaling, so they are computed again before
  // the distance to the target is measured.
  Place();
  const int32_t dx = x - m_pt[0].x;
  const int32_t dy = y - m_pt[0].y;
  for (CChartPoint& p : m_pt) p = {p.x + dx, p.y + dy};
  if (m_kind == 3) m_bar[0] = BarAt(x);
  m_tracking = 0;
  m_movePending = false;
  Finish({x, y});
}

bool CFibonacci::PasteAt(CChartPoint point) {
  if (!m_pView) return false;
  MoveTo(point.x, point.y);
  return true;
}

// Returns 1 or 0 for the option's state and -1 where it does not apply, which ToggleOption uses as
// its test.
int CFibonacci::GetOption(int command) const {
  if (!HasLevelLines(m_kind)) return -1;
  if (command == kOptionExtendRight) return m_extendRight ? 1 : 0;
  if (command == kOptionAdjustCoordinate) return m_adjust ? 1 : 0;
  return -1;
}

bool CFibonacci::ToggleOption(int command) {
  if (GetOption(command) < 0) return false;
  int32_t& flag = command == kOptionExtendRight ? m_extendRight : m_adjust;
  flag = flag ? 0 : 1;
  return true;
}

// ---- re-anchoring ----

bool CFibonacci::Reanchor() {
  // Bar numbers shift when bars are added in front, but the time keys do not, so they decide where
  // the figure belongs. For kinds 1 and 6 the result tells whether the remembered placement bars
  // moved; for the others true means that the anchors were settled.
  m_hidden = 0;
  if (!m_pView) return false;
  const IChartToolView& v = *m_pView;
  // A point whose time is outside the data hides the tool.
  auto refind = [&](size_t i) {
    if (v.GetBarTime(m_bar[i]) == m_key[i]) return true;
    const int32_t found = v.FindNearestBar(0, m_key[i]);
    if (found < 0) {
      m_hidden = 1;
      return false;
    }
    m_bar[i] = found;
    return true;
  };
  if (m_kind == 2) return refind(0) && refind(1) && refind(2);
  if (m_kind == 3) return refind(0);
  // The earlier point must be found in the data; its shift then serves for whatever cannot be
  // looked up by itself.
  const size_t early = m_bar[1] < m_bar[0] ? 1 : 0;
  const size_t late = 1 - early;
  int32_t shift = 0;
  if (v.GetBarTime(m_bar[early]) != m_key[early]) {
    const int32_t old = m_bar[early];
    if (!refind(early)) return false;
    shift = m_bar[early] - old;
  }
  if (v.GetBarTime(m_bar[late]) != m_key[late]) {
    const int32_t found = v.FindNearestBar(0, m_key[late]);
    // The later point may lie where no bar is found and then moves with the earlier one. If 50
    // bars were added in front, the early point goes from 10 to 60 and a late point at 130 goes to
    // 180, so the figure keeps its width.
    m_bar[late] = found < 0 ? m_bar[late] + shift : found;
  }
  if (!IsLevelKind(m_kind)) return true;
  const int32_t first = std::max(0, m_placedFirst + shift);
  const int32_t right = std::max(0, m_placedRight + shift);
  const bool moved = first != m_placedFirst || right != m_placedRight;
  m_placedFirst = first;
  m_placedRight = right;
  return moved;
}

// ---- drawing ----

ChartColor CFibonacci::Color() const {
  int32_t index = m_color;
  return charttools::ToolColor(index);
}

CChartRect CFibonacci::Plot(const CChartDC& dc) const {
  const CChartRect plot = m_pView->GetPanePlotRect(m_pane);
  return dc.IsPrinting() ? m_pView->ScaleRect(plot) : plot;
}

// Point 2, m_pt[1], is the centre of the arcs. With the centre at row 100, point 1 at row 250 and
// a plot from 20 to 400, the clip runs from 100 to 400.
CChartRect CFibonacci::ArcClip(const CChartRect& plot) const {
  // Only the half on point 1's side of point 2's level shows.
  CChartRect clip = plot;
  if (m_pt[1].y < m_pt[0].y)
    clip.top = std::max(clip.top, m_pt[1].y);
  else
    clip.bottom = std::min(clip.bottom, m_pt[1].y);
  return clip;
}

void CFibonacci::ClearRegions() const {
  m_region.Clear();
  m_handleRegions = {};
  m_handleCount = 0;
}

// Returns true also when there is nothing to paint because the tool is hidden or being dragged.
bool CFibonacci::PlaceAndDraw(CChartDC& dc, bool selected) {
  if (m_hidden) return true;
  // While dragged the figure is the window's rubber band.
  if (m_tracking || m_creating) return true;
  return Draw(dc, selected);
}

bool CFibonacci::Draw(CChartDC& dc, bool selected) {
  // Emptied before the checks, so a figure that is hidden or cannot be placed leaves no old
  // regions to be hit.
  ClearRegions();
  if (m_hidden || !m_pView || !Place()) return false;
  // The negated comparison also holds for a value that is not a number, which a plain "less than
  // 0" would miss. Place must have run, since the prices are read from the pixel points.
  if (IsLevelKind(m_kind) && !(m_levelPrices[0] >= 0)) LevelPricesFromPixels();
  dc.Save();
  charttools::SelectToolPen(dc, m_color, m_style, m_width);
  DrawFigure(dc, true);
  dc.Restore();
  if (selected) DrawHandles(dc, 1);
  return true;
}

// Draws straight from m_pt without Place, which would put the points back on their stored bars
// during a drag. The pen is the background colour with its bits inverted, so white gives black.
void CFibonacci::DrawRubberBand(CChartDC& dc) const {
  if (!m_pView || !(m_creating || m_tracking)) return;
  dc.Save();
  dc.SetPen(m_pView->GetBackColor() ^ 0xFFFFFFu, 1, EChartPenStyle::kSolid);
  DrawFigure(dc, false);
  dc.Restore();
}

// With final false this is the rubber band: inverted text colour and an extra green segment
// between the points.
void CFibonacci::DrawFigure(CChartDC& dc, bool final) const {
  const CChartRect plot = Plot(dc);
  dc.Save();
  dc.ClipRect(m_kind == 4 ? ArcClip(plot) : plot);
  CChartFont font = m_pView->GetChartFontObject();
  font.height = 14;
  dc.SetFont(font);
  dc.SetTransparentText();
  dc.SetTextAlign(kTextLeft | kTextTop);
  dc.SetTextColor(final ? Color() : m_pView->GetBackColor() ^ 0xFFFFFFu);
  switch (m_kind) {
    case 2: DrawProjection(dc); break;
    case 3: DrawTimeZones(dc); break;
    case 4: DrawArcs(dc); break;
    case 5: DrawFan(dc); break;
    default: DrawLevels(dc, final); break;
  }
  // The rubber band also shows the segment between the two points.
  if (!final && m_kind != 2 && m_kind != 3) {
    dc.SetPen(ChartRgb(0, 178, 0), 1, EChartPenStyle::kSolid);
    dc.DrawLine(m_pt[0].x, m_pt[0].y, m_pt[1].x, m_pt[1].y);
  }
  dc.Restore();
}

void CFibonacci::Label(CChartDC& dc, int32_t x, int32_t y, const std::string& text) const {
  if (!text.empty()) dc.TextOut(x, y, text);
}

void CFibonacci::DrawLevels(CChartDC& dc, bool final) const {
  const CChartRect plot = Plot(dc);
  const CChart* chart = m_pView->GetPaneChart(m_pane);
  const int32_t plotRight = chart ? chart->GetPlotRect().right : plot.right;
  // The left end is kept at column 2 or more, so the percentage label stays readable when a point
  // has scrolled off to the left.
  const int32_t left = std::max(std::min(m_pt[0].x, m_pt[1].x), 2);
  const int32_t right = m_extendRight ? plotRight : std::max(m_pt[0].x, m_pt[1].x);
  if (left == right) return;
  const bool firstRight = m_pt[1].x < m_pt[0].x;
  const int32_t b = firstRight ? m_pt[0].y : m_pt[1].y;
  const int32_t a = firstRight ? m_pt[1].y : m_pt[0].y;
  const int32_t textHeight = m_pView->GetTextHeight();
  const int decimals = std::clamp(m_pView->GetLegendDecimals(0) + 1, 0, 10);
  for (size_t i = 0; i < kLevels; ++i) {
    // Level 0 lies on the right-hand point's row and level 1 on the left-hand one's, matching the
    // order in SetLevelPrices. A line outside the plot is skipped; one too near the top for its
    // label is drawn without it.
    const int32_t y = Trunc(b + Trunc(static_cast<double>(a - b) * m_levels[i]));
    if (y < plot.top || y > plot.bottom) continue;
    dc.DrawLine(left, y, right, y);
    if (final) m_region.Add(Box(left, y - 1, right, y + 2));
    const int32_t row = y - (textHeight + 3);
    if (row < plot.top) continue;
    Label(dc, left, row, Percent(m_levels[i], 5));
    // While the figure follows the pointer the prices are left out.
    if (m_tracking || !IsUsable(m_levelPrices[i])) continue;
    const std::string price = FormatFixedC(m_levelPrices[i], decimals);
    Label(dc, right - dc.GetTextExtent(price).cx, row, price);
  }
}

// Draws the levels of the first leg's price span, measured from the third point. Prices 100, 120
// and 110 put level 1.618 at 110 + 20 * 1.618 = 142.36. Each row comes from its price through
// ValueToY, not from dividing pixels.
void CFibonacci::DrawProjection(CChartDC& dc) const {
  const CChartRect plot = Plot(dc);
  const bool complete = m_step >= 2;
  if (!complete) {
    // The legs placed so far with a mark at each point.
    dc.DrawLine(m_pt[0].x, m_pt[0].y, m_pt[1].x, m_pt[1].y);
    if (m_step == 1) dc.DrawLine(m_pt[1].x, m_pt[1].y, m_pt[2].x, m_pt[2].y);
    for (int i = 0; i <= std::min(m_step + 1, 2); ++i) {
      const CChartPoint p = m_pt[static_cast<size_t>(i)];
      dc.Rectangle({p.x - 3, p.y - 3, p.x + 3, p.y + 3});
    }
    if (m_step == 0) return;
  }
  const double base = m_price[2] > 0.00001 ? m_price[2] : m_price[1];
  const double span = m_price[1] - m_price[0];
  const int32_t start = std::max(m_bar[2] >= 0 || !complete ? m_pt[2].x : m_pt[1].x, 2);
  const CChart* chart = m_pView->GetPaneChart(m_pane);
  const int32_t plotRight = chart ? chart->GetPlotRect().right : plot.right;
  // Without the extend option the lines are as long as the first leg is wide: points at columns
  // 100, 160 and 130 give lines from 130 to 190.
  const int32_t end = m_extendRight ? plotRight : Trunc(start + std::abs(static_cast<double>(m_pt[1].x - m_pt[0].x)));
  const int32_t textHeight = m_pView->GetTextHeight();
  const int decimals = std::clamp(m_pView->GetLegendDecimals(0) + 1, 0, 10);
  for (size_t i = 0; i < kLevels; ++i) {
    const double price = base + span * m_levels[i];
    int32_t y = 0;
    if (!IsUsable(price) || !m_pView->ValueToY(m_pane, price, y)) continue;
    dc.DrawLine(start, y, end, y);
    if (complete) m_region.Add(Box(start, y - 1, end, y + 2));
    const int32_t row = y - textHeight - 2;
    Label(dc, start, row, Percent(m_levels[i], 5));
    const std::string text = FormatFixedC(price, decimals);
    Label(dc, end - dc.GetTextExtent(text).cx, row, text);
  }
}

// Sums of the Fibonacci numbers, counted from the start bar: a limit of 10 gives 0, 1, 2, 4, 7.
// The limit itself is excluded, and a limit of zero or less gives an empty list. The sums are
// 64-bit, so the last step past the limit cannot overflow.
std::vector<int32_t> CFibonacci::ZoneOffsets(int32_t limit) {
  std::vector<int32_t> offsets;
  int64_t offset = 0;
  int64_t a = 1;
  int64_t b = 1;
  while (offset < limit) {
    offsets.push_back(static_cast<int32_t>(offset));
    offset += a;
    const int64_t next = a + b;
    a = b;
    b = next;
  }
  return offsets;
}

void CFibonacci::DrawTimeZones(CChartDC& dc) const {
  const IChartToolView& v = *m_pView;
  const int32_t start = m_bar[0];
  const int32_t first = v.GetFirstVisibleBar();
  const CChart* chart = v.GetPaneChart(m_pane);
  int32_t end = -1;
  if (chart) v.XToBar(chart->GetPlotRect().right, end);
  // For this kind m_bar[1] is not an anchor but the bar of the first line drawn, where DrawHandles
  // puts its mark. It is reset before the early return so that no mark remains from an earlier
  // drawing.
  m_bar[1] = -2;
  if (start < 0 || first < 0 || end < 0) return;
  const CChartRect pane = v.GetPaneRect(m_pane);
  for (int32_t offset : ZoneOffsets(end - start)) {
    const int32_t bar = start + offset;
    int32_t x = -1;
    if (bar < first || !v.BarToX(m_pane, bar, x) || x < 0) continue;
    dc.DrawLine(x, pane.top, x, pane.bottom);
    m_region.Add(Box(x - 1, pane.top, x + 2, pane.bottom));
    // The label is the offset plus one, which makes the lines read 1, 2, 3, 5, 8, 13.
    dc.TextOut(x + 2, pane.bottom - 40, std::to_string(offset + 1));
    if (m_bar[1] == -2) m_bar[1] = bar;
  }
}

// The radii are fractions of the distance between the points: 300 columns and 400 rows apart gives
// 500, and level 0.382 a radius of 191. Full circles are drawn, and the clip set in DrawFigure
// leaves one half visible.
void CFibonacci::DrawArcs(CChartDC& dc) const {
  const CChartRect plot = Plot(dc);
  const CChartPoint c = m_pt[1];
  const bool below = c.y < m_pt[0].y;
  const double d =
      std::trunc(std::hypot(static_cast<double>(m_pt[1].x - m_pt[0].x), static_cast<double>(m_pt[1].y - m_pt[0].y)));
  // A ring far larger than the plot shows nothing of itself there.
  const double diagonal = std::hypot(static_cast<double>(plot.Width()), static_cast<double>(plot.Height()));
  const int32_t textHeight = dc.GetTextExtent("00.0%").cy;
  dc.SetNullBrush();
  for (size_t i = 0; i < 3; ++i) {
    const double radius = std::trunc(d * m_levels[i]);
    // Compared as a double before the cast, so an enormous radius never reaches the integer
    // arithmetic below.
    if (radius > kMaxArcDiagonals * diagonal) continue;
    const int32_t r = static_cast<int32_t>(radius);
    dc.Ellipse({c.x - r, c.y - r, c.x + r, c.y + r});
    m_region.Add(HalfRing(c, r, below));
    const std::string text = Percent(m_levels[i], 4);
    const int32_t width = dc.GetTextExtent(text).cx;
    const int32_t top = below ? c.y + r - textHeight - 2 : c.y - r - textHeight - 2;
    Label(dc, c.x - width / 2, top, text);
  }
}

void CFibonacci::DrawFan(CChartDC& dc) const {
  const CChartRect plot = Plot(dc);
  // Two points in one column would divide by zero in the slope.
  if (m_pt[0].x == m_pt[1].x) return;
  if (m_pt[0].x > plot.right && m_pt[1].x > plot.right) return;
  const bool firstLeft = m_pt[0].x < m_pt[1].x;
  const CChartPoint l = firstLeft ? m_pt[0] : m_pt[1];
  const CChartPoint r = firstLeft ? m_pt[1] : m_pt[0];
  for (size_t i = 0; i < 3; ++i) {
    // The rays start at the left point and cross the right point's column at fractions of the
    // height difference. From (100, 300) and (300, 100), level 0.5 aims at row 200: slope -0.5,
    // intercept 350, so a plot edge at column 500 is met at row 100.
    const int32_t target = Trunc(r.y + static_cast<double>(l.y - r.y) * m_levels[i]);
    const double slope = static_cast<double>(target - l.y) / static_cast<double>(r.x - l.x);
    const double intercept = l.y - slope * l.x;
    const int32_t endY = Trunc(slope * plot.right + intercept);
    dc.DrawLine(l.x, l.y, plot.right, endY);
    const std::string text = Percent(m_levels[i], 4);
    const CChartSize size = dc.GetTextExtent(text);
    CChartPoint anchor{plot.right, endY};
    CChartPoint at{plot.right - size.cx - 2, endY};
    // When the ray leaves through the top or bottom, the label and hit band end at that crossing
    // instead of the right edge. In the example above, a plot top of 150 is crossed at (150 - 350)
    // / -0.5 = column 400. The test for a zero slope guards the division.
    if (endY < plot.top && slope != 0) {
      anchor = {Trunc((plot.top - intercept) / slope), plot.top};
      at = {anchor.x - size.cx - 2, plot.top};
    } else if (endY + size.cy > plot.bottom && slope != 0) {
      anchor = {Trunc((plot.bottom - intercept) / slope), plot.bottom};
      at = {anchor.x - size.cx - 2, plot.bottom - size.cy};
    }
    Label(dc, at.x, at.y, text);
    m_region.Add({{l.x, l.y - 1}, {l.x, l.y + 2}, {anchor.x, anchor.y + 2}, {anchor.x, anchor.y - 1}});
  }
}

// Draws the marks and, when set is not zero, records their squares for HitTestHandles. The time
// zones get one mark at mid-pane but no square, since Track moves them as a whole.
void CFibonacci::DrawHandles(CChartDC& dc, int set) {
  m_handleRegions = {};
  m_handleCount = 0;
  if (!m_pView) return;
  const CChartRect plot = Plot(dc);
  dc.Save();
  dc.ClipRect(m_kind == 4 ? ArcClip(plot) : plot);
  dc.SetPen(ChartRgb(150, 150, 150), 1, EChartPenStyle::kSolid);
  std::vector<CChartPoint> marks;
  if (m_kind == 3) {
    int32_t x = -1;
    if (m_bar[1] >= 0 && m_pView->BarToX(m_pane, m_bar[1], x) && x >= 1) {
      const CChartRect pane = m_pView->GetPaneRect(m_pane);
      InvertHandle(dc, {x, (pane.top + pane.bottom) / 2});
    }
    dc.Restore();
    return;
  }
  dc.DrawLine(m_pt[0].x, m_pt[0].y, m_pt[1].x, m_pt[1].y);
  marks = {m_pt[0], m_pt[1]};
  if (m_kind == 2) {
    dc.DrawLine(m_pt[1].x, m_pt[1].y, m_pt[2].x, m_pt[2].y);
    marks.push_back(m_pt[2]);
  }
  for (const CChartPoint& p : marks) InvertHandle(dc, p);
  dc.Restore();
  if (!set) return;
  for (size_t i = 0; i < marks.size(); ++i) m_handleRegions[i] = HandleSquare(marks[i]);
  m_handleCount = static_cast<int>(marks.size());
}

// ---- the tip ----

std::string CFibonacci::GetDescription() const {
  // The names follow the order of kinds 1 to 6. The points are appended as time and price with
  // four decimals, three for a projection and two for the others; the time zones show just their
  // start time.
  static constexpr const char* kNames[] = {"Fibonacci Retracements", "Fibonacci Projections", "Fibonacci Time Zones",
                                           "Fibonacci Arcs",         "Fibonacci Fan Lines",   "Latitude Projection"};
  const std::string name = kNames[std::clamp(m_kind, 1, 6) - 1];
  if (!m_pView) return name;
  const int32_t type = m_pView->GetBarPeriod().GetType();
  if (m_kind == 3) return name + "(" + FormatBarTime(m_key[0], type, false) + ")";
  std::string text = name + "(";
  const int points = m_kind == 2 ? 3 : 2;
  for (size_t i = 0; i < static_cast<size_t>(points); ++i) {
    if (i > 0) text += "- ";
    text += FormatBarTime(m_key[i], type, false) + ", " + FormatFixedC(m_price[i], 4);
  }
  return text + ")";
}

// ---- the record ----

void CFibonacci::Store(CArchive& ar) const {
  // Serialize also fills a key when reading, so it needs keys it may change; this method is const
  // and hands it copies.
  CTimeKey keys[3] = {m_key[0], m_key[1], m_key[2]};
  ar.WriteInt(m_bar[0]);
  ar.WriteInt(m_bar[1]);
  keys[0].Serialize(ar);
  keys[1].Serialize(ar);
  ar.WriteInt(m_placedFirst);
  ar.WriteInt(m_placedRight);
  ar.WriteDouble(m_price[0]);
  ar.WriteDouble(m_price[1]);
  ar.WriteInt(m_kind);
  ar.WriteInt(m_width);
  ar.WriteInt(m_color);
  ar.WriteShort(m_pane);
  for (double level : m_levels) ar.WriteDouble(level);
  ar.WriteInt(m_style);
  ar.WriteGuid(kLevelPricesTag);
  for (double price : m_levelPrices) ar.WriteDouble(price);
  // The third point is written for projections only, between the two tagged sections. ReadRecord
  // must test the kind at the same place, or what follows would be read from the wrong position.
  if (m_kind == 2) {
    ar.WriteInt(m_bar[2]);
    keys[2].Serialize(ar);
    ar.WriteDouble(m_price[2]);
  }
  ar.WriteGuid(kExtendRightTag);
  ar.WriteInt(m_extendRight);
}

bool CFibonacci::ReadRecord(CArchive& ar) {
  m_bar[0] = ar.ReadInt();
  m_bar[1] = ar.ReadInt();
  m_key[0].Serialize(ar);
  m_key[1].Serialize(ar);
  m_placedFirst = ar.ReadInt();
  m_placedRight = ar.ReadInt();
  m_price[0] = ar.ReadDouble();
  m_price[1] = ar.ReadDouble();
  m_kind = ar.ReadInt();
  m_width = ar.ReadInt();
  m_color = ar.ReadInt();
  m_pane = ar.ReadShort();
  for (double& level : m_levels) level = ar.ReadDouble();
  m_style = ar.ReadInt();
  // When the tag is not found, the level prices keep their initial values and no doubles are
  // consumed here.
  if (ar.ReadGuidTag(kLevelPricesTag)) {
    for (double& price : m_levelPrices) price = ar.ReadDouble();
  }
  if (m_kind == 2) {
    m_bar[2] = ar.ReadInt();
    m_key[2].Serialize(ar);
    m_price[2] = ar.ReadDouble();
    // The step is not part of the record. A stored projection has its three points, so it counts
    // as complete, and Place and DrawProjection use the third one.
    m_step = 2;
  }
  if (ar.ReadGuidTag(kExtendRightTag)) m_extendRight = ar.ReadInt() ? 1 : 0;
  // Values that would reach pixel arithmetic are checked; a level price
  // that is not a number is the unset state and is computed at drawing.
  if (m_kind < 1 || m_kind > 6 || m_pane < 0 || m_pane > 5) return false;
  for (double price : m_price)
    if (!IsUsable(price)) return false;
  for (double level : m_levels)
    if (!IsUsableLevel(level)) return false;
  for (double& price : m_levelPrices)
    if (price == price && !IsUsable(price)) return false;
  m_width = std::clamp<int32_t>(m_width, 1, 8);
  return true;
}

bool CFibonacci::Load(CArchive& ar) {
  // Reads into a separate object, so a rejected or shortened record leaves this tool as it was.
  CFibonacci read(m_pView);
  try {
    if (!read.ReadRecord(ar)) return false;
  } catch (const CArchiveException&) {
    // A record cut short counts as not read, so the caller keeps nothing
    // and reads no later record from the wrong place.
    return false;
  }
  CopyFrom(read);
  m_step = read.m_step;
  m_extendRight = read.m_extendRight;
  const CAppSettings& s = AppSettings();
  // The adjust option is not stored in the record; it follows the current settings, chosen by kind
  // just as in BeginCreate.
  m_adjust = m_kind == 6 ? s.m_bExtensionSimple : (m_kind == 1 || m_kind == 2) ? s.m_bExtension : 0;
  return true;
}
