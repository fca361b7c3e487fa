// Volatility: the rate of change, over d bars, of an exponential average
// of the high-low range taken over m bars.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "studies/framework/study.h"

class CStudyVolatility : public CStudy {
 public:
  CStudyVolatility();
  CStudyVolatility(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t m, int32_t d);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  uint16_t GetPeriod(int index) const override;
  uint16_t GetPeriod2(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11600; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // Both periods are kept within what the page admits; the smoothing
  // constant and the window length follow them.
  void SetPeriods(uint16_t m, int32_t d);
  uint16_t GetSmoothing() const { return m_smoothing; }
  int32_t GetDistance() const { return m_distance; }
  double GetAlpha() const { return m_alpha; }
  int32_t GetWindowLength() const { return m_windowLength; }

  static constexpr int32_t kPeriodLow = 1;
  static constexpr int32_t kPeriodHigh = 10000;
  static constexpr uint16_t kDefaultPeriod = 10;

 private:
  void Init();
  void ComputeLines(const CPriceBar* next);
  // The percentage change of the newest smoothed range against the one d
  // bars before it; 0 where that one is (nearly) 0.
  double RateOfChange() const;

  uint16_t m_smoothing = 0;    // m
  int32_t m_distance = 0;      // d
  double m_alpha = 0.0;        // 2 / (m + 1)
  int32_t m_windowLength = 0;  // m + d
  // The smoothed ranges of the newest m + d bars, oldest first.
  std::deque<double> m_ranges;
  // The smoothed range of every bar in a full computation, kept so a
  // computation allocates nothing once its size is reached.
  CStudyValueArray::Doubles m_smoothed;
};
