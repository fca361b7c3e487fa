// Ultimate Oscillator: buying pressure over true range in three windows
// (longest, middle, shortest), weighted 1 : 2 : 4 for 28, 14 and 7, with a
// reference line at 50.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CStudyUOS : public CStudy {
 public:
  CStudyUOS();
  // The three periods in any order.
  CStudyUOS(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t a, uint16_t b, uint16_t c);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "UOS"; }
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  uint16_t GetPeriod(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11635; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // Sorted so that N1 >= N2 >= N3, each kept within what the page admits.
  void SetPeriods(uint16_t a, uint16_t b, uint16_t c);
  uint16_t GetN1() const { return m_n1; }
  uint16_t GetN2() const { return m_n2; }
  uint16_t GetN3() const { return m_n3; }

  static constexpr int32_t kPeriodLow = 2;
  static constexpr int32_t kPeriodHigh = 10000;

 private:
  // Running sums of buying pressure and true range over the three windows.
  struct Sums {
    std::array<double, 3> bp{};
    std::array<double, 3> tr{};
  };

  void Init();
  bool CanCompute() const;
  // The line over the series and, when given, the bar about to be appended.
  void Compute(const CPriceBar* next);
  // The oscillator of the three windows' sums.
  double Oscillator(const Sums& sums) const;
  // The windows' weights and the scale of their sum, and the oscillator
  // with them: a full computation takes them once.
  struct Weights {
    double w1, w2, w3, scale;
  };
  Weights OscillatorWeights() const;
  static double OscillatorOf(const Sums& sums, const Weights& weights);
  // Slides the sums by the value entering at value position p (the bar
  // p + 1, closing `bar` after `previousClose`), reading the leaving values
  // from the series.
  void Slide(Sums& sums, int32_t p, const CPriceBar& bar, double previousClose) const;

  uint16_t m_n1 = 28;
  uint16_t m_n2 = 14;
  uint16_t m_n3 = 8;
  // The sums at the newest point, and before it (the sums the newest
  // point slid from).
  Sums m_sums;
  Sums m_sumsBefore;
  // The buying pressures and true ranges of a full computation, kept so a
  // computation allocates nothing once its size is reached.
  CStudyValueArray::Doubles m_bp;
  CStudyValueArray::Doubles m_tr;
  // A stretch of bars' six sums, a row per sum, for the wide route's
  // oscillators; kept between computations.
  std::vector<double> m_stretchSums;
};
