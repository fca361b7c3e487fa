#include "studies/indicators/study_imi.h"

#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"

namespace {

using Moves = CStudyIMI::Moves;

Moves MoveOf(double open, double close) { return close > open ? Moves{close - open, 0.0} : Moves{0.0, open - close}; }
Moves MoveOf(const CPriceBar& bar) { return MoveOf(bar.GetOpen(), bar.GetClose()); }

// The window slides by one bar at a time (the oldest bar leaves, then the
// newest joins) and is summed afresh, oldest bar first, whenever it starts
// at a multiple of n, so rounding never builds up over a long series. Full
// computations and live steps follow the same rule and so agree to the bit.
bool IsFreshWindow(int32_t end, int32_t n) { return (end - n + 1) % n == 0; }

Moves Slide(const Moves& before, const Moves& oldest, const Moves& newest) {
  Moves sums = before;
  sums.up -= oldest.up;
  sums.down -= oldest.down;
  sums.up += newest.up;
  sums.down += newest.down;
  return sums;
}

// The moves of the window of n bars ending at bar `end`, read through
// `moveAt`, from those of the window a bar before.
template <class MoveAt>
Moves WindowMoves(const Moves& before, int32_t end, int32_t n, MoveAt moveAt) {
  const int32_t start = end - n + 1;
  if (!IsFreshWindow(end, n)) return Slide(before, moveAt(start - 1), moveAt(end));
  Moves sums;
  for (int32_t j = start; j <= end; ++j) {
    const Moves m = moveAt(j);
    sums.up += m.up;
    sums.down += m.down;
  }
  return sums;
}

// A window without movement has no index.
bool IndexOf(const Moves& m, double& value) {
  const double total = m.up + m.down;
  if (!(total > 0.0001)) return false;
  value = 100.0 * m.up / total;
  return true;
}

}  // namespace

CStudyIMI::CStudyIMI() {
  m_lineCount = 1;
  m_type = 573;
  m_periods[0] = kDefaultPeriod;
  LoadDefaultStyles();
}

CStudyIMI::CStudyIMI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudy(chart, series, seriesIndex) {
  m_lineCount = 1;
  m_type = 573;
  m_periods[0] = period;
  LoadDefaultStyles();
}

uint16_t CStudyIMI::ValidPeriod() const {
  const uint16_t n = m_periods[0];
  return n >= 1 && n <= kMaxPeriod ? n : 0;
}

uint16_t CStudyIMI::GetPeriod(int index) const { return index == 1 ? m_periods[0] : 0; }

void CStudyIMI::SetStudyData() {
  ClearValues();
  m_last = {};
  m_before = {};
  const int32_t n = ValidPeriod();
  if (!m_pSeries || n == 0) return;
  const int32_t count = m_pSeries->GetBarCount();
  if (count < n) return;
  // The moves of the window's bars, bar j at j % n, so that a window that
  // starts at a multiple of n lies in order: the window ending in the last
  // slot is summed afresh.
  m_ring.assign(static_cast<size_t>(n), Moves{});
  Moves* ring = m_ring.data();
  CStudyValueArray& line = m_values[0];
  line.reserve(static_cast<size_t>(count - n + 1));
  const double* open = m_pSeries->GetColumn(kColumnOpen).data();
  const double* close = m_pSeries->GetColumn(kColumnClose).data();
  Moves sums;
  Moves before;
  int32_t at = 0;  // end % n
  for (int32_t end = 0; end < count; ++end, at = at + 1 == n ? 0 : at + 1) {
    Moves& slot = ring[at];
    const Moves oldest = slot;
    slot = MoveOf(open[end], close[end]);
    if (end < n - 1) continue;
    before = sums;
    if (at == n - 1) {
      sums = Moves{};
      for (int32_t j = 0; j < n; ++j) {
        sums.up += ring[j].up;
        sums.down += ring[j].down;
      }
    } else {
      sums = Slide(before, oldest, slot);
    }
    double value = 0.0;
    if (IndexOf(sums, value)) line.push_back({end, value});
  }
  m_last = sums;
  m_before = before;
}

void CStudyIMI::AddBar(const CPriceBar& bar, int32_t position) {
  const int32_t n = ValidPeriod();
  if (!m_pSeries || n == 0) return;
  const int32_t count = m_pSeries->GetBarCount();
  // With the new bar the first window may be complete: it gets its point
  // now, as a full computation over the bars would give it.
  if (count + 1 < n || position != count) return;
  const auto moveAt = [this, &bar, count](int32_t j) {
    return j == count ? MoveOf(bar) : MoveOf(*m_pSeries->PeekBar(j));
  };
  m_before = m_last;
  m_last = WindowMoves(m_before, position, n, moveAt);
  double value = 0.0;
  if (IndexOf(m_last, value)) m_values[0].push_back({position, value});
  CheckMinder();
}

void CStudyIMI::UpdateLastBar() {
  const int32_t n = ValidPeriod();
  if (!m_pSeries || n == 0) return;
  const int32_t count = m_pSeries->GetBarCount();
  if (count < n) return;
  const int32_t newest = count - 1;
  m_last = WindowMoves(m_before, newest, n, [this](int32_t j) { return MoveOf(*m_pSeries->PeekBar(j)); });
  // The newest bar may gain or lose its point as its movement changes.
  CStudyValueArray& line = m_values[0];
  const bool hasPoint = !line.empty() && line.back().bar == newest;
  double value = 0.0;
  if (IndexOf(m_last, value)) {
    if (hasPoint)
      line.back().value = value;
    else
      line.push_back({newest, value});
  } else if (hasPoint) {
    line.pop_back();
  }
}

// ---- parameters ----

std::unique_ptr<CStudyParamData> CStudyIMI::CreateParamData() {
  auto page = std::make_unique<CStdVHFParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_sheetPrice);
  return page;
}

void CStudyIMI::FillDefaultParams(CStudyParamData& page) {
  if (auto* vhf = dynamic_cast<CStdVHFParaData*>(&page)) {
    vhf->m_period = kDefaultPeriod;
    return;
  }
  m_periods[0] = kDefaultPeriod;
}

// ---- archive ----

void CStudyIMI::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring())
    ar.WriteWord(m_periods[0]);
  else
    m_periods[0] = ar.ReadWord();
}
