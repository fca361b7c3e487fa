// JAX: an adaptive average E of the weighted close, whose smoothing factor
// is the relative distance of the weighted close from the simple average
// of the close, and a companion X from a three-bar average. E and X are
// drawn in full (lines 0 and 2) and again only where X lies at or below E
// (lines 1 and 3, gated by a flag per point).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_oneperiod.h"

class CPriceBar;
class CPriceSeries;

class CStudyJAX : public CStudyPeriodForm {
 public:
  static constexpr uint16_t kDefaultPeriod = 30;

  CStudyJAX();
  CStudyJAX(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n);

  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  void Draw(CChartDC& dc) override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11656; }
  bool DrawLastPoint(CChartDC& dc, int line) override;
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // The flag of point i of the gated lines 1 and 3: X <= E at its bar.
  bool IsGated(size_t i) const { return i < m_gate.size() && m_gate[i] != 0; }

 private:
  void Init(uint16_t n);
  // The period when it can be computed (2 to 1000), else 0.
  uint16_t ValidPeriod() const;
  // The lines over the series and, when given, the bar about to be
  // appended to it.
  void Compute(const CPriceBar* next);
  // Lines 1 and 3: the flagged points joined, each flagged point marked.
  void DrawGatedLine(CChartDC& dc, int line);

  // The running sum of the closes, the carried average and the three
  // newest Q values after a bar.
  struct State {
    double sum = 0.0;
    double carried = 0.0;
    double q[3] = {0.0, 0.0, 0.0};
    int32_t bar = -1;
  };
  // One bar's step and its points from its close and weighted close:
  // `oldClose` is the close leaving the
  // average's window (bar t - n). The full computation and the live steps
  // share it, so they agree to the bit.
  void Step(State& st, int32_t t, double close, double wc, double oldClose);
  // The weighted close (high + low + 2 close) / 4.
  static double WeightedClose(const CPriceBar& bar);

  double m_scratchFactor = 0.0;
  // One flag per point of lines 1 and 3 (they share their bars).
  std::vector<uint8_t> m_gate;
  // The state after the newest bar and before it; valid once line 0 has
  // its first point.
  State m_newest;
  State m_before;
  bool m_live = false;
};
