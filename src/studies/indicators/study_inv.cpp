#include "studies/indicators/study_inv.h"

#include <span>

#include "history/series/price_series.h"
#include "settings/app_settings.h"
#include "studies/indicators/study_mom.h"

namespace {

constexpr int kInverseType = 509;
// Closes nearer 0 than this have no usable reciprocal.
constexpr double kNearZero = 0.00001;
constexpr double kNearZeroInverse = 1000.0;

}  // namespace

CStudyINV::CStudyINV() : CStudyINV(nullptr, nullptr, 0) {}

CStudyINV::CStudyINV(CChart* chart, CPriceSeries* series, int16_t seriesIndex) : CStudy(chart, series, seriesIndex) {
  m_type = kInverseType;
  m_lineCount = 1;
  LoadDefaultStyles();
}

double CStudyINV::InverseOf(double close) {
  return close >= kNearZero || close <= -kNearZero ? 1.0 / close : kNearZeroInverse;
}

void CStudyINV::SetStudyData() { Compute(nullptr); }

void CStudyINV::Compute(const CPriceBar* next) {
  ClearValues();
  if (!m_pSeries) return;
  const std::span<const double> closes = m_pSeries->GetColumn(kColumnClose);
  const size_t held = closes.size();
  if (held == 0 && !next) return;
  double* out = m_values[0].Run(0, held + (next ? 1 : 0));
  for (size_t i = 0; i < held; ++i) out[i] = InverseOf(closes[i]);
  if (next) out[held] = InverseOf(next->GetClose());
}

void CStudyINV::AddBar(const CPriceBar& bar, int32_t position) {
  // A study computed over an empty series has no line yet: the new bar is
  // its first, and the bars the series may have gained meanwhile come too.
  if (m_values[0].empty()) {
    Compute(&bar);
  } else {
    m_values[0].push_back({position, InverseOf(bar.GetClose())});
  }
  CheckMinder();
}

void CStudyINV::UpdateLastBar() {
  CStudyValueArray& line = m_values[0];
  if (line.empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  line.back().value = InverseOf(m_pSeries->PeekBar(m_pSeries->GetBarCount() - 1)->GetClose());
}
