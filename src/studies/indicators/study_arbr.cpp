/*
 * Computes two ratios of summed price distances over the last n bars and writes their values in
 * the legend. Each bar's distances go into four windows with running sums, and each point is read
 * from those sums, so once the lines have begun a new or changed bar needs no rescan. m_prevClose
 * ties the steps together: it holds the close before the newest bar taken, so that UpdateLastBar
 * can measure that bar again. AddBar must come before its bar joins the series, UpdateLastBar once
 * the series holds the change, and both build on the windows the last Compute left.
 */
#include "studies/indicators/study_arbr.h"

#include <algorithm>
#include <cstdio>

#include "chart/chart_dc.h"
#include "chart/chart_element.h"
#include "history/series/price_series.h"
#include "studies/indicators/study_boll.h"

// ---- the window of values and its sum ----

void CArbrWindow::Reset(size_t capacity) {
  m_ring.assign(std::max<size_t>(capacity, 1), 0.0);
  m_oldest = 0;
  m_size = 0;
  m_sum = 0.0;
  m_nonZero = 0;
}

void CArbrWindow::ReplaceNewest(double value) {
  if (m_size == 0) return;
  // The newest value sits just before the oldest, round the ring: with 5 slots full and m_oldest 2
  // it is slot (2 + 5 - 1) % 5 = 1.
  double& newest = m_ring[(m_oldest + m_size - 1) % m_ring.size()];
  // Taken out before the new value goes in: if it was the only non-zero one, Subtract sets the sum
  // to exactly 0 and drops the rounding.
  Subtract(newest);
  newest = value;
  Add(value);
}

// ---- construction ----

CStudyARBR::CStudyARBR() {
  m_type = 514;
  InitARBR();
  LoadDefaultStyles();
}

CStudyARBR::CStudyARBR(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = 514;
  InitARBR();
  LoadDefaultStyles();
}

void CStudyARBR::InitARBR() {
  m_lineCount = 2;
  m_defaultPeriod = kDefaultPeriod;
  Style(0).color = 1;
  Style(1).color = 20;
}

std::string CStudyARBR::GetTitle() const {
  std::string symbol;
  if (m_pChart)
    symbol = m_pChart->GetSeriesSymbol(m_seriesIndex);
  else if (m_pSeries)
    symbol = m_pSeries->GetSymbol();
  char period[16];
  std::snprintf(period, sizeof period, " %d", m_periods[0]);
  return "ARBR(" + symbol + period + ")";
}

// ---- computation ----

double CStudyARBR::Ratio(const CArbrWindow& numerator, const CArbrWindow& divisor) {
  // Sums of 30 and 40 give 75.
  return divisor.Sum() == 0.0 ? 100.0 : 100.0 * numerator.Sum() / divisor.Sum();
}

void CStudyARBR::PushBar(double high, double low, double open, bool hasPrevious) {
  m_highOpen.Push(high - open);
  m_openLow.Push(open - low);
  if (!hasPrevious) return;
  m_highClose.Push(std::max(high - m_prevClose, 0.0));
  m_closeLow.Push(std::max(m_prevClose - low, 0.0));
}

void CStudyARBR::SetStudyData() { Compute(nullptr); }

void CStudyARBR::Compute(const CPriceBar* next) {
  ClearValues();
  m_prevClose = 0.0;
  m_lastBar = -1;
  const size_t n = m_periods[0];
  // Emptied ahead of the returns below, so no values of an earlier run remain when nothing is
  // computed.
  for (CArbrWindow* w : {&m_highOpen, &m_openLow, &m_highClose, &m_closeLow}) w->Reset(n);
  if (!IsPricedSeries()) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (n == 0 || count < static_cast<int32_t>(n)) return;

  const int32_t first = static_cast<int32_t>(n) - 1;
  // AR has a point from bar n - 1 on, BR from bar n.
  double* ar = m_values[0].Run(first, static_cast<size_t>(count - first));
  // With exactly n bars this is a run of no points.
  double* br = m_values[1].Run(first + 1, static_cast<size_t>(count - first - 1));
  double secondNewestClose = 0.0;
  const auto take = [&](int32_t i, double open, double high, double low, double close) {
    // The first bar has no previous close: BR begins one bar after AR.
    PushBar(high, low, open, i > 0);
    // PushBar needs the close of the bar before, so m_prevClose moves on only after it.
    secondNewestClose = m_prevClose;
    m_prevClose = close;
    if (i >= first) ar[i - first] = Ratio(m_highOpen, m_openLow);
    if (i > first) br[i - first - 1] = Ratio(m_highClose, m_closeLow);
  };
  const double* open = m_pSeries->GetColumn(kColumnOpen).data();
  const double* high = m_pSeries->GetColumn(kColumnHigh).data();
  const double* low = m_pSeries->GetColumn(kColumnLow).data();
  const double* close = m_pSeries->GetColumn(kColumnClose).data();
  for (int32_t i = 0; i < held; ++i) take(i, open[i], high[i], low[i], close[i]);
  if (next) take(held, next->GetOpen(), next->GetHigh(), next->GetLow(), next->GetClose());
  // The newest bar is compared with the close before it when it changes.
  m_prevClose = secondNewestClose;
  m_lastBar = count - 1;
}

void CStudyARBR::AddBar(const CPriceBar& bar, int32_t position) {
  if (!IsPricedSeries()) return;
  if (m_values[0].empty() || m_pSeries->GetBarCount() == 0) {
    // The new bar is computed with the series, as the full computation
    // after its append will.
    Compute(&bar);
    return;
  }
  // Until here m_prevClose is the close before the series' newest bar; the new bar is measured
  // from that newest bar's own close.
  m_prevClose = m_pSeries->PeekBar(m_pSeries->GetBarCount() - 1)->GetClose();
  PushBar(bar.GetHigh(), bar.GetLow(), bar.GetOpen(), true);
  m_lastBar = position;
  m_values[0].push_back({position, Ratio(m_highOpen, m_openLow)});
  // AR having a point means at least n bars before this one, so the BR windows, one entry behind,
  // are full with this push.
  m_values[1].push_back({position, Ratio(m_highClose, m_closeLow)});
  CheckMinder();
}

void CStudyARBR::UpdateLastBar() {
  if (!IsPricedSeries() || m_values[0].empty() || m_pSeries->GetBarCount() == 0) return;
  const CPriceBar& bar = *m_pSeries->PeekBar(m_pSeries->GetBarCount() - 1);
  const double high = bar.GetHigh();
  const double low = bar.GetLow();
  const double open = bar.GetOpen();
  m_highOpen.ReplaceNewest(high - open);
  m_openLow.ReplaceNewest(open - low);
  // Bar 0 put nothing into these two windows.
  if (m_lastBar >= 1) {
    m_highClose.ReplaceNewest(std::max(high - m_prevClose, 0.0));
    m_closeLow.ReplaceNewest(std::max(m_prevClose - low, 0.0));
  }
  m_values[0].back().value = Ratio(m_highOpen, m_openLow);
  if (!m_values[1].empty()) m_values[1].back().value = Ratio(m_highClose, m_closeLow);
}

// ---- drawing ----

void CStudyARBR::Draw(CChartDC& dc) { DrawIfPriced(dc); }

void CStudyARBR::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  dc.Save();
  for (int k = 0; k < 2; ++k) {
    // A line of type 5 is left out and takes no width.
    if (GetLineType(k) == 5) continue;
    const CStudyValueArray& line = GetValues(k);
    // The value at the bar asked for, else the newest, and 0 for an empty line.
    const double value = useBar ? GetValueAt(k, bar) : line.empty() ? 0.0 : line.back().value;
    std::string text;
    if (k == 0) {
      char name[16];
      std::snprintf(name, sizeof name, "Ar(%d)", m_periods[0]);
      text = name;
    } else {
      text = "Br";
    }
    text += boll::LegendNumber(value) + "  ";
    dc.SetTextColor(GetLineColor(k));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "     ");
  dc.Restore();
}
