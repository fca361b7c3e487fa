// Percentage Price Oscillator: the difference of a short and a long
// exponential average of the close as a percentage of the long one, with
// an exponential signal line of it and their difference as a histogram.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CPriceBar;
class CPriceSeries;

class CStudyPPO : public CStudy {
 public:
  static constexpr uint16_t kDefaultShort = 12;
  static constexpr uint16_t kDefaultLong = 26;
  static constexpr uint16_t kDefaultSignal = 9;
  static constexpr uint16_t kMaxPeriod = 10000;

  CStudyPPO();
  CStudyPPO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  uint16_t GetPeriod(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11651; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  void SetPeriods(uint16_t p1, uint16_t p2, uint16_t p3);

 private:
  void Init(uint16_t p1, uint16_t p2, uint16_t p3);
  // The three lines over the series and, when given, the bar about to be
  // appended to it.
  void Compute(const CPriceBar* next);

  // The averages after a bar, and how many oscillator values there are.
  struct State {
    double e1 = 0.0, e2 = 0.0, signal = 0.0;
    int32_t values = 0;
    int32_t bar = -1;
  };
  // One bar's step of the three averages and its points; the full
  // computation and the live steps share it, so they agree to the bit.
  void Step(State& st, int32_t t, double close);

  // The state after the newest bar and before it (its live steps repeat
  // the newest bar's step from there); valid once the lines are computed.
  State m_newest;
  State m_before;
  bool m_live = false;
  // The closes and the bar about to be appended, for a full computation
  // that is given one; kept, so it allocates nothing once its size is
  // reached.
  std::vector<double> m_closeScratch;
};
