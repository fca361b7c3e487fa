#include "studies/indicators/study_mi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/study_param_catalog.h"

namespace {

constexpr uint16_t kPeriodLow = 1;
constexpr uint16_t kPeriodHigh = 30000;

}  // namespace

CStudyMI::CStudyMI() {
  m_type = 525;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

CStudyMI::CStudyMI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = 525;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

std::string CStudyMI::GetTitle() const { return "MI(" + std::to_string(m_periods[0]) + ")"; }

void CStudyMI::Serialize(CArchive& ar) {
  CStudySMA::Serialize(ar);
  if (ar.IsLoading()) m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
}

bool CStudyMI::Properties() {
  const bool ok = CStudySMA::Properties();
  m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
  return ok;
}

void CStudyMI::SetStudyData() { Compute(nullptr); }

void CStudyMI::Compute(const CPriceBar* next) {
  // The line is emptied but keeps its room for the next computation.
  CStudyValueArray room = std::move(m_values[0]);
  ClearValues();
  room.clear();
  m_values[0] = std::move(room);
  m_ranges.clear();
  m_ratios.clear();
  m_state = State{};
  m_before = State{};
  m_live = false;
  if (!m_pSeries || m_periods[0] < kPeriodLow) return;
  const int32_t held = m_pSeries->GetBarCount();
  const size_t count = static_cast<size_t>(held) + (next ? 1 : 0);
  m_ranges.resize(count);
  for (int32_t i = 0; i < held; ++i) {
    const CPriceBar& bar = *m_pSeries->PeekBar(i);
    m_ranges[static_cast<size_t>(i)] = bar.GetHigh() - bar.GetLow();
  }
  if (next) m_ranges.back() = next->GetHigh() - next->GetLow();
  m_ratios.resize(count);
  m_live = true;
  m_values[0].reserve(count);
  // Only the newest bar's step is ever taken back.
  for (size_t i = 0; i < count; ++i) {
    if (i + 1 == count) m_before = m_state;
    Step(static_cast<int32_t>(i));
  }
}

void CStudyMI::Step(int32_t i) {
  const int32_t n = m_periods[0];
  const double r = m_ranges[static_cast<size_t>(i)];
  State& s = m_state;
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
  s.points = m_values[0].size();
}

void CStudyMI::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_live || static_cast<size_t>(position) != m_ranges.size()) {
    Compute(&bar);
    if (m_live) CheckMinder();
    return;
  }
  m_ranges.push_back(bar.GetHigh() - bar.GetLow());
  m_ratios.push_back(0.0);
  m_before = m_state;
  Step(position);
  CheckMinder();
}

void CStudyMI::UpdateLastBar() {
  if (!m_live || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  if (static_cast<size_t>(newest) + 1 != m_ranges.size()) {
    Compute(nullptr);
    return;
  }
  const CPriceBar& bar = *m_pSeries->GetLastBar();
  m_ranges.back() = bar.GetHigh() - bar.GetLow();
  m_state = m_before;
  m_values[0].resize(m_before.points);
  Step(newest);
}

void CStudyMI::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  if (GetLineType(0) != 5) {
    const CStudyValueArray& line = GetValues(0);
    const double value = useBar ? GetValueAt(0, bar) : line.empty() ? 0.0 : line.back().value;
    // The integer digits are counted while the value over 10^k is above 1.
    int digits = 0;
    if (std::isfinite(value))
      for (double a = std::fabs(value); a > 1.0 && digits < 6; a /= 10.0) ++digits;
    char number[400];
    std::snprintf(number, sizeof number, "  %.*f", std::max(0, 6 - digits), value);
    const std::string text = GetTitle() + number + "  ";
    dc.SetTextColor(GetLineColor(0));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "     ");
}

// ---- study factory ----

std::unique_ptr<CStudy> CStudyMI::MakeNew(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyMI>(chart, series, 0, kBuiltInPeriod);
}

void CStudyMI::ApplyNew(CStudy& study, const CNewStudyParamVars& vars) {
  static_cast<CStudyMI&>(study).SetPeriod(1, std::clamp(vars.u16[0], kPeriodLow, kPeriodHigh));
}
