#include "studies/indicators/study_mi.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "studies/framework/study_param_catalog.h"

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
  m_ranges.clear();
  m_ratios.clear();
  m_steps.Reset();
  if (!m_pSeries || m_periods[0] < kPeriodLow) return;
  const std::span<const double> high = m_pSeries->GetColumn(kColumnHigh);
  const std::span<const double> low = m_pSeries->GetColumn(kColumnLow);
  const size_t held = high.size();
  const size_t count = held + (next ? 1 : 0);
  m_ranges.resize(count);
  for (size_t i = 0; i < held; ++i) m_ranges[i] = high[i] - low[i];
  if (next) m_ranges[held] = next->GetHigh() - next->GetLow();
  m_ratios.resize(count);
  m_values[0].reserve(count);
  m_steps.StepAll(*this, count, [this](int32_t i) { Step(i); });
}

void CStudyMI::Step(int32_t i) {
  const int32_t n = m_periods[0];
  const double r = m_ranges[static_cast<size_t>(i)];
  State& s = m_steps.Now();
  s.e1 = i == 0 ? r : 0.8 * s.e1 + 0.2 * r;
  if (i == 8) s.e2 = s.e1;
  if (i > 8) s.e2 = 0.8 * s.e2 + 0.2 * s.e1;
  if (i >= kFirstRatioBar) {
    // Bars of no range at all leave both smoothings at 0: no ratio.
    const bool defined = s.e2 != 0.0;
    const double ratio = defined ? s.e1 / s.e2 : std::numeric_limits<double>::quiet_NaN();
    m_ratios[static_cast<size_t>(i)] = ratio;
    if (defined)
      s.sum += ratio;
    else
      ++s.undefined;
    if (i - kFirstRatioBar >= n) {
      const double leaving = m_ratios[static_cast<size_t>(i - n)];
      if (std::isnan(leaving))
        --s.undefined;
      else
        s.sum -= leaving;
    }
    if (i >= n + kFirstRatioBar - 1 && s.undefined == 0) m_values[0].push_back({i, s.sum});
  }
}

void CStudyMI::AddBar(const CPriceBar& bar, int32_t position) {
  m_steps.AddBar(
      *this, position, m_ranges.size(), [&] { Compute(&bar); },
      [&] {
        m_ranges.push_back(bar.GetHigh() - bar.GetLow());
        m_ratios.push_back(0.0);
      },
      [this](int32_t i) { Step(i); });
}

void CStudyMI::UpdateLastBar() {
  m_steps.UpdateLastBar(
      *this, m_ranges.size(), [this] { Compute(nullptr); },
      [this](const CPriceBar& bar) { m_ranges.back() = bar.GetHigh() - bar.GetLow(); }, [this](int32_t i) { Step(i); });
}

void CStudyMI::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  if (GetLineType(0) != 5) {
    const CStudyValueArray& line = GetValues(0);
    const double value = useBar ? GetValueAt(0, bar) : line.empty() ? 0.0 : line.back().value;
    DrawFlowLegendText(*this, dc, 0, GetTitle() + FlowLegendNumber(value) + "  ", x, y);
  }
  dc.TextOut(x, y, "     ");
}

// ---- study factory ----

std::unique_ptr<CStudy> CStudyMI::MakeNew(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyMI>(chart, series, 0, kBuiltInPeriod);
}
