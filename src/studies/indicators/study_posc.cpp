#include "studies/indicators/study_posc.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_common.h"

namespace {

constexpr int32_t kPoscLineColor = 21;

// Opens the section that carries the average method; older files end the
// block before it.
const CGuid& MethodTag() {
  static const CGuid tag =
      CGuid::FromFields(0xF83944F0, 0x592A, 0x41DB, {0xA4, 0x89, 0xBA, 0x65, 0x1D, 0xDA, 0xF8, 0x51});
  return tag;
}

// The oscillator of two averages, in percent of the long one or in points.
inline double OscillatorOf(bool percent, double shortAverage, double longAverage) {
  if (!percent) return shortAverage - longAverage;
  // A long average of 0 (a spread or a series that touched 0) has no
  // percentage: the line shows 0 there instead of an infinity.
  if (longAverage == 0.0) return 0.0;
  return (shortAverage - longAverage) / longAverage * 100;
}

}  // namespace

// ---- construction ----

CStudyPOSC::CStudyPOSC() { InitPOSC(kDefaultShort, kDefaultLong, kPercent, kSimple); }

CStudyPOSC::CStudyPOSC(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t shortPeriod,
                       uint16_t longPeriod, int32_t displayMode, uint16_t averageMethod)
    : CStudy(chart, series, seriesIndex) {
  InitPOSC(shortPeriod, longPeriod, displayMode, averageMethod);
}

void CStudyPOSC::InitPOSC(uint16_t shortPeriod, uint16_t longPeriod, int32_t displayMode, uint16_t averageMethod) {
  m_type = 522;
  m_lineCount = 1;
  Style(0).color = kPoscLineColor;
  m_shortPeriod = shortPeriod;
  m_longPeriod = longPeriod;
  m_displayMode = displayMode;
  m_averageMethod = averageMethod;
  m_longEma = m_shortEma = 0.0;
  SetSingleHorizonLine(m_horizonLines, 0.0);
  LoadDefaultStyles();
}

// ---- parameters ----

void CStudyPOSC::SetPeriods(uint16_t shortPeriod, uint16_t longPeriod) {
  m_shortPeriod = shortPeriod;
  m_longPeriod = longPeriod;
}

uint16_t CStudyPOSC::GetPeriod(int index) const {
  switch (index) {
    case 1: return m_shortPeriod;
    case 2: return m_longPeriod;
    case 3: return m_averageMethod;
    default: return 0;
  }
}

uint16_t CStudyPOSC::GetPeriod2(int /*index*/) const { return static_cast<uint16_t>(m_displayMode & 0xFFFF); }

std::string CStudyPOSC::GetTitle() const {
  char text[32];
  std::snprintf(text, sizeof text, "POSC(%d, %d)", m_shortPeriod, m_longPeriod);
  return text;
}

std::unique_ptr<CStudyParamData> CStudyPOSC::CreateParamData() {
  auto page = std::make_unique<CStdPOSCParaData>(this, GetNameId(), false);
  page->SetParameters(&m_shortPeriod, &m_longPeriod, &m_displayMode, &m_averageMethod);
  return page;
}

void CStudyPOSC::FillDefaultParams(CStudyParamData& page) {
  if (auto* posc = dynamic_cast<CStdPOSCParaData*>(&page)) {
    posc->m_shortPeriod = kDefaultShort;
    posc->m_longPeriod = kDefaultLong;
    posc->m_method = kPercent;
    posc->m_maMethod = kSimple;
    return;
  }
  // No page of its own: the study resets itself.
  m_shortPeriod = kDefaultShort;
  m_longPeriod = kDefaultLong;
  m_displayMode = kPercent;
  m_averageMethod = kSimple;
}

// ---- computation ----

double CStudyPOSC::Oscillator(double shortAverage, double longAverage) const {
  return OscillatorOf(m_displayMode == kPercent, shortAverage, longAverage);
}

void CStudyPOSC::SetStudyData() { Compute(nullptr); }

void CStudyPOSC::Compute(const CPriceBar* next) {
  ClearValues();
  m_shortSum = m_longSum = 0.0;
  if (m_shortPeriod > m_longPeriod) std::swap(m_shortPeriod, m_longPeriod);
  if (!m_pSeries) return;
  const int32_t s = m_shortPeriod;
  const int32_t l = m_longPeriod;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  // A period of 0 (from a page that does not refuse it, or a damaged file)
  // averages nothing: the line stays empty.
  if (s == 0 || count < l) return;

  const double* c = SeriesColumn(*m_pSeries, next, kColumnClose, m_closeScratch).data();
  CStudyValueArray& line = m_values[0];
  const bool percent = m_displayMode == kPercent;

  if (IsExponential()) {
    const double as = 2.0 / (s + 1);
    const double al = 2.0 / (l + 1);
    double* out = line.Run(0, static_cast<size_t>(count));
    double longEma = c[0];
    double shortEma = c[0];
    double prevLongEma = c[0];
    double prevShortEma = c[0];
    out[0] = 0.0;
    for (int32_t t = 1; t < count; ++t) {
      prevLongEma = longEma;
      prevShortEma = shortEma;
      longEma = (1 - al) * longEma + al * c[t];
      shortEma = (1 - as) * shortEma + as * c[t];
      out[t] = OscillatorOf(percent, shortEma, longEma);
    }
    m_longEma = longEma;
    m_shortEma = shortEma;
    m_prevLongEma = prevLongEma;
    m_prevShortEma = prevShortEma;
    return;
  }

  double* out = line.Run(l - 1, static_cast<size_t>(count - l + 1));
  double shortSum = 0.0;
  double longSum = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    shortSum += c[i];
    longSum += c[i];
    if (i >= s) shortSum -= c[i - s];
    if (RestartsDifferenceSum(i, s)) shortSum = WindowSum(c, i + 1 - s, i + 1);
    if (i < l - 1) continue;
    if (i >= l) longSum -= c[i - l];
    if (RestartsDifferenceSum(i, l)) longSum = WindowSum(c, i + 1 - l, i + 1);
    out[i - (l - 1)] = OscillatorOf(percent, shortSum / s, longSum / l);
  }
  m_shortSum = shortSum;
  m_longSum = longSum;
  m_window.assign(c + count - l, c + count);
}

void CStudyPOSC::AddBar(const CPriceBar& bar, int32_t position) {
  const size_t s = m_shortPeriod;
  const size_t l = m_longPeriod;
  CStudyValueArray& line = m_values[0];
  // Until the series is long enough (or after a chart file filled the
  // window) the new bar is computed with the series, as the full
  // computation after its append will.
  if (line.empty() || s == 0 || s > l || (!IsExponential() && m_window.size() != l)) {
    Compute(&bar);
    return;
  }
  const double close = bar.GetClose();
  if (IsExponential()) {
    const double as = 2.0 / static_cast<double>(s + 1);
    const double al = 2.0 / static_cast<double>(l + 1);
    m_prevLongEma = m_longEma;
    m_prevShortEma = m_shortEma;
    m_longEma = (1 - al) * m_longEma + al * close;
    m_shortEma = (1 - as) * m_shortEma + as * close;
    line.push_back({position, Oscillator(m_shortEma, m_longEma)});
  } else {
    // In the full computation's order: the new close in, then the closes
    // that leave the two averages out.
    m_shortSum += close;
    m_longSum += close;
    m_shortSum -= m_window[l - s];
    m_longSum -= m_window.front();
    m_window.erase(m_window.begin());
    m_window.push_back(close);
    line.push_back({position, Oscillator(m_shortSum / static_cast<double>(s), m_longSum / static_cast<double>(l))});
  }
  CheckMinder();
}

void CStudyPOSC::UpdateLastBar() {
  CStudyValueArray& line = m_values[0];
  if (line.empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const double close = m_pSeries->PeekBar(m_pSeries->GetBarCount() - 1)->GetClose();
  const size_t s = m_shortPeriod;
  const size_t l = m_longPeriod;
  if (IsExponential()) {
    // The averages are advanced again from the bar before the newest.
    if (line.size() == 1) {
      m_longEma = m_shortEma = m_prevLongEma = m_prevShortEma = close;
      line.back().value = 0.0;
      return;
    }
    const double as = 2.0 / static_cast<double>(s + 1);
    const double al = 2.0 / static_cast<double>(l + 1);
    m_longEma = (1 - al) * m_prevLongEma + al * close;
    m_shortEma = (1 - as) * m_prevShortEma + as * close;
    line.back().value = Oscillator(m_shortEma, m_longEma);
    return;
  }
  if (s == 0 || m_window.size() != l) return;
  const double old = m_window.back();
  m_shortSum -= old;
  m_longSum -= old;
  m_window.back() = close;
  m_shortSum += close;
  m_longSum += close;
  line.back().value = Oscillator(m_shortSum / static_cast<double>(s), m_longSum / static_cast<double>(l));
}

// ---- archive ----

void CStudyPOSC::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteInt(m_displayMode);
    ar.WriteWord(m_shortPeriod);
    ar.WriteWord(m_longPeriod);
    ar.WriteGuid(MethodTag());
    ar.WriteWord(m_averageMethod);
    return;
  }
  const int32_t displayMode = ar.ReadInt();
  const uint16_t shortPeriod = ar.ReadWord();
  const uint16_t longPeriod = ar.ReadWord();
  // Without the tag (an older file) the bytes read stay for what follows
  // and the method keeps its constructed value.
  uint16_t method = m_averageMethod;
  if (ar.ReadGuidTag(MethodTag())) method = ar.ReadWord();
  m_displayMode = displayMode;
  m_shortPeriod = shortPeriod;
  m_longPeriod = longPeriod;
  m_averageMethod = method;
}
