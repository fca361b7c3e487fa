#include "studies/indicators/study_nvi.h"

CStudyNVI::CStudyNVI(int16_t kind) { Init(kind); }

CStudyNVI::CStudyNVI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, int16_t kind)
    : CStudyPriceVolume(chart, series, seriesIndex) {
  Init(kind);
}

void CStudyNVI::Init(int16_t kind) {
  m_kind = kind == kPositive ? kPositive : kNegative;
  m_type = m_kind == kPositive ? 528 : 527;
  m_lineCount = 1;
  LoadDefaultStyles();
}

std::string CStudyNVI::GetTitle() const { return m_kind == kPositive ? "PVI" : "NVI"; }

int32_t CStudyNVI::StepBars(const double* prices, const double* volumes, int32_t from, int32_t last, double& value,
                            double* out) const {
  if (m_kind == kPositive) return StepBarsWith(prices, volumes, from, last, value, out, &NextOf<kPositive>);
  return StepBarsWith(prices, volumes, from, last, value, out, &NextOf<kNegative>);
}

// ---- study factory ----

std::unique_ptr<CStudy> CStudyNVI::MakeNegative(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyNVI>(chart, series, 0, kNegative);
}

std::unique_ptr<CStudy> CStudyNVI::MakePositive(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyNVI>(chart, series, 0, kPositive);
}

std::unique_ptr<CStudy> CStudyNVI::EmptyNegative() { return std::make_unique<CStudyNVI>(kNegative); }

std::unique_ptr<CStudy> CStudyNVI::EmptyPositive() { return std::make_unique<CStudyNVI>(kPositive); }
