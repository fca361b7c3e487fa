#include "studies/indicators/study_dma.h"

#include <cstdio>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_sma.h"

namespace {

constexpr uint16_t kDefaultShort = 10;
constexpr uint16_t kDefaultLong = 60;
constexpr uint16_t kDefaultAverage = 10;

}  // namespace

CStudyDMA::CStudyDMA() {
  m_type = 579;
  m_lineCount = 2;
  SetPeriods(kDefaultShort, kDefaultLong, kDefaultAverage);
  LoadDefaultStyles();
}

CStudyDMA::CStudyDMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t s, uint16_t l, uint16_t q)
    : CStudy(chart, series, seriesIndex) {
  m_type = 579;
  m_lineCount = 2;
  SetPeriods(s, l, q);
  LoadDefaultStyles();
}

void CStudyDMA::SetPeriods(uint16_t s, uint16_t l, uint16_t q) {
  m_periods[0] = s;
  m_periods[1] = l;
  m_periods[2] = q;
}

// With the short period below the long one, the short sum already covers a full s closes when the
// first difference is taken at bar l - 1. The lower bound of 2 also keeps zero divisors out of
// Step.
bool CStudyDMA::ValidPeriods() const {
  const auto in = [](uint16_t v) { return v >= 2 && v <= kMaxPeriod; };
  return in(m_periods[0]) && in(m_periods[1]) && in(m_periods[2]) && m_periods[0] < m_periods[1];
}

uint16_t CStudyDMA::GetPeriod(int index) const { return index >= 1 && index <= 3 ? m_periods[index - 1] : 9; }

template <class CloseAt>
int CStudyDMA::Step(Sums& sums, int32_t t, CloseAt closeAt, double& dma, double& ama) {
  const int32_t s = m_periods[0];
  const int32_t l = m_periods[1];
  const int32_t q = m_periods[2];
  const double c = closeAt(t);
  // Until s closes are in, the sum only grows; after that the close s bars back leaves before the
  // new one enters. With s = 10, bar 9 completes the first ten closes and bar 10 drops bar 0.
  // Changing this order of operations would change the rounding.
  sums.shortSum = t < s ? sums.shortSum + c : sums.shortSum - closeAt(t - s) + c;
  sums.longSum = t < l ? sums.longSum + c : sums.longSum - closeAt(t - l) + c;
  if (t < l - 1) return 0;
  dma = sums.shortSum / s - sums.longSum / l;
  m_window.push_back(dma);
  const size_t held = m_window.size();
  // The new difference is already in m_window, so the one that leaves sits q places before the
  // last: with q = 10 and 11 held, index 11 - 1 - 10 = 0.
  sums.averageSum = held <= static_cast<size_t>(q)
                        ? sums.averageSum + dma
                        : sums.averageSum - m_window[held - 1 - static_cast<size_t>(q)] + dma;
  if (held < static_cast<size_t>(q)) return 1;
  ama = sums.averageSum / q;
  return 2;
}

template <class CloseAt>
void CStudyDMA::StepNewest(int32_t t, CloseAt closeAt) {
  // Steps a copy, so m_before is left as it was and the same bar can be stepped again each time
  // its close changes.
  Sums sums = m_before;
  double dma = 0.0;
  double ama = 0.0;
  const int points = Step(sums, t, closeAt, dma, ama);
  if (points >= 1) m_values[0].push_back({t, dma});
  if (points == 2) m_values[1].push_back({t, ama});
  m_last = sums;
}

void CStudyDMA::Compute(const CPriceBar* next) {
  ClearValues();
  m_before = {};
  m_last = {};
  if (!m_pSeries || !ValidPeriods() || !IsPricedSeries()) return;
  const int32_t s = m_periods[0];
  const int32_t l = m_periods[1];
  const int32_t count = m_pSeries->GetBarCount() + (next ? 1 : 0);
  // The short average must give at least l values before any point.
  if (count - s + 1 < l) return;
  const double* c = SeriesColumn(*m_pSeries, next, kColumnClose, m_closeScratch).data();
  const int32_t q = m_periods[2];
  // The DMA has a point from bar l - 1 on, the AMA from q - 1 bars later.
  const int32_t first = l - 1;
  // With periods 10, 60 and 10 the length test first passes at 69 bars: the DMA then gets 10
  // points, bars 59 to 68, and the AMA a single one at bar 68.
  const int32_t dmaPoints = count - first;
  double* dmaOut = m_values[0].Run(first, static_cast<size_t>(dmaPoints));
  double* amaOut = dmaPoints >= q ? m_values[1].Run(first + q - 1, static_cast<size_t>(dmaPoints - q + 1)) : nullptr;
  m_window.reserve(static_cast<size_t>(dmaPoints));
  const auto closeAt = [c](int32_t j) { return c[j]; };
  Sums sums;
  Sums before;
  for (int32_t t = 0; t < count; ++t) {
    // Copied ahead of each step, so after the loop it holds the sums without the newest bar, which
    // is what UpdateLastBar starts from.
    before = sums;
    double dma = 0.0;
    double ama = 0.0;
    const int points = Step(sums, t, closeAt, dma, ama);
    if (points >= 1) dmaOut[t - first] = dma;
    if (points == 2) amaOut[t - first - q + 1] = ama;
  }
  m_before = before;
  m_last = sums;
}

void CStudyDMA::SetStudyData() { Compute(nullptr); }

void CStudyDMA::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries || !ValidPeriods()) return;
  if (m_values[0].empty()) {
    // The new bar may bring the series to the length the averages need.
    Compute(&bar);
    if (!m_values[1].empty()) CheckMinder();
    return;
  }
  const int32_t held = m_pSeries->GetBarCount();
  // The new bar is not in the series yet, so its index must equal the bar count and the line must
  // end at the bar before it. A gap would make the sums drop the wrong closes.
  if (position != held || m_values[0].back().bar != held - 1) return;
  m_before = m_last;
  const double close = bar.GetClose();
  StepNewest(position,
             [this, held, close](int32_t j) { return j == held ? close : m_pSeries->PeekBar(j)->GetClose(); });
  if (!m_values[1].empty() && m_values[1].back().bar == position) CheckMinder();
}

void CStudyDMA::UpdateLastBar() {
  if (!m_pSeries || !ValidPeriods()) return;
  const int32_t held = m_pSeries->GetBarCount();
  if (m_values[0].empty() || m_values[0].back().bar != held - 1) return;
  // The newest bar's points are taken back and the bar stepped again.
  m_values[0].pop_back();
  // Step pushes the difference again; leaving the old one in would count this bar twice in the
  // average.
  m_window.pop_back();
  if (!m_values[1].empty() && m_values[1].back().bar == held - 1) m_values[1].pop_back();
  StepNewest(held - 1, [this](int32_t j) { return m_pSeries->PeekBar(j)->GetClose(); });
}

// ---- legend, parameters, styles, archive ----

void CStudyDMA::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  static const std::string kNames[2] = {"DMA", "AMA"};
  DrawNamedLinesLegend(*this, dc, bar, useBar, x, y, kNames, 2, SixDigitLegendNumber, m_displacement);
}

std::unique_ptr<CStudyParamData> CStudyDMA::CreateParamData() {
  auto page = std::make_unique<CStdTRIXParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_periods[1], &m_periods[2]);
  return page;
}

void CStudyDMA::FillDefaultParams(CStudyParamData& page) {
  // A page of this type receives the defaults in its own fields and the study's periods stay
  // untouched; with another page they go straight into the study.
  if (auto* trix = dynamic_cast<CStdTRIXParaData*>(&page)) {
    trix->m_period1 = kDefaultShort;
    trix->m_period2 = kDefaultLong;
    trix->m_period3 = kDefaultAverage;
    return;
  }
  SetPeriods(kDefaultShort, kDefaultLong, kDefaultAverage);
}

void CStudyDMA::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  // Periods are kept as read, without clamping. Values outside the limits are caught by
  // ValidPeriods, and Compute then leaves both lines empty.
  for (int i = 0; i < 3; ++i) {
    if (ar.IsStoring())
      ar.WriteWord(m_periods[static_cast<size_t>(i)]);
    else
      m_periods[static_cast<size_t>(i)] = ar.ReadWord();
  }
}
