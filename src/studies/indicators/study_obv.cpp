#include "studies/indicators/study_obv.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/simd.h"
#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_sma.h"

namespace {

constexpr int kTypeOBV = 520;
constexpr int kTypeMOBV = 521;
constexpr int kNameMOBV = 11580;

// The volume added to or taken off the running value by the close's move.
double Signed(double close, double previousClose, double volume) {
  if (close > previousClose) return volume;
  if (close < previousClose) return -volume;
  return 0.0;
}

bool IsPagePeriod(uint16_t period) { return period >= CStudyMOBV::kMinPeriod && period <= CStudyMOBV::kMaxPeriod; }

// The running value over bars [1, count), written from out[0]. The close's
// move picks the volume by masks instead of a jump: a random walk's moves
// defeat any guess, and a missed guess costs more than the bar's addition.
// Two bars' signed volumes at a time, added to the value one by one as
// Signed's order has it (v - 0, 0 - v and 0 - 0 are exact), so the points
// are Signed's to the bit.
double RunningVolumes(const double* close, const double* volume, int32_t count, double* out) {
  double value = 0.0;
  int32_t i = 1;
#if defined(__SSE2__)
  __m128d total = _mm_setzero_pd();
  for (; i + 2 <= count; i += 2) {
    const __m128d now = _mm_loadu_pd(close + i);
    const __m128d before = _mm_loadu_pd(close + i - 1);
    const __m128d v = _mm_loadu_pd(volume + i);
    const __m128d up = _mm_and_pd(_mm_cmpgt_pd(now, before), v);
    const __m128d down = _mm_and_pd(_mm_cmplt_pd(now, before), v);
    const __m128d signedVolume = _mm_sub_pd(up, down);
    total = _mm_add_sd(total, signedVolume);
    _mm_storel_pd(out + i - 1, total);
    total = _mm_add_sd(total, _mm_unpackhi_pd(signedVolume, signedVolume));
    _mm_storel_pd(out + i, total);
  }
  value = _mm_cvtsd_f64(total);
#endif
  for (; i < count; ++i) {
    value += Signed(close[i], close[i - 1], volume[i]);
    out[i - 1] = value;
  }
  return value;
}

}  // namespace

// ---- On Balance Volume ----

CStudyOBV::CStudyOBV() {
  m_lineCount = 1;
  m_type = kTypeOBV;
  m_lineStyles[0].color = 16;
  LoadDefaultStyles();
}

CStudyOBV::CStudyOBV(CChart* chart, CPriceSeries* series, int16_t seriesIndex) : CStudy(chart, series, seriesIndex) {
  m_lineCount = 1;
  m_type = kTypeOBV;
  m_lineStyles[0].color = 16;
  LoadDefaultStyles();
}

bool CStudyOBV::HasVolume() const { return m_pSeries && m_pSeries->HasVolume() != 0; }

void CStudyOBV::ComputeOBV(const CPriceBar* next) {
  ClearValues();
  m_newestClose = 0.0;
  m_previousClose = 0.0;
  if (!HasVolume()) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count == 0) return;
  CStudyValueArray& line = m_values[0];
  double* out = line.Run(1, static_cast<size_t>(count - 1));
  const double* close = m_pSeries->GetColumn(kColumnClose).data();
  const double* volume = m_pSeries->GetColumn(kColumnVolume).data();
  // Bar 0 only gives the first close to compare with.
  double previous = held > 0 ? close[0] : next->GetClose();
  double before = previous;
  double value = 0.0;
  if (held > 1) {
    value = RunningVolumes(close, volume, held, out);
    before = close[held - 2];
    previous = close[held - 1];
  }
  if (next && held > 0) {
    value += Signed(next->GetClose(), previous, next->GetVolume());
    out[held - 1] = value;
    before = previous;
    previous = next->GetClose();
  }
  m_newestClose = previous;
  m_previousClose = before;
}

void CStudyOBV::SetStudyData() { ComputeOBV(nullptr); }

void CStudyOBV::AddBar(const CPriceBar& bar, int32_t position) {
  if (!HasVolume()) return;
  CStudyValueArray& line = m_values[0];
  if (line.empty()) {
    // Until the second bar there is no point: computed afresh with the new
    // bar, as a full computation after it would.
    ComputeOBV(&bar);
    return;
  }
  m_previousClose = m_newestClose;
  m_newestClose = bar.GetClose();
  const double value = line.back().value;
  line.push_back({position, value + Signed(m_newestClose, m_previousClose, bar.GetVolume())});
  CheckMinder();
}

void CStudyOBV::UpdateLastBar() {
  if (!HasVolume()) return;
  CStudyValueArray& line = m_values[0];
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  if (line.empty() || newest < 1 || line.back().bar != newest) return;
  const CPriceBar* bar = m_pSeries->PeekBar(newest);
  m_newestClose = bar->GetClose();
  // The first point stands on 0.
  const double before = line.size() >= 2 ? line[line.size() - 2].value : 0.0;
  line.back().value = before + Signed(m_newestClose, m_previousClose, bar->GetVolume());
}

// ---- Moving OBV ----

CStudyMOBV::CStudyMOBV() { InitMOBV(kDefaultShort, kDefaultLong); }

CStudyMOBV::CStudyMOBV(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period1, uint16_t period2)
    : CStudyOBV(chart, series, seriesIndex) {
  InitMOBV(period1, period2);
}

void CStudyMOBV::InitMOBV(uint16_t period1, uint16_t period2) {
  m_type = kTypeMOBV;
  m_lineCount = 3;
  m_periods = {period1, period2, 0, 0, 0};
  m_lineStyles[0].color = 20;
  m_lineStyles[1].color = 10;
  m_lineStyles[2].color = 16;
  LoadDefaultStyles();
}

void CStudyMOBV::SetPeriods(uint16_t period1, uint16_t period2) {
  m_periods[0] = period1;
  m_periods[1] = period2;
}

uint16_t CStudyMOBV::GetPeriod(int index) const {
  if (index == 1) return m_periods[0];
  if (index == 2) return m_periods[1];
  return kDefaultShort;
}

std::string CStudyMOBV::GetTitle() const {
  char text[48];
  std::snprintf(text, sizeof text, "MOBV(1, %d, %d)", m_periods[0], m_periods[1]);
  return text;
}

double CStudyMOBV::StepSum(double before, size_t c, uint16_t n) const {
  const CStudyValueArray& obv = m_values[0];
  double sum = before + obv[c].value;
  if (c >= n) sum -= obv[c - n].value;
  return sum;
}

void CStudyMOBV::ComputeAll(const CPriceBar* next) {
  // The short average is the shorter one; the swap stays.
  if (m_periods[0] > m_periods[1]) std::swap(m_periods[0], m_periods[1]);
  ComputeOBV(next);
  m_shortSum = m_longSum = m_shortBefore = m_longBefore = 0.0;
  const uint16_t s = m_periods[0];
  const uint16_t l = m_periods[1];
  // A period of 0 has no average: only the OBV line is drawn.
  const size_t count = m_values[0].size();
  if (s == 0 || l == 0 || count < l) return;
  const CStudyValueArray& line = m_values[0];
  const double* obv = line.ValueData();
  CStudyValueArray& shortLine = m_values[1];
  CStudyValueArray& longLine = m_values[2];
  // The OBV line is a run of bars, so each average is one from its first
  // point on.
  double* shortOut = shortLine.Run(line.BarAt(s - 1u), count - s + 1);
  double* longOut = longLine.Run(line.BarAt(l - 1u), count - l + 1);
  // The sums run in locals; the study keeps the last two of each, which a
  // change of the newest bar needs to redo its step.
  double shortSum = 0.0, longSum = 0.0, shortBefore = 0.0, longBefore = 0.0;
  for (size_t c = 0; c < count; ++c) {
    const double v = obv[c];
    shortBefore = shortSum;
    longBefore = longSum;
    shortSum = shortBefore + v;
    if (c >= s) shortSum -= obv[c - s];
    longSum = longBefore + v;
    if (c >= l) longSum -= obv[c - l];
    if (c + 1 >= s) shortOut[c + 1 - s] = shortSum / s;
    if (c + 1 >= l) longOut[c + 1 - l] = longSum / l;
  }
  m_shortSum = shortSum;
  m_longSum = longSum;
  m_shortBefore = shortBefore;
  m_longBefore = longBefore;
}

void CStudyMOBV::SetStudyData() { ComputeAll(nullptr); }

void CStudyMOBV::AddBar(const CPriceBar& bar, int32_t position) {
  if (!HasVolume()) return;
  if (m_periods[0] == 0 || m_periods[1] == 0) {
    // No averages: the OBV line alone.
    CStudyOBV::AddBar(bar, position);
    return;
  }
  if (m_values[2].empty()) {
    // Until the long average exists every bar recomputes, the new bar
    // included.
    ComputeAll(&bar);
    return;
  }
  CStudyOBV::AddBar(bar, position);
  const uint16_t s = m_periods[0];
  const uint16_t l = m_periods[1];
  const size_t c = m_values[0].size() - 1;
  m_shortBefore = m_shortSum;
  m_longBefore = m_longSum;
  m_shortSum = StepSum(m_shortBefore, c, s);
  m_longSum = StepSum(m_longBefore, c, l);
  const int32_t at = m_values[0][c].bar;
  m_values[1].push_back({at, m_shortSum / s});
  m_values[2].push_back({at, m_longSum / l});
  CheckMinder();
}

void CStudyMOBV::UpdateLastBar() {
  if (!HasVolume()) return;
  CStudyOBV::UpdateLastBar();
  if (m_values[1].empty() || m_values[2].empty()) return;
  const uint16_t s = m_periods[0];
  const uint16_t l = m_periods[1];
  const size_t c = m_values[0].size() - 1;
  m_shortSum = StepSum(m_shortBefore, c, s);
  m_longSum = StepSum(m_longBefore, c, l);
  m_values[1].back().value = m_shortSum / s;
  m_values[2].back().value = m_longSum / l;
}

// ---- legend, page, archive ----

void CStudyMOBV::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  const std::string names[3] = {GetTitle(), "", ""};
  DrawNamedLinesLegend(*this, dc, bar, useBar, x, y, names, 3, [](double value) {
    // Large enough for the widest double printed without decimals.
    char number[400];
    std::snprintf(number, sizeof number, "  %.*f", LegendPlacesOverPowers(value, 6), value);
    return std::string(number);
  });
}

std::unique_ptr<CStudyParamData> CStudyMOBV::CreateParamData() {
  auto page = std::make_unique<CStdTRIXParaData>(this, kNameMOBV, false);
  page->SetParameters(&m_periods[0], &m_periods[1]);
  return page;
}

void CStudyMOBV::FillDefaultParams(CStudyParamData& page) {
  if (auto* periods = dynamic_cast<CStdTRIXParaData*>(&page)) {
    periods->m_period1 = kDefaultShort;
    periods->m_period2 = kDefaultLong;
    return;
  }
  SetPeriods(kDefaultShort, kDefaultLong);
}

void CStudyMOBV::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteWord(m_periods[1]);
    ar.WriteWord(m_periods[0]);
    return;
  }
  const uint16_t period2 = ar.ReadWord();
  const uint16_t period1 = ar.ReadWord();
  // A period the page would refuse (0 included) is the built-in one.
  m_periods[0] = IsPagePeriod(period1) ? period1 : kDefaultShort;
  m_periods[1] = IsPagePeriod(period2) ? period2 : kDefaultLong;
}
