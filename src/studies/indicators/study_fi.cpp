/*
 * Draws one line: the change of an average of the closes from bar to bar, multiplied by the
 * volume. Every path that needs values goes through Compute, which picks the close and volume
 * columns and hands them to ForceLine. The period and method reach the study through
 * SetParameters, whether they come from a constructor, the property sheet or a chart file.
 */
#include "studies/indicators/study_fi.h"

#include <algorithm>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_kc.h"

namespace {

constexpr int16_t kFiType = 567;
constexpr int32_t kFiLineColor = 2;

// The section holding the period and the method; older files end before it.
const CGuid& ParameterTag() {
  // Saved files carry this value, so a changed tag would no longer match them and their period and
  // method would be passed over.
  static const CGuid tag =
      CGuid::FromFields(0xAE8B8A00, 0x8B03, 0x4B6D, {0x87, 0x0C, 0xAC, 0x65, 0x61, 0xA4, 0x04, 0xD2});
  return tag;
}

}  // namespace

CStudyFI::CStudyFI() { Init(); }

CStudyFI::CStudyFI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int16_t method)
    : CStudy(chart, series, seriesIndex) {
  SetParameters(period, method);
  Init();
}

void CStudyFI::Init() {
  m_lineCount = 1;
  m_type = kFiType;
  m_lineStyles[0].color = kFiLineColor;
  LoadDefaultStyles();
}

void CStudyFI::SetParameters(uint16_t period, int16_t method) {
  // A period of 0 becomes 1 and one of 20000 becomes 10000.
  m_period = static_cast<uint16_t>(std::clamp<int32_t>(period, kPeriodLow, kPeriodHigh));
  m_method = method;
}

// ---- computation ----

void CStudyFI::ForceLine(std::span<const double> closes, std::span<const double> volumes, int32_t period,
                         int32_t method, CStudyValueArray& line, std::vector<double>& average) {
  line.clear();
  CStudyKC::AverageArray(closes, period, method, average);
  const size_t m = average.size();
  // One average has no earlier one to differ from, so the line stays empty.
  if (m < 2) return;
  // The averages end at the last bar.
  const size_t first = closes.size() - m;
  // With 20 closes and 8 averages, first is 12: the 7 points belong to bars 13 to 19, and the
  // first is (a[1] - a[0]) times the volume of bar 13.
  double* out = line.Run(static_cast<int32_t>(first) + 1, m - 1);
  const double* a = average.data();
  const double* v = volumes.data() + first;
  for (size_t j = 1; j < m; ++j) out[j - 1] = (a[j] - a[j - 1]) * v[j];
}

bool CStudyFI::Compute(const CPriceBar* next) {
  if (!m_pSeries) return false;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count == 0) return false;
  m_pSeries->LoadSymbolFlags();
  if (m_pSeries->HasVolume() == 0) return false;
  // Both columns are in use at once, so each needs its own buffer.
  ForceLine(SeriesColumn(*m_pSeries, next, kColumnClose, m_closes),
            SeriesColumn(*m_pSeries, next, kColumnVolume, m_volumes), m_period, m_method, m_values[0], m_average);
  return true;
}

void CStudyFI::SetStudyData() {
  // Compute leaves the line alone when it fails, so old points would survive without this.
  ClearValues();
  Compute(nullptr);
}

void CStudyFI::AddBar(const CPriceBar& bar, int32_t) {
  // The averages of the weighted and exponential methods depend on every
  // bar: the line is computed again with the new bar.
  if (Compute(&bar)) CheckMinder();
}

void CStudyFI::UpdateLastBar() { Compute(nullptr); }

// ---- parameters, styles, archive ----

std::unique_ptr<CStudyParamData> CStudyFI::CreateParamData() {
  auto page = std::make_unique<CStdKCParaData>(this, GetNameId(), false);
  page->SetParameters(&m_sheetPeriod, &m_sheetMethod, nullptr, nullptr, nullptr, nullptr);
  return page;
}

bool CStudyFI::Properties() {
  // The sheet edits copies; the upper limit of 10000 fits the signed 16-bit field.
  m_sheetPeriod = static_cast<int16_t>(m_period);
  m_sheetMethod = m_method;
  const bool ok = CStudy::Properties();
  // Whatever closed the sheet, the study takes what the page left.
  SetParameters(static_cast<uint16_t>(m_sheetPeriod), m_sheetMethod);
  return ok;
}

void CStudyFI::FillDefaultParams(CStudyParamData& page) {
  // For this kind of page only its fields are set and the study keeps its own values; otherwise
  // the study itself takes the defaults.
  if (auto* kc = dynamic_cast<CStdKCParaData*>(&page)) {
    kc->m_period = kDefaultPeriod;
    kc->m_method = kDefaultMethod;
    return;
  }
  SetParameters(kDefaultPeriod, kDefaultMethod);
}

void CStudyFI::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteInt(m_word1);
    ar.WriteInt(m_word2);
    ar.WriteGuid(ParameterTag());
    ar.WriteWord(m_period);
    ar.WriteInt(m_method);
    return;
  }
  // Reads must follow the order and widths of the writes above: the method is stored as a full int
  // and narrowed at the end.
  const int32_t word1 = ar.ReadInt();
  const int32_t word2 = ar.ReadInt();
  // Files written before the section keep the built-in parameters.
  uint16_t period = kDefaultPeriod;
  int32_t method = kDefaultMethod;
  if (ar.ReadGuidTag(ParameterTag())) {
    period = ar.ReadWord();
    method = ar.ReadInt();
  }
  m_word1 = word1;
  m_word2 = word2;
  SetParameters(period, static_cast<int16_t>(method));
}
