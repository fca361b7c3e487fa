/*
 * Steps a running index from bar to bar out of the changes in open interest and median price,
 * weighted by volume. Compute seeds the state from the first bar and steps the rest, AddBar takes
 * one more step, and UpdateLastBar takes the newest step back and repeats it. For that,
 * m_stateBefore holds the state ahead of the newest step and m_newestHasPoint tells whether that
 * step drew a point. A bar with almost no open interest gets no point.
 */
#include "studies/indicators/study_hpi.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"

namespace {

constexpr int16_t kHpiType = 566;
constexpr int32_t kHpiLineColor = 2;
constexpr double kNoInterest = 0.000001;

double Median(const CPriceBar& bar) { return (bar.GetHigh() + bar.GetLow()) * 0.5; }

}  // namespace

CStudyHPI::CStudyHPI() { Init(); }

CStudyHPI::CStudyHPI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, int32_t oneCentMove, int32_t smoothing)
    : CStudy(chart, series, seriesIndex) {
  m_oneCentMove = oneCentMove;
  m_smoothing = smoothing;
  Init();
}

void CStudyHPI::Init() {
  m_lineCount = 1;
  m_type = kHpiType;
  m_lineStyles[0].color = kHpiLineColor;
  LoadDefaultStyles();
}

// Indexes 1 and 2 give the low 16 bits of the parameters, so 70000 comes back as 4464; any other
// index gives 10.
uint16_t CStudyHPI::GetPeriod(int index) const {
  if (index == 1) return static_cast<uint16_t>(m_oneCentMove & 0xFFFF);
  if (index == 2) return static_cast<uint16_t>(m_smoothing & 0xFFFF);
  return 10;
}

// ---- computation ----

bool CStudyHPI::Step(State& state, double interest, double median, double volume, int32_t oneCentMove,
                     int32_t smoothing) {
  // Leaves the state untouched, so the next bar with interest is compared with the last one that
  // had it. Past this test the divisor below is above zero, even when the seed's interest was 0.
  if (interest < kNoInterest) return false;
  const double d = 2.0 * std::fabs(interest - state.interest) / std::max(interest, state.interest);
  const double f = median > state.median ? 1.0 + d : 1.0 - d;
  const double g = (median - state.median) * oneCentMove * volume;
  // From index 0, interest going from 1000 to 1100 gives d = 200 / 1100 = 0.1818, and a median
  // rising from 50 to 51 gives f = 1.1818. With a oneCentMove of 100 and a volume of 200, g is
  // 20000; a smoothing of 10 then makes the index about 2.36.
  state.index = (state.index + (f * g - state.index) * smoothing) * 0.00001;
  state.interest = interest;
  state.median = median;
  return true;
}

void CStudyHPI::Compute(const CPriceBar* next) {
  ClearValues();
  m_state = State{};
  m_stateBefore = State{};
  m_newestHasPoint = false;
  m_computed = false;
  if (!m_pSeries || (m_pSeries->GetBarCount() == 0 && !next)) return;
  // The flags and the period decide for the series, whatever its bars.
  m_pSeries->LoadSymbolFlags();
  if (m_pSeries->HasInterest() == 0 || m_pSeries->GetPeriod().GetType() > kPeriodDaily) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  auto barAt = [&](int32_t i) -> const CPriceBar& { return i < held ? *m_pSeries->PeekBar(i) : *next; };
  // The first bar has nothing before it to compare with, so it gives no point; a series of one bar
  // ends computed but with an empty line.
  const CPriceBar& first = barAt(0);
  m_state.interest = first.GetCumInterest();
  m_state.median = Median(first);
  m_stateBefore = m_state;
  CStudyValueArray& line = m_values[0];
  line.reserve(static_cast<size_t>(count));
  for (int32_t t = 1; t < count; ++t) {
    const CPriceBar& bar = barAt(t);
    // Overwritten at each bar, so after the loop it holds the state before the newest one, the
    // only step that can be taken back.
    m_stateBefore = m_state;
    m_newestHasPoint = Step(m_state, bar.GetCumInterest(), Median(bar), bar.GetVolume(), m_oneCentMove, m_smoothing);
    if (m_newestHasPoint) line.push_back({t, m_state.index});
  }
  m_computed = true;
}

void CStudyHPI::SetStudyData() { Compute(nullptr); }

void CStudyHPI::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries) return;
  if (!m_computed) {
    // Nothing computed yet (an empty series, or one without open interest):
    // the whole line, with the new bar.
    Compute(&bar);
  } else {
    m_stateBefore = m_state;
    m_newestHasPoint = Step(m_state, bar.GetCumInterest(), Median(bar), bar.GetVolume(), m_oneCentMove, m_smoothing);
    if (m_newestHasPoint) m_values[0].push_back({position, m_state.index});
  }
  CheckMinder();
}

void CStudyHPI::UpdateLastBar() {
  if (!m_computed || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  // The first bar only seeds the state.
  if (newest == 0) {
    // A changed first bar changes the seed itself, which m_stateBefore cannot restore, so
    // everything is computed again.
    Compute(nullptr);
    return;
  }
  CStudyValueArray& line = m_values[0];
  // Popped only if the newest bar drew a point; otherwise the last point belongs to an earlier bar
  // and must stay.
  if (m_newestHasPoint && !line.empty()) line.pop_back();
  m_state = m_stateBefore;
  const CPriceBar& bar = *m_pSeries->GetLastBar();
  m_newestHasPoint = Step(m_state, bar.GetCumInterest(), Median(bar), bar.GetVolume(), m_oneCentMove, m_smoothing);
  if (m_newestHasPoint) line.push_back({newest, m_state.index});
}

// ---- parameters, styles, archive ----

std::unique_ptr<CStudyParamData> CStudyHPI::CreateParamData() {
  auto page = std::make_unique<CStdHPIParaData>(this, GetNameId(), false);
  // The page gets the addresses of the study's own parameters, with no sheet copies in between.
  page->SetParameters(&m_oneCentMove, &m_smoothing);
  return page;
}

void CStudyHPI::FillDefaultParams(CStudyParamData& page) {
  if (auto* hpi = dynamic_cast<CStdHPIParaData*>(&page)) {
    hpi->m_oneCentMove = kDefaultOneCentMove;
    hpi->m_smoothing = kDefaultSmoothing;
    return;
  }
  SetParameters(kDefaultOneCentMove, kDefaultSmoothing);
}

void CStudyHPI::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteInt(m_oneCentMove);
    ar.WriteInt(m_smoothing);
    // The running state follows the parameters as index, interest, median, and the reading side
    // must keep that order. A loaded state lasts until the next Compute, which starts again from
    // the first bar.
    ar.WriteDouble(m_state.index);
    ar.WriteDouble(m_state.interest);
    ar.WriteDouble(m_state.median);
    return;
  }
  // Read whole before anything changes: a cut block leaves the study as it was.
  const int32_t oneCentMove = ar.ReadInt();
  const int32_t smoothing = ar.ReadInt();
  State state;
  state.index = ar.ReadDouble();
  state.interest = ar.ReadDouble();
  state.median = ar.ReadDouble();
  SetParameters(oneCentMove, smoothing);
  m_state = state;
}
