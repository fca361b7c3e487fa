// Envelopes: bands a fixed percentage above and below a simple, weighted
// or exponential moving average of one price.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_sma.h"

class CStudyENV : public CStudySMA {
 public:
  enum EMethod : int32_t { kSimple = 0, kWeighted = 1, kExponential = 2 };

  CStudyENV();
  CStudyENV(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, double percent, int32_t method,
            int32_t price);

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11644; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  double GetPercent() const { return m_percent; }
  void SetPercent(double percent) { m_percent = percent; }
  int32_t GetMethod() const { return m_param1; }
  void SetMethod(int32_t method) { m_param1 = method; }
  // The price input; kept as the second parameter word too.
  void SetPrice(int32_t price);

  static constexpr uint16_t kMaxPeriod = 10000;

  // The running state of the average after one bar.
  struct Average {
    double sum = 0.0;       // the window's prices
    double weighted = 0.0;  // the window's prices weighted 1 (oldest) to its length
    double ema = 0.0;
    int32_t length = 0;  // prices in the window
  };

 private:
  void Compute(const CPriceBar* next);
  // The state after a bar of price p; `dropped` is the price leaving the
  // window (when `drops`), `first` is the series' first bar.
  Average Step(const Average& before, double p, bool drops, double dropped, bool first) const;
  double Value(const Average& a) const;
  void Append(int32_t position, double average);

  double m_percent = 3.0;
  // The state after the newest bar and after the bar before it, and the
  // newest n + 1 prices (the window and the price it dropped last).
  Average m_last;
  Average m_before;
  // Working copies the parameter page edits while the sheet runs.
  int16_t m_sheetShift = 0;
  int16_t m_sheetMethod = 0;
  int32_t m_sheetPrice = 3;
};
