// On Balance Volume: each bar's own volume added when the close rose and
// taken off when it fell; and Moving OBV, the same line with a short and a
// long simple moving average of it. Both compute only for symbols that
// carry volume.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "studies/framework/study.h"

class CPriceBar;
class CPriceSeries;

class CStudyOBV : public CStudy {
 public:
  CStudyOBV();
  CStudyOBV(CChart* chart, CPriceSeries* series, int16_t seriesIndex);

  void UpdateLastBar() override;
  std::string GetTitle() const override { return "OBV"; }
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11579; }
  void SetStudyData() override;

  double GetNewestClose() const { return m_newestClose; }
  double GetPreviousClose() const { return m_previousClose; }

 protected:
  // Whether the series' symbol carries volume.
  bool HasVolume() const;
  // Line 0 over the series and, when given, the bar about to be appended.
  void ComputeOBV(const CPriceBar* next);

  double m_newestClose = 0.0;
  double m_previousClose = 0.0;
};

class CStudyMOBV : public CStudyOBV {
 public:
  static constexpr uint16_t kDefaultShort = 10;
  static constexpr uint16_t kDefaultLong = 14;
  // What the parameter page accepts.
  static constexpr uint16_t kMinPeriod = 2;
  static constexpr uint16_t kMaxPeriod = 10000;

  CStudyMOBV();
  CStudyMOBV(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period1, uint16_t period2);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  uint16_t GetPeriod(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11580; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  void SetPeriods(uint16_t period1, uint16_t period2);

 private:
  void InitMOBV(uint16_t period1, uint16_t period2);
  // The OBV line and both averages over the series and, when given, the
  // bar about to be appended to it.
  void ComputeAll(const CPriceBar* next);
  // A sum of n OBV values at point c from the sum at the point before: the
  // value of point c enters, then the value n points back leaves.
  double StepSum(double before, size_t c, uint16_t n) const;

  // The running sums of the newest s and l OBV values, and the same sums
  // one point earlier (a change of the newest bar redoes its step).
  double m_shortSum = 0.0;
  double m_longSum = 0.0;
  double m_shortBefore = 0.0;
  double m_longBefore = 0.0;
};
