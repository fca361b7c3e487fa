// The price oscillator: how far a short moving average of the close lies
// from a long one, in percent of the long average or in price points. Both
// averages are simple or both exponential.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CPriceBar;
class CPriceSeries;

class CStudyPOSC : public CStudy {
 public:
  static constexpr uint16_t kDefaultShort = 10;
  static constexpr uint16_t kDefaultLong = 30;
  enum EDisplay : int32_t { kPercent = 0, kPoints = 1 };
  enum EMethod : uint16_t { kSimple = 0, kExponential = 1 };

  // Made empty for a chart file to fill.
  CStudyPOSC();
  CStudyPOSC(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t shortPeriod, uint16_t longPeriod,
             int32_t displayMode, uint16_t averageMethod);

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  void FillDefaultParams(CStudyParamData& page) override;
  uint16_t GetPeriod(int index) const override;
  uint16_t GetPeriod2(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  int GetNameId() const override { return 11581; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  uint16_t GetShortPeriod() const { return m_shortPeriod; }
  uint16_t GetLongPeriod() const { return m_longPeriod; }
  int32_t GetDisplayMode() const { return m_displayMode; }
  uint16_t GetAverageMethod() const { return m_averageMethod; }
  void SetPeriods(uint16_t shortPeriod, uint16_t longPeriod);
  void SetDisplayMode(int32_t mode) { m_displayMode = mode; }
  void SetAverageMethod(uint16_t method) { m_averageMethod = method; }

  // The oscillator of two averages in the study's display mode.
  double Oscillator(double shortAverage, double longAverage) const;

 private:
  void InitPOSC(uint16_t shortPeriod, uint16_t longPeriod, int32_t displayMode, uint16_t averageMethod);
  bool IsExponential() const { return m_averageMethod == kExponential; }
  // The line over the series and, when given, the bar about to be appended
  // to it.
  void Compute(const CPriceBar* next);

  uint16_t m_shortPeriod = kDefaultShort;
  uint16_t m_longPeriod = kDefaultLong;
  int32_t m_displayMode = kPercent;
  uint16_t m_averageMethod = kSimple;
  double m_shortSum = 0.0;
  double m_longSum = 0.0;
  double m_longEma = 0.0;
  double m_shortEma = 0.0;
  // The two averages at the bar before the newest, so that a change of the
  // newest bar is followed in the exponential method too.
  double m_prevLongEma = 0.0;
  double m_prevShortEma = 0.0;
  // The closes and the bar about to be appended, for a full computation
  // that is given one; kept, so it allocates nothing once its size is
  // reached.
  std::vector<double> m_closeScratch;
};
