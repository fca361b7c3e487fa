// Oscillator: the close as a percentage of the simple moving average of the
// last n closes, its own included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CStudyOSC : public CStudy {
 public:
  CStudyOSC();
  CStudyOSC(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  uint16_t GetPeriod(int) const override { return m_period; }
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11603; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // Kept within what the page admits.
  void SetPeriod(uint16_t period);

  static constexpr int32_t kPeriodLow = 1;
  static constexpr int32_t kPeriodHigh = 30000;
  static constexpr uint16_t kDefaultPeriod = 12;

 private:
  void Init();
  void ComputeLines(const CPriceBar* next);
  // Whether a window sum can be divided by: closes that add up to (nearly)
  // nothing give no point rather than an infinite one.
  static bool CanDivide(double sum);

  uint16_t m_period = 0;
  // The running sum of the last n closes; the sum before the newest close
  // was added and the close the newest step dropped, so a changed newest
  // bar is taken in with the very operations a full computation would run.
  // The closes that leave the sum are read again from the series.
  double m_sum = 0.0;
  double m_sumBefore = 0.0;
  double m_dropped = 0.0;
  // Bars taken in by the last full computation and the live steps since.
  int32_t m_barsSeen = 0;
  // The closes and the bar about to be appended, for a full computation
  // that is given one; kept, so it allocates nothing once its size is
  // reached.
  std::vector<double> m_closeScratch;
};
