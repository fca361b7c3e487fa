/*
 * Sums, over the last n bars, the ratio of a smoothed high-low range to a second smoothing of it.
 * Compute runs the older bars through a fast loop and hands single bars to LiveStep, which AddBar
 * and UpdateLastBar use too. All paths share the state in m_steps and the ring m_ratios, so the
 * fast loop and Step must keep the same arithmetic and leave the same state. A range that stays
 * constant above zero gives ratios of about 1 and so a sum near n.
 */
#include "studies/indicators/study_mi.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_common.h"

CStudyMI::CStudyMI() {
  m_type = 525;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

CStudyMI::CStudyMI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudyOnePeriod(chart, series, seriesIndex, period) {
  m_type = 525;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

std::string CStudyMI::GetTitle() const { return "MI(" + std::to_string(m_periods[0]) + ")"; }

void CStudyMI::SetStudyData() { Compute(nullptr); }

void CStudyMI::Compute(const CPriceBar* next) {
  ClearValues();
  m_ratios.clear();
  m_steps.Reset();
  m_stepped = 0;
  if (!m_pSeries || m_periods[0] < kPeriodLow) return;
  const std::span<const double> high = m_pSeries->GetColumn(kColumnHigh);
  const std::span<const double> low = m_pSeries->GetColumn(kColumnLow);
  const size_t count = high.size() + (next ? 1 : 0);
  m_stepped = count;
  // One slot more than the window, so the ratio leaving it is not overwritten by the one entering.
  // With n = 3, ratio 5 goes into slot 1 while slot 2 still holds ratio 2, which leaves, and the
  // newest bar can be stepped again.
  m_ratios.assign(static_cast<size_t>(m_periods[0]) + 1, 0.0);
  m_steps.StepAllFast(
      *this, count,
      [&](int32_t last) {
        CStudyLineWriter line(m_values[0], 0, static_cast<size_t>(last));
        State s = m_steps.Now();
        const double* h = high.data();
        const double* l = low.data();
        // Step's way until the window is full, then Step's arithmetic in a
        // loop of its own that keeps the state and the ring in registers.
        const int32_t n = m_periods[0];
        // From this bar on each new ratio pushes an old one out, so the loop below needs none of
        // Step's start-up tests.
        const int32_t steady = std::min(last, n + kFirstRatioBar);
        int32_t i = 0;
        for (; i < steady; ++i) Step(s, i, h, l, line);
        double e1 = s.e1, e2 = s.e2, sum = s.sum;
        int32_t undefined = s.undefined;
        size_t at = s.at;
        double* ring = m_ratios.data();
        const size_t size = m_ratios.size();
        for (; i < last; ++i) {
          const double r = h[i] - l[i];
          e1 = 0.8 * e1 + 0.2 * r;
          e2 = 0.8 * e2 + 0.2 * e1;
          const bool defined = e2 != 0.0;
          const double ratio = defined ? e1 / e2 : std::numeric_limits<double>::quiet_NaN();
          const size_t slot = at;
          at = slot + 1 == size ? 0 : slot + 1;
          double entering = ratio;
          // An undefined ratio adds 0 to the sum but stays NaN in the ring, so that it is
          // recognised when it leaves and the count goes down again. A NaN added to the sum would
          // never come out.
          if (!defined) [[unlikely]] {
            entering = 0.0;
            ++undefined;
          }
          double leaving = ring[at];
          if (std::isnan(leaving)) [[unlikely]] {
            leaving = 0.0;
            --undefined;
          }
          ring[slot] = ratio;
          sum += entering - leaving;
          if (undefined == 0) [[likely]]
            line.Put(i, sum);
        }
        // Written back so that live steps go on from the last bar done here.
        s.e1 = e1;
        s.e2 = e2;
        s.sum = sum;
        s.undefined = undefined;
        s.at = at;
        m_steps.Now() = s;
        line.Done();
      },
      [&](int32_t i) { LiveStep(i, next); });
}

template <class Column, class Line>
void CStudyMI::Step(State& s, int32_t i, const Column& high, const Column& low, Line& line) {
  const int32_t n = m_periods[0];
  const double r = high[static_cast<size_t>(i)] - low[static_cast<size_t>(i)];
  // The first range seeds the smoothing; after that a value of 10 and a range of 15 give 11. The
  // second smoothing starts at bar 8 from the first one's value.
  s.e1 = i == 0 ? r : 0.8 * s.e1 + 0.2 * r;
  if (i == 8) s.e2 = s.e1;
  if (i > 8) s.e2 = 0.8 * s.e2 + 0.2 * s.e1;
  if (i < kFirstRatioBar) return;
  // Bars of no range at all leave both smoothings at 0: no ratio.
  const bool defined = s.e2 != 0.0;
  const double ratio = defined ? s.e1 / s.e2 : std::numeric_limits<double>::quiet_NaN();
  const size_t slot = s.at;
  s.at = slot + 1 == m_ratios.size() ? 0 : slot + 1;
  double entering = ratio;
  if (!defined) {
    entering = 0.0;
    ++s.undefined;
  }
  double leaving = 0.0;
  // Before n ratios have gone in, nothing leaves the window.
  if (i - kFirstRatioBar >= n) {
    leaving = m_ratios[s.at];
    if (std::isnan(leaving)) {
      leaving = 0.0;
      --s.undefined;
    }
  }
  m_ratios[slot] = ratio;
  // The sum waits on one addition a bar.
  s.sum += entering - leaving;
  // The first full window ends at this bar. While it holds an undefined ratio no point is written,
  // which leaves a gap in the line.
  if (i >= n + kFirstRatioBar - 1 && s.undefined == 0) line.Put(i, s.sum);
}

// With `next` null the bar is read from the series; otherwise `next` stands for the bar about to
// be appended.
void CStudyMI::LiveStep(int32_t i, const CPriceBar* next) {
  CLineAppender line{m_values[0]};
  Step(m_steps.Now(), i, LiveColumn(*m_pSeries, kColumnHigh, next), LiveColumn(*m_pSeries, kColumnLow, next), line);
}

void CStudyMI::AddBar(const CPriceBar& bar, int32_t position) {
  m_steps.AddBar(
      *this, position, m_stepped, [&] { Compute(&bar); }, [&] { ++m_stepped; }, [&](int32_t i) { LiveStep(i, &bar); });
}

void CStudyMI::UpdateLastBar() {
  m_steps.UpdateLastBar(
      *this, m_stepped, [this] { Compute(nullptr); }, [](const CPriceBar&) {},
      [this](int32_t i) { LiveStep(i, nullptr); });
}

void CStudyMI::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  if (GetLineType(0) != 5) {
    const CStudyValueArray& line = GetValues(0);
    // Without a chosen bar the newest value is shown, or 0 when the line is empty.
    const double value = useBar ? GetValueAt(0, bar) : line.empty() ? 0.0 : line.back().value;
    DrawFlowLegendText(*this, dc, 0, GetTitle() + FlowLegendNumber(value) + "  ", x, y);
  }
  dc.TextOut(x, y, "     ");
}

// ---- study factory ----

std::unique_ptr<CStudy> CStudyMI::MakeNew(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyMI>(chart, series, 0, kBuiltInPeriod);
}
