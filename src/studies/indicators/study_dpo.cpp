/*
 * Computes the close of an earlier bar less the mean of a window of n closes that ends n / 2 + 1
 * bars after it. Compute rebuilds the points over the whole series, running the older bars in a
 * fast loop and the newest through LiveStep. AddBar and UpdateLastBar hand m_steps that same
 * LiveStep and a full Compute to fall back on. Both routes share the running sum held in m_steps.
 */
#include "studies/indicators/study_dpo.h"

#include <algorithm>

#include "history/series/price_series.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_common.h"

CStudyDPO::CStudyDPO() {
  m_type = 524;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

CStudyDPO::CStudyDPO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudyOnePeriod(chart, series, seriesIndex, period) {
  m_type = 524;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

std::string CStudyDPO::GetTitle() const { return "DPO(" + std::to_string(m_periods[0]) + ")"; }

void CStudyDPO::SetStudyData() { Compute(nullptr); }

void CStudyDPO::Compute(const CPriceBar* next) {
  ClearValues();
  m_steps.Reset();
  m_stepped = 0;
  if (!m_pSeries || m_periods[0] < kPeriodLow) return;
  const std::span<const double> closes = SeriesColumn(*m_pSeries, next, kColumnClose, m_closeScratch);
  const size_t count = closes.size();
  m_stepped = count;
  const int32_t n = m_periods[0];
  m_steps.StepAllFast(
      *this, count,
      [&](int32_t last) {
        // Every bar but the newest, the stretches between fresh sums without
        // a test a bar; the arithmetic is Step's.
        State s = m_steps.Now();
        const double* c = closes.data();
        for (int32_t i = 0; i < std::min(n, last); ++i) Step(s, i, c);
        if (last > n) {
          // With n = 20, back is 11: bar 20 gives the first point, placed at bar 9, which is n -
          // back.
          const int32_t back = n / 2 + 1;
          const double inverse = 1.0 / n;
          double* out = m_values[0].Run(n - back, static_cast<size_t>(last - n));
          for (int32_t i = n; i < last;) {
            out[i - n] = Step(s, i, c);
            // The bars before the next fresh sum.
            const int32_t to = std::min(last, i + (kRestartBars - s.slid));
            double sum = s.sum;
            // Counts the slides of the loop below in advance. It leaves slid at kRestartBars - 1,
            // so the next Step call takes the fresh sum.
            s.slid += to - i - 1;
            for (++i; i < to; ++i) {
              sum += c[i] - c[i - n];
              out[i - n] = c[i - back] - sum * inverse;
            }
            s.sum = sum;
          }
        }
        // The newest bar's LiveStep carries on from this state, so the local copy must be written
        // back.
        m_steps.Now() = s;
      },
      [&](int32_t i) { LiveStep(i, CLiveColumn(closes)); });
}

template <class Closes>
double CStudyDPO::Step(State& s, int32_t i, const Closes& closes) const {
  const int32_t n = m_periods[0];
  const auto c = [&closes](int32_t j) { return closes[static_cast<size_t>(j)]; };
  // The first n bars only fill the sum; the 0.0 is no point, and LiveStep drops it by the same
  // test on i.
  if (i < n) {
    s.sum += c(i);
    return 0.0;
  }
  if (++s.slid == kRestartBars) {
    s.slid = 0;
    s.sum = 0.0;
    // Covers the same n closes as the slid sum, without its accumulated rounding.
    for (int32_t j = i - n + 1; j <= i; ++j) s.sum += c(j);
  } else {
    s.sum += c(i) - c(i - n);
  }
  return c(i - n / 2 - 1) - s.sum * (1.0 / n);
}

void CStudyDPO::LiveStep(int32_t i, const CLiveColumn& closes) {
  const double value = Step(m_steps.Now(), i, closes);
  if (i >= m_periods[0]) m_values[0].push_back({i - m_periods[0] / 2 - 1, value});
}

void CStudyDPO::AddBar(const CPriceBar& bar, int32_t position) {
  m_steps.AddBar(
      *this, position, m_stepped, [&] { Compute(&bar); }, [&] { ++m_stepped; },
      [&](int32_t i) { LiveStep(i, LiveColumn(*m_pSeries, kColumnClose, &bar)); });
}

void CStudyDPO::UpdateLastBar() {
  m_steps.UpdateLastBar(
      *this, m_stepped, [this] { Compute(nullptr); }, [](const CPriceBar&) {},
      [this](int32_t i) { LiveStep(i, LiveColumn(*m_pSeries, kColumnClose)); });
}

// ---- study factory ----

std::unique_ptr<CStudy> CStudyDPO::MakeNew(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyDPO>(chart, series, 0, kBuiltInPeriod);
}
