// TRIX: the rate of change, in percent, of a triple exponential average of
// the close, with a simple-average signal line. Its first average is the
// exponential average's own inner computation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "studies/indicators/study_ema.h"

class CChartDC;

// "  %.*f" of a legend value with up to six significant places.
std::string SixPlaceNumber(double value);

// The legend of the two-line studies (TRIX, Price Channel, RSI, Williams
// %R): the title, then each shown line's value at `bar` (or its newest, 0
// when it has none) written by `number`, in the line's colour.
void DrawTwoLineLegend(CStudy& study, CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y,
                       std::string (*number)(double) = SixPlaceNumber);

class CStudyTRIX : public CStudyEMA {
 public:
  // Made empty for a chart file to fill: periods 12 and 9 until it does.
  CStudyTRIX();
  CStudyTRIX(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t signal);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  // "TRIX(12,9)".
  std::string GetTitle() const override;
  int GetNameId() const override { return 11575; }
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;

  uint16_t GetDefaultSignal() const { return m_defaultSignal; }
  // The range the page allows both periods; the study computes nothing
  // with a period outside it (a damaged chart file).
  static constexpr uint16_t kPeriodLow = 2;
  static constexpr uint16_t kPeriodHigh = 10000;

 private:
  void InitTRIX();
  // The whole study over the series and, when given, the bar about to be
  // appended to it.
  void Compute(const CPriceBar* next);
  // The newest three averages from the ones before the newest bar and its
  // close; returns the TRIX value.
  double StepAverages(double close);
  // The rate of change of E3, 0 where E3 is 0.
  static double Rate(double e3, double e3Before);

  uint16_t m_defaultSignal = 9;
  double m_alpha = 0.0;
  // E1, E2, E3 at the second newest [0] and the newest [1] point.
  std::array<std::array<double, 2>, 3> m_averages{};
  // The running sum of the signal window (the input window), and the same
  // before the newest TRIX value entered it.
  double m_signalSum = 0.0;
  double m_signalBefore = 0.0;
  // The value that left the window at the newest point (0 while it filled).
  double m_signalLeaving = 0.0;
};
