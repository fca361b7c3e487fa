// Herrick Payoff Index: a smoothed money flow from the change of the
// median price, the volume and the change of open interest, for daily and
// longer bars of instruments that carry open interest.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "studies/framework/study.h"

class CStudyHPI : public CStudy {
 public:
  // The recursion's state after a bar.
  struct State {
    double index = 0.0;     // K
    double interest = 0.0;  // previous open interest
    double median = 0.0;    // previous median price
  };

  CStudyHPI();
  CStudyHPI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, int32_t oneCentMove, int32_t smoothing);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "HPI"; }
  void FillDefaultParams(CStudyParamData& page) override;
  uint16_t GetPeriod(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11627; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  void SetParameters(int32_t oneCentMove, int32_t smoothing) {
    m_oneCentMove = oneCentMove;
    m_smoothing = smoothing;
  }
  int32_t GetOneCentMove() const { return m_oneCentMove; }
  int32_t GetSmoothing() const { return m_smoothing; }
  const State& GetState() const { return m_state; }

  // One step of the recursion for a bar of open interest `interest` and
  // median price `median`; false (and `state` unchanged) for a bar
  // without open interest.
  static bool Step(State& state, double interest, double median, double volume, int32_t oneCentMove, int32_t smoothing);

  static constexpr int32_t kDefaultOneCentMove = 100;
  static constexpr int32_t kDefaultSmoothing = 10;

 private:
  void Init();
  // The line over the series and, when given, the bar about to be appended.
  void Compute(const CPriceBar* next);

  int32_t m_oneCentMove = kDefaultOneCentMove;
  int32_t m_smoothing = kDefaultSmoothing;
  State m_state;
  // The state before the newest bar and whether that bar has a point: a
  // change of the newest bar is stepped again from there.
  State m_stateBefore;
  bool m_newestHasPoint = false;
  bool m_computed = false;
};
