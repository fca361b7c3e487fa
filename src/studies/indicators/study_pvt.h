// The Price And Volume Trend: the running sum of each bar's relative price
// change times its volume.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "studies/indicators/study_flow_common.h"

class CStudyPVT : public CStudyPriceVolume {
 public:
  CStudyPVT();
  CStudyPVT(CChart* chart, CPriceSeries* series, int16_t seriesIndex);

  std::string GetTitle() const override { return "PVT"; }
  int GetNameId() const override { return 11588; }

  // For the study factory: a study with the built-in parameters (the page's
  // price goes in by ApplyNew).
  static std::unique_ptr<CStudy> MakeNew(CChart* chart, CPriceSeries* series, int kind);

 protected:
  double StartValue() const override { return 0.0; }
  bool NextValue(size_t at, double& trend) const override;

 private:
  void Init();
};
