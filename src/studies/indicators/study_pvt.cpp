#include "studies/indicators/study_pvt.h"

CStudyPVT::CStudyPVT() { Init(); }

CStudyPVT::CStudyPVT(CChart* chart, CPriceSeries* series, int16_t seriesIndex)
    : CStudyPriceVolume(chart, series, seriesIndex) {
  Init();
}

void CStudyPVT::Init() {
  m_type = 529;
  m_lineCount = 1;
  LoadDefaultStyles();
}

bool CStudyPVT::NextValue(size_t at, double& trend) const {
  // A previous price of 0 gives no relative change: no point, and the
  // trend goes on unchanged.
  const double previous = m_prices[at - 1];
  if (previous == 0.0) return false;
  trend = trend + (m_prices[at] - previous) / previous * m_volumes[at];
  return true;
}

// ---- study factory ----

std::unique_ptr<CStudy> CStudyPVT::MakeNew(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyPVT>(chart, series, 0);
}
