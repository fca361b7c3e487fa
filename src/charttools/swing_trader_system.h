// The bar-colouring system: every bar takes the colour of the side of a
// moving average (simple, weighted or exponential, over a chosen price,
// shifted by some bars) on which it closes. A change of side at a closed
// bar is announced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart_signal.h"

class CPriceBar;

class CSwingTraderSystem : public CTradeSignal {
 public:
  CSwingTraderSystem();

  void Serialize(CArchive& ar) override;
  void LoadDefaultParams() override;
  void SaveDefaultParams() override;
  void ApplyParamText(const std::string& text);
  std::string GetParamText() const;
  // The system is picked through the price element, never on the chart.
  bool HitTest(CChartPoint, int32_t, int32_t, int32_t, int32_t) override { return false; }
  void Draw(CChartDC& dc, int32_t bar, int32_t x, int32_t top, int32_t bottom, double close, int& code,
            ChartColor& colour) override;
  void Compute() override;
  void Refresh(int32_t bar, const CPriceBar* priceBar, const std::string& symbol) override;
  void UpdateLast() override;
  int GetSystemKind() const override { return kSignalKindBars; }
  bool HasRecord() const override { return true; }
  std::string GetTitle() const override { return "Swing Trader System"; }
  void CopyTo(CTradeSignal& other) const override;
  void ClampParams();

  // Price kinds: 0 open, 1 high, 2 low, 3 close, 4 median, 5 typical; 0 for
  // a null bar or another kind.
  static double GetBarPrice(const CPriceBar* bar, int kind);
  // Appends the averages of x (oldest first) with period p and kind k
  // (0 simple, 1 weighted, 2 exponential) to `out`.
  static void MovingAverage(const std::vector<double>& x, std::vector<double>& out, int p, int k);

  int32_t m_maType = 0;
  int32_t m_maPrice = 3;
  int32_t m_maPeriod = 3;
  int32_t m_offset = 1;
  int32_t m_aboveColor = 5;
  int32_t m_belowColor = 23;
  int32_t m_equalColor = 2;
  int32_t m_skipLastBar = 0;
  int32_t m_reserved = 0;

  static constexpr int32_t kMaxPeriod = 1000;
  static constexpr int32_t kMaxOffset = 1000;

 private:
  int32_t CodeOf(double close, double average) const;
  std::vector<double> m_prices;  // reused by Compute
  std::vector<double> m_closes;  // reused by Compute: the bars are read once
  std::vector<double> m_averages;
};
