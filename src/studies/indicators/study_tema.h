// The triple exponential moving average of the close: 3 x E1 - 3 x E2 + E3,
// E2 the average of E1 and E3 that of E2, all of one period.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "studies/indicators/study_ema.h"

class CStudyTEMA : public CStudyEMA {
 public:
  // Made empty for a chart file to fill.
  CStudyTEMA();
  CStudyTEMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  int GetNameId() const override { return 11653; }
  // "TEMA(14)".
  std::string GetTitle() const override;
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;

  // One exponential pass of period n over `in` into `out`: seeded with the
  // first value, a value from input position n-1 on (1 for n = 1); nothing
  // when n <= 0 or there are fewer than n inputs.
  static void ComputeEMA(const std::vector<double>& in, std::vector<double>& out, int n);

 private:
  // The three passes over `closes` into line 0, and the averages at the
  // newest input and the one before it for the live steps.
  void Compute(const std::vector<double>& closes);
  std::vector<double> ReadCloses(const CPriceBar* next) const;
  // E1, E2, E3 at the newest bar, and before it.
  std::array<double, 3> m_newest{};
  std::array<double, 3> m_before{};
};
