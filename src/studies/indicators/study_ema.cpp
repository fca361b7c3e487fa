#include "studies/indicators/study_ema.h"

#include <mutex>

#include "history/series/price_series.h"
#include "platform/strings.h"

namespace {

constexpr int kEmaType = 503;
constexpr int kEmaTitleId = 10559;

void RegisterEmaTexts() {
  static std::once_flag once;
  std::call_once(once, [] {
    static const CResString kTexts[] = {{kEmaTitleId, "EMA", nullptr, nullptr}};
    RegisterMissingStrings(kTexts);
  });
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
  RegisterEmaTexts();
  return LoadResString(kEmaTitleId);
}

// ---- computation ----

std::vector<double> CStudyEMA::ReadPrices(const CPriceBar* next) const {
  std::vector<double> prices;
  if (!m_pSeries) return prices;
  const int32_t held = m_pSeries->GetBarCount();
  prices.resize(static_cast<size_t>(held) + (next ? 1 : 0));
  for (int32_t i = 0; i < held; ++i) prices[static_cast<size_t>(i)] = GetPrice(*m_pSeries->PeekBar(i));
  if (next) prices.back() = GetPrice(*next);
  return prices;
}

double CStudyEMA::ComputeLine(const double* prices, int32_t count, uint16_t n, CStudyValueArray& line) {
  line.clear();
  if (count <= 0 || n == 0) return 0.0;
  const double alpha = Alpha(n);
  const int32_t first = n >= 2 ? n - 1 : 1;
  if (count > first) line.resize(static_cast<size_t>(count - first));
  double average = prices[0];
  double before = average;
  CStudyValue* out = line.data();
  for (int32_t i = 1; i < count; ++i) {
    before = average;
    average = average + (prices[i] - average) * alpha;
    if (i >= first) *out++ = {i, average};
  }
  return before;
}

void CStudyEMA::SetStudyData() {
  if (m_type != kEmaType) {
    ComputeInnerAverage();
    return;
  }
  ComputeLines(nullptr);
}

void CStudyEMA::ComputeInnerAverage() {
  m_values[0].clear();
  if (!m_pSeries) return;
  const uint16_t n = m_periods[0];
  // A period of 0 (a damaged chart file) has no average.
  if (n == 0 || m_pSeries->GetBarCount() < n) return;
  ApplyTickPriceRule();
  m_window.assign(1, Alpha(n));
  const std::vector<double> prices = ReadPrices(nullptr);
  m_before[0] = ComputeLine(prices.data(), static_cast<int32_t>(prices.size()), n, m_values[0]);
}

void CStudyEMA::ComputeLines(const CPriceBar* next) {
  ClearValues();
  m_emaPendingPeriod = 0;
  ApplyTickPriceRule();
  m_window.resize(5);
  for (size_t k = 0; k < 5; ++k) m_window[k] = Alpha(m_periods[k]);
  if (!m_pSeries) return;
  const int32_t count = m_pSeries->GetBarCount() + (next ? 1 : 0);
  std::vector<double> prices;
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
    if (prices.empty()) prices = ReadPrices(next);
    m_before[static_cast<size_t>(k)] = ComputeLine(prices.data(), count, n, m_values[static_cast<size_t>(k)]);
  }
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
    values.push_back({position, last + (price - last) * m_window[line]});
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
    const double before = m_before[line];
    values.back().value = before + (price - before) * m_window[line];
  }
}
