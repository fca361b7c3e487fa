// True Strength Index: 100 times the double-smoothed momentum over the
// double-smoothed absolute momentum. `CStudyTSI` smooths the one-bar
// momentum exponentially; `CStudyTSI2` takes an n-bar momentum (difference
// or percent), simple or exponential smoothing, and adds the running mean
// of all its values.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CStudyTSI : public CStudy {
 public:
  CStudyTSI();
  CStudyTSI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n, uint16_t m);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "TSI"; }
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  uint16_t GetPeriod(int index) const override { return index == 1 ? m_n : index == 2 ? m_m : 10; }
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11638; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // Both kept within what the page admits.
  void SetPeriods(uint16_t n, uint16_t m);

  // p[i] - p[i - 1] for every price after the first.
  static void CalcDifferences(const std::vector<double>& prices, std::vector<double>& out);
  // Exponential smoothing seeded with in[0]; a value from input k - 1 on
  // (input 0 itself never gives one). Nothing for k < 1 or fewer than k
  // inputs.
  static void SmoothEma(const std::vector<double>& in, std::vector<double>& out, int32_t k);
  // Open, high, low by the field; anything else the close.
  static double GetInputPrice(const CPriceBar& bar, int32_t field);

  static constexpr int32_t kPeriodLow = 2;
  static constexpr int32_t kPeriodHigh = 10000;

 private:
  void Init();
  // The line over the series and, when given, the bar about to be appended.
  void Compute(const CPriceBar* next);
  // The line from the input prices.
  void Lines();

  uint16_t m_n = 10;
  uint16_t m_m = 5;
  std::vector<double> m_prices;
  int32_t m_sheetPrice = 3;
  std::array<std::vector<double>, 6> m_work;
};

class CStudyTSI2 : public CStudy {
 public:
  enum : int32_t { kMomentumDifference = 0, kMomentumPercent = 1 };
  enum : int32_t { kAverageSimple = 0, kAverageExponential = 1 };

  CStudyTSI2();
  CStudyTSI2(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t r, uint16_t s1, uint16_t s2);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "TSI2"; }
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  uint16_t GetPeriod(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11642; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // The periods kept within what the page admits.
  void SetPeriods(uint16_t r, uint16_t s1, uint16_t s2);
  void SetMethods(int32_t momentum, int32_t average) {
    m_momentumMethod = momentum;
    m_averageMethod = average;
  }
  int32_t GetMomentumMethod() const { return m_momentumMethod; }
  int32_t GetAverageMethod() const { return m_averageMethod; }

  // p[i] - p[i - r], or its percentage of p[i - r] (no change when that
  // price is 0); nothing for another method.
  static void CalcMomentum(const std::vector<double>& prices, std::vector<double>& out, int32_t r, int32_t method);
  // Simple (running sum) or exponential smoothing of period k.
  static void SmoothAverage(const std::vector<double>& in, std::vector<double>& out, int32_t k, int32_t method);
  static double GetInputPrice(const CPriceBar& bar, int32_t field);

  static constexpr int32_t kPeriodLow = 1;
  static constexpr int32_t kPeriodHigh = 252;

 private:
  void Init();
  void Compute(const CPriceBar* next);
  void Lines();

  uint16_t m_r = 3;
  uint16_t m_s1 = 5;
  uint16_t m_s2 = 21;
  int32_t m_momentumMethod = kMomentumDifference;
  int32_t m_averageMethod = kAverageSimple;
  std::vector<double> m_prices;
  int32_t m_sheetPrice = 3;
  std::array<std::vector<double>, 6> m_work;
};
