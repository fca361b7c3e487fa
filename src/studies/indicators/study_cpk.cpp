#include "studies/indicators/study_cpk.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_common.h"

namespace {

constexpr int32_t kCpkLineColor = 2;

bool InRange(uint16_t p) { return p >= CStudyCPK::kMinPeriod && p <= CStudyCPK::kMaxPeriod; }

// The rate of change of span s ending at bar t; false when the base close
// is too small to divide by (or the span reaches before bar 0).
bool RateAt(const double* c, int32_t t, int32_t s, double& rate) {
  if (t < s) return false;
  const double base = c[t - s];
  if (!(base > CStudyCPK::kMinBaseClose)) return false;
  rate = (c[t] - base) / base * 100;
  return true;
}

}  // namespace

CStudyCPK::CStudyCPK() { Init(kDefaultSpanA, kDefaultSpanB, kDefaultAverage); }

CStudyCPK::CStudyCPK(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t a, uint16_t b, uint16_t w)
    : CStudy(chart, series, seriesIndex) {
  Init(a, b, w);
}

void CStudyCPK::Init(uint16_t a, uint16_t b, uint16_t w) {
  m_type = 593;
  m_lineCount = 1;
  SetPeriods(a, b, w);
  Style(0).color = kCpkLineColor;
  SetSingleHorizonLine(m_horizonLines, 0.0);
  LoadDefaultStyles();
}

// The first period field is not used: the spans and the average follow it.
void CStudyCPK::SetPeriods(uint16_t a, uint16_t b, uint16_t w) {
  m_periods[1] = a;
  m_periods[2] = b;
  m_periods[3] = w;
}

uint16_t CStudyCPK::GetPeriod(int index) const {
  return index >= 1 && index <= 3 ? m_periods[static_cast<size_t>(index)] : 0;
}

std::string CStudyCPK::GetTitle() const {
  char text[64];
  std::snprintf(text, sizeof text, "CPK(%u,%u,%u)", static_cast<unsigned>(m_periods[1]),
                static_cast<unsigned>(m_periods[2]), static_cast<unsigned>(m_periods[3]));
  return text;
}

// ---- computation ----

void CStudyCPK::SetStudyData() { Compute(nullptr); }

void CStudyCPK::Compute(const CPriceBar* next) {
  ClearValues();
  m_live = false;
  const int32_t a = m_periods[1], b = m_periods[2], w = m_periods[3];
  // Values a page would refuse (a damaged chart file) compute nothing.
  if (!m_pSeries || !InRange(m_periods[1]) || !InRange(m_periods[2]) || !InRange(m_periods[3])) return;
  const int32_t count = m_pSeries->GetBarCount() + (next ? 1 : 0);
  if (!(count > w + a && count > w + b)) return;

  const double* c = SeriesColumn(*m_pSeries, next, kColumnClose, m_closeScratch).data();

  // The sum of the rates ending at each bar from the later span's first on,
  // 0 where one is missing, and whether both were there; the windows read
  // no bar before that first.
  const int32_t start = std::max(a, b);
  m_rateSums.resize(static_cast<size_t>(count));
  m_rateOk.resize(static_cast<size_t>(count));
  double* s = m_rateSums.data();
  uint8_t* ok = m_rateOk.data();
  for (int32_t t = start; t < count; ++t) {
    double ra = 0.0, rb = 0.0;
    const bool both = RateAt(c, t, a, ra) && RateAt(c, t, b, rb);
    s[t] = both ? ra + rb : 0.0;
    ok[t] = both ? 1 : 0;
  }
  const auto sumAt = [s, ok](int32_t k, double& value) {
    value = s[k];
    return ok[k] != 0;
  };
  // Every window has a point but where it misses a sum.
  const int32_t first = start + w - 1;
  CStudyLineWriter out(m_values[0], first, static_cast<size_t>(count - first));
  State st;
  for (int32_t t = first; t < count; ++t) {
    if (t == count - 1) m_before = st;
    double value = 0.0;
    if (Step(st, t, sumAt, value)) out.Put(t, value);
  }
  out.Done();
  m_newest = st;
  m_live = true;
}

template <class SumAt>
bool CStudyCPK::Step(State& st, int32_t t, SumAt sumAt, double& point) {
  const int32_t w = m_periods[3];
  const int32_t first = std::max(m_periods[1], m_periods[2]) + w - 1;
  const int32_t from = t - w + 1;
  double value = 0.0;
  // The window's sums slide by one bar and are taken afresh every w bars,
  // so rounding never builds up; a missing sum counts as 0.
  if ((t - first) % w == 0) {
    st.plain = st.weighted = 0.0;
    st.missing = 0;
    for (int32_t k = 0; k < w; ++k) {
      const bool has = sumAt(from + k, value);
      st.plain += value;
      st.weighted += (k + 1) * value;
      st.missing += has ? 0 : 1;
    }
  } else {
    double oldest = 0.0;
    const bool hadOldest = sumAt(from - 1, oldest);
    const bool has = sumAt(t, value);
    // Every weight drops by one (the oldest leaves at 0), the newest
    // enters weighing w.
    st.weighted = st.weighted - st.plain + w * value;
    st.plain = st.plain - oldest + value;
    st.missing += (has ? 0 : 1) - (hadOldest ? 0 : 1);
  }
  st.bar = t;
  // A window missing a sum gives no point.
  if (st.missing != 0) return false;
  point = st.weighted / (w * (w + 1.0) * 0.5);
  return true;
}

bool CStudyCPK::SeriesSumAt(int32_t k, const CPriceBar* next, double& value) const {
  const int32_t held = m_pSeries->GetBarCount();
  const auto close = [this, next, held](int32_t i) {
    return i == held && next ? next->GetClose() : m_pSeries->PeekBar(i)->GetClose();
  };
  value = 0.0;
  double rates[2] = {0.0, 0.0};
  for (int r = 0; r < 2; ++r) {
    const int32_t span = m_periods[static_cast<size_t>(1 + r)];
    if (k < span) return false;
    const double pair[2] = {close(k - span), close(k)};
    if (!RateAt(pair, 1, 1, rates[r])) return false;
  }
  value = rates[0] + rates[1];
  return true;
}

void CStudyCPK::AddBar(const CPriceBar& bar, int32_t position) {
  const int32_t count = m_pSeries ? m_pSeries->GetBarCount() : 0;
  if (!m_live || position != count || m_newest.bar != count - 1) {
    // Too few bars so far (or out of step): the computation with the new
    // bar gives the line the full computation after the append will.
    Compute(&bar);
    return;
  }
  m_before = m_newest;
  double point = 0.0;
  if (Step(
          m_newest, position, [this, &bar](int32_t k, double& value) { return SeriesSumAt(k, &bar, value); }, point))
    m_values[0].push_back({position, point});
}

void CStudyCPK::UpdateLastBar() {
  if (!m_pSeries) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  if (!m_live || m_newest.bar != newest || m_before.bar != newest - 1) {
    Compute(nullptr);
    return;
  }
  CStudyValueArray& line = m_values[0];
  if (!line.empty() && line.back().bar == newest) line.pop_back();
  m_newest = m_before;
  double point = 0.0;
  if (Step(
          m_newest, newest, [this](int32_t k, double& value) { return SeriesSumAt(k, nullptr, value); }, point))
    line.push_back({newest, point});
}

// ---- parameters ----

std::unique_ptr<CStudyParamData> CStudyCPK::CreateParamData() {
  auto page = std::make_unique<CStdTRIXParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[1], &m_periods[2], &m_periods[3]);
  return page;
}

void CStudyCPK::FillDefaultParams(CStudyParamData& page) {
  if (auto* trix = dynamic_cast<CStdTRIXParaData*>(&page)) {
    trix->m_period1 = kDefaultSpanA;
    trix->m_period2 = kDefaultSpanB;
    trix->m_period3 = kDefaultAverage;
    return;
  }
  SetPeriods(kDefaultSpanA, kDefaultSpanB, kDefaultAverage);
}

// ---- archive ----

void CStudyCPK::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    for (size_t k = 1; k <= 3; ++k) ar.WriteWord(m_periods[k]);
    for (int k = 0; k < 4; ++k) ar.WriteInt(0);
    return;
  }
  // Read whole before taking any: a truncated block changes nothing.
  uint16_t p[3];
  for (uint16_t& v : p) v = ar.ReadWord();
  for (int k = 0; k < 4; ++k) ar.ReadInt();
  SetPeriods(p[0], p[1], p[2]);
}
