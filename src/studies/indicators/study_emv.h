// Ease of Movement: how far a bar's midpoint moved against the volume it
// took, averaged over a period.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "studies/indicators/study_sma.h"

class CStudyEMV : public CStudySMA {
 public:
  CStudyEMV();
  CStudyEMV(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11599; }
  void SetStudyData() override;

  // The value of a bar against the bar before it: the midpoint's move over
  // the box ratio volume / 10000 / range; 0 where range or ratio vanish.
  static double BarValue(const CPriceBar& bar, const CPriceBar& previous);

  static constexpr uint16_t kPeriodLow = 1;
  static constexpr uint16_t kPeriodHigh = 30000;

 private:
  void ComputeLines(const CPriceBar* next);
  // The value of bar i of the series against bar i-1.
  double SeriesValue(int32_t i) const;

  // The running sum of the n-1 newest values; the sum before the newest
  // value was added and the value the newest step dropped, so a changed
  // newest bar is taken in with the very operations a full computation
  // would run. The values that leave the sum are read again from the
  // series, so no window of values is kept.
  double m_sum = 0.0;
  double m_sumBefore = 0.0;
  double m_dropped = 0.0;
  // The high, low and volume columns with the bar about to be appended,
  // when one is.
  std::vector<double> m_highScratch;
  std::vector<double> m_lowScratch;
  std::vector<double> m_volumeScratch;
};
