// The volume adjusted moving average: up to five moving averages of the
// input price in which each bar weighs its cumulative volume (at least 1).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "studies/indicators/study_sma.h"

class CStudyVAMA : public CStudySMA {
 public:
  // Made empty for a chart file to fill.
  CStudyVAMA();
  CStudyVAMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3,
             uint16_t p4, uint16_t p5, uint16_t lineMask);

  int GetNameId() const override { return 11633; }
  std::string GetTitle() const override { return "VAMA"; }
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;

 private:
  void InitVAMA();
  // The lines over the series and, when given, the bar about to be
  // appended to it.
  void ComputeLines(const CPriceBar* next);
  // Weight x price and weight of a bar.
  double Weight(const CPriceBar& bar) const;
  // Each computed line's two sums over its newest bars, and the same sums
  // before the newest bar entered them (a change of that bar restarts from
  // them).
  struct Sums {
    double wx = 0.0;
    double w = 0.0;
  };
  std::array<Sums, 5> m_sums{};
  std::array<Sums, 5> m_before{};
  // Weight x price and weight of every bar in a full computation, kept so a
  // computation allocates nothing once its size is reached.
  CStudyValueArray::Doubles m_wx;
  CStudyValueArray::Doubles m_w;
};
