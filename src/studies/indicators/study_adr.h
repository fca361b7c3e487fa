// Average Daily Range: two bands around each bar's midpoint, half the
// average high-low range of the n bars before it above and below.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_oneperiod.h"

class CPriceBar;
class CPriceSeries;

class CStudyADR : public CStudyPeriodForm {
 public:
  static constexpr uint16_t kDefaultPeriod = 5;

  CStudyADR();
  CStudyADR(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n);

  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11657; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

 private:
  void Init(uint16_t n);
  // The period when it can be computed (1 to 1000) on a priced series,
  // else 0.
  uint16_t ValidPeriod() const;
  // The lines over the series and, when given, the bar about to be
  // appended to it.
  void Compute(const CPriceBar* next);
  // The bands of one bar with the mean range d.
  void PutPoints(int32_t position, double high, double low, double d);

  double m_scratchFactor = 0.0;
  // The mean range the newest bar's bands use, and the one the next bar's
  // will use, as the running average of the full computation leaves them
  // (valid once the series holds more than n bars).
  double m_dNewest = 0.0;
  double m_dNext = 0.0;
  bool m_haveRange = false;
  // The highs and lows of a full computation whose bar about to be
  // appended follows the series' own, kept so that it allocates nothing
  // once its size is reached.
  std::vector<double> m_highScratch;
  std::vector<double> m_lowScratch;
};
