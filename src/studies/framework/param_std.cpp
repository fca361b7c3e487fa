/*
 * Holds the one to three numbers of the studies that share the generic parameter page. The name id
 * decides which default string belongs to the study and whether a second value and a flag take
 * part. LoadValues reads either that string or the variables handed to SetParameters, and
 * ApplyValues passes the fields on to both. FormatDefaults has to produce what LoadDefaults
 * accepts, so the two change together.
 */
#include "studies/framework/param_std.h"

#include <string>

#include "settings/app_settings.h"

namespace {

constexpr int kMomentum = 11569;
constexpr int kV3GoI = 11645;
constexpr int kSuperTrend = 11652;
constexpr int kWilliamsR = 11658;

// Williams's %R and V3GoI share one string.
constexpr StemOfName kStems[] = {
    {11569, "MOM"}, {11573, "ARBR"}, {11574, "PSY"},  {11576, "CCI"}, {11577, "PCI"},  {11578, "HLC"},
    {11582, "ATR"}, {11583, "DPO"},  {11584, "MI"},   {11585, "MFI"}, {11596, "BIAS"}, {11599, "EMV"},
    {11603, "OSC"}, {11606, "CR"},   {11607, "SI"},   {11609, "VR"},  {11645, "WMS"},  {11646, "4ATR"},
    {11649, "HMA"}, {11652, "ST"},   {11653, "TEMA"}, {11658, "WMS"},
};

}  // namespace

CStdParaData::CStdParaData(CStudy* study, int nameId, bool useDefaults) : CStudyParamData(study, nameId, useDefaults) {}

void CStdParaData::SetParameters(uint16_t* period, uint16_t* second, int32_t* third) {
  m_pPeriod = period;
  m_pSecond = second;
  m_pThird = third;
}

const char* CStdParaData::DefaultStem() const {
  for (const StemOfName& entry : kStems)
    if (entry.nameId == m_nameId) return entry.stem;
  return "";
}

// An id added to HasUse belongs here too, since LoadDefaults returns before reaching the flag when
// this is false.
bool CStdParaData::HasSecond() const {
  return m_nameId == kMomentum || m_nameId == kV3GoI || m_nameId == kSuperTrend || m_nameId == kWilliamsR;
}
bool CStdParaData::HasReversal() const { return m_nameId == kV3GoI || m_nameId == kWilliamsR; }
bool CStdParaData::HasUse() const { return m_nameId == kMomentum; }
bool CStdParaData::IsMultiplier() const { return m_nameId == kSuperTrend; }

// An early return leaves the remaining fields as they were, so "12," for Momentum sets the period
// and keeps the second value 6 and flag 0 of a fresh object.
void CStdParaData::LoadDefaults(const CAppSettings& settings) {
  const char* stem = DefaultStem();
  if (!*stem) return;
  const std::string* found = FindStudyParamString(settings, stem);
  if (!found) return;
  const std::string& text = *found;
  // A value counts only when a comma follows it and it is not empty; the
  // Momentum's flag is the exception: it is read up to the end.
  const size_t first = text.find(',');
  if (first == std::string::npos || first == 0) return;
  // The clamp comes before the cast: 40000 does not fit an int16_t, but is stored as 30000.
  m_period = static_cast<int16_t>(
      std::clamp<int>(ParamToInt(std::string_view(text).substr(0, first)), kPeriodLow, kPeriodHigh));
  if (!HasSecond()) return;
  const std::string_view rest = std::string_view(text).substr(first + 1);
  const size_t second = rest.find(',');
  if (second == std::string_view::npos || second == 0) return;
  m_second = static_cast<int16_t>(std::clamp<int>(ParamToInt(rest), -32768, 32767));
  if (HasUse()) m_use = ParamToInt(rest.substr(second + 1)) != 0 ? 1 : 0;
}

void CStdParaData::LoadValues(const CAppSettings& settings) {
  if (m_useDefaults) {
    LoadDefaults(settings);
    return;
  }
  LoadParam(m_pPeriod, m_period);
  if (HasSecond()) LoadParam(m_pSecond, m_second);
  // Any non-zero value, such as 5 or -1, becomes 1; without the pointer the field keeps its value.
  if (HasUse() && m_pThird) m_use = *m_pThird != 0 ? 1 : 0;
}

std::string CStdParaData::FormatDefaults() const {
  std::string text;
  AppendParamInt(text, m_period);
  // Momentum with 10, 6 and 1 gives "10,6,1"; Super Trend with 10 and 3 gives "10,3,", whose last
  // comma LoadDefaults needs.
  if (HasUse()) {
    AppendParamInt(text, m_second);
    AppendParamInt(text, m_use);
    text.pop_back();  // Momentum's string ends without a comma
  } else if (HasSecond()) {
    AppendParamInt(text, m_second);
  }
  return text;
}

void CStdParaData::ApplyValues(CAppSettings& settings) {
  StoreParam(m_pPeriod, m_period);
  StoreParam(m_pSecond, m_second);
  StoreParam(m_pThird, m_use);
  StoreDefaultParams(settings, DefaultStem(), FormatDefaults());
}
