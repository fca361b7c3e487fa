// The Standard Deviation of the input price over n bars (divisor n) times a
// whole-number multiplier.
#pragma once

#include <cmath>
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
  // The window's deviations from an anchor price and their squares are
  // summed as it slides; every n bars they are summed afresh about the
  // newest price, so they stay small and rounding cannot build up.
  struct State {
    double anchor = 0.0;
    double devSum = 0.0;
    double devSquares = 0.0;
    // Equal prices in a row up to the newest: a window of them deviates 0.
    int32_t flatRun = 0;
    // Slides since the sums were last taken afresh.
    int32_t slid = 0;
  };
  void Compute(const CPriceBar* next);
  // Bar i's step on the prices of bars 0 to i: the window's variance from
  // bar n - 1 on (0 for a flat window), else a negative number.
  template <class Prices>
  double Step(State& s, int32_t i, const Prices& p) const;
  void LiveStep(int32_t i, const CLivePrices& prices);
  // The point of a variance.
  double Deviation(double variance) const { return (variance > 0.0 ? std::sqrt(variance) : 0.0) * m_param1; }

  std::vector<double> m_priceScratch;
  size_t m_stepped = 0;
  CLiveSteps<State> m_steps;
  int32_t m_sheetPrice = -1;
};
