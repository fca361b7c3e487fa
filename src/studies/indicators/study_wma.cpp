#include "studies/indicators/study_wma.h"

#include <algorithm>

#include "platform/strings.h"
#include "studies/indicators/study_texts.h"

namespace {

constexpr int kWmaType = 502;
constexpr int kWmaTitleId = 10558;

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
  RegisterIndicatorTexts();
  return LoadResString(kWmaTitleId);
}

double CStudyWMA::WeightedMean(const double* w, size_t n) {
  double sum = 0.0;
  for (size_t j = 0; j < n; ++j) sum += static_cast<double>(j + 1) * w[j];
  return sum / (static_cast<double>(n) * static_cast<double>(n + 1) * 0.5);
}

namespace {

// The weighted sum follows the window: with the newest price at weight n,
// every other weight falls by one, which takes the plain sum of the window
// off it. Both sums are taken afresh every kRestartBars bars (or every n
// bars when n is longer), so rounding cannot build up over a long series.
constexpr int32_t kRestartBars = 128;

void FillWeightedMean(CStudyValueArray& line, const double* prices, int32_t count, uint16_t n) {
  const double inverse = 1.0 / (static_cast<double>(n) * static_cast<double>(n + 1) * 0.5);
  const double newest = n;
  CStudyValue* out = line.data();
  if (n == 1) {
    // One price weighs alone.
    for (int32_t i = 0; i < count; ++i) out[i] = {i, prices[i]};
    return;
  }
  const int32_t stretch = std::max<int32_t>(kRestartBars, n);
  for (int32_t from = n - 1; from < count; from += stretch) {
    const int32_t to = std::min(count, from + stretch);
    double weighted = 0.0;
    double sum = 0.0;
    for (int32_t j = 0; j < n; ++j) {
      const double p = prices[from - n + 1 + j];
      weighted += static_cast<double>(j + 1) * p;
      sum += p;
    }
    out[from - n + 1] = {from, weighted * inverse};
    for (int32_t i = from + 1; i < to; ++i) {
      const double p = prices[i];
      weighted += newest * p - sum;
      sum += p - prices[i - n];
      out[i - n + 1] = {i, weighted * inverse};
    }
  }
}

constexpr CStudySMA::WindowLineRule kWmaRule = {&FillWeightedMean, &CStudyWMA::WeightedMean};

}  // namespace

void CStudyWMA::SetStudyData() { ComputeWindowLines(nullptr, m_wmaPendingPeriod, kWmaRule); }

void CStudyWMA::AddBar(const CPriceBar& bar, int32_t position) {
  AddWindowBar(bar, position, m_wmaPendingPeriod, kWmaRule);
}

void CStudyWMA::UpdateLastBar() { UpdateWindowLines(m_wmaPendingPeriod, kWmaRule); }
