// The Zig Zag: one line through the confirmed turning points of the price,
// joined by straight legs, ending in a provisional leg through the extreme
// not yet confirmed and on to the newest bar. A turning point is confirmed
// once the price has moved back from it by the reversal amount, in percent
// or in price points.
#pragma once

#include <cstdint>
#include <vector>

#include "studies/indicators/study_sma.h"

class CStudyZZ : public CStudySMA {
 public:
  static constexpr double kDefaultAmount = 5.0;
  static constexpr double kMinAmount = 0.00001;
  static constexpr double kMaxAmount = 9000000.0;

  // A turning point: its price, its bar and the direction of the leg that
  // starts there (1 up, 0 down, -1 undecided).
  struct Pivot {
    double price = -1.0;
    int32_t bar = -1;
    int32_t direction = -1;
  };

  CStudyZZ();
  CStudyZZ(CChart* chart, CPriceSeries* series, int16_t seriesIndex, double amount, int32_t mode);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "ZZ"; }
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  uint16_t GetPeriod2(int index) const override;
  double GetDoubleParam(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11620; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // Without a page: the built-in amount, percent mode and the close.
  void FillDefaults();
  int32_t GetMode() const { return m_mode; }
  double GetAmount() const { return m_amount; }
  // Amounts outside 0.00001-9000000 (or not a number) are put inside.
  void SetAmount(double amount);
  void SetMode(int32_t mode) { m_mode = mode; }
  const Pivot& GetPivotState() const { return m_pivot; }

 private:
  // The bars the search reads, oldest first: the series' bars and, during
  // a live step, the new bar after them.
  // Only the bars from `first` on are read: a live step starts at the
  // newest pivot, a full computation at bar 0.
  struct Bars {
    int32_t first = 0;
    int32_t count = 0;  // bars in all, the new bar included
    // The prices from bar `first` on: the series' columns, or the copies
    // below. A full computation sets only those its price field reads.
    const double* open = nullptr;
    const double* high = nullptr;
    const double* low = nullptr;
    const double* close = nullptr;
    // The study's price of bar `first` and of the last bar.
    double firstPrice = 0.0;
    double lastPrice = 0.0;
    std::vector<double> ownOpen, ownHigh, ownLow, ownClose;
    size_t At(int32_t bar) const { return static_cast<size_t>(bar - first); }
  };
  // A pivot with the bar whose move confirmed it.
  struct Confirmed {
    Pivot pivot;
    int32_t confirmedAt = 0;
  };

  // Every bar of the series and, when given, `extra` after them, for a full
  // computation: the columns the price field reads.
  void ReadColumns(const CPriceBar* extra, Bars& bars) const;
  // The bars from `first` on, copied for a live step.
  void ReadBars(int32_t first, const CPriceBar* extra, Bars& bars) const;
  // The price the search takes of bar i against the reference r; false for
  // a price field outside 0-4.
  bool SearchPrice(const Bars& bars, int32_t i, double r, double& price) const;
  bool Moves(double price, double base) const;
  // Searches on from `start`; true with the confirmed pivot in `result`,
  // false with the unconfirmed candidate there (bar -1 when none).
  // `confirmedAt` is the bar whose move confirmed it.
  bool FindPivot(const Bars& bars, const Pivot& start, Pivot& result, int32_t& confirmedAt) const;
  // The whole line over `bars`.
  void Compute(const Bars& bars);
  // Legs from the newest confirmed pivot on: the pivots still to find and
  // the provisional tail to the last bar.
  void ComputeTail(const Bars& bars);
  // Points from the pivot (bar j) to (k, end), overwriting from j + 1.
  void AppendLeg(double from, int32_t j, double to, int32_t k);
  // The value the provisional leg ends at on the last bar, from `from`.
  double EndValue(const Bars& bars, double from) const;
  // A live step: `extra` is the new bar (null when the newest bar changed),
  // `changed` the first bar whose prices may differ from the last step.
  void LiveStep(const CPriceBar* extra, int32_t changed);

  int32_t m_mode = 0;  // 0 percent, any other value points
  double m_amount = kDefaultAmount;
  Pivot m_pivot;
  // Confirmed pivots, the start pivot first; live steps go back to the
  // newest one that no changed bar confirmed.
  std::vector<Confirmed> m_confirmed;
  // False while the start price of the "High&Low" field may still change
  // with later bars; live steps then recompute the whole line.
  bool m_startSettled = true;
  // The bars a computation reads, valid while it runs; the copies keep
  // their storage between computations.
  Bars m_bars;
  int16_t m_sheetMode = 0;
  int32_t m_sheetPrice = 3;
};
