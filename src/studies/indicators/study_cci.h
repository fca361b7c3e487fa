// Three single-period studies of the moving-average family: the Commodity
// Channel Index, the Price Channel (the highest high and lowest low of the
// bars before each bar) and High Low Close (a simple average of the
// weighted close).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "studies/indicators/position_queue.h"
#include "studies/indicators/study_sma.h"

class CStudyCCI : public CStudySMA {
 public:
  // Made empty for a chart file to fill: period 14 until it does.
  CStudyCCI();
  CStudyCCI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  int GetNameId() const override { return 11576; }
  // "CCI(14)".
  std::string GetTitle() const override;
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;

  // (low + high + close) / 3 as the study has always taken it.
  static double TypicalPrice(const CPriceBar& bar);

 private:
  void Compute(const CPriceBar* next);
  // The index of the newest of n typical prices against the n of them,
  // whose running sum is `sum`.
  static double Index(const double* tp, size_t n, double sum);

  // The running sum of the window, and the same before its newest value
  // entered.
  double m_sum = 0.0;
  double m_sumBefore = 0.0;
};

class CStudyPCI : public CStudySMA {
 public:
  // Made empty for a chart file to fill: period 10 until it does.
  CStudyPCI();
  CStudyPCI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  int GetNameId() const override { return 11577; }
  // "PCI(10)".
  std::string GetTitle() const override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;

  const std::vector<double>& GetLowsWindow() const { return m_lows; }

 private:
  void Compute(const CPriceBar* next);
  // High and low of a bar; the close for both on a tick or real-time series.
  double High(const CPriceBar& bar) const;
  double Low(const CPriceBar& bar) const;

  // The newest n + 1 lows (the highs are the input window).
  std::vector<double> m_lows;
  // A full computation's buffers, kept so that it allocates nothing once
  // their size is reached: the lows when a bar about to be appended follows
  // the series' own (the highs take m_priceScratch), and the queues of the
  // channel's candidate bounds.
  std::vector<double> m_lowScratch;
  CPositionQueue m_least;
  CPositionQueue m_greatest;
};

class CStudyHLC : public CStudySMA {
 public:
  // Made empty for a chart file to fill: period 12 until it does.
  CStudyHLC();
  CStudyHLC(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  int GetNameId() const override { return 11578; }
  // "HLC(12)".
  std::string GetTitle() const override;
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;

  // (2 x close + high + low) x 0.25.
  static double WeightedClose(const CPriceBar& bar);

 private:
  void Compute(const CPriceBar* next);

  // The running sum of the window; the sum after the bar before the newest,
  // and the value the newest bar pushed out of the window (none while the
  // window was filling).
  double m_sum = 0.0;
  double m_sumBefore = 0.0;
  double m_left = 0.0;
  bool m_hasLeft = false;
};
