// The Mass Index: the sum of the last n ratios of a single and a double
// exponential smoothing (period 9) of the bar range, high less low.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_flow_common.h"

class CStudyMI : public CStudyOnePeriod {
 public:
  CStudyMI();
  CStudyMI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  std::string GetTitle() const override;
  int GetNameId() const override { return 11584; }

  // For the study factory: a study with the built-in parameters (the page's
  // period goes in by ApplyNew).
  static std::unique_ptr<CStudy> MakeNew(CChart* chart, CPriceSeries* series, int kind);

  static constexpr uint16_t kBuiltInPeriod = 14;
  // Bars before the first ratio: the double smoothing starts at bar 8.
  static constexpr int32_t kFirstRatioBar = 16;

 private:
  struct State {
    double e1 = 0.0;
    double e2 = 0.0;
    double sum = 0.0;
    // Ratios in the window whose double smoothing was 0 (no ratio).
    int32_t undefined = 0;
    // Where the next bar's ratio goes in the ring.
    size_t at = 0;
  };
  void Compute(const CPriceBar* next);
  // Bar i's step on the highs and lows of bars 0 to i; its point, if any,
  // put on `line`.
  template <class Column, class Line>
  void Step(State& s, int32_t i, const Column& high, const Column& low, Line& line);
  void LiveStep(int32_t i, const CPriceBar* next);

  // The ratios of the newest n + 1 bars from kFirstRatioBar on, a ring;
  // NaN where there is none. The one n bars back leaves the window and the
  // newest can be stepped again without losing it.
  std::vector<double> m_ratios;
  size_t m_stepped = 0;
  CLiveSteps<State> m_steps;
};
