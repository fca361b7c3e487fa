// Williams's Accumulation/Distribution: the running total of how far each
// close moved beyond the previous close's side of the true range.
#pragma once

#include <cstdint>
#include <string>

#include "studies/framework/study.h"

class CStudyWAD : public CStudy {
 public:
  CStudyWAD();
  CStudyWAD(CChart* chart, CPriceSeries* series, int16_t seriesIndex);

  void UpdateLastBar() override;
  std::string GetTitle() const override { return "WAD"; }
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11602; }
  void SetStudyData() override;

  // The step of a bar closing at `close` after a bar that closed at
  // `previousClose`; changes within 1e-10 count as none.
  static double Step(double close, double high, double low, double previousClose);

 private:
  void Init();
  void ComputeLines(const CPriceBar* next);
};
