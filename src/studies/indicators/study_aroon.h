// The Aroon study: for the last n bars, how recently the highest high
// (Aroon Up) and the lowest low (Aroon Down) occurred, each in percent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/position_queue.h"
#include "studies/indicators/study_oneperiod.h"

class CPriceBar;
class CPriceSeries;

class CStudyAO : public CStudyPeriodForm {
 public:
  static constexpr uint16_t kDefaultPeriod = 25;

  CStudyAO();
  CStudyAO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n);

  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11655; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // Aroon Up or Down of the extreme found `position` bars before the
  // newest of a window of n bars.
  static double Percent(int32_t n, int32_t position) { return static_cast<double>(n - position) / n * 100; }
  // A full computation takes windows up to this long by blocks of their
  // length, longer ones through queues of their candidate extremes.
  static constexpr int32_t kBlockPeriod = 64;

 private:
  void Init(uint16_t n);
  // The period when it can be computed (2 to 1000), else 0.
  uint16_t ValidPeriod() const;
  double m_scratchFactor = 0.0;
  // The full computation's queues of the window's candidate extremes
  // (windows longer than kBlockPeriod), kept so that it allocates nothing
  // once their size is reached.
  std::vector<double> m_percents;
  CPositionQueue m_upQueue;
  CPositionQueue m_downQueue;
};
