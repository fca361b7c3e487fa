// The values of the multi-period parameter pages: two or more periods,
// with a moving average of the study, a percent/point method or a price.
#pragma once

#include <cstdint>

#include "studies/framework/study_params.h"

// MACD, Volume MACD, Stochastic Momentum Index (with its moving average and
// "Use") and Percentage Price Oscillator.
class CStdMACDParaData : public CStudyParamData {
 public:
  // With the default name id of 0, IsSMI() is false, so the Stochastic Momentum Index has to be
  // asked for by passing 11648.
  CStdMACDParaData(CStudy* study = nullptr, int nameId = 0, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdMACDParaPage"; }
  // The last three pointers may be left out by a study without those settings. All the period
  // arguments share one type, so two passed in the wrong order still compile.
  void SetParameters(uint16_t* period1, uint16_t* period2, uint16_t* smoothing = nullptr, uint16_t* maPeriod = nullptr,
                     int32_t* use = nullptr);
  // The settings are const here and writable in ApplyValues: loading can only read them, while
  // applying may change them.
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;
  // Several studies share this class, so the stem cannot be one constant. The classes for a single
  // study, such as CStdPOSCParaData, declare no such method.
  const char* DefaultStem() const;
  bool IsSMI() const { return m_nameId == 11648; }

  // Starts at 1, inside its range, while both periods start at 0. That is below their minimum of
  // 1, so a 0 there means nothing has been loaded yet.
  uint32_t m_smoothing = 1;  // 1-10000
  uint32_t m_period1 = 0;    // 1-10000
  uint32_t m_period2 = 0;    // 1-10000
  int m_use = 0;
  // The top of 10000 fits in signed 16 bits, which end at 32767, although the caller's variable
  // behind m_pMaPeriod is unsigned.
  int16_t m_maPeriod = 6;  // 1-10000

  // The pointers refer to variables of the caller and start as null. The class declares no
  // destructor that would free them, so the caller keeps ownership and must keep the variables
  // alive while they are in use.
  uint16_t* m_pPeriod1 = nullptr;
  uint16_t* m_pPeriod2 = nullptr;
  uint16_t* m_pSmoothing = nullptr;
  uint16_t* m_pMaPeriod = nullptr;
  int32_t* m_pUse = nullptr;
};

// Price OSC.
class CStdPOSCParaData : public CStudyParamData {
 public:
  CStdPOSCParaData(CStudy* study = nullptr, int nameId = 11581, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdPOSCParaPage"; }
  // The short period comes first here, while the members below start with the long one. The two
  // methods differ in width: method is 32 bits, maMethod 16.
  void SetParameters(uint16_t* shortPeriod, uint16_t* longPeriod, int32_t* method, uint16_t* maMethod);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;

  uint32_t m_longPeriod = 0;
  uint32_t m_shortPeriod = 0;
  // The start value -1 matches neither list entry, so an unset method can be told from Percent,
  // which is 0.
  int m_method = -1;   // 0 Percent, 1 Point
  int m_maMethod = 0;  // "SMA", "EMA"

  uint16_t* m_pShortPeriod = nullptr;
  uint16_t* m_pLongPeriod = nullptr;
  int32_t* m_pMethod = nullptr;
  uint16_t* m_pMaMethod = nullptr;
};

// Price ROC (with its moving average and "Use"), PCNT and Volume ROC.
class CStdROCParaData : public CStudyParamData {
 public:
  CStdROCParaData(CStudy* study = nullptr, int nameId = 0, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdROCParaPage"; }
  // Default arguments can only be dropped from the end, so a caller that passes use must also
  // write out maMethod and maPeriod, as null if need be.
  void SetParameters(uint16_t* period, int32_t* method, uint16_t* maMethod = nullptr, uint16_t* maPeriod = nullptr,
                     int32_t* use = nullptr);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;
  const char* DefaultStem() const;
  bool IsPriceROC() const { return m_nameId == 11589; }

  // Numbered as in CStdPOSCParaData and also unset at -1; CStdTSI2ParaData numbers the same two
  // choices the other way round.
  int m_method = -1;      // 0 Percent, 1 Point
  uint32_t m_period = 0;  // 1-10000
  uint32_t m_maPeriod = 0;
  int m_use = 0;
  int m_maMethod = 0;  // "SMA", "EMA"

  uint16_t* m_pPeriod = nullptr;
  int32_t* m_pMethod = nullptr;
  uint16_t* m_pMaMethod = nullptr;
  uint16_t* m_pMaPeriod = nullptr;
  int32_t* m_pUse = nullptr;
};

// Fast, Slow and Slow2 Stochastics.
class CStdSTOParaData : public CStudyParamData {
 public:
  CStdSTOParaData(CStudy* study = nullptr, int nameId = 0, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdSTOParaPage"; }
  // The order is K, slowing, D, which differs from the order of the members below. The moving
  // average method is a 32-bit variable here, not 16-bit as in CStdROCParaData.
  void SetParameters(uint16_t* kPeriod, uint16_t* slowing, uint16_t* dPeriod, int32_t* maMethod);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;
  const char* DefaultStem() const;
  bool IsFast() const { return m_nameId == 11565; }

  uint32_t m_dPeriod = 0;  // 1-10000 each
  uint32_t m_kPeriod = 0;
  uint32_t m_slowing = 0;
  // Index 0 is MMA and SMA is 1, while 0 means SMA in CStdROCParaData, so a method number cannot
  // be carried from one class to the other.
  int m_maMethod = 0;  // "MMA,SMA,EMA,WMA," (the list stays hidden)

  uint16_t* m_pKPeriod = nullptr;
  uint16_t* m_pSlowing = nullptr;
  uint16_t* m_pDPeriod = nullptr;
  int32_t* m_pMaMethod = nullptr;
};

// Two or three periods: DMI, TRIX, Moving OBV, the Bill Williams AO and
// AC; MACD Histogram, Ultimate Oscillator, DMA and Coppock with a third.
class CStdTRIXParaData : public CStudyParamData {
 public:
  CStdTRIXParaData(CStudy* study = nullptr, int nameId = 0, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdTRIXParaPage"; }
  // The third period is optional because only some of the studies use it; HasThird() tells which
  // kind this is.
  void SetParameters(uint16_t* period1, uint16_t* period2, uint16_t* period3 = nullptr);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;
  const char* DefaultStem() const;
  bool HasThird() const;

  // All three start at the minimum of 2, so they are in range even before a load.
  uint32_t m_period1 = 2;  // 2-10000 each
  uint32_t m_period2 = 2;
  uint32_t m_period3 = 2;

  uint16_t* m_pPeriod1 = nullptr;
  uint16_t* m_pPeriod2 = nullptr;
  uint16_t* m_pPeriod3 = nullptr;
};

// RSI, Spread (moving average only) and Range Indicator.
class CStdRSIParaData : public CStudyParamData {
 public:
  CStdRSIParaData(CStudy* study = nullptr, int nameId = 0, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdRSIParaPage"; }
  void SetParameters(uint16_t* period, uint16_t* maPeriod, int32_t* maMethod = nullptr);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;
  const char* DefaultStem() const;
  // The three ids differ, so at most one of these tests is true, and with the default name id of 0
  // none is.
  bool IsRSI() const { return m_nameId == 11564; }
  bool IsSpread() const { return m_nameId == 11624; }
  bool IsRangeIndicator() const { return m_nameId == 11637; }

  // Both periods start at 1, one below their minimum of 2, so the start value is not a usable
  // period.
  uint32_t m_period = 1;    // 2-10000
  uint32_t m_maPeriod = 1;  // 2-10000
  int m_maMethod = 0;       // "SMA", "EMA", "WMA"

  uint16_t* m_pPeriod = nullptr;
  uint16_t* m_pMaPeriod = nullptr;
  int32_t* m_pMaMethod = nullptr;
};

// Ichimoku.
class CStdIKHParaData : public CStudyParamData {
 public:
  CStdIKHParaData(CStudy* study = nullptr, int nameId = 11621, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdIKHParaPage"; }
  // All five pointers have the same type, so the compiler cannot catch a wrong order; it is the
  // order of the members below.
  void SetParameters(uint16_t* tenkan, uint16_t* kijun, uint16_t* chikou, uint16_t* senkou, uint16_t* shift);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;

  uint32_t m_tenkan = 0;  // 1-400
  uint32_t m_kijun = 0;
  uint32_t m_chikou = 0;
  uint32_t m_senkou = 0;
  uint32_t m_shift = 0;

  uint16_t* m_pTenkan = nullptr;
  uint16_t* m_pKijun = nullptr;
  uint16_t* m_pChikou = nullptr;
  uint16_t* m_pSenkou = nullptr;
  uint16_t* m_pShift = nullptr;
};

// Bill Williams Alligator; the name id is always its own.
class CStdWSSParaData : public CStudyParamData {
 public:
  CStdWSSParaData(CStudy* study = nullptr, int nameId = 11616, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdWSSParaPage"; }
  // The periods run from long to short, the reverse of CStdPOSCParaData, and the shifts follow in
  // the same order: shift1 belongs with the long period.
  void SetParameters(uint16_t* longPeriod, uint16_t* midPeriod, uint16_t* shortPeriod, int32_t* shift1, int32_t* shift2,
                     int32_t* shift3, int32_t* price);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;

  // These start values are the well-known Alligator set, 13, 8 and 5 bars shifted by 8, 5 and 3,
  // so the object is usable before any load.
  uint32_t m_longPeriod = 13;  // 2-10000 each
  uint32_t m_midPeriod = 8;
  uint32_t m_shortPeriod = 5;
  int m_shift1 = 8;  // -10000 to 10000 each
  int m_shift2 = 5;
  int m_shift3 = 3;
  int m_price = 4;  // price list of six

  uint16_t* m_pLongPeriod = nullptr;
  uint16_t* m_pMidPeriod = nullptr;
  uint16_t* m_pShortPeriod = nullptr;
  int32_t* m_pShift1 = nullptr;
  int32_t* m_pShift2 = nullptr;
  int32_t* m_pShift3 = nullptr;
  int32_t* m_pPrice = nullptr;
};

// True Strength Index v2.0.
class CStdTSI2ParaData : public CStudyParamData {
 public:
  CStdTSI2ParaData(CStudy* study = nullptr, int nameId = 11642, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdTSI2ParaPage"; }
  // The three 16-bit periods come first, then three 32-bit choices in the order method, price,
  // maMethod. Within each group a swap goes unnoticed by the compiler.
  void SetParameters(uint16_t* rocPeriod, uint16_t* maPeriod, uint16_t* smooth, int32_t* method, int32_t* price,
                     int32_t* maMethod);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;

  // Here 1 is Percent, whereas in the Price OSC and ROC classes 0 is Percent; convert the number
  // when moving a choice between them.
  int m_method = 1;          // 0 "Point", 1 "Percent"
  int m_price = 3;           // price list of six
  int m_maMethod = 0;        // "SIMPLE", "EXPONENTIAL"
  uint32_t m_rocPeriod = 3;  // 1-252 each
  uint32_t m_maPeriod = 5;
  uint32_t m_smooth = 21;

  uint16_t* m_pRocPeriod = nullptr;
  uint16_t* m_pMaPeriod = nullptr;
  uint16_t* m_pSmooth = nullptr;
  int32_t* m_pMethod = nullptr;
  int32_t* m_pPrice = nullptr;
  int32_t* m_pMaMethod = nullptr;
};
