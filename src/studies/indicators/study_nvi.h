// The Negative and Positive Volume Index, one class told apart by its kind:
// an index from 1000 that follows the relative price change only on bars
// whose volume fell (negative) or rose (positive).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "studies/indicators/study_flow_common.h"

class CStudyNVI : public CStudyPriceVolume {
 public:
  enum Kind : int16_t { kNegative = 0, kPositive = 1 };

  explicit CStudyNVI(int16_t kind = kNegative);
  CStudyNVI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, int16_t kind);

  std::string GetTitle() const override;
  int GetNameId() const override { return m_kind == kPositive ? 11587 : 11586; }

  // For the study factory: each kind with its built-in parameters, empty
  // for a chart file (the page's price goes in by ApplyNew).
  static std::unique_ptr<CStudy> MakeNegative(CChart* chart, CPriceSeries* series, int kind);
  static std::unique_ptr<CStudy> MakePositive(CChart* chart, CPriceSeries* series, int kind);
  static std::unique_ptr<CStudy> EmptyNegative();
  static std::unique_ptr<CStudy> EmptyPositive();

  int16_t GetKind() const { return m_kind; }
  static constexpr double kStartIndex = 1000.0;

 protected:
  double StartValue() const override { return kStartIndex; }
  bool NextValue(size_t at, double& index) const override;

 private:
  void Init(int16_t kind);

  int16_t m_kind = kNegative;
};
