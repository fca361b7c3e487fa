/*
 * Computes a momentum index from how far each close lies from the middle of a recent high-low
 * window, smooths that distance and the window's width twice, and can add a plain average of the
 * result. Compute rebuilds both lines from the whole series and leaves behind the smoothings and
 * running sums of the newest two steps. AddBar then advances that state by one bar, and
 * UpdateLastBar redoes the newest step from the state before it, so neither walks the whole series
 * once the index line has points. The live steps must reach the same values as Compute, so a
 * change to the formula belongs in both.
 */
#include "studies/indicators/study_smi.h"

#include <cstdio>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_oneperiod.h"

namespace {

constexpr uint16_t kDefaultP1 = 9;
constexpr uint16_t kDefaultP2 = 3;
constexpr uint16_t kDefaultP3 = 3;
constexpr uint16_t kDefaultP4 = 6;

// Both ends count as inside; the lower bound comes from the caller because the look-back needs at
// least 2 and the others at least 1.
bool InRange(uint16_t n, uint16_t low) { return n >= low && n <= CStudySMI::kMaxPeriod; }

// Half the range is the largest distance a close inside it can have, hence the factor 2. With high
// 110, low 100 and close 108 the distance is 3 and the range 10, giving 60. A flat window would
// divide by zero, so it yields 0.
double IndexOf(const CStudySMI::Smoothed& s) { return s.r2 != 0.0 ? s.d2 * 2.0 / s.r2 * 100.0 : 0.0; }

// The factor is 2 / (n + 1): a period of 3 weighs the new value 0.5, and a period of 1 gives 1,
// which passes the value through unsmoothed.
double Smooth(double a, double x, double before) { return a * x + (1.0 - a) * before; }

// The four smoothings after `before`, a2 and a3 the factors of the two
// smoothing periods.
CStudySMI::Smoothed StepWith(const CStudySMI::Smoothed& before, double d, double r, double a2, double a3) {
  // Order matters here: each second smoothing takes the first one's new value, not the one from
  // the bar before.
  CStudySMI::Smoothed s;
  s.d1 = Smooth(a2, d, before.d1);
  s.d2 = Smooth(a3, s.d1, before.d2);
  s.r1 = Smooth(a2, r, before.r1);
  s.r2 = Smooth(a3, s.r1, before.r2);
  return s;
}

}  // namespace

CStudySMI::CStudySMI() {
  m_type = 587;
  m_lineCount = 2;
  SetParameters(kDefaultP1, kDefaultP2, kDefaultP3, kDefaultP4, 0);
  SetLineColorIndex(0, 5);
}

CStudySMI::CStudySMI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3,
                     uint16_t p4, int32_t average)
    : CStudy(chart, series, seriesIndex) {
  m_type = 587;
  m_lineCount = 2;
  SetParameters(p1, p2, p3, p4, average);
  SetLineColorIndex(0, 5);
  LoadDefaultStyles();
}

// Stores the values as given, without checking them or recomputing; the lines keep their old
// points until a computation runs.
void CStudySMI::SetParameters(uint16_t p1, uint16_t p2, uint16_t p3, uint16_t p4, int32_t average) {
  m_periods[0] = p1;
  m_periods[1] = p2;
  m_periods[2] = p3;
  m_periods[3] = p4;
  m_average = average;
}

// The average's period is left out on purpose of the test's result: a bad one drops the average
// line but not the index.
bool CStudySMI::ValidPeriods() const {
  return InRange(m_periods[0], 2) && InRange(m_periods[1], 1) && InRange(m_periods[2], 1);
}

bool CStudySMI::AverageOn() const { return m_average == 1 && InRange(m_periods[3], 1); }

std::string CStudySMI::GetTitle() const {
  char text[96];
  if (m_average == 1)
    std::snprintf(text, sizeof text, "SMI(%u,%u,%u,MA(%u))", m_periods[0], m_periods[1], m_periods[2], m_periods[3]);
  else
    std::snprintf(text, sizeof text, "SMI(%u,%u,%u)", m_periods[0], m_periods[1], m_periods[2]);
  return text;
}

// Indexes run from 1 to 4; any other index answers 9.
uint16_t CStudySMI::GetPeriod(int index) const { return index >= 1 && index <= 4 ? m_periods[index - 1] : 9; }

// Index 1 carries the average flag, not a period.
uint16_t CStudySMI::GetPeriod2(int index) const { return index == 1 ? static_cast<uint16_t>(m_average) : 0; }

// ---- computation ----

CStudySMI::Smoothed CStudySMI::Step(const Smoothed& before, double d, double r) const {
  return StepWith(before, d, r, 2.0 / (m_periods[1] + 1.0), 2.0 / (m_periods[2] + 1.0));
}

// Needs count to be at least the look-back, or the loop would start below index 0. Bars with a
// zero close are skipped; if that leaves none, both extremes stay 0. The flag is needed because a
// starting low of 0 would never be beaten by positive prices.
void CStudySMI::DistanceAndRange(const double* highs, const double* lows, const double* closes, int32_t count,
                                 double& d, double& r) const {
  const int32_t p1 = m_periods[0];
  bool any = false;
  double hh = 0.0;
  double ll = 0.0;
  for (int32_t j = count - p1; j < count; ++j) {
    if (closes[j] == 0.0) continue;
    if (!any || highs[j] > hh) hh = highs[j];
    if (!any || lows[j] < ll) ll = lows[j];
    any = true;
  }
  d = closes[count - 1] - (hh + ll) * 0.5;
  r = hh - ll;
}

void CStudySMI::Compute(const CPriceBar* next) {
  // Clearing comes before the early returns, so a missing series, bad periods or too few bars
  // leave empty lines and zeroed state.
  ClearValues();
  m_sum = 0.0;
  m_sumBefore = 0.0;
  m_before = {};
  m_last = {};
  if (!m_pSeries || !ValidPeriods()) return;
  const int32_t p1 = m_periods[0];
  const int32_t count = m_pSeries->GetBarCount() + (next ? 1 : 0);
  // The smoothings give nothing for a list shorter than their period.
  if (count < p1 || count < m_periods[1] || count < m_periods[2]) return;
  const size_t size = static_cast<size_t>(count);
  // Each column has its own scratch, since the loop reads all three pointers side by side.
  const double* high = SeriesColumn(*m_pSeries, next, kColumnHigh, m_highScratch).data();
  const double* low = SeriesColumn(*m_pSeries, next, kColumnLow, m_lowScratch).data();
  const double* close = SeriesColumn(*m_pSeries, next, kColumnClose, m_closeScratch).data();

  // The highest high and lowest low of the window's bars with a close,
  // kept in monotonic queues of bar indexes ([head, end) of each array).
  if (m_top.size() < size) m_top.resize(size);
  if (m_bottom.size() < size) m_bottom.resize(size);
  int32_t* top = m_top.data();
  int32_t* bottom = m_bottom.data();
  // A bar enters each queue at most once, so one slot per bar is enough and the indexes never
  // wrap. The heads hold the current extremes.
  size_t topHead = 0, topEnd = 0, bottomHead = 0, bottomEnd = 0;
  const double a2 = 2.0 / (m_periods[1] + 1.0);
  const double a3 = 2.0 / (m_periods[2] + 1.0);
  double* out = m_values[0].Run(p1 - 1, size - static_cast<size_t>(p1) + 1);
  // The average of the index, as AppendAverage takes it.
  const size_t p4 = m_periods[3];
  const size_t points = size - static_cast<size_t>(p1) + 1;
  // The first average sits on the bar of the index's p4-th point: with periods 9 and 6 the index
  // starts at bar 8 and the average at bar 13.
  double* average =
      AverageOn() && points >= p4 ? m_values[1].Run(p1 - 1 + static_cast<int32_t>(p4) - 1, points - p4 + 1) : nullptr;
  double sum = 0.0;
  double sumBefore = 0.0;
  Smoothed s;
  Smoothed before;
  for (int32_t t = 0; t < count; ++t) {
    // An older bar whose high is no higher, or whose low is no lower, can never be the extreme
    // again and is dropped; on a tie the newer bar stays because it leaves the window later.
    if (close[t] != 0.0) {
      while (topEnd > topHead && high[top[topEnd - 1]] <= high[t]) --topEnd;
      top[topEnd++] = t;
      while (bottomEnd > bottomHead && low[bottom[bottomEnd - 1]] >= low[t]) --bottomEnd;
      bottom[bottomEnd++] = t;
    }
    double d = 0.0;
    double r = 0.0;
    // Bars that have left the window go from the heads: with a look-back of 9 at bar 20, indexes
    // up to 11 leave and 12 to 20 remain.
    if (t >= p1 - 1) {
      while (topHead < topEnd && top[topHead] <= t - p1) ++topHead;
      while (bottomHead < bottomEnd && bottom[bottomHead] <= t - p1) ++bottomHead;
      const double hh = topHead < topEnd ? high[top[topHead]] : 0.0;
      const double ll = bottomHead < bottomEnd ? low[bottom[bottomHead]] : 0.0;
      d = close[t] - (hh + ll) * 0.5;
      r = hh - ll;
    }
    before = s;
    // The look-back is at least 2, so bar 0 seeds zeros and the smoothings stay zero until the
    // first full window. Distance and range are then scaled down alike, so the first index is
    // simply 200 * d / r.
    s = t == 0 ? Smoothed{d, d, r, r} : StepWith(s, d, r, a2, a3);
    if (t < p1 - 1) continue;
    const size_t i = static_cast<size_t>(t - (p1 - 1));
    const double v = IndexOf(s);
    out[i] = v;
    if (!average || i + 1 < p4) continue;
    if (i + 1 == p4) {
      sumBefore = 0.0;
      for (size_t j = 0; j < i; ++j) sumBefore += out[j];
    } else {
      // The point leaving the average is taken off first and that partial sum kept, so a changed
      // newest value can be added again later.
      sumBefore = sum - out[i - p4];
    }
    sum = sumBefore + v;
    average[i + 1 - p4] = sum / static_cast<double>(p4);
  }
  m_sum = sum;
  m_sumBefore = sumBefore;
  // Saved for the live steps: the smoothings one bar back let the newest bar be redone.
  m_before = before;
  m_last = s;
}

void CStudySMI::AppendAverage(size_t i) {
  if (!AverageOn()) return;
  const size_t p4 = m_periods[3];
  const CStudyValueArray& line = m_values[0];
  if (i + 1 < p4) return;
  // The first average sums its points afresh, so it does not depend on an earlier running sum.
  if (i + 1 == p4) {
    m_sumBefore = 0.0;
    for (size_t j = 0; j < i; ++j) m_sumBefore += line[j].value;
  } else {
    m_sumBefore = m_sum - line[i - p4].value;
  }
  m_sum = m_sumBefore + line[i].value;
  m_values[1].push_back({line[i].bar, m_sum / static_cast<double>(p4)});
}

void CStudySMI::ReplaceAverage(double v) {
  CStudyValueArray& average = m_values[1];
  // Without an average on the newest index bar there is nothing to replace, as while fewer than p4
  // points exist.
  if (!AverageOn() || average.empty() || average.back().bar != m_values[0].back().bar) return;
  m_sum = m_sumBefore + v;
  average.back().value = m_sum / m_periods[3];
}

void CStudySMI::SetStudyData() { Compute(nullptr); }

void CStudySMI::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries || !ValidPeriods()) return;
  // The new bar is not in the series yet, so it is joined by hand: with a look-back of 9 and 20
  // bars held, bars 12 to 19 are read and the new one comes last.
  const int32_t held = m_pSeries->GetBarCount();
  CStudyValueArray& line = m_values[0];
  if (line.empty()) {
    // The new bar may complete what the computation needs.
    Compute(&bar);
    if (!line.empty()) CheckMinder();
    return;
  }
  // The window: the series' newest p1 - 1 bars and the new one.
  const int32_t p1 = m_periods[0];
  std::vector<double> highs(static_cast<size_t>(p1)), lows(highs), closes(highs);
  for (int32_t j = 0; j < p1; ++j) {
    const CPriceBar& b = j == p1 - 1 ? bar : *m_pSeries->PeekBar(held - p1 + 1 + j);
    highs[static_cast<size_t>(j)] = b.GetHigh();
    lows[static_cast<size_t>(j)] = b.GetLow();
    closes[static_cast<size_t>(j)] = b.GetClose();
  }
  double d = 0.0;
  double r = 0.0;
  DistanceAndRange(highs.data(), lows.data(), closes.data(), p1, d, r);
  // The newest state becomes the base that later updates of this bar start from.
  m_before = m_last;
  m_last = Step(m_before, d, r);
  line.push_back({position, IndexOf(m_last)});
  AppendAverage(line.size() - 1);
  CheckMinder();
}

void CStudySMI::UpdateLastBar() {
  if (!m_pSeries || !ValidPeriods()) return;
  CStudyValueArray& line = m_values[0];
  if (line.empty()) {
    Compute(nullptr);
    return;
  }
  const int32_t p1 = m_periods[0];
  const int32_t held = m_pSeries->GetBarCount();
  // The newest point must belong to the series' last bar; otherwise the saved state is for another
  // bar and nothing is changed.
  if (held < p1 || line.back().bar != held - 1) return;
  std::vector<double> highs(static_cast<size_t>(p1)), lows(highs), closes(highs);
  for (int32_t j = 0; j < p1; ++j) {
    const CPriceBar& b = *m_pSeries->PeekBar(held - p1 + j);
    highs[static_cast<size_t>(j)] = b.GetHigh();
    lows[static_cast<size_t>(j)] = b.GetLow();
    closes[static_cast<size_t>(j)] = b.GetClose();
  }
  double d = 0.0;
  double r = 0.0;
  DistanceAndRange(highs.data(), lows.data(), closes.data(), p1, d, r);
  // Starts from the state before this bar, so repeated updates replace its effect instead of
  // smoothing it in again.
  m_last = Step(m_before, d, r);
  const double v = IndexOf(m_last);
  line.back().value = v;
  ReplaceAverage(v);
}

// ---- legend, parameters, styles ----

void CStudySMI::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  DrawMultiLineLegend(*this, dc, bar, useBar, x, y);
}

std::unique_ptr<CStudyParamData> CStudySMI::CreateParamData() {
  auto page = std::make_unique<CStdMACDParaData>(this, GetNameId(), false);
  // Passes the addresses of the fields, not copies of their values.
  page->SetParameters(&m_periods[0], &m_periods[1], &m_periods[2], &m_periods[3], &m_average);
  return page;
}

void CStudySMI::FillDefaultParams(CStudyParamData& page) {
  // A page of this kind receives the defaults itself and the study keeps its own values; for any
  // other page the study's parameters are reset.
  if (auto* macd = dynamic_cast<CStdMACDParaData*>(&page)) {
    macd->m_period1 = kDefaultP1;
    macd->m_period2 = kDefaultP2;
    macd->m_smoothing = kDefaultP3;
    macd->m_maPeriod = kDefaultP4;
    macd->m_use = 0;
    return;
  }
  SetParameters(kDefaultP1, kDefaultP2, kDefaultP3, kDefaultP4, 0);
}

// ---- archive ----

void CStudySMI::Serialize(CArchive& ar) {
  // The reading half must match this order and these widths: three words, then four integers, the
  // last two written as zeros.
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteWord(m_periods[0]);
    ar.WriteWord(m_periods[1]);
    ar.WriteWord(m_periods[2]);
    ar.WriteInt(m_periods[3]);
    ar.WriteInt(m_average);
    ar.WriteInt(0);
    ar.WriteInt(0);
    return;
  }
  m_periods[0] = ar.ReadWord();
  m_periods[1] = ar.ReadWord();
  m_periods[2] = ar.ReadWord();
  // A stored average period of 0, or one no page would give, is the
  // default 6.
  const int32_t p4 = ar.ReadInt();
  m_periods[3] = p4 >= 1 && p4 <= kMaxPeriod ? static_cast<uint16_t>(p4) : kDefaultP4;
  // Any stored flag other than 1 is read as off.
  m_average = ar.ReadInt() == 1 ? 1 : 0;
  // The two spare integers are read and dropped so that whatever follows in the archive stays
  // aligned.
  ar.ReadInt();
  ar.ReadInt();
}
