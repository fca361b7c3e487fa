// The values of the moving-average page (up to five averages, each with a
// period and an enable box) and of the Guppy page (six short-term and six
// long-term periods); both also carry a vertical percentage, a horizontal
// shift and a price field.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "studies/framework/study_params.h"

// Periods the moving averages take.
inline constexpr int kMaMinPeriod = 1;
inline constexpr int kMaMaxPeriod = 2000;
// Entries of the price list of six (Open ... Typical Price); a price
// outside it shows as Close.
inline constexpr int kMaPriceListSize = 6;
inline constexpr int kMaPriceClose = 3;

int ClampMaPeriod(int64_t period);

class CStdMAParaData : public CStudyParamData {
 public:
  static constexpr int kLines = 5;

  // Simple, weighted, exponential and volume-adjusted averages (name ids
  // 11561, 11562, 11563, 11633, or their insert commands).
  explicit CStdMAParaData(CStudy* study = nullptr, int nameId = 0, bool useDefaults = false);

  const char* GetPageClassName() const override { return "CStdMAParaPage"; }
  // Remembers where the periods and the line mask go, and clamps the
  // caller's periods to 1-2000 at once.
  void SetPeriods(uint16_t* p1, uint16_t* p2, uint16_t* p3, uint16_t* p4, uint16_t* p5, uint16_t* lineMask);
  void SetParameters(int32_t* shift, double* percent, int32_t* price);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;

  // "T,T,F,T,T,9,18,27,50,100,0.0,0,3,": the enable flags, then the
  // periods, the percentage with one decimal, the shift and the price.
  std::string FormatDefaultString() const;
  // Whether the line mask draws line k (all three of its bits set).
  static bool MaskHasLine(uint16_t mask, int line);
  // The stem of the name id's default string ("SMA"), "" when unlisted.
  std::string DefaultStem() const;

  std::array<int32_t, kLines> m_enable{};
  std::array<int32_t, kLines> m_periods{1, 1, 1, 1, 1};
  int32_t m_price = -1;
  int32_t m_shift = 0;
  double m_percent = 0.0;

 private:
  std::array<uint16_t*, kLines> m_pPeriods{};
  uint16_t* m_pLineMask = nullptr;
  int32_t* m_pShift = nullptr;
  double* m_pPercent = nullptr;
  int32_t* m_pPrice = nullptr;
};

class CStdGMMAParaData : public CStudyParamData {
 public:
  static constexpr int kGroup = 6;

  explicit CStdGMMAParaData(CStudy* study = nullptr, int nameId = 11626, bool useDefaults = false);

  const char* GetPageClassName() const override { return "CStdGMMAParaPage"; }
  // Six short-term and six long-term periods each (either may be null).
  void SetPeriods(uint16_t* shortPeriods, uint16_t* longPeriods);
  void SetParameters(int32_t* shift, double* percent, int32_t* price);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;

  // The six short-term and six long-term periods, the percentage with one
  // decimal, the shift and the price, each followed by a comma.
  std::string FormatDefaultString() const;

  std::array<uint32_t, kGroup> m_longPeriods{};
  std::array<uint32_t, kGroup> m_shortPeriods{};
  int32_t m_shift = 0;
  double m_percent = 0.0;
  int32_t m_price = -1;

 private:
  uint16_t* m_pShortPeriods = nullptr;
  uint16_t* m_pLongPeriods = nullptr;
  int32_t* m_pShift = nullptr;
  double* m_pPercent = nullptr;
  int32_t* m_pPrice = nullptr;
};
