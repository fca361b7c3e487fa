// The Money Flow Index: the share, in percent, of the volume-weighted
// typical-price flow of the last n bars that came on rising bars.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_flow_common.h"

class CStudyMFI : public CStudyOnePeriod {
 public:
  CStudyMFI();
  CStudyMFI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  int GetNameId() const override { return 11585; }

  // For the study factory: a study with the built-in parameters (the page's
  // period goes in by ApplyNew).
  static std::unique_ptr<CStudy> MakeNew(CChart* chart, CPriceSeries* series, int kind);

  static constexpr uint16_t kBuiltInPeriod = 14;
  // A window whose flows total no more than this shows an index of 0.
  static constexpr double kLeastTotal = 0.0001;
  // The index of a window's rising flows and all its flows.
  static double Index(double positive, double total) { return total > kLeastTotal ? 100 * positive / total : 0.0; }

 private:
  struct State {
    double positive = 0.0;
    double negative = 0.0;
    // Flows in each sum: a sum whose flows have all left is exactly 0.
    int32_t positiveCount = 0;
    int32_t negativeCount = 0;
    double previousTypical = 0.0;
    // Where the next bar's signed flow goes in the ring.
    size_t at = 0;
  };
  void Compute(const CPriceBar* next);
  // Bar i stepped on the typical prices and volumes of bars 0 to i: the
  // sums move on and, from
  // bar n on, its index comes back (else 0).
  template <class Typical, class Column>
  double Advance(State& s, int32_t i, const Typical& typical, const Column& volume);
  // The sums' step alone.
  template <class Typical, class Column>
  void AdvanceSums(State& s, int32_t i, const Typical& typical, const Column& volume);
  // Index() of `count` bars' sums, several to an instruction.
  static void Indexes(const double* positives, const double* totals, double* out, int32_t count);
  // The typical prices of bars from `from` on, as Advance reads them.
  struct CTypical {
    const double* stretch;
    int32_t from;
    double operator[](size_t j) const { return stretch[j - static_cast<size_t>(from)]; }
  };
  template <class Of>
  struct CLiveTypical {
    Of of;
    double operator[](size_t j) const { return of(j); }
  };
  static constexpr int32_t kTypicalStretch = 512;
  std::vector<double> m_typicalScratch;
  void LiveStep(int32_t i, const CPriceBar* next);

  // The signed flows of the newest n + 1 bars, a ring: + on a rising typical
  // price, - on a falling one. The one n bars back leaves the window and the
  // newest can be stepped again without losing it.
  std::vector<double> m_signed;
  size_t m_stepped = 0;
  CLiveSteps<State> m_steps;
};
