// The values of the generic parameter page, which serves the studies with
// one period and at most one further value (Momentum's moving average and
// its "Use" flag, Williams's %R's second value, Super Trend's multiplier).
#pragma once

#include <cstdint>

#include "studies/framework/study_params.h"

class CStdParaData : public CStudyParamData {
 public:
  CStdParaData(CStudy* study = nullptr, int nameId = 0, bool useDefaults = false);

  const char* GetPageClassName() const override { return "CStdParaPage"; }
  // The caller's variables; the second and third may be null.
  void SetParameters(uint16_t* period, uint16_t* second = nullptr, int32_t* third = nullptr);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;

  // New-study mode: the default string of the name id into the fields.
  void LoadDefaults(const CAppSettings& settings);
  // The default string as Apply writes it.
  std::string FormatDefaults() const;
  // "<stem>" of the name id's default string; "" for a name id not listed.
  const char* DefaultStem() const;

  // Variants by name id.
  bool HasSecond() const;     // the second value is shown and kept
  bool HasReversal() const;   // the "Reversal" box is shown
  bool HasUse() const;        // the "Use" box switches the second value
  bool IsMultiplier() const;  // the second value is captioned "Multiplier"

  static constexpr int kPeriodLow = 1;
  static constexpr int kPeriodHigh = 30000;

  int16_t m_period = 0;
  int m_reversal = 0;  // shown only: neither the study nor the string keeps it
  int16_t m_second = 6;
  int m_use = 0;

  uint16_t* m_pPeriod = nullptr;
  uint16_t* m_pSecond = nullptr;
  int32_t* m_pThird = nullptr;
};
