// Psychology: the share of the last n closes that rose above the close
// before them, in percent.
#pragma once

#include <cstdint>
#include <string>

#include "studies/indicators/study_sma.h"

class CPriceBar;
class CPriceSeries;

class CStudyPSY : public CStudySMA {
 public:
  static constexpr uint16_t kDefaultPeriod = 12;

  // Made empty for a chart file to fill.
  CStudyPSY();
  CStudyPSY(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void UpdateLastBar() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void SetStudyData() override;
  std::string GetTitle() const override;
  int GetNameId() const override { return 11574; }

  // The rising closes among the window's flags.
  double GetRiseCount() const { return m_rises; }

 private:
  void InitPSY();
  // The line over the series and, when given, the bar about to be appended
  // to it.
  void Compute(const CPriceBar* next);

  double m_rises = 0.0;      // sum of the window's flags
  double m_prevClose = 0.0;  // the close the newest bar is compared with
};
