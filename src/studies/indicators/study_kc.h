// The Keltner Channel: a moving average of a chosen price (middle line)
// with an upper and a lower line a multiple of a band width away; the width
// is an average high-low range, an average true range or a standard
// deviation. Its averaging of arrays serves the Force Index too.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "studies/indicators/study_sma.h"

class CStudyKC : public CStudySMA {
 public:
  // Made empty for a chart file to fill.
  CStudyKC();
  // `method`: 0 simple, 1 weighted, 2 exponential; `channelMethod`: 0 the
  // average high-low range, 1 the average true range, 2 the standard
  // deviation.
  CStudyKC(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t method, int32_t price,
           double deviation, int32_t channelPeriod, int32_t channelMethod);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  void Draw(CChartDC& dc) override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void CalcMinMax() override;
  int GetNameId() const override { return 11622; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  int GetMinderTypeIndex() const { return 56; }

  // ---- parameters (each kept inside its limits) ----
  uint16_t GetAverageMethod() const { return static_cast<uint16_t>(m_param1 & 0xFFFF); }
  int32_t GetBandPrice() const { return m_bandPrice; }
  double GetDeviation() const { return m_deviation; }
  int32_t GetChannelPeriod() const { return m_channelPeriod; }
  int32_t GetChannelMethod() const { return m_channelMethod; }
  void SetParameters(uint16_t period, int32_t method, int32_t price, double deviation, int32_t channelPeriod,
                     int32_t channelMethod);

  // The band widths and the middle averages of the last computation,
  // aligned on their last values.
  const std::vector<double>& GetBands() const { return m_bands; }
  const std::vector<double>& GetMiddle() const { return m_window; }

  // The limits the page sets.
  static constexpr int32_t kPeriodLow = 1;
  static constexpr int32_t kPeriodHigh = 10000;
  static constexpr int32_t kChannelPeriodLow = 2;
  static constexpr int32_t kChannelPeriodHigh = 10000;

  // ---- the computations, on arrays ----
  // Moving average of period m by method (0 simple, 1 weighted, 2
  // exponential; others simple) into `out`: one value per input from input
  // m - 1 on (the exponential method never gives one for input 0); empty
  // when there are fewer than m inputs.
  static void AverageArray(std::span<const double> in, int32_t m, int32_t method, std::vector<double>& out);
  // True ranges averaged with a seed of the first l - 1 true ranges divided
  // by n, then ((n - 1) * ATR + TR) / n: one value per bar from bar l on.
  static void AverageTrueRange(const std::vector<double>& highs, const std::vector<double>& lows,
                               const std::vector<double>& closes, int32_t l, int32_t n, std::vector<double>& out);
  // Population standard deviation over the newest l prices, one value per
  // bar from bar l - 1 on.
  static void StandardDeviation(const std::vector<double>& prices, int32_t l, std::vector<double>& out);

 private:
  // The running state of one moving average (or of the deviation's
  // window) after its newest input and before it, so that a live bar adds
  // one output and a change of the newest bar redoes the last step, with
  // the same operations as the computation over the arrays.
  struct Lane {
    int32_t method = 0;
    int32_t m = 0;
    std::vector<double> ring;  // the newest m inputs, input j at j % m
    int64_t last = -1;         // the index of the newest input
    double sum = 0.0, sumBefore = 0.0, leaving = 0.0;
    double ema = 0.0, emaBefore = 0.0;
    // The newest output came from a running step, which a live step can
    // repeat.
    bool regular = false;
    // A new input, or (`replace`) the newest input changed; the output.
    double Step(double x, bool replace);
    double Deviation(double x, bool replace);
  };
  struct TrueRangeLane {
    int32_t n = 1;
    int64_t last = -1;
    double atr = 0.0, atrBefore = 0.0;
    double close = 0.0, closeBefore = 0.0;
    bool regular = false;
    double Step(double high, double low, double close, bool replace);
  };
  // `out` is sized to what is written, not cleared first: a computation of
  // about the last size writes over the values in place.
  static void AverageInto(std::span<const double> in, int32_t m, int32_t method, std::vector<double>& out, Lane* lane);
  static void TrueRangeInto(std::span<const double> highs, std::span<const double> lows, std::span<const double> closes,
                            int32_t l, int32_t n, std::vector<double>& out, TrueRangeLane* lane);
  static void DeviationInto(std::span<const double> prices, int32_t l, std::vector<double>& out, Lane* lane);

  void ClampParameters();
  // Every bar of the series and, when given, the bar about to be appended.
  void Compute(const CPriceBar* next);
  // Whether the running state still describes the lines and parameters.
  bool LiveReady() const;
  // One live bar appended (or the newest redone) from the running state.
  void StepLive(const CPriceBar& bar, bool replace);

  struct Snapshot {
    uint16_t period = 0;
    int32_t method = 0, price = 0, channelPeriod = 0, channelMethod = 0;
    double deviation = 0.0;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot CurrentParameters() const;
  Lane m_middleLane;
  Lane m_bandLane;
  TrueRangeLane m_rangeLane;
  bool m_liveReady = false;
  int32_t m_liveBars = 0;
  Snapshot m_liveParameters;

  int32_t m_bandPrice = 3;
  double m_deviation = 2.0;
  int32_t m_channelPeriod = 10;
  int32_t m_channelMethod = 0;
  std::vector<double> m_bands;
  // The columns a full computation reads with the bar about to be
  // appended, when one is, and the bars' high-low ranges.
  std::vector<double> m_highScratch;
  std::vector<double> m_lowScratch;
  std::vector<double> m_closeScratch;
  std::vector<double> m_rangeScratch;
  // The page's working copies while the sheet runs.
  int16_t m_sheetPeriod = 10;
  int16_t m_sheetMethod = 0;
  int16_t m_sheetPrice = 3;
  int16_t m_sheetChannelPeriod = 10;
  int16_t m_sheetChannelMethod = 0;
};
