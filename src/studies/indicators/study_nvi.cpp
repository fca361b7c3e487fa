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

bool CStudyNVI::NextValue(size_t at, double& index) const {
  const bool moves = m_kind == kPositive ? m_volumes[at] > m_volumes[at - 1] : m_volumes[at] < m_volumes[at - 1];
  if (!moves) return true;
  // A previous price of 0 gives no relative change: no point, and the
  // index goes on unchanged.
  const double previous = m_prices[at - 1];
  if (previous == 0.0) return false;
  index = index + index * (m_prices[at] - previous) / previous;
  return true;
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
