// The Standard Deviation of the input price over n bars (divisor n) times a
// whole-number multiplier.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_flow_common.h"
#include "studies/indicators/study_sma.h"

struct CNewStudyParamVars;

class CStudySD : public CStudySMA {
 public:
  CStudySD();
  CStudySD(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int32_t multiplier);

  void Serialize(CArchive& ar) override;
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  int GetNameId() const override { return 11590; }

  // For the study factory: a study with the built-in parameters, and the
  // new-study page's values into one (kept inside the study's limits).
  static std::unique_ptr<CStudy> MakeNew(CChart* chart, CPriceSeries* series, int kind);
  static void ApplyNew(CStudy& study, const CNewStudyParamVars& vars);
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  // The multiplier, for any index.
  uint16_t GetPeriod2(int index) const override;

  // Kept in parameter word 1, so the chart file keeps it.
  int32_t GetDeviation() const { return m_param1; }
  void SetDeviation(int32_t multiplier) { m_param1 = multiplier; }

  static constexpr uint16_t kPeriodLow = 1;
  static constexpr uint16_t kPeriodHigh = 30000;
  static constexpr uint16_t kBuiltInPeriod = 5;

 private:
  struct State {
    double sum = 0.0;
    // The sum of squared deviations from the mean over the window.
    double squares = 0.0;
    // Equal prices in a row up to the newest: a window of them deviates 0.
    int32_t flatRun = 0;
    // Slides since the squares were last summed afresh.
    int32_t slid = 0;
  };
  void Compute(const CPriceBar* next);
  void Step(int32_t i);
  double ExactSquares(int32_t last, double mean) const;

  std::vector<double> m_prices;
  CLiveSteps<State> m_steps;
  int32_t m_sheetPrice = -1;
};
