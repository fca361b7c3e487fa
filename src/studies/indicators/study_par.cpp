#include "studies/indicators/study_par.h"

#include <algorithm>
#include <cmath>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_rsi.h"

namespace {

constexpr double kBuiltInStep = 0.02;
constexpr double kBuiltInMaximum = 0.2;

}  // namespace

// ---- construction ----

CStudyPAR::CStudyPAR() { Init(kBuiltInStep, kBuiltInMaximum, 14); }

CStudyPAR::CStudyPAR(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, double step,
                     double maximum)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  Init(step, maximum, 9);
}

void CStudyPAR::Init(double step, double maximum, uint16_t builtInPeriod) {
  m_type = 511;
  m_lineCount = 1;
  m_lineStyles[0].color = 21;
  m_lineStyles[0].lineType = 7;
  m_step = step;
  m_maximum = maximum;
  m_builtInStep = kBuiltInStep;
  m_builtInMaximum = kBuiltInMaximum;
  m_defaultPeriod = builtInPeriod;
  LoadDefaultStyles();
}

void CStudyPAR::SetFactors(double step, double maximum) {
  m_step = step;
  m_maximum = maximum;
}

// ---- computation ----

void CStudyPAR::Step(State& s, double high, double low) const {
  s.sar = s.sar + s.af * (s.ep - s.sar);
  if (s.trend == 0.0) {
    if (low < s.ep) {
      s.ep = low;
      // Raised while below the maximum, not clipped to it.
      if (s.af < m_maximum) s.af = s.af + m_step;
    }
    if (s.sar < high) {
      s = {1.0, m_step, high, s.ep};
    }
  } else {
    if (high > s.ep) {
      s.ep = high;
      if (s.af < m_maximum) s.af = s.af + m_step;
    }
    if (s.sar > low) {
      s = {0.0, m_step, low, s.ep};
    }
  }
}

void CStudyPAR::SetStudyData() { Compute(nullptr); }

void CStudyPAR::Compute(const CPriceBar* next) {
  ClearValues();
  m_saved.clear();
  if (!IsPricedSeries()) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  const int32_t period = m_periods[0];
  if (count == 0 || count < period) return;
  const double* high = m_pSeries->GetColumn(kColumnHigh).data();
  const double* low = m_pSeries->GetColumn(kColumnLow).data();
  // Bar 0 starts a falling trend with the SAR at its high.
  State s = held > 0 ? State{0.0, m_step, low[0], high[0]} : State{0.0, m_step, next->GetLow(), next->GetHigh()};
  State before = s;
  const int32_t first = std::max(1, period);
  double* out = count > first ? m_values[0].Run(first, static_cast<size_t>(count - first)) : nullptr;
  int32_t i = 1;
  for (; i < held && i < first; ++i) {
    before = s;
    Step(s, high[i], low[i]);
  }
  for (; i < held; ++i) {
    before = s;
    Step(s, high[i], low[i]);
    out[i - first] = s.sar;
  }
  if (next && held > 0) {
    before = s;
    Step(s, next->GetHigh(), next->GetLow());
    if (held >= first) out[held - first] = s.sar;
  }
  m_window = {s.trend, s.af, s.ep, s.sar};
  m_saved = {before.trend, before.af, before.ep, before.sar};
}

void CStudyPAR::AddBar(const CPriceBar& bar, int32_t position) {
  if (!IsPricedSeries()) return;
  CStudyValueArray& line = m_values[0];
  if (line.empty()) {
    // The new bar may be the one that gives the first point: computed over
    // the series and the new bar, as a full computation after it would.
    Compute(&bar);
    if (!line.empty()) CheckMinder();
    return;
  }
  if (!HasWindow()) return;
  m_saved = m_window;
  State s{m_window[0], m_window[1], m_window[2], m_window[3]};
  Step(s, bar.GetHigh(), bar.GetLow());
  m_window = {s.trend, s.af, s.ep, s.sar};
  line.push_back({position, s.sar});
  CheckMinder();
}

void CStudyPAR::UpdateLastBar() {
  CStudyValueArray& line = m_values[0];
  if (!IsPricedSeries() || line.empty() || !HasWindow() || m_saved.size() != 4 || m_pSeries->GetBarCount() == 0) return;
  // The newest bar's step is taken again from the state before it, as the
  // full computation takes it.
  const CPriceBar& bar = *m_pSeries->GetLastBar();
  State s{m_saved[0], m_saved[1], m_saved[2], m_saved[3]};
  Step(s, bar.GetHigh(), bar.GetLow());
  m_window = {s.trend, s.af, s.ep, s.sar};
  line.back().value = s.sar;
}

// ---- texts, drawing, parameters ----

std::string CStudyPAR::GetTitle() const { return TitleWithPeriod("PAR", m_periods[0]); }

bool CStudyPAR::DrawLastPoints(CChartDC& dc) {
  if (!IsPricedSeries() || GetValues(0).empty()) return true;
  return CStudy::DrawLastPoints(dc);
}

void CStudyPAR::DrawLastSegments(CChartDC& dc) {
  if (IsPricedSeries() && !GetValues(0).empty()) CStudy::DrawLastSegments(dc);
}

std::unique_ptr<CStudyParamData> CStudyPAR::CreateParamData() {
  auto page = std::make_unique<CStdPARParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_maximum, &m_step);
  return page;
}

// The page writes every value on Apply: nothing is taken afterwards.
bool CStudyPAR::Properties() { return CStudy::Properties(); }

void CStudyPAR::FillDefaultParams(CStudyParamData& page) {
  if (auto* par = dynamic_cast<CStdPARParaData*>(&page)) {
    par->m_period = m_defaultPeriod;
    par->m_maximum = m_builtInMaximum;
    par->m_step = m_builtInStep;
    return;
  }
  m_periods[0] = m_defaultPeriod;
  m_maximum = m_builtInMaximum;
  m_step = m_builtInStep;
}

void CStudyPAR::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  SerializeMA(ar);
  if (ar.IsStoring()) {
    ar.WriteDouble(m_step);
    ar.WriteDouble(m_maximum);
    return;
  }
  // 0 and 1 both start the points at bar 1.
  m_periods[0] = ClampPeriod(m_periods[0], 0, 10000);
  const double step = ar.ReadDouble();
  const double maximum = ar.ReadDouble();
  // A damaged file cannot give the study a factor that is not a number.
  m_step = std::isfinite(step) ? step : m_builtInStep;
  m_maximum = std::isfinite(maximum) ? maximum : m_builtInMaximum;
}
