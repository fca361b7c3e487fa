// Chande Momentum Oscillator: the balance of the up and down moves of the
// last n bars, in percent of all their movement, with reference lines at
// 50, 0 and -50. Its window of moves also drives VIDYA.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"
#include "studies/indicators/study_common.h"

class CPriceBar;
class CPriceSeries;

// The up and down movement of a window of one-bar moves, with how many
// moves of each kind it holds, so that a window left without moves of a
// kind sums to exactly 0.
struct CMoveSums {
  double up = 0.0;
  double down = 0.0;
  int32_t ups = 0;
  int32_t downs = 0;
};

// The sums of the n moves P(j) - P(j-1), j = end-n+1 .. end, from those of
// the window a bar before. A move of 0 counts as an up move of 0. The
// window is summed afresh, oldest move first, whenever it starts at a
// multiple of n (and when `fresh` is set), else slid by one move, so
// rounding never builds up and every caller that steps the same bars gets
// the same sums to the bit. `priceAt(j)` gives P(j).
template <class PriceAt>
CMoveSums SlideMovesAt(const CMoveSums& before, int32_t end, int32_t n, bool afresh, PriceAt priceAt) {
  // Up or down is chosen without a branch: the moves of prices come in no
  // order a branch could foresee. A sum moved by 0 stays exact.
  const auto add = [](CMoveSums& s, double move, int sign) {
    const bool up = move >= 0.0;
    s.up += KeepIf(up, sign * move);
    s.ups += up ? sign : 0;
    s.down -= KeepIf(!up, sign * move);
    s.downs += up ? 0 : sign;
  };
  const int32_t start = end - n + 1;
  CMoveSums sums;
  if (afresh) {
    for (int32_t j = start; j <= end; ++j) add(sums, priceAt(j) - priceAt(j - 1), 1);
    return sums;
  }
  sums = before;
  add(sums, priceAt(start - 1) - priceAt(start - 2), -1);
  add(sums, priceAt(end) - priceAt(end - 1), 1);
  if (sums.ups == 0) sums.up = 0.0;
  if (sums.downs == 0) sums.down = 0.0;
  return sums;
}
template <class PriceAt>
CMoveSums SlideMoves(const CMoveSums& before, int32_t end, int32_t n, bool fresh, PriceAt priceAt) {
  return SlideMovesAt(before, end, n, fresh || (end - n + 1) % n == 0, priceAt);
}

class CStudyCMO : public CStudy {
 public:
  CStudyCMO();
  CStudyCMO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  uint16_t GetPeriod(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11643; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  void SetPeriod(uint16_t period) { m_periods[0] = period; }

  // 0 open, 1 high, 2 low, anything else the close.
  static double InputPrice(const CPriceBar& bar, int32_t field);

  static constexpr uint16_t kDefaultPeriod = 20;
  static constexpr uint16_t kMaxPeriod = 10000;

 private:
  // n when it can be computed (2 to 10000), else 0.
  uint16_t ValidPeriod() const;
  // The oscillator of the window ending at the newest price.
  void StepNewest(bool replace);

  // The newest prices, from bar m_priceBase on.
  std::vector<double> m_prices;
  int32_t m_priceBase = 0;
  CMoveSums m_before;
  CMoveSums m_last;
  // The price array follows the series bar for bar.
  bool m_ready = false;
  int32_t m_sheetPrice = 3;
};
