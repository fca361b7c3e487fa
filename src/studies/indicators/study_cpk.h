// Coppock indicator: a weighted moving average of the sum of two rates of
// change of the close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CPriceBar;
class CPriceSeries;

class CStudyCPK : public CStudy {
 public:
  static constexpr uint16_t kDefaultSpanA = 14;
  static constexpr uint16_t kDefaultSpanB = 11;
  static constexpr uint16_t kDefaultAverage = 10;
  static constexpr uint16_t kMinPeriod = 2;
  static constexpr uint16_t kMaxPeriod = 10000;
  // A base close at or below this gives no rate of change.
  static constexpr double kMinBaseClose = 0.00001;

  CStudyCPK();
  CStudyCPK(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t a, uint16_t b, uint16_t w);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  uint16_t GetPeriod(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11654; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  void SetPeriods(uint16_t a, uint16_t b, uint16_t w);

 private:
  void Init(uint16_t a, uint16_t b, uint16_t w);
  // Line 0 over the series and, when given, the bar about to be appended.
  void Compute(const CPriceBar* next);

  // The sums of the window of w bars ending at a bar: plain, weighted
  // 1..w from the oldest, and how many bars of it lack a sum.
  struct State {
    double plain = 0.0, weighted = 0.0;
    int32_t missing = 0;
    int32_t bar = -1;
  };
  // The window's step to bar t and its point, false when the window misses
  // a sum (no point); `sumAt(k, value)` gives the sum of the two rates
  // ending at bar k (false when one is missing). The full computation and
  // the live steps share it, so they agree to the bit.
  template <class SumAt>
  bool Step(State& st, int32_t t, SumAt sumAt, double& point);
  // The sum of the rates ending at bar k of the series, or of `next` (the
  // bar about to be appended) at k = the bar count.
  bool SeriesSumAt(int32_t k, const CPriceBar* next, double& value) const;

  // The state after the newest bar and before it; valid once line 0 is
  // computed.
  State m_newest;
  State m_before;
  bool m_live = false;
  // A full computation's buffers, kept so that it allocates nothing once
  // their size is reached: the closes when a bar about to be appended
  // follows the series' own, and the sums of the rates with whether each
  // has both.
  std::vector<double> m_closeScratch;
  std::vector<double> m_rateSums;
  std::vector<uint8_t> m_rateOk;
};
