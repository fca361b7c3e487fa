// Difference of Moving Average: a short less a long simple average of the
// close ("DMA") and a simple average of that difference ("AMA").
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "studies/framework/study.h"

class CPriceBar;
class CPriceSeries;

class CStudyDMA : public CStudy {
 public:
  CStudyDMA();
  CStudyDMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t s, uint16_t l, uint16_t q);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "DMA"; }
  void FillDefaultParams(CStudyParamData& page) override;
  uint16_t GetPeriod(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11640; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // s the short, l the long and q the average's period.
  void SetPeriods(uint16_t s, uint16_t l, uint16_t q);

  static constexpr uint16_t kMaxPeriod = 10000;

  // The running sums after one bar: of the last s and l closes and of the
  // last q differences.
  struct Sums {
    double shortSum = 0.0;
    double longSum = 0.0;
    double averageSum = 0.0;
  };

 private:
  bool ValidPeriods() const;
  // The whole computation over the series' bars and, when given, the bar
  // about to be appended.
  void Compute(const CPriceBar* next);
  // Bar t of the closes c[0..t] after the sums of bar t - 1: its points.
  template <class CloseAt>
  void Step(int32_t t, CloseAt closeAt);

  Sums m_before;
  Sums m_last;
};
