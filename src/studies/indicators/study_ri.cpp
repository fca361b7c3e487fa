/*
 * Turns each bar into a ratio, places the newest ratio within the range of the last n, and smooths
 * that percentage exponentially over m. A full computation rebuilds the ratios, the raw
 * percentages and the last two smoothed values. The live methods extend or replace the newest
 * entry of each, so they depend on a full computation having produced a point. AddBar expects the
 * new bar to be still outside the series, while UpdateLastBar reads it from there.
 */
#include "studies/indicators/study_ri.h"

#include <algorithm>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"

namespace {

constexpr int16_t kRiType = 576;
constexpr uint16_t kDefaultN = 5;
constexpr uint16_t kDefaultM = 3;

}  // namespace

CStudyRI::CStudyRI() { Init(); }

CStudyRI::CStudyRI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n, uint16_t m)
    : CStudy(chart, series, seriesIndex) {
  SetPeriods(n, m);
  Init();
}

void CStudyRI::Init() {
  m_lineCount = 1;
  m_type = kRiType;
  LoadDefaultStyles();
}

// Only stores the clamped periods; a line already computed keeps its old values until the next
// full computation.
void CStudyRI::SetPeriods(uint16_t n, uint16_t m) {
  m_n = static_cast<uint16_t>(std::clamp<int32_t>(n, kPeriodLow, kPeriodHigh));
  m_m = static_cast<uint16_t>(std::clamp<int32_t>(m, kPeriodLow, kPeriodHigh));
}

// ---- computation ----

double CStudyRI::Ratio(double high, double low, double close, double previousClose) {
  // With high 12, low 9, close 11 and previous close 10 the range is 3 and the advance 1, giving
  // 3. An unchanged close takes the other branch, which also avoids dividing by zero.
  const double tr = std::max({high - low, high - previousClose, previousClose - low});
  return close > previousClose ? tr / (close - previousClose) : tr;
}

double CStudyRI::Raw(double newest, double max, double min) {
  // A nearly flat window would divide by almost nothing, so its distance from the minimum is
  // scaled by 100 alone and stays near 0. Otherwise a newest ratio of 3 between 1 and 5 gives 50.
  return max - min > 0.0001 ? (newest - min) / (max - min) * 100 : (newest - min) * 100;
}

double CStudyRI::NewestRaw() const {
  const size_t n = m_n;
  const auto end = m_window.end();
  // Needs at least n ratios in the window; callers ensure this by going on only when the line has
  // a point.
  const auto [lo, hi] = std::minmax_element(end - static_cast<std::ptrdiff_t>(n), end);
  return Raw(m_window.back(), *hi, *lo);
}

void CStudyRI::Compute(const CPriceBar* next) {
  ClearValues();
  m_raw.clear();
  m_smooth = m_smoothBefore = 0.0;
  if (!m_pSeries) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  const int32_t n = m_n;
  const int32_t m = m_m;
  if (n == 0 || m == 0 || count < n || count < m || count < 2) return;
  const double* high = m_pSeries->GetColumn(kColumnHigh).data();
  const double* low = m_pSeries->GetColumn(kColumnLow).data();
  const double* close = m_pSeries->GetColumn(kColumnClose).data();
  // One ratio per bar from the second.
  m_window.reserve(static_cast<size_t>(count - 1));
  for (int32_t t = 1; t < held; ++t) m_window.push_back(Ratio(high[t], low[t], close[t], close[t - 1]));
  // The count check above guarantees a held bar here, since one new bar on an empty series makes a
  // count of only 1.
  if (next) m_window.push_back(Ratio(next->GetHigh(), next->GetLow(), next->GetClose(), close[held - 1]));
  // The window's extremes through monotonic queues of positions.
  const double* ratio = m_window.data();
  const int32_t ratios = count - 1;
  // A queue holds at most the n + 1 positions from j - n to j.
  CPositionQueue& highs = m_highs;
  CPositionQueue& lows = m_lows;
  highs.Reset(static_cast<size_t>(n) + 1);
  lows.Reset(static_cast<size_t>(n) + 1);
  // Raw value k is that of the window ending at ratio k + n - 1.
  const size_t raws = ratios >= n ? static_cast<size_t>(ratios - n + 1) : 0;
  m_raw.resize(raws);
  double* raw = m_raw.data();
  // Positions in each queue run from oldest to newest, with the window's extreme at the front.
  // Equal ratios drop the older position because the newer one stays in range longer. The window
  // moves one ratio per step, so at most one front expires.
  for (int32_t j = 0; j < ratios; ++j) {
    const double r = ratio[j];
    while (!highs.empty() && ratio[highs.back()] <= r) highs.pop_back();
    highs.push_back(j);
    while (!lows.empty() && ratio[lows.back()] >= r) lows.pop_back();
    lows.push_back(j);
    if (highs.front() <= j - n) highs.pop_front();
    if (lows.front() <= j - n) lows.pop_front();
    if (j >= n - 1) raw[j - (n - 1)] = Raw(r, ratio[highs.front()], ratio[lows.front()]);
  }
  if (raws < 2) return;
  // Raw value k belongs to bar k + n; the first is the seed and gets no point.
  const double a = Alpha();
  double ri = raw[0];
  double before = ri;
  // Early smoothed values still lean on the seed, so points start at raw value m - 1, or 1 if that
  // is larger. With n = 5 and m = 3 the first point is raw value 2, on bar 7 counted from 0.
  const size_t first = std::max<size_t>(1, static_cast<size_t>(m - 1));
  double* out = raws > first ? m_values[0].Run(static_cast<int32_t>(first) + n, raws - first) : nullptr;
  for (size_t k = 1; k < first && k < raws; ++k) {
    before = ri;
    ri = a * raw[k] + (1 - a) * ri;
  }
  for (size_t k = first; k < raws; ++k) {
    before = ri;
    ri = a * raw[k] + (1 - a) * ri;
    out[k - first] = ri;
  }
  m_smooth = ri;
  m_smoothBefore = before;
}

void CStudyRI::SetStudyData() { Compute(nullptr); }

void CStudyRI::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries) return;
  if (m_values[0].empty()) {
    // The first point may come with this bar.
    Compute(&bar);
  } else {
    // The series still ends at the previous bar, so its last close is the one to compare with.
    m_window.push_back(Ratio(bar.GetHigh(), bar.GetLow(), bar.GetClose(), m_pSeries->GetLastBar()->GetClose()));
    m_raw.push_back(NewestRaw());
    m_smoothBefore = m_smooth;
    const double a = Alpha();
    m_smooth = a * m_raw.back() + (1 - a) * m_smooth;
    m_values[0].push_back({position, m_smooth});
  }
  CheckMinder();
}

void CStudyRI::UpdateLastBar() {
  CStudyValueArray& line = m_values[0];
  if (!m_pSeries || line.empty() || m_raw.empty() || m_window.size() < 2) return;
  const int32_t held = m_pSeries->GetBarCount();
  if (held < 2) return;
  const CPriceBar& bar = *m_pSeries->GetLastBar();
  m_window.back() = Ratio(bar.GetHigh(), bar.GetLow(), bar.GetClose(), m_pSeries->PeekBar(held - 2)->GetClose());
  m_raw.back() = NewestRaw();
  const double a = Alpha();
  // Starts from the value before this bar, not the current one, so any number of updates gives the
  // same result as a single one with the final prices.
  m_smooth = a * m_raw.back() + (1 - a) * m_smoothBefore;
  line.back().value = m_smooth;
}

// ---- parameters, styles, archive ----

std::unique_ptr<CStudyParamData> CStudyRI::CreateParamData() {
  auto page = std::make_unique<CStdRSIParaData>(this, GetNameId(), false);
  page->SetParameters(&m_n, &m_m);
  return page;
}

void CStudyRI::FillDefaultParams(CStudyParamData& page) {
  // This page type receives the defaults in its own fields; for any other page they go straight
  // into the study.
  if (auto* rsi = dynamic_cast<CStdRSIParaData*>(&page)) {
    rsi->m_period = kDefaultN;
    rsi->m_maPeriod = kDefaultM;
    return;
  }
  SetPeriods(kDefaultN, kDefaultM);
}

void CStudyRI::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteWord(m_n);
    ar.WriteWord(m_m);
    return;
  }
  // Read into locals to fix the order, n before m as stored, since the order in which call
  // arguments are evaluated is not guaranteed. SetPeriods then brings a stored value outside the
  // limits back into range.
  const uint16_t n = ar.ReadWord();
  const uint16_t m = ar.ReadWord();
  SetPeriods(n, m);
}
