#include "studies/indicators/study_wma.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "history/series/price_series.h"
#include "platform/strings.h"

namespace {

constexpr int kWmaType = 502;
constexpr int kWmaTitleId = 10558;

void RegisterWmaTexts() {
  static std::once_flag once;
  std::call_once(once, [] {
    static const CResString kTexts[] = {{kWmaTitleId, "WMA", nullptr, nullptr}};
    RegisterMissingStrings(kTexts);
  });
}

}  // namespace

CStudyWMA::CStudyWMA() {
  m_type = kWmaType;
  m_lineCount = 5;
  m_wmaPendingPeriod = 0;
  LoadDefaultStyles();
}

CStudyWMA::CStudyWMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3,
                     uint16_t p4, uint16_t p5, uint16_t lineMask)
    : CStudySMA(chart, series, seriesIndex, p1, p2, p3, p4, p5, lineMask) {
  m_type = kWmaType;
  m_lineCount = 5;
  m_wmaPendingPeriod = 0;
  LoadDefaultStyles();
}

std::string CStudyWMA::GetTitle() const {
  RegisterWmaTexts();
  return LoadResString(kWmaTitleId);
}

double CStudyWMA::WeightedMean(const double* w, size_t n) {
  double sum = 0.0;
  for (size_t j = 0; j < n; ++j) sum += static_cast<double>(j + 1) * w[j];
  return sum / (static_cast<double>(n) * static_cast<double>(n + 1) * 0.5);
}

void CStudyWMA::SetStudyData() { ComputeLines(nullptr); }

void CStudyWMA::ComputeLines(const CPriceBar* next) {
  ClearValues();
  m_wmaPendingPeriod = 0;
  if (!m_pSeries) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  std::vector<double> prices;
  size_t longest = 0;
  for (int k = 0; k < 5; ++k) {
    if (!IsLineOn(k)) continue;
    const uint16_t n = m_periods[static_cast<size_t>(k)];
    // A line without a period has no average; the page never makes one.
    if (n == 0) continue;
    if (count < n) {
      m_wmaPendingPeriod = n;
      break;
    }
    m_wmaPendingPeriod = 0;
    if (prices.empty()) {
      ApplyTickPriceRule();
      prices.resize(static_cast<size_t>(count));
      for (int32_t i = 0; i < held; ++i) prices[static_cast<size_t>(i)] = GetPrice(*m_pSeries->PeekBar(i));
      if (next) prices.back() = GetPrice(*next);
    }
    // The weighted sum is taken afresh for every bar, oldest price first.
    CStudyValueArray& line = m_values[static_cast<size_t>(k)];
    line.resize(static_cast<size_t>(count - n + 1));
    for (int32_t i = n - 1; i < count; ++i)
      line[static_cast<size_t>(i - n + 1)] = {i, WeightedMean(prices.data() + (i - n + 1), n)};
    longest = std::max<size_t>(longest, n);
  }
  // The window keeps the newest prices of the longest line computed.
  m_window.assign(prices.end() - static_cast<std::ptrdiff_t>(longest), prices.end());
}

void CStudyWMA::AddBar(const CPriceBar& bar, int32_t position) {
  if (m_window.empty()) return;
  if (m_wmaPendingPeriod != 0 && m_pSeries && m_pSeries->GetBarCount() + 1 >= m_wmaPendingPeriod) {
    // With the new bar the pending line fits: every line is rebuilt over
    // the series and the new bar, as a full computation after it would.
    ComputeLines(&bar);
    CheckMinder();
    return;
  }
  m_window.push_back(GetPrice(bar));
  m_window.erase(m_window.begin());
  for (int k = 0; k < 5; ++k) {
    if (!IsLineOn(k)) continue;
    const uint16_t n = m_periods[static_cast<size_t>(k)];
    if (m_wmaPendingPeriod != 0 && n >= m_wmaPendingPeriod) break;
    if (n == 0 || n > m_window.size()) continue;
    m_values[static_cast<size_t>(k)].push_back({position, WeightedMean(m_window.data() + (m_window.size() - n), n)});
  }
  CheckMinder();
}

void CStudyWMA::UpdateLastBar() {
  if (m_window.empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  m_window.back() = GetPrice(*m_pSeries->GetLastBar());
  for (int k = 0; k < 5; ++k) {
    if (!IsLineOn(k)) continue;
    const uint16_t n = m_periods[static_cast<size_t>(k)];
    if (m_wmaPendingPeriod != 0 && n >= m_wmaPendingPeriod) break;
    CStudyValueArray& line = m_values[static_cast<size_t>(k)];
    if (line.empty() || n == 0 || n > m_window.size()) continue;
    line.back().value = WeightedMean(m_window.data() + (m_window.size() - n), n);
  }
}
