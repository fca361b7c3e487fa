/*
 * Computes three studies: how far a typical price strays from its recent mean, the bounds of the
 * bars before each bar, and a moving average of a weighted close. SetStudyData rebuilds the lines
 * through Compute(nullptr), which also leaves the window and sums that live steps continue from.
 * AddBar expects a bar the series does not hold yet: while the line is empty it passes the bar to
 * Compute as an extra last one, afterwards it slides the window by one value. UpdateLastBar reads
 * the changed bar from the series itself. A change to the arithmetic of one path belongs in the
 * other too.
 */
#include "studies/indicators/study_cci.h"

#include <bit>
#include <cmath>
#include <span>

#include "history/series/price_series.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_trix.h"

// ---- Commodity Channel Index ----

CStudyCCI::CStudyCCI() {
  m_periods[0] = 14;
  m_type = 519;
  m_lineCount = 1;
  m_defaultPeriod = 14;
  m_lineStyles[0].color = 23;
  // Comes last: a colour set after this call would overwrite whatever style it loads.
  LoadDefaultStyles();
}

CStudyCCI::CStudyCCI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = 519;
  m_lineCount = 1;
  m_defaultPeriod = 14;
  m_lineStyles[0].color = 23;
  LoadDefaultStyles();
}

std::string CStudyCCI::GetTitle() const { return TitleWithPeriod("CCI", m_periods[0]); }

// Compute spells out the same expression over the columns. Keep the order of additions and the
// factor alike in both, or live and recomputed points may differ in their last digits.
double CStudyCCI::TypicalPrice(const CPriceBar& bar) {
  return (bar.GetLow() + bar.GetHigh() + bar.GetClose()) * 0.3333333333333333;
}

// Takes the newest value's distance from the mean, in units of 0.015 mean absolute deviations. For
// 10, 11, 12 the mean is 11 and the deviation 2/3, so the index is 1 / 0.01 = 100. The deviation
// is summed afresh because a moved mean changes each term.
double CStudyCCI::Index(const double* tp, size_t n, double sum) {
  const double mean = sum / static_cast<double>(n);
  double deviation = 0.0;
  for (size_t j = 0; j < n; ++j) deviation += std::fabs(tp[j] - mean);
  deviation /= static_cast<double>(n);
  // n equal typical prices have no deviation: the index is 0 there.
  if (deviation == 0.0) return 0.0;
  return (tp[n - 1] - mean) / (deviation * 0.015);
}

void CStudyCCI::SetStudyData() {
  // The index line keeps its storage for the computation to rewrite.
  m_window.clear();
  for (size_t k = 1; k < m_values.size(); ++k) m_values[k].clear();
  Compute(nullptr);
}

void CStudyCCI::Compute(const CPriceBar* next) {
  m_sum = m_sumBefore = 0.0;
  const int32_t n = m_periods[0];
  const int32_t held = IsPricedSeries() ? m_pSeries->GetBarCount() : 0;
  const int32_t count = held + (next ? 1 : 0);
  // With n = 14 this asks for 27 bars. A period of 0 needs its own test, since 2n - 1 is then
  // negative and would let an empty series through.
  if (!IsPricedSeries() || n == 0 || count < 2 * n - 1) {
    m_values[0].clear();
    return;
  }
  // Bars 0 to n-2 do not enter: the first index is at bar 2n - 2.
  std::vector<double>& tp = m_priceScratch;
  tp.resize(static_cast<size_t>(count - (n - 1)));
  {
    const double* high = m_pSeries->GetColumn(kColumnHigh).data();
    const double* low = m_pSeries->GetColumn(kColumnLow).data();
    const double* close = m_pSeries->GetColumn(kColumnClose).data();
    double* out = tp.data();
    for (int32_t i = n - 1; i < held; ++i) out[i - (n - 1)] = (low[i] + high[i] + close[i]) * 0.3333333333333333;
    if (next) tp.back() = TypicalPrice(*next);
  }
  CStudyValueArray& line = m_values[0];
  // With 30 bars and n = 14, tp holds 17 prices and the line gets 4 points, at bars 26 to 29.
  double* out = line.Run(2 * n - 2, tp.size() - static_cast<size_t>(n - 1));
  const size_t window = static_cast<size_t>(n);
  double sum = 0.0, before = 0.0;
  for (size_t j = 0; j < tp.size(); ++j) {
    // The oldest leaves the sum before the newest enters.
    before = j >= window ? sum - tp[j - window] : sum;
    sum = before + tp[j];
    // A sum rolled along a long series gathers rounding; adding up the window anew at some
    // positions drops what has built up.
    if (j + 1 >= window && RestartsWindowSum(static_cast<int32_t>(j)))
      sum = WindowSum(tp.data(), static_cast<int32_t>(j + 1 - window), static_cast<int32_t>(j + 1));
    if (j + 1 >= window) out[j + 1 - window] = Index(tp.data() + (j + 1 - window), window, sum);
  }
  m_sum = sum;
  m_sumBefore = before;
  m_window.assign(tp.end() - n, tp.end());
}

void CStudyCCI::AddBar(const CPriceBar& bar, int32_t position) {
  if (!IsPricedSeries()) return;
  if (m_values[0].empty()) {
    // Until the line has a point every bar recomputes, its own included.
    ClearValues();
    Compute(&bar);
    CheckMinder();
    return;
  }
  const double tp = TypicalPrice(bar);
  // Uses the old front, so it must run before the erase.
  m_sumBefore = m_sum - m_window.front();
  m_window.erase(m_window.begin());
  m_window.push_back(tp);
  m_sum = m_sumBefore + tp;
  m_values[0].push_back({position, Index(m_window.data(), m_window.size(), m_sum)});
  CheckMinder();
}

void CStudyCCI::UpdateLastBar() {
  if (!IsPricedSeries() || m_pSeries->GetBarCount() == 0 || m_values[0].empty() || m_window.empty()) return;
  const double tp = TypicalPrice(*m_pSeries->GetLastBar());
  m_window.back() = tp;
  // Starting from the sum without the newest value lets the same bar change repeatedly without its
  // earlier prices piling up.
  m_sum = m_sumBefore + tp;
  m_values[0].back().value = Index(m_window.data(), m_window.size(), m_sum);
}

// ---- Price Channel ----

CStudyPCI::CStudyPCI() {
  m_periods[0] = 10;
  m_type = 517;
  m_lineCount = 2;
  m_defaultPeriod = 10;
  m_lineStyles[0].color = 10;
  m_lineStyles[1].color = 14;
  LoadDefaultStyles();
}

CStudyPCI::CStudyPCI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = 517;
  m_lineCount = 2;
  m_defaultPeriod = 10;
  m_lineStyles[0].color = 10;
  m_lineStyles[1].color = 14;
  LoadDefaultStyles();
}

std::string CStudyPCI::GetTitle() const { return TitleWithPeriod("PCI", m_periods[0]); }

void CStudyPCI::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  DrawTwoLineLegend(*this, dc, bar, useBar, x, y);
}

double CStudyPCI::High(const CPriceBar& bar) const { return IsPricedSeries() ? bar.GetHigh() : bar.GetClose(); }
double CStudyPCI::Low(const CPriceBar& bar) const { return IsPricedSeries() ? bar.GetLow() : bar.GetClose(); }

void CStudyPCI::SetStudyData() {
  ClearValues();
  Compute(nullptr);
}

void CStudyPCI::Compute(const CPriceBar* next) {
  // This private window lies outside the base class's reach, so ClearValues cannot empty it.
  m_lows.clear();
  const int32_t n = m_periods[0];
  // A channel of no bars has no bounds.
  if (!m_pSeries || n == 0) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  // The first point needs n earlier bars plus its own.
  if (count < n + 1) return;
  // Each bar's High and Low: its high and low, its close on a tick series.
  const bool priced = IsPricedSeries();
  const std::span<const double> highColumn =
      SeriesColumn(*m_pSeries, next, priced ? kColumnHigh : kColumnClose, m_priceScratch);
  // Needs a scratch buffer of its own: both spans are in use at once, and sharing one would
  // overwrite the highs.
  const std::span<const double> lowColumn =
      SeriesColumn(*m_pSeries, next, priced ? kColumnLow : kColumnClose, m_lowScratch);
  const double* highs = highColumn.data();
  const double* lows = lowColumn.data();
  // The least low and greatest high of bars i-n to i-1, through queues of
  // candidates; a queue holds at most the n + 1 bars from i - n to i.
  CPositionQueue& least = m_least;
  CPositionQueue& greatest = m_greatest;
  least.Reset(static_cast<size_t>(n) + 1);
  greatest.Reset(static_cast<size_t>(n) + 1);
  double* lower = m_values[0].Run(n, static_cast<size_t>(count - n));
  double* upper = m_values[1].Run(n, static_cast<size_t>(count - n));
  for (int32_t i = 0; i < count; ++i) {
    // The bounds are read before bar i is queued, which keeps a bar out of its own channel. With n
    // = 2 and highs 5, 7, 6, 4, the upper line is 7 at bar 2 (from 5, 7) and 7 at bar 3 (from 7,
    // 6). The queues cannot run empty here, as bar i - 1 is still at the back.
    if (i >= n) {
      while (least.front() < i - n) least.pop_front();
      while (greatest.front() < i - n) greatest.pop_front();
      lower[i - n] = lows[least.front()];
      upper[i - n] = highs[greatest.front()];
    }
    while (!least.empty() && lows[least.back()] >= lows[i]) least.pop_back();
    // Lows rise from front to back, so the front is the least. An equal older low is dropped too,
    // because the newer one stays in range longer.
    least.push_back(i);
    while (!greatest.empty() && highs[greatest.back()] <= highs[i]) greatest.pop_back();
    greatest.push_back(i);
  }
  m_window.assign(highs + (count - (n + 1)), highs + count);
  m_lows.assign(lows + (count - (n + 1)), lows + count);
}

void CStudyPCI::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries) return;
  if (m_values[0].empty()) {
    // Until the lines have a point every bar recomputes, its own included.
    ClearValues();
    Compute(&bar);
    CheckMinder();
    return;
  }
  m_window.erase(m_window.begin());
  m_window.push_back(High(bar));
  m_lows.erase(m_lows.begin());
  m_lows.push_back(Low(bar));
  // The channel of the n bars before the new one.
  double lowest = m_lows[0];
  double highest = m_window[0];
  // Stops short of the last element, which is the bar just added.
  for (size_t j = 1; j + 1 < m_lows.size(); ++j) {
    lowest = std::fmin(lowest, m_lows[j]);
    highest = std::fmax(highest, m_window[j]);
  }
  m_values[0].push_back({position, lowest});
  m_values[1].push_back({position, highest});
  CheckMinder();
}

// Changes no drawn point; the new high and low take effect at the next AddBar.
void CStudyPCI::UpdateLastBar() {
  if (!m_pSeries || m_pSeries->GetBarCount() == 0 || m_values[0].empty() || m_values[1].empty()) return;
  // The newest bar enters the next bar's channel, not its own.
  const CPriceBar& newest = *m_pSeries->GetLastBar();
  m_window.back() = High(newest);
  m_lows.back() = Low(newest);
}

// ---- High Low Close ----

CStudyHLC::CStudyHLC() {
  m_periods[0] = 12;
  m_type = 518;
  m_lineCount = 1;
  m_defaultPeriod = 12;
  m_lineStyles[0].color = 18;
  LoadDefaultStyles();
}

CStudyHLC::CStudyHLC(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = 518;
  m_lineCount = 1;
  m_defaultPeriod = 12;
  m_lineStyles[0].color = 18;
  LoadDefaultStyles();
}

std::string CStudyHLC::GetTitle() const { return TitleWithPeriod("HLC", m_periods[0]); }

double CStudyHLC::WeightedClose(const CPriceBar& bar) {
  // High 12, low 8 and close 11 give (22 + 12 + 8) x 0.25 = 10.5. Compute repeats this expression
  // over the columns.
  return (2 * bar.GetClose() + bar.GetHigh() + bar.GetLow()) * 0.25;
}

void CStudyHLC::SetStudyData() {
  ClearValues();
  Compute(nullptr);
}

void CStudyHLC::Compute(const CPriceBar* next) {
  m_sum = m_sumBefore = m_left = 0.0;
  m_hasLeft = false;
  const int32_t n = m_periods[0];
  // Tick series are turned away here, unlike in the channel, which falls back on the close.
  if (!IsPricedSeries() || n == 0) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count < n) return;
  m_priceScratch.resize(static_cast<size_t>(count));
  double* w = m_priceScratch.data();
  {
    const double* high = m_pSeries->GetColumn(kColumnHigh).data();
    const double* low = m_pSeries->GetColumn(kColumnLow).data();
    const double* close = m_pSeries->GetColumn(kColumnClose).data();
    for (int32_t i = 0; i < held; ++i) w[i] = (2 * close[i] + high[i] + low[i]) * 0.25;
    if (next) w[held] = WeightedClose(*next);
  }
  double* out = m_values[0].Run(n - 1, static_cast<size_t>(count - n + 1));
  // The newest value enters the sum, then the oldest leaves it.
  double sum = 0.0, before = 0.0, left = 0.0;
  // With n = 3 and values 1, 2, 3, 4, bar 2 gives 6 / 3 = 2. At bar 3, before is 6, the sum goes
  // to 10, 1 leaves, and 9 / 3 = 3.
  for (int32_t i = 0; i < count; ++i) {
    before = sum;
    sum += w[i];
    if (i > n - 1) {
      left = w[i - n];
      sum -= left;
    }
    if (i >= n - 1) out[i - n + 1] = sum / n;
  }
  m_sum = sum;
  m_sumBefore = before;
  m_left = left;
  // With exactly n bars nothing has left the window yet, so an update of the last bar must not
  // subtract.
  m_hasLeft = count > n;
  m_window.assign(w + (count - n), w + count);
}

void CStudyHLC::AddBar(const CPriceBar& bar, int32_t position) {
  if (!IsPricedSeries()) return;
  if (m_values[0].empty() || m_window.empty()) {
    // Until the line has a point every bar recomputes, its own included.
    ClearValues();
    Compute(&bar);
    CheckMinder();
    return;
  }
  const double w = WeightedClose(bar);
  // Here the sum before still includes the value about to leave, unlike in the index study, so
  // m_left has to be kept for later updates.
  m_sumBefore = m_sum;
  m_left = m_window.front();
  m_hasLeft = true;
  m_sum = m_sumBefore + w - m_left;
  m_window.erase(m_window.begin());
  m_window.push_back(w);
  m_values[0].push_back({position, m_sum / static_cast<double>(m_window.size())});
  CheckMinder();
}

void CStudyHLC::UpdateLastBar() {
  if (!IsPricedSeries() || m_pSeries->GetBarCount() == 0 || m_values[0].empty() || m_window.empty()) return;
  const double w = WeightedClose(*m_pSeries->GetLastBar());
  m_window.back() = w;
  m_sum = m_sumBefore + w;
  // Add first, subtract second, as in Compute and AddBar, so the rounding agrees.
  if (m_hasLeft) m_sum -= m_left;
  m_values[0].back().value = m_sum / static_cast<double>(m_window.size());
}
