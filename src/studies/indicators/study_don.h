// Donchian Channels: the highest high, the lowest low and their midpoint
// over the last n bars.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CPriceBar;
class CPriceSeries;

class CStudyDON : public CStudy {
 public:
  CStudyDON();
  CStudyDON(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "Donchain"; }
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  void Draw(CChartDC& dc) override;
  uint16_t GetPeriod(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11631; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  // The prices the channel is made of, by the price field: 0 open, 1 and 2
  // high and low, 3 close, 4 the typical price; 0.0 for any other field.
  virtual double GetHighPrice(const CPriceBar& bar) const;
  virtual double GetLowPrice(const CPriceBar& bar) const;

  void SetPeriod(uint16_t period) { m_periods[0] = period; }

  static constexpr uint16_t kDefaultPeriod = 10;
  static constexpr int32_t kDefaultPrice = 1;
  // The page accepts 2 to 10000; another period (a damaged chart file)
  // computes nothing.
  static constexpr uint16_t kMinPeriod = 2;
  static constexpr uint16_t kMaxPeriod = 10000;

 private:
  // The period when it can be computed, else 0.
  uint16_t ValidPeriod() const;
  void Compute(const CPriceBar* next);
  // The high (or low) prices of the series' bars as GetHighPrice (or
  // GetLowPrice) reads them: a column, or made in m_priceScratch.
  std::span<const double> HeldPrices(bool high);
  // Highest and lowest of the newest bars of the series, and of `next`
  // (the bar about to be appended) when given, n in all.
  void Extremes(const CPriceBar* next, int32_t n, double& highest, double& lowest) const;
  void SetLast(double highest, double lowest);

  // The price field the page edits while the sheet runs.
  int32_t m_sheetPrice = kDefaultPrice;
  std::vector<double> m_priceScratch;
};
