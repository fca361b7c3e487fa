// The MACD histogram: the MACD line (fast minus slow exponential average of
// the close) less its exponential signal line, drawn as one histogram. It
// keeps its own three averages rather than a MACD study's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CStudyMACDH : public CStudy {
 public:
  // Made empty for a chart file to fill (periods 12, 26, 9 until it does).
  CStudyMACDH();
  CStudyMACDH(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t fast, uint16_t slow, uint16_t signal);

  void Serialize(CArchive& ar) override;
  std::string GetTitle() const override;
  int GetNameId() const override { return 11632; }
  // 1 fast, 2 slow, 3 signal; 9 for any other index.
  uint16_t GetPeriod(int index) const override;
  void FillDefaultParams(CStudyParamData& page) override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;

  void SetPeriods(uint16_t fast, uint16_t slow, uint16_t signal);
  int GetMinderTypeIndex() const { return 66; }

  // The range the page allows each period; the study computes nothing with
  // a period outside it (a damaged chart file).
  static constexpr uint16_t kPeriodLow = 2;
  static constexpr uint16_t kPeriodHigh = 10000;

 private:
  struct Averages {
    double fast = 0.0;
    double slow = 0.0;
    double signal = 0.0;
  };
  bool PeriodsValid() const;
  // The averages after a bar of close `close` that follows `from`.
  Averages Step(const Averages& from, double close) const;
  // Every bar of the series and, when given, the bar about to be appended.
  void Compute(const CPriceBar* next);

  uint16_t m_fast = 12;
  uint16_t m_slow = 26;
  uint16_t m_signal = 9;
  // After the newest bar, and after the bar before it.
  Averages m_current;
  Averages m_previous;
  // The closes with the bar about to be appended, when one is.
  std::vector<double> m_closeScratch;
};
