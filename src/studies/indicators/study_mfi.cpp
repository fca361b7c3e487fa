#include "studies/indicators/study_mfi.h"

#include <algorithm>
#include <span>

#include "history/series/price_series.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_common.h"

CStudyMFI::CStudyMFI() {
  m_type = 526;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

CStudyMFI::CStudyMFI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudyOnePeriod(chart, series, seriesIndex, period) {
  m_type = 526;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

std::string CStudyMFI::GetTitle() const { return "MFI(" + std::to_string(m_periods[0]) + ")"; }

void CStudyMFI::SetStudyData() { Compute(nullptr); }

void CStudyMFI::Compute(const CPriceBar* next) {
  ClearValues();
  m_steps.Reset();
  m_stepped = 0;
  if (!m_pSeries || m_periods[0] < kPeriodLow) {
    m_signed.clear();
    return;
  }
  const int32_t n = m_periods[0];
  const size_t count = BarsToStep(*m_pSeries, next);
  m_stepped = count;
  m_signed.assign(static_cast<size_t>(n) + 1, 0.0);
  m_steps.StepAllFast(
      *this, count,
      [&](int32_t last) {
        // Every bar but the newest, the points from bar n on in place.
        const double* high = m_pSeries->GetColumn(kColumnHigh).data();
        const double* low = m_pSeries->GetColumn(kColumnLow).data();
        const double* close = m_pSeries->GetColumn(kColumnClose).data();
        const double* volume = m_pSeries->GetColumn(kColumnVolume).data();
        double* out = last > n ? m_values[0].Run(n, static_cast<size_t>(last - n)) : nullptr;
        State s = m_steps.Now();
        // The typical prices a stretch at a time first, several to an
        // instruction; Advance then reads them as it would the columns.
        m_typicalScratch.resize(kTypicalStretch);
        double* typical = m_typicalScratch.data();
        for (int32_t from = 0; from < last; from += kTypicalStretch) {
          const int32_t to = std::min(last, from + kTypicalStretch);
          for (int32_t i = from; i < to; ++i) typical[i - from] = (high[i] + low[i] + close[i]) / 3;
          const CTypical prices{typical, from};
          for (int32_t i = from; i < to; ++i) {
            const double index = Advance(s, i, prices, volume);
            if (i >= n) out[i - n] = index;
          }
        }
        m_steps.Now() = s;
      },
      [&](int32_t i) { LiveStep(i, next); });
}

template <class Typical, class Column>
double CStudyMFI::Advance(State& s, int32_t i, const Typical& typical, const Column& volume) {
  const int32_t n = m_periods[0];
  const size_t at = static_cast<size_t>(i);
  const double tp = typical[at];
  // The bar's own volume, not the cumulative one; a flow is at least 1.
  const double flow = std::max(1.0, tp * volume[at]);
  // Each choice below is taken without a branch: rising and falling prices
  // come in no order a branch could foresee. A sum moved by 0 stays exact.
  const bool rising = i >= 1 && tp > s.previousTypical;
  const bool falling = i >= 1 && tp < s.previousTypical;
  s.previousTypical = tp;
  s.positive += KeepIf(rising, flow);
  s.positiveCount += rising;
  s.negative += KeepIf(falling, flow);
  s.negativeCount += falling;
  const size_t slot = s.at;
  s.at = slot + 1 == m_signed.size() ? 0 : slot + 1;
  // The window holds the flows of bars i - n + 1 to i; bar 0 has none.
  const double leaving = i - n >= 1 ? m_signed[s.at] : 0.0;
  m_signed[slot] = KeepIf(rising, flow) - KeepIf(falling, flow);
  const bool leavesPositive = leaving > 0;
  const bool leavesNegative = leaving < 0;
  s.positive -= KeepIf(leavesPositive, leaving);
  s.positiveCount -= leavesPositive;
  // Seldom: a branch off the sums' chain.
  if (leavesPositive && s.positiveCount == 0) [[unlikely]]
    s.positive = 0.0;
  s.negative += KeepIf(leavesNegative, leaving);
  s.negativeCount -= leavesNegative;
  if (leavesNegative && s.negativeCount == 0) [[unlikely]]
    s.negative = 0.0;
  if (i < n) return 0.0;
  const double total = s.positive + s.negative;
  return total > 0.0001 ? 100 * s.positive / total : 0.0;
}

void CStudyMFI::LiveStep(int32_t i, const CPriceBar* next) {
  const CLiveColumn high = LiveColumn(*m_pSeries, kColumnHigh, next);
  const CLiveColumn low = LiveColumn(*m_pSeries, kColumnLow, next);
  const CLiveColumn close = LiveColumn(*m_pSeries, kColumnClose, next);
  const auto typical = [&](size_t j) { return (high[j] + low[j] + close[j]) / 3; };
  const double index =
      Advance(m_steps.Now(), i, CLiveTypical<decltype(typical)>{typical}, LiveColumn(*m_pSeries, kColumnVolume, next));
  if (i >= m_periods[0]) m_values[0].push_back({i, index});
}

void CStudyMFI::AddBar(const CPriceBar& bar, int32_t position) {
  m_steps.AddBar(
      *this, position, m_stepped, [&] { Compute(&bar); }, [&] { ++m_stepped; }, [&](int32_t i) { LiveStep(i, &bar); });
}

void CStudyMFI::UpdateLastBar() {
  m_steps.UpdateLastBar(
      *this, m_stepped, [this] { Compute(nullptr); }, [](const CPriceBar&) {},
      [this](int32_t i) { LiveStep(i, nullptr); });
}

// ---- study factory ----

std::unique_ptr<CStudy> CStudyMFI::MakeNew(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyMFI>(chart, series, 0, kBuiltInPeriod);
}
