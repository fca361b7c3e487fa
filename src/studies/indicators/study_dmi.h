// The Directional Movement Indicators: +DI and -DI from the smoothed
// directional movements and true range, and the ADX, the smoothed
// directional index.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CStudyDMI : public CStudy {
 public:
  CStudyDMI();
  CStudyDMI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t adxPeriod, uint16_t diPeriod);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  bool DrawLastPoints(CChartDC& dc) override;
  void DrawLastSegments(CChartDC& dc) override;
  void Draw(CChartDC& dc) override { DrawIfPriced(dc); }
  void UpdateLastBar() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void SetStudyData() override;
  std::string GetTitle() const override;
  int GetLegendItem(int part, std::string& text, ChartColor& colour) const override;
  void FillDefaultParams(CStudyParamData& page) override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  uint16_t GetPeriod(int index) const override;
  int GetNameId() const override { return 11570; }

  uint16_t GetAdxPeriod() const { return m_periods[1]; }
  uint16_t GetDiPeriod() const { return m_periods[2]; }
  void SetPeriods(uint16_t adxPeriod, uint16_t diPeriod);
  // High, low and close of the second newest bar and the smoothed values
  // before the newest bar was taken in (empty before a computation).
  const std::vector<double>& GetSavedState() const { return m_saved; }

  // The smoothed sums and the ADX.
  struct State {
    double plusDM = 0.0;
    double minusDM = 0.0;
    double trueRange = 0.0;
    double adx = 0.0;
  };

 private:
  void Init();
  void Compute(const CPriceBar* next);
  // One bar of the ADX stage against the previous bar's high, low and
  // close: the state moves on, the bar's ADX, +DI and -DI come back.
  void Step(State& state, const double previous[3], double high, double low, double out[3]) const;
  bool HasWindow() const { return m_window.size() == 7; }

  std::vector<double> m_saved;
  // The high, low and close columns with the bar about to be appended,
  // when one is.
  std::vector<double> m_highScratch;
  std::vector<double> m_lowScratch;
  std::vector<double> m_closeScratch;
};
