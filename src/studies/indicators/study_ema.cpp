#include "studies/indicators/study_ema.h"

#include <algorithm>
#include <array>

#include "history/series/price_series.h"
#include "platform/strings.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_texts.h"

namespace {

constexpr int kEmaType = 503;
constexpr int kEmaTitleId = 10559;

// One exponential average being computed: its constant, the position of
// its first point, the average and where its next point goes.
struct Lane {
  double alpha = 0.0;
  int32_t first = 0;
  double average = 0.0;
  double before = 0.0;
  double* out = nullptr;
};

// One lane alone: its average and, from its first point on, its points. The
// step is EmaStep's with 1 - alpha taken once: price * alpha is taken ahead
// of the chain, which then waits on one multiplication and one addition a
// bar.
void RunLane(const double* prices, int32_t count, Lane& lane) {
  const double alpha = lane.alpha;
  const double keep = 1.0 - alpha;
  double average = prices[0];
  double before = average;
  double* out = lane.out;
  const int32_t first = std::min(lane.first, count);
  for (int32_t i = 1; i < first; ++i) {
    before = average;
    average = prices[i] * alpha + average * keep;
  }
  for (int32_t i = std::max(first, 1); i < count; ++i) {
    before = average;
    average = prices[i] * alpha + average * keep;
    *out++ = average;
  }
  lane.average = average;
  lane.before = before;
  lane.out = out;
}

// Runs the lanes side by side over `count` prices, one price at a time, so
// each bar is read once however many lines there are.
void RunLanes(const double* prices, int32_t count, Lane* lanes, size_t laneCount) {
  if (count <= 0 || laneCount == 0) return;
  if (laneCount == 1) {
    RunLane(prices, count, lanes[0]);
    return;
  }
  const double seed = prices[0];
  for (size_t k = 0; k < laneCount; ++k) lanes[k].average = lanes[k].before = seed;
  for (int32_t i = 1; i < count; ++i) {
    const double price = prices[i];
    for (size_t k = 0; k < laneCount; ++k) {
      Lane& lane = lanes[k];
      lane.before = lane.average;
      lane.average = EmaStep(lane.average, price, lane.alpha);
      if (i >= lane.first) *lane.out++ = lane.average;
    }
  }
}

// A lane for a line of period n over `count` prices, its points sized.
Lane MakeLane(uint16_t n, int32_t count, CStudyValueArray& line) {
  Lane lane;
  lane.alpha = CStudyEMA::Alpha(n);
  lane.first = n >= 2 ? n - 1 : 1;
  // Sized without emptying first: a line of the same size is not filled
  // again before it is overwritten.
  lane.out = line.Run(lane.first, count > lane.first ? static_cast<size_t>(count - lane.first) : 0);
  return lane;
}

}  // namespace

CStudyEMA::CStudyEMA() {
  m_type = kEmaType;
  m_lineCount = 5;
  m_emaPendingPeriod = 0;
  LoadDefaultStyles();
}

CStudyEMA::CStudyEMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t lineMask)
    : CStudySMA(chart, series, seriesIndex, period, lineMask) {
  m_type = kEmaType;
  m_lineCount = 5;
  LoadDefaultStyles();
}

CStudyEMA::CStudyEMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3,
                     uint16_t p4, uint16_t p5, uint16_t lineMask)
    : CStudySMA(chart, series, seriesIndex, p1, p2, p3, p4, p5, lineMask) {
  m_type = kEmaType;
  m_lineCount = 5;
  LoadDefaultStyles();
}

std::string CStudyEMA::GetTitle() const {
  RegisterIndicatorTexts();
  return LoadResString(kEmaTitleId);
}

// ---- computation ----

double CStudyEMA::ComputeLine(const double* prices, int32_t count, uint16_t n, CStudyValueArray& line) {
  line.clear();
  if (count <= 0 || n == 0) return 0.0;
  Lane lane = MakeLane(n, count, line);
  RunLanes(prices, count, &lane, 1);
  return lane.before;
}

void CStudyEMA::SetStudyData() {
  if (m_type != kEmaType) {
    ComputeInnerAverage(nullptr);
    return;
  }
  ComputeLines(nullptr);
}

void CStudyEMA::ComputeInnerAverage(const CPriceBar* next) {
  if (!m_pSeries) {
    m_values[0].clear();
    return;
  }
  const uint16_t n = m_periods[0];
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  // A period of 0 (a damaged chart file) has no average.
  if (n == 0 || count < n) {
    m_values[0].clear();
    return;
  }
  ApplyTickPriceRule();
  m_window.assign(1, Alpha(n));
  Lane lane = MakeLane(n, count, m_values[0]);
  RunLanes(StudyPrices(*m_pSeries, next, m_priceField, m_priceScratch).data(), count, &lane, 1);
  m_before[0] = lane.before;
}

void CStudyEMA::ComputeLines(const CPriceBar* next) {
  m_window.clear();
  m_emaPendingPeriod = 0;
  ApplyTickPriceRule();
  m_window.resize(5);
  for (size_t k = 0; k < 5; ++k) m_window[k] = Alpha(m_periods[k]);
  if (!m_pSeries) {
    for (CStudyValueArray& line : m_values) line.clear();
    return;
  }
  const int32_t count = m_pSeries->GetBarCount() + (next ? 1 : 0);
  // The lines computed are those before the first one longer than the
  // series; they are all run in one pass over the bars.
  std::array<Lane, 5> lanes;
  std::array<size_t, 5> laneLine{};
  size_t laneCount = 0;
  for (int k = 0; k < 5; ++k) {
    if (!IsLineOn(k)) continue;
    const uint16_t n = m_periods[static_cast<size_t>(k)];
    // A line without a period has no average; the page never makes one.
    if (n == 0) continue;
    if (count < n) {
      m_emaPendingPeriod = n;
      break;
    }
    m_emaPendingPeriod = 0;
    laneLine[laneCount] = static_cast<size_t>(k);
    lanes[laneCount++] = MakeLane(n, count, m_values[static_cast<size_t>(k)]);
  }
  // The lines not computed are emptied; the others were sized in place.
  std::array<bool, kStudyMaxLines> computed{};
  for (size_t j = 0; j < laneCount; ++j) computed[laneLine[j]] = true;
  for (size_t k = 0; k < m_values.size(); ++k)
    if (!computed[k]) m_values[k].clear();
  if (laneCount != 0)
    RunLanes(StudyPrices(*m_pSeries, next, m_priceField, m_priceScratch).data(), count, lanes.data(), laneCount);
  for (size_t j = 0; j < laneCount; ++j) m_before[laneLine[j]] = lanes[j].before;
}

void CStudyEMA::AddBar(const CPriceBar& bar, int32_t position) {
  if (m_type != kEmaType) return;
  if (m_window.size() < 5 || !m_pSeries) return;
  const int32_t count = m_pSeries->GetBarCount() + 1;
  bool recompute = m_emaPendingPeriod != 0 && count >= m_emaPendingPeriod;
  // A line still without a point gets its first one from the whole series
  // (a period of 1 seeds at bar 0 and has its first point at bar 1).
  for (int k = 0; k < 5 && !recompute; ++k) {
    const uint16_t n = m_periods[static_cast<size_t>(k)];
    if (!IsLineOn(k) || n == 0) continue;
    if (m_emaPendingPeriod != 0 && n >= m_emaPendingPeriod) break;
    if (m_values[static_cast<size_t>(k)].empty() && count >= 2) recompute = true;
  }
  if (recompute) {
    // With the new bar included, as a full computation after it would.
    ComputeLines(&bar);
    CheckMinder();
    return;
  }
  const double price = GetPrice(bar);
  for (int k = 0; k < 5; ++k) {
    const size_t line = static_cast<size_t>(k);
    const uint16_t n = m_periods[line];
    if (!IsLineOn(k) || n == 0) continue;
    if (m_emaPendingPeriod != 0 && n >= m_emaPendingPeriod) break;
    CStudyValueArray& values = m_values[line];
    if (values.empty()) continue;
    const double last = values.back().value;
    m_before[line] = last;
    values.push_back({position, EmaStep(last, price, m_window[line])});
  }
  CheckMinder();
}

void CStudyEMA::UpdateLastBar() {
  if (m_type != kEmaType) return;
  if (m_window.size() < 5 || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const double price = GetPrice(*m_pSeries->GetLastBar());
  for (int k = 0; k < 5; ++k) {
    const size_t line = static_cast<size_t>(k);
    const uint16_t n = m_periods[line];
    if (!IsLineOn(k) || n == 0) continue;
    if (m_emaPendingPeriod != 0 && n >= m_emaPendingPeriod) break;
    CStudyValueArray& values = m_values[line];
    // Only a point at the newest bar follows it.
    if (values.empty() || values.back().bar != m_pSeries->GetBarCount() - 1) continue;
    values.back().value = EmaStep(m_before[line], price, m_window[line]);
  }
}
