// Difference of Moving Average: a short less a long simple average of the
// close ("DMA") and a simple average of that difference ("AMA").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
  // Bar t of the closes c[0..t] (read through closeAt) after `sums` of bar
  // t - 1: the sums move on and the bar's points come back, 0 before the
  // DMA starts, 1 with the DMA alone, 2 with the AMA too. A DMA joins
  // m_window.
  template <class CloseAt>
  int Step(Sums& sums, int32_t t, CloseAt closeAt, double& dma, double& ama);
  // The newest bar t stepped from m_before: its points appended, the sums
  // after it in m_last.
  template <class CloseAt>
  void StepNewest(int32_t t, CloseAt closeAt);

  Sums m_before;
  Sums m_last;
  // The closes and the bar about to be appended, when one is.
  std::vector<double> m_closeScratch;
};
