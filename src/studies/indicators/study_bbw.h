// Bollinger Bands Width: the distance between the upper and the lower band
// as a percentage of the middle band. The band study computes the three
// bands; this one keeps them on hidden lines (1 upper, 2 lower, 4 middle)
// for its live steps and shows the width on line 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "studies/indicators/study_boll.h"

class CStudyBBW : public CStudyBOLL {
 public:
  // Made empty for a chart file to fill.
  CStudyBBW();
  CStudyBBW(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int32_t method, double factor,
            int32_t shift, int32_t priceField);

  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11650; }
  void SetStudyData() override;

  // The width of one bar's bands; false where the middle is 0, which has
  // no width (that bar gets no point).
  static bool Width(double upper, double lower, double middle, double& width);

 private:
  void InitWidth();
  // The bands over the series (and `next`, the bar about to be appended),
  // then the width line from them.
  void Compute(const CPriceBar* next);
  // Swaps the middle band and the width line between lines 0 and 4, so the
  // band steps find the middle where they keep it.
  void SwapMiddle();
  // The newest band point's width onto the width line: replaced when the
  // line already ends at that bar, appended otherwise.
  void PutNewestWidth();

  // The band computation's state before the newest bar's step, taken by
  // the live step, so that a change of the newest bar repeats that step
  // from it and gives the full computation's values to the bit.
  struct BandState {
    double sum = 0.0, weighted = 0.0, anchor = 0.0, devSum = 0.0, devSquares = 0.0;
    double emaLast = 0.0, emaPrev = 0.0;
    int32_t lastBar = -1;
    std::vector<double> window;
  };
  void SaveState();
  void RestoreState();
  BandState m_before;
  bool m_haveBefore = false;
};
