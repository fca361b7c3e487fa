#include "studies/indicators/study_bw.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "chart/chart_dc.h"
#include "chart/chart_element.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/simd.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_flow_common.h"

namespace {

constexpr uint16_t kMinPeriod = 2;
constexpr uint16_t kMaxPeriod = 10000;
constexpr int32_t kMaxShift = 10000;
constexpr int kTypeHidden = 5;
constexpr int kTypeHistogram = 6;
constexpr int kTypeDots = 7;
constexpr int kPriceMedian = 4;
// Long lines are drawn in runs the surface takes in one call.
constexpr size_t kPolylineRun = 16000;
// The bars between fresh sums of the oscillators' means.
constexpr int32_t kFreshSums = 1024;

uint16_t ClampPeriod(uint16_t period) { return std::clamp(period, kMinPeriod, kMaxPeriod); }

double Median(const CPriceBar& bar) { return (bar.GetLow() + bar.GetHigh()) * 0.5; }

// The oscillator of sums of the short and the long window: the means are
// the sums times the reciprocals of the periods, taken alike everywhere.
inline double OscillatorOf(double shortSum, double longSum, int32_t shortPeriod, int32_t longPeriod) {
  return shortSum * (1.0 / shortPeriod) - longSum * (1.0 / longPeriod);
}

// The sum of the n medians up to bar `at`, oldest first.
template <class Median>
double FreshSum(Median& median, int32_t at, int32_t n) {
  double sum = 0.0;
  for (int32_t j = at - n + 1; j <= at; ++j) sum += median(j);
  return sum;
}

// No bars taken several to an instruction: MedianOscillators' own loop
// takes every bar.
struct BarByBar {
  int32_t operator()(int32_t i, int32_t, CRunningSum&, CRunningSum&) const { return i; }
};

#if defined(CV_SIMD_AVX2)
// MedianOscillators' steps over the bars [i, end) of the columns, four bars
// at a time, into out[i - first]; gives the first bar not done. The medians'
// differences are taken four bars to an instruction, both sums' chains run
// in the two lanes of one register, a bar an addition, and the four
// oscillators come out in one store: every bar's arithmetic as the loop
// takes it.
CV_WIDE_FUNCTION int32_t MedianOscillatorsInQuads(const double* high, const double* low, int32_t i, int32_t end,
                                                  int32_t shortPeriod, int32_t longPeriod, CRunningSum& s,
                                                  CRunningSum& l, double shortScale, double longScale, double* out,
                                                  int32_t first) {
  const __m256d scaleShort = _mm256_set1_pd(shortScale), scaleLong = _mm256_set1_pd(longScale);
  __m128d sums = _mm_set_pd(l.sum, s.sum), before = _mm_set_pd(l.before, s.before);
  for (; i + 4 <= end; i += 4) {
    const __m256d m = _mm256_add_pd(_mm256_loadu_pd(low + i), _mm256_loadu_pd(high + i));
    const int32_t j = i - shortPeriod, k = i - longPeriod;
    const __m256d toShort = _mm256_sub_pd(m, _mm256_add_pd(_mm256_loadu_pd(low + j), _mm256_loadu_pd(high + j)));
    const __m256d toLong = _mm256_sub_pd(m, _mm256_add_pd(_mm256_loadu_pd(low + k), _mm256_loadu_pd(high + k)));
    // Bar k's two differences side by side: bars 0 and 2, then 1 and 3.
    const __m256d even = _mm256_unpacklo_pd(toShort, toLong), odd = _mm256_unpackhi_pd(toShort, toLong);
    const __m128d s0 = _mm_add_pd(sums, _mm256_castpd256_pd128(even));
    const __m128d s1 = _mm_add_pd(s0, _mm256_castpd256_pd128(odd));
    before = _mm_add_pd(s1, _mm256_extractf128_pd(even, 1));
    sums = _mm_add_pd(before, _mm256_extractf128_pd(odd, 1));
    const __m256d front = _mm256_set_m128d(before, s0), back = _mm256_set_m128d(sums, s1);
    const __m256d shorts = _mm256_unpacklo_pd(front, back), longs = _mm256_unpackhi_pd(front, back);
    _mm256_storeu_pd(out + (i - first),
                     _mm256_sub_pd(_mm256_mul_pd(shorts, scaleShort), _mm256_mul_pd(longs, scaleLong)));
  }
  s = {_mm_cvtsd_f64(before), _mm_cvtsd_f64(sums)};
  l = {_mm_cvtsd_f64(_mm_unpackhi_pd(before, before)), _mm_cvtsd_f64(_mm_unpackhi_pd(sums, sums))};
  return i;
}
#endif

// The oscillator of every bar from the longer mean's first on, put(i,
// oscillator), twice(i) giving twice the median of bar i (high plus low):
// the short less the long mean of the medians, each mean's sum kept running
// as CRunningSum::Advance keeps it, so the live steps carry on from
// `shortSum` and `longSum` to the bit. The sums run over the doubled
// medians, each sum then exactly twice its median sum, and the means take
// half the reciprocals: the same points to the bit as sums of the medians,
// with no halving a bar.
// `quads(i, end, s, l)` may take bars from i on several at a time, on the
// doubled sums, and gives the first bar it left.
template <class Twice, class Put, class Quads = BarByBar>
void MedianOscillators(Twice&& twice, int32_t from, int32_t to, int32_t shortPeriod, int32_t longPeriod,
                       CRunningSum& shortSum, CRunningSum& longSum, Put&& put, Quads quads = {}) {
  const int32_t first = std::max(shortPeriod, longPeriod) - 1;
  CRunningSum s = {shortSum.before * 2, shortSum.sum * 2}, l = {longSum.before * 2, longSum.sum * 2};
  const double shortScale = 0.5 * (1.0 / shortPeriod);
  const double longScale = 0.5 * (1.0 / longPeriod);
  // Until both windows are full, then without a test a bar.
  const int32_t full = std::max(shortPeriod, longPeriod);
  int32_t i = from;
  for (; i < to && i < full; ++i) {
    const double m = twice(i);
    s.before = s.sum;
    s.sum = s.before + (m - (i >= shortPeriod ? twice(i - shortPeriod) : 0.0));
    l.before = l.sum;
    l.sum = l.before + (m - (i >= longPeriod ? twice(i - longPeriod) : 0.0));
    // OscillatorOf's arithmetic.
    if (i >= first) put(i, s.sum * shortScale - l.sum * longScale);
  }
  while (i < to) {
    // Every kFreshSums bars both sums are taken afresh, as the live steps
    // take them, so rounding cannot build up over a long series.
    if (i % kFreshSums == 0) {
      s.before = s.sum;
      l.before = l.sum;
      s.sum = FreshSum(twice, i, shortPeriod);
      l.sum = FreshSum(twice, i, longPeriod);
      put(i, s.sum * shortScale - l.sum * longScale);
      ++i;
    }
    const int32_t end = std::min(to, (i / kFreshSums + 1) * kFreshSums);
    for (i = quads(i, end, s, l); i < end; ++i) {
      const double m = twice(i);
      s.before = s.sum;
      s.sum = s.before + (m - twice(i - shortPeriod));
      l.before = l.sum;
      l.sum = l.before + (m - twice(i - longPeriod));
      put(i, s.sum * shortScale - l.sum * longScale);
    }
  }
  shortSum = {s.before * 0.5, s.sum * 0.5};
  longSum = {l.before * 0.5, l.sum * 0.5};
}

const CGuid& ShiftTag() {
  static const CGuid tag =
      CGuid::FromFields(0xA3D96BE0, 0xFFAF, 0x417C, {0x98, 0xBE, 0x8B, 0x14, 0x42, 0x61, 0x0B, 0xBE});
  return tag;
}

}  // namespace

// ---- running sums ----

void CRunningSum::Advance(const std::deque<double>& window, size_t n) {
  before = sum;
  const double dropped = window.size() > n ? window[window.size() - 1 - n] : 0.0;
  sum = before + (window.back() - dropped);
}

void CRunningSum::Replace(const std::deque<double>& window, size_t n) {
  const double dropped = window.size() > n ? window[window.size() - 1 - n] : 0.0;
  sum = before + (window.back() - dropped);
}

// ---- Awesome Oscillator ----

CStudyBWAO::CStudyBWAO() {
  m_lineCount = 1;
  m_type = 554;
  m_defaultPeriod = kDefaultShort;
  m_lineStyles[0].color = 23;
  LoadDefaultStyles();
}

CStudyBWAO::CStudyBWAO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t shortPeriod,
                       uint16_t longPeriod)
    : CStudySMA(chart, series, seriesIndex, shortPeriod, kLineMaskGroup) {
  SetPeriods(shortPeriod, longPeriod);
  m_lineCount = 1;
  m_type = 554;
  m_defaultPeriod = kDefaultShort;
  m_lineStyles[0].color = 23;
  LoadDefaultStyles();
}

void CStudyBWAO::SetPeriods(uint16_t shortPeriod, uint16_t longPeriod) {
  const uint16_t a = ClampPeriod(shortPeriod);
  m_periods[0] = m_periods[1] = m_periods[2] = a;
  m_longPeriod = ClampPeriod(longPeriod);
}

uint16_t CStudyBWAO::GetPeriod(int index) const {
  if (index == 2) return m_longPeriod;
  return CStudySMA::GetPeriod(index);
}

std::string CStudyBWAO::GetTitle() const {
  char text[64];
  std::snprintf(text, sizeof text, "BWAO%s%d, %d%s", "(", m_periods[0], m_longPeriod, ")");
  return text;
}

size_t CStudyBWAO::Longest() const { return std::max<size_t>(m_periods[0], m_longPeriod); }

void CStudyBWAO::ResetState() {
  m_medians.clear();
  m_short = {};
  m_long = {};
  m_bars = 0;
}

void CStudyBWAO::Take(double median, bool replace) {
  if (replace) {
    m_medians.back() = median;
    m_short.Replace(m_medians, m_periods[0]);
    m_long.Replace(m_medians, m_longPeriod);
  } else {
    m_medians.push_back(median);
    // One value more than the longest mean, for the value it drops.
    if (m_medians.size() > Longest() + 1) m_medians.pop_front();
    m_short.Advance(m_medians, m_periods[0]);
    m_long.Advance(m_medians, m_longPeriod);
    ++m_bars;
  }
  // As a full computation takes them: afresh every kFreshSums bars once
  // both means are full.
  const int32_t bar = m_bars - 1;
  if (bar % kFreshSums == 0 && bar >= static_cast<int32_t>(Longest())) {
    const int32_t newest = static_cast<int32_t>(m_medians.size()) - 1;
    auto at = [this, newest, bar](int32_t j) { return m_medians[static_cast<size_t>(newest - (bar - j))]; };
    m_short.sum = FreshSum(at, bar, m_periods[0]);
    m_long.sum = FreshSum(at, bar, m_longPeriod);
  }
}

double CStudyBWAO::Oscillator() const { return OscillatorOf(m_short.sum, m_long.sum, m_periods[0], m_longPeriod); }

void CStudyBWAO::Emit(int32_t bar, bool replace) {
  if (static_cast<size_t>(m_bars) < Longest()) return;
  CStudyValueArray& line = m_values[0];
  if (replace) {
    if (!line.empty() && line.back().bar == bar) line.back().value = Oscillator();
    return;
  }
  line.push_back({bar, Oscillator()});
}

void CStudyBWAO::Compute(const CPriceBar* next) {
  ClearValues();
  ResetState();
  if (!m_pSeries) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count < m_periods[0]) return;
  const double* high = m_pSeries->GetColumn(kColumnHigh).data();
  const double* low = m_pSeries->GetColumn(kColumnLow).data();
  const size_t kept = std::min(static_cast<size_t>(count), Longest() + 1);
  m_bars = count;
  if (!next && m_type == 554) {
    // The medians are taken from the columns as the oscillator needs them.
    const int32_t first = static_cast<int32_t>(Longest()) - 1;
    double* out = count > first ? m_values[0].Run(first, static_cast<size_t>(count - first)) : nullptr;
    // One pass over the columns: each median is taken from them where a
    // sum asks for it, the same arithmetic every time, with no array of
    // medians written and read back between.
    const int32_t a = m_periods[0], b = m_longPeriod;
    const auto quads = [=](int32_t i, int32_t end, CRunningSum& s, CRunningSum& l) {
#if defined(CV_SIMD_AVX2)
      if (WideRoute())
        return MedianOscillatorsInQuads(high, low, i, end, a, b, s, l, 0.5 * (1.0 / a), 0.5 * (1.0 / b), out, first);
#endif
      return BarByBar{}(i, end, s, l);
    };
    MedianOscillators([high, low](int32_t i) { return low[i] + high[i]; }, 0, count, a, b, m_short, m_long,
                      [out, first](int32_t i, double o) { out[i - first] = o; }, quads);
    m_medians.clear();
    for (int32_t i = count - static_cast<int32_t>(kept); i < count; ++i) m_medians.push_back((low[i] + high[i]) * 0.5);
    return;
  }
  m_priceScratch.resize(static_cast<size_t>(count));
  double* medians = m_priceScratch.data();
  for (int32_t i = 0; i < held; ++i) medians[i] = (low[i] + high[i]) * 0.5;
  if (next) medians[held] = Median(*next);
  ComputeLine(medians, count);
  // The window the live steps take the next medians into.
  m_medians.assign(medians + (count - kept), medians + count);
}

void CStudyBWAO::ComputeLine(const double* medians, int32_t count) {
  const int32_t first = static_cast<int32_t>(Longest()) - 1;
  double* out = count > first ? m_values[0].Run(first, static_cast<size_t>(count - first)) : nullptr;
  MedianOscillators([medians](int32_t i) { return medians[i] * 2; }, 0, count, m_periods[0], m_longPeriod, m_short,
                    m_long, [out, first](int32_t i, double o) { out[i - first] = o; });
}

void CStudyBWAO::SetStudyData() { Compute(nullptr); }

void CStudyBWAO::AddBar(const CPriceBar& bar, int32_t position) {
  if (m_values[0].empty()) {
    // The new bar is taken as the series' next one, as a full computation
    // after it would.
    Compute(&bar);
  } else {
    Take(Median(bar), false);
    Emit(position, false);
  }
  CheckMinder();
}

void CStudyBWAO::UpdateLastBar() {
  if (!m_pSeries || m_pSeries->GetBarCount() == 0 || m_medians.empty()) return;
  Take(Median(*m_pSeries->GetLastBar()), true);
  Emit(m_pSeries->GetBarCount() - 1, true);
}

void CStudyBWAO::FillDefaultParams(CStudyParamData& page) {
  if (auto* trix = dynamic_cast<CStdTRIXParaData*>(&page)) {
    trix->m_period1 = kDefaultShort;
    trix->m_period2 = kDefaultLong;
    return;
  }
  FillDefaults();
}

std::unique_ptr<CStudyParamData> CStudyBWAO::CreateParamData() {
  auto page = std::make_unique<CStdTRIXParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_longPeriod);
  return page;
}

void CStudyBWAO::Serialize(CArchive& ar) {
  CStudySMA::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteWord(m_longPeriod);
    ar.WriteWord(m_defaultLong);
    return;
  }
  const uint16_t longPeriod = ar.ReadWord();
  m_defaultLong = ar.ReadWord();
  // A shared chart file may hold any number: keep what the page admits.
  SetPeriods(m_periods[0], longPeriod);
}

// ---- Accelerator ----

CStudyBWAC::CStudyBWAC() {
  m_type = 555;
  LoadDefaultStyles();
}

CStudyBWAC::CStudyBWAC(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t shortPeriod,
                       uint16_t longPeriod)
    : CStudyBWAO(chart, series, seriesIndex, shortPeriod, longPeriod) {
  m_type = 555;
  LoadDefaultStyles();
}

std::string CStudyBWAC::GetTitle() const {
  char text[64];
  std::snprintf(text, sizeof text, "BWAC%s%d, %d%s", "(", m_periods[0], m_longPeriod, ")");
  return text;
}

void CStudyBWAC::ResetState() {
  CStudyBWAO::ResetState();
  m_oscillators.clear();
  m_oscSum = {};
  m_oscCount = 0;
}

void CStudyBWAC::ComputeLine(const double* medians, int32_t count) {
  const int32_t a = m_periods[0];
  const int32_t first = static_cast<int32_t>(Longest()) - 1;
  // The line starts at the a-th oscillator.
  const int32_t firstPoint = first + a - 1;
  double* out = count > firstPoint ? m_values[0].Run(firstPoint, static_cast<size_t>(count - firstPoint)) : nullptr;
  // The newest a + 1 oscillators, round a ring of a power of two at least
  // that long, for the one each new oscillator drops from the sum.
  const size_t mask = std::bit_ceil(static_cast<size_t>(a) + 1) - 1;
  m_oscRing.resize(mask + 1);
  double* ring = m_oscRing.data();
  CRunningSum sum = {};
  MedianOscillators([medians](int32_t i) { return medians[i] * 2; }, 0, count, a, m_longPeriod, m_short, m_long,
                    [&](int32_t i, double o) {
                      // As Emit takes the k-th oscillator in.
                      const int32_t k = i - first;
                      sum.before = sum.sum;
                      sum.sum = sum.before + o - (k >= a ? ring[static_cast<size_t>(k - a) & mask] : 0.0);
                      ring[static_cast<size_t>(k) & mask] = o;
                      if (k >= a - 1) out[i - firstPoint] = o - sum.sum / a;
                    });
  m_oscSum = sum;
  m_oscCount = std::max(0, count - first);
  const int32_t kept = std::min(m_oscCount, a + 1);
  for (int32_t k = m_oscCount - kept; k < m_oscCount; ++k) m_oscillators.push_back(ring[static_cast<size_t>(k) & mask]);
}

void CStudyBWAC::Emit(int32_t bar, bool replace) {
  if (static_cast<size_t>(m_bars) < Longest()) return;
  const double o = Oscillator();
  const uint16_t a = m_periods[0];
  if (replace) {
    m_oscillators.back() = o;
    m_oscSum.Replace(m_oscillators, a);
  } else {
    m_oscillators.push_back(o);
    if (m_oscillators.size() > static_cast<size_t>(a) + 1) m_oscillators.pop_front();
    m_oscSum.Advance(m_oscillators, a);
    ++m_oscCount;
  }
  if (m_oscCount < a) return;
  const double value = o - m_oscSum.sum / a;
  CStudyValueArray& line = m_values[0];
  if (!replace)
    line.push_back({bar, value});
  else if (!line.empty() && line.back().bar == bar)
    line.back().value = value;
}

// ---- Alligator ----

CStudyBWAG::CStudyBWAG() {
  m_lineCount = 3;
  m_type = 558;
  m_periods = {13, 8, 5, 0, 0};
  m_lineStyles[0].color = 5;
  m_lineStyles[1].color = 23;
  m_lineStyles[2].color = 2;
  m_priceField = kPriceMedian;
  LoadDefaultStyles();
}

CStudyBWAG::CStudyBWAG(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t jaw, uint16_t teeth,
                       uint16_t lips, int32_t jawShift, int32_t teethShift, int32_t lipsShift)
    : CStudySMA(chart, series, seriesIndex, jaw, kLineMaskGroup) {
  SetParameters(jaw, teeth, lips, jawShift, teethShift, lipsShift);
  m_lineCount = 3;
  m_type = 558;
  m_lineStyles[0].color = 2;
  m_lineStyles[1].color = 23;
  m_lineStyles[2].color = 5;
  LoadDefaultStyles();
  m_pendingPeriod = 0;
}

void CStudyBWAG::SetParameters(uint16_t jaw, uint16_t teeth, uint16_t lips, int32_t jawShift, int32_t teethShift,
                               int32_t lipsShift) {
  m_periods = {ClampPeriod(jaw), ClampPeriod(teeth), ClampPeriod(lips), 0, 0};
  m_shifts = {std::clamp(jawShift, -kMaxShift, kMaxShift), std::clamp(teethShift, -kMaxShift, kMaxShift),
              std::clamp(lipsShift, -kMaxShift, kMaxShift)};
}

void CStudyBWAG::FillDefaults() {
  SetParameters(13, 8, 5, 8, 5, 3);
  SetPriceField(kPriceMedian);
  m_pendingPeriod = 0;
}

uint16_t CStudyBWAG::GetPeriod(int index) const {
  return index >= 1 && index <= 3 ? m_periods[static_cast<size_t>(index - 1)] : 3;
}

int32_t CStudyBWAG::GetIntParam(int index) const {
  return index >= 1 && index <= 3 ? m_shifts[static_cast<size_t>(index - 1)] : 3;
}

void CStudyBWAG::Compute(const CPriceBar* next) {
  ClearValues();
  m_pendingPeriod = 0;
  if (!m_pSeries || !IsPricedSeries()) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  const double* prices = StudyPrices(*m_pSeries, next, m_priceField, m_priceScratch).data();
  for (int k = 0; k < 3; ++k) {
    const uint16_t p = m_periods[static_cast<size_t>(k)];
    if (p == 0) continue;
    if (count < p) {
      m_pendingPeriod = p;
      return;
    }
    double* out = m_values[static_cast<size_t>(k)].Run(p - 1, static_cast<size_t>(count - p + 1));
    double s = 0.0;
    for (int32_t i = 0; i < p; ++i) s += prices[i];
    s /= p;
    out[0] = s;
    for (int32_t i = p; i < count; ++i) {
      s = s + (prices[i] - s) / p;
      out[i - p + 1] = s;
    }
  }
}

void CStudyBWAG::SetStudyData() { Compute(nullptr); }

void CStudyBWAG::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries || !IsPricedSeries()) return;
  if (m_pendingPeriod != 0 && m_pSeries->GetBarCount() + 1 >= m_pendingPeriod) {
    // With the new bar the pending line fits: all lines are computed as a
    // full computation after the bar would.
    Compute(&bar);
  } else {
    const double price = GetPrice(bar);
    for (int k = 0; k < 3; ++k) {
      CStudyValueArray& line = m_values[static_cast<size_t>(k)];
      if (line.empty()) continue;
      const double s = line.back().value;
      line.push_back({position, s + (price - s) / m_periods[static_cast<size_t>(k)]});
    }
  }
  CheckMinder();
}

void CStudyBWAG::UpdateLastBar() {
  if (!m_pSeries || !IsPricedSeries() || m_pSeries->GetBarCount() == 0) return;
  const double price = GetPrice(*m_pSeries->GetLastBar());
  for (int k = 0; k < 3; ++k) {
    CStudyValueArray& line = m_values[static_cast<size_t>(k)];
    const uint16_t p = m_periods[static_cast<size_t>(k)];
    if (line.empty() || p == 0) continue;
    if (line.size() == 1) {
      // The first point is the plain mean of the first p bars.
      double sum = 0.0;
      for (int32_t i = 0; i < p && i < m_pSeries->GetBarCount(); ++i) sum += GetPrice(*m_pSeries->PeekBar(i));
      line.back().value = sum / p;
    } else {
      const double s = line[line.size() - 2].value;
      line.back().value = s + (price - s) / p;
    }
  }
}

double CStudyBWAG::GetValueAt(int line, int32_t bar) const {
  if (line < 0 || line >= 3) return 0.0;
  const CStudyValueArray& values = GetValues(line);
  const int at = FindBarIndex(line, bar) - m_shifts[static_cast<size_t>(line)];
  return at >= 0 && at < static_cast<int>(values.size()) ? values[static_cast<size_t>(at)].value : 0.0;
}

int32_t CStudyBWAG::ShiftedX(int line, int32_t bar) const {
  const IChartStudyView* view = GetView();
  const double spacing = view ? view->GetBarSpacing() : m_pChart->GetBarSpacing();
  return m_pChart->BarToX(bar) + static_cast<int32_t>(m_shifts[static_cast<size_t>(line)] * spacing);
}

void CStudyBWAG::DrawLine(CChartDC& dc, int line) {
  if (!m_pChart || line < 0 || line >= 3) return;
  if (line == 0) {
    DrawHorizonLines(dc);
    const IChartStudyView* view = GetView();
    if (view && view->GetSelectedObject() == static_cast<const CChartStudy*>(this)) DrawSelectionHandles(dc, 1);
  }
  const CStudyValueArray& values = GetValues(line);
  const int first = std::max(GetFirstVisibleIndex(line), 0);
  const int last = std::min(GetLastVisibleIndex(line), static_cast<int>(values.size()) - 1);
  if (first > last) return;
  const CStudyLineStyle& style = GetStyle(line);
  const int side = ValueSide();
  const int32_t right = m_pChart->GetPlotRect().right;
  std::vector<CChartPoint> points;
  points.reserve(static_cast<size_t>(last - first + 1));
  for (int i = first; i <= last; ++i) {
    const CStudyValue& v = values[static_cast<size_t>(i)];
    const int32_t x = ShiftedX(line, v.bar);
    // The shifted lines run into the margin after the last bar, no further
    // than the plot area.
    if (x >= right) continue;
    int32_t y = 0;
    if (!m_pChart->ValueToY(v.value * m_multiplier, side, y)) continue;
    points.push_back({x, y});
  }
  if (points.empty()) return;
  dc.Save();
  dc.SetPen(GetLineColor(line), style.width, PenStyleOfLineType(style.lineType));
  if (style.lineType == kTypeHistogram) {
    const int32_t base = m_pChart->ValueToY(0.0, side);
    std::vector<CChartPoint> sticks;
    sticks.reserve(points.size() * 2);
    for (const CChartPoint& p : points) {
      sticks.push_back(p);
      sticks.push_back({p.x, base});
    }
    dc.DrawSegments(sticks.data(), sticks.size());
  } else if (style.lineType == kTypeDots) {
    for (const CChartPoint& p : points) dc.Ellipse({p.x - 1, p.y - 1, p.x + 1, p.y + 1});
  } else {
    for (size_t start = 0; start + 1 < points.size(); start += kPolylineRun - 1)
      dc.Polyline(points.data() + start, std::min(kPolylineRun, points.size() - start));
  }
  dc.Restore();
}

void CStudyBWAG::Draw(CChartDC& dc) {
  if (!IsPricedSeries() || m_values[0].empty()) return;
  for (int line = 0; line < 3; ++line) DrawLine(dc, line);
}

bool CStudyBWAG::HitTest(CChartPoint point, int32_t bar) {
  for (int line = 0; line < 3; ++line)
    if (HitTestLine(point, bar, line, m_shifts[static_cast<size_t>(line)])) return true;
  return false;
}

void CStudyBWAG::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  // The colour the legend found is back when it is done.
  dc.Save();
  for (int line = 0; line < 3; ++line) {
    if (GetLineType(line) == kTypeHidden) continue;
    const CStudyValueArray& values = GetValues(line);
    double value = 0.0;
    if (useBar)
      value = bar - m_shifts[static_cast<size_t>(line)] < 0 ? 0.0 : GetValueAt(line, bar);
    else if (!values.empty())
      value = values.back().value;
    std::string text = (line == 0 ? GetTitle() : std::string()) + boll::LegendNumber(value) + "  ";
    dc.SetTextColor(GetLineColor(line));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "     ");
  dc.Restore();
}

void CStudyBWAG::CalcMinMax() {
  if (!m_pSeries || !m_pChart) return;
  EnsureStudyData();
  double maxValue = -DBL_MAX;
  double minValue = DBL_MAX;
  for (int line = 0; line < 3; ++line) {
    const CStudyValueArray& values = GetValues(line);
    const int first = std::max(GetFirstVisibleIndex(line), 0);
    const int last = std::min(GetLastVisibleIndex(line), static_cast<int>(values.size()) - 1);
    for (int i = first; i <= last; ++i) {
      maxValue = std::max(maxValue, values[static_cast<size_t>(i)].value);
      minValue = std::min(minValue, values[static_cast<size_t>(i)].value);
    }
  }
  if (maxValue < minValue) return;
  for (int side = 0; side < 2; ++side) {
    const bool onSide = m_scaleSide == 12 || (side == 0 && m_scaleSide == 10) || (side == 1 && m_scaleSide == 11);
    if (!onSide) continue;
    if (maxValue > m_pChart->GetMaxValue(side)) m_pChart->SetMaxValue(side, maxValue);
    if (minValue < m_pChart->GetMinValue(side)) m_pChart->SetMinValue(side, minValue);
  }
}

void CStudyBWAG::FillDefaultParams(CStudyParamData& page) {
  if (auto* wss = dynamic_cast<CStdWSSParaData*>(&page)) {
    wss->m_longPeriod = 13;
    wss->m_midPeriod = 8;
    wss->m_shortPeriod = 5;
    wss->m_shift1 = 8;
    wss->m_shift2 = 5;
    wss->m_shift3 = 3;
    wss->m_price = kPriceMedian;
    return;
  }
  FillDefaults();
}

std::unique_ptr<CStudyParamData> CStudyBWAG::CreateParamData() {
  auto page = std::make_unique<CStdWSSParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_periods[1], &m_periods[2], &m_shifts[0], &m_shifts[1], &m_shifts[2],
                      &m_sheetPrice);
  return page;
}

bool CStudyBWAG::Properties() {
  const bool ok = PropertiesWithPrice(*this, m_sheetPrice);
  SetParameters(m_periods[0], m_periods[1], m_periods[2], m_shifts[0], m_shifts[1], m_shifts[2]);
  return ok;
}

void CStudyBWAG::Serialize(CArchive& ar) {
  CStudySMA::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteGuid(ShiftTag());
    for (int32_t s : m_shifts) ar.WriteInt(s);
    return;
  }
  // A file written without the section keeps the built-in shifts.
  std::array<int32_t, 3> shifts{8, 5, 3};
  if (ar.ReadGuidTag(ShiftTag()))
    for (int32_t& s : shifts) s = ar.ReadInt();
  SetParameters(m_periods[0], m_periods[1], m_periods[2], shifts[0], shifts[1], shifts[2]);
}
