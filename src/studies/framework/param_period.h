// The values of the period and price parameter pages: a period with a
// deviation factor, a price field, a method or a shift.
#pragma once

#include <cstdint>

#include "studies/framework/study_params.h"

// The lists these pages offer (and the multi-period pages reuse).
enum : int {
  kPriceListOfFour = 4,  // Open, High, Low, Close
  kPriceListOfSix = 6,   // ... Median Price, Typical Price
  kMethodListSize = 3,   // SIMPLE, WEIGHTED, EXPONENTIAL
};

// %BB; Aroon Oscillator, JAX and Average Daily Range keep the period only.
class CStdBOLBParaData : public CStudyParamData {
 public:
  CStdBOLBParaData(CStudy* study = nullptr, int nameId = 0, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdBOLBParaPage"; }
  void SetParameters(uint16_t* period, double* factor);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;
  const char* DefaultStem() const;
  bool HasFactor() const { return m_nameId == 11629; }

  double m_factor = 0.0;
  uint32_t m_period = 0;  // 1-1000

  uint16_t* m_pPeriod = nullptr;
  double* m_pFactor = nullptr;
};

// Bollinger Bands, Envelops (no shift shown) and Bollinger Bands Width.
class CStdBOLLParaData : public CStudyParamData {
 public:
  CStdBOLLParaData(CStudy* study = nullptr, int nameId = 0, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdBOLLParaPage"; }
  void SetParameters(uint16_t* period, double* deviation, int16_t* shift, int16_t* method, int32_t* price);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;
  const char* DefaultStem() const;
  bool IsEnvelope() const { return m_nameId == 11644; }

  double m_deviation = 0.0;
  int m_shift = 0;
  uint32_t m_period = 0;  // 1-10000
  int m_method = 0;       // method list index
  int m_price = 0;        // price list of six index

  uint16_t* m_pPeriod = nullptr;
  double* m_pDeviation = nullptr;
  int16_t* m_pShift = nullptr;
  int16_t* m_pMethod = nullptr;
  int32_t* m_pPrice = nullptr;
};

// Parabolic SAR.
class CStdPARParaData : public CStudyParamData {
 public:
  CStdPARParaData(CStudy* study = nullptr, int nameId = 11571, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdPARParaPage"; }
  void SetParameters(uint16_t* period, double* maximum, double* step);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;

  uint32_t m_period = 0;  // 1-10000
  double m_maximum = 0.0;
  double m_step = 0.0;

  uint16_t* m_pPeriod = nullptr;
  double* m_pMaximum = nullptr;
  double* m_pStep = nullptr;
};

// Negative and Positive Volume Index, Price And Volume Trend.
class CStdPRICEParaData : public CStudyParamData {
 public:
  CStdPRICEParaData(CStudy* study = nullptr, int nameId = 0, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdPRICEParaPage"; }
  void SetParameters(int32_t* price);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;
  const char* DefaultStem() const;

  int m_price = -1;  // price list of four; -1 none chosen

  int32_t* m_pPrice = nullptr;
};

// Standard Deviation.
class CStdSDParaData : public CStudyParamData {
 public:
  CStdSDParaData(CStudy* study = nullptr, int nameId = 11590, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdSDParaPage"; }
  void SetParameters(uint16_t* period, int32_t* deviation, int32_t* price);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;

  int m_deviation = 0;
  int m_price = -1;
  uint32_t m_period = 0;

  uint16_t* m_pPeriod = nullptr;
  int32_t* m_pDeviation = nullptr;
  int32_t* m_pPrice = nullptr;
};

// Vertical Horizontal Filter, Donchian Channels, Intraday Momentum Index
// (period only), True Strength Index and VIDYA (with smoothing), Chande
// Momentum Oscillator.
class CStdVHFParaData : public CStudyParamData {
 public:
  CStdVHFParaData(CStudy* study = nullptr, int nameId = 0, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdVHFParaPage"; }
  void SetParameters(uint16_t* period, int32_t* price, uint16_t* smooth = nullptr);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;
  const char* DefaultStem() const;
  bool HasPrice() const { return m_nameId != 11634; }
  bool HasSmooth() const { return m_nameId == 11638 || m_nameId == 11639; }

  int m_price = -1;
  uint32_t m_period = 2;  // 2-10000
  uint32_t m_smooth = 2;  // 2-10000

  uint16_t* m_pPeriod = nullptr;
  int32_t* m_pPrice = nullptr;
  uint16_t* m_pSmooth = nullptr;
};

// Volatility.
class CStdVOLParaData : public CStudyParamData {
 public:
  CStdVOLParaData(CStudy* study = nullptr, int nameId = 11600, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdVOLParaPage"; }
  void SetParameters(uint16_t* period, int32_t* rate);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;

  uint32_t m_rate = 0;    // 1-10000
  uint32_t m_period = 0;  // 1-10000

  uint16_t* m_pPeriod = nullptr;
  int32_t* m_pRate = nullptr;
};

// Zig Zag.
class CStdZzParaData : public CStudyParamData {
 public:
  CStdZzParaData(CStudy* study = nullptr, int nameId = 11620, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdZzParaPage"; }
  void SetParameters(int32_t* price, double* reversalAmount, int16_t* method);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;

  double m_reversalAmount = 1.0;  // 0.00001-9000000
  int m_method = -1;              // 0 Percent, 1 Point, -1 neither
  int m_price = -1;               // price list of four, then "High&Low"

  int32_t* m_pPrice = nullptr;
  double* m_pReversalAmount = nullptr;
  int16_t* m_pMethod = nullptr;
};

// Volume Distribute.
class CStdVDParaData : public CStudyParamData {
 public:
  CStdVDParaData(CStudy* study = nullptr, int nameId = 11625, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdVDParaPage"; }
  void SetParameters(int16_t* placement);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;

  int m_placement = 0;  // 0 Left, 1 Right

  int16_t* m_pPlacement = nullptr;
};

// Herrick Payoff Index; the name id is always its own.
class CStdHPIParaData : public CStudyParamData {
 public:
  CStdHPIParaData(CStudy* study = nullptr, int nameId = 11627, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdHPIParaPage"; }
  // Taken only when both are given; their values are copied at once.
  void SetParameters(int32_t* oneCentMove, int32_t* smoothing);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;

  int m_oneCentMove = 100;
  int m_smoothing = 10;

  int32_t* m_pOneCentMove = nullptr;
  int32_t* m_pSmoothing = nullptr;
};

// Pivot Point System: a shift only, and no default string.
class CStdCDPParaData : public CStudyParamData {
 public:
  explicit CStdCDPParaData(CStudy* study = nullptr);
  const char* GetPageClassName() const override { return "CStdCDPParaPage"; }
  // Its value is copied at once.
  void SetParameters(int32_t* shift);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;
  bool SavesChartSection() const override { return false; }

  static constexpr int kShiftLow = -10000;
  static constexpr int kShiftHigh = 10000;

  int m_shift = 0;

  int32_t* m_pShift = nullptr;
};

// Weighted Average Price.
class CStdWAPParaData : public CStudyParamData {
 public:
  CStdWAPParaData(CStudy* study = nullptr, int nameId = 11630, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdWAPParaPage"; }
  void SetParameters(int16_t* price, int16_t* period, int16_t* use);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;

  int m_price = -1;        // price list of six
  uint32_t m_period = 30;  // 2-10000
  int m_use = 0;

  int16_t* m_pPrice = nullptr;
  int16_t* m_pPeriod = nullptr;
  int16_t* m_pUse = nullptr;
};

// Keltner Channel; Force Index keeps period and method only.
class CStdKCParaData : public CStudyParamData {
 public:
  CStdKCParaData(CStudy* study = nullptr, int nameId = 0, bool useDefaults = false);
  const char* GetPageClassName() const override { return "CStdKCParaPage"; }
  void SetParameters(int16_t* period, int16_t* method, int16_t* price, double* deviation, int16_t* channelPeriod,
                     int16_t* channelMethod);
  void LoadValues(const CAppSettings& settings) override;
  void ApplyValues(CAppSettings& settings) override;
  const char* DefaultStem() const;
  bool IsForceIndex() const { return m_nameId == 11628; }
  // Defaults without a study: the page's own built-in values.
  void FillOwnDefaults();

  double m_deviation = 2.0;
  int m_channelPeriod = 10;  // 2-10000
  uint32_t m_period = 10;    // 1-10000
  int m_price = 3;           // price list of six
  int m_method = 0;          // method list
  int m_channelMethod = 0;   // "KC", "ATR", "SD"

  int16_t* m_pPeriod = nullptr;
  int16_t* m_pMethod = nullptr;
  int16_t* m_pPrice = nullptr;
  double* m_pDeviation = nullptr;
  int16_t* m_pChannelPeriod = nullptr;
  int16_t* m_pChannelMethod = nullptr;
};
