#include "studies/indicators/study_volatility.h"

#include <algorithm>
#include <cstdio>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_common.h"

CStudyVolatility::CStudyVolatility() { Init(); }

CStudyVolatility::CStudyVolatility(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t m, int32_t d)
    : CStudy(chart, series, seriesIndex) {
  SetPeriods(m, d);
  Init();
}

void CStudyVolatility::Init() {
  m_lineCount = 1;
  m_type = 537;
  SetSingleHorizonLine(m_horizonLines, 0.0);
  LoadDefaultStyles();
}

void CStudyVolatility::SetPeriods(uint16_t m, int32_t d) {
  m_smoothing = static_cast<uint16_t>(std::clamp<int32_t>(m, kPeriodLow, kPeriodHigh));
  m_distance = std::clamp(d, kPeriodLow, kPeriodHigh);
  m_windowLength = m_smoothing + m_distance;
  m_alpha = 2.0 / (m_smoothing + 1);
}

std::string CStudyVolatility::GetTitle() const {
  std::string name = LoadResString(GetNameId());
  if (name.empty()) name = "Volatility";
  char text[32];
  std::snprintf(text, sizeof text, "%s%d%s", "(", m_smoothing, ")");
  return name + text;
}

uint16_t CStudyVolatility::GetPeriod(int) const { return m_smoothing; }

uint16_t CStudyVolatility::GetPeriod2(int index) const {
  return index == 1 ? static_cast<uint16_t>(m_distance & 0xFFFF) : 0;
}

// ---- computation ----

double CStudyVolatility::RateOfChange() const {
  const double base = m_ranges[static_cast<size_t>(m_smoothing) - 1];
  return base > 1e-10 ? (m_ranges.back() - base) / base * 100 : 0.0;
}

namespace {
// The bars whose averages a full computation keeps at a time.
constexpr int32_t kStretch = 2048;
}  // namespace

void CStudyVolatility::SetStudyData() { ComputeLines(nullptr); }

void CStudyVolatility::ComputeLines(const CPriceBar* next) {
  m_windowLength = m_smoothing + m_distance;
  m_alpha = 2.0 / (m_smoothing + 1);
  ClearValues();
  m_ranges.clear();
  // Periods are checked where they come in; a study set up without them
  // computes nothing rather than read outside its window.
  if (!m_pSeries || m_smoothing == 0 || m_distance <= 0) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  const int32_t length = m_windowLength;
  if (count < length) return;

  const double alpha = m_alpha;
  const double* high = m_pSeries->GetColumn(kColumnHigh).data();
  const double* low = m_pSeries->GetColumn(kColumnLow).data();
  const double nextRange = next ? next->GetHigh() - next->GetLow() : 0.0;
  double* out = m_values[0].Run(length - 1, static_cast<size_t>(count - length + 1));
  // A stretch of bars at a time: the averages of the stretch, with the
  // window's worth before them, stay in the cache for the changes, instead
  // of a whole series of averages written out and read back. `e` holds
  // the averages of bars base, base + 1, ... up to the stretch's end.
  const int32_t d = m_distance;
  const int32_t stretch = std::max(kStretch, length);
  m_smoothed.resize(static_cast<size_t>(stretch + length));
  double* e = m_smoothed.data();
  int32_t base = 0;
  // The average is carried in a register, not read back from the last
  // store.
  double average = 0.0;
  for (int32_t i = 0; i < count;) {
    const int32_t start = i;
    const int32_t end = std::min(count, start + stretch);
    for (; i < end; ++i) {
      const double range = i < held ? high[i] - low[i] : nextRange;
      average = i == 0 ? range : alpha * range + (1 - alpha) * average;
      e[i - base] = average;
    }
    // Bar j's point is the change of its average over that of bar j - d in
    // percent, from bar length - 1 on.
    const int32_t from = std::max(length - 1, start);
    if (from < end) PercentChanges(e + (from - d - base), d, end - from + d, 1e-10, false, out + (from - length + 1));
    if (end == count) break;
    // The newest averages stay for the next stretch's changes.
    std::copy(e + (end - length - base), e + (end - base), e);
    base = end - length;
  }
  m_ranges.assign(e + (count - length - base), e + (count - base));
}

void CStudyVolatility::AddBar(const CPriceBar& bar, int32_t position) {
  if (m_values[0].empty() || m_ranges.size() != static_cast<size_t>(m_windowLength)) {
    // Rebuilt over the series and the new bar, so the new bar gets the
    // point a full computation would give it.
    ComputeLines(&bar);
    CheckMinder();
    return;
  }
  const double range = bar.GetHigh() - bar.GetLow();
  m_ranges.push_back(m_alpha * range + (1 - m_alpha) * m_ranges.back());
  m_ranges.pop_front();
  m_values[0].push_back({position, RateOfChange()});
  CheckMinder();
}

void CStudyVolatility::UpdateLastBar() {
  if (m_values[0].empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  if (m_ranges.size() < 2 || m_ranges.size() != static_cast<size_t>(m_windowLength)) return;
  const CPriceBar& bar = *m_pSeries->GetLastBar();
  const double range = bar.GetHigh() - bar.GetLow();
  m_ranges.back() = m_alpha * range + (1 - m_alpha) * m_ranges[m_ranges.size() - 2];
  m_values[0].back().value = RateOfChange();
}

// ---- parameters, styles, archive ----

std::unique_ptr<CStudyParamData> CStudyVolatility::CreateParamData() {
  auto page = std::make_unique<CStdVOLParaData>(this, GetNameId(), false);
  page->SetParameters(&m_smoothing, &m_distance);
  return page;
}

void CStudyVolatility::FillDefaultParams(CStudyParamData& page) {
  if (auto* vol = dynamic_cast<CStdVOLParaData*>(&page)) {
    vol->m_period = kDefaultPeriod;
    vol->m_rate = kDefaultPeriod;
    return;
  }
  SetPeriods(kDefaultPeriod, kDefaultPeriod);
}

void CStudyVolatility::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteInt(m_distance);
    ar.WriteWord(m_smoothing);
    ar.WriteDouble(m_alpha);
    ar.WriteInt(m_windowLength);
    return;
  }
  const int32_t d = ar.ReadInt();
  const uint16_t m = ar.ReadWord();
  ar.ReadDouble();
  ar.ReadInt();
  // The stored constant and length are whatever the writer had; they are
  // derived again from the periods, which are kept within the page's range.
  SetPeriods(m, d);
}
