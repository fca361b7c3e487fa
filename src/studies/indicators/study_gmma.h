// Guppy Multiple Moving Averages: six short-term and six long-term
// exponential averages of one price, drawn in two colour groups (lines
// 0-5 with style record 0, lines 6-11 with record 1).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "studies/indicators/study_ema.h"

class CStudyGMMA : public CStudyEMA {
 public:
  static constexpr int kGroup = 6;
  static constexpr int kLines = 2 * kGroup;
  using Periods = std::array<uint16_t, kGroup>;

  CStudyGMMA();
  CStudyGMMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, const Periods& shortPeriods,
             const Periods& longPeriods);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "GMMA"; }
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11626; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // The two period groups, which the chart view's study copy hands to the
  // chart-bound constructor.
  Periods& ShortPeriods() { return m_shortPeriods; }
  Periods& LongPeriods() { return m_longPeriods; }
  const Periods& ShortPeriods() const { return m_shortPeriods; }
  const Periods& LongPeriods() const { return m_longPeriods; }
  // The period of line k (0-5 short-term, 6-11 long-term).
  uint16_t LinePeriod(int line) const;
  // Both groups at once, each period kept within what the page admits.
  void SetPeriods(const Periods& shortPeriods, const Periods& longPeriods);

  static constexpr int32_t kPeriodLow = 1;
  static constexpr int32_t kPeriodHigh = 2000;
  static constexpr Periods kDefaultShort{3, 5, 8, 10, 12, 15};
  static constexpr Periods kDefaultLong{30, 35, 40, 45, 50, 60};

 private:
  void Init();
  // Every line over the series and, when given, the bar about to be
  // appended to it.
  void Compute(const CPriceBar* next);
  uint16_t LongestPeriod() const;

  Periods m_shortPeriods = kDefaultShort;
  Periods m_longPeriods = kDefaultLong;
  // Each line's average before its newest point, so that a change of the
  // newest bar restarts from it (a line's first point has no point before
  // it to restart from).
  std::array<double, kLines> m_lineBefore{};
  // What the property sheet edits before the study takes it.
  int32_t m_sheetShift = 0;
  double m_sheetPercent = 0.0;
  int32_t m_sheetPrice = 3;
};
