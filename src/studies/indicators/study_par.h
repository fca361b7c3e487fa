// The Parabolic SAR: a stop-and-reverse point that follows the trend with
// an acceleration factor raised at every new extreme.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_sma.h"

class CStudyPAR : public CStudySMA {
 public:
  CStudyPAR();
  CStudyPAR(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, double step, double maximum);

  void Serialize(CArchive& ar) override;
  bool DrawLastPoints(CChartDC& dc) override;
  void DrawLastSegments(CChartDC& dc) override;
  void Draw(CChartDC& dc) override { DrawIfPriced(dc); }
  void UpdateLastBar() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void SetStudyData() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  int GetNameId() const override { return 11571; }

  double GetStep() const { return m_step; }
  double GetMaximum() const { return m_maximum; }
  void SetFactors(double step, double maximum);
  // Trend (0 falling, 1 rising), AF, EP and SAR before the newest bar.
  const std::vector<double>& GetSavedState() const { return m_saved; }

  // Trend, acceleration factor, extreme point and SAR.
  struct State {
    double trend = 0.0;
    double af = 0.0;
    double ep = 0.0;
    double sar = 0.0;
  };

 private:
  void Init(double step, double maximum, uint16_t builtInPeriod);
  void Compute(const CPriceBar* next);
  // One bar: the SAR moves towards the extreme, a new extreme raises the
  // factor, and a SAR the bar crosses reverses the trend.
  void Step(State& s, double high, double low) const;
  bool HasWindow() const { return m_window.size() == 4; }

  double m_step = 0.02;
  double m_maximum = 0.2;
  double m_builtInStep = 0.02;
  double m_builtInMaximum = 0.2;
  std::vector<double> m_saved;
};
