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
  bool NextValue(const Bar& bar, double& trend) const override { return Next(bar, trend); }
  int32_t StepBars(const double* prices, const double* volumes, int32_t from, int32_t last, double& value,
                   double* out) const override {
    return StepBarsWith(prices, volumes, from, last, value, out, &CStudyPVT::Next);
  }
  static bool Next(const Bar& bar, double& trend) {
    // A previous price of 0 gives no relative change: no point, and the
    // trend goes on unchanged.
    if (bar.previousPrice == 0.0) return false;
    trend = trend + (bar.price - bar.previousPrice) / bar.previousPrice * bar.volume;
    return true;
  }

 private:
  void Init();
};
