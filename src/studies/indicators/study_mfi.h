// The Money Flow Index: the share, in percent, of the volume-weighted
// typical-price flow of the last n bars that came on rising bars.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_flow_common.h"

class CStudyMFI : public CStudyOnePeriod {
 public:
  CStudyMFI();
  CStudyMFI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  int GetNameId() const override { return 11585; }

  // For the study factory: a study with the built-in parameters (the page's
  // period goes in by ApplyNew).
  static std::unique_ptr<CStudy> MakeNew(CChart* chart, CPriceSeries* series, int kind);

  static constexpr uint16_t kBuiltInPeriod = 14;

 private:
  struct State {
    double positive = 0.0;
    double negative = 0.0;
    // Flows in each sum: a sum whose flows have all left is exactly 0.
    int32_t positiveCount = 0;
    int32_t negativeCount = 0;
  };
  void Compute(const CPriceBar* next);
  // Bar i stepped and its point appended (from bar n on).
  void Step(int32_t i);
  // Bar i stepped: the sums move on and, from bar n on, its index comes
  // back (else 0).
  double Advance(int32_t i);
  void SetBar(size_t i, const CPriceBar& bar);

  std::vector<double> m_typical;
  std::vector<double> m_flows;
  // Each bar's signed flow: + on a rising typical price, - on a falling one.
  std::vector<double> m_signed;
  CLiveSteps<State> m_steps;
};
