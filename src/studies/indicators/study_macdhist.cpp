/*
 * Computes one histogram: the fast average of the closes less the slow one, less the signal
 * average of that difference. Full and live computation share Step, which takes the averages after
 * one bar to those after the next. m_current and m_previous hold them after the newest bar and the
 * bar before it, so AddBar moves both on while UpdateLastBar replaces only m_current. Compute must
 * have filled the line before either can step.
 */
#include "studies/indicators/study_macdhist.h"

#include <algorithm>
#include <cstdio>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_texts.h"

namespace {

constexpr int kMacdhType = 571;
constexpr int kMacdhNameId = 11632;
constexpr int kHistogram = 6;

// One exponential step of period p, in the order the study has always used.
inline double EmaStep(double ema, double x, uint16_t p) { return (1.0 - 2.0 / (p + 1)) * ema + 2.0 / (p + 1) * x; }

}  // namespace

CStudyMACDH::CStudyMACDH() : CStudyMACDH(nullptr, nullptr, 0, 12, 26, 9) {}

CStudyMACDH::CStudyMACDH(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t fast, uint16_t slow,
                         uint16_t signal)
    : CStudy(chart, series, seriesIndex), m_fast(fast), m_slow(slow), m_signal(signal) {
  m_type = kMacdhType;
  m_lineCount = 1;
  m_lineStyles[0].color = 3;
  m_lineStyles[0].width = 1;
  m_lineStyles[0].lineType = kHistogram;
  SetSingleHorizonLine(m_horizonLines, 0.0);
  LoadDefaultStyles();
}

void CStudyMACDH::SetPeriods(uint16_t fast, uint16_t slow, uint16_t signal) {
  m_fast = fast;
  m_slow = slow;
  m_signal = signal;
}

uint16_t CStudyMACDH::GetPeriod(int index) const {
  switch (index) {
    case 1: return m_fast;
    case 2: return m_slow;
    case 3: return m_signal;
    default: return 9;
  }
}

std::string CStudyMACDH::GetTitle() const {
  RegisterIndicatorTexts();
  char text[160];
  std::snprintf(text, sizeof text, "%s (%u,%u,%u)", LoadResString(kMacdhNameId).c_str(), unsigned{m_fast},
                unsigned{m_slow}, unsigned{m_signal});
  return text;
}

void CStudyMACDH::FillDefaultParams(CStudyParamData& page) {
  // A page of this type receives the defaults in its own fields and the study's periods stay as
  // they are; for any other page the study's periods are reset directly.
  if (auto* trix = dynamic_cast<CStdTRIXParaData*>(&page)) {
    trix->m_period1 = 12;
    trix->m_period2 = 26;
    trix->m_period3 = 9;
    return;
  }
  SetPeriods(12, 26, 9);
}

std::unique_ptr<CStudyParamData> CStudyMACDH::CreateParamData() {
  auto page = std::make_unique<CStdTRIXParaData>(this, GetNameId(), false);
  // The page is handed the addresses of the study's own periods, not copies.
  page->SetParameters(&m_fast, &m_slow, &m_signal);
  return page;
}

void CStudyMACDH::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  // The three words follow the base class's data, and reading must keep the order of writing.
  // Values are not checked here; PeriodsValid turns away bad ones before a computation.
  if (ar.IsStoring()) {
    ar.WriteWord(m_fast);
    ar.WriteWord(m_slow);
    ar.WriteWord(m_signal);
    return;
  }
  m_fast = ar.ReadWord();
  m_slow = ar.ReadWord();
  m_signal = ar.ReadWord();
}

// ---- computation ----

bool CStudyMACDH::PeriodsValid() const {
  // Both limits are inclusive, and one period outside them is enough to stop the computation.
  for (uint16_t p : {m_fast, m_slow, m_signal})
    if (p < kPeriodLow || p > kPeriodHigh) return false;
  return true;
}

// The signal moves on the new difference, not the one before. With periods 3, 7 and 9 the weights
// are 0.5, 0.25 and 0.2: from averages 100, 100 and signal 0, a close of 104 gives 102, 101 and
// 0.2, so the histogram shows 0.8.
CStudyMACDH::Averages CStudyMACDH::Step(const Averages& from, double close) const {
  Averages to;
  to.fast = EmaStep(from.fast, close, m_fast);
  to.slow = EmaStep(from.slow, close, m_slow);
  const double macd = to.fast - to.slow;
  to.signal = 2.0 / (m_signal + 1) * macd + (1.0 - 2.0 / (m_signal + 1)) * from.signal;
  return to;
}

void CStudyMACDH::SetStudyData() {
  // Cleared first, so a series too short for the periods shows nothing of
  // the one before it.
  ClearValues();
  m_current = m_previous = Averages{};
  Compute(nullptr);
}

void CStudyMACDH::Compute(const CPriceBar* next) {
  if (!m_pSeries || !PeriodsValid()) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  // The longest period sets the least number of bars: 12, 26, 9 shows nothing at 25 bars and every
  // bar from bar 0 at 26. As periods are at least 2, closes[0] exists below.
  if (count < std::max({m_fast, m_slow, m_signal})) return;
  const double* closes = SeriesColumn(*m_pSeries, next, kColumnClose, m_closeScratch).data();

  double* out = m_values[0].Run(0, static_cast<size_t>(count));
  // Bar 0 seeds the two averages with its close; its MACD and signal are 0.
  Averages current{closes[0], closes[0], 0.0};
  Averages previous = current;
  out[0] = 0.0;
  for (int32_t t = 1; t < count; ++t) {
    previous = current;
    current = Step(previous, closes[t]);
    out[t] = current.fast - current.slow - current.signal;
  }
  // Kept one bar apart, so the next live call can either go on from the newest bar or redo it.
  m_current = current;
  m_previous = previous;
}

void CStudyMACDH::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries) return;
  if (m_values[0].empty()) {
    // Nothing computed yet: the bar that makes the series long enough
    // computes every bar, its own included, as a full computation would.
    ClearValues();
    Compute(&bar);
  } else {
    // The shift must come before the step, or the new bar would be computed from averages one bar
    // too old.
    m_previous = m_current;
    m_current = Step(m_previous, bar.GetClose());
    m_values[0].push_back({position, m_current.fast - m_current.slow - m_current.signal});
  }
  CheckMinder();
}

void CStudyMACDH::UpdateLastBar() {
  // An empty line stays empty here, since a changed close does not add the bars it lacks.
  if (!m_pSeries || m_pSeries->GetBarCount() == 0 || m_values[0].empty()) return;
  // Always from the averages before the newest bar, so repeated ticks of
  // one bar do not compound.
  m_current = Step(m_previous, m_pSeries->GetLastBar()->GetClose());
  m_values[0].back().value = m_current.fast - m_current.slow - m_current.signal;
}
