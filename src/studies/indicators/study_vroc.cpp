/*
 * Compares each bar's volume with that of the bar one period earlier, and can smooth the result
 * exponentially. The full computation, the append and the update of the newest bar share the same
 * rate and smoothing steps, so they agree on a point's value. They differ in how they find the
 * older bar, since an appended bar is not yet counted in the series. The parameters also travel to
 * a settings page and to an archive, whose read order must mirror the write order.
 */
#include "studies/indicators/study_vroc.h"

#include <algorithm>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_sma.h"

namespace {

// The section that carries the smoothing method; files written before it
// existed end without it.
const CGuid& MethodTag() {
  // Writing and reading share this one tag; with other fields, the method in files already saved
  // would no longer be found.
  static const CGuid tag =
      CGuid::FromFields(0x8B4A2652, 0xFACB, 0x48D9, {0x8B, 0x64, 0x57, 0x4C, 0xA8, 0xF9, 0x6B, 0x41});
  return tag;
}

constexpr int32_t kVrocLineColor = 7;

}  // namespace

CStudyVRC::CStudyVRC() { Init(); }

CStudyVRC::CStudyVRC(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int32_t mode,
                     uint16_t method)
    : CStudy(chart, series, seriesIndex) {
  m_period = period;
  m_mode = mode;
  m_method = method;
  Init();
}

void CStudyVRC::Init() {
  m_lineCount = 1;
  m_type = 538;
  m_lineStyles[0].color = kVrocLineColor;
  LoadDefaultStyles();
}

void CStudyVRC::SetParameters(uint16_t period, int32_t mode, uint16_t method) {
  // Only the period is limited, so 0 becomes 1. The constructor stores its period as given, which
  // is why the computations test for 0 themselves.
  m_period = static_cast<uint16_t>(std::clamp<int32_t>(period, kPeriodLow, kPeriodHigh));
  m_mode = mode;
  m_method = method;
}

std::string CStudyVRC::GetTitle() const { return TitleWithPeriod("VRC", m_period); }

// Index 1 is the period and index 2 the smoothing method; the mode comes from GetPeriod2 instead.
uint16_t CStudyVRC::GetPeriod(int index) const { return index == 1 ? m_period : index == 2 ? m_method : 0; }

uint16_t CStudyVRC::GetPeriod2(int) const { return static_cast<uint16_t>(m_mode & 0xFFFF); }

// ---- computation ----

double CStudyVRC::Rate(double volume, double older, int32_t mode) {
  // Volume 150 against 120 gives 25 in percent mode and 30 in any other. An older volume of
  // practically zero gives 0 rather than a division by it.
  if (mode == kModePercent) return older > 1e-10 ? (volume - older) / older * 100 : 0.0;
  return volume - older;
}

double CStudyVRC::PointValue(double rate, double previous) const {
  if (m_method == kMethodPlain) return rate;
  if (m_method == kMethodSmoothed) {
    // With period 3 alpha is 0.5, so rates of 10 and 20 from a previous value of 0 give 5 and then
    // 12.5.
    const double alpha = 2.0 / (m_period + 1);
    return alpha * rate + (1 - alpha) * previous;
  }
  return 0.0;
}

void CStudyVRC::SetStudyData() {
  ClearValues();
  const int32_t n = m_period;
  if (!m_pSeries || n == 0) return;
  const int32_t count = m_pSeries->GetBarCount();
  // The first point needs a bar n places back, so it falls on bar n: 20 bars with n = 12 give 8
  // points, for bars 12 to 19.
  if (count <= n) return;
  const double* v = m_pSeries->GetColumn(kColumnVolume).data();
  double* out = m_values[0].Run(n, static_cast<size_t>(count - n));
  const int32_t mode = m_mode;
  // The 1e-10 passed below is the same floor that Rate uses; change both together, or full and
  // live values part.
  if (m_method == kMethodPlain && mode == kModePercent) {
    // Each point stands alone: several bars to an instruction.
    PercentChanges(v, n, count, 1e-10, false, out);
    return;
  }
  // Smoothing starts from 0, as AddBar does on an empty line.
  double smoothed = 0.0;
  for (int32_t i = n; i < count; ++i) {
    smoothed = PointValue(Rate(v[i], v[i - n], mode), smoothed);
    out[i - n] = smoothed;
  }
}

void CStudyVRC::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries || m_period == 0) return;
  const int32_t count = m_pSeries->GetBarCount();
  if (count < m_period) return;
  // The new bar will have index count, so its partner is count - m_period: with 20 bars held and
  // period 12, bar 8.
  const double older = m_pSeries->PeekBar(count - m_period)->GetVolume();
  const double previous = m_values[0].empty() ? 0.0 : m_values[0].back().value;
  m_values[0].push_back({position, PointValue(Rate(bar.GetVolume(), older, m_mode), previous)});
  CheckMinder();
}

void CStudyVRC::UpdateLastBar() {
  if (m_values[0].empty() || !m_pSeries || m_period == 0) return;
  const int32_t count = m_pSeries->GetBarCount();
  if (count < m_period + 1) return;
  CStudyValueArray& line = m_values[0];
  // The newest bar is already counted here, hence the extra 1: with 21 bars and period 12, bar 20
  // is again set against bar 8.
  const double older = m_pSeries->PeekBar(count - m_period - 1)->GetVolume();
  const double previous = line.size() < 2 ? 0.0 : line[line.size() - 2].value;
  line.back().value = PointValue(Rate(m_pSeries->GetLastBar()->GetVolume(), older, m_mode), previous);
}

// ---- parameters, styles, archive ----

std::unique_ptr<CStudyParamData> CStudyVRC::CreateParamData() {
  auto page = std::make_unique<CStdROCParaData>(this, GetNameId(), false);
  // The page's moving-average period is not this study's.
  page->SetParameters(&m_period, &m_mode, &m_method);
  return page;
}

void CStudyVRC::FillDefaultParams(CStudyParamData& page) {
  if (auto* roc = dynamic_cast<CStdROCParaData*>(&page)) {
    // The page's m_method holds the percent or point mode, and its m_maMethod the smoothing
    // method. For another kind of page the defaults go into the study itself.
    roc->m_period = kDefaultPeriod;
    roc->m_method = kModePercent;
    roc->m_maMethod = kMethodPlain;
    return;
  }
  SetParameters(kDefaultPeriod, kModePercent, kMethodPlain);
}

void CStudyVRC::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteInt(m_mode);
    ar.WriteWord(m_period);
    ar.WriteGuid(MethodTag());
    ar.WriteWord(m_method);
    return;
  }
  // Separate statements fix the read order, which the evaluation of call arguments would not.
  const int32_t mode = ar.ReadInt();
  const uint16_t period = ar.ReadWord();
  // Without the section the method stays as it is (0 for a study made to
  // read a file).
  const uint16_t method = ar.ReadGuidTag(MethodTag()) ? ar.ReadWord() : m_method;
  SetParameters(period, mode, method);
}
