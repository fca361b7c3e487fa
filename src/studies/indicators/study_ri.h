// Range Indicator: a stochastic of the ratio between each bar's true range
// and its close-to-close advance, smoothed exponentially.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"
#include "studies/indicators/position_queue.h"

class CStudyRI : public CStudy {
 public:
  CStudyRI();
  CStudyRI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n, uint16_t m);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "RI"; }
  void FillDefaultParams(CStudyParamData& page) override;
  uint16_t GetPeriod(int index) const override { return index == 1 ? m_n : index == 2 ? m_m : 5; }
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11637; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // Both kept within what the page admits.
  void SetPeriods(uint16_t n, uint16_t m);

  // True range over the advance when the bar closed higher, else the true
  // range alone.
  static double Ratio(double high, double low, double close, double previousClose);
  // The stochastic of the newest of `count` ratios ending at `newest`.
  static double Raw(double newest, double max, double min);

  static constexpr int32_t kPeriodLow = 2;
  static constexpr int32_t kPeriodHigh = 10000;

 private:
  void Init();
  // The line over the series and, when given, the bar about to be appended.
  void Compute(const CPriceBar* next);
  // The raw value of the newest ratio, over the last n ratios.
  double NewestRaw() const;
  double Alpha() const { return 2.0 / (m_m + 1); }

  uint16_t m_n = 3;
  uint16_t m_m = 3;
  // The raw stochastic values (the ratios are in the input window).
  // Left unwritten as it grows: a full computation writes each value next.
  CStudyValueArray::Doubles m_raw;
  // The smoothed value after the newest raw value and before it.
  double m_smooth = 0.0;
  double m_smoothBefore = 0.0;
  // The slots of the queues that follow the window's extremes in a full
  // computation; kept, so it allocates nothing once they are sized.
  CPositionQueue m_highs;
  CPositionQueue m_lows;
};
