// Pivot Point System: each bar's pivot of high, low and close with two
// resistance and two support levels, and a three-bar average of each. It
// is usually shifted right by the displacement so a bar's levels stand
// beside the bars that follow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "studies/framework/study.h"

class CStudyCDP : public CStudy {
 public:
  // Lines 0-4 are the levels, lines 5-9 their three-bar averages.
  static constexpr int kLevels = 5;
  static constexpr int kLines = 10;
  static constexpr size_t kAverageBars = 3;

  CStudyCDP();
  CStudyCDP(CChart* chart, CPriceSeries* series, int16_t seriesIndex);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "PPS"; }
  void FillDefaultParams(CStudyParamData& page) override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11604; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // AH, NH, CDP, NL, AL of a bar.
  static void Levels(const CPriceBar& bar, double out[kLevels]);
  static void Levels(double high, double low, double close, double out[kLevels]) {
    const double pivot = (close + low + high) / 3;
    out[0] = pivot + (high - low);
    out[1] = 2 * pivot - low;
    out[2] = pivot;
    out[3] = 2 * pivot - high;
    out[4] = pivot - (high - low);
  }
  // Decimals of a legend value: 6 less the digits counted while
  // |value| / 10^k > 1, never below 0.
  static int LegendPrecision(double value);

 private:
  void Init();
  void ComputeLines(const CPriceBar* next);
  // Fills average line a + 5 from level line a: a first sum of three,
  // then rolled on.
  void FillAverage(int a);
  void AppendLevels(const CPriceBar& bar, int32_t position);
};
