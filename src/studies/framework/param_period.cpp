/*
 * Moves study parameters between the caller's variables, the members of each class and a default
 * text in the settings. SetParameters comes first, since it binds the pointers that the other two
 * methods work through. LoadValues fills the members from those pointers or, when m_useDefaults is
 * set, from the text. ApplyValues goes the other way and writes both the variables and the text,
 * except in the Pivot Point class, which keeps no text. The text has no field names, only
 * positions, so the order of the appends in ApplyValues must match the indexes in LoadValues.
 */
#include "studies/framework/param_period.h"

#include <string>
#include <vector>

#include "settings/app_settings.h"

namespace {

using Values = std::vector<std::string>;

// The lists are counted from 0, so the highest valid index is the size less one: 5 for a list of
// six. These serve as upper limits when a text is read.
constexpr int kSixLast = kPriceListOfSix - 1;
constexpr int kFourLast = kPriceListOfFour - 1;
constexpr int kMethodLast = kMethodListSize - 1;

// The price, volume and payoff pages read the text before the first comma
// only; with no comma at all the value is 0.
int FirstValue(const CAppSettings& settings, const char* stem, int low, int high) {
  // An empty stem skips the lookup and ends in the 0 below. The test reads the first character, so
  // stem itself must not be null.
  const std::string* text = *stem ? FindStudyParamString(settings, stem) : nullptr;
  if (!text) return 0;
  const size_t comma = text->find(',');
  if (comma == std::string::npos) return 0;
  // A number out of range is moved to the nearest limit, not rejected. With the limits 0 and 1,
  // "7," gives 1, but "7" without the comma has already returned 0.
  return std::clamp(ParamToInt(std::string_view(*text).substr(0, comma)), low, high);
}

}  // namespace

// ---- %BB ----

CStdBOLBParaData::CStdBOLBParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

// Only keeps the pointers and reads nothing through them; the members change in LoadValues. The
// variables must therefore still exist when values are loaded or applied.
void CStdBOLBParaData::SetParameters(uint16_t* period, double* factor) {
  m_pPeriod = period;
  m_pFactor = factor;
}

// Loading and saving both take their settings key from this table, so a further study on this
// class needs a row here.
const char* CStdBOLBParaData::DefaultStem() const {
  static constexpr StemOfName kStems[] = {{11629, "BOLB"}, {11655, "AO"}, {11656, "Jax"}, {11657, "Adr"}};
  return StemOf(kStems, m_nameId);
}

void CStdBOLBParaData::LoadValues(const CAppSettings& settings) {
  // Values from the caller's variables are taken without the limits passed further down; those
  // apply to the settings text alone.
  if (!m_useDefaults) {
    LoadParam(m_pPeriod, m_period);
    LoadParam(m_pFactor, m_factor);
    return;
  }
  const Values v = ReadDefaultParams(settings, DefaultStem());
  // The period ends at 1000 here, not at 10000 as for Bollinger Bands, and the factor is read with
  // no limits passed.
  ReadParamInt(v, 0, m_period, 1, 1000);
  ReadParamDouble(v, 1, m_factor);
}

void CStdBOLBParaData::ApplyValues(CAppSettings& settings) {
  // The variables are written whichever source LoadValues used, so applying a page opened on the
  // defaults also changes the variables bound to it.
  StoreParam(m_pPeriod, m_period);
  StoreParam(m_pFactor, m_factor);
  std::string text;
  AppendParamInt(text, m_period);
  // The factor's variable is stored above in either case; this test concerns the text only. As the
  // last field, the factor can be left out without moving another position.
  if (HasFactor()) AppendParamDouble(text, m_factor, 2);
  StoreDefaultParams(settings, DefaultStem(), std::move(text));
}

// ---- Bollinger Bands, Envelops, Bollinger Bands Width ----

CStdBOLLParaData::CStdBOLLParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

void CStdBOLLParaData::SetParameters(uint16_t* period, double* deviation, int16_t* shift, int16_t* method,
                                     int32_t* price) {
  m_pPeriod = period;
  m_pDeviation = deviation;
  m_pShift = shift;
  m_pMethod = method;
  m_pPrice = price;
}

const char* CStdBOLLParaData::DefaultStem() const {
  static constexpr StemOfName kStems[] = {{11572, "BOLL"}, {11644, "ENV"}, {11650, "BBW"}};
  return StemOf(kStems, m_nameId);
}

void CStdBOLLParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pPeriod, m_period);
    LoadParam(m_pDeviation, m_deviation);
    LoadParam(m_pShift, m_shift);
    LoadParam(m_pMethod, m_method);
    LoadParam(m_pPrice, m_price);
    return;
  }
  const Values v = ReadDefaultParams(settings, DefaultStem());
  ReadParamInt(v, 0, m_period, 1, 10000);
  ReadParamDouble(v, 1, m_deviation);
  // The limits stay inside the 16-bit signed variable behind m_pShift, which holds -32768 to
  // 32767.
  ReadParamInt(v, 2, m_shift, -30000, 30000);
  ReadParamInt(v, 3, m_method, 0, kMethodLast);
  ReadParamInt(v, 4, m_price, 0, kSixLast);
}

void CStdBOLLParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pPeriod, m_period);
  StoreParam(m_pDeviation, m_deviation);
  StoreParam(m_pShift, m_shift);
  StoreParam(m_pMethod, m_method);
  StoreParam(m_pPrice, m_price);
  std::string text;
  // The five values go out as positions 0 to 4: a text beginning 20,2.00,3 is read back as period
  // 20, deviation 2 and shift 3.
  AppendParamInt(text, m_period);
  AppendParamDouble(text, m_deviation, 2);
  AppendParamInt(text, m_shift);
  AppendParamInt(text, m_method);
  AppendParamInt(text, m_price);
  StoreDefaultParams(settings, DefaultStem(), std::move(text));
}

// ---- Parabolic SAR ----

CStdPARParaData::CStdPARParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

// The maximum comes before the step, and both are double pointers, so swapped arguments compile
// without a warning.
void CStdPARParaData::SetParameters(uint16_t* period, double* maximum, double* step) {
  m_pPeriod = period;
  m_pMaximum = maximum;
  m_pStep = step;
}

void CStdPARParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pPeriod, m_period);
    LoadParam(m_pMaximum, m_maximum);
    LoadParam(m_pStep, m_step);
    return;
  }
  // The stem is fixed because the class serves one study. ApplyValues repeats the same literal,
  // and if the two differed, saved defaults would not be found again.
  const Values v = ReadDefaultParams(settings, "PAR");
  ReadParamInt(v, 0, m_period, 1, 10000);
  ReadParamDouble(v, 1, m_maximum);
  ReadParamDouble(v, 2, m_step);
}

void CStdPARParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pPeriod, m_period);
  StoreParam(m_pMaximum, m_maximum);
  StoreParam(m_pStep, m_step);
  std::string text;
  AppendParamInt(text, m_period);
  AppendParamDouble(text, m_maximum, 2);
  AppendParamDouble(text, m_step, 2);
  StoreDefaultParams(settings, "PAR", std::move(text));
}

// ---- Volume indexes and Price And Volume Trend ----

CStdPRICEParaData::CStdPRICEParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

void CStdPRICEParaData::SetParameters(int32_t* price) { m_pPrice = price; }

const char* CStdPRICEParaData::DefaultStem() const {
  // The volume index study reports 11586 for both its kinds.
  static constexpr StemOfName kStems[] = {{11586, "NVI"}, {11587, "PVI"}, {11588, "PVT"}};
  return StemOf(kStems, m_nameId);
}

void CStdPRICEParaData::LoadValues(const CAppSettings& settings) {
  // The result is assigned outright, so with no usable text the price becomes 0 whatever it was
  // before. The lower limit of -1 lets a saved "no price" come back.
  if (m_useDefaults)
    m_price = FirstValue(settings, DefaultStem(), -1, kFourLast);
  else
    LoadParam(m_pPrice, m_price);
}

void CStdPRICEParaData::ApplyValues(CAppSettings& settings) {
  // With -1 the caller's variable keeps its old price. The text still records the -1, so the saved
  // default and the variable can differ after this call.
  if (m_price != -1) StoreParam(m_pPrice, m_price);
  std::string text;
  // FirstValue gives 0 for a text without a comma, so this single value can be read back only if a
  // comma follows it.
  AppendParamInt(text, m_price);
  StoreDefaultParams(settings, DefaultStem(), std::move(text));
}

// ---- Standard Deviation ----

CStdSDParaData::CStdSDParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

void CStdSDParaData::SetParameters(uint16_t* period, int32_t* deviation, int32_t* price) {
  m_pPeriod = period;
  m_pDeviation = deviation;
  m_pPrice = price;
}

void CStdSDParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pPeriod, m_period);
    LoadParam(m_pDeviation, m_deviation);
    LoadParam(m_pPrice, m_price);
    return;
  }
  const Values v = ReadDefaultParams(settings, "SD");
  // These limits are the whole range of the 16-bit unsigned variable behind m_pPeriod, so unlike
  // the other periods in this file, 0 is accepted.
  ReadParamInt(v, 0, m_period, 0, 65535);
  ReadParamInt(v, 1, m_deviation);
  ReadParamInt(v, 2, m_price, -1, kFourLast);
}

void CStdSDParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pPeriod, m_period);
  StoreParam(m_pDeviation, m_deviation);
  StoreParam(m_pPrice, m_price);
  std::string text;
  AppendParamInt(text, m_period);
  AppendParamInt(text, m_deviation);
  AppendParamInt(text, m_price);
  StoreDefaultParams(settings, "SD", std::move(text));
}

// ---- VHF family ----

CStdVHFParaData::CStdVHFParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

void CStdVHFParaData::SetParameters(uint16_t* period, int32_t* price, uint16_t* smooth) {
  m_pPeriod = period;
  m_pPrice = price;
  m_pSmooth = smooth;
}

const char* CStdVHFParaData::DefaultStem() const {
  static constexpr StemOfName kStems[] = {{11591, "VHF"}, {11631, "DON"},   {11634, "IMI"},
                                          {11638, "TSI"}, {11639, "VIDYA"}, {11643, "CMO"}};
  return StemOf(kStems, m_nameId);
}

void CStdVHFParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pPeriod, m_period);
    LoadParam(m_pPrice, m_price);
    LoadParam(m_pSmooth, m_smooth);
    return;
  }
  const Values v = ReadDefaultParams(settings, DefaultStem());
  // The period and the smoothing both start at 2, while a price of -1 is accepted as well as the
  // list entries.
  ReadParamInt(v, 0, m_period, 2, 10000);
  ReadParamInt(v, 1, m_price, -1, kFourLast);
  ReadParamInt(v, 2, m_smooth, 2, 10000);
}

void CStdVHFParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pPeriod, m_period);
  StoreParam(m_pPrice, m_price);
  StoreParam(m_pSmooth, m_smooth);
  std::string text;
  AppendParamInt(text, m_period);
  if (HasPrice()) AppendParamInt(text, m_price);
  // LoadValues expects the smoothing at position 2. It gets there only when the price was written
  // before it, so a study with smoothing relies on HasPrice() being true too.
  if (HasSmooth()) AppendParamInt(text, m_smooth);
  StoreDefaultParams(settings, DefaultStem(), std::move(text));
}

// ---- Volatility ----

CStdVOLParaData::CStdVOLParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

void CStdVOLParaData::SetParameters(uint16_t* period, int32_t* rate) {
  m_pPeriod = period;
  m_pRate = rate;
}

void CStdVOLParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pPeriod, m_period);
    LoadParam(m_pRate, m_rate);
    return;
  }
  const Values v = ReadDefaultParams(settings, "VOL");
  // Both fields use the limits 1 to 10000, so a rate of 0 in the text is raised to 1.
  ReadParamInt(v, 0, m_period, 1, 10000);
  ReadParamInt(v, 1, m_rate, 1, 10000);
}

void CStdVOLParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pPeriod, m_period);
  StoreParam(m_pRate, m_rate);
  std::string text;
  AppendParamInt(text, m_period);
  AppendParamInt(text, m_rate);
  StoreDefaultParams(settings, "VOL", std::move(text));
}

// ---- Zig Zag ----

CStdZzParaData::CStdZzParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

void CStdZzParaData::SetParameters(int32_t* price, double* reversalAmount, int16_t* method) {
  m_pPrice = price;
  m_pReversalAmount = reversalAmount;
  m_pMethod = method;
}

void CStdZzParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pPrice, m_price);
    LoadParam(m_pReversalAmount, m_reversalAmount);
    LoadParam(m_pMethod, m_method);
    return;
  }
  const Values v = ReadDefaultParams(settings, "ZZ");
  ReadParamInt(v, 0, m_price, -1, kPriceListOfFour);
  ReadParamDouble(v, 1, m_reversalAmount);
  ReadParamInt(v, 2, m_method, -1, 1);
}

void CStdZzParaData::ApplyValues(CAppSettings& settings) {
  // As on the volume index page, -1 leaves the caller's price alone but is still written to the
  // text, so position 0 is filled and the later fields keep their places.
  if (m_price != -1) StoreParam(m_pPrice, m_price);
  StoreParam(m_pReversalAmount, m_reversalAmount);
  StoreParam(m_pMethod, m_method);
  std::string text;
  AppendParamInt(text, m_price);
  AppendParamDouble(text, m_reversalAmount, 5);
  AppendParamInt(text, m_method);
  StoreDefaultParams(settings, "ZZ", std::move(text));
}

// ---- Volume Distribute ----

CStdVDParaData::CStdVDParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

void CStdVDParaData::SetParameters(int16_t* placement) { m_pPlacement = placement; }

void CStdVDParaData::LoadValues(const CAppSettings& settings) {
  // There are two placements, 0 and 1. Without a usable default text the result is 0, even if the
  // member held 1 before.
  if (m_useDefaults)
    m_placement = FirstValue(settings, "VD", 0, 1);
  else
    LoadParam(m_pPlacement, m_placement);
}

void CStdVDParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pPlacement, m_placement);
  std::string text;
  AppendParamInt(text, m_placement);
  StoreDefaultParams(settings, "VD", std::move(text));
}

// ---- Herrick Payoff Index ----

CStdHPIParaData::CStdHPIParaData(CStudy* study, int /*nameId*/, bool useDefaults)
    : CStudyParamData(study, 11627, useDefaults) {}

void CStdHPIParaData::SetParameters(int32_t* oneCentMove, int32_t* smoothing) {
  // It is all or nothing: if either pointer is null, the earlier pointers and values stay as they
  // were. The check also guards the two reads below.
  if (!oneCentMove || !smoothing) return;
  m_pOneCentMove = oneCentMove;
  m_pSmoothing = smoothing;
  // The values are copied at once, so the members are current before LoadValues runs. In default
  // mode LoadValues then reads the settings text over them.
  m_oneCentMove = *oneCentMove;
  m_smoothing = *smoothing;
}

void CStdHPIParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    LoadParam(m_pOneCentMove, m_oneCentMove);
    LoadParam(m_pSmoothing, m_smoothing);
    return;
  }
  const Values v = ReadDefaultParams(settings, "HPI");
  // No limits are passed for either number, so the text may hold values of any size or sign that
  // the conversion yields.
  ReadParamInt(v, 0, m_oneCentMove);
  ReadParamInt(v, 1, m_smoothing);
}

void CStdHPIParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pOneCentMove, m_oneCentMove);
  StoreParam(m_pSmoothing, m_smoothing);
  std::string text;
  AppendParamInt(text, m_oneCentMove);
  AppendParamInt(text, m_smoothing);
  StoreDefaultParams(settings, "HPI", std::move(text));
}

// ---- Pivot Point System ----

CStdCDPParaData::CStdCDPParaData(CStudy* study) : CStudyParamData(study, 11604, false) {}

void CStdCDPParaData::SetParameters(int32_t* shift) {
  m_pShift = shift;
  // Loads at once, like the Herrick Payoff page, so the member follows the variable as soon as it
  // is bound.
  LoadParam(shift, m_shift);
}

// The constructor fixes the default mode to off, so the caller's variable is the only source and
// the settings are ignored here and in ApplyValues.
void CStdCDPParaData::LoadValues(const CAppSettings& /*settings*/) { LoadParam(m_pShift, m_shift); }

void CStdCDPParaData::ApplyValues(CAppSettings& /*settings*/) { StoreParam(m_pShift, m_shift); }

// ---- Weighted Average Price ----

CStdWAPParaData::CStdWAPParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

void CStdWAPParaData::SetParameters(int16_t* price, int16_t* period, int16_t* use) {
  m_pPrice = price;
  m_pPeriod = period;
  m_pUse = use;
}

void CStdWAPParaData::LoadValues(const CAppSettings& settings) {
  if (!m_useDefaults) {
    // A missing price pointer selects 3, the same price that default mode starts from below.
    if (m_pPrice)
      LoadParam(m_pPrice, m_price);
    else
      m_price = 3;
    LoadParam(m_pPeriod, m_period);
    LoadParam(m_pUse, m_use);
    return;
  }
  // Set before the text is read, so values from an earlier load cannot survive when the text is
  // missing or too short.
  m_price = 3;
  m_period = 30;
  m_use = 0;
  const Values v = ReadDefaultParams(settings, "WAP");
  ReadParamInt(v, 0, m_price, -1, kSixLast);
  ReadParamInt(v, 1, m_period, 2, 10000);
  ReadParamInt(v, 2, m_use, 0, 1);
}

void CStdWAPParaData::ApplyValues(CAppSettings& settings) {
  // Without the caller's price there is nothing to apply; the "Chart"
  // section is saved all the same.
  if (!m_pPrice) return;
  // The check above looks at the price pointer alone, yet it also decides for the other two: with
  // no price bound, a bound period or use is not stored and the text stays unchanged.
  StoreParam(m_pPrice, m_price);
  StoreParam(m_pPeriod, m_period);
  StoreParam(m_pUse, m_use);
  std::string text;
  AppendParamInt(text, m_price);
  AppendParamInt(text, m_period);
  AppendParamInt(text, m_use);
  StoreDefaultParams(settings, "WAP", std::move(text));
}

// ---- Keltner Channel and Force Index ----

CStdKCParaData::CStdKCParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

// Five of the six pointers are 16-bit and only the deviation is a double, so the compiler catches
// a mix-up with the deviation but not one among the others.
void CStdKCParaData::SetParameters(int16_t* period, int16_t* method, int16_t* price, double* deviation,
                                   int16_t* channelPeriod, int16_t* channelMethod) {
  m_pPeriod = period;
  m_pMethod = method;
  m_pPrice = price;
  m_pDeviation = deviation;
  m_pChannelPeriod = channelPeriod;
  m_pChannelMethod = channelMethod;
}

const char* CStdKCParaData::DefaultStem() const {
  static constexpr StemOfName kStems[] = {{11622, "KC"}, {11628, "FI"}};
  return StemOf(kStems, m_nameId);
}

void CStdKCParaData::LoadValues(const CAppSettings& settings) {
  // The period is reset for both sources before anything is read; the other members keep what they
  // held until a value replaces them.
  m_period = 10;
  if (!m_useDefaults) {
    LoadParam(m_pPeriod, m_period);
    LoadParam(m_pMethod, m_method);
    LoadParam(m_pPrice, m_price);
    LoadParam(m_pDeviation, m_deviation);
    LoadParam(m_pChannelPeriod, m_channelPeriod);
    LoadParam(m_pChannelMethod, m_channelMethod);
    return;
  }
  const Values v = ReadDefaultParams(settings, DefaultStem());
  ReadParamInt(v, 0, m_period, 1, 10000);
  ReadParamInt(v, 1, m_method, 0, kMethodLast);
  // A Force Index text saved by ApplyValues ends after the method, so positions 2 to 5 carry
  // values for the Keltner Channel only.
  ReadParamInt(v, 2, m_price, 0, kSixLast);
  ReadParamDouble(v, 3, m_deviation);
  ReadParamInt(v, 4, m_channelPeriod, 2, 10000);
  ReadParamInt(v, 5, m_channelMethod, 0, 2);
}

// Changes the members only. The caller's variables and the saved text keep their values until
// ApplyValues runs.
void CStdKCParaData::FillOwnDefaults() {
  // Force Index sets just its period and method and leaves the channel members as they are, since
  // they are not part of its saved text.
  if (IsForceIndex()) {
    m_period = 13;
    m_method = 2;
    return;
  }
  m_period = 10;
  m_method = 2;  // EXPONENTIAL
  m_price = 5;   // Typical Price
  m_channelMethod = 0;
  m_deviation = 1.0;
  m_channelPeriod = 10;
}

void CStdKCParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pPeriod, m_period);
  StoreParam(m_pMethod, m_method);
  StoreParam(m_pPrice, m_price);
  StoreParam(m_pDeviation, m_deviation);
  StoreParam(m_pChannelPeriod, m_channelPeriod);
  StoreParam(m_pChannelMethod, m_channelMethod);
  std::string text;
  AppendParamInt(text, m_period);
  AppendParamInt(text, m_method);
  // The variables were stored above for both studies; only the text differs, with two fields for
  // Force Index and six for Keltner. The shared fields come first, so their positions are the same
  // in both.
  if (!IsForceIndex()) {
    AppendParamInt(text, m_price);
    AppendParamDouble(text, m_deviation, -1);
    AppendParamInt(text, m_channelPeriod);
    AppendParamInt(text, m_channelMethod);
  }
  StoreDefaultParams(settings, DefaultStem(), std::move(text));
}
