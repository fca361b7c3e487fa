#include "studies/indicators/study_sto.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "chart/chart_dc.h"
#include "chart/chart_element.h"
#include "history/series/price_series.h"
#include "platform/strings.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_rsi.h"
#include "studies/indicators/study_texts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// std::max and std::min as single instructions: the compiler may branch on
// them, and on a random walk such a branch is missed every other bar. Same
// results, NaN and signed zeros included.
inline double Larger(double a, double b) {
#if defined(__SSE2__)
  return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(b), _mm_set_sd(a)));
#else
  return std::max(a, b);
#endif
}
inline double Smaller(double a, double b) {
#if defined(__SSE2__)
  return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(b), _mm_set_sd(a)));
#else
  return std::min(a, b);
#endif
}

constexpr uint16_t kBuiltInPeriod = 9;
constexpr double kLowestStart = 1000000000.0;

CGuid TagOf(const char* text) {
  CGuid guid;
  CGuid::Parse(text, guid);
  return guid;
}

// Drops the oldest values past `size`.
void KeepLast(std::vector<double>& values, size_t size) {
  if (values.size() > size) values.erase(values.begin(), values.end() - static_cast<std::ptrdiff_t>(size));
}

void SetStochasticColours(StudyLineStyles& styles) {
  styles[0].color = 23;
  styles[1].color = 2;
  styles[2].color = 18;
}

double SumOf(const std::vector<double>& values) {
  double sum = 0.0;
  for (double v : values) sum += v;
  return sum;
}

// The extreme of the last `width` values at each position, at a constant
// cost a position and without data-dependent branches: the positions are
// cut into blocks of `width`; the extremes from the start of the block are
// taken forwards as the positions come, and when a block is complete, those
// from each of its positions to its end are taken backwards; a window joins
// the tail of one block to the head of the next. Only one block's tail is
// kept, so the work stays in the cache however long the series.
template <bool kLargest>
class CBlockExtreme {
 public:
  // `tail` has room for `width` values.
  CBlockExtreme(const double* values, int32_t width, double* tail) : m_values(values), m_tail(tail), m_width(width) {}
  // Takes the positions in order from 0; the extreme of positions
  // i - width + 1 to i (from 0 while i < width - 1).
  [[gnu::always_inline]] double Take(int32_t i) {
    if (m_left == 0) {
      m_prefix = m_values[i];
      m_left = m_width;
      m_offset = 0;
    } else {
      m_prefix = Pick(m_prefix, m_values[i]);
      ++m_offset;
    }
    if (--m_left == 0) {
      const double* block = m_values + (i - (m_width - 1));
      // The running extreme stays in a register: the tail and the prices
      // may share memory as far as the compiler knows, so it would read
      // back each value just stored.
      double run = block[m_width - 1];
      m_tail[m_width - 1] = run;
      for (int32_t j = m_width - 2; j >= 0; --j) m_tail[j] = run = Pick(block[j], run);
      return Pick(run, m_prefix);
    }
    return i >= m_width - 1 ? Pick(m_tail[m_offset + 1], m_prefix) : m_prefix;
  }

 private:
  static double Pick(double a, double b) { return kLargest ? Larger(a, b) : Smaller(a, b); }
  const double* m_values;
  double* m_tail;
  int32_t m_width;
  int32_t m_left = 0;
  int32_t m_offset = 0;  // of position i in its block
  double m_prefix = 0.0;
};

// The prices of the series and, when given, the bar about to be appended:
// the series' own columns, or copies with the new bar when one is given or
// the prices are to be changed.
struct Prices {
  int32_t count = 0;
  const double* high = nullptr;
  const double* low = nullptr;
  const double* close = nullptr;
  Prices(const CPriceSeries& series, const CPriceBar* next, bool copy = false) {
    const std::span<const double> highs = series.GetColumn(kColumnHigh);
    const std::span<const double> lows = series.GetColumn(kColumnLow);
    const std::span<const double> closes = series.GetColumn(kColumnClose);
    const int32_t held = series.GetBarCount();
    count = held + (next ? 1 : 0);
    if (!next && !copy) {
      high = highs.data();
      low = lows.data();
      close = closes.data();
      return;
    }
    double* h = PriceScratch(static_cast<size_t>(count) * 3);
    double* l = h + count;
    double* c = l + count;
    std::copy(highs.begin(), highs.end(), h);
    std::copy(lows.begin(), lows.end(), l);
    std::copy(closes.begin(), closes.end(), c);
    if (next) {
      h[held] = next->GetHigh();
      l[held] = next->GetLow();
      c[held] = next->GetClose();
    }
    high = h;
    low = l;
    close = c;
  }
  // The copies, for the computations that change them.
  double* High() const { return const_cast<double*>(high); }
  double* Low() const { return const_cast<double*>(low); }
};

struct StochasticLines {
  double* k;
  double* d;
  double* j;
};

// Lines 0-2 of a computation sized for their points, %K's from bar firstK
// and %D's and J's from firstD (a line of the same size is not filled
// again), and every other emptied.
template <class Lines>
StochasticLines SizeLines(Lines& lines, int32_t k, int32_t firstK, int32_t d, int32_t firstD) {
  const StochasticLines out{lines[0].Run(firstK, static_cast<size_t>(k)), lines[1].Run(firstD, static_cast<size_t>(d)),
                            lines[2].Run(firstD, static_cast<size_t>(d))};
  for (size_t line = 3; line < lines.size(); ++line) lines[line].clear();
  return out;
}

// Bars the chunked part of StochasticLoop takes at a time.
constexpr size_t kStochasticChunk = 256;

// %K, %D and J over the prices, p the range period, k the slowing and d the
// %D period; kK and kD are k and d when known as the code is compiled (0
// when not), so that their sums unroll. `work` holds the rings (of mask + 1
// values each) of the last k values of close - LL and of HH - LL and of the
// last d of %K, the tails of the two extremes (p values each), and three
// chunk buffers of mask + 1 + kStochasticChunk values.
//
// Up to the first %D bar each bar goes through the rings. From there on the
// bars go a chunk at a time: the extremes and the two differences of every
// bar of the chunk first, then every %K, then every %D and J, each a plain
// pass the compiler can widen. Each value is summed in the same order as in
// the ring loop, so the points are the same to the bit.
template <int kK, int kD>
void StochasticLoop(const Prices& prices, int32_t p, int32_t kRun, int32_t dRun, double* work, size_t maskRun,
                    const StochasticLines& lines) {
  constexpr bool kKnown = kK > 0 && kD > 0;
  const int32_t k = kKnown ? kK : kRun;
  const int32_t d = kKnown ? kD : dRun;
  const size_t mask = kKnown ? std::bit_ceil(static_cast<size_t>(std::max(kK, kD))) - 1 : maskRun;
  const int32_t count = prices.count;
  const double* h = prices.high;
  const double* l = prices.low;
  const double* c = prices.close;
  double* diff = work;
  double* range = diff + mask + 1;
  double* kv = range + mask + 1;
  CBlockExtreme<true> highest(h, p, kv + mask + 1);
  CBlockExtreme<false> lowest(l, p, kv + mask + 1 + p);
  const int32_t firstK = p + k - 1;
  const int32_t firstD = firstK + d;
  // %D multiplies by 1/d, as the live steps do.
  const double inverseD = d > 0 ? 1.0 / d : 0.0;
  const bool chunked = k > 0 && d > 0;
  const int32_t ringEnd = chunked ? std::min(count, firstD) : count;
  for (int32_t i = 0; i < ringEnd; ++i) {
    const double hh = Larger(0.0, highest.Take(i));
    const double ll = Smaller(kLowestStart, lowest.Take(i));
    if (i < p - 1) continue;
    diff[static_cast<size_t>(i) & mask] = c[i] - ll;
    range[static_cast<size_t>(i) & mask] = hh - ll;
    if (i < firstK) continue;
    // The k values oldest first, as the live steps sum them.
    double sumDiff = 0.0;
    double sumRange = 0.0;
    for (int32_t j = i - k + 1; j <= i; ++j) {
      sumDiff += diff[static_cast<size_t>(j) & mask];
      sumRange += range[static_cast<size_t>(j) & mask];
    }
    const double kValue = k == 0 || sumRange == 0.0 ? 0.0 : 100.0 * sumDiff / sumRange;
    kv[static_cast<size_t>(i) & mask] = kValue;
    lines.k[i - firstK] = kValue;
    // %D waits one bar past its first full window of d %K values.
    if (d == 0 || i < firstD) continue;
    double sum = 0.0;
    for (int32_t j = i - d + 1; j <= i; ++j) sum += kv[static_cast<size_t>(j) & mask];
    const double dValue = sum * inverseD;
    lines.d[i - firstD] = dValue;
    lines.j[i - firstD] = 3 * kValue - 2 * dValue;
  }
  if (ringEnd >= count) return;

  // Each chunk buffer starts with the `history` bars before the chunk, the
  // rings' contents at first.
  const size_t history = mask + 1;
  double* cd = kv + mask + 1 + 2 * static_cast<size_t>(p);
  double* cr = cd + history + kStochasticChunk;
  double* ck = cr + history + kStochasticChunk;
  for (size_t t = 0; t < history; ++t) {
    const size_t slot = (static_cast<size_t>(firstD) - history + t) & mask;
    cd[t] = diff[slot];
    cr[t] = range[slot];
    ck[t] = kv[slot];
  }
  for (int32_t from = firstD; from < count; from += static_cast<int32_t>(kStochasticChunk)) {
    const size_t n = std::min(kStochasticChunk, static_cast<size_t>(count - from));
    for (size_t t = 0; t < n; ++t) {
      const int32_t i = from + static_cast<int32_t>(t);
      const double hh = Larger(0.0, highest.Take(i));
      const double ll = Smaller(kLowestStart, lowest.Take(i));
      cd[history + t] = c[i] - ll;
      cr[history + t] = hh - ll;
    }
    double* outK = lines.k + (from - firstK);
    size_t t = 0;
#if defined(__SSE2__)
    // Two bars to an instruction, each summed in the order of the loop
    // below: the compiler keeps that loop's division behind its test of the
    // range, one bar at a time. A range of 0 is divided into as 1 and its
    // %K then taken as 0.
    const __m128d hundred = _mm_set1_pd(100.0);
    const __m128d one = _mm_set1_pd(1.0);
    for (; t + 2 <= n; t += 2) {
      const size_t at = history + t;
      const size_t oldest = at + 1 - static_cast<size_t>(k);
      __m128d sumDiff = _mm_setzero_pd();
      __m128d sumRange = _mm_setzero_pd();
      for (size_t q = 0; q < static_cast<size_t>(k); ++q) {
        sumDiff = _mm_add_pd(sumDiff, _mm_loadu_pd(cd + oldest + q));
        sumRange = _mm_add_pd(sumRange, _mm_loadu_pd(cr + oldest + q));
      }
      const __m128d empty = _mm_cmpeq_pd(sumRange, _mm_setzero_pd());
      const __m128d divisor = _mm_or_pd(_mm_and_pd(empty, one), _mm_andnot_pd(empty, sumRange));
      const __m128d kValue = _mm_andnot_pd(empty, _mm_div_pd(_mm_mul_pd(hundred, sumDiff), divisor));
      _mm_storeu_pd(ck + at, kValue);
      _mm_storeu_pd(outK + t, kValue);
    }
#endif
    for (; t < n; ++t) {
      const size_t at = history + t;
      double sumDiff = 0.0;
      double sumRange = 0.0;
      for (size_t j = at + 1 - static_cast<size_t>(k); j <= at; ++j) {
        sumDiff += cd[j];
        sumRange += cr[j];
      }
      const double kValue = sumRange == 0.0 ? 0.0 : 100.0 * sumDiff / sumRange;
      ck[at] = kValue;
      outK[t] = kValue;
    }
    double* outD = lines.d + (from - firstD);
    double* outJ = lines.j + (from - firstD);
    for (size_t t = 0; t < n; ++t) {
      const size_t at = history + t;
      double sum = 0.0;
      // Counted from 0, so that a known d unrolls and the pass widens.
      const size_t oldest = at + 1 - static_cast<size_t>(d);
      for (size_t q = 0; q < static_cast<size_t>(d); ++q) sum += ck[oldest + q];
      const double dValue = sum * inverseD;
      outD[t] = dValue;
      outJ[t] = 3 * ck[at] - 2 * dValue;
    }
    // The newest bars become the next chunk's history.
    std::copy(cd + n, cd + n + history, cd);
    std::copy(cr + n, cr + n + history, cr);
    std::copy(ck + n, ck + n + history, ck);
  }
  // The rings as the ring loop would leave them, for the live steps.
  for (size_t t = 0; t < history; ++t) {
    const size_t slot = (static_cast<size_t>(count) - history + t) & mask;
    diff[slot] = cd[t];
    range[slot] = cr[t];
    kv[slot] = ck[t];
  }
}

}  // namespace

// ---- what the three share ----

CStudyStochastic::CStudyStochastic() { InitStochastic(m_type, 3, 3, 0); }

CStudyStochastic::CStudyStochastic(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t kPeriod,
                                   uint16_t slowing, uint16_t dPeriod, int32_t method)
    : CStudySMA(chart, series, seriesIndex, kPeriod, kLineMaskGroup) {
  InitStochastic(m_type, slowing, dPeriod, method);
}

void CStudyStochastic::InitStochastic(int type, uint16_t slowing, uint16_t dPeriod, int32_t method) {
  m_type = static_cast<uint16_t>(type);
  m_lineCount = 3;
  m_defaultPeriod = kBuiltInPeriod;
  m_slowing = slowing;
  m_dPeriod = dPeriod;
  m_builtInSlowing = 3;
  m_builtInD = 3;
  m_param1 = method;
}

void CStudyStochastic::SetPeriods(uint16_t kPeriod, uint16_t slowing, uint16_t dPeriod) {
  m_periods[0] = kPeriod;
  m_slowing = slowing;
  m_dPeriod = dPeriod;
}

uint16_t CStudyStochastic::GetPeriod(int index) const {
  if (index == 2) return m_slowing;
  if (index == 3) return m_dPeriod;
  return m_periods[0];
}

void CStudyStochastic::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  SerializeMA(ar);
  // The Fast Stochastics keeps p, k, d; the slow ones d, k, p.
  const bool fast = m_type == 506;
  uint16_t& first = fast ? m_periods[0] : m_dPeriod;
  uint16_t& third = fast ? m_dPeriod : m_periods[0];
  if (ar.IsStoring()) {
    ar.WriteWord(first);
    ar.WriteWord(m_slowing);
    ar.WriteWord(third);
    ar.WriteGuid(SectionTag());
    ar.WriteInt(1);
    return;
  }
  first = ClampPeriod(ar.ReadWord(), 1, 10000);
  m_slowing = ClampPeriod(ar.ReadWord(), 1, 10000);
  third = ClampPeriod(ar.ReadWord(), 1, 10000);
  // An older block ends before the tag: what follows is the next section.
  if (ar.ReadGuidTag(SectionTag())) ar.ReadInt();
}

std::string CStudyStochastic::GetTitle() const {
  const std::string symbol = m_pChart ? m_pChart->GetSeriesSymbol(m_seriesIndex) : std::string();
  char text[128];
  std::snprintf(text, sizeof text, "%s%d%s%d%s%d%s", ", ", m_periods[0], ", %K:", m_slowing, ", %D:", m_dPeriod, ")");
  RegisterIndicatorTexts();
  return LoadResString(GetNameId()) + "(" + symbol + text;
}

std::string CStudyStochastic::LegendPeriods() const {
  char text[64];
  std::snprintf(text, sizeof text, "(%d , %d , %d)", m_periods[0], m_slowing, m_dPeriod);
  return text;
}

void CStudyStochastic::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  const std::string names[3] = {LegendName(0) + LegendPeriods(), LegendName(1), LegendName(2)};
  DrawNamedLinesLegend(*this, dc, bar, useBar, x, y, names, 3, OscValueText);
}

bool CStudyStochastic::DrawLastPoints(CChartDC& dc) {
  if (!IsPricedSeries() || GetValues(0).size() < 2) return true;
  return CStudy::DrawLastPoints(dc);
}

void CStudyStochastic::DrawLastSegments(CChartDC& dc) {
  if (IsPricedSeries() && GetValues(0).size() > 1) CStudy::DrawLastSegments(dc);
}

std::unique_ptr<CStudyParamData> CStudyStochastic::CreateParamData() {
  auto page = std::make_unique<CStdSTOParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_slowing, &m_dPeriod, &m_param1);
  return page;
}

// The page writes every value on Apply: nothing is taken afterwards.
bool CStudyStochastic::Properties() { return CStudy::Properties(); }

void CStudyStochastic::FillDefaultParams(CStudyParamData& page) {
  if (auto* sto = dynamic_cast<CStdSTOParaData*>(&page)) {
    sto->m_kPeriod = m_defaultPeriod;
    sto->m_slowing = m_builtInSlowing;
    sto->m_dPeriod = m_builtInD;
    return;
  }
  SetPeriods(m_defaultPeriod, m_builtInSlowing, m_builtInD);
}

// ---- Fast and Slow Stochastics ----

CStudyFSTO::CStudyFSTO() : CStudyFSTO(506) {}

CStudyFSTO::CStudyFSTO(int type) {
  m_type = static_cast<uint16_t>(type);
  SetStochasticColours(m_lineStyles);
  LoadDefaultStyles();
}

CStudyFSTO::CStudyFSTO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t kPeriod, uint16_t slowing,
                       uint16_t dPeriod, int32_t method)
    : CStudyFSTO(506, chart, series, seriesIndex, kPeriod, slowing, dPeriod, method) {}

CStudyFSTO::CStudyFSTO(int type, CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t kPeriod,
                       uint16_t slowing, uint16_t dPeriod, int32_t method)
    : CStudyStochastic(chart, series, seriesIndex, kPeriod, slowing, dPeriod, method) {
  m_type = static_cast<uint16_t>(type);
  SetStochasticColours(m_lineStyles);
  LoadDefaultStyles();
}

CGuid CStudyFSTO::SectionTag() const {
  static const CGuid tag = TagOf("{17E032FE-1CEF-42AF-B974-557332D12A9B}");
  return tag;
}

const char* CStudyFSTO::LegendName(int line) const {
  static const char* const kNames[] = {"FStK", "FStD", "FStJ"};
  return kNames[line];
}

std::string CStudyFSTO::LegendPeriods() const {
  if (!IsFast()) return CStudyStochastic::LegendPeriods();
  char text[64];
  std::snprintf(text, sizeof text, "(%d , %d)", m_periods[0], m_dPeriod);
  return text;
}

void CStudyFSTO::SetStudyData() { Compute(nullptr); }

void CStudyFSTO::Compute(const CPriceBar* next) {
  m_window.clear();
  m_highs.clear();
  m_lows.clear();
  m_diffs.clear();
  m_ranges.clear();
  // No high and low on a series of ticks or real-time snapshots. Lines
  // with points to come keep their storage for the computation to rewrite.
  if (!IsPricedSeries()) {
    SizeLines(m_values, 0, 0, 0, 0);
    return;
  }
  if (IsFast()) m_slowing = 1;
  const int32_t p = m_periods[0];
  const int32_t k = m_slowing;
  const int32_t d = m_dPeriod;
  const Prices prices(*m_pSeries, next);
  const int32_t count = prices.count;
  if (p == 0 || count < std::max(p, d)) {
    SizeLines(m_values, 0, 0, 0, 0);
    return;
  }
  const double* h = prices.high;
  const double* l = prices.low;
  // The last k values of close - LL and HH - LL and the last d of %K live
  // in rings, and the tails of the two extremes beside them.
  size_t ring = 1;
  while (ring < static_cast<size_t>(std::max(k, d))) ring <<= 1;
  const size_t mask = ring - 1;
  m_work.resize(ring * 3 + static_cast<size_t>(p) * 2 + (ring + kStochasticChunk) * 3);
  double* diff = m_work.data();
  double* range = diff + ring;
  double* kv = range + ring;

  // The points of each line from its first bar on.
  const int32_t firstK = p + k - 1;
  const int32_t firstD = firstK + d;
  const StochasticLines lines =
      SizeLines(m_values, std::max(0, count - firstK), firstK, d > 0 ? std::max(0, count - firstD) : 0, firstD);
  // The usual slowing and %D period of 3 have their sums unrolled.
  if (k == 3 && d == 3)
    StochasticLoop<3, 3>(prices, p, k, d, m_work.data(), mask, lines);
  else
    StochasticLoop<0, 0>(prices, p, k, d, m_work.data(), mask, lines);
  m_highs.assign(h + count - p, h + count);
  m_lows.assign(l + count - p, l + count);
  for (int32_t j = std::max(p - 1, count - k); j < count; ++j) {
    m_diffs.push_back(diff[static_cast<size_t>(j) & mask]);
    m_ranges.push_back(range[static_cast<size_t>(j) & mask]);
  }
  for (int32_t j = std::max(firstK, count - d); j < count; ++j) m_window.push_back(kv[static_cast<size_t>(j) & mask]);
}

void CStudyFSTO::Extremes(double& hh, double& ll) const {
  hh = 0.0;
  ll = kLowestStart;
  for (double v : m_highs) hh = std::max(hh, v);
  for (double v : m_lows) ll = std::min(ll, v);
}

double CStudyFSTO::KValue() const {
  const double sumDiff = SumOf(m_diffs);
  const double sumRange = SumOf(m_ranges);
  return m_slowing == 0 || sumRange == 0.0 ? 0.0 : 100.0 * sumDiff / sumRange;
}

double CStudyFSTO::DValue() const { return SumOf(m_window) * (1.0 / m_dPeriod); }

void CStudyFSTO::AddBar(const CPriceBar& bar, int32_t position) {
  if (!IsPricedSeries()) return;
  CStudyValueArray& kLine = m_values[0];
  if (kLine.empty()) {
    // The new bar may be the one that gives the first point: computed over
    // the series and the new bar, as a full computation after it would.
    Compute(&bar);
    if (!kLine.empty()) CheckMinder();
    return;
  }
  if (IsFast()) m_slowing = 1;
  const size_t p = m_periods[0];
  m_highs.push_back(bar.GetHigh());
  m_lows.push_back(bar.GetLow());
  KeepLast(m_highs, p);
  KeepLast(m_lows, p);
  double hh = 0.0;
  double ll = 0.0;
  Extremes(hh, ll);
  m_diffs.push_back(bar.GetClose() - ll);
  m_ranges.push_back(hh - ll);
  KeepLast(m_diffs, m_slowing);
  KeepLast(m_ranges, m_slowing);
  const double kValue = KValue();
  kLine.push_back({position, kValue});
  m_window.push_back(kValue);
  KeepLast(m_window, m_dPeriod);
  if (m_dPeriod != 0 && kLine.size() > m_dPeriod) {
    const double dValue = DValue();
    m_values[1].push_back({position, dValue});
    m_values[2].push_back({position, 3 * kValue - 2 * dValue});
  }
  CheckMinder();
}

void CStudyFSTO::UpdateLastBar() {
  CStudyValueArray& kLine = m_values[0];
  if (!IsPricedSeries() || kLine.empty() || m_highs.empty() || m_pSeries->GetBarCount() == 0) return;
  const CPriceBar& bar = *m_pSeries->GetLastBar();
  m_highs.back() = bar.GetHigh();
  m_lows.back() = bar.GetLow();
  double hh = 0.0;
  double ll = 0.0;
  Extremes(hh, ll);
  if (!m_diffs.empty()) {
    m_diffs.back() = bar.GetClose() - ll;
    m_ranges.back() = hh - ll;
  }
  const double kValue = KValue();
  kLine.back().value = kValue;
  if (m_window.empty()) return;
  m_window.back() = kValue;
  CStudyValueArray& dLine = m_values[1];
  if (dLine.empty() || dLine.back().bar != kLine.back().bar) return;
  const double dValue = DValue();
  dLine.back().value = dValue;
  m_values[2].back().value = 3 * kValue - 2 * dValue;
}

CStudySTO::CStudySTO() : CStudyFSTO(505) {}

CStudySTO::CStudySTO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t kPeriod, uint16_t slowing,
                     uint16_t dPeriod, int32_t method)
    : CStudyFSTO(505, chart, series, seriesIndex, kPeriod, slowing, dPeriod, method) {}

CGuid CStudySTO::SectionTag() const {
  static const CGuid tag = TagOf("{9D34CD3F-142A-4A5F-8BD2-4D430C4AD2C2}");
  return tag;
}

const char* CStudySTO::LegendName(int line) const {
  static const char* const kNames[] = {"SStK", "SStD", "SStJ"};
  return kNames[line];
}

// ---- Slow Stochastics2 ----

namespace {

// The modified moving average step.
inline double Mma(double previous, double x, double period) { return ((period - 1) * previous + x) / period; }

}  // namespace

CStudySTO2::CStudySTO2() {
  m_type = 556;
  SetStochasticColours(m_lineStyles);
  LoadDefaultStyles();
}

CStudySTO2::CStudySTO2(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n, uint16_t slowing,
                       uint16_t dPeriod, int32_t method)
    : CStudyStochastic(chart, series, seriesIndex, n, slowing, dPeriod, method) {
  m_type = 556;
  SetStochasticColours(m_lineStyles);
  LoadDefaultStyles();
}

CGuid CStudySTO2::SectionTag() const {
  static const CGuid tag = TagOf("{9D1D65D4-A6CD-4A0E-B9AF-2B70F79ED2EB}");
  return tag;
}

const char* CStudySTO2::LegendName(int line) const {
  static const char* const kNames[] = {"S2StK", "S2StD", "S2StJ"};
  return kNames[line];
}

void CStudySTO2::SetStudyData() { Compute(nullptr); }

void CStudySTO2::Push(double raw, int32_t bar) {
  if (!m_haveSeed) {
    m_haveSeed = true;
    m_seed = raw;
    m_seedBar = bar;
    return;
  }
  // Each stage seeds with the first value of the stage before it.
  CStudyValueArray& once = m_values[3];
  const double s1 = Mma(once.empty() ? m_seed : once.back().value, raw, m_slowing);
  once.push_back({bar, s1});
  if (once.size() < 2) return;
  CStudyValueArray& slowK = m_values[0];
  const double k = Mma(slowK.empty() ? once[once.size() - 2].value : slowK.back().value, s1, m_dPeriod);
  slowK.push_back({bar, k});
  if (slowK.size() < 2) return;
  CStudyValueArray& dLine = m_values[1];
  const double d = Mma(dLine.empty() ? slowK[slowK.size() - 2].value : dLine.back().value, k, m_dPeriod);
  dLine.push_back({bar, d});
  m_values[2].push_back({bar, 3 * k - 2 * d});
}

void CStudySTO2::TakeBar(double close, double high, double low, bool replaceNewest) {
  if (high == 0.0 && low == 0.0) high = low = close;
  if (replaceNewest) {
    m_window.back() = close;
    m_highs.back() = high;
    m_lows.back() = low;
    return;
  }
  const size_t n = m_periods[0];
  m_window.push_back(close);
  m_highs.push_back(high);
  m_lows.push_back(low);
  KeepLast(m_window, n);
  KeepLast(m_highs, n);
  KeepLast(m_lows, n);
}

bool CStudySTO2::Raw(double& raw) const {
  double hh = 0.0;
  double ll = kLowestStart;
  for (double v : m_highs) hh = std::max(hh, v);
  for (double v : m_lows) ll = std::min(ll, v);
  if (hh == ll) return false;
  raw = (m_window.back() - ll) / (hh - ll) * 100;
  return true;
}

void CStudySTO2::Compute(const CPriceBar* next) {
  ClearValues();
  m_highs.clear();
  m_lows.clear();
  m_ready = false;
  m_haveSeed = false;
  if (!IsPricedSeries()) return;
  const int32_t n = m_periods[0];
  // Each smoothing divides by its period: none of them may be 0.
  if (n == 0 || m_slowing == 0 || m_dPeriod == 0) return;
  const Prices prices(*m_pSeries, next, true);
  const int32_t count = prices.count;
  if (count < m_slowing + n) return;
  double* h = prices.High();
  double* l = prices.Low();
  const double* c = prices.close;
  // A bar without a high and a low counts with its close as both, the
  // first n - 1 bars as well.
  for (int32_t i = 0; i < count; ++i)
    if (h[i] == 0.0 && l[i] == 0.0) h[i] = l[i] = c[i];
  m_work.resize(static_cast<size_t>(n) * 2);
  CBlockExtreme<true> highest(h, n, m_work.data());
  CBlockExtreme<false> lowest(l, n, m_work.data() + n);
  for (size_t line : {0, 1, 2, 3}) m_values[line].reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const double hh = Larger(0.0, highest.Take(i));
    const double ll = Smaller(kLowestStart, lowest.Take(i));
    if (i < n - 1) continue;
    if (hh == ll) continue;
    Push((c[i] - ll) / (hh - ll) * 100, i);
  }
  m_window.assign(c + count - n, c + count);
  m_highs.assign(h + count - n, h + count);
  m_lows.assign(l + count - n, l + count);
  m_ready = true;
}

void CStudySTO2::AddBar(const CPriceBar& bar, int32_t position) {
  if (!IsPricedSeries()) return;
  if (!m_ready) {
    // Too short until now: the new bar may be the one that makes it fit.
    Compute(&bar);
    if (!m_values[0].empty()) CheckMinder();
    return;
  }
  TakeBar(bar.GetClose(), bar.GetHigh(), bar.GetLow(), false);
  double raw = 0.0;
  if (Raw(raw)) Push(raw, position);
  CheckMinder();
}

void CStudySTO2::UpdateLastBar() {
  if (!IsPricedSeries() || !m_ready || m_pSeries->GetBarCount() == 0) return;
  const int32_t last = m_pSeries->GetBarCount() - 1;
  const CPriceBar& bar = *m_pSeries->GetLastBar();
  TakeBar(bar.GetClose(), bar.GetHigh(), bar.GetLow(), true);
  // The newest bar's points are taken back and made again: its range may
  // have opened or closed with the change.
  for (int line : {2, 1, 0, 3}) {
    CStudyValueArray& values = m_values[static_cast<size_t>(line)];
    if (!values.empty() && values.back().bar == last) values.pop_back();
  }
  if (m_haveSeed && m_seedBar == last) m_haveSeed = false;
  double raw = 0.0;
  if (Raw(raw)) Push(raw, last);
}
