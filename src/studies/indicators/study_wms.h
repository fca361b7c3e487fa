// Williams's %R with its moving average, and the V3GoI study, the same
// computation under its own type, name and title.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_sma.h"

class CPriceBar;
class CPriceSeries;

class CStudyWMS : public CStudySMA {
 public:
  static constexpr uint16_t kDefaultPeriod = 12;
  static constexpr uint16_t kAveragePeriod = 6;

  // Made empty for a chart file to fill.
  CStudyWMS();
  // `reversal` 1 turns every value into its opposite (0 to 100).
  CStudyWMS(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int32_t reversal);

  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void SetStudyData() override;
  std::string GetTitle() const override;
  bool Properties() override;
  int GetNameId() const override { return 11658; }
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  bool IsReversed() const { return m_param1 == 1; }
  void SetReversed(bool on) { m_param1 = on ? 1 : 0; }

 protected:
  void InitWMS();

 private:
  // Both lines over the series and, when given, the bar about to be
  // appended to it.
  void Compute(const CPriceBar* next);
  // %R of a close against the windows' range.
  double PercentR(double close) const;
  // The average line's first point once line 0 holds m points.
  void StartAverage();

  std::vector<double> m_highs;
  std::vector<double> m_lows;
  double m_averageSum = 0.0;  // the newest m %R values
};

class CStudyV3GoI : public CStudyWMS {
 public:
  CStudyV3GoI();
  CStudyV3GoI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int32_t reversal);

  std::string GetTitle() const override { return "V3GoI"; }
  int GetNameId() const override { return 11645; }
};
