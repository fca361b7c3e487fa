/*
 * Computes averages that weigh newer prices more, leaving the handling of lines and live steps to
 * the base class. It hands over a rule of two functions, one filling a whole line and one valuing
 * a single window; both stand for the same mean and must be changed together.
 */
#include "studies/indicators/study_wma.h"

#include <algorithm>

#include "platform/strings.h"
#include "studies/indicators/study_common.h"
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

// For 10, 20, 30 it gives (10 + 40 + 90) / 6 = 23.33. `n` must be at least 1, since 0 makes the
// divisor 0.
double CStudyWMA::WeightedMean(const double* w, size_t n) {
  double sum = 0.0;
  for (size_t j = 0; j < n; ++j) sum += static_cast<double>(j + 1) * w[j];
  return sum / (static_cast<double>(n) * static_cast<double>(n + 1) * 0.5);
}

namespace {

void FillWeightedMean(CStudyValueArray& line, const double* prices, int32_t count, uint16_t n) {
  // Needs n from 1 to count. The first full window ends at bar n - 1, so 10 prices with n 3 give 8
  // values.
  double* out = line.Run(n - 1, static_cast<size_t>(count - n + 1));
  RunningWeightedMeans(prices, count, n, [out, n](int32_t i, double mean) { out[i - n + 1] = mean; });
}

constexpr CStudySMA::WindowLineRule kWmaRule = {&FillWeightedMean, &CStudyWMA::WeightedMean};

}  // namespace

void CStudyWMA::SetStudyData() { ComputeWindowLines(nullptr, m_wmaPendingPeriod, kWmaRule); }

void CStudyWMA::AddBar(const CPriceBar& bar, int32_t position) {
  AddWindowBar(bar, position, m_wmaPendingPeriod, kWmaRule);
}

void CStudyWMA::UpdateLastBar() { UpdateWindowLines(m_wmaPendingPeriod, kWmaRule); }
