// The Relative Strength Index with its signal line (a simple, exponential
// or weighted average of the index), and the helpers the oscillators of
// this group share: the legend value text, the line clearing that keeps
// storage, the period limits of a chart file and the price scratch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_sma.h"

// The value text of the oscillator legends: "  %.*f" with six places less
// the integer digits (the powers of ten 1, 10, 100, ... the magnitude
// exceeds), never below 0.
std::string OscValueText(double value);

// A period read from a chart file, kept inside the limits its page
// accepts, so a damaged file cannot ask for a computation the page would
// refuse.
inline uint16_t ClampPeriod(uint16_t period, uint16_t low, uint16_t high) {
  return period < low ? low : period > high ? high : period;
}

// A buffer of doubles for the prices a full computation reads, kept for
// the thread's next computation; `size` values, not cleared.
double* PriceScratch(size_t size);

class CStudyRSI : public CStudySMA {
 public:
  enum : int32_t { kSignalSMA = 0, kSignalEMA = 1, kSignalWMA = 2 };

  CStudyRSI();
  CStudyRSI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t signalPeriod,
            int32_t signalMethod);

  void Serialize(CArchive& ar) override;
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  int GetNameId() const override { return 11564; }

  int32_t GetSignalMethod() const { return m_param1; }

 private:
  void Init();
  // The whole study over the series and, when given, the bar about to be
  // appended to it.
  void Compute(const CPriceBar* next);
  // The value of the newest smoothing state.
  double Value() const;
  bool HasSignal() const;
  // Rebuilds the signal line from the index line.
  void ComputeSignal();
  // The signal point of the newest index point, from the signal state
  // before it (`m_sigSumPrev`, `m_emaPrev`, the weighted window).
  double SignalStep(double rsi);

  // Average gain and loss, and their values before the newest step.
  double m_up = 0.0;
  double m_down = 0.0;
  double m_upPrev = 0.0;
  double m_downPrev = 0.0;
  // Signal state: the running sum of the simple signal and its value
  // before the newest point, the exponential average before the newest
  // point, and the last s index values for the weighted signal.
  double m_sigSum = 0.0;
  double m_sigSumPrev = 0.0;
  double m_emaPrev = 0.0;
  std::vector<double> m_weighted;
};
