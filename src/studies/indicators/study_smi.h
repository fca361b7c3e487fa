// Stochastic Momentum Index: the distance of the close from the middle of
// the recent high-low range, doubly smoothed and set against the doubly
// smoothed range, with an optional simple average of itself ("MA").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CPriceBar;
class CPriceSeries;

class CStudySMI : public CStudy {
 public:
  CStudySMI();
  CStudySMI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3,
            uint16_t p4, int32_t average);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  uint16_t GetPeriod(int index) const override;
  uint16_t GetPeriod2(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11648; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // p1 the range's look-back, p2 and p3 the smoothings, p4 the average.
  void SetParameters(uint16_t p1, uint16_t p2, uint16_t p3, uint16_t p4, int32_t average);
  int32_t GetAverageFlag() const { return m_average; }
  double GetRunningSum() const { return m_sum; }

  static constexpr uint16_t kMaxPeriod = 10000;

  // The four exponential smoothings at one bar: of the distance (twice)
  // and of the range (twice).
  struct Smoothed {
    double d1 = 0.0, d2 = 0.0, r1 = 0.0, r2 = 0.0;
  };

 private:
  bool ValidPeriods() const;
  bool AverageOn() const;
  // The whole computation over the series' bars and, when given, the bar
  // about to be appended.
  void Compute(const CPriceBar* next);
  // Line 0's newest point (index i) has just been set to v: the average
  // line follows it (appended, or its newest value replaced).
  void AppendAverage(size_t i);
  void ReplaceAverage(double v);
  // The distance and range of the newest of the bars `highs/lows/closes`
  // [0, count), the window being its last p1 bars.
  void DistanceAndRange(const double* highs, const double* lows, const double* closes, int32_t count, double& d,
                        double& r) const;
  Smoothed Step(const Smoothed& before, double d, double r) const;

  int32_t m_average = 0;
  double m_sum = 0.0;
  // The running sum less the point leaving with the newest one.
  double m_sumBefore = 0.0;
  // Smoothings at the bar before the newest and at the newest; valid while
  // line 0 has points.
  Smoothed m_before;
  Smoothed m_last;
  // The prices of a full computation given the bar about to be appended,
  // and the queues of its window extremes; kept, so it allocates nothing
  // once their size is reached.
  std::vector<double> m_highScratch;
  std::vector<double> m_lowScratch;
  std::vector<double> m_closeScratch;
  std::vector<int32_t> m_top;
  std::vector<int32_t> m_bottom;
};
