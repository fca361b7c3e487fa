/*
 * Draws the histogram panes of the volume family, sets their value scale and maps menu commands to
 * pane kinds and panes. For a repaint, Draw picks one series through GetDrawnSeries and DrawBars
 * hands its bars, singly or merged per pixel column, to DrawHistogramBar. The subclasses supply
 * the amount, the field test and the direction through virtual methods, so the drawing code is
 * shared. CalcValueRange takes its maxima from VisibleMaximum, and DrawHighlight compares a live
 * amount with that scale before it paints over the picture.
 */
#include "chart/chart_volume.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "chart/chart_element_view.h"
#include "chart/chart_view_types.h"
#include "history/series/bar_period.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"

namespace {

// A column's amount: a value that is not a number counts as none.
double BarValueOrZero(double v) { return std::isnan(v) ? 0.0 : v; }

// Yearly to daily periods keep open interest; finer ones do not.
constexpr int32_t kLastInterestPeriod = 4;

struct CVolumeCommand {
  int command;
  int kind;
};
// A table rather than an offset, because the kinds do not follow the command order: 10818 gives 50
// but 10819 gives 48.
constexpr CVolumeCommand kVolumeCommands[] = {
    {10818, kPaneVolumeBars},    {10819, kPaneVolumeTrend}, {10820, kPaneTurnoverBars},
    {10821, kPaneTurnoverTrend}, {10822, kPaneInterest},
};

}  // namespace

// Relies on the kinds 48 to 54 being consecutive: 47 (Heikin Ashi) and 56 (empty) fall outside. A
// new kind numbered inside the range would join the family.
bool IsVolumeFamilyKind(int kind) { return kind >= kPaneVolumeTrend && kind <= kPaneInterest; }

int VolumeKindOfCommand(int command) {
  for (const CVolumeCommand& c : kVolumeCommands)
    if (c.command == command) return c.kind;
  return 0;
}

// Two passes, so a pane that already holds the family wins over an earlier empty one: with pane 2
// empty and pane 4 showing volume, the result is 4.
int FindVolumeFamilyPane(const IChartElementView& view) {
  for (int pane = 1; pane < kChartPanes; ++pane)
    if (IsVolumeFamilyKind(view.GetPaneKind(pane))) return pane;
  for (int pane = 1; pane < kChartPanes; ++pane)
    if (view.GetPaneKind(pane) == kPaneEmpty) return pane;
  return -1;
}

// ==== CChartHistogram ====

int CChartHistogram::GetDrawnSeries() const {
  // UsesSeries must come first, since the result of GetSeries is dereferenced without a null test.
  for (int n = 0; n < 3; ++n)
    if (UsesSeries(n) && SeriesHasField(*GetSeries(n))) return n;
  return -1;
}

int CChartHistogram::HistogramSide(int n) const { return m_pView && m_pView->GetSeriesScaleSide(n) == 11 ? 1 : 0; }

// The walk ends at the last bar of series 0 even for another series; a series with fewer bars
// stops it at the first null bar.
double CChartHistogram::VisibleMaximum(int n, double start) const {
  const CPriceSeries* series = GetSeries(n);
  double high = start;
  if (!series) return high;
  const int32_t last = GetSeriesLastBar(0);
  for (int32_t j = GetSeriesFirstBar(n); j <= last; ++j) {
    const CPriceBar* bar = series->PeekBar(j);
    if (!bar) break;
    // The order of the arguments matters: a comparison with NaN is false, so an amount that is not
    // a number leaves high as it was.
    high = std::max(high, BarValue(*bar));
  }
  return high;
}

void CChartHistogram::Draw(CChartDC& dc) {
  dc.Save();
  CChart::Draw(dc);
  const int n = GetDrawnSeries();
  if (n >= 0) {
    dc.SetPen(m_pView->GetSeriesColor(n), m_pView->GetSeriesLineWidth(n));
    DrawBars(dc, n);
  }
  if (IsSelected()) DrawSelection(dc, 1);
  dc.Restore();
}

void CChartHistogram::DrawBars(CChartDC& dc, int n) {
  const CPriceSeries* series = GetSeries(n);
  // The cap at the series' own bar count matters because the loop dereferences PeekBar without a
  // null test.
  const int32_t last = std::min(GetSeriesLastBar(0), series->GetBarCount() - 1);
  // With more bars than pixel columns, the bars of one column are drawn as
  // one per direction (the tallest up and down amounts, and the deepest
  // below zero), so the cost follows the pane's width.
  const bool byColumn = m_columnMerge && m_barSpacing > 0 && m_barSpacing < 1;
  for (int32_t j = GetSeriesFirstBar(n); j <= last;) {
    const int32_t end = byColumn ? ColumnEnd(j, last) : j;
    if (end == j) {
      const CPriceBar* bar = series->PeekBar(j);
      DrawHistogramBar(dc, j, 0.0, BarValue(*bar), n, IsDownBar(*bar), nullptr);
      ++j;
      continue;
    }
    // The merged bars are drawn at the position of the first. With j 100 and end 103, bars 100 to
    // 103 make one column at 100 and the loop goes on at 104.
    CColumnAmounts column;
    for (int32_t i = j; i <= end; ++i) column.Add(*this, *series->PeekBar(i));
    column.Draw(*this, dc, j, n);
    j = end + 1;
  }
}

void CChartHistogram::CColumnAmounts::Add(const CChartHistogram& chart, const CPriceBar& bar) {
  const size_t d = chart.IsDownBar(bar) ? 1 : 0;
  const double v = BarValueOrZero(chart.BarValue(bar));
  seen[d] = true;
  high[d] = std::max(high[d], v);
  low[d] = std::min(low[d], v);
}

// With up 500 and down 300, the up bar is drawn first and the down bar over its lower part. On a
// tie the down bar is drawn last. A direction without bars is skipped, while one whose amounts are
// all zero still gets its bar.
void CChartHistogram::CColumnAmounts::Draw(CChartHistogram& chart, CChartDC& dc, int32_t bar, int n) const {
  // The taller first, so the shorter stays in sight.
  const size_t first = high[1] > high[0] ? 1 : 0;
  for (size_t k = 0; k < 2; ++k) {
    const size_t d = k == 0 ? first : 1 - first;
    if (!seen[d]) continue;
    chart.DrawHistogramBar(dc, bar, 0.0, high[d], n, d == 1, nullptr);
    if (low[d] < 0) chart.DrawHistogramBar(dc, bar, 0.0, low[d], n, d == 1, nullptr);
  }
}

void CChartTotal::CalcValueRange() {
  if (!m_pView) return;
  const int code0 = m_pView->GetSeriesScaleSide(0);
  for (int n = 0; n < 3; ++n) {
    if (!UsesSeries(n)) continue;
    // DBL_MIN is the smallest positive normal double, not the most negative one; it keeps the
    // maximum above zero when every amount is zero.
    const double high = VisibleMaximum(n, DBL_MIN);
    const int code = m_pView->GetSeriesScaleSide(n);
    // Series 0 sets the maximum afresh, and a later series sharing its side merges: both with code
    // 11 and highs of 500 and 300 leave 500.
    const bool merge = n > 0 && (code0 == 12 || code == 12 || code0 == code);
    for (int side = 0; side < 2; ++side) {
      if (!SideShownByCode(code, side)) continue;
      SetMaxValue(side, merge ? std::max(high, GetMaxValue(side)) : high);
      SetMinValue(side, GetMinValue(side) < 0 ? GetMinValue(side) : 0.0);
    }
  }
}

void CChartHistogram::DrawSelection(CChartDC& dc, int /*flag*/) {
  const CPriceSeries* series = GetSeries(0);
  if (!series || !m_pView) return;
  const int32_t a = GetSeriesFirstBar(0);
  const int32_t b = GetSeriesLastBar(0);
  if (a >= b) return;
  const int side = HistogramSide(0);
  // Bars 100 to 150 give a step of 10 and handles at 110 to 150; bars 100 to 102 give a step of 1
  // and only two handles.
  const int32_t d = std::max<int32_t>(1, (b - a) / 5);
  int32_t y = 0;
  for (int k = 1; k <= 5; ++k) {
    const int64_t p = static_cast<int64_t>(a) + static_cast<int64_t>(k) * d;
    if (p > b) break;
    const CPriceBar* bar = series->PeekBar(static_cast<int32_t>(p));
    if (!bar) break;
    const double value = BarValue(*bar);
    // y lives outside the loop, so a skipped bar reuses the height of the handle before it.
    if (!KeepsHandleOverEmptyBar() || value > 0) y = ValueToY(value, side);
    DrawSelectHandle(dc, BarToX(static_cast<int32_t>(p)), y);
  }
}

void CChartHistogram::DrawHighlight(CChartDC& dc, bool checkScale, double /*value*/, int n) {
  // Only the series the pane shows: another series' newest bar would paint
  // over it.
  if (!m_pView || n < 0 || n != GetDrawnSeries()) return;
  const CPriceSeries* series = GetSeries(n);
  const CPriceBar* newest = series->PeekBar(series->GetBarCount() - 1);
  if (!newest) return;
  const double v = BarValue(*newest);
  // An amount above the scale would not fit the picture, so the whole view is redrawn instead of
  // this one bar.
  if (checkScale && v > GetMaxValue(HistogramSide(n))) {
    m_pView->Redraw(1);
    return;
  }
  // Written as a negation so that NaN counts as empty too.
  if (!DrawsEmptyLiveBar() && !(v > 0)) return;
  DrawHistogramBar(dc, GetLastMappedBar(), 0.0, v, n, IsDownBar(*newest), nullptr);
}

// ==== the five elements ====

double CChartVolume::BarValue(const CPriceBar& bar) const { return bar.GetCumVolume(); }
bool CChartVolume::SeriesHasField(const CPriceSeries& series) const { return series.HasVolume() != 0; }

double CChartTurnover::BarValue(const CPriceBar& bar) const { return bar.GetCumTurnover(); }
bool CChartTurnover::SeriesHasField(const CPriceSeries& series) const { return series.HasTurnover() != 0; }

double CChartInterest::BarValue(const CPriceBar& bar) const { return bar.GetCumInterest(); }
bool CChartInterest::SeriesHasField(const CPriceSeries& series) const {
  return series.HasInterest() != 0 && series.GetPeriod().GetType() <= kLastInterestPeriod;
}

double CChartVolumeTrend::BarValue(const CPriceBar& bar) const { return bar.GetVolume(); }
bool CChartVolumeTrend::SeriesHasField(const CPriceSeries& series) const { return series.HasVolume() != 0; }
// A bar that closes exactly at its open counts as up.
bool CChartVolumeTrend::IsDownBar(const CPriceBar& bar) const { return bar.GetClose() < bar.GetOpen(); }

void CChartVolumeTrend::CalcValueRange() {
  if (!m_pView) return;
  // One running maximum over the series, so a later series never lowers it.
  double running = RangeStart();
  for (int n = 0; n < 3; ++n) {
    if (!UsesSeries(n)) continue;
    const bool both = m_pView->GetSeriesScaleSide(n) == 12;
    const bool hasField = SeriesHasField(*GetSeries(n));
    if (hasField) running = VisibleMaximum(n, running);
    for (int side = 0; side < 2; ++side) {
      if (!(both || side == HistogramSide(n))) continue;
      if (!hasField) {
        // Only the running values: the scale keeps what it had.
        m_maximum[side] = DBL_MIN;
        m_minimum[side] = 0;
        continue;
      }
      // A side's existing maximum is merged in, so this step can raise it but never lower it.
      SetMaxValue(side, std::max(GetMaxValue(side), running));
      // With a current minimum of -5, the turnover trend keeps -5 and the volume trend goes back
      // to 0.
      SetMinValue(side, KeepsNegativeMinimum() ? std::min(GetMinValue(side), 0.0) : 0.0);
    }
  }
}

double CChartTurnoverTrend::BarValue(const CPriceBar& bar) const { return bar.GetTurnover(); }
bool CChartTurnoverTrend::SeriesHasField(const CPriceSeries& series) const { return series.HasTurnover() != 0; }
// Starting above zero keeps the maximum positive even when no visible bar has turnover.
double CChartTurnoverTrend::RangeStart() const { return DBL_MIN; }
