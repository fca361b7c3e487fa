// The Detrended Price Oscillator: the close less the simple moving average
// of the closes half a period later, drawn at the bar whose close it uses.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_flow_common.h"

class CStudyDPO : public CStudyOnePeriod {
 public:
  CStudyDPO();
  CStudyDPO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  int GetNameId() const override { return 11583; }

  // For the study factory: a study with the built-in parameters (the page's
  // period goes in by ApplyNew).
  static std::unique_ptr<CStudy> MakeNew(CChart* chart, CPriceSeries* series, int kind);

  static constexpr uint16_t kBuiltInPeriod = 20;

 private:
  // What one bar's step changes, kept so the newest bar can be stepped
  // again when it changes in place.
  // The window's sum moves by the price entering less the one leaving and
  // is taken afresh every kRestartBars bars, so rounding cannot build up.
  struct State {
    double sum = 0.0;
    // Slides since the sum was last taken afresh.
    int32_t slid = 0;
  };
  static constexpr int32_t kRestartBars = 1024;
  void Compute(const CPriceBar* next);
  // Bar i's step on the closes of bars 0 to i; from bar n on, the point
  // of bar i - n / 2 - 1.
  template <class Closes>
  double Step(State& s, int32_t i, const Closes& c) const;
  void LiveStep(int32_t i, const CLiveColumn& closes);

  std::vector<double> m_closeScratch;
  size_t m_stepped = 0;
  CLiveSteps<State> m_steps;
};
