// Inverse: the reciprocal of the close.
#pragma once

#include <cstdint>
#include <string>

#include "studies/framework/study.h"

class CPriceBar;
class CPriceSeries;

class CStudyINV : public CStudy {
 public:
  CStudyINV();
  CStudyINV(CChart* chart, CPriceSeries* series, int16_t seriesIndex);

  void UpdateLastBar() override;
  std::string GetTitle() const override { return "INV"; }
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11619; }
  void SetStudyData() override;

  // 1 / close, or 1000 for a close within 0.00001 of 0.
  static double InverseOf(double close);

 private:
  // The full computation over the series and, when given, the bar about to
  // be appended to it.
  void Compute(const CPriceBar* next);
};
