// Weighted Average Price: a chosen price of the bars weighted by each bar's
// own volume, from the first bar on or over a moving window of bars.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CPriceBar;
class CPriceSeries;

class CStudyWAP : public CStudy {
 public:
  CStudyWAP();
  CStudyWAP(CChart* chart, CPriceSeries* series, int16_t seriesIndex, int32_t price, int32_t period, int32_t moving);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  void Draw(CChartDC& dc) override;
  uint16_t GetPeriod(int index) const override;
  uint16_t GetPeriod2(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11630; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  // The price of a bar by the selector; 0.0 for a selector out of range.
  virtual double GetPrice(const CPriceBar& bar) const;

  int32_t GetMovingFlag() const { return m_moving; }
  int32_t GetPriceSelector() const { return m_price; }
  int32_t GetWindowPeriod() const { return m_period; }
  void SetParameters(int32_t price, int32_t period, int32_t moving);

  static constexpr int32_t kDefaultPrice = 3;
  static constexpr int32_t kDefaultPeriod = 30;
  // The page accepts 2 to 10000; a moving window beyond (a damaged chart
  // file) computes nothing.
  static constexpr int32_t kMaxPeriod = 10000;

  // Price times volume and volume, summed over some bars.
  struct Sums {
    double priceVolume = 0.0;
    double volume = 0.0;
  };

 private:
  bool IsMoving() const { return m_moving != 0 && m_period > 1; }
  bool HasVolume() const;
  void Compute(const CPriceBar* next);
  // GetPrice of every bar and, when given, of `next`: a column of the
  // series for a plain price, else computed into m_priceScratch.
  std::span<const double> Prices(const CPriceBar* next);
  // The newest bar's point: set, added or, when the bar no longer has one,
  // removed.
  void SetNewestPoint(int32_t bar, bool defined, double value);

  int32_t m_price = kDefaultPrice;
  int32_t m_period = kDefaultPeriod;
  int32_t m_moving = 0;
  // Cumulative mode: the sums over every bar but the newest.
  Sums m_sums;
  // Moving mode: the window ending at the newest bar and the one ending a
  // bar before.
  Sums m_window;
  Sums m_windowBefore;
  // Working copies the parameter page edits while the sheet runs.
  int16_t m_sheetPrice = 0;
  int16_t m_sheetPeriod = 0;
  int16_t m_sheetUse = 0;
  // The prices and volumes of a full computation when they are not columns
  // as the series holds them; kept, so a computation allocates nothing once
  // its size is reached.
  std::vector<double> m_priceScratch;
  std::vector<double> m_volumeScratch;
};
