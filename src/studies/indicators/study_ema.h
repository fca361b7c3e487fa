// The exponential moving average study: up to five exponential averages of
// one price input. It is also the base part of the studies built on an
// exponential average (MACD, TRIX, Mass Index, Volume MACD, GMMA, TEMA),
// whose own types compute one inner average on line 0 through
// `CStudyEMA::SetStudyData`.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "studies/indicators/study_sma.h"

class CStudyEMA : public CStudySMA {
 public:
  // Made empty for a chart file to fill.
  CStudyEMA();
  // Periods 1-3 = `period` (the form the descendants build on).
  CStudyEMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t lineMask);
  CStudyEMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3,
            uint16_t p4, uint16_t p5, uint16_t lineMask);

  int GetNameId() const override { return 11563; }
  std::string GetTitle() const override;
  // On an EMA study: the five lines. On a study of another type: the one
  // exponential average of period 1 on line 0, leaving every other line,
  // the pending period and the alerts alone (the descendants' inner
  // average).
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;

  uint16_t GetEmaPendingPeriod() const { return m_emaPendingPeriod; }

  // The smoothing constant of a period.
  static double Alpha(uint16_t period) { return 2.0 / (period + 1.0); }
  // One exponential average over `count` prices into `line`: seeded with
  // the first price, a point from position n-1 on (1 for n = 1). Returns the
  // average before the last price (the seed when there is one price).
  static double ComputeLine(const double* prices, int32_t count, uint16_t n, CStudyValueArray& line);

 protected:
  // The inner average of period 1 on line 0 over the series and, when
  // given, the bar about to be appended to it.
  void ComputeInnerAverage(const CPriceBar* next);

  uint16_t m_emaPendingPeriod = 0;

 private:
  // The five lines over the series and, when given, the new bar.
  void ComputeLines(const CPriceBar* next);
  // Each line's average before its newest point: a change of the newest
  // bar restarts from it.
  std::array<double, 5> m_before{};
};
