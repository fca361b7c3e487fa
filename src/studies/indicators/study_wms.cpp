#include "studies/indicators/study_wms.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "studies/framework/param_std.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_trix.h"

namespace {

constexpr int kHiddenLine = 5;

// -100 at the window's low, 0 at its high; -50 for a flat window, which
// has no range to divide by.
double WilliamsR(double highest, double lowest, double close, bool reversed) {
  const double value = highest == lowest ? -50.0 : -100.0 * (highest - close) / (highest - lowest);
  return reversed ? -value : value;
}

}  // namespace

// ---- construction ----

CStudyWMS::CStudyWMS() {
  m_type = 513;
  InitWMS();
  LoadDefaultStyles();
}

CStudyWMS::CStudyWMS(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int32_t reversal)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = 513;
  InitWMS();
  m_periods[1] = kAveragePeriod;
  m_param1 = reversal;
  LoadDefaultStyles();
}

void CStudyWMS::InitWMS() {
  m_lineCount = 2;
  m_defaultPeriod = kDefaultPeriod;
  Style(0).color = 23;
  Style(1).color = 2;
  Style(1).lineType = kHiddenLine;
}

CStudyV3GoI::CStudyV3GoI() {
  m_type = 584;
  LoadDefaultStyles();
}

CStudyV3GoI::CStudyV3GoI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int32_t reversal)
    : CStudyWMS(chart, series, seriesIndex, period, reversal) {
  m_type = 584;
  LoadDefaultStyles();
}

std::string CStudyWMS::GetTitle() const {
  char text[64];
  std::snprintf(text, sizeof text, "WMS(%d,MA(%d))", m_periods[0], m_periods[1]);
  return text;
}

// ---- computation ----

void CStudyWMS::SetStudyData() { Compute(nullptr); }

void CStudyWMS::Compute(const CPriceBar* next) {
  ClearValues();
  m_highs.clear();
  m_lows.clear();
  m_averageSum = 0.0;
  if (!IsPricedSeries()) return;
  const int32_t n = m_periods[0];
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (n == 0 || count < n) return;

  // The window extremes go to a buffer the computations reuse; with the bar
  // about to be appended, the prices are copied there too, followed by it.
  thread_local std::vector<double> buffer;
  buffer.resize((next ? 7 : 4) * static_cast<size_t>(count));
  const std::span<const double> highs = m_pSeries->GetColumn(kColumnHigh);
  const std::span<const double> lows = m_pSeries->GetColumn(kColumnLow);
  const std::span<const double> closes = m_pSeries->GetColumn(kColumnClose);
  const double* high = highs.data();
  const double* low = lows.data();
  const double* close = closes.data();
  double* work = buffer.data();
  if (next) {
    double* copies = work + 4 * static_cast<size_t>(count);
    std::copy(highs.begin(), highs.end(), copies);
    copies[held] = next->GetHigh();
    high = copies;
    copies += count;
    std::copy(lows.begin(), lows.end(), copies);
    copies[held] = next->GetLow();
    low = copies;
    copies += count;
    std::copy(closes.begin(), closes.end(), copies);
    copies[held] = next->GetClose();
    close = copies;
  }

  // The window's greatest high and least low without a branch per bar: the
  // bars fall into blocks of n, and a window of n bars is the tail of one
  // block (maxima from each bar to its block's end) joined to the head of
  // the next (maxima from its block's start to each bar).
  double* headHigh = work;
  double* tailHigh = headHigh + count;
  double* headLow = tailHigh + count;
  double* tailLow = headLow + count;
  for (int32_t i = 0, phase = 0; i < count; ++i, phase = phase + 1 == n ? 0 : phase + 1) {
    headHigh[i] = phase == 0 ? high[i] : std::max(headHigh[i - 1], high[i]);
    headLow[i] = phase == 0 ? low[i] : std::min(headLow[i - 1], low[i]);
  }
  for (int32_t i = count - 1; i >= 0; --i) {
    const bool blockEnd = i == count - 1 || (i + 1) % n == 0;
    tailHigh[i] = blockEnd ? high[i] : std::max(tailHigh[i + 1], high[i]);
    tailLow[i] = blockEnd ? low[i] : std::min(tailLow[i + 1], low[i]);
  }
  const bool reversed = IsReversed();
  CStudyValueArray& line = m_values[0];
  double* out = line.Run(n - 1, static_cast<size_t>(count - n + 1));
  for (int32_t i = n - 1; i < count; ++i) {
    const int32_t first = i - n + 1;
    const double highest = std::max(tailHigh[first], headHigh[i]);
    const double lowest = std::min(tailLow[first], headLow[i]);
    out[first] = WilliamsR(highest, lowest, close[i], reversed);
  }
  m_highs.assign(high + count - n, high + count);
  m_lows.assign(low + count - n, low + count);
  StartAverage();
}

void CStudyWMS::StartAverage() {
  const CStudyValueArray& r = m_values[0];
  CStudyValueArray& average = m_values[1];
  const size_t m = m_periods[1];
  average.clear();
  m_averageSum = 0.0;
  if (m == 0 || r.size() < m) return;
  double sum = 0.0;
  const double* in = r.ValueData();
  for (size_t i = 0; i < m; ++i) sum += in[i];
  double* out = average.RunAlong(r, m - 1);
  out[0] = sum / static_cast<double>(m);
  for (size_t i = m; i < r.size(); ++i) {
    sum += in[i];
    sum -= in[i - m];
    out[i - m + 1] = sum / static_cast<double>(m);
  }
  m_averageSum = sum;
}

double CStudyWMS::PercentR(double close) const {
  const double highest = *std::max_element(m_highs.begin(), m_highs.end());
  const double lowest = *std::min_element(m_lows.begin(), m_lows.end());
  return WilliamsR(highest, lowest, close, IsReversed());
}

void CStudyWMS::AddBar(const CPriceBar& bar, int32_t position) {
  if (!IsPricedSeries()) return;
  if (m_values[0].empty() || m_highs.empty()) {
    // The new bar is computed with the series, as the full computation
    // after its append will.
    Compute(&bar);
    return;
  }
  m_highs.erase(m_highs.begin());
  m_highs.push_back(bar.GetHigh());
  m_lows.erase(m_lows.begin());
  m_lows.push_back(bar.GetLow());
  const double r = PercentR(bar.GetClose());
  CStudyValueArray& line = m_values[0];
  line.push_back({position, r});
  const size_t m = m_periods[1];
  if (m > 0) {
    if (!m_values[1].empty()) {
      m_averageSum += r;
      m_averageSum -= line[line.size() - 1 - m].value;
      m_values[1].push_back({position, m_averageSum / static_cast<double>(m)});
    } else if (line.size() >= m) {
      // The bar that gives line 0 its m-th point starts the average, as a
      // full computation would.
      StartAverage();
    }
  }
  CheckMinder();
}

void CStudyWMS::UpdateLastBar() {
  if (!IsPricedSeries() || m_values[0].empty() || m_highs.empty() || m_pSeries->GetBarCount() == 0) return;
  const CPriceBar& bar = *m_pSeries->PeekBar(m_pSeries->GetBarCount() - 1);
  m_highs.back() = bar.GetHigh();
  m_lows.back() = bar.GetLow();
  const double r = PercentR(bar.GetClose());
  CStudyValueRef last = m_values[0].back();
  m_averageSum += r - last.value;
  last.value = r;
  if (!m_values[1].empty() && m_periods[1] > 0) m_values[1].back().value = m_averageSum / m_periods[1];
}

// ---- legend ----

void CStudyWMS::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  DrawTwoLineLegend(*this, dc, bar, useBar, x, y, boll::LegendNumber);
}

// ---- property sheet ----

std::unique_ptr<CStudyParamData> CStudyWMS::CreateParamData() {
  auto page = std::make_unique<CStdParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_periods[1]);
  page->m_reversal = IsReversed() ? 1 : 0;
  return page;
}

bool CStudyWMS::Properties() {
  CStudyWindows* windows = GetStudyWindows();
  if (!windows) return false;
  std::unique_ptr<CStudyParamData> page = CreateParamData();
  const bool ok = windows->RunStudySheet(*this, page.get());
  if (ok) {
    // The reversal box is kept by the study alone; the lines change sign
    // at once.
    SetReversed(static_cast<CStdParaData&>(*page).m_reversal != 0);
    SetNeedRecalc(true);
    EnsureStudyData();
  }
  return ok;
}
