// The Vertical Horizontal Filter: the price range of the last n bars over
// the sum of their absolute bar-to-bar changes.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_sma.h"

struct CNewStudyParamVars;

class CStudyVHF : public CStudySMA {
 public:
  CStudyVHF();
  CStudyVHF(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void Serialize(CArchive& ar) override;
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  int GetNameId() const override { return 11591; }

  // For the study factory: a study with the built-in parameters, and the
  // new-study page's values into one (kept inside the study's limits).
  static std::unique_ptr<CStudy> MakeNew(CChart* chart, CPriceSeries* series, int kind);
  static void ApplyNew(CStudy& study, const CNewStudyParamVars& vars);
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  static constexpr uint16_t kPeriodLow = 2;
  static constexpr uint16_t kPeriodHigh = 10000;
  static constexpr uint16_t kBuiltInPeriod = 28;

 private:
  struct State {
    double changeSum = 0.0;
    // Changes in the window that are not 0: with none the sum is exactly 0.
    int32_t moving = 0;
    size_t points = 0;
  };
  void Compute(const CPriceBar* next);
  void Step(int32_t i);
  // The bars of the highest and lowest price of the window, each the newest
  // of a falling (rising) run, so the front is the extreme.
  void PushExtremes(int32_t i);

  std::vector<double> m_prices;
  std::deque<int32_t> m_highest;
  std::deque<int32_t> m_lowest;
  State m_state;
  State m_before;
  bool m_live = false;
  int32_t m_sheetPrice = -1;
};
