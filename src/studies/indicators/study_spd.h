// Spread: the own series' close less the close of compare series 1, bars
// paired by position, and a simple moving average of that spread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "studies/framework/study.h"

class CStudySPD : public CStudy {
 public:
  CStudySPD();
  CStudySPD(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "Spread"; }
  void FillDefaultParams(CStudyParamData& page) override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11624; }
  // The slot of the per-type default alert text.
  int GetMinderTypeIndex() const { return 58; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // The averaging period, kept within what the page admits.
  void SetPeriod(uint16_t period);
  uint16_t GetMAPeriod() const { return m_period; }
  double GetRunningSum() const { return m_sum; }

  static constexpr int32_t kPeriodLow = 2;
  static constexpr int32_t kPeriodHigh = 10000;
  static constexpr uint16_t kDefaultPeriod = 12;

 private:
  void Init();
  // Compare series 1 of the view, or null when it is missing or empty.
  const CPriceSeries* GetLeg() const;
  // Appends the spread point and, once n points exist, the average point.
  void AppendSpread(int32_t bar, double spread);

  uint16_t m_period = kDefaultPeriod;
  // The page's first period, hidden for this study; not stored.
  uint16_t m_period2 = kDefaultPeriod;
  // The sum of the newest n spreads, and the same sum without the newest
  // spread, so that a change of the newest bar gives exactly what a full
  // computation adds up.
  double m_sum = 0.0;
  double m_sumBase = 0.0;
};
