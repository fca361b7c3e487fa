/*
 * Draws prices as a line of closes, a line of percentages, open-high-low-close bars, candles and
 * Heikin Ashi candles, for up to three series on two value scales. CalcValueRange first merges the
 * visible values of the series into the ranges of the sides; Draw then maps bars and values to
 * pixels with BarToX and ValueToY, and HitTest repeats the same geometry. DrawHighlight repaints
 * just the newest mark on a live price, or drops the manual scale and asks the view for a redraw
 * when the price leaves the range. The percentage line takes its base closes from CalcValueRange,
 * so that must run before it can draw or be hit. When bars are narrower than a pixel, the drawing
 * loops gather them by pixel column, so that the output follows the width of the plot rather than
 * the bar count.
 */
#include "chart/chart_price.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <deque>

#include "chart/chart_column_line.h"
#include "chart/chart_region.h"
#include "chart/chart_view.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"

namespace {

// While true, a line of whatever length goes out in one Polyline call; false cuts lines longer
// than kChartPolylinePiece points into pieces. The value is shared by all elements.
bool g_polylineSwitch = true;

// Colour of the live segment at the end of a line while the view updates automatically.
constexpr ChartColor kLiveRed = ChartRgb(255, 0, 0);

// A price range of equal values has no height to scale: it is widened
// around its value. Positive values keep the classic 1.5 / 0.5 factors;
// a negative one is widened the other way round so the maximum stays above
// the minimum, and a range at zero gets one unit either side.
void WidenFlatRange(double& high, double& low) {
  // The test is absolute, not relative to the price: a range narrower than 0.000001 counts as
  // flat. A difference that is not a number fails both comparisons and returns with the bounds
  // unchanged.
  const double d = high - low;
  if (!(d > -1e-6 && d < 1e-6)) return;
  // Zero has to be caught first, since multiplying it by the factors below would leave the range
  // flat.
  if (std::fabs(high) < 1e-6 && std::fabs(low) < 1e-6) {
    high += 1.0;
    low -= 1.0;
  } else if (high < 0) {
    // Example: -100 / -100 becomes -50 / -150. The factors of the positive case would give -150 /
    // -50, with the maximum below the minimum.
    high *= 0.5;
    low *= 1.5;
  } else {
    // Example: 100 / 100 becomes 150 / 50.
    high *= 1.5;
    low *= 0.5;
  }
}

// Neither bound may be missing, and the maximum must not lie below the
// minimum (a series without visible bars gives the reset values).
bool IsUsableRange(double high, double low) { return std::isfinite(high) && std::isfinite(low) && high >= low; }

// Just code 11 selects side 1; a series on both sides (12) is drawn on side 0 here, whereas
// GetSeriesSide lets the pane's study decide.
int SideOfCode(int code) { return code == 11 ? 1 : 0; }

// One pen (and, for candles, one brush) with everything it draws.
struct CBatch {
  CChartPen pen;
  int fill = 0;  // 0 none, 1 filled with the pen colour, 2 hollow body
  // Two points per segment, start then end; the count handed to DrawSegments is the number of
  // points.
  std::vector<CChartPoint> segments;
  // Candle bodies, painted after the segments of the same batch.
  std::vector<CChartRect> rects;
};

// The batches of one drawing pass; a pen is set once per batch.
class CBatchSet {
 public:
  // Returns the index of the batch with this pen and fill, adding one when there is none. Batches
  // are not removed or reordered, so an index stays good for the whole pass. The search is linear
  // and runs once per bar, which suits the handful of pens a pass uses.
  size_t Get(const CChartPen& pen, int fill = 0) {
    for (size_t i = 0; i < m_batches.size(); ++i)
      if (m_batches[i].pen == pen && m_batches[i].fill == fill) return i;
    m_batches.push_back(CBatch{pen, fill, {}, {}});
    return m_batches.size() - 1;
  }
  CBatch& operator[](size_t i) { return m_batches[i]; }
  void AddSegment(size_t i, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    m_batches[i].segments.push_back({x1, y1});
    m_batches[i].segments.push_back({x2, y2});
  }
  // Batches go out in the order their pens were first asked for, not in bar order: where marks of
  // two pens overlap, the pen that appeared later lies on top.
  void Paint(CChartDC& dc) {
    for (const CBatch& b : m_batches) {
      if (b.segments.empty() && b.rects.empty()) continue;
      dc.SetPen(b.pen.colour, b.pen.width);
      if (!b.segments.empty()) dc.DrawSegments(b.segments.data(), b.segments.size());
      if (!b.rects.empty()) {
        if (b.fill == 1)
          dc.SetBrush(b.pen.colour);
        else
          dc.SetNullBrush();
        for (const CChartRect& r : b.rects) dc.Rectangle(r);
      }
    }
  }

 private:
  // A deque grows at its end without moving what it holds, so a reference from operator[] survives
  // a later Get.
  std::deque<CBatch> m_batches;
};

// The pixel rows each pen sets in one pixel column, exactly as drawing
// every bar by itself with a one-pixel pen sets them: a vertical line from
// y1 to y2 sets rows min..max - 1 (the row alone when they are equal). The
// bars of a column need not touch (a gap between two bars stays a gap), so
// the rows are kept one bit each and written out as runs, a line per run:
// a column costs its runs, whatever its bar count.
class CColumnRows {
 public:
  // Rows top..bottom (inclusive) can be kept.
  CColumnRows(int32_t top, int32_t bottom)
      : m_top(top), m_words(static_cast<size_t>(std::max(0, bottom - top + 1) + 63) / 64) {}
  // False, keeping nothing, when a row lies outside the rows kept.
  bool AddLine(size_t batch, int32_t y1, int32_t y2) {
    // The end row of a line is left out whichever way it is drawn: 10 to 14 and 14 to 10 both set
    // rows 10..13, while 10 to 10 sets row 10.
    const int32_t a = std::min(y1, y2);
    const int32_t b = y1 == y2 ? a : std::max(y1, y2) - 1;
    // The first test also keeps the cast in the second from seeing a negative number. Rows are
    // kept in whole words, so a few rows below the requested bottom are accepted too: 101 rows
    // take two words, room for 128.
    if (a < m_top || static_cast<size_t>(b - m_top) >= m_words * 64) return false;
    // The range test has to come before this call: Of puts the batch on the used list, and a
    // listed batch without rows would send Emit past the end of its words.
    Rows& rows = Of(batch);
    const int32_t lo = a - m_top;
    const int32_t hi = b - m_top;
    uint64_t* bits = rows.bits.data();
    const size_t w0 = static_cast<size_t>(lo) >> 6;
    const size_t w1 = static_cast<size_t>(hi) >> 6;
    if (w0 == w1) {
      // A mask of hi - lo + 1 ones moved up to lo. With lo 3 and hi 6 the shift by 60 leaves four
      // ones, and moving them by 3 sets bits 3..6.
      bits[w0] |= (~uint64_t{0} >> (63 - (hi - lo))) << (lo & 63);
    } else {
      // Across words: from lo to the end of its word, whole words between, then from the start of
      // the last word to hi. With lo 60 and hi 130 that is bits 60..63 of word 0, all of word 1
      // and bits 0..2 of word 2.
      bits[w0] |= ~uint64_t{0} << (lo & 63);
      for (size_t w = w0 + 1; w < w1; ++w) bits[w] = ~uint64_t{0};
      bits[w1] |= ~uint64_t{0} >> (63 - (hi & 63));
    }
    // These bounds limit which words Emit reads and clears, so they must cover every bit set
    // above.
    rows.first = std::min(rows.first, lo);
    rows.last = std::max(rows.last, hi);
    return true;
  }
  // Equal ends make AddLine keep the single row y, which is what a horizontal tick one pixel long
  // sets in its column.
  bool AddRow(size_t batch, int32_t y) { return AddLine(batch, y, y); }
  bool Empty() const { return m_used.empty(); }
  // Each pen's runs as lines down column x; then nothing is kept.
  void Emit(CBatchSet& batches, int32_t x) {
    // Visits just the pens that set a row in this column. A run may cross word borders: start
    // stays set from one word to the next until a clear bit ends the run.
    for (size_t batch : m_used) {
      Rows& rows = m_rows[batch];
      // Runs of set bits, word by word; the words are cleared as read.
      int32_t start = -1;
      for (size_t w = static_cast<size_t>(rows.first) >> 6; w <= static_cast<size_t>(rows.last) >> 6; ++w) {
        const uint64_t word = rows.bits[w];
        // Cleared while reading, so the same storage serves the next column without a separate
        // wipe.
        rows.bits[w] = 0;
        const int32_t base = static_cast<int32_t>(w * 64);
        int pos = 0;
        while (pos < 64) {
          if (start < 0) {
            // Outside a run: look for the next set bit at or above pos; none left means go on to
            // the next word.
            const uint64_t rest = word >> pos;
            if (rest == 0) break;
            pos += std::countr_zero(rest);
            start = base + pos;
          } else {
            // Inside a run: look for the next clear bit. The shift brings in zeros from above, so
            // zero here means that the rest of the word is set and the run goes on into the next
            // word.
            const uint64_t rest = ~word >> pos;
            if (rest == 0) break;
            pos += std::countr_zero(rest);
            // The line ends on the first clear row, because a line leaves its end row out: set
            // bits 3..6 give a line from 3 to 7.
            batches.AddSegment(batch, x, m_top + start, x, m_top + base + pos);
            start = -1;
          }
        }
      }
      // A run is still open here just when it reaches the top bit of the last word read, and that
      // bit is then rows.last.
      if (start >= 0) batches.AddSegment(batch, x, m_top + start, x, m_top + rows.last + 1);
      // Back to the empty state, by which Of recognises that the batch has to be listed again.
      rows.first = INT32_MAX;
      rows.last = -1;
    }
    m_used.clear();
  }

 private:
  // The rows of one pen in the current column; last below zero means that none is kept.
  struct Rows {
    // Bit i stands for pixel row m_top + i.
    std::vector<uint64_t> bits;
    int32_t first = INT32_MAX;
    int32_t last = -1;
  };
  // Gives the rows of a batch, making room on first use, and lists the batch in m_used when it
  // holds none. The caller must then set at least one row, or Emit meets a listed batch without
  // bounds. The reference ends with the next call that enlarges m_rows.
  Rows& Of(size_t batch) {
    if (batch >= m_rows.size()) m_rows.resize(batch + 1);
    Rows& rows = m_rows[batch];
    if (rows.bits.empty()) rows.bits.assign(m_words, 0);
    if (rows.last < 0) m_used.push_back(batch);
    return rows;
  }
  // The pixel row of bit 0.
  int32_t m_top;
  // Words per pen, rounded up: 101 rows need (101 + 63) / 64 = 2.
  size_t m_words;
  std::vector<Rows> m_rows;  // by batch
  // Batches with rows in the current column, each listed once, in the order they first set one.
  std::vector<size_t> m_used;
};

// A line of fewer than two points draws nothing.
void PolylineInPieces(CChartDC& dc, const std::vector<CChartPoint>& points) {
  if (points.size() < 2) return;
  if (points.size() <= kChartPolylinePiece || g_polylineSwitch) {
    dc.Polyline(points.data(), points.size());
    return;
  }
  // Each piece starts at the previous piece's last point, so the line stays joined.
  size_t start = 0;
  // Stops once start is the last point, so the final piece has at least two points. The step is
  // count - 1, so kChartPolylinePiece must be at least 2 for the loop to move on.
  while (start + 1 < points.size()) {
    const size_t count = std::min(kChartPolylinePiece, points.size() - start);
    dc.Polyline(points.data() + start, count);
    start += count - 1;
  }
}

ChartColor PaletteColour(uint32_t index) {
  int i = static_cast<int>(index);
  return ColorFromIndex(i);
}

// Mode 1 means the white scheme, any other value the black one; the result indexes the per-scheme
// colours in the settings.
int SchemeOfMode(int32_t backgroundMode) { return backgroundMode == 1 ? kSchemeWhite : kSchemeBlack; }

// The settings keep a look per price kind 41-47; other kinds borrow the nearest.
int TypeOfKind(int kind) { return std::clamp(kind - 41, 0, kChartTypeCount - 1); }

}  // namespace

bool GetChartPolylineSwitch() { return g_polylineSwitch; }
// Takes effect the next time a line is drawn; nothing is repainted here.
void SetChartPolylineSwitch(bool on) { g_polylineSwitch = on; }

// White combined by exclusive or: drawing the mark twice takes it away.
void DrawSelectHandle(CChartDC& dc, int32_t x, int32_t y) {
  dc.InvertRect({x - 3, y - 3, x + 3, y + 3}, ChartRgb(255, 255, 255));
}

// Sorts a candle by its body and by its close against the previous close. Falling bodies give 1
// (closed above the previous close), 0 (below) or 3 (level); rising bodies give 2 (closed below),
// 0 (above) or 4 (level); without a body it is 5 at or above the previous close and 6 below.
// Example: open 10, close 9 gives 1 after a close of 8, 3 after 9 and 0 after 9.5.
int CandleChangeType(double open, double close, double prevClose) {
  if (open > close) {
    if (close > prevClose) return 1;
    // The tolerance works on one side: a close 0.000001 below the previous one is level (3), but
    // one 0.000001 above it has already returned 1.
    return prevClose - close >= 0.00001 ? 0 : 3;
  }
  if (open < close) {
    if (close < prevClose) return 2;
    // The mirror image: here a close slightly above the previous one is level (4), and one
    // slightly below has already returned 2.
    return close - prevClose >= 0.00001 ? 0 : 4;
  }
  return close >= prevClose ? 5 : 6;
}

// ==== CChartLine ====

CChartLine::CChartLine(CCorvantiViewChart* view, CPriceSeries* const series[3], CChartStudyList* studies)
    : CChart(view, series, studies) {}

// True when the series exists and the view lists it for this pane. It also proves m_pView
// non-null, which the loops over the series rely on after calling it.
bool CChartLine::UsesSeries(int n) const {
  return m_pView && GetSeries(n) && m_pView->PaneHasSeries(GetPaneIndex(), n);
}

// The side on which the series is drawn. A series scaled on both sides (12) gives way to the
// pane's study: with the study on 10 or 12 the price uses side 1, otherwise side 0.
int CChartLine::GetSeriesSide(int n) const {
  if (!m_pView) return 0;
  const int code = m_pView->GetSeriesScaleSide(n);
  if (code == 11) return 1;
  if (code == 12) {
    const int study = m_pView->GetPaneStudyScaleSide(GetPaneIndex());
    return study == 10 || study == 12 ? 1 : 0;
  }
  return 0;
}

int CChartLine::GetPaneKindCode() const {
  // Through unsigned char the code lies in 0..255, so one above 127 does not turn negative.
  return m_pView ? static_cast<unsigned char>(m_pView->GetPaneKind(GetPaneIndex())) : 0;
}

// The look comes from three choices: the symbol slot (n clamped into the table), the element kind,
// and the scheme of the background. Without a view the white scheme is used.
ChartColor CChartLine::GetSeriesUpColour(int n) const {
  const int s = std::clamp(n, 0, kChartSymbols - 1);
  const int scheme = SchemeOfMode(m_pView ? m_pView->GetBackgroundMode() : 1);
  return PaletteColour(AppSettings().m_chartSymbols[s].types[TypeOfKind(GetElementKind())].dwUpColor[scheme]);
}

ChartColor CChartLine::GetSeriesDownColour(int n) const {
  const int s = std::clamp(n, 0, kChartSymbols - 1);
  const int scheme = SchemeOfMode(m_pView ? m_pView->GetBackgroundMode() : 1);
  return PaletteColour(AppSettings().m_chartSymbols[s].types[TypeOfKind(GetElementKind())].dwDownColor[scheme]);
}

int32_t CChartLine::GetSeriesPenWidth(int n) const {
  const int s = std::clamp(n, 0, kChartSymbols - 1);
  // Clamped to 1..16, so a zero or negative setting still gives a visible line.
  return std::clamp(AppSettings().m_chartSymbols[s].types[TypeOfKind(GetElementKind())].nWidth, 1, 16);
}

// The sign of which selects the pens: above zero just the up pen, below zero just the down pen,
// zero both. With useColour the given colour replaces the series' own; the width comes from the
// settings either way.
void CChartLine::CreateSeriesPens(int which, int series, bool useColour, ChartColor colour) {
  const int32_t width = GetSeriesPenWidth(series);
  if (which >= 0) {
    m_upPen = {useColour ? colour : GetSeriesUpColour(series), width, true};
    m_upPenCopy = m_upPen;
  }
  if (which <= 0) m_downPen = {useColour ? colour : GetSeriesDownColour(series), width, true};
}

// Resets the two drawing pens; m_upPenCopy keeps the last up pen.
void CChartLine::DeleteSeriesPens() {
  m_upPen = {};
  m_downPen = {};
}

// The first value gets the tick to the left of the bar, the second the one to the right; both meet
// the bar at x. With a region the two ticks are added to it as well.
void CChartLine::DrawOhlcTicks(CChartDC& dc, int32_t bar, double first, double second, int sideCode,
                               CChartRegion* region) {
  const int side = SideOfCode(sideCode);
  const int32_t x = BarToX(bar);
  const int32_t tw = m_tickWidth;
  const int32_t y1 = ValueToY(first, side);
  const int32_t y2 = ValueToY(second, side);
  dc.DrawLine(x - tw, y1, x, y1);
  dc.DrawLine(x, y2, x + tw, y2);
  if (region) {
    AddSegmentToRegion(x - tw, y1, x, y1, *region, true);
    AddSegmentToRegion(x, y2, x + tw, y2, *region, true);
  }
}

void CChartLine::DrawValueSegment(CChartDC& dc, int32_t bar1, int32_t bar2, double value1, double value2, int sideCode,
                                  CChartRegion* region, bool add, int32_t barOffset, double factor) {
  // Offset and factor are applied together as soon as one of them is not neutral; the other then
  // changes nothing. An offset of 2 with factor 1 moves bars 10 and 11 to 12 and 13 and keeps
  // their values.
  if (barOffset != 0 || factor != 1.0) {
    value1 *= factor;
    value2 *= factor;
    bar1 += barOffset;
    bar2 += barOffset;
  }
  const int side = SideOfCode(sideCode);
  const int32_t x1 = BarToX(bar1);
  const int32_t x2 = BarToX(bar2);
  const int32_t y1 = ValueToY(value1, side);
  const int32_t y2 = ValueToY(value2, side);
  dc.DrawLine(x1, y1, x2, y2);
  if (region) AddSegmentToRegion(x1, y1, x2, y2, *region, add);
}

void CChartLine::DrawHistogramBar(CChartDC& dc, int32_t bar, double base, double value, int series, bool down,
                                  CChartRegion* region) {
  const int32_t x = BarToX(bar);
  // A bar whose centre lies left of the first pixel column is left out.
  if (x < 0 || !m_pView) return;
  const int code = m_pView->GetSeriesScaleSide(series);
  int32_t yBase = 0;
  int32_t yValue = 0;
  if (code >= 10 && code <= 12) {
    const int side = code == 11 ? 1 : 0;
    yBase = ValueToY(base, side);
    yValue = ValueToY(value, side);
  }
  const int32_t tw = m_tickWidth;
  const ChartHistogramStyle& look =
      AppSettings().m_chartHistogram[static_cast<size_t>(SchemeOfMode(m_pView->GetBackgroundMode()))];
  const ChartColor colour = down ? look.clrDown : look.clrUp;
  const bool filled = (down ? look.bDownFilled : look.bUpFilled) != 0;
  // A hollow bar is filled with the background colour, so what was drawn behind it does not show
  // through. FillRect gets the smaller y first, because value may lie on either side of base.
  dc.FillRect({x - tw, std::min(yBase, yValue), x + tw, std::max(yBase, yValue)},
              filled ? colour : m_pView->GetBackColor());
  // The outline from the base corner round.
  const CChartPoint outline[5] = {
      {x - tw, yBase}, {x - tw, yValue}, {x + tw, yValue}, {x + tw, yBase}, {x - tw, yBase}};
  dc.SetPen(colour, std::clamp<int32_t>(m_pView->GetSeriesLineWidth(series), 1, 16));
  dc.Polyline(outline, 5);
  // Four corners are enough for the region; the fifth point just closes the drawn outline.
  if (region) region->Add(outline, 4);
}

// Only widens: the range found at the start of a pass stays part of the result. Code 12 meets both
// conditions and widens both sides.
void CChartLine::MergeRangeA(int sideCode, double high, double low) {
  if (sideCode == 10 || sideCode == 12) {
    SetMaxValue(0, std::max(high, GetMaxValue(0)));
    SetMinValue(0, std::min(low, GetMinValue(0)));
  }
  if (sideCode == 11 || sideCode == 12) {
    SetMaxValue(1, std::max(high, GetMaxValue(1)));
    SetMinValue(1, std::min(low, GetMinValue(1)));
  }
}

// The first series to reach a side replaces that side's old range, later ones widen it. With
// 100..120 from series 0 and 90..110 from series 1 on the same side the result is 90..120. The
// caller must clear m_sideScaled before the pass and have a view.
void CChartLine::MergeRangeB(int n, double high, double low, bool bothSides) {
  const int code0 = m_pView->GetSeriesScaleSide(0);
  const int code = m_pView->GetSeriesScaleSide(n);
  // A compare series shares the scale of series 0 when both have the same side or either one is on
  // both sides.
  const bool merge = n > 0 && (code0 == 12 || code == 12 || code0 == code);
  bool sides[2] = {code == 10 || code == 12, code == 11 || code == 12};
  // The percentage line asks for this: series that share a scale then write both sides, so the
  // percentages read the same on either axis.
  if (bothSides && merge) sides[0] = sides[1] = true;
  for (int side = 0; side < 2; ++side) {
    if (!sides[side]) continue;
    // A side that an earlier series of this pass already scaled keeps its
    // range too: two compare series away from series 0's side share it.
    const bool keep = merge || m_sideScaled[side];
    SetMaxValue(side, keep ? std::max(high, GetMaxValue(side)) : high);
    SetMinValue(side, keep ? std::min(low, GetMinValue(side)) : low);
    m_sideScaled[side] = true;
  }
}

void CChartLine::CalcValueRange() {
  if (!m_pView) return;
  const int32_t first = GetSeriesFirstBar(0);
  const int32_t last = GetSeriesLastBar(0);
  // In this case LineValue draws bar 0 at its open, so the open has to count for the range too, or
  // the line could start outside the scale.
  const bool withOpen = first == 0 && m_pView->IsIntradayMode() && m_pView->GetBarPeriod().GetType() < 20;
  for (int n = 0; n < 3; ++n) {
    if (!UsesSeries(n)) continue;
    const CPriceSeries* series = GetSeries(n);
    const CBarSummary& summary = SummaryOf(n);
    // All series are measured over the visible bars of series 0.
    double high = summary.Highest(*series, CBarSummary::kClose, first, last);
    double low = summary.Lowest(*series, CBarSummary::kClose, first, last);
    if (withOpen) {
      if (const CPriceBar* bar = series->PeekBar(0)) {
        high = std::max(high, bar->GetOpen());
        low = std::min(low, bar->GetOpen());
      }
    }
    // A series without a usable value is skipped before the widening, so its reset values cannot
    // reach the scale.
    if (!IsUsableRange(high, low)) continue;
    WidenFlatRange(high, low);
    MergeRangeA(m_pView->GetSeriesScaleSide(n), high, low);
  }
}

// Syncs the cached summary with the series on every call before handing it out. The reference is
// to a member, so DrawLines can keep it through a pass. For a missing series the summary comes
// back unsynced, which is why callers test UsesSeries first.
const CBarSummary& CChartLine::SummaryOf(int n) const {
  CBarSummary& summary = m_summaries[static_cast<size_t>(std::clamp(n, 0, 2))];
  if (const CPriceSeries* series = GetSeries(n)) summary.Sync(*series);
  return summary;
}

// The last bar up to last that falls in the same pixel column as bar. Expects bar <= last. Example
// with bars 100..107 in one column: the probes 101, 103 and 107 match, 115 does not, and halving
// between 107 and 115 tries 111, 109 and 108 before returning 107. A wide column thus costs few
// BarToX calls.
int32_t CChartLine::ColumnEnd(int32_t bar, int32_t last) const {
  const int32_t x = BarToX(bar);
  // Galloping, then halving: bars map to columns in order.
  int32_t good = bar;
  int32_t step = 1;
  // One past the end counts as a miss, so when a probe jumps beyond last the halving still
  // searches the bars between.
  int32_t bad = last + 1;
  while (true) {
    // In 64 bits, because good + step may exceed the range of a bar index.
    const int64_t probe = static_cast<int64_t>(good) + step;
    if (probe > last) break;
    if (BarToX(static_cast<int32_t>(probe)) != x) {
      bad = static_cast<int32_t>(probe);
      break;
    }
    good = static_cast<int32_t>(probe);
    step *= 2;
  }
  while (bad - good > 1) {
    const int32_t mid = good + (bad - good) / 2;
    if (BarToX(mid) == x)
      good = mid;
    else
      bad = mid;
  }
  return good;
}

// The value the line shows for a bar: its close, except that an intraday line starts at the open
// of bar 0. CalcValueRange makes the matching allowance, so the two must change together.
double CChartLine::LineValue(int /*n*/, int32_t bar, const CPriceBar& priceBar) const {
  if (bar == 0 && m_pView && m_pView->IsIntradayMode() && m_pView->GetBarPeriod().GetType() < 20)
    return priceBar.GetOpen();
  return priceBar.GetClose();
}

void CChartLine::Draw(CChartDC& dc) {
  dc.Save();
  CChart::Draw(dc);
  // The picture is drawn afresh: the live segment of the last picture is
  // gone with it and must not be erased over the new lines.
  m_liveX1 = m_liveY1 = m_liveX2 = m_liveY2 = 0;
  DrawLines(dc);
  // Selection handles invert the pixels under them, so they come after the picture is complete.
  if (IsSelected()) DrawSelection(dc, 1);
  dc.Restore();
}

// Draws each series as runs of points, a run per pen. Points are first thinned by pixel column
// inside CColumnPolyline, then each run is painted, and last the live segment goes on top. There
// are two ways to feed the points, column by column or bar by bar, and exactly one is used per
// series.
void CChartLine::DrawLines(CChartDC& dc) {
  if (!m_pView) return;
  // A stretch of the line in one pen; a new one begins where a signal changes the colour.
  struct CRun {
    CChartPen pen;
    CColumnPolyline line;
  };
  for (int n = 0; n < 3; ++n) {
    if (!UsesSeries(n)) continue;
    CPriceSeries* series = GetSeries(n);
    const int32_t first = GetSeriesFirstBar(n);
    const int32_t last = GetSeriesLastBar(n);
    // A line needs two bars. IsSeriesDrawable lets the percentage line refuse a series without a
    // base close.
    if (first < 0 || last - first < 1 || !IsSeriesDrawable(n)) continue;
    const int side = GetSeriesSide(n);
    CreateSeriesPens(0, n, false, 0);
    const CChartPen seriesPen = m_upPen;
    std::vector<CRun> runs;
    runs.push_back({seriesPen, CColumnPolyline(1, 0)});
    int runState = 0;
    const bool signals = GetSignalCount() > 0;
    // Every bar goes to the line, which keeps of the bars that share a
    // pixel column what it shows; a wider pen joins at every bar, and off
    // every bar is kept, the picture to match. No rows: every point kept.
    const bool merge = m_columnMerge && seriesPen.width <= 1;
    const int32_t top = merge ? m_plotTop : 1;
    const int32_t bottom = merge ? m_plotBottom : 0;
    runs.front().line = CColumnPolyline(top, bottom);
    // Many bars to a column: the turns the line keeps of a column are found
    // without looking at every bar. Its first and last two turns come from
    // the bars at its ends, its extremes from the block summary (the
    // mapping to pixels keeps the order of values), and whether the walk
    // turns on its lowest pixel inside from the summary of the bars between
    // the runs at that pixel at either end. A column off the rows, or with
    // a missing close, goes bar by bar.
    const bool byColumn = merge && !signals && m_barSpacing > 0 && m_barSpacing < 1;
    // Limited to bars that exist, because yOf uses the result of PeekBar without a test.
    const int32_t end = std::min(last, series->GetBarCount() - 1);
    const CBarSummary* summary = byColumn ? &SummaryOf(n) : nullptr;
    auto yOf = [&](int32_t bar) { return ValueToY(LineValue(n, bar, *series->PeekBar(bar)), side); };
    auto range = [&](int32_t a, int32_t b, int32_t& yMin, int32_t& yMax) {
      double high = 0;
      double low = 0;
      if (!summary->Range(*series, CBarSummary::kClose, a, b, high, low)) return false;
      // The order may flip on the way to pixels: larger values normally have the smaller y, and
      // percentages of a negative base run the other way. Hence the fresh minimum and maximum.
      const int32_t y1 = ValueToY(CloseToLineValue(n, high), side);
      const int32_t y2 = ValueToY(CloseToLineValue(n, low), side);
      yMin = std::min(y1, y2);
      yMax = std::max(y1, y2);
      return true;
    };
    // The end of the first run of a walk from `from` in steps of `step`
    // (+1 or -1) up to `stop`: the turn it reaches, and where it turned back.
    auto run = [&](int32_t from, int32_t step, int32_t stop, int32_t& at) {
      // Example: the pixels 5, 7, 7, 9, 8 return 9 with at on the bar of the 8. A walk that never
      // turns back leaves at one step beyond stop.
      int32_t turn = yOf(from);
      int dir = 0;
      for (at = from + step; at != stop + step; at += step) {
        const int32_t y = yOf(at);
        if (y == turn) continue;
        const int d = y > turn ? 1 : -1;
        if (dir != 0 && d != dir) break;
        turn = y;
        dir = d;
      }
      return turn;
    };
    auto column = [&](int32_t a, int32_t b) {
      const int32_t x = BarToX(a);
      CColumnPolyline& line = runs.back().line;
      auto everyBar = [&] {
        for (int32_t i = a; i <= b; ++i) line.Add(x, yOf(i));
      };
      // Columns of up to 16 bars go bar by bar.
      if (b - a < 16) return everyBar();
      const int32_t yA = yOf(a);
      const int32_t yB = yOf(b);
      int32_t inMin = 0;
      int32_t inMax = 0;
      // The summary is asked just for the bars inside; the end bars come from yOf. That also
      // covers bar 0 when it is drawn at its open, which a summary of closes would miss.
      if (!range(a + 1, b - 1, inMin, inMax)) return everyBar();
      const int32_t yMin = std::min({yA, yB, inMin});
      const int32_t yMax = std::max({yA, yB, inMax});
      if (yMin < top || yMax > bottom) return everyBar();
      int32_t turnedAt = 0;
      int32_t turnedBackAt = 0;
      const int32_t second = run(a, 1, b, turnedAt);
      const int32_t lastButOne = run(b, -1, a, turnedBackAt);
      // Either the walk from the left never turned back, or the walks from both ends meet or
      // cross. The points picked below would then not be separate turns in bar order.
      if (turnedAt > b || turnedBackAt <= turnedAt) return everyBar();  // few turns: look at them all
      // The runs at the lowest pixel at either end, and a turn on it between.
      int32_t f = a;
      while (f <= b && yOf(f) == yMax) ++f;
      int32_t l = b;
      while (l >= a && yOf(l) == yMax) --l;
      bool turnsOnMax = false;
      // Bars f and l themselves lie off the lowest pixel, so just the bars strictly between them
      // can hold another visit to it; with none between there is nothing to ask.
      if (f + 1 <= l - 1) {
        int32_t lo = 0;
        int32_t hi = 0;
        if (!range(f + 1, l - 1, lo, hi)) return everyBar();
        turnsOnMax = hi == yMax;
      }
      // Six points stand in for the whole column, in the order of the walk: first, second turn,
      // highest pixel, lowest pixel if the walk turns on it inside, last turn but one, last.
      // Without such a turn yMin is given twice, which adds no new pixel.
      for (const int32_t y : {yA, second, yMin, turnsOnMax ? yMax : yMin, lastButOne, yB}) line.Add(x, y);
    };
    // This loop and the next exclude each other through byColumn.
    for (int32_t bar = first; byColumn && bar <= end;) {
      const int32_t colEnd = ColumnEnd(bar, end);
      column(bar, colEnd);
      bar = colEnd + 1;
    }
    for (int32_t bar = first; !byColumn && bar <= last; ++bar) {
      const CPriceBar* priceBar = series->PeekBar(bar);
      if (!priceBar) break;
      const double value = LineValue(n, bar, *priceBar);
      const int32_t x = BarToX(bar);
      const int32_t y = ValueToY(value, side);
      if (signals) {
        int active = 0;
        int state = 0;
        ChartColor colour = 0;
        DrawSignals(dc, bar, x, y, y, active, state, colour, priceBar->GetClose());
        // State 0 means no new signal, so the line keeps its colour until a different non-zero
        // state arrives.
        if (state != 0 && state != runState) {
          CColumnPolyline& current = runs.back().line;
          // Flushed first, so that points still held back for the current column are written and
          // Last is the true end of the run.
          current.Flush();
          const bool joined = current.HasLast();
          // Copied before push_back, which may move the runs and leave the reference current
          // invalid. The new run starts at this point, so the two colours join without a gap.
          const CChartPoint joint = joined ? current.Last() : CChartPoint{};
          // Both arguments set the up pen, which is the one the new run takes.
          CreateSeriesPens(state == 1 ? 1 : 0, n, true, colour);
          runs.push_back({m_upPen, CColumnPolyline(top, bottom)});
          if (joined) runs.back().line.Add(joint.x, joint.y);
          runState = state;
        }
      }
      runs.back().line.Add(x, y);
    }
    size_t total = 0;
    for (CRun& run : runs) {
      run.line.Flush();
      total += run.line.Points().size();
    }
    // The runs become one list, without the joints they share, and go out in pieces with the
    // series' own pen.
    if (total > kChartPolylinePiece && !g_polylineSwitch) {
      std::vector<CChartPoint> all;
      all.reserve(total);
      for (CRun& run : runs)
        for (const CChartPoint& p : run.line.Points())
          if (all.empty() || !(all.back() == p)) all.push_back(p);
      dc.SetPen(seriesPen.colour, seriesPen.width);
      PolylineInPieces(dc, all);
    } else {
      for (CRun& run : runs) {
        if (run.line.Points().size() < 2) continue;
        dc.SetPen(run.pen.colour, run.pen.width);
        dc.Polyline(run.line.Points().data(), run.line.Points().size());
      }
    }
    DeleteSeriesPens();
    // Just a series that reaches the newest bar gets the live segment. checkScale is false, so
    // drawing does not itself ask for another redraw.
    if (last == GetLastMappedBar()) {
      if (const CPriceBar* lastBar = series->PeekBar(last)) DrawHighlight(dc, false, lastBar->GetClose(), n);
    }
  }
}

// Up to five handles at equal steps after the first visible bar: bars 0..100 give 20, 40, 60, 80
// and 100.
void CChartLine::DrawSelection(CChartDC& dc, int /*flag*/) {
  const CPriceSeries* series = GetSeries(0);
  if (!series || !m_pView) return;
  const int32_t a = GetSeriesFirstBar(0);
  const int32_t b = GetSeriesLastBar(0);
  if (a >= b) return;
  const int side = GetSeriesSide(0);
  // At least one bar per step: bars 0..3 give handles at 1, 2 and 3, and the loop ends when the
  // next would pass the last bar.
  const int32_t d = std::max<int32_t>(1, (b - a) / 5);
  dc.Save();
  dc.SetPen(m_pView->GetTextColor());
  dc.SetBrush(m_pView->GetTextColor());
  for (int k = 1; k <= 5; ++k) {
    const int64_t p = static_cast<int64_t>(a) + static_cast<int64_t>(k) * d;
    if (p > b) break;
    const CPriceBar* bar = series->PeekBar(static_cast<int32_t>(p));
    if (!bar) break;
    // The close, its percentage on the relative line, the body's middle on candles.
    double value = bar->GetClose();
    if (GetElementKind() == 42) value = LineValue(0, static_cast<int32_t>(p), *bar);
    if (GetElementKind() == 44 || GetElementKind() == 47) value = (bar->GetOpen() + bar->GetClose()) / 2;
    const int32_t y = ValueToY(value, side);
    // A handle whose value lies outside the plot is left out rather than drawn over the
    // neighbouring area.
    if (y >= m_plotTop && y <= m_plotBottom) DrawSelectHandle(dc, BarToX(static_cast<int32_t>(p)), y);
  }
  dc.Restore();
}

// Tests the two line segments that meet at the bar, then the signals at it, then the studies. Just
// series 0 can be hit. With a bar outside the visible range the studies are still tested.
int CChartLine::HitTest(CChartPoint point, int32_t bar, CChartHit& hit) {
  const CPriceSeries* series = GetSeries(0);
  if (!series || !m_pView) return kHitNothing;
  const int side = GetSeriesSide(0);
  const int32_t first = GetSeriesFirstBar(0);
  const int32_t last = GetSeriesLastBar(0);
  const CPriceBar* here = series->PeekBar(bar);
  if (here && bar >= first && bar <= last) {
    const int32_t x = BarToX(bar);
    const int32_t y = ValueToY(LineValue(0, bar, *here), side);
    for (int32_t other : {bar - 1, bar + 1}) {
      if (other < first || other > last) continue;
      const CPriceBar* near = series->PeekBar(other);
      if (!near) continue;
      const int32_t xs[2] = {BarToX(other), x};
      const int32_t ys[2] = {ValueToY(LineValue(0, other, *near), side), y};
      if (IsPointOnSegment(point, xs, ys)) return kHitElement;
    }
    if (GetSignalCount() > 0 && HitTestSignals(point, bar, x, y, y, hit) == kHitSignal) return kHitSignal;
  }
  return HitTestStudies(point, bar, hit);
}

// Replaces the live segment between the last two bars: the old one is painted over in the
// background colour, then the new one is drawn and remembered for the next call. A close outside
// the scale ends the manual scale and leaves the drawing to a redraw.
void CChartLine::DrawHighlight(CChartDC& dc, bool checkScale, double /*value*/, int n) {
  if (!m_pView || !UsesSeries(n)) return;
  CPriceSeries* series = GetSeries(n);
  if (GetSeriesFirstBar(n) == GetSeriesLastBar(n)) return;
  const int side = GetSeriesSide(n);
  const int32_t width = GetSeriesPenWidth(n);
  // Equal end points mean that no live segment is on screen, the state Draw sets before it paints.
  if (m_liveX1 != m_liveX2 || m_liveY1 != m_liveY2) {
    dc.SetPen(m_pView->GetBackColor(), width);
    dc.DrawLine(m_liveX1, m_liveY1, m_liveX2, m_liveY2);
  }
  const int32_t newest = GetLastMappedBar();
  const CPriceBar* bar = series->PeekBar(newest);
  const CPriceBar* before = newest > 0 ? series->PeekBar(newest - 1) : nullptr;
  if (!bar || !before) return;
  const double close = bar->GetClose();
  if (checkScale && (close < GetMinValue(side) || close > GetMaxValue(side))) {
    SetManualScale(false);
    m_pView->Redraw(1);
    return;
  }
  m_liveX1 = BarToX(newest - 1);
  m_liveY1 = ValueToY(LineValue(n, newest - 1, *before), side);
  m_liveX2 = BarToX(newest);
  m_liveY2 = ValueToY(close, side);
  const int kind = GetPaneKindCode();
  // The series' own colour is used just in panes of kind 41 to 45 while automatic updating is off.
  const ChartColor colour = (m_pView->IsAutoUpdate() || kind < 41 || kind > 45) ? kLiveRed : GetSeriesUpColour(n);
  dc.SetPen(colour, width);
  dc.DrawLine(m_liveX1, m_liveY1, m_liveX2, m_liveY2);
}

// ==== CChartRelative ====

CChartRelative::CChartRelative(CCorvantiViewChart* view, CPriceSeries* const series[3], CChartStudyList* studies)
    : CChartLine(view, series, studies) {}

// An index outside 0..2 gives -999999; a series whose base is missing or zero gives 0.
double CChartRelative::GetBaseClose(int n) const { return n >= 0 && n < 3 ? m_baseClose[n] : -999999.0; }

// The change from the base close in percent: base 50 and value 55 give 10. There is no test of the
// base here, so callers first make sure that it is not zero.
double CChartRelative::Percent(int n, double value) const {
  const double base = m_baseClose[std::clamp(n, 0, 2)];
  return (value - base) / base * 100.0;
}

bool CChartRelative::IsSeriesDrawable(int n) const {
  // A series whose base close is missing (or zero) has no percentages.
  return n >= 0 && n < 3 && std::fabs(m_baseClose[n]) >= 1e-10;
}

// Unlike the plain line, bar 0 does not start at its open. The bar that supplies the base sits at
// 0 percent.
double CChartRelative::LineValue(int n, int32_t /*bar*/, const CPriceBar& priceBar) const {
  return Percent(n, priceBar.GetClose());
}

// Takes each series' first visible close as its base and scales the percentages. The bases and
// close limits stored here are what Percent, IsSeriesDrawable and DrawHighlight work with, so they
// belong to the visible range of this pass.
void CChartRelative::CalcValueRange() {
  m_sideScaled = {false, false};
  m_highestClose.fill(-DBL_MAX);
  m_lowestClose.fill(DBL_MAX);
  // Zero marks a series as not drawable until its base has been found.
  m_baseClose.fill(0);
  if (!m_pView) return;
  for (int n = 0; n < 3; ++n) {
    if (!UsesSeries(n)) continue;
    const CPriceSeries* series = GetSeries(n);
    const int32_t first = GetSeriesFirstBar(n);
    const int32_t last = GetSeriesLastBar(n);
    const CPriceBar* firstBar = first >= 0 ? series->PeekBar(first) : nullptr;
    if (!firstBar) continue;
    const double base = firstBar->GetClose();
    // Percentages of a zero base mean nothing: the pass ends here.
    if (std::fabs(base) < 1e-10) return;
    // Stored after the zero test. When that test ends the pass, the series still to come keep the
    // 0 from above and are not drawn.
    m_baseClose[n] = base;
    const CBarSummary& summary = SummaryOf(n);
    m_highestClose[n] = summary.Highest(*series, CBarSummary::kClose, first, last);
    m_lowestClose[n] = summary.Lowest(*series, CBarSummary::kClose, first, last);
    // Example: base 50, closes from 45 to 60 give 20 and -10.
    double high = (m_highestClose[n] - base) / base * 100.0;
    double low = (m_lowestClose[n] - base) / base * 100.0;
    // A negative base reverses the order: with base -50 and closes from -60 to -40 the highest
    // close gives -20 and the lowest 20.
    if (base < 0) std::swap(high, low);
    if (!IsUsableRange(high, low)) continue;
    WidenFlatRange(high, low);
    MergeRangeB(n, high, low, true);
  }
}

void CChartRelative::DrawSelection(CChartDC& dc, int flag) {
  // Without a base close the handles would need a division by zero.
  if (std::fabs(m_baseClose[0]) < 1e-10) return;
  CChartLine::DrawSelection(dc, flag);
}

int CChartRelative::HitTest(CChartPoint point, int32_t bar, CChartHit& hit) {
  // Without a base the line is not on screen, but the studies of the pane can still be hit.
  if (std::fabs(m_baseClose[0]) < 1e-10) return HitTestStudies(point, bar, hit);
  return CChartLine::HitTest(point, bar, hit);
}

// Live update of the last percentage segment. The limits are the closes found by the last
// CalcValueRange, not the scale, so a new extreme close leads to a redraw even when it would still
// fit.
void CChartRelative::DrawHighlight(CChartDC& dc, bool checkScale, double value, int n) {
  if (!m_pView || !UsesSeries(n) || std::fabs(m_baseClose[n]) < 1e-10) return;
  CPriceSeries* series = GetSeries(n);
  const int32_t newest = GetLastMappedBar();
  const CPriceBar* bar = series->PeekBar(newest);
  if (!bar) return;
  const double close = bar->GetClose();
  if (checkScale && (close < m_lowestClose[n] || close > m_highestClose[n])) {
    SetManualScale(false);
    m_pView->Redraw(1);
    return;
  }
  const int side = GetSeriesSide(n);
  const int32_t width = GetSeriesPenWidth(n);
  const int32_t x = BarToX(newest);
  // The segment starts one bar spacing to the left in whole pixels; with a spacing under one pixel
  // x0 equals x.
  const int32_t x0 = ClampPixel(x - std::trunc(m_barSpacing));
  const CPriceBar* before = newest > 0 ? series->PeekBar(newest - 1) : nullptr;
  // Without a bar before the newest one the segment is level at its own close.
  const int32_t y0 = ValueToY(Percent(n, before ? before->GetClose() : close), side);
  // Paints over the segment that ends at value, so the caller must pass the price last shown.
  // While Draw is painting there is nothing to remove.
  if (checkScale) {
    dc.SetPen(m_pView->GetBackColor(), width);
    dc.DrawLine(x0, y0, x, ValueToY(Percent(n, value), side));
  }
  const ChartColor colour = m_pView->IsAutoUpdate() ? kLiveRed : GetSeriesUpColour(n);
  dc.SetPen(colour, width);
  m_liveX1 = x0;
  m_liveY1 = y0;
  m_liveX2 = x;
  m_liveY2 = ValueToY(Percent(n, close), side);
  dc.DrawLine(m_liveX1, m_liveY1, m_liveX2, m_liveY2);
}

// ==== CChartLineBar ====

namespace {

// The high and low a bar shows: with a spread formula its four values may
// disagree, so all of them bound it.
void BarRange(const CPriceBar& bar, bool spread, double& high, double& low) {
  high = bar.GetHigh();
  low = bar.GetLow();
  // Example: open 6, high 5, low 7, close 8 give a high of 8 and a low of 5.
  if (spread) {
    high = std::max({high, bar.GetOpen(), bar.GetClose(), bar.GetLow()});
    low = std::min({low, bar.GetOpen(), bar.GetClose(), bar.GetHigh()});
  }
}

}  // namespace

CChartLineBar::CChartLineBar(CCorvantiViewChart* view, CPriceSeries* const series[3], CChartStudyList* studies)
    : CChartLine(view, series, studies) {}

// Half the mark's width beside the centre column: about a third of the spacing from 6 pixels up,
// half of it below. Spacing 10 gives 3, 5 gives 2 and 0.5 is raised to 1.
void CChartLineBar::CalcTickWidth() {
  const double t = m_barSpacing >= 6 ? std::trunc(m_barSpacing / 3 + 0.5) : std::trunc(m_barSpacing / 2);
  m_tickWidth = static_cast<uint16_t>(std::clamp(t, 1.0, 65535.0));
}

namespace {

// The range of the high-low elements over bars a..b: highs and lows, and
// with a spread formula every value.
bool HighLowRange(const CPriceSeries& series, const CBarSummary& summary, int32_t a, int32_t b, bool spread,
                  double& high, double& low) {
  // Returns false when the bars yield no finite high and low; callers then leave the series out of
  // the scale.
  const int kind = series.GetPeriod().GetKind();
  if (kind == 17 || kind == 18) {
    // Per-change and per-tick bars carry no range: the series says what that gives.
    high = series.GetHighestHigh(a, b);
    low = series.GetLowestLow(a, b);
    if (spread) {
      high = std::max({high, series.GetHighestOpen(a, b), series.GetHighestLow(a, b), series.GetHighestClose(a, b)});
      low = std::min({low, series.GetLowestOpen(a, b), series.GetLowestHigh(a, b), series.GetLowestClose(a, b)});
    }
    return IsUsableRange(high, low);
  }
  using S = CBarSummary;
  high = summary.Highest(series, S::kHigh, a, b);
  low = summary.Lowest(series, S::kLow, a, b);
  // With a spread formula a low can be the highest value of its bar and a high the lowest, so each
  // value is searched in both directions, in step with BarRange.
  if (spread) {
    high = std::max({high, summary.Highest(series, S::kOpen, a, b), summary.Highest(series, S::kLow, a, b),
                     summary.Highest(series, S::kClose, a, b)});
    low = std::min({low, summary.Lowest(series, S::kOpen, a, b), summary.Lowest(series, S::kHigh, a, b),
                    summary.Lowest(series, S::kClose, a, b)});
  }
  return IsUsableRange(high, low);
}

}  // namespace

// The range pass shared by bars and candles, over the visible bars of series 0. Clearing
// m_sideScaled first lets the first series on a side replace the range of the last pass rather
// than widen it.
void CChartLine::CalcHighLowValueRange() {
  m_sideScaled = {false, false};
  if (!m_pView) return;
  const int32_t first = GetSeriesFirstBar(0);
  const int32_t last = GetSeriesLastBar(0);
  const bool spread = m_pView->HasSpreadFormula();
  for (int n = 0; n < 3; ++n) {
    if (!UsesSeries(n)) continue;
    double high = 0;
    double low = 0;
    // Skipped without marking a side as scaled, so the next series on that side can still set its
    // range afresh.
    if (!HighLowRange(*GetSeries(n), SummaryOf(n), first, last, spread, high, low)) continue;
    WidenFlatRange(high, low);
    MergeRangeB(n, high, low, false);
  }
}

void CChartLineBar::CalcValueRange() { CalcHighLowValueRange(); }

// Collects every bar of all series in batches by pen and paints them at the end. DrawSignals
// paints at once, so the bars lie over the signal marks.
void CChartLineBar::Draw(CChartDC& dc) {
  dc.Save();
  CChart::Draw(dc);
  if (!m_pView) {
    // Balances the Save above on the early way out.
    dc.Restore();
    return;
  }
  // In this mode a bar's colour compares its close with its own open, otherwise with the close of
  // the bar before.
  const bool closingOpening = m_pView->Settings().renderMode == CCorvantiViewChart::kRenderClosingOpening;
  const bool spread = m_pView->HasSpreadFormula();
  const bool signals = GetSignalCount() > 0;
  const int32_t tw = m_tickWidth;
  CBatchSet batches;
  for (int n = 0; n < 3; ++n) {
    if (!UsesSeries(n)) continue;
    CPriceSeries* series = GetSeries(n);
    const int side = GetSeriesSide(n);
    CreateSeriesPens(0, n, false, 0);
    const int32_t first = GetSeriesFirstBar(n);
    // The end comes from series 0 also for the compare series; one with fewer bars stops at its
    // first missing bar.
    const int32_t last = GetSeriesLastBar(0);
    double prevClose = 0;
    bool prevUp = true;
    int signalState = 0;
    // Where more bars than pixel columns are visible (ticks a pixel long),
    // the rows each pen sets are gathered by column: the column's strokes
    // and close ticks, and the open ticks that fall in the column before.
    const bool byColumn =
        m_columnMerge && m_barSpacing > 0 && m_barSpacing < 1 && tw == 1 && m_upPen.width == 1 && m_downPen.width == 1;
    // A column's rows are written out once the next column's open ticks,
    // which fall in it, are in.
    int32_t colX = INT32_MIN;
    CColumnRows left(m_plotTop - 2, m_plotBottom + 2);  // column colX - 1
    CColumnRows rows(m_plotTop - 2, m_plotBottom + 2);  // column colX
    // Writes out both pending columns; needed once after the last bar of a series.
    auto flush = [&] {
      if (!left.Empty()) left.Emit(batches, colX - 1);
      if (!rows.Empty()) rows.Emit(batches, colX);
    };
    // Moves on to column x. From column 10 to 11, column 9 is written and the rows of 10 become
    // left, where the open ticks of column 11's bars still fall. From 10 to 13 nothing more can
    // reach column 10, so it is written too.
    auto next = [&](int32_t x) {
      if (!left.Empty()) left.Emit(batches, colX - 1);
      if (x == colX + 1)
        std::swap(left, rows);
      else if (!rows.Empty())
        rows.Emit(batches, colX);
      colX = x;
    };
    for (int32_t bar = std::max(first, 0); bar <= last; ++bar) {
      const CPriceBar* priceBar = series->PeekBar(bar);
      if (!priceBar) break;
      double high = 0;
      double low = 0;
      BarRange(*priceBar, spread, high, low);
      const double open = priceBar->GetOpen();
      const double close = priceBar->GetClose();
      bool up = (closingOpening ? open : prevClose) <= close;
      // Open and close are equal, so the bar has no direction of its own: the previous close
      // decides, and if that is equal as well the bar keeps the direction of the one before.
      if (closingOpening && bar > first && std::fabs(open - close) < 1e-6) {
        if (close - prevClose >= 1e-6)
          up = true;
        else if (prevClose - close >= 1e-6)
          up = false;
        else
          up = prevUp;
      }
      const int32_t x = BarToX(bar);
      const int32_t yHigh = ValueToY(high, side);
      const int32_t yLow = ValueToY(low, side);
      if (signals) {
        int active = 0;
        int state = 0;
        ChartColor colour = 0;
        DrawSignals(dc, bar, x, yHigh, yLow, active, state, colour, close);
        // State 1 recolours the up pen, any other state both pens. They stay so until a different
        // signal or the end of the series.
        if (active && state != 0 && state != signalState) {
          CreateSeriesPens(state == 1 ? 1 : 0, n, true, colour);
          signalState = state;
        }
      }
      const size_t batch = batches.Get(up ? m_upPen : m_downPen);
      const int32_t yOpen = ValueToY(open, side);
      const int32_t yClose = ValueToY(close, side);
      if (byColumn) {
        if (x != colX) next(x);
        // Rows outside those kept are refused; the stroke then goes out as an ordinary segment,
        // and likewise the two ticks.
        if (!rows.AddLine(batch, yHigh, yLow)) batches.AddSegment(batch, x, yHigh, x, yLow);
        if (!rows.AddRow(batch, yClose)) batches.AddSegment(batch, x, yClose, x + tw, yClose);
        // The open tick runs from x - 1 to x and leaves its end pixel out, so it sets a pixel in
        // the column before.
        if (!left.AddRow(batch, yOpen)) batches.AddSegment(batch, x - tw, yOpen, x, yOpen);
      } else {
        batches.AddSegment(batch, x, yHigh, x, yLow);
        batches.AddSegment(batch, x - tw, yOpen, x, yOpen);
        batches.AddSegment(batch, x, yClose, x + tw, yClose);
      }
      prevClose = close;
      prevUp = up;
    }
    flush();
    DeleteSeriesPens();
  }
  batches.Paint(dc);
  if (IsSelected()) DrawSelection(dc, 1);
  dc.Restore();
}

void CChartLineBar::DrawSelection(CChartDC& dc, int flag) { CChartLine::DrawSelection(dc, flag); }

// Also tests the bars on either side, since their ticks reach towards this one. Stroke, open tick
// and close tick are tested as drawn; signals count just for the bar itself.
int CChartLineBar::HitTest(CChartPoint point, int32_t bar, CChartHit& hit) {
  const CPriceSeries* series = GetSeries(0);
  if (!series || !m_pView) return kHitNothing;
  const int side = GetSeriesSide(0);
  const int32_t first = GetSeriesFirstBar(0);
  const int32_t last = GetSeriesLastBar(0);
  const bool spread = m_pView->HasSpreadFormula();
  const int32_t tw = m_tickWidth;
  for (int32_t b = bar - 1; b <= bar + 1; ++b) {
    if (b < first || b > last) continue;
    const CPriceBar* priceBar = series->PeekBar(b);
    if (!priceBar) continue;
    double high = 0;
    double low = 0;
    BarRange(*priceBar, spread, high, low);
    const int32_t x = BarToX(b);
    const int32_t yh = ValueToY(high, side);
    const int32_t yl = ValueToY(low, side);
    const int32_t yo = ValueToY(priceBar->GetOpen(), side);
    const int32_t yc = ValueToY(priceBar->GetClose(), side);
    const int32_t vx[2] = {x, x};
    const int32_t vy[2] = {yh, yl};
    const int32_t ox[2] = {x - tw, x};
    const int32_t oy[2] = {yo, yo};
    const int32_t cx[2] = {x, x + tw};
    const int32_t cy[2] = {yc, yc};
    if (IsPointOnSegment(point, vx, vy) || IsPointOnSegment(point, ox, oy) || IsPointOnSegment(point, cx, cy))
      return kHitElement;
    if (b == bar && GetSignalCount() > 0 && HitTestSignals(point, bar, x, yh, yl, hit) == kHitSignal) return kHitSignal;
  }
  return HitTestStudies(point, bar, hit);
}

// Erases the area of the newest bar and draws it again with its current values. A bar outside the
// scale ends the manual scale and leaves the drawing to a redraw.
void CChartLineBar::DrawHighlight(CChartDC& dc, bool checkScale, double value, int n) {
  if (!m_pView || !UsesSeries(n)) return;
  CPriceSeries* series = GetSeries(n);
  const int32_t newest = GetLastMappedBar();
  CPriceBar* bar = series->PeekBar(newest);
  if (!bar) return;
  const int side = GetSeriesSide(n);
  double high = 0;
  double low = 0;
  BarRange(*bar, m_pView->HasSpreadFormula(), high, low);
  if (checkScale && (low < GetMinValue(side) || high > GetMaxValue(side))) {
    SetManualScale(false);
    m_pView->Redraw(1);
    return;
  }
  const int32_t x = BarToX(newest);
  const int32_t tw = m_tickWidth;
  const int32_t yh = ValueToY(high, side);
  const int32_t yl = ValueToY(low, side);
  if (bar->GetLiveState() == -1) {
    // A bar the live builder has just opened: only its first price is on screen.
    const int32_t yv = ValueToY(value, side);
    dc.FillRect({x - tw, yv - 1, x + tw + 1, yv + 2}, m_pView->GetBackColor());
    // Clearing the state sends the next update down the other branch, which erases the bar's whole
    // height.
    bar->SetLiveState(0);
  } else if (checkScale) {
    // A margin around the bar: one pixel beyond the tick ends and the top, with the right and
    // bottom edges one further.
    dc.FillRect({x - tw, yh - 1, x + tw + 1, yl + 2}, m_pView->GetBackColor());
  }
  CreateSeriesPens(0, n, false, 0);
  const CChartPen& pen = bar->GetOpen() <= bar->GetClose() ? m_upPen : m_downPen;
  dc.SetPen(pen.colour, pen.width);
  const int32_t yo = ValueToY(bar->GetOpen(), side);
  const int32_t yc = ValueToY(bar->GetClose(), side);
  const CChartPoint segs[6] = {{x, yh}, {x, yl}, {x - tw, yo}, {x, yo}, {x, yc}, {x + tw, yc}};
  dc.DrawSegments(segs, 6);
  DeleteSeriesPens();
}

// ==== CChartCandle ====

CChartCandle::CChartCandle(CCorvantiViewChart* view, CPriceSeries* const series[3], CChartStudyList* studies)
    : CChartLine(view, series, studies) {}

// Reads colours, pen width and colouring mode into members. All series are drawn with the look of
// series 0. DrawCandles and DrawLiveCandle call it before they use those members, so a changed
// setting shows with the next drawing.
void CChartCandle::RefreshLook() {
  m_upColour = GetSeriesUpColour(0);
  m_downColour = GetSeriesDownColour(0);
  m_penWidth = GetSeriesPenWidth(0);
  m_colourByOpen = m_pView && m_pView->Settings().renderMode == CCorvantiViewChart::kRenderClosingOpening ? 1 : 0;
}

// A signal colour comes before everything else. In the four-style look the colour tells how the
// close compares with the previous close: open 10, close 9 after a close of 8 is type 1 and takes
// the up colour although the body falls. Type 0 falls through to up.
ChartColor CChartCandle::CandleColour(bool up, int changeType, int signalState, ChartColor signalColour) const {
  if (signalState != 0) return signalColour;
  if (m_pView && m_pView->Settings().fourStyle) {
    if (changeType == 1 || changeType == 4 || changeType == 5) return m_upColour;
    if (changeType == 2 || changeType == 3 || changeType == 6) return m_downColour;
  }
  return up ? m_upColour : m_downColour;
}

// Together with CandleColour this lets a four-style candle show two things: the colour follows the
// previous close, the filling follows the body. Type 1, a falling body with a higher close, is
// filled like a down candle, and type 2 the other way round.
bool CChartCandle::CandleFilled(bool up, int changeType) const {
  const CAppSettings& settings = AppSettings();
  if (m_pView && m_pView->Settings().fourStyle) {
    if (changeType == 1) return settings.m_bDownFilled != 0;
    if (changeType == 2) return settings.m_bUpFilled != 0;
  }
  return (up ? settings.m_bUpFilled : settings.m_bDownFilled) != 0;
}

namespace {

// The body of a candle; narrow spacings keep one or two pixel columns.
CChartRect CandleBody(int32_t x, int32_t yOpen, int32_t yClose, int32_t tw, double spacing) {
  const int32_t top = std::min(yOpen, yClose);
  const int32_t bottom = std::max(yOpen, yClose);
  if (spacing <= 1) return {x, top, x + 1, bottom};
  if (spacing <= 2) return {x, top, x + 2, bottom};
  // The right edge lies outside the body: x 10 and width 2 give 8..13, the five columns 8 to 12
  // centred on x.
  return {x - tw, top, x + tw + 1, bottom};
}

}  // namespace

void CChartCandle::DrawCandle(CChartDC& dc, int32_t x, int32_t yHigh, int32_t yLow, int32_t yOpen, int32_t yClose,
                              bool up, int changeType, int signalState, ChartColor signalColour) {
  const ChartColor colour = CandleColour(up, changeType, signalState, signalColour);
  const CChartRect body = CandleBody(x, yOpen, yClose, m_tickWidth, m_barSpacing);
  dc.Save();
  dc.SetPen(colour, m_penWidth);
  // The wicks stop at the body rather than run through it, because a hollow body has no filling
  // that would cover them.
  dc.DrawLine(x, yHigh, x, body.top);
  dc.DrawLine(x, body.bottom, x, yLow);
  // A rectangle without height would not show, so equal open and close pixels become a line across
  // the body's width.
  if (yOpen == yClose) {
    dc.DrawLine(body.left, yOpen, body.right, yOpen);
  } else {
    if (CandleFilled(up, changeType))
      dc.SetBrush(colour);
    else
      dc.SetNullBrush();
    dc.Rectangle(body);
  }
  dc.Restore();
}

// Supplies the four values to draw for one bar; false when the bar is missing, which ends the
// caller's loop. Plain candles do not depend on earlier ones and leave carry alone, but Heikin
// Ashi candles chain through it.
bool CChartCandle::CandleAt(int n, int32_t bar, CCandleValues& values, double& /*carry*/) const {
  const CPriceSeries* series = GetSeries(n);
  const CPriceBar* priceBar = series && bar >= 0 ? series->PeekBar(bar) : nullptr;
  if (!priceBar) return false;
  values.open = priceBar->GetOpen();
  values.close = priceBar->GetClose();
  BarRange(*priceBar, m_pView && m_pView->HasSpreadFormula(), values.high, values.low);
  return true;
}

double CChartCandle::CandleCarry(int /*n*/, int32_t /*first*/) const { return 0; }

void CChartCandle::CalcValueRange() { CalcHighLowValueRange(); }

void CChartCandle::Draw(CChartDC& dc) {
  dc.Save();
  CChart::Draw(dc);
  DrawCandles(dc);
  if (IsSelected()) DrawSelection(dc, 1);
  dc.Restore();
}

// Works out the values, direction, colour and filling of each candle, collects the shapes by pen
// and filling, and paints them at the end. Candle values come through CandleAt, so plain and
// Heikin Ashi candles share this loop.
void CChartCandle::DrawCandles(CChartDC& dc) {
  if (!m_pView) return;
  RefreshLook();
  const bool closingOpening = m_colourByOpen != 0;
  const bool heikinAshi = GetElementKind() == 47;
  const bool signals = GetSignalCount() > 0;
  const int32_t tw = m_tickWidth;
  CBatchSet batches;
  for (int n = 0; n < 3; ++n) {
    if (!UsesSeries(n)) continue;
    const CPriceSeries* series = GetSeries(n);
    const int side = GetSeriesSide(n);
    const int32_t first = std::max(GetSeriesFirstBar(n), 0);
    const int32_t last = GetSeriesLastBar(0);
    double carry = CandleCarry(n, first);
    bool hasPrev = false;
    double prevClose = 0;
    // A plain chart looks up the close just before the visible range, so the first candle is
    // coloured as it would be further inside. The Heikin Ashi chain begins at the first visible
    // bar and has no such close.
    if (!heikinAshi && first > 0) {
      if (const CPriceBar* p = series->PeekBar(first - 1)) {
        hasPrev = true;
        prevClose = p->GetClose();
      }
    }
    int signalState = 0;
    ChartColor signalColour = 0;
    // Where more bars than pixel columns are visible (bodies a pixel wide),
    // the rows each pen sets are gathered by column.
    const bool byColumn = m_columnMerge && m_barSpacing > 0 && m_barSpacing < 1 && m_penWidth == 1;
    int32_t colX = INT32_MIN;
    CColumnRows rows(m_plotTop - 2, m_plotBottom + 2);
    // A candle as free segments and a body rectangle, with the same geometry as DrawCandle.
    auto whole = [&](size_t batch, int32_t x, int32_t yh, int32_t yl, int32_t yo, int32_t yc) {
      const CChartRect body = CandleBody(x, yo, yc, tw, m_barSpacing);
      batches.AddSegment(batch, x, yh, x, body.top);
      batches.AddSegment(batch, x, body.bottom, x, yl);
      if (yo == yc)
        batches.AddSegment(batch, body.left, yo, body.right, yo);
      else
        batches[batch].rects.push_back(body);
    };
    // A body one pixel wide frames the rows top..bottom - 1 of its column;
    // one a row high frames nothing (the painter leaves a rectangle of no
    // width and no height out).
    auto inColumn = [&](size_t batch, int32_t yh, int32_t yl, int32_t yo, int32_t yc) {
      // A candle as rows of one column: upper wick, lower wick, then the body's frame. False means
      // that a row could not be kept, and the caller then draws the candle whole.
      const int32_t top = std::min(yo, yc);
      const int32_t bottom = std::max(yo, yc);
      if (!rows.AddLine(batch, yh, top) || !rows.AddLine(batch, bottom, yl)) return false;
      if (yo == yc) return rows.AddRow(batch, yo);
      return bottom - top < 2 || rows.AddLine(batch, top, bottom);
    };
    auto flush = [&] {
      if (!rows.Empty()) rows.Emit(batches, colX);
    };
    for (int32_t bar = first; bar <= last; ++bar) {
      CCandleValues v;
      if (!CandleAt(n, bar, v, carry)) break;
      // Without a previous close the candle counts as rising.
      const bool up = closingOpening ? v.close >= v.open : (hasPrev ? v.close >= prevClose : true);
      const int changeType = hasPrev ? CandleChangeType(v.open, v.close, prevClose) : 0;
      const int32_t x = BarToX(bar);
      const int32_t yh = ValueToY(v.high, side);
      const int32_t yl = ValueToY(v.low, side);
      const int32_t yo = ValueToY(v.open, side);
      const int32_t yc = ValueToY(v.close, side);
      if (signals) {
        int active = 0;
        int state = 0;
        ChartColor colour = 0;
        // The marks are placed outside all four values, whichever of them is the outermost.
        DrawSignals(dc, bar, x, std::min({yh, yl, yo, yc}), std::max({yh, yl, yo, yc}), active, state, colour, v.close);
        // The signal colour holds for this candle and the following ones until another active
        // signal replaces it.
        if (active && state != 0) {
          signalState = state;
          signalColour = colour;
        }
      }
      const CChartPen pen{CandleColour(up, changeType, signalState, signalColour), m_penWidth, true};
      // The filling is part of the key: two candles of one colour may need different brushes.
      const size_t batch = batches.Get(pen, CandleFilled(up, changeType) ? 1 : 2);
      if (!byColumn) {
        whole(batch, x, yh, yl, yo, yc);
      } else {
        if (x != colX) {
          // Before colX changes, because the kept rows belong to the old column.
          flush();
          colX = x;
        }
        // Rows outside those kept (none on an automatic scale) go out as they are.
        const std::array<int32_t, 4> ys{yh, yl, yo, yc};
        const auto [lo, hi] = std::minmax_element(ys.begin(), ys.end());
        if (*lo < m_plotTop - 2 || *hi > m_plotBottom + 2 || !inColumn(batch, yh, yl, yo, yc))
          whole(batch, x, yh, yl, yo, yc);
      }
      prevClose = v.close;
      // For Heikin Ashi a close of exactly 0 counts as no previous close.
      hasPrev = !heikinAshi || prevClose != 0;
    }
    // The last column has no following one to trigger its output.
    flush();
  }
  batches.Paint(dc);
}

void CChartCandle::DrawSelection(CChartDC& dc, int flag) { CChartLine::DrawSelection(dc, flag); }

// Tests the candle at bar and its neighbours on either side, then the signals at bar, then the
// studies.
int CChartCandle::HitTestCandles(CChartPoint point, int32_t bar, CChartHit& hit) {
  const CPriceSeries* series = GetSeries(0);
  if (!series || !m_pView) return kHitNothing;
  const int side = GetSeriesSide(0);
  const int32_t first = std::max(GetSeriesFirstBar(0), 0);
  const int32_t last = GetSeriesLastBar(0);
  if (first <= bar + 1 && last >= bar - 1) {
    // Heikin Ashi values chain from the first visible bar.
    double carry = CandleCarry(0, first);
    // A Heikin Ashi candle can be known just by running its chain from the first visible bar,
    // while a plain one can start right at the neighbour.
    const int32_t from = GetElementKind() == 47 ? first : std::max(first, bar - 1);
    // The carry belongs to the bar the loop starts from, so it is fetched again when that is not
    // first.
    if (GetElementKind() != 47) carry = CandleCarry(0, from);
    for (int32_t b = from; b <= std::min(last, bar + 1); ++b) {
      CCandleValues v;
      if (!CandleAt(0, b, v, carry)) break;
      // Bars before the neighbour are visited only to move the carry forward.
      if (b < bar - 1) continue;
      const int32_t x = BarToX(b);
      const int32_t yh = ValueToY(v.high, side);
      const int32_t yl = ValueToY(v.low, side);
      // The target is the full body width from high to low, so a point beside a wick also hits;
      // the extra pixel all round helps with narrow candles.
      CChartRect r{x - m_tickWidth, std::min(yh, yl), x + m_tickWidth + 1, std::max(yh, yl)};
      r.Inflate(1, 1);
      if (r.Contains(point)) return kHitElement;
      if (b == bar && GetSignalCount() > 0 && HitTestSignals(point, bar, x, yh, yl, hit) == kHitSignal)
        return kHitSignal;
    }
  }
  return HitTestStudies(point, bar, hit);
}

int CChartCandle::HitTest(CChartPoint point, int32_t bar, CChartHit& hit) { return HitTestCandles(point, bar, hit); }

// Recomputes the newest candle, erases its area and draws it again. Outside the scale it ends the
// manual scale and leaves the drawing to a redraw.
void CChartCandle::DrawLiveCandle(CChartDC& dc, bool checkScale, double value, int n) {
  if (!m_pView || !UsesSeries(n)) return;
  CPriceSeries* series = GetSeries(n);
  const int32_t newest = GetLastMappedBar();
  CPriceBar* bar = series->PeekBar(newest);
  if (!bar) return;
  // The erased area and the colours below depend on these members.
  RefreshLook();
  const bool heikinAshi = GetElementKind() == 47;
  // The newest candle's values and the close before it.
  const int32_t first = heikinAshi ? std::clamp(GetSeriesFirstBar(n), 0, newest) : newest;
  double carry = CandleCarry(n, first);
  CCandleValues v;
  bool hasPrev = false;
  double prevClose = 0;
  if (!heikinAshi && newest > 0) {
    if (const CPriceBar* p = series->PeekBar(newest - 1)) {
      hasPrev = true;
      prevClose = p->GetClose();
    }
  }
  for (int32_t b = first; b <= newest; ++b) {
    if (b > first) {
      // Taken before CandleAt overwrites v, so after the loop prevClose is the close of the candle
      // before the newest.
      prevClose = v.close;
      hasPrev = !heikinAshi || prevClose != 0;
    }
    if (!CandleAt(n, b, v, carry)) return;
  }
  const int side = GetSeriesSide(n);
  if (checkScale && (v.low < GetMinValue(side) || v.high > GetMaxValue(side))) {
    SetManualScale(false);
    m_pView->Redraw(1);
    return;
  }
  const int32_t x = BarToX(newest);
  const int32_t tw = m_tickWidth;
  const int32_t w = m_penWidth;
  const int32_t yh = ValueToY(v.high, side);
  const int32_t yl = ValueToY(v.low, side);
  if (bar->GetLiveState() == -1) {
    const int32_t yv = ValueToY(value, side);
    // The area grows by the pen width on every side, since a thick pen paints beyond the candle's
    // own edges.
    dc.FillRect({x - tw - w, yv - 1 - w, x + tw + 1 + w, yv + 2 + w}, m_pView->GetBackColor());
    bar->SetLiveState(0);
  } else {
    dc.FillRect({x - tw - w, std::min(yh, yl) - w, x + tw + 1 + w, std::max(yh, yl) + 1 + w}, m_pView->GetBackColor());
  }
  // The same rule as in DrawCandles, so the candle keeps its direction when the whole picture is
  // next drawn.
  const bool up = m_colourByOpen ? v.close >= v.open : (hasPrev ? v.close >= prevClose : true);
  const int changeType = hasPrev ? CandleChangeType(v.open, v.close, prevClose) : 0;
  DrawCandle(dc, x, yh, yl, ValueToY(v.open, side), ValueToY(v.close, side), up, changeType, 0, 0);
}

void CChartCandle::DrawHighlight(CChartDC& dc, bool checkScale, double value, int n) {
  DrawLiveCandle(dc, checkScale, value, n);
}

// ==== CChartHeikinAshi ====

CChartHeikinAshi::CChartHeikinAshi(CCorvantiViewChart* view, CPriceSeries* const series[3], CChartStudyList* studies)
    : CChartCandle(view, series, studies) {}

// Seeds the chain with open plus close of the first bar. CandleAt halves it, so the first Heikin
// Ashi open is the middle of that bar's real body.
double CChartHeikinAshi::CandleCarry(int n, int32_t first) const {
  const CPriceSeries* series = GetSeries(n);
  const CPriceBar* bar = series && first >= 0 ? series->PeekBar(first) : nullptr;
  return bar ? bar->GetOpen() + bar->GetClose() : 0;
}

// carry holds the open plus close of the candle before. Bar 10, 14, 8, 12 (open, high, low, close)
// with carry 22 gives open 11, close 11, high 14, low 8 and carry 22; then bar 12, 16, 12, 16
// gives open 11, close 14, high 16, low 11. Call it once per bar in rising order, as a skipped or
// repeated bar changes all later candles.
bool CChartHeikinAshi::CandleAt(int n, int32_t bar, CCandleValues& values, double& carry) const {
  const CPriceSeries* series = GetSeries(n);
  const CPriceBar* priceBar = series && bar >= 0 ? series->PeekBar(bar) : nullptr;
  if (!priceBar) return false;
  const double o = priceBar->GetOpen();
  const double h = priceBar->GetHigh();
  const double l = priceBar->GetLow();
  const double c = priceBar->GetClose();
  values.open = carry / 2;
  values.close = (o + h + l + c) / 4;
  values.high = std::max({h, values.open, values.close});
  values.low = std::min({l, values.open, values.close});
  carry = values.open + values.close;
  return true;
}

// Measures the real highs and lows. The computed opens and closes are averages of bar values, so
// they stay within those limits when the chain runs over the same bars and each bar's open and
// close lie between its low and high.
void CChartHeikinAshi::CalcValueRange() {
  m_sideScaled = {false, false};
  if (!m_pView) return;
  const int32_t first = GetSeriesFirstBar(0);
  const int32_t last = GetSeriesLastBar(0);
  for (int n = 0; n < 3; ++n) {
    if (!UsesSeries(n)) continue;
    double high = 0;
    double low = 0;
    if (!HighLowRange(*GetSeries(n), SummaryOf(n), first, last, false, high, low)) continue;
    WidenFlatRange(high, low);
    MergeRangeB(n, high, low, false);
  }
}

void CChartHeikinAshi::Draw(CChartDC& dc) { CChartCandle::Draw(dc); }

void CChartHeikinAshi::DrawSelection(CChartDC& dc, int flag) { CChartCandle::DrawSelection(dc, flag); }

// The shared test serves here because CandleAt and CandleCarry are overridden to give the chained
// values.
int CChartHeikinAshi::HitTest(CChartPoint point, int32_t bar, CChartHit& hit) {
  return HitTestCandles(point, bar, hit);
}

void CChartHeikinAshi::DrawHighlight(CChartDC& dc, bool checkScale, double value, int n) {
  DrawLiveCandle(dc, checkScale, value, n);
}
