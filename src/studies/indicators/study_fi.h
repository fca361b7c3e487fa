// Force Index: the bar-to-bar change of a moving average of the close,
// times the bar's volume.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CStudyFI : public CStudy {
 public:
  CStudyFI();
  CStudyFI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int16_t method);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "FI"; }
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  uint16_t GetPeriod(int) const override { return m_period; }
  uint16_t GetPeriod2(int) const override { return static_cast<uint16_t>(m_method); }
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11628; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // The period is kept within what the page admits.
  void SetParameters(uint16_t period, int16_t method);
  int16_t GetMethod() const { return m_method; }

  // The force line from closes and volumes (one of each per bar);
  // `average` holds the averages of the closes.
  static void ForceLine(std::span<const double> closes, std::span<const double> volumes, int32_t period, int32_t method,
                        CStudyValueArray& line, std::vector<double>& average);

  static constexpr int32_t kPeriodLow = 1;
  static constexpr int32_t kPeriodHigh = 10000;
  static constexpr uint16_t kDefaultPeriod = 13;
  static constexpr int16_t kDefaultMethod = 2;

 private:
  void Init();
  // The line over the series and, when given, the bar about to be
  // appended; false when the series cannot have one (the line is left).
  bool Compute(const CPriceBar* next);

  uint16_t m_period = kDefaultPeriod;
  int16_t m_method = kDefaultMethod;
  // Kept for the chart file only.
  int32_t m_word1 = 0;
  int32_t m_word2 = 0;
  // What the property sheet edits before the study takes it.
  int16_t m_sheetPeriod = 0;
  int16_t m_sheetMethod = 0;
  // The close and volume columns with the bar about to be appended, when
  // one is, and the averages of the closes: kept between computations.
  std::vector<double> m_closes;
  std::vector<double> m_volumes;
  std::vector<double> m_average;
};
