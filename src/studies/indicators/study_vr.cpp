/*
 * Weighs the volume of falling bars against that of rising ones over a sliding window, with one
 * point per bar after a lead-in. A full computation runs over the series columns and leaves behind
 * the sums and a ring of the last bars. Appending a bar steps those sums forward, while a change
 * to the newest bar redoes only its own step from the sums kept before it. Both live steps build
 * on the state of a full computation that produced points.
 */
#include "studies/indicators/study_vr.h"

#include <algorithm>

#include "history/series/price_series.h"
#include "studies/framework/param_std.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_mom.h"

namespace {

constexpr int kVolumeRatioType = 546;
constexpr int32_t kTitleColor = 23;

bool PeriodInRange(uint16_t n) { return n >= CStdParaData::kPeriodLow && n <= CStdParaData::kPeriodHigh; }

}  // namespace

CStudyVR::CStudyVR() {
  m_lineCount = 1;
  m_defaultPeriod = kDefaultPeriod;
  m_type = kVolumeRatioType;
  Style(0).color = kTitleColor;
  LoadDefaultStyles();
}

CStudyVR::CStudyVR(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_lineCount = 1;
  m_defaultPeriod = kDefaultPeriod;
  m_type = kVolumeRatioType;
  Style(0).color = kTitleColor;
  LoadDefaultStyles();
}

std::string CStudyVR::GetTitle() const { return TitleWithPeriod("VR", m_periods[0]); }

// ---- the window ----

void CStudyVR::ResetHeld() {
  const size_t n = m_periods[0];
  m_closes.assign(n, 0.0);
  m_opens.assign(n, 0.0);
  m_volumes.assign(n, 0.0);
  m_oldest = 0;
  m_held = 0;
  m_sums = {};
  m_sumsBefore = {};
  m_dropped = {};
  m_hasDropped = false;
}

void CStudyVR::Push(const HeldBar& bar) {
  const size_t n = m_closes.size();
  // Taken before the newest bar goes in, so UpdateLastBar can start from here; taken later, the
  // old state of that bar would be counted as well.
  m_sumsBefore = m_sums;
  Add(m_sums, bar);
  m_hasDropped = m_held == n;
  size_t slot = 0;
  if (m_hasDropped) {
    // The newest takes the oldest's slot.
    slot = m_oldest;
    // Copied out before the slot is overwritten below, because UpdateLastBar has to subtract this
    // same bar again.
    m_dropped = {m_closes[slot], m_opens[slot], m_volumes[slot]};
    Remove(m_sums, m_dropped);
    if (++m_oldest == n) m_oldest = 0;
  } else {
    slot = m_oldest + m_held;
    if (slot >= n) slot -= n;
    ++m_held;
  }
  m_closes[slot] = bar.close;
  m_opens[slot] = bar.open;
  m_volumes[slot] = bar.volume;
}

double CStudyVR::RatioOr(const Sums& sums, double previous) {
  // Flat volume counts half on either side: down 250, up 100 and flat 100 give (250 + 50) / (100 +
  // 50) * 100 = 200.
  const double half = sums.flat * 0.5;
  const double rising = sums.up + half;
  return rising > kDeadBand ? (sums.down + half) / rising * 100.0 : previous;
}

double CStudyVR::PreviousPointValue() const {
  const CStudyValueArray& line = m_values[0];
  return line.empty() ? 0.0 : line.back().value;
}

// ---- computation ----

void CStudyVR::SetStudyData() { Compute(nullptr); }

void CStudyVR::Compute(const CPriceBar* next) {
  ClearValues();
  const uint16_t n = m_periods[0];
  // An early return leaves the line empty, which sends AddBar back here with the next bar.
  if (!m_pSeries || !PeriodInRange(n)) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count < n) return;
  ResetHeld();
  const double* closes = m_pSeries->GetColumn(kColumnClose).data();
  const double* opens = m_pSeries->GetColumn(kColumnOpen).data();
  const double* volumes = m_pSeries->GetColumn(kColumnVolume).data();
  const HeldBar last = next ? HeldBar{next->GetClose(), next->GetOpen(), next->GetVolume()} : HeldBar{};
  // Bar i of the series, or the bar about to be appended after them.
  const auto barAt = [&](int32_t i) { return i < held ? HeldBar{closes[i], opens[i], volumes[i]} : last; };
  // The sums take each bar in and, once n bars are held, the oldest out;
  // the ring of held bars is filled at the end. The bar that leaves is
  // always one of the series'.
  double* out = count > n + 1 ? m_values[0].Run(n + 1, static_cast<size_t>(count - n - 1)) : nullptr;
  Sums sums;
  // Adding before removing matches Push and UpdateLastBar. Floating-point sums depend on the
  // order, so a swap in one place could make live values differ from recomputed ones.
  const auto take = [&](int32_t i, const HeldBar& bar) {
    if (i == count - 1) m_sumsBefore = sums;
    Add(sums, bar);
    if (i >= n) Remove(sums, HeldBar{closes[i - n], opens[i - n], volumes[i - n]});
  };
  // Bars 0 to n only build up the sums. With n = 3 and 6 bars in the series, bars 4 and 5 get
  // out[0] and out[1].
  const int32_t lead = std::min<int32_t>(held, n + 1);
  for (int32_t i = 0; i < lead; ++i) take(i, HeldBar{closes[i], opens[i], volumes[i]});
  double previous = 0.0;
  for (int32_t i = lead; i < held; ++i) {
    take(i, HeldBar{closes[i], opens[i], volumes[i]});
    previous = RatioOr(sums, previous);
    out[i - n - 1] = previous;
  }
  if (next) {
    take(held, last);
    // With a bar to append, held > n means count > n + 1, so out is not null here.
    if (held > n) out[held - n - 1] = RatioOr(sums, previous);
  }
  m_sums = sums;
  m_hasDropped = count > n;
  if (m_hasDropped) m_dropped = barAt(count - 1 - n);
  // The oldest bar goes to slot 0, as m_oldest = 0 requires: with n = 3 and count = 6, bars 3, 4
  // and 5 fill slots 0, 1 and 2.
  for (int32_t i = count - n; i < count; ++i) {
    const size_t slot = static_cast<size_t>(i - (count - n));
    const HeldBar bar = barAt(i);
    m_closes[slot] = bar.close;
    m_opens[slot] = bar.open;
    m_volumes[slot] = bar.volume;
  }
  m_oldest = 0;
  m_held = n;
}

void CStudyVR::AddBar(const CPriceBar& bar, int32_t position) {
  // A ring sized for another period cannot be stepped, so a changed period also forces the
  // rebuild. The new bar is not in the series yet; Compute counts it after the held ones.
  if (m_values[0].empty() || m_closes.size() != m_periods[0]) {
    Compute(&bar);
    return;
  }
  Push({bar.GetClose(), bar.GetOpen(), bar.GetVolume()});
  // A window without rising or flat volume repeats the point before, as
  // the full computation does.
  m_values[0].push_back({position, RatioOr(m_sums, PreviousPointValue())});
  CheckMinder();
}

void CStudyVR::UpdateLastBar() {
  CStudyValueArray& line = m_values[0];
  if (line.empty() || !m_pSeries || m_pSeries->GetBarCount() == 0 || m_held == 0) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  // The kept sums belong to the bar of the last point and would not fit a different newest bar.
  if (line.back().bar != newest) return;
  const CPriceBar& bar = *m_pSeries->PeekBar(newest);
  const HeldBar changed{bar.GetClose(), bar.GetOpen(), bar.GetVolume()};
  // With 3 bars held and the oldest in slot 1, the newest is in (1 + 3 - 1) % 3 = 0.
  const size_t slot = (m_oldest + m_held - 1) % m_closes.size();
  m_closes[slot] = changed.close;
  m_opens[slot] = changed.open;
  m_volumes[slot] = changed.volume;
  // The same steps the full computation takes for this bar: the newest
  // in, then the oldest out.
  m_sums = m_sumsBefore;
  Add(m_sums, changed);
  if (m_hasDropped) Remove(m_sums, m_dropped);
  // The fallback is the point before the newest, so repeated updates of one bar never feed on
  // their own result.
  line.back().value = RatioOr(m_sums, line.size() >= 2 ? line[line.size() - 2].value : 0.0);
}
