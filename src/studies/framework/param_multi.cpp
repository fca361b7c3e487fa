/*
 * Each class here links one parameter page to a study's variables and to a default string in the
 * settings. SetParameters records the addresses, LoadValues fills the fields from the string in
 * defaults mode or else from the variables, and ApplyValues writes the variables and the string
 * together. The strings are positional: the index given to ReadParamInt must match the place where
 * ApplyValues appends that value, so the two are changed as a pair. Where one class serves several
 * studies, the name id picks the string and, for some, how many values it holds.
 */
#include "studies/framework/param_multi.h"

#include <string>
#include <vector>

#include "settings/app_settings.h"
#include "studies/framework/param_period.h"

namespace {

using Values = std::vector<std::string>;

}  // namespace

// ---- MACD family ----

CStdMACDParaData::CStdMACDParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

// Only the addresses are kept; loading and applying use them later, so the variables have to
// outlive this object's use.
void CStdMACDParaData::SetParameters(uint16_t* period1, uint16_t* period2, uint16_t* smoothing, uint16_t* maPeriod,
                                     int32_t* use) {
  m_pPeriod1 = period1;
  m_pPeriod2 = period2;
  m_pSmoothing = smoothing;
  m_pMaPeriod = maPeriod;
  m_pUse = use;
}

// The four studies share the page but not their defaults: the name id picks the string, so
// changing one study's defaults leaves the others alone.
const char* CStdMACDParaData::DefaultStem() const {
  static constexpr StemOfName kStems[] = {{11568, "MACD"}, {11608, "VMACD"}, {11648, "SMI"}, {11651, "PPO"}};
  return StemOf(kStems, m_nameId);
}

void CStdMACDParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pPeriod1, m_period1);
    LoadParam(m_pPeriod2, m_period2);
    LoadParam(m_pSmoothing, m_smoothing);
    LoadParam(m_pMaPeriod, m_maPeriod);
    // Read directly and not through LoadParam so that any non-zero value becomes 1; that is why
    // the null test stands here.
    if (m_pUse) m_use = *m_pUse != 0 ? 1 : 0;
    return;
  }
  const Values v = ReadDefaultParams(settings, DefaultStem());
  ReadParamInt(v, 0, m_period1, 1, 10000);
  ReadParamInt(v, 1, m_period2, 1, 10000);
  ReadParamInt(v, 2, m_smoothing, 1, 10000);
  // Only SMI's string goes on to a moving-average period and a use flag. For the others both
  // fields keep what they held.
  if (!IsSMI()) return;
  ReadParamInt(v, 3, m_maPeriod, 1, 10000);
  ReadParamInt(v, 4, m_use, 0, 1);
}

void CStdMACDParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pPeriod1, m_period1);
  StoreParam(m_pPeriod2, m_period2);
  StoreParam(m_pSmoothing, m_smoothing);
  StoreParam(m_pMaPeriod, m_maPeriod);
  // Reduced to 0 or 1 in the same way as for the string below, so the study and the stored default
  // agree.
  StoreParam(m_pUse, m_use != 0 ? 1 : 0);
  std::string text;
  AppendParamInt(text, m_period1);
  AppendParamInt(text, m_period2);
  AppendParamInt(text, m_smoothing);
  // Mirrors the early return in LoadValues. Periods 12, 26 and 9 make a string of three values for
  // MACD; SMI adds two more, the average's period at position 3 and the flag at position 4.
  if (IsSMI()) {
    AppendParamInt(text, m_maPeriod);
    AppendParamInt(text, m_use != 0 ? 1 : 0);
  }
  StoreDefaultParams(settings, DefaultStem(), std::move(text));
}

// ---- Price OSC ----

CStdPOSCParaData::CStdPOSCParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

// The first two are 16-bit periods, but the two method variables differ in width: 32 bits for
// `method`, 16 for `maMethod`.
void CStdPOSCParaData::SetParameters(uint16_t* shortPeriod, uint16_t* longPeriod, int32_t* method, uint16_t* maMethod) {
  m_pShortPeriod = shortPeriod;
  m_pLongPeriod = longPeriod;
  m_pMethod = method;
  m_pMaMethod = maMethod;
}

void CStdPOSCParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pShortPeriod, m_shortPeriod);
    LoadParam(m_pLongPeriod, m_longPeriod);
    LoadParam(m_pMethod, m_method);
    LoadParam(m_pMaMethod, m_maMethod);
    return;
  }
  // The string's name is fixed, so the name id plays no part in loading or applying here.
  const Values v = ReadDefaultParams(settings, "POSC");
  // 0 to 65535 is the whole range of the 16-bit variable the period is later stored in.
  ReadParamInt(v, 0, m_shortPeriod, 0, 65535);
  ReadParamInt(v, 1, m_longPeriod, 0, 65535);
  // -1 is a valid choice here besides 0 and 1, so the field has to stay signed.
  ReadParamInt(v, 2, m_method, -1, 1);
  ReadParamInt(v, 3, m_maMethod, 0, 1);
}

void CStdPOSCParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pShortPeriod, m_shortPeriod);
  StoreParam(m_pLongPeriod, m_longPeriod);
  StoreParam(m_pMethod, m_method);
  StoreParam(m_pMaMethod, m_maMethod);
  // The order short period, long period, method, average method is the one LoadValues reads at
  // positions 0 to 3.
  std::string text;
  AppendParamInt(text, m_shortPeriod);
  AppendParamInt(text, m_longPeriod);
  AppendParamInt(text, m_method);
  AppendParamInt(text, m_maMethod);
  StoreDefaultParams(settings, "POSC", std::move(text));
}

// ---- Rate of change ----

CStdROCParaData::CStdROCParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

void CStdROCParaData::SetParameters(uint16_t* period, int32_t* method, uint16_t* maMethod, uint16_t* maPeriod,
                                    int32_t* use) {
  m_pPeriod = period;
  m_pMethod = method;
  m_pMaMethod = maMethod;
  m_pMaPeriod = maPeriod;
  m_pUse = use;
}

// Three studies share the page, each with its own string.
const char* CStdROCParaData::DefaultStem() const {
  static constexpr StemOfName kStems[] = {{11589, "PROC"}, {11595, "PCNT"}, {11601, "VROC"}};
  return StemOf(kStems, m_nameId);
}

void CStdROCParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pPeriod, m_period);
    LoadParam(m_pMethod, m_method);
    LoadParam(m_pMaMethod, m_maMethod);
    LoadParam(m_pMaPeriod, m_maPeriod);
    // Any non-zero flag in the study's variable shows as 1, the same two values the default string
    // is read with.
    if (m_pUse) m_use = *m_pUse != 0 ? 1 : 0;
    return;
  }
  const Values v = ReadDefaultParams(settings, DefaultStem());
  ReadParamInt(v, 0, m_period, 1, 10000);
  ReadParamInt(v, 1, m_method, -1, 1);
  ReadParamInt(v, 2, m_maMethod, 0, 1);
  // Positions 3 and 4 are asked for whatever the study is, but ApplyValues writes them only when
  // IsPriceROC holds; a string it wrote for another study ends after position 2.
  ReadParamInt(v, 3, m_maPeriod, 0, 65535);
  ReadParamInt(v, 4, m_use, 0, 1);
}

void CStdROCParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pPeriod, m_period);
  StoreParam(m_pMethod, m_method);
  StoreParam(m_pMaMethod, m_maMethod);
  // The study's variables are written whichever study it is; only the string below depends on
  // IsPriceROC.
  StoreParam(m_pMaPeriod, m_maPeriod);
  StoreParam(m_pUse, m_use);
  std::string text;
  AppendParamInt(text, m_period);
  AppendParamInt(text, m_method);
  AppendParamInt(text, m_maMethod);
  // The average's period and its flag are the tail of the string, so leaving them out does not
  // move the three values before them.
  if (IsPriceROC()) {
    AppendParamInt(text, m_maPeriod);
    AppendParamInt(text, m_use);
  }
  StoreDefaultParams(settings, DefaultStem(), std::move(text));
}

// ---- Stochastics ----

CStdSTOParaData::CStdSTOParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

void CStdSTOParaData::SetParameters(uint16_t* kPeriod, uint16_t* slowing, uint16_t* dPeriod, int32_t* maMethod) {
  m_pKPeriod = kPeriod;
  m_pSlowing = slowing;
  m_pDPeriod = dPeriod;
  m_pMaMethod = maMethod;
}

// The three variants keep separate strings, though all of them hold the same four values.
const char* CStdSTOParaData::DefaultStem() const {
  static constexpr StemOfName kStems[] = {{11565, "FSTO"}, {11566, "STO"}, {11567, "2STO"}};
  return StemOf(kStems, m_nameId);
}

void CStdSTOParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pKPeriod, m_kPeriod);
    LoadParam(m_pSlowing, m_slowing);
    LoadParam(m_pDPeriod, m_dPeriod);
    LoadParam(m_pMaMethod, m_maMethod);
    return;
  }
  const Values v = ReadDefaultParams(settings, DefaultStem());
  // The three periods start at 1, so a stored 0 is outside their range.
  ReadParamInt(v, 0, m_kPeriod, 1, 10000);
  ReadParamInt(v, 1, m_slowing, 1, 10000);
  ReadParamInt(v, 2, m_dPeriod, 1, 10000);
  // Four average methods, 0 to 3, are valid here, against two on the Price OSC and rate of change
  // pages.
  ReadParamInt(v, 3, m_maMethod, 0, 3);
}

void CStdSTOParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pKPeriod, m_kPeriod);
  StoreParam(m_pSlowing, m_slowing);
  StoreParam(m_pDPeriod, m_dPeriod);
  StoreParam(m_pMaMethod, m_maMethod);
  // Unlike the MACD and rate of change pages, no value depends on the name id, so the string has
  // four entries for each study.
  std::string text;
  AppendParamInt(text, m_kPeriod);
  AppendParamInt(text, m_slowing);
  AppendParamInt(text, m_dPeriod);
  AppendParamInt(text, m_maMethod);
  StoreDefaultParams(settings, DefaultStem(), std::move(text));
}

// ---- Two or three periods ----

namespace {
// The two name ids with starting periods of their own in LoadValues. The stem table below repeats
// both as plain numbers, so a changed id has to be changed there too.
constexpr int kDMI = 11570;
constexpr int kCoppock = 11654;
}  // namespace

CStdTRIXParaData::CStdTRIXParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

void CStdTRIXParaData::SetParameters(uint16_t* period1, uint16_t* period2, uint16_t* period3) {
  m_pPeriod1 = period1;
  m_pPeriod2 = period2;
  m_pPeriod3 = period3;
}

// Nine studies share this page. Whether a string holds two or three periods is decided by
// HasThird, not by this table.
const char* CStdTRIXParaData::DefaultStem() const {
  static constexpr StemOfName kStems[] = {{11570, "DMI"},  {11575, "TRIX"}, {11580, "MOBV"},
                                          {11617, "BWAO"}, {11618, "BWAC"}, {11632, "MACDH"},
                                          {11635, "UOS"},  {11640, "DMA"},  {11654, "CPK"}};
  return StemOf(kStems, m_nameId);
}

// True for MACDH, UOS, DMA and CPK. LoadValues and ApplyValues both ask here, so a study is read
// with the same number of periods it was written with; a new three-period study has to be added
// here and to the stems.
bool CStdTRIXParaData::HasThird() const {
  return m_nameId == 11632 || m_nameId == 11635 || m_nameId == 11640 || m_nameId == kCoppock;
}

void CStdTRIXParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pPeriod1, m_period1);
    LoadParam(m_pPeriod2, m_period2);
    LoadParam(m_pPeriod3, m_period3);
    return;
  }
  // These starting values are set before the string is read, so that stored periods can still
  // replace them. They apply in defaults mode only; a study's own periods are loaded above without
  // them.
  if (m_nameId == kDMI) m_period1 = m_period2 = 14;
  if (m_nameId == kCoppock) {
    m_period1 = 14;
    m_period2 = 11;
    m_period3 = 10;
  }
  const Values v = ReadDefaultParams(settings, DefaultStem());
  // The lower bound is 2 here, not 1 as on the MACD and stochastics pages.
  ReadParamInt(v, 0, m_period1, 2, 10000);
  ReadParamInt(v, 1, m_period2, 2, 10000);
  if (HasThird()) ReadParamInt(v, 2, m_period3, 2, 10000);
}

void CStdTRIXParaData::ApplyValues(CAppSettings& settings) {
  // Raised before anything is stored, so the study and the string get the same periods: 1 becomes
  // 2, while 14 stays. The other studies' periods go out as they are.
  if (m_nameId == kDMI) {
    m_period1 = std::max<uint32_t>(m_period1, 2);
    m_period2 = std::max<uint32_t>(m_period2, 2);
  }
  StoreParam(m_pPeriod1, m_period1);
  StoreParam(m_pPeriod2, m_period2);
  // Passed on whatever HasThird says; only the string leaves the third period out.
  StoreParam(m_pPeriod3, m_period3);
  std::string text;
  AppendParamInt(text, m_period1);
  AppendParamInt(text, m_period2);
  if (HasThird()) AppendParamInt(text, m_period3);
  StoreDefaultParams(settings, DefaultStem(), std::move(text));
}

// ---- RSI, Spread, Range Indicator ----

CStdRSIParaData::CStdRSIParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

// The periods are 16-bit variables, the average method a 32-bit one.
void CStdRSIParaData::SetParameters(uint16_t* period, uint16_t* maPeriod, int32_t* maMethod) {
  m_pPeriod = period;
  m_pMaPeriod = maPeriod;
  m_pMaMethod = maMethod;
}

// The studies behind these stems store different numbers of values: Spread one, RI two and RSI
// three.
const char* CStdRSIParaData::DefaultStem() const {
  static constexpr StemOfName kStems[] = {{11564, "RSI"}, {11624, "Spread"}, {11637, "RI"}};
  return StemOf(kStems, m_nameId);
}

void CStdRSIParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pPeriod, m_period);
    LoadParam(m_pMaPeriod, m_maPeriod);
    LoadParam(m_pMaMethod, m_maMethod);
    return;
  }
  const Values v = ReadDefaultParams(settings, DefaultStem());
  // Position 0 means different things: the moving-average period for Spread, the study's own
  // period for the others. Spread therefore has to be handled before the general reads below.
  if (IsSpread()) {
    // Spread keeps its moving average only; its own period is fixed.
    ReadParamInt(v, 0, m_maPeriod, 2, 10000);
    m_period = 12;
    return;
  }
  ReadParamInt(v, 0, m_period, 2, 10000);
  ReadParamInt(v, 1, m_maPeriod, 2, 10000);
  // Only RSI stores an average method, with three choices from 0 to 2; for RI the field keeps its
  // value.
  if (IsRSI()) ReadParamInt(v, 2, m_maMethod, 0, 2);
}

void CStdRSIParaData::ApplyValues(CAppSettings& settings) {
  // Spread's own period is stored to the study as well, although its string does not carry it.
  StoreParam(m_pPeriod, m_period);
  StoreParam(m_pMaPeriod, m_maPeriod);
  StoreParam(m_pMaMethod, m_maMethod);
  std::string text;
  // Leaving the period out puts Spread's average period at position 0, where LoadValues looks for
  // it. For RSI with 14, 9 and method 1 the string holds those three in that order.
  if (!IsSpread()) AppendParamInt(text, m_period);
  AppendParamInt(text, m_maPeriod);
  if (IsRSI()) AppendParamInt(text, m_maMethod);
  StoreDefaultParams(settings, DefaultStem(), std::move(text));
}

// ---- Ichimoku ----

CStdIKHParaData::CStdIKHParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

// The order of the arguments is also the order of the values in the default string.
void CStdIKHParaData::SetParameters(uint16_t* tenkan, uint16_t* kijun, uint16_t* chikou, uint16_t* senkou,
                                    uint16_t* shift) {
  m_pTenkan = tenkan;
  m_pKijun = kijun;
  m_pChikou = chikou;
  m_pSenkou = senkou;
  m_pShift = shift;
}

void CStdIKHParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pTenkan, m_tenkan);
    LoadParam(m_pKijun, m_kijun);
    LoadParam(m_pChikou, m_chikou);
    LoadParam(m_pSenkou, m_senkou);
    LoadParam(m_pShift, m_shift);
    return;
  }
  const Values v = ReadDefaultParams(settings, "IKH");
  // Only the first period has the narrow range 1 to 400; the other four take anything a 16-bit
  // variable can hold, 0 included.
  ReadParamInt(v, 0, m_tenkan, 1, 400);
  ReadParamInt(v, 1, m_kijun, 0, 65535);
  ReadParamInt(v, 2, m_chikou, 0, 65535);
  ReadParamInt(v, 3, m_senkou, 0, 65535);
  ReadParamInt(v, 4, m_shift, 0, 65535);
}

void CStdIKHParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pTenkan, m_tenkan);
  StoreParam(m_pKijun, m_kijun);
  StoreParam(m_pChikou, m_chikou);
  StoreParam(m_pSenkou, m_senkou);
  StoreParam(m_pShift, m_shift);
  std::string text;
  // The braced list sets the string's order, positions 0 to 4. Its fields must share one type, or
  // the loop does not compile.
  for (uint32_t value : {m_tenkan, m_kijun, m_chikou, m_senkou, m_shift}) AppendParamInt(text, value);
  StoreDefaultParams(settings, "IKH", std::move(text));
}

// ---- Alligator ----

CStdWSSParaData::CStdWSSParaData(CStudy* study, int /*nameId*/, bool useDefaults)
    : CStudyParamData(study, 11616, useDefaults) {}

// Periods run from long to short, and the shifts follow in order 1 to 3. The three shifts and the
// price are signed 32-bit variables, unlike the periods.
void CStdWSSParaData::SetParameters(uint16_t* longPeriod, uint16_t* midPeriod, uint16_t* shortPeriod, int32_t* shift1,
                                    int32_t* shift2, int32_t* shift3, int32_t* price) {
  m_pLongPeriod = longPeriod;
  m_pMidPeriod = midPeriod;
  m_pShortPeriod = shortPeriod;
  m_pShift1 = shift1;
  m_pShift2 = shift2;
  m_pShift3 = shift3;
  m_pPrice = price;
}

void CStdWSSParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pLongPeriod, m_longPeriod);
    LoadParam(m_pMidPeriod, m_midPeriod);
    LoadParam(m_pShortPeriod, m_shortPeriod);
    LoadParam(m_pShift1, m_shift1);
    LoadParam(m_pShift2, m_shift2);
    LoadParam(m_pShift3, m_shift3);
    LoadParam(m_pPrice, m_price);
    return;
  }
  // Read by its fixed name, in keeping with the constructor, which ignores the name id it is given
  // and uses 11616.
  const Values v = ReadDefaultParams(settings, "WSS");
  ReadParamInt(v, 0, m_longPeriod, 2, 10000);
  ReadParamInt(v, 1, m_midPeriod, 2, 10000);
  ReadParamInt(v, 2, m_shortPeriod, 2, 10000);
  // Shifts may be negative, down to -10000, which is why they are signed while the periods start
  // at 2.
  ReadParamInt(v, 3, m_shift1, -10000, 10000);
  ReadParamInt(v, 4, m_shift2, -10000, 10000);
  ReadParamInt(v, 5, m_shift3, -10000, 10000);
  // The price is a zero-based index, so the last valid one is one less than the list's size.
  ReadParamInt(v, 6, m_price, 0, kPriceListOfSix - 1);
}

void CStdWSSParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pLongPeriod, m_longPeriod);
  StoreParam(m_pMidPeriod, m_midPeriod);
  StoreParam(m_pShortPeriod, m_shortPeriod);
  StoreParam(m_pShift1, m_shift1);
  StoreParam(m_pShift2, m_shift2);
  StoreParam(m_pShift3, m_shift3);
  StoreParam(m_pPrice, m_price);
  // Seven values: three periods, three shifts, then the price. A value inserted in the middle
  // would make strings already saved load into the wrong fields.
  std::string text;
  AppendParamInt(text, m_longPeriod);
  AppendParamInt(text, m_midPeriod);
  AppendParamInt(text, m_shortPeriod);
  AppendParamInt(text, m_shift1);
  AppendParamInt(text, m_shift2);
  AppendParamInt(text, m_shift3);
  AppendParamInt(text, m_price);
  StoreDefaultParams(settings, "WSS", std::move(text));
}

// ---- True Strength Index v2.0 ----

CStdTSI2ParaData::CStdTSI2ParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

// The three 16-bit periods come first, then three 32-bit choices; the average method stands after
// the price, both here and in the string.
void CStdTSI2ParaData::SetParameters(uint16_t* rocPeriod, uint16_t* maPeriod, uint16_t* smooth, int32_t* method,
                                     int32_t* price, int32_t* maMethod) {
  m_pRocPeriod = rocPeriod;
  m_pMaPeriod = maPeriod;
  m_pSmooth = smooth;
  m_pMethod = method;
  m_pPrice = price;
  m_pMaMethod = maMethod;
}

void CStdTSI2ParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pRocPeriod, m_rocPeriod);
    LoadParam(m_pMaPeriod, m_maPeriod);
    LoadParam(m_pSmooth, m_smooth);
    LoadParam(m_pMethod, m_method);
    LoadParam(m_pPrice, m_price);
    LoadParam(m_pMaMethod, m_maMethod);
    return;
  }
  const Values v = ReadDefaultParams(settings, "TSI2");
  // All three periods share the range 1 to 252, far narrower than on the other pages of several
  // periods.
  ReadParamInt(v, 0, m_rocPeriod, 1, 252);
  ReadParamInt(v, 1, m_maPeriod, 1, 252);
  ReadParamInt(v, 2, m_smooth, 1, 252);
  // Just 0 and 1 are valid here; the -1 that the Price OSC and rate of change methods accept is
  // out of range.
  ReadParamInt(v, 3, m_method, 0, 1);
  ReadParamInt(v, 4, m_price, 0, kPriceListOfSix - 1);
  ReadParamInt(v, 5, m_maMethod, 0, 1);
}

void CStdTSI2ParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pRocPeriod, m_rocPeriod);
  StoreParam(m_pMaPeriod, m_maPeriod);
  StoreParam(m_pSmooth, m_smooth);
  StoreParam(m_pMethod, m_method);
  StoreParam(m_pPrice, m_price);
  StoreParam(m_pMaMethod, m_maMethod);
  // Written in both modes, so applying a study's own sheet also changes the defaults. The six
  // values follow the positions 0 to 5 read in LoadValues.
  std::string text;
  AppendParamInt(text, m_rocPeriod);
  AppendParamInt(text, m_maPeriod);
  AppendParamInt(text, m_smooth);
  AppendParamInt(text, m_method);
  AppendParamInt(text, m_price);
  AppendParamInt(text, m_maMethod);
  StoreDefaultParams(settings, "TSI2", std::move(text));
}
