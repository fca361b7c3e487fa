// Variable Index Dynamic Average: an exponential average whose smoothing
// constant is scaled by the absolute Chande momentum of the last n bars,
// so it follows the price closely in a trend and hardly moves in a range.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"
#include "studies/indicators/study_cmo.h"

class CPriceBar;
class CPriceSeries;

class CStudyVIDYA : public CStudy {
 public:
  CStudyVIDYA();
  CStudyVIDYA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n, uint16_t m);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "VIDYA"; }
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  uint16_t GetPeriod(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11639; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // n the momentum period, m the smoothing period.
  void SetPeriods(uint16_t n, uint16_t m);

  static constexpr uint16_t kDefaultMomentum = 9;
  static constexpr uint16_t kDefaultSmoothing = 5;
  static constexpr uint16_t kMaxPeriod = 10000;

 private:
  bool ValidPeriods() const;
  // The whole computation over the series' bars and, when given, the bar
  // about to be appended.
  void Compute(const CPriceBar* next);
  // The value at bar t of price p after `previous` (the value at t - 1).
  double ValueAt(const CMoveSums& sums, double p, double previous) const;

  CMoveSums m_before;
  CMoveSums m_last;
  int32_t m_sheetPrice = 3;
  // The prices of a full computation with the bar about to be appended,
  // kept so a computation allocates nothing once its size is reached.
  std::vector<double> m_priceScratch;
};
