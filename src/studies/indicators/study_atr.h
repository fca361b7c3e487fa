// The average true range studies: the smoothed true range in its own pane
// (ATR) and a band four average true ranges above and below the close
// (4ATR). The ATR's recursion is also the base of Super Trend.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "history/series/price_series.h"
#include "studies/indicators/study_sma.h"

// True range of a bar: its own range, widened to the close before it.
inline double TrueRange(double high, double low, double prevClose) {
  return std::max(high - low, std::max(std::fabs(prevClose - high), std::fabs(prevClose - low)));
}

// The prices of one bar the true range reads.
struct CBarHLC {
  double high = 0.0;
  double low = 0.0;
  double close = 0.0;
};

// The smoothed average of the true range: the seed at bar n-1 is the sum of
// the true ranges of bars 0 to n-2 divided by n (the range of bar n-1 takes
// no part), then each bar's average is ((n-1) * previous + TR) / n, taken
// as previous * ((n-1)/n) + TR * (1/n) so that no division waits on the
// bar before.
class CAverageTrueRange {
 public:
  // Over `count` bars, each read once through `barAt(i)` in bar order:
  // `emit(bar, average, prices)` from bar n on. The seed is kept. False
  // when the bars are fewer than n (or n is 0).
  template <class BarAt, class Emit>
  bool Run(int32_t count, uint16_t n, BarAt&& barAt, Emit&& emit);
  double Next(double previous, double trueRange) const { return previous * m_keep + trueRange * m_inverse; }
  // The average of bar n-1, which carries no point.
  double GetSeed() const { return m_seed; }

 private:
  double m_n = 1.0;
  double m_keep = 0.0;
  double m_inverse = 1.0;
  double m_seed = 0.0;
};

template <class BarAt, class Emit>
bool CAverageTrueRange::Run(int32_t count, uint16_t n, BarAt&& barAt, Emit&& emit) {
  m_n = n;
  m_keep = (m_n - 1) / m_n;
  m_inverse = 1.0 / m_n;
  m_seed = 0.0;
  if (n == 0 || count < n) return false;
  const int32_t seedBar = n - 1;
  const double keep = m_keep;
  const double inverse = m_inverse;
  // The seed's ranges; the first bar has no close before it, so its own
  // range counts. The bars are taken in phases, so the loop of the points
  // tests nothing but its end.
  CBarHLC bar = barAt(0);
  double prevClose = bar.close;
  double sum = 0.0;
  if (seedBar > 0) sum += bar.high - bar.low;
  for (int32_t i = 1; i < seedBar; ++i) {
    bar = barAt(i);
    sum += TrueRange(bar.high, bar.low, prevClose);
    prevClose = bar.close;
  }
  // The seed bar's own range takes no part.
  if (seedBar > 0) prevClose = barAt(seedBar).close;
  double average = sum / m_n;
  m_seed = average;
  for (int32_t i = n; i < count; ++i) {
    bar = barAt(i);
    average = average * keep + TrueRange(bar.high, bar.low, prevClose) * inverse;
    prevClose = bar.close;
    emit(i, average, bar);
  }
  return true;
}

// Runs `atr` of period n over the series and, when given, the bar about to
// be appended to it, as CAverageTrueRange::Run does.
template <class Emit>
bool RunSeriesAverage(CAverageTrueRange& atr, const CPriceSeries& series, const CPriceBar* next, uint16_t n,
                      Emit&& emit) {
  const int32_t held = series.GetBarCount();
  const double* high = series.GetColumn(kColumnHigh).data();
  const double* low = series.GetColumn(kColumnLow).data();
  const double* close = series.GetColumn(kColumnClose).data();
  return atr.Run(
      held + (next ? 1 : 0), n,
      [high, low, close, held, next](int32_t i) {
        return i < held ? CBarHLC{high[i], low[i], close[i]}
                        : CBarHLC{next->GetHigh(), next->GetLow(), next->GetClose()};
      },
      emit);
}

class CStudyATR : public CStudySMA {
 public:
  CStudyATR();
  CStudyATR(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11582; }
  void SetStudyData() override;

  // The page accepts 1 to 30000; a period outside them (a damaged chart
  // file) computes nothing.
  static constexpr uint16_t kMaxPeriod = 30000;

 protected:
  // The period when it can be computed, else 0.
  uint16_t ValidPeriod() const;
  // Runs the average over the series and, when given, the bar about to be
  // appended to it, after emptying every line and making room in `lines`
  // for a point a bar. False when nothing can be computed.
  template <class Emit>
  bool RunAverage(const CPriceBar* next, std::initializer_list<int> lines, Emit&& emit);
  // The average of a live bar after `previous`, the close before it.
  double NextAverage(double previous, const CPriceBar& bar, double prevClose) const;
  // The average before the newest point of `line`: the point before it,
  // or the seed when the newest is the first.
  double AverageBeforeLast(const CStudyValueArray& line) const;

  CAverageTrueRange m_atr;
};

template <class Emit>
bool CStudyATR::RunAverage(const CPriceBar* next, std::initializer_list<int> lines, Emit&& emit) {
  ClearValues();
  const uint16_t n = ValidPeriod();
  if (!m_pSeries || n == 0) return false;
  const size_t room = static_cast<size_t>(m_pSeries->GetBarCount()) + 1;
  for (int line : lines) m_values[static_cast<size_t>(line)].reserve(room);
  return RunSeriesAverage(m_atr, *m_pSeries, next, n, emit);
}

class CStudyATR4 : public CStudySMA {
 public:
  CStudyATR4();
  CStudyATR4(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11646; }
  void SetStudyData() override;

  static constexpr double kFactor = 4.0;

 private:
  void Compute(const CPriceBar* next);
  void Append(int32_t position, double close, double average);

  CAverageTrueRange m_atr;
  // The averages of the newest bar and of the bar before it, kept rather
  // than taken back from the band (close + 4 * average loses bits).
  double m_lastAverage = 0.0;
  double m_prevAverage = 0.0;
};
