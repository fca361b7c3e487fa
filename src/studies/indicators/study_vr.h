// Volume Ratio: over a period, the volume of bars that closed below their
// open (and half the volume of flat bars) against the volume of bars that
// closed above it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "studies/indicators/study_sma.h"

class CStudyVR : public CStudySMA {
 public:
  CStudyVR();
  CStudyVR(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11609; }
  void SetStudyData() override;

  static constexpr uint16_t kDefaultPeriod = 14;

 private:
  // Volumes of the bars held: closed below the open, above it, and flat
  // (within the dead band).
  struct Sums {
    double down = 0.0;
    double up = 0.0;
    double flat = 0.0;
  };
  struct HeldBar {
    double close = 0.0;
    double open = 0.0;
    double volume = 0.0;
  };

  void Compute(const CPriceBar* next);
  // Takes a bar in as the newest held one, dropping the oldest when more
  // than n are held; the sums before it and the bar dropped are kept, so
  // the newest bar can be taken in again when it changes.
  void Push(const HeldBar& bar);
  // The ratio of the sums, or the value of the point before (0 for the
  // first) when no bar of the window rose or was flat.
  static double RatioOr(const Sums& sums, double previous);
  double PreviousPointValue() const;
  void ResetHeld();
  // Opens and closes this close count as equal; sums this small as none.
  static constexpr double kDeadBand = 1e-8;
  // Each bar adds its volume to one sum and 0 to the others, which leaves
  // them as they are: no branch to mispredict on mixed bars.
  static void Add(Sums& sums, const HeldBar& bar) {
    const double change = bar.open - bar.close;
    const bool down = change > kDeadBand;
    const bool up = change < -kDeadBand;
    sums.down += down ? bar.volume : 0.0;
    sums.up += up ? bar.volume : 0.0;
    sums.flat += down || up ? 0.0 : bar.volume;
  }
  static void Remove(Sums& sums, const HeldBar& bar) {
    const double change = bar.open - bar.close;
    const bool down = change > kDeadBand;
    const bool up = change < -kDeadBand;
    sums.down -= down ? bar.volume : 0.0;
    sums.up -= up ? bar.volume : 0.0;
    sums.flat -= down || up ? 0.0 : bar.volume;
  }

  // The closes, opens and volumes of the last n bars, oldest first, as a
  // ring from `m_oldest`.
  std::vector<double> m_closes;
  std::vector<double> m_opens;
  std::vector<double> m_volumes;
  size_t m_oldest = 0;
  size_t m_held = 0;
  Sums m_sums;
  Sums m_sumsBefore;
  HeldBar m_dropped;
  bool m_hasDropped = false;
};
