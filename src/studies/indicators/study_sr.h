// Super Reversal Band: the highs and the lows, each smoothed exponentially
// with the fixed factor 1/3.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "studies/indicators/study_sma.h"

class CStudySR : public CStudySMA {
 public:
  CStudySR();
  CStudySR(CChart* chart, CPriceSeries* series, int16_t seriesIndex);

  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "SR"; }
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11641; }
  void SetStudyData() override;
  // No parameter page: the sheet shows the styles, lines and alerts only.
  std::unique_ptr<CStudyParamData> CreateParamData() override { return nullptr; }

  // Bars the series must hold before the bands are drawn.
  static constexpr int32_t kMinBars = 5;

 private:
  // The whole computation over the series' bars and, when given, the bar
  // about to be appended.
  void Compute(const CPriceBar* next);
  // The price fields the bands read: high and low, or the close on a series
  // of ticks or snapshots.
  int32_t m_highField = 1;
  int32_t m_lowField = 2;
};
