// MACD: the difference (DIF) of a short and a long exponential average of
// the price, its exponential signal line (DEA) and twice their difference
// as a histogram.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "studies/indicators/study_vmacd.h"

class CStudyMACD : public CStudyMACDBase {
 public:
  CStudyMACD();
  CStudyMACD(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t shortPeriod, uint16_t longPeriod,
             uint16_t signalPeriod);

  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return MakeTitle("MACD"); }
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11568; }
  void SetStudyData() override;
  // The MACD entry also keeps the second colour of each line.
  void LoadDefaultStyles() override;
  void SaveDefaultStyles() override;

  // The exponential average of period p over the prices, one value per
  // price from the first (its seed); nothing for p <= 0 or no prices.
  static void ComputeEMA(const std::vector<double>& prices, std::vector<double>& output, int32_t p);
  // One step of that average.
  // The weight 2 / (p + 1) is taken once for the step: a computation over
  // many bars divides once, not at every bar.
  static double Step(double average, double price, int32_t p) {
    const double weight = 2.0 / (p + 1.0);
    return price * weight + (1.0 - weight) * average;
  }

 private:
  void InitMACD();
  // The full computation over the series and, when given, the bar about to
  // be appended to it.
  void Compute(const CPriceBar* next);
};
