/*
 * Computes each close as a percentage of the average of the last n closes. ComputeLines builds the
 * whole line and leaves the window sum, the sum before the newest close and the close that step
 * dropped. AddBar moves this state on by one bar, and UpdateLastBar redoes the newest step from
 * it. AddBar expects a bar not yet in the series, UpdateLastBar one that is, and both check
 * m_barsSeen against the series' bar count.
 */
#include "studies/indicators/study_osc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_std.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_sma.h"

CStudyOSC::CStudyOSC() { Init(); }

CStudyOSC::CStudyOSC(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudy(chart, series, seriesIndex) {
  m_period = period;
  Init();
}

void CStudyOSC::Init() {
  m_lineCount = 1;
  m_type = 540;
  m_lineStyles[0].color = 2;
  LoadDefaultStyles();
}

void CStudyOSC::SetPeriod(uint16_t period) {
  // Turns 0 into 1. The constructor stores its period unchecked, which is why the computing
  // methods test for 0 themselves.
  m_period = static_cast<uint16_t>(std::clamp<int32_t>(period, kPeriodLow, kPeriodHigh));
}

std::string CStudyOSC::GetTitle() const { return TitleWithPeriod("OSC", m_period); }

bool CStudyOSC::CanDivide(double sum) { return std::fabs(sum) > 1e-10; }

// ---- computation ----

void CStudyOSC::SetStudyData() { ComputeLines(nullptr); }

void CStudyOSC::ComputeLines(const CPriceBar* next) {
  ClearValues();
  m_sum = m_sumBefore = m_dropped = 0.0;
  // Reset before the early returns, so that after one of them AddBar sees too few bars and
  // rebuilds.
  m_barsSeen = 0;
  const int32_t n = m_period;
  if (!m_pSeries || n == 0) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count < n) return;
  const double* c = SeriesColumn(*m_pSeries, next, kColumnClose, m_closeScratch).data();

  CStudyValueArray& line = m_values[0];
  double sum = 0.0;
  double before = 0.0;
  double dropped = 0.0;
  for (int32_t i = 0; i < count && i < n; ++i) {
    before = sum;
    sum += c[i];
  }
  // A window that sums to nothing gives its bar no point.
  CStudyLineWriter out(line, n, count > n ? static_cast<size_t>(count - n) : 0);
  // Points start at bar n, although the window is already full at bar n-1. With n = 3 and closes
  // 10, 11, 12, 13 the sum goes 33 + 13 - 10 = 36, and bar 3 gets 13 / 36 * 3 * 100 = 108.33.
  for (int32_t i = n; i < count; ++i) {
    before = sum;
    sum += c[i];
    dropped = c[i - n];
    sum -= dropped;
    // Adding the window up afresh at these bars drops the rounding error gathered by the running
    // sum.
    if (RestartsWindowSum(i)) sum = WindowSum(c, i + 1 - n, i + 1);
    if (CanDivide(sum)) out.Put(i, c[i] / sum * n * 100);
  }
  out.Done();
  m_sum = sum;
  m_sumBefore = before;
  m_dropped = dropped;
  m_barsSeen = count;
}

void CStudyOSC::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries || m_period == 0) return;
  const int32_t held = m_pSeries->GetBarCount();
  if (m_barsSeen < m_period || m_barsSeen != held) {
    // The window was not full at the last full computation (or the series
    // moved on without this study): rebuild with the new bar, which then
    // gets the point a full computation would give it.
    ComputeLines(&bar);
    CheckMinder();
    return;
  }
  const double close = bar.GetClose();
  m_sumBefore = m_sum;
  m_sum += close;
  // The new bar will have index held, so this is the c[i - n] of ComputeLines. Adding before
  // subtracting also keeps its order of rounding.
  m_dropped = m_pSeries->PeekBar(held - m_period)->GetClose();
  m_sum -= m_dropped;
  ++m_barsSeen;
  if (CanDivide(m_sum)) m_values[0].push_back({position, close / m_sum * m_period * 100});
  CheckMinder();
}

void CStudyOSC::UpdateLastBar() {
  if (!m_pSeries || m_period == 0) return;
  const int32_t count = m_pSeries->GetBarCount();
  // A window that is not full yet is rebuilt by the next live bar anyway.
  if (m_barsSeen != count || count < m_period) return;
  const double close = m_pSeries->GetLastBar()->GetClose();
  // The step of bar n-1 dropped nothing (m_dropped is 0 then).
  const double sum = m_sumBefore + close - m_dropped;
  // m_sumBefore and m_dropped stay untouched, so repeated changes start from the same base. If the
  // 13 above becomes 14, the sum is 33 + 14 - 10 = 37 and the value 113.51.
  m_sum = sum;
  const int32_t newest = count - 1;
  if (newest < m_period) return;
  CStudyValueArray& line = m_values[0];
  // The newest bar may have no point yet if its sum was too near zero; a change can then add one,
  // or remove an existing one.
  const bool hasPoint = !line.empty() && line.back().bar == newest;
  if (!CanDivide(sum)) {
    if (hasPoint) line.pop_back();
    return;
  }
  const double value = close / sum * m_period * 100;
  if (hasPoint)
    line.back().value = value;
  else
    line.push_back({newest, value});
}

// ---- parameters, styles, archive ----

std::unique_ptr<CStudyParamData> CStudyOSC::CreateParamData() {
  auto page = std::make_unique<CStdParaData>(this, GetNameId(), false);
  page->SetParameters(&m_period);
  return page;
}

void CStudyOSC::FillDefaultParams(CStudyParamData& page) {
  if (auto* generic = dynamic_cast<CStdParaData*>(&page)) {
    generic->m_period = kDefaultPeriod;
    return;
  }
  m_period = kDefaultPeriod;
}

void CStudyOSC::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteWord(m_period);
    return;
  }
  // Goes through SetPeriod, so a stored number outside 1 to 30000 is brought into range.
  SetPeriod(ar.ReadWord());
}
