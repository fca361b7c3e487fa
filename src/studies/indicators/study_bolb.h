// %BB: where the close lies between the Bollinger bands of the last n
// closes, as a fraction (0 on the lower band, 1 on the upper one).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CStudyBOLB : public CStudy {
 public:
  CStudyBOLB();
  CStudyBOLB(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, double factor);

  void Serialize(CArchive& ar) override;
  void Draw(CChartDC& dc) override { DrawIfPriced(dc); }
  bool DrawLastPoints(CChartDC& dc) override;
  void DrawLastSegments(CChartDC& dc) override;
  void UpdateLastBar() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void SetStudyData() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  uint16_t GetPeriod(int index) const override { return index == 1 ? m_period : 0; }
  double GetDoubleParam(int index) const override { return index == 1 ? m_factor : 0.0; }
  int GetNameId() const override { return 11629; }

  double GetFactor() const { return m_factor; }
  void SetParameters(uint16_t period, double factor);

 private:
  void Compute(const CPriceBar* next);
  // The point of the window of the n closes ending at `c[n - 1]` with the
  // carried sum; false when the bands are too narrow.
  bool Point(const double* c, double sum, double& value) const;
  // The closes of the window ending at the series' bar `last` (the bar
  // `next` when last is past the series).
  void WindowCloses(int32_t last, const CPriceBar* next, std::vector<double>& closes) const;

  uint16_t m_period = 7;
  double m_factor = 2.1;
  // Set by a full computation that fitted the series; the carried sum of
  // the newest window and of the one before it (the newest is the first
  // window when `m_firstWindow`).
  bool m_ready = false;
  bool m_firstWindow = false;
  double m_sum = 0.0;
  double m_sumPrev = 0.0;
  // The closes of a full computation whose bar about to be appended follows
  // the series' own, kept so that it allocates nothing once its size is
  // reached.
  std::vector<double> m_closeScratch;
};
