// How a study shows itself in its pane: its lines in their line types, its
// horizontal lines and selection marks, its legend, the pane's value range
// it needs, the mouse hits on it, and the two in-place redraws of a live
// tick.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "chart/chart_column_line.h"
#include "chart/chart_element.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"
#include "studies/framework/study.h"

namespace {

// Line types of a study line's style.
constexpr int kTypeHidden = 5;
// Types 6 to 8 have drawing code of their own. Any other type is drawn as a connected line, with
// the type number choosing the pen.
constexpr int kTypeHistogram = 6;
constexpr int kTypeDots = 7;
constexpr int kTypeBars = 8;

// Bar flags of the style of a bar line.
constexpr uint32_t kBarsChartColours = 1;  // the chart's up and down colours
// The two fill flags count only while the chart-colours flag is off; with it on, the fills come
// from the settings.
constexpr uint32_t kBarsFillDown = 2;
constexpr uint32_t kBarsFillUp = 4;
constexpr uint32_t kBarsByChange = 8;  // up when above the point before

// The surface's pen of a style index. Dash-dot-dot draws as dash-dot, as
// the chart's own grid does.
EChartPenStyle PenStyleOfIndex(int index) {
  switch (LineStyleFromIndex(index)) {
    case kPenDash: return EChartPenStyle::kDash;
    case kPenDot: return EChartPenStyle::kDot;
    case kPenDashDot:
    case kPenDashDotDot: return EChartPenStyle::kDashDot;
    case kPenNull: return EChartPenStyle::kNone;
    default: return EChartPenStyle::kSolid;
  }
}

ChartColor PaletteColour(int index) { return static_cast<ChartColor>(ColorFromIndex(index)); }

// Guards the fixed per-line arrays against an index outside them.
bool IsLine(int line) { return line >= 0 && line < kStudyMaxLines; }

// A dot of a dots line: three pixels across.
CChartRect DotRect(int32_t x, int32_t y) { return {x - 1, y - 1, x + 1, y + 1}; }

}  // namespace

EChartPenStyle PenStyleOfLineType(int lineType) { return PenStyleOfIndex(lineType); }

// ---- placing points ----

namespace {

// What one drawing of a line needs of the element, fetched once.
struct LinePlacer {
  const CChart& chart;
  int side;
  int32_t displacement;
  double multiplier;

  // The displacement moves the picture, not the data: with a displacement of 3, the value of bar
  // 100 is drawn at bar 103.
  int32_t X(int32_t bar) const { return chart.BarToX(bar + displacement); }
  int32_t Y(double value) const {
    // A plain study skips the multiplication; the pixel is the same.
    return chart.ValueToY(multiplier == 1.0 ? value : value * multiplier, side);
  }
  CChartPoint At(const CStudyValue& v) const { return {X(v.bar), Y(v.value)}; }
  // The pixel row of value 0, on which sticks and bars stand.
  int32_t Base() const { return chart.ValueToY(0.0, side); }
};

// The colours and fills a bar line draws with.
struct BarPaint {
  ChartColor down = 0;
  ChartColor up = 0;
  bool fillDown = false;
  bool fillUp = false;
};

}  // namespace

namespace {

// Takes colours and fills either from the chart's own look or from the line's style, never a mix
// of the two.
BarPaint BarPaintOf(const CStudyLineStyle& style, const IChartStudyView* view) {
  BarPaint paint;
  if (style.barFlags & kBarsChartColours) {
    const CAppSettings& settings = AppSettings();
    // The look of series 0 for the price kind of pane 0 (kinds 41-47) and
    // the view's background.
    const int kind = view ? static_cast<unsigned char>(view->GetPaneKind(0)) : 41;
    // Kind 43 gives index 2. The clamp keeps a kind outside the known ones from indexing past the
    // table.
    const int type = std::clamp(kind - 41, 0, kChartTypeCount - 1);
    // Without a view the background counts as mode 1, which picks the white scheme.
    const int scheme = (view ? view->GetBackgroundMode() : 1) == 1 ? kSchemeWhite : kSchemeBlack;
    const ChartTypeStyle& look = settings.m_chartSymbols[0].types[static_cast<size_t>(type)];
    paint.down = PaletteColour(static_cast<int>(look.dwDownColor[static_cast<size_t>(scheme)]));
    paint.up = PaletteColour(static_cast<int>(look.dwUpColor[static_cast<size_t>(scheme)]));
    paint.fillDown = settings.m_bDownFilled != 0;
    paint.fillUp = settings.m_bUpFilled != 0;
  } else {
    paint.down = PaletteColour(style.color);
    paint.up = PaletteColour(style.color2);
    paint.fillDown = (style.barFlags & kBarsFillDown) != 0;
    paint.fillUp = (style.barFlags & kBarsFillUp) != 0;
  }
  return paint;
}

// One bar of a bar line: filled when its side says so, then outlined.
void DrawBar(CChartDC& dc, const LinePlacer& place, const CStudyValueArray& values, size_t i, int32_t halfWidth,
             uint32_t flags, const BarPaint& paint, int32_t width, EChartPenStyle penStyle) {
  const CChartPoint pt = place.At(values[i]);
  const int32_t yb = place.Base();
  // Top and bottom are sorted, because the value may lie above or below the zero line.
  const CChartRect r{pt.x - halfWidth, std::min(pt.y, yb), pt.x + halfWidth, std::max(pt.y, yb)};
  bool up;
  if (flags & kBarsByChange) {
    // The first point has none before it and is compared with 0. For values 5 then 3 the second
    // bar is down here, though it would be up by the zero-line rule below. An unchanged value
    // counts as down.
    const double before = i > 0 ? values[i - 1].value : 0.0;
    up = values[i].value > before;
  } else {
    // Pixels are compared, not values, and y grows downwards. A small positive value that lands on
    // the zero line's own pixel therefore counts as down.
    up = pt.y < yb;
  }
  const ChartColor colour = up ? paint.up : paint.down;
  if (up ? paint.fillUp : paint.fillDown) dc.FillRect(r, colour);
  dc.SetPen(colour, width, penStyle);
  // Five points, the last equal to the first, so that the outline closes.
  const CChartPoint outline[5] = {
      {r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  dc.Polyline(outline, 5);
}

}  // namespace

// ---- drawing ----

void CStudy::DrawLine(CChartDC& dc, int line) {
  if (!m_pChart || !IsLine(line)) return;
  if (line == 0) {
    DrawHorizonLines(dc);
    const IChartStudyView* view = GetView();
    if (view && view->GetSelectedObject() == static_cast<const CChartStudy*>(this)) DrawSelectionHandles(dc, 1);
  }
  const CStudyValueArray& values = GetValues(line);
  const int count = static_cast<int>(values.size());
  // The visible range is cut to the points that exist, since the line can be shorter than the
  // range asked for.
  const int last = std::min(GetLastVisibleIndex(line), count - 1);
  // Nothing is drawn unless the last visible index is at least 1; this also covers an empty line,
  // where the index is negative.
  if (last < 1) return;
  const int first = std::max(GetFirstVisibleIndex(line), 0);
  if (first > last) return;

  // The style index can differ from the line number, so style and colour are both looked up
  // through it.
  const int styleIndex = GetStyleIndexOfLine(line);
  const CStudyLineStyle& style = GetStyle(styleIndex);
  const int type = style.lineType;
  const EChartPenStyle penStyle = PenStyleOfIndex(type);
  const ChartColor colour = GetLineColor(styleIndex);
  const LinePlacer place{*m_pChart, ValueSide(), m_displacement, m_multiplier};

  dc.Save();
  dc.SetPen(colour, style.width, penStyle);
  switch (type) {
    case kTypeHistogram: {
      const int32_t yb = place.Base();
      // The sticks are gathered as pairs of value point and zero point and handed over in one
      // call.
      std::vector<CChartPoint> sticks;
      sticks.reserve(static_cast<size_t>(last - first + 1) * 2);
      for (int i = first; i <= last; ++i) {
        const CChartPoint pt = place.At(values[static_cast<size_t>(i)]);
        sticks.push_back(pt);
        sticks.push_back({pt.x, yb});
      }
      dc.DrawSegments(sticks.data(), sticks.size());
      break;
    }
    case kTypeDots:
      for (int i = first; i <= last; ++i) {
        const CChartPoint pt = place.At(values[static_cast<size_t>(i)]);
        dc.Ellipse(DotRect(pt.x, pt.y));
      }
      break;
    case kTypeBars: {
      const BarPaint paint = BarPaintOf(style, GetView());
      const int32_t w = m_pChart->GetTickWidth();
      for (int i = first; i <= last; ++i)
        DrawBar(dc, place, values, static_cast<size_t>(i), w, style.barFlags, paint, style.width, penStyle);
      break;
    }
    default: {
      // One polyline for the whole line; a hidden line goes through with
      // the null pen. Zoomed out, a one-pixel solid line keeps only what
      // each pixel column shows of its points (the same pixels); a wider
      // or patterned pen joins and dashes every point, so it gets them all.
      if (m_columnMerge && style.width <= 1 && penStyle == EChartPenStyle::kSolid) {
        const CChartRect plot = m_pChart->GetPlotRect();
        CColumnPolyline line(plot.top, plot.bottom);
        for (int i = first; i <= last; ++i) {
          const CChartPoint pt = place.At(values[static_cast<size_t>(i)]);
          line.Add(pt.x, pt.y);
        }
        line.Flush();
        dc.Polyline(line.Points().data(), line.Points().size());
        break;
      }
      std::vector<CChartPoint> points;
      points.reserve(static_cast<size_t>(last - first + 1));
      for (int i = first; i <= last; ++i) points.push_back(place.At(values[static_cast<size_t>(i)]));
      dc.Polyline(points.data(), points.size());
      break;
    }
  }
  dc.Restore();
}

void CStudy::DrawHorizonLines(CChartDC& dc) {
  if (!m_pChart || m_horizonLines.empty()) return;
  dc.Save();
  for (const CHorizonLine& h : m_horizonLines) {
    // Reference values are levels of the scale: the multiplier is not applied.
    dc.SetPen(PaletteColour(h.color), h.width, PenStyleOfIndex(h.penStyle));
    // The study's own scale side is passed here, while the points of its lines use ValueSide().
    m_pChart->DrawValueLine(dc, h.value, m_scaleSide);
  }
  dc.Restore();
}

void CStudy::DrawSelectionHandles(CChartDC& dc, int /*flag*/) {
  if (!m_pChart) return;
  int line = 0;
  // For these types the first of five lines that has points carries the marks; with all five empty
  // there are none.
  if (m_type <= 503) {
    // The moving averages may leave their first lines empty.
    line = -1;
    for (int n = 0; n < 5; ++n) {
      if (!GetValues(n).empty()) {
        line = n;
        break;
      }
    }
    if (line < 0) return;
  }
  const CStudyValueArray& values = GetValues(line);
  const int last = std::min(GetLastVisibleIndex(line), static_cast<int>(values.size()) - 1);
  if (last < 1) return;
  // The marks start one step beyond the second visible point and stop before the last. With
  // visible indexes 10 to 62, p starts at 11 and the step is 51 / 5 = 10, so the marks sit at 21,
  // 31, 41, 51 and 61. A range ending at 61 gives four, because the fifth would fall on the last
  // point.
  int p = GetFirstVisibleIndex(line) + 1;
  if (p > last) return;
  const int step = std::max(1, (last - p) / 5);
  const LinePlacer place{*m_pChart, ValueSide(), m_displacement, m_multiplier};
  const CChartRect plot = m_pChart->GetPlotRect();
  for (int k = 0; k < 5; ++k) {
    p += step;
    if (p >= last) break;
    const CChartPoint pt = place.At(values[static_cast<size_t>(p)]);
    // A mark outside the plot is skipped without ending the loop, as later points may be inside
    // again.
    if (pt.x < 0 || pt.y < plot.top || pt.y > plot.bottom) continue;
    DrawSelectHandle(dc, pt.x, pt.y);
  }
}

void CStudy::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  if (m_type == kStudyTypeVolumeDistribute) return;
  double value = 0.0;
  if (useBar) {
    value = GetValueAt(0, bar);
  } else {
    const CStudyValueArray& values = GetValues(0);
    const int count = static_cast<int>(values.size());
    if (count > 0) {
      // Without a bar the legend shows the value drawn at the newest bar. With 100 points and a
      // displacement of 5 that is index 94, as later points are drawn further right. If the shift
      // passes the start of the line, or is not positive, the newest value is used; an empty line
      // shows 0.
      const int shifted = count - 1 - m_displacement;
      value = m_displacement > 0 && shifted >= 0 ? values[static_cast<size_t>(shifted)].value : values.back().value;
    }
  }
  const double v = value * m_multiplier;
  // Six significant places in all: the digits before the point take theirs.
  int digits = 0;
  // Each division by ten counts one digit before the point, up to six. NaN and infinity skip the
  // count.
  if (std::isfinite(v))
    for (double a = std::fabs(v); a >= 1.0 && digits < 6; a /= 10.0) ++digits;
  // 1234.5 has four digits before the point and is shown as 1234.50; 0.05 has none and is shown as
  // 0.050000.
  const int decimals = std::max(0, 6 - digits);
  // Large enough for the widest double printed without decimals.
  char number[400];
  std::snprintf(number, sizeof number, "  % .*f  ", decimals, v);
  const std::string text = GetTitle() + number;
  dc.SetTextColor(GetLineColor(GetStyleIndexOfLine(0)));
  dc.TextOut(x, y, text);
  // x is the caller's variable and moves past the text, so the next legend can follow on. The
  // blanks drawn after it do not move it.
  x += dc.GetTextExtent(text).cx;
  dc.TextOut(x, y, "     ");
}

// ---- live redraws ----

void CStudy::KeepShownNewest() {
  // Must run before an update changes the values. While the flag is set, further calls keep the
  // first copy, so after several updates the tail still holds what was on screen.
  if (m_shownKept) return;
  m_shownKept = true;
  for (size_t line = 0; line < m_values.size(); ++line) {
    const CStudyValueArray& values = m_values[line];
    ShownTail& tail = m_shownTails[line];
    // The count is kept even for a short line, because DrawLastSegment uses it to tell whether
    // points were added since.
    tail.count = values.size();
    if (tail.count >= 1) tail.newest = values[tail.count - 1];
    if (tail.count >= 2) tail.before = values[tail.count - 2];
  }
}

void CStudy::DrawLastSegments(CChartDC& dc) {
  for (int line = 0; line < m_lineCount && line < kStudyMaxLines; ++line) DrawLastSegment(dc, line);
}

// Paints over the newest piece of a line with the background colour, so that DrawLastPoint can
// draw the changed one. It works from the kept tail: if 10.5 is on screen and the value is now
// 10.7, the piece at 10.5 must be erased.
void CStudy::DrawLastSegment(CChartDC& dc, int line) {
  if (!m_pChart || !IsLine(line)) return;
  const CStudyValueArray& values = GetValues(line);
  const size_t count = values.size();
  if (count < 2) return;
  const IChartStudyView* view = GetView();
  if (!view) return;
  const int styleIndex = GetStyleIndexOfLine(line);
  const CStudyLineStyle& style = GetStyle(styleIndex);
  // A hidden line left nothing to erase; painting its segment over would
  // wipe what lies beneath it.
  if (style.lineType == kTypeHidden) return;
  const ChartColor back = view->GetBackColor();
  const LinePlacer place{*m_pChart, ValueSide(), m_displacement, m_multiplier};
  // What the picture shows: the points kept before an update changed
  // them, unless the line has other points since (a new bar).
  CStudyValue before = values[count - 2];
  CStudyValue newest = values[count - 1];
  const ShownTail& kept = m_shownTails[static_cast<size_t>(line)];
  // Both tests are needed, since the same count can go with a different newest bar; then the kept
  // points no longer match the line.
  if (m_shownKept && kept.count == count && kept.newest.bar == newest.bar) {
    before = kept.before;
    newest = kept.newest;
  }
  const CChartPoint pt = place.At(newest);
  const int32_t yb = place.Base();
  dc.Save();
  // Solid whatever the line's own pattern, so the whole length of the segment is covered.
  dc.SetPen(back, style.width, EChartPenStyle::kSolid);
  switch (style.lineType) {
    case kTypeHistogram: dc.DrawLine(pt.x, pt.y, pt.x, yb); break;
    case kTypeDots:
      // The brush is set as well, so the inside of the dot is erased along with its rim.
      dc.SetBrush(back);
      dc.Ellipse(DotRect(pt.x, pt.y));
      break;
    case kTypeBars: {
      const int32_t w = m_pChart->GetTickWidth();
      // One pixel larger than the drawn bar on the right and at the value end. With x 50, half
      // width 3, value at row 20 and zero at row 60, the bar's outline is 47 to 53 by 20 to 60 and
      // the erased area is 47 to 54 by 19 to 60.
      const CChartRect r{pt.x - w, pt.y < yb ? pt.y - 1 : yb, pt.x + w + 1, pt.y < yb ? yb : pt.y + 1};
      dc.FillRect(r, back);
      break;
    }
    default: {
      const CChartPoint from = place.At(before);
      dc.DrawLine(from.x, from.y, pt.x, pt.y);
      break;
    }
  }
  dc.Restore();
}

// Stops at the first line whose newest piece does not fit the plot and returns false; the lines
// before it have been drawn by then.
bool CStudy::DrawLastPoints(CChartDC& dc) {
  for (int line = 0; line < m_lineCount && line < kStudyMaxLines; ++line)
    if (!DrawLastPoint(dc, line)) return false;
  return true;
}

bool CStudy::DrawLastPoint(CChartDC& dc, int line) {
  // True here means there is nothing to draw, which is not a failure to fit.
  if (!m_pChart || !IsLine(line)) return true;
  const CStudyValueArray& values = GetValues(line);
  const int count = static_cast<int>(values.size());
  if (count < 2) return true;
  // The newest visible point, which is not the newest point of the line when the chart is scrolled
  // back.
  const int p = std::min(GetLastVisibleIndex(line), count - 1);
  if (p < 0) return true;
  const int styleIndex = GetStyleIndexOfLine(line);
  const CStudyLineStyle& style = GetStyle(styleIndex);
  const EChartPenStyle penStyle = PenStyleOfIndex(style.lineType);
  const LinePlacer place{*m_pChart, ValueSide(), m_displacement, m_multiplier};
  const CChartRect plot = m_pChart->GetPlotRect();
  // Rows on the top and bottom edge still count as inside. The horizontal position is not tested.
  const auto outside = [&plot](int32_t y) { return y < plot.top || y > plot.bottom; };
  const CChartPoint pt = place.At(values[static_cast<size_t>(p)]);

  if (style.lineType == kTypeBars) {
    dc.Save();
    // The same routine as in the full drawing, so a live bar gets the same colour, fill and
    // outline.
    DrawBar(dc, place, values, static_cast<size_t>(p), m_pChart->GetTickWidth(), style.barFlags,
            BarPaintOf(style, GetView()), style.width, penStyle);
    dc.Restore();
    return true;
  }
  const ChartColor colour = GetLineColor(styleIndex);
  switch (style.lineType) {
    case kTypeHistogram: {
      const int32_t yb = place.Base();
      // Both ends of the stick must lie in the plot, otherwise nothing is drawn for it.
      if (outside(pt.y) || outside(yb)) return false;
      dc.Save();
      dc.SetPen(colour, style.width, penStyle);
      dc.DrawLine(pt.x, pt.y, pt.x, yb);
      dc.Restore();
      return true;
    }
    case kTypeDots:
      if (outside(pt.y)) return false;
      dc.Save();
      dc.SetPen(colour, style.width, penStyle);
      dc.Ellipse(DotRect(pt.x, pt.y));
      dc.Restore();
      return true;
    default: {
      // The newest visible point has no segment when it is the first.
      if (p < 1) return true;
      const CChartPoint before = place.At(values[static_cast<size_t>(p - 1)]);
      if (outside(pt.y) || outside(before.y)) return false;
      dc.Save();
      dc.SetPen(colour, style.width, penStyle);
      dc.DrawLine(before.x, before.y, pt.x, pt.y);
      dc.Restore();
      return true;
    }
  }
}

// ---- value range ----

void CStudy::CalcMinMax() {
  if (!m_pSeries || !m_pChart) return;
  // The values have to be up to date before they are read below.
  EnsureStudyData();
  // The limits start the wrong way round so that the first value replaces both. lowest() is needed
  // because min() of a double is a tiny positive number.
  double maxValue = std::numeric_limits<double>::lowest();
  double minValue = 1e20;
  // NaN fails both comparisons and so leaves the limits alone.
  const auto take = [&maxValue, &minValue](double v) {
    if (maxValue <= v) maxValue = v;
    if (minValue >= v) minValue = v;
  };
  for (int line = 0; line < m_lineCount && line < kStudyMaxLines; ++line) {
    const CStudyValueArray& values = GetValues(line);
    const int type = GetStyle(GetStyleIndexOfLine(line)).lineType;
    // Hidden lines must not stretch the scale for something the user cannot see.
    if (values.empty() || type == kTypeHidden) continue;
    const int first = std::max(GetFirstVisibleIndex(line), 0);
    const int last = std::min(GetLastVisibleIndex(line), static_cast<int>(values.size()) - 1);
    // Multiplied as in the drawing, so the range fits what is shown.
    for (int i = first; i <= last; ++i) take(values[static_cast<size_t>(i)].value * m_multiplier);
    if (type == kTypeHistogram || type == kTypeBars) {
      // Sticks and bars stand on 0, so 0 stays in view.
      if (!(maxValue > 0)) maxValue = 0;
      if (!(minValue < 0)) minValue = 0;
    }
  }
  // Horizontal lines widen the range with their plain value, matching DrawHorizonLines.
  for (const CHorizonLine& h : m_horizonLines) take(h.value);
  // If no value was taken, the start values go through as they are and lose the comparisons there
  // against ordinary chart values, so the pane's range stays.
  HandOverRange(minValue, maxValue);
}

// Widens the range the pane already has and does not narrow it, so several studies can add their
// needs one after another.
void CStudy::HandOverRange(double minValue, double maxValue) {
  if (!m_pChart) return;
  const IChartStudyView* view = GetView();
  bool joined = false;
  if (view) {
    if (m_pChart->IsPriceChart()) {
      const int16_t seriesSide = view->GetSeriesScaleSide(0);
      // In the price pane the series has a say as well: the two scales are joined when it uses
      // side 12, or when this study, the pane's studies and the series share one side.
      joined = view->HasBothScaleStudy(0) || seriesSide == 12 ||
               (m_scaleSide == view->GetPaneStudyScaleSide(0) && m_scaleSide == seriesSide);
    } else {
      const int pane = m_pChart->GetPaneIndex();
      joined = view->HasBothScaleStudy(pane) || m_scaleSide == view->GetPaneStudyScaleSide(pane);
    }
  }
  if (joined) {
    // Both sides get the same limits. With a study range of 5 to 20, side 0 at 0 to 10 and side 1
    // at 8 to 15, both end at 0 to 20.
    const double newMax = std::max({maxValue, m_pChart->GetMaxValue(0), m_pChart->GetMaxValue(1)});
    const double newMin = std::min({minValue, m_pChart->GetMinValue(0), m_pChart->GetMinValue(1)});
    for (int side = 0; side < 2; ++side) {
      m_pChart->SetMaxValue(side, newMax);
      m_pChart->SetMinValue(side, newMin);
    }
    return;
  }
  // Only the study's own side takes the widened range.
  for (int side = 0; side < 2; ++side) {
    // Side 12 takes both scales, 11 takes index 1 and any other value takes index 0.
    const bool own = m_scaleSide == 12 || (side == 1) == (m_scaleSide == 11);
    if (!own) continue;
    m_pChart->SetMaxValue(side, std::max(m_pChart->GetMaxValue(side), maxValue));
    m_pChart->SetMinValue(side, std::min(m_pChart->GetMinValue(side), minValue));
  }
}

// ---- mouse hits ----

int CStudy::HitTest(CChartPoint point, int32_t bar, CStudy*& out) {
  for (int line = 0; line < m_lineCount && line < kStudyMaxLines; ++line)
    if (HitTestLine(point, bar, line, m_displacement)) {
      // Set only on a hit. Lines are tried in order and the first one under the pointer wins.
      out = this;
      return kHitStudy;
    }
  return 0;
}

bool CStudy::HitTestLine(CChartPoint point, int32_t bar, int line, int32_t displacement) const {
  if (!m_pChart || !IsLine(line)) return false;
  // Only the vertical placing is used from here; x comes straight from `bar`, which is already the
  // bar under the pointer.
  const LinePlacer place{*m_pChart, ValueSide(), displacement, m_multiplier};
  const int32_t yb = place.Base();
  int exact = -1;
  // A bar without a point of its own in this line cannot be hit.
  if (!FindBarIndexExact(line, bar, exact)) return false;
  const CStudyValueArray& values = GetValues(line);
  const int count = static_cast<int>(values.size());
  // Finds the point shown at the bar rather than the one computed for it. If the bar's own point
  // has index 100 and the displacement is 3, point 97 is drawn there.
  const int p = exact - displacement;
  const int first = GetFirstVisibleIndex(line);
  const int last = std::min(GetLastVisibleIndex(line), count - 1);
  if (p < 0 || p < first || p > last) return false;
  const auto y = [&](int i) { return place.Y(values[static_cast<size_t>(i)].value); };
  bool hit = false;
  switch (GetStyle(GetStyleIndexOfLine(line)).lineType) {
    case kTypeHistogram:
      // The neighbouring bars are tried too, since the pointer can be near a stick while it counts
      // as being over the next bar.
      for (int d = -1; d <= 1 && !hit; ++d) {
        const int i = p + d;
        if (i < first || i > last) continue;
        const int32_t x = m_pChart->BarToX(bar + d);
        const int32_t xs[2] = {x, x};
        const int32_t ys[2] = {yb, y(i)};
        hit = CChart::IsPointOnSegment(point, xs, ys);
      }
      break;
    case kTypeDots:
      for (int d = -1; d <= 1 && !hit; ++d) {
        const int i = p + d;
        if (i < first || i > last) continue;
        const double dx = static_cast<double>(point.x) - m_pChart->BarToX(bar + d);
        const double dy = static_cast<double>(point.y) - y(i);
        // Hits within two pixels of the centre: offsets of 2 and 0 give 4 and hit, 2 and 1 give 5
        // and miss.
        hit = std::trunc(dx * dx + dy * dy) <= 4.0;
      }
      break;
    case kTypeBars: {
      if (p >= count) break;
      const int32_t x = m_pChart->BarToX(bar);
      const int32_t w = m_pChart->GetTickWidth();
      const int32_t yp = y(p);
      // The whole area between value and zero line counts, edges included, even when the bar is
      // not filled.
      hit = point.x >= x - w && point.x <= x + w && point.y >= std::min(yp, yb) && point.y <= std::max(yp, yb);
      break;
    }
    default: {
      // With a single visible point there is no segment to hit.
      if (first == last) break;
      const int32_t x = m_pChart->BarToX(bar);
      // The segment arriving from the left is tried first, then the one leaving to the right. Each
      // needs its other end within the visible range.
      if (p > first && p - 1 >= 0) {
        const int32_t xs[2] = {m_pChart->BarToX(bar - 1), x};
        const int32_t ys[2] = {y(p - 1), y(p)};
        hit = CChart::IsPointOnSegment(point, xs, ys);
      }
      if (!hit && p < last && p + 1 < count) {
        const int32_t xs[2] = {x, m_pChart->BarToX(bar + 1)};
        const int32_t ys[2] = {y(p), y(p + 1)};
        hit = CChart::IsPointOnSegment(point, xs, ys);
      }
      break;
    }
  }
  return hit;
}
