// Butterfly: the own series' close less twice the close of compare series
// 1 plus the close of compare series 2, bars paired by position.
#pragma once

#include <cstdint>
#include <string>

#include "studies/framework/study.h"

class CStudyBTF : public CStudy {
 public:
  CStudyBTF();
  CStudyBTF(CChart* chart, CPriceSeries* series, int16_t seriesIndex);

  std::string GetTitle() const override { return "Butterfly"; }
  int GetNameId() const override { return 11623; }
  // The slot of the per-type default alert text.
  int GetMinderTypeIndex() const { return 57; }
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;

  // The butterfly of three paired closes.
  static double Value(double close0, double close1, double close2) { return close0 - 2 * close1 + close2; }

 private:
  void Init();
  // Compare series 1 and 2 of the view; false when either is missing or
  // has no bars.
  bool GetLegs(const CPriceSeries*& leg1, const CPriceSeries*& leg2) const;
};
