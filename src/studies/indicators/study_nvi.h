// The Negative and Positive Volume Index, one class told apart by its kind:
// an index from 1000 that follows the relative price change only on bars
// whose volume fell (negative) or rose (positive).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"

// The price these volume studies read: 0 open, 1 high, 2 low, any other
// field the close.
double VolumeStudyPrice(const CPriceBar& bar, int32_t field);

struct CNewStudyParamVars;

class CStudyNVI : public CStudy {
 public:
  enum Kind : int16_t { kNegative = 0, kPositive = 1 };

  explicit CStudyNVI(int16_t kind = kNegative);
  CStudyNVI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, int16_t kind);

  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  int GetNameId() const override { return m_kind == kPositive ? 11587 : 11586; }

  // For the study factory: each kind with its built-in parameters, empty
  // for a chart file, and the new-study page's price into a study.
  static std::unique_ptr<CStudy> MakeNegative(CChart* chart, CPriceSeries* series, int kind);
  static std::unique_ptr<CStudy> MakePositive(CChart* chart, CPriceSeries* series, int kind);
  static std::unique_ptr<CStudy> EmptyNegative();
  static std::unique_ptr<CStudy> EmptyPositive();
  static void ApplyNew(CStudy& study, const CNewStudyParamVars& vars);
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  void LoadDefaultStyles() override;
  void SaveDefaultStyles() override;

  int16_t GetKind() const { return m_kind; }
  static constexpr double kStartIndex = 1000.0;

 private:
  struct State {
    double index = kStartIndex;
    size_t points = 0;
  };
  void Init(int16_t kind);
  void Compute(const CPriceBar* next);
  void Step(int32_t i);

  int16_t m_kind = kNegative;
  std::vector<double> m_prices;
  std::vector<double> m_volumes;
  State m_state;
  State m_before;
  bool m_live = false;
  int32_t m_sheetPrice = -1;
};
