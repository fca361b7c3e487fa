// The values of the pivotal point page: the interval whose previous period
// gives the levels, whether the levels stay out of the chart's scale,
// whether they are drawn over the last few periods only, and whether the
// third levels and the labels show.
#pragma once

#include <cstdint>
#include <string>

#include "studies/framework/study_params.h"

class CStdPivotalPointParaData : public CStudyParamData {
 public:
  // Entries of the interval list: Yearly, Quarterly, Monthly, Weekly, Daily.
  static constexpr int kIntervals = 5;
  static constexpr int kDaily = 4;
  static constexpr int kDefaultCount = 5;
  static constexpr int kMaxCount = 65535;

  explicit CStdPivotalPointParaData(CStudy* study = nullptr, int nameId = 11636, bool useDefaults = false);

  const char* GetPageClassName() const override { return "CStdPivotalPointParaPage"; }
  // Where the six values go; any may be null.
  void SetParameters(uint16_t* interval, uint16_t* notRescaled, uint16_t* limit, uint16_t* limitCount,
                     uint16_t* showR3S3, uint16_t* showLabel);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;

  // The six values as "%d," each.
  std::string FormatDefaultString() const;
  // Reads a default string: each value is taken only while the values
  // before it were, so the first missing or empty value ends the reading
  // and every later value keeps its default.
  void ReadDefaultString(const std::string& text);
  // A count of 0 or less, or above 65535, is 5.
  static int32_t NormaliseCount(int32_t count);

  int32_t m_interval = 0;
  int32_t m_notRescaled = 0;
  int32_t m_limit = 0;
  int32_t m_limitCount = kDefaultCount;
  int32_t m_showR3S3 = 0;
  int32_t m_showLabel = 0;

 private:
  uint16_t* m_pInterval = nullptr;
  uint16_t* m_pNotRescaled = nullptr;
  uint16_t* m_pLimit = nullptr;
  uint16_t* m_pLimitCount = nullptr;
  uint16_t* m_pShowR3S3 = nullptr;
  uint16_t* m_pShowLabel = nullptr;
};
