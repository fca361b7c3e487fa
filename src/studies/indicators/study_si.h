// Swing Index: the move of the close against the close n bars back,
// weighed by the bar's range.
#pragma once

#include <cstdint>
#include <string>

#include "studies/indicators/study_sma.h"

class CStudySI : public CStudySMA {
 public:
  CStudySI();
  CStudySI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11607; }
  void SetStudyData() override;

  // The index of a bar (high, low, close) against the reference close, for
  // period n (not 0).
  static double SwingValue(double high, double low, double close, double reference, uint16_t n);

  static constexpr uint16_t kDefaultPeriod = 14;

 private:
  // The full computation over the series and, when given, the bar about to
  // be appended to it.
  void Compute(const CPriceBar* next);
};
