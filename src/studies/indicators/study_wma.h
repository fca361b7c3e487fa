// The linearly weighted moving average study: up to five averages of one
// price input in which the newest of n prices weighs n and the oldest 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "studies/indicators/study_sma.h"

class CStudyWMA : public CStudySMA {
 public:
  // Made empty for a chart file to fill.
  CStudyWMA();
  CStudyWMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3,
            uint16_t p4, uint16_t p5, uint16_t lineMask);

  int GetNameId() const override { return 11562; }
  std::string GetTitle() const override;
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;

  uint16_t GetWmaPendingPeriod() const { return m_wmaPendingPeriod; }

  // (1 x w[0] + 2 x w[1] + ... + n x w[n-1]) / (1 + 2 + ... + n), summed
  // oldest first.
  static double WeightedMean(const double* w, size_t n);

 private:
  uint16_t m_wmaPendingPeriod = 0;
};
