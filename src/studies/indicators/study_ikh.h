// Ichimoku: the conversion and base lines (midpoints of the highest high
// and lowest low over two look-backs), the lagging close shifted into the
// past, and the two leading spans shifted into the future with the cloud
// between them hatched. The spans reach past the last bar, into the empty
// margin the chart view keeps on the right for this study.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_sma.h"

// Decimals of a legend value of Ichimoku and the Keltner Channel: six
// places less the digits of its integer part, counted while |value| / 10^j
// is above 1 (so 10 has one digit and 1 none).
int IkhLegendDecimals(double value);

class CStudyIKH : public CStudySMA {
 public:
  // Made empty for a chart file to fill (periods 0 until it does).
  CStudyIKH();
  // Periods: conversion, base and span B look-backs, lagging shift, lead.
  CStudyIKH(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3,
            uint16_t p4, uint16_t p5);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  void Draw(CChartDC& dc) override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void CalcMinMax() override;
  int GetNameId() const override { return 11621; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // Sets the five periods, each kept inside its limits.
  void SetPeriods(uint16_t p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
  int GetMinderTypeIndex() const { return 55; }

  // The limits of the periods: the page refuses a conversion look-back
  // outside 1-400; a look-back or shift of 0 has no meaning (an empty
  // window, or points before bar 0), so a file or default text that holds
  // one gets 1.
  static constexpr uint16_t kPeriodLow = 1;
  static constexpr uint16_t kTenkanHigh = 400;

  // The highs and lows of the newest bars the live steps work from.
  const std::vector<double>& GetHighWindow() const { return m_highs; }
  const std::vector<double>& GetLowWindow() const { return m_lows; }

 private:
  // Brings every period inside its limits.
  void ClampPeriods();
  // max(p1, p2, p3): the bars the high and low windows hold.
  size_t WindowLength() const;
  // (highest high + lowest low) / 2 over the newest n bars of the windows.
  double Midpoint(size_t n) const;
  // Appends the points of the newest bar (bar index t) from the windows.
  void AppendNewest(int32_t t, double close);
  // Every bar of the series and, when given, the bar about to be appended.
  void Compute(const CPriceBar* next);

  std::vector<double> m_highs;
  std::vector<double> m_lows;
  // The low and close columns with the bar about to be appended, when one
  // is (the highs go to m_priceScratch), and one block's extremes of the
  // sliding midpoints.
  std::vector<double> m_lowScratch;
  std::vector<double> m_closeScratch;
  std::vector<double> m_blockScratch;
};
