// The Price And Volume Trend: the running sum of each bar's relative price
// change times its volume.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"

struct CNewStudyParamVars;

class CStudyPVT : public CStudy {
 public:
  CStudyPVT();
  CStudyPVT(CChart* chart, CPriceSeries* series, int16_t seriesIndex);

  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "PVT"; }
  int GetNameId() const override { return 11588; }

  // For the study factory: a study with the built-in parameters, and the
  // new-study page's values into one (kept inside the study's limits).
  static std::unique_ptr<CStudy> MakeNew(CChart* chart, CPriceSeries* series, int kind);
  static void ApplyNew(CStudy& study, const CNewStudyParamVars& vars);
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  void LoadDefaultStyles() override;
  void SaveDefaultStyles() override;

 private:
  struct State {
    double trend = 0.0;
    size_t points = 0;
  };
  void Init();
  void Compute(const CPriceBar* next);
  void Step(int32_t i);

  std::vector<double> m_prices;
  std::vector<double> m_volumes;
  State m_state;
  State m_before;
  bool m_live = false;
  int32_t m_sheetPrice = -1;
};
