// BIAS and its two longer kinds, told apart by the second period: BIAS (0)
// is the deviation of the close from its n-bar simple average in percent;
// 3-6BIAS (6) and 6-12BIAS (12) are the difference of two simple averages
// of the close times 100.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_flow_common.h"
#include "studies/indicators/study_sma.h"

struct CNewStudyParamVars;

class CStudyBIAS : public CStudySMA {
 public:
  CStudyBIAS();
  CStudyBIAS(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t period2);

  void Serialize(CArchive& ar) override;
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  int GetNameId() const override;

  // For the study factory: a study with the built-in parameters, and the
  // new-study page's values into one (kept inside the study's limits).
  static std::unique_ptr<CStudy> MakeNew(CChart* chart, CPriceSeries* series, int kind);
  static void ApplyNew(CStudy& study, const CNewStudyParamVars& vars);
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  bool Properties() override;
  void LoadDefaultStyles() override;
  void SaveDefaultStyles() override;

  static constexpr uint16_t kPeriodLow = 1;
  static constexpr uint16_t kPeriodHigh = 30000;
  static constexpr uint16_t kBuiltInPeriod = 10;

 private:
  struct State {
    double sum1 = 0.0;
    double sum2 = 0.0;
  };
  // The style entry of the kind: 0 BIAS, 1 3-6BIAS, 2 6-12BIAS, 3 none.
  int StyleVariant() const;
  void ClampPeriods();
  void Compute(const CPriceBar* next);
  void Step(int32_t i);

  std::vector<double> m_closes;
  CLiveSteps<State> m_steps;
};
