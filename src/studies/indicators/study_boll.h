// Bollinger Bands: a moving average of one price (simple, weighted or
// exponential) with two bands a multiple of the window's standard deviation
// above and below it. The band computation is callable on its own so that
// a study built on it (the bands' width) runs it and combines the lines.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_sma.h"

class CPriceBar;
class CPriceSeries;

namespace boll {

// Decimals of a legend value of the band and oscillator studies: the
// `significant` places less the smallest j >= 0 with |value| / 10^j <= 1.
int LegendPlaces(double value, int significant);
// "  %.*f" of a legend value with six significant places.
std::string LegendNumber(double value);

}  // namespace boll

class CStudyBOLL : public CStudySMA {
 public:
  enum EMethod : int32_t { kSimple = 0, kWeighted = 1, kExponential = 2 };
  static constexpr uint16_t kDefaultPeriod = 25;
  static constexpr double kDefaultFactor = 2.5;

  // Made empty for a chart file to fill.
  CStudyBOLL();
  CStudyBOLL(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int32_t method, double factor,
             int32_t shift, int32_t priceField);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  bool DrawLastPoints(CChartDC& dc) override;
  void DrawLastSegments(CChartDC& dc) override;
  void Draw(CChartDC& dc) override;
  void UpdateLastBar() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void SetStudyData() override;
  std::string GetTitle() const override;
  int GetLegendItem(int part, std::string& text, ChartColor& color) const override;
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  int GetNameId() const override { return 11572; }
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // ---- the parameter getters the study copies read ----
  double GetDoubleParam(int index) const override;
  // 1: shift 2, 2: shift 3; anything else 0.
  int16_t GetShiftParam(int index) const;
  int16_t GetFormParam() const { return static_cast<int16_t>(m_setForm); }
  // 1: price field 1, 2: price field 2; anything else 0.
  int32_t GetPriceParam(int index) const;
  // 1 when any shift is negative.
  int GetFlagParam() const override;

  // ---- parameter sets 1-3 ----
  double GetFactor(int set) const { return InSet(set) ? m_factors[static_cast<size_t>(set - 1)] : 0.0; }
  void SetFactor(int set, double factor);
  int32_t GetShift(int set) const { return InSet(set) ? m_shifts[static_cast<size_t>(set - 1)] : 0; }
  void SetShift(int set, int32_t shift);
  int32_t GetBandPriceField(int set) const { return set == 1 || set == 2 ? m_prices[static_cast<size_t>(set - 1)] : 0; }
  void SetBandPriceField(int set, int32_t field);
  int32_t GetMethod() const { return m_param1; }
  int32_t GetSetForm() const { return m_setForm; }
  void SetSetForm(int32_t form) { m_setForm = form; }
  // The method's name in the interface language.
  static std::string MethodName(int32_t method);

 protected:
  // The three band lines over the series and, when given, the bar about to
  // be appended to it. Empty on a series of ticks or real-time snapshots.
  void ComputeBands(const CPriceBar* next = nullptr);
  // One new bar's points on the three lines (no alert check).
  void AddBandStep(const CPriceBar& bar, int32_t position);
  // The newest points again after the newest bar changed in place.
  void UpdateBands();

 private:
  static bool InSet(int set) { return set >= 1 && set <= 3; }
  void InitBands();
  // Deviation sums about an anchor price, taken afresh from the window.
  void AnchorDeviation(double anchor);
  // Mean, weighted mean and exponential average of the window in the
  // method of set 1, and the band half-width.
  double Middle() const;
  double HalfWidth() const;
  void PutPoints(int32_t position);

  std::array<double, 3> m_factors{kDefaultFactor, kDefaultFactor, kDefaultFactor};
  std::array<int32_t, 3> m_shifts{0, 0, 0};
  std::array<int32_t, 2> m_prices{3, 3};
  int32_t m_setForm = 0;
  double m_defaultFactor = kDefaultFactor;

 protected:
  // ---- the computation's state after the newest bar ----
  uint16_t m_n = 0;         // the period in use
  double m_alpha = 0.0;     // 2 / (n + 1)
  double m_sum = 0.0;       // running sum of the window
  double m_weighted = 0.0;  // the window weighted 1..k, oldest first
  // Deviation sums about an anchor price, taken afresh every n bars so that
  // a flat window gives exactly 0 and rounding never builds up.
  double m_anchor = 0.0;
  double m_devSum = 0.0;
  double m_devSquares = 0.0;
  double m_emaLast = 0.0;  // exponential average at the newest bar
  double m_emaPrev = 0.0;  // and at the bar before it
  int32_t m_lastBar = -1;  // bar index of the newest bar taken

 private:
  // The sheet's copies of shift 1 and method 1 while Properties runs.
  int16_t m_sheetShift = 0;
  int16_t m_sheetMethod = 0;
};
