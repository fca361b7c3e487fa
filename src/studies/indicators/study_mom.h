// Momentum: the percentage change of the close over a span of bars, with
// an optional simple average of it.
#pragma once

#include <cstdint>
#include <string>

#include "studies/indicators/study_sma.h"

// Decimals of a value in the oscillator legends (MACD, Momentum): six less
// the count of powers of ten 1, 10, 100... its magnitude exceeds strictly,
// none from seven such powers on.
int OscillatorLegendDecimals(double value);

// Formats `value` with "  %.*f" and the oscillator legend's decimals.
std::string FormatOscillatorValue(double value);

class CStudyMOM : public CStudySMA {
 public:
  CStudyMOM();
  // `average` 1 computes the average line; the title shows it when not 0.
  CStudyMOM(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t averagePeriod,
            int32_t average);

  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11569; }
  void SetStudyData() override;

  static constexpr uint16_t kDefaultAveragePeriod = 6;

 private:
  // The full computation over the series and, when given, the bar about to
  // be appended to it.
  void Compute(const CPriceBar* next);
  // Appends the average point of the newest momentum point, when the
  // average line is on and enough momentum points exist.
  void AppendAverage();
  bool AverageOn() const;

  // Sum of the last m momentum values, and what it was before the newest
  // value was added: the newest bar changing in place redoes that one step.
  double m_sum = 0.0;
  double m_sumBase = 0.0;
};
