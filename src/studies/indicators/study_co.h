// The Chaikin Oscillator: a 3-bar less a 10-bar exponential average of the
// accumulation/distribution total. Lines 1-3 keep the total and the two
// averages for every bar (not drawn), so live bars continue from them.
#pragma once

#include <string>

#include "studies/framework/study.h"

class CStudyCO : public CStudy {
 public:
  CStudyCO();
  CStudyCO(CChart* chart, CPriceSeries* series, int16_t seriesIndex);

  void UpdateLastBar() override;
  std::string GetTitle() const override { return "CO"; }
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11594; }
  void SetStudyData() override;

  // The accumulation/distribution step of one bar.
  static double Step(const CPriceBar& bar);
  static double Step(double high, double low, double close, double volume) {
    return high - low > 1e-8 ? ((close - low) - (high - close)) / (high - low) * volume : 0.0;
  }

 private:
  // Whether the series carries the volume the study needs.
  bool CanCompute() const;
  void Compute(const CPriceBar* next);
};
