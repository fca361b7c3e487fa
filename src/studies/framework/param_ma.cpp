/*
 * Carries the settings of two moving-average pages between the caller's study variables, the
 * page's own fields and one comma-separated default string per study type. SetPeriods and
 * SetParameters keep raw pointers, so they come before LoadValues and ApplyValues, and the
 * variables must outlive both. LoadValues reads either the string or the variables, while
 * ApplyValues writes both. The strings are positional, so each FormatDefaultString has to keep the
 * order its LoadValues indexes.
 */
#include "studies/framework/param_ma.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/format.h"
#include "settings/app_settings.h"

namespace {

struct MaStem {
  int nameId;
  const char* stem;
};
// A name id that is not listed here has no default string, so nothing is read from or written to
// the settings for it.
constexpr MaStem kMaStems[] = {{11561, "SMA"}, {11562, "WMA"}, {11563, "EMA"}, {11633, "VAMA"}};

constexpr uint16_t LineBits(int line) { return static_cast<uint16_t>(7u << (3 * line)); }

// Turns the fields' initial -1, or an index past the list, into Close (3).
int32_t NormalisePrice(int32_t price) { return price >= 0 && price < kMaPriceListSize ? price : kMaPriceClose; }

// A percentage read from a default string; a value that is not finite
// would make the study's multiplier useless, so the field keeps its value.
void ReadPercent(const std::string& text, double& percent) {
  const double value = ParamToDouble(text);
  if (std::isfinite(value)) percent = value;
}

// The 16-bit period variables of the studies take 1-2000 only: a period
// of 0 (or one cut to 16 bits) would leave the average without bars.
uint16_t ToStudyPeriod(int64_t period) { return static_cast<uint16_t>(ClampMaPeriod(period)); }

}  // namespace

// Clamps in 64 bits before narrowing: 70000 becomes 2000, where a bare cut to 16 bits would give
// 4464.
int ClampMaPeriod(int64_t period) { return static_cast<int>(std::clamp<int64_t>(period, kMaMinPeriod, kMaMaxPeriod)); }

// ---------------------------------------------------------------- averages

CStdMAParaData::CStdMAParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

void CStdMAParaData::SetPeriods(uint16_t* p1, uint16_t* p2, uint16_t* p3, uint16_t* p4, uint16_t* p5,
                                uint16_t* lineMask) {
  m_pPeriods = {p1, p2, p3, p4, p5};
  m_pLineMask = lineMask;
  // Writes to the caller's variables right here, so LoadValues later finds periods already in
  // range.
  for (uint16_t* period : m_pPeriods)
    if (period) *period = ToStudyPeriod(*period);
}

void CStdMAParaData::SetParameters(int32_t* shift, double* percent, int32_t* price) {
  m_pShift = shift;
  m_pPercent = percent;
  m_pPrice = price;
}

bool CStdMAParaData::MaskHasLine(uint16_t mask, int line) {
  return line >= 0 && line < kLines && (mask & LineBits(line)) == LineBits(line);
}

std::string CStdMAParaData::DefaultStem() const {
  for (const MaStem& s : kMaStems)
    if (s.nameId == m_nameId) return s.stem;
  return {};
}

void CStdMAParaData::LoadValues(const CAppSettings& settings) {
  if (m_useDefaults) {
    const std::string stem = DefaultStem();
    const std::string* text = stem.empty() ? nullptr : FindStudyParamString(settings, stem);
    // Positions 0-4 are the enable flags, 5-9 the periods, 10 the percentage, 11 the shift and 12
    // the price. A missing string is treated as an empty one.
    const std::vector<std::string> values = SplitParamValues(text ? *text : std::string());
    const size_t n = values.size();
    for (size_t k = 0; k < kLines; ++k) m_enable[k] = k < n && values[k] == "T" ? 1 : 0;
    // A period the string does not reach is set to -1, which ToStudyPeriod raises to 1 when it is
    // applied.
    for (size_t k = 0; k < kLines; ++k) m_periods[k] = 5 + k < n ? ClampMaPeriod(ParamToInt(values[5 + k])) : -1;
    // Each of these is tested by itself, so a shorter string leaves the remaining fields at their
    // former values.
    if (n > 10) ReadPercent(values[10], m_percent);
    if (n > 11) m_shift = ParamToInt(values[11]);
    if (n > 12) m_price = ParamToInt(values[12]);
  } else {
    for (size_t k = 0; k < kLines; ++k) {
      // A null pointer means the caller has no such variable, and the field keeps what it held.
      if (m_pPeriods[k]) m_periods[k] = *m_pPeriods[k];
      if (m_pLineMask) m_enable[k] = MaskHasLine(*m_pLineMask, static_cast<int>(k)) ? 1 : 0;
    }
    if (m_pPrice) m_price = *m_pPrice;
    if (m_pShift) m_shift = *m_pShift;
    if (m_pPercent) m_percent = *m_pPercent;
  }
  // Runs after both branches, so a price from either source, or one neither gave, ends up in the
  // list.
  m_price = NormalisePrice(m_price);
}

std::string CStdMAParaData::FormatDefaultString() const {
  std::string text;
  for (int32_t enabled : m_enable) text += enabled ? "T," : "F,";
  text += FormatC("%d,%d,%d,%d,%d,", m_periods[0], m_periods[1], m_periods[2], m_periods[3], m_periods[4]);
  // One decimal is kept here, while ApplyValues gives the study the percentage at full precision.
  text += FormatDouble("%.1f", m_percent);
  text += FormatC(",%d,%d,", m_shift, m_price);
  return text;
}

void CStdMAParaData::ApplyValues(CAppSettings& settings) {
  if (m_pLineMask) *m_pLineMask = 0;
  for (size_t k = 0; k < kLines; ++k) {
    if (!m_pPeriods[k]) continue;
    *m_pPeriods[k] = ToStudyPeriod(m_periods[k]);
    if (m_pLineMask && m_enable[k]) *m_pLineMask = static_cast<uint16_t>(*m_pLineMask | LineBits(static_cast<int>(k)));
  }
  if (m_pShift) *m_pShift = m_shift;
  if (m_pPercent) *m_pPercent = m_percent;
  // Corrected before both writes, so the study and the default string get the same price.
  if (m_price < 0) m_price = kMaPriceClose;
  if (m_pPrice) *m_pPrice = m_price;
  const std::string stem = DefaultStem();
  if (std::string* text = stem.empty() ? nullptr : FindStudyParamString(settings, stem)) *text = FormatDefaultString();
}

// ---------------------------------------------------------------- Guppy

CStdGMMAParaData::CStdGMMAParaData(CStudy* study, int nameId, bool useDefaults)
    : CStudyParamData(study, nameId, useDefaults) {}

// Each array that is given must hold kGroup entries, because loading and applying index all six.
void CStdGMMAParaData::SetPeriods(uint16_t* shortPeriods, uint16_t* longPeriods) {
  m_pShortPeriods = shortPeriods;
  m_pLongPeriods = longPeriods;
}

void CStdGMMAParaData::SetParameters(int32_t* shift, double* percent, int32_t* price) {
  m_pShift = shift;
  m_pPercent = percent;
  m_pPrice = price;
}

void CStdGMMAParaData::LoadValues(const CAppSettings& settings) {
  if (m_useDefaults) {
    const std::string* text = FindStudyParamString(settings, "GMMA");
    // Positions 0-5 are the short periods, 6-11 the long ones, 12 the percentage, 13 the shift and
    // 14 the price. With eight values, all six short and the first two long periods are set and
    // the rest stay.
    const std::vector<std::string> values = SplitParamValues(text ? *text : std::string());
    const size_t n = values.size();
    for (size_t k = 0; k < kGroup; ++k) {
      if (k < n) m_shortPeriods[k] = static_cast<uint32_t>(ParamToInt(values[k]));
      if (kGroup + k < n) m_longPeriods[k] = static_cast<uint32_t>(ParamToInt(values[kGroup + k]));
    }
    if (n > 12) ReadPercent(values[12], m_percent);
    if (n > 13) m_shift = ParamToInt(values[13]);
    if (n > 14) m_price = ParamToInt(values[14]);
  } else {
    for (size_t k = 0; k < kGroup; ++k) {
      if (m_pShortPeriods) m_shortPeriods[k] = m_pShortPeriods[k];
      if (m_pLongPeriods) m_longPeriods[k] = m_pLongPeriods[k];
    }
    if (m_pShift) m_shift = *m_pShift;
    if (m_pPercent) m_percent = *m_pPercent;
    if (m_pPrice) m_price = *m_pPrice;
  }
  m_price = NormalisePrice(m_price);
}

std::string CStdGMMAParaData::FormatDefaultString() const {
  std::string text;
  for (uint32_t period : m_shortPeriods) text += FormatC("%u,", period);
  for (uint32_t period : m_longPeriods) text += FormatC("%u,", period);
  text += FormatDouble("%.1f", m_percent);
  text += FormatC(",%d,%d,", m_shift, m_price);
  return text;
}

void CStdGMMAParaData::ApplyValues(CAppSettings& settings) {
  // Periods are clamped to 1-2000 only on their way to the study; the default string takes the
  // fields as they stand.
  for (size_t k = 0; k < kGroup; ++k) {
    if (m_pShortPeriods) m_pShortPeriods[k] = ToStudyPeriod(m_shortPeriods[k]);
    if (m_pLongPeriods) m_pLongPeriods[k] = ToStudyPeriod(m_longPeriods[k]);
  }
  if (m_pShift) *m_pShift = m_shift;
  if (m_pPercent) *m_pPercent = m_percent;
  if (m_price < 0) m_price = kMaPriceClose;
  if (m_pPrice) *m_pPrice = m_price;
  if (std::string* text = FindStudyParamString(settings, "GMMA")) *text = FormatDefaultString();
}
