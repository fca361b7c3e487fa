// Center Rate: over a period, how far the highs rose above the previous
// bar's midpoint against how far the lows fell below it, in percent.
#pragma once

#include <cstdint>
#include <string>

#include "studies/indicators/study_sma.h"

class CStudyCR : public CStudySMA {
 public:
  CStudyCR();
  CStudyCR(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11606; }
  void SetStudyData() override;

  // What bar `bar` adds to the upper and lower sums against the midpoint
  // of the bar before it.
  static void PairTerms(const CPriceBar& previous, const CPriceBar& bar, double& up, double& down);
  static void PairTerms(double previousHigh, double previousLow, double high, double low, double& up, double& down) {
    const double mid = (previousHigh + previousLow) / 2;
    up = high > mid ? high - mid : 0.0;
    down = mid > low ? mid - low : 0.0;
  }

  static constexpr uint16_t kPeriodLow = 1;
  static constexpr uint16_t kPeriodHigh = 30000;

 private:
  void Init();
  void ComputeLines(const CPriceBar* next);
  // The point value of the two sums; `previous` where the lower sum is
  // (nearly) 0.
  static double PointValue(double upper, double lower, double previous);

  // The two sums over the newest n bars, kept running: each bar adds its
  // terms, then the terms of the bar n places back leave. Also the sums
  // before the newest bar's terms were added and the terms that left with
  // it, so a changed newest bar is taken in with the very operations a full
  // computation would run. Leaving terms are read again from the series.
  double m_upper = 0.0;
  double m_lower = 0.0;
  double m_upperBefore = 0.0;
  double m_lowerBefore = 0.0;
  double m_upperLeft = 0.0;
  double m_lowerLeft = 0.0;
};
