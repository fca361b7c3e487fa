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
  struct State {
    double sum = 0.0;
  };
  void Compute(const CPriceBar* next);
  void Step(int32_t i);

  std::vector<double> m_closes;
  CLiveSteps<State> m_steps;
};
