// Volume ROC: the change of the bar volume against the bar n places back,
// as a percentage or a difference, plain or exponentially smoothed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "studies/framework/study.h"

class CStudyVRC : public CStudy {
 public:
  enum : int32_t { kModePercent = 0, kModePoint = 1 };
  enum : uint16_t { kMethodPlain = 0, kMethodSmoothed = 1 };

  CStudyVRC();
  CStudyVRC(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int32_t mode, uint16_t method);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  uint16_t GetPeriod(int index) const override;
  uint16_t GetPeriod2(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11601; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // The period is kept within what the page admits.
  void SetParameters(uint16_t period, int32_t mode, uint16_t method);
  int32_t GetMode() const { return m_mode; }
  uint16_t GetMethod() const { return m_method; }

  // The rate of `volume` against `older` in `mode`.
  static double Rate(double volume, double older, int32_t mode);

  static constexpr int32_t kPeriodLow = 1;
  static constexpr int32_t kPeriodHigh = 10000;
  static constexpr uint16_t kDefaultPeriod = 12;

 private:
  void Init();
  // The point value of a rate given the smoothed value before it.
  double PointValue(double rate, double previous) const;

  uint16_t m_period = 0;
  int32_t m_mode = kModePercent;
  uint16_t m_method = kMethodPlain;
};
