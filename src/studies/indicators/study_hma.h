// Hull Moving Average: a weighted average, over about the square root of
// the period, of twice the half-period weighted average less the
// full-period one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "studies/indicators/study_sma.h"

class CStudyHMA : public CStudySMA {
 public:
  CStudyHMA();
  CStudyHMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11649; }
  void SetStudyData() override;

  static constexpr uint16_t kDefaultPeriod = 16;
  static constexpr uint16_t kMaxPeriod = 30000;
  // The half period h and the final period s of a period n.
  static uint16_t HalfPeriod(uint16_t n);
  static uint16_t RootPeriod(uint16_t n);

 private:
  // n when it can be computed (1 to 30000), else 0.
  uint16_t ValidPeriod() const;
  // A live bar at `bar` through the three passes, its prices those of the
  // series and `next` (null when the newest bar of the series changed in
  // place: its points are then replaced).
  void LiveStep(int32_t bar, const CPriceBar* next);

  // The differences 2 x half - full of the newest bars, up to the final
  // period of them, oldest first, and the bar of the newest.
  std::vector<double> m_differences;
  int32_t m_differenceBar = -1;
  // The differences of a full computation.
  std::vector<double> m_differenceScratch;
  // Whether the computation ran with a period it can use; live steps
  // follow it.
  bool m_ready = false;
};
