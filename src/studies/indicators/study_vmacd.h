// Volume MACD: the difference of a short and a long exponential average of
// the bar volume, its exponential signal line and their difference. The
// parameters, archive block, Defaults button and period getter it has are
// shared with the MACD of the price.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "studies/indicators/study_ema.h"

// What MACD and Volume MACD share: the short period s (period 1), the long
// period l and the signal period g, the newest and previous short and long
// averages of the live steps, the archive block (the moving-average block,
// then l, s and g), the Defaults button, the period getter and the
// parameter page.
class CStudyMACDBase : public CStudyEMA {
 public:
  void Serialize(CArchive& ar) override;
  void FillDefaultParams(CStudyParamData& page) override;
  // The MACD page edits the three periods; nothing else is taken from the
  // sheet when it closes.
  bool Properties() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  // 1: the short period, 3: the signal period, any other: the long period.
  uint16_t GetPeriod(int index) const override;

  uint16_t GetShortPeriod() const { return m_periods[0]; }
  uint16_t GetLongPeriod() const { return m_longPeriod; }
  uint16_t GetSignalPeriod() const { return m_signalPeriod; }
  void SetPeriods(uint16_t shortPeriod, uint16_t longPeriod, uint16_t signalPeriod);

  static constexpr uint16_t kDefaultShort = 12;
  static constexpr uint16_t kDefaultLong = 26;
  static constexpr uint16_t kDefaultSignal = 12;
  // The page's limits: a period from a chart file or a default text outside
  // them computes nothing.
  static constexpr uint16_t kPeriodLow = 1;
  static constexpr uint16_t kPeriodHigh = 10000;

  // What tells the MACD kinds apart in their common computation: the input
  // of a bar, one step of an average of period p, the histogram of a
  // difference and its signal, and the signal a lone difference has in the
  // live step.
  struct MacdRule {
    double (*input)(const CStudyMACDBase& study, const CPriceBar& bar);
    double (*step)(double average, double input, int32_t p);
    double (*histogram)(double difference, double signal);
    double (*firstSignal)(double difference, double alpha);
  };
  // One step of the signal line, the same in both kinds, as
  // signal + (difference - signal) * alpha is written out: difference *
  // alpha does not wait on the bar before, so a bar waits on one
  // multiplication and one addition only.
  static double SignalStep(double signal, double difference, double alpha) {
    return difference * alpha + signal * (1.0 - alpha);
  }

 protected:
  CStudyMACDBase();
  CStudyMACDBase(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t shortPeriod, uint16_t longPeriod,
                 uint16_t signalPeriod);

  bool PeriodsInRange() const;
  // "<stem>(<symbol>, s, l,g)".
  std::string MakeTitle(const char* stem) const;
  double SignalAlpha() const { return 2.0 / (m_signalPeriod + 1.0); }

  // The three lines over `inputs` (one a bar: the series', then the bar
  // about to be appended): `step(average, input, p)` advances an average
  // of period p and `histogram(difference, signal)` gives the third line.
  // Both are resolved before the loop, which calls nothing else.
  template <class Step, class Histogram>
  void ComputeMacdLines(std::span<const double> inputs, Step step, Histogram histogram);
  // The live step of both averages over a new bar; returns the difference.
  double StepAverages(const CPriceBar& bar, const MacdRule& rule);
  // The signal and histogram points of a difference after the signal's
  // newest point.
  void AppendMacdSignal(int32_t bar, double difference, const MacdRule& rule);
  // The newest bar changed: its points are taken again from the averages
  // before it.
  void UpdateNewestMacd(const MacdRule& rule);

  uint16_t m_longPeriod = kDefaultLong;
  uint16_t m_signalPeriod = kDefaultSignal;
  uint16_t m_defaultLongPeriod = kDefaultLong;
  double m_shortLast = 0.0;
  double m_shortPrevious = 0.0;
  double m_longLast = 0.0;
  double m_longPrevious = 0.0;
};

template <class Step, class Histogram>
void CStudyMACDBase::ComputeMacdLines(std::span<const double> inputs, Step step, Histogram histogram) {
  const size_t count = inputs.size();
  // Sized in place: lines of the same size are not filled again.
  double* dif = m_values[0].Run(0, count);
  double* dea = m_values[1].Run(0, count);
  double* bars = m_values[2].Run(0, count);
  const double* in = inputs.data();
  const double alpha = SignalAlpha();
  const int32_t shortPeriod = m_periods[0];
  const int32_t longPeriod = m_longPeriod;
  const double first = in[0];
  double shortAverage = first;
  double longAverage = first;
  double shortPrevious = first;
  double longPrevious = first;
  double signal = shortAverage - longAverage;
  // Each bar's input is read once and both averages, the difference, the
  // signal and the histogram advance together.
  dif[0] = signal;
  dea[0] = signal;
  bars[0] = histogram(signal, signal);
  auto advance = [&](size_t i) {
    const double input = in[i];
    shortPrevious = shortAverage;
    longPrevious = longAverage;
    shortAverage = step(shortAverage, input, shortPeriod);
    longAverage = step(longAverage, input, longPeriod);
    const double difference = shortAverage - longAverage;
    signal = SignalStep(signal, difference, alpha);
    dif[i] = difference;
    dea[i] = signal;
    bars[i] = histogram(difference, signal);
  };
  // A cache line of each line at a time, the stretch well ahead asked for
  // first: on a long series the stores would otherwise wait on memory.
  constexpr size_t kLine = 8;
  constexpr size_t kAhead = 16 * kLine;
  size_t i = 1;
  for (; i + kLine + kAhead <= count; i += kLine) {
    __builtin_prefetch(dif + i + kAhead, 1, 3);
    __builtin_prefetch(dea + i + kAhead, 1, 3);
    __builtin_prefetch(bars + i + kAhead, 1, 3);
#pragma GCC unroll 8
    for (size_t k = 0; k < kLine; ++k) advance(i + k);
  }
  for (; i < count; ++i) advance(i);
  m_shortLast = shortAverage;
  m_longLast = longAverage;
  m_shortPrevious = shortPrevious;
  m_longPrevious = longPrevious;
}

class CStudyVMACD : public CStudyMACDBase {
 public:
  CStudyVMACD();
  CStudyVMACD(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t shortPeriod, uint16_t longPeriod,
              uint16_t signalPeriod);

  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return MakeTitle("VMACD"); }
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11608; }
  void SetStudyData() override;

  // One step of the volume average of period p.
  static double Step(double average, double volume, uint16_t p) {
    return average + 2.0 / (p + 1.0) * (volume - average);
  }

 private:
  void InitVMACD();
  // The full computation over the series and, when given, the bar about to
  // be appended to it.
  void Compute(const CPriceBar* next);
};
