/*
 * Derives one line from the closes of the chart's own series and two compare series read from the
 * view. SetStudyData rebuilds the whole line, AddBar extends it by one point and UpdateLastBar
 * rewrites the newest point, and all three take their numbers from Value. Points are matched by
 * bar position, not by time, so point k belongs to bar k of each series.
 */
#include "studies/indicators/study_btf.h"

#include <algorithm>
#include <vector>

#include "history/series/price_series.h"
#include "settings/app_settings.h"

CStudyBTF::CStudyBTF() { Init(); }

CStudyBTF::CStudyBTF(CChart* chart, CPriceSeries* series, int16_t seriesIndex) : CStudy(chart, series, seriesIndex) {
  Init();
}

void CStudyBTF::Init() {
  m_lineCount = 1;
  m_type = 562;
  LoadDefaultStyles();
}

bool CStudyBTF::GetLegs(const CPriceSeries*& leg1, const CPriceSeries*& leg2) const {
  const IChartStudyView* view = GetView();
  if (!view) return false;
  leg1 = view->GetSeries(1);
  leg2 = view->GetSeries(2);
  // On false the legs may still be null, so callers must return before using them.
  return leg1 && leg2 && leg1->GetBarCount() > 0 && leg2->GetBarCount() > 0;
}

void CStudyBTF::SetStudyData() {
  // A computation that cannot run leaves no line of an earlier symbol.
  ClearValues();
  const CPriceSeries* leg1 = nullptr;
  const CPriceSeries* leg2 = nullptr;
  if (!m_pSeries || m_pSeries->GetBarCount() == 0 || !GetLegs(leg1, leg2)) return;
  // The shortest series sets the length: with 100, 90 and 95 bars the line gets 90 points, for
  // bars 0 to 89.
  const int32_t count = std::min({m_pSeries->GetBarCount(), leg1->GetBarCount(), leg2->GetBarCount()});
  const double* close0 = m_pSeries->GetColumn(kColumnClose).data();
  const double* close1 = leg1->GetColumn(kColumnClose).data();
  const double* close2 = leg2->GetColumn(kColumnClose).data();
  double* out = m_values[0].Run(0, static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) out[k] = Value(close0[k], close1[k], close2[k]);
}

// The line changes with the own series only: a new bar gets its point when
// both compare series hold a bar at its position, as a full computation
// would give it.
void CStudyBTF::AddBar(const CPriceBar& bar, int32_t position) {
  const CPriceSeries* leg1 = nullptr;
  const CPriceSeries* leg2 = nullptr;
  if (!m_pSeries || !GetLegs(leg1, leg2)) {
    ClearValues();
    return;
  }
  const int32_t held = m_pSeries->GetBarCount();
  // An own series with no bars gives 0 here, which matches an empty line, so the very first bar
  // can still add its point.
  const size_t expected = static_cast<size_t>(std::max(0, std::min({held, leg1->GetBarCount(), leg2->GetBarCount()})));
  // The compare series changed since the last computation.
  if (m_values[0].size() != expected) SetStudyData();
  // The own series must not hold the new bar yet, hence position equals its count and the close
  // comes from the argument.
  if (position != held || position >= leg1->GetBarCount() || position >= leg2->GetBarCount()) return;
  m_values[0].push_back(
      {position, Value(bar.GetClose(), leg1->PeekBar(position)->GetClose(), leg2->PeekBar(position)->GetClose())});
  CheckMinder();
}

void CStudyBTF::UpdateLastBar() {
  const CPriceSeries* leg1 = nullptr;
  const CPriceSeries* leg2 = nullptr;
  CStudyValueArray& line = m_values[0];
  if (line.empty() || !m_pSeries || m_pSeries->GetBarCount() == 0 || !GetLegs(leg1, leg2)) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  // When a compare series is shorter, the last point belongs to an older bar and must stay as it
  // is.
  if (line.back().bar != newest || newest >= leg1->GetBarCount() || newest >= leg2->GetBarCount()) return;
  line.back().value =
      Value(m_pSeries->GetLastBar()->GetClose(), leg1->PeekBar(newest)->GetClose(), leg2->PeekBar(newest)->GetClose());
}
