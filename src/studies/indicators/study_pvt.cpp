/*
 * Sets up a one-line study whose running sum is stepped through the header's overrides, with
 * nothing here to configure beyond type and styles.
 */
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

// ---- study factory ----

std::unique_ptr<CStudy> CStudyPVT::MakeNew(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyPVT>(chart, series, 0);
}
