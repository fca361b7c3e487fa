// Accumulation/Distribution: the running total of the bar volume weighted
// by where the close lies within the bar's range.
#pragma once

#include <cstdint>
#include <string>

#include "studies/framework/study.h"

class CStudyAD : public CStudy {
 public:
  CStudyAD();
  CStudyAD(CChart* chart, CPriceSeries* series, int16_t seriesIndex);

  void UpdateLastBar() override;
  std::string GetTitle() const override { return "AD"; }
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11605; }
  void SetStudyData() override;

  // A bar's step: its volume, from minus (close at the low) to plus (close
  // at the high); 0 for a range of 1e-10 or less.
  static double Step(const CPriceBar& bar);
  static double Step(double high, double low, double close, double volume) {
    const double range = high - low;
    return range > 1e-10 ? ((close - low) - (high - close)) / range * volume : 0.0;
  }

 private:
  void Init();
  void ComputeLines(const CPriceBar* next);
};
