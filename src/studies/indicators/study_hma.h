// Hull Moving Average: a weighted average, over about the square root of
// the period, of twice the half-period weighted average less the
// full-period one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "studies/indicators/study_sma.h"

class CStudyHMA : public CStudySMA {
 public:
  CStudyHMA();
  CStudyHMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11649; }
  void SetStudyData() override;

  static constexpr uint16_t kDefaultPeriod = 16;
  static constexpr uint16_t kMaxPeriod = 30000;
  // The half period h and the final period s of a period n.
  static uint16_t HalfPeriod(uint16_t n);
  static uint16_t RootPeriod(uint16_t n);

  // A weighted moving average over the newest m inputs (weights 1 for the
  // oldest up to m for the newest), kept as a plain and a weighted running
  // sum. The sums are taken afresh whenever the window starts at a
  // multiple of m, so rounding never builds up; the newest input can be
  // taken back and replaced.
  class WeightedWindow {
   public:
    void Reset(uint16_t m);
    void Push(double x);
    void ReplaceNewest(double x);
    bool Full() const { return m_count >= m_m; }
    bool Empty() const { return m_count == 0; }
    double Value() const { return m_weighted / m_divisor; }

   private:
    int64_t m_m = 0;
    double m_divisor = 1.0;
    std::vector<double> m_ring;
    int64_t m_count = 0;
    double m_sum = 0.0;
    double m_weighted = 0.0;
    double m_sumBefore = 0.0;
    double m_weightedBefore = 0.0;
    double m_left = 0.0;
  };

 private:
  // n when it can be computed (1 to 30000), else 0.
  uint16_t ValidPeriod() const;
  // One bar through the three passes; its points go at `bar`.
  void Step(double price, int32_t bar);
  // The newest bar's price changed: its contributions are taken back and
  // the bar stepped again.
  void Restep(double price, int32_t bar);

  WeightedWindow m_half;
  WeightedWindow m_full;
  WeightedWindow m_root;
  // Whether the computation ran with a period it can use; live steps
  // follow it.
  bool m_ready = false;
};
