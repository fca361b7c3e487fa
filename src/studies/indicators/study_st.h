// Super Trend: a stop line built from the median price and a multiple of
// the average true range, below the price while the trend is up and above
// it while it is down, switching sides when the close breaks through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "studies/indicators/study_atr.h"

class CStudyST : public CStudyATR {
 public:
  CStudyST();
  CStudyST(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t multiplier);

  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11652; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  uint16_t GetMultiplierParam() const { return m_periods[1]; }

  // The hidden line that keeps the average true range.
  static constexpr int kAverageLine = 5;

  // The bands and the trend of one bar.
  struct Band {
    double upper = 0.0;
    double lower = 0.0;
    int trend = 1;
  };

 private:
  void Compute(const CPriceBar* next);
  // The bands of a bar after the bar `before`; `first` (the first bar with
  // an average) only sets them up.
  Band Step(const Band& before, double high, double low, double close, double average, bool first) const;
  static double PointOf(const Band& band) { return band.trend > 0 ? band.lower : band.upper; }

  // The newest bar's bands and those of the bar before it.
  Band m_current;
  Band m_previous;
};
