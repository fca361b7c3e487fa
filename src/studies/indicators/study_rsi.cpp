#include "studies/indicators/study_rsi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_mom.h"
#include "studies/indicators/study_trix.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double kLossFloor = 0.00001;
constexpr uint16_t kDefaultSignalPeriod = 6;

// One smoothing step of the average gain or loss, ((n-1) * average + x) / n
// taken as average * ((n-1)/n) + x * (1/n), so that no division waits on the
// bar before; the full computation and the live steps share it.
inline double Smooth(double average, double x, int32_t n) {
  const double keep = static_cast<double>(n - 1) / n;
  const double inverse = 1.0 / n;
  return average * keep + x * inverse;
}

inline double RsiValue(double up, double down) {
  // 100 - 100 / (up / down + 1), with one division.
  if (down >= kLossFloor) return 100.0 * up / (up + down);
  // No losses: only gains is the top of the scale; a flat stretch stays 0.
  return up > 0.0 ? 100.0 : 0.0;
}

}  // namespace

std::string OscValueText(double value) { return FormatOscillatorValue(value); }

double* PriceScratch(size_t size) {
  // The studies compute on the user-interface thread, one at a time.
  thread_local std::vector<double> scratch;
  if (scratch.size() < size) scratch.resize(size);
  return scratch.data();
}

// ---- construction ----

CStudyRSI::CStudyRSI() {
  Init();
  m_param1 = kSignalSMA;
  LoadDefaultStyles();
}

CStudyRSI::CStudyRSI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t signalPeriod,
                     int32_t signalMethod)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  Init();
  m_periods[1] = signalPeriod;
  m_param1 = signalMethod & 0xFFFF;
  LoadDefaultStyles();
}

void CStudyRSI::Init() {
  m_type = 504;
  m_lineCount = 2;
  m_defaultPeriod = 9;
}

bool CStudyRSI::HasSignal() const { return m_periods[1] != 0 && m_param1 >= kSignalSMA && m_param1 <= kSignalWMA; }

double CStudyRSI::Value() const { return RsiValue(m_up, m_down); }

// ---- full computation ----

void CStudyRSI::SetStudyData() { Compute(nullptr); }

void CStudyRSI::Compute(const CPriceBar* next) {
  m_window.clear();
  for (size_t k = 1; k < m_values.size(); ++k) m_values[k].clear();
  CStudyValueArray& line = m_values[0];
  m_up = m_down = m_upPrev = m_downPrev = 0.0;
  m_sigSum = m_sigSumPrev = m_emaPrev = 0.0;
  m_weighted.clear();
  const int32_t n = m_periods[0];
  const int32_t count = m_pSeries ? m_pSeries->GetBarCount() + (next ? 1 : 0) : 0;
  if (n == 0 || count < n) {
    line.clear();
    return;
  }
  const double* c = SeriesColumn(*m_pSeries, next, kColumnClose, m_priceScratch).data();

  double up = 0.0;
  double down = 0.0;
  for (int32_t i = 1; i < n; ++i) {
    const double change = c[i] - c[i - 1];
    up += std::max(change, 0.0);
    down += std::max(-change, 0.0);
  }
  up /= n;
  down /= n;
  // Sized in place: a line of the same size is not filled again.
  double* out = line.Run(n, count > n ? static_cast<size_t>(count - n) : 0);
  if (count > n) {
    // The first point shows the seed; the change of its own bar takes no
    // part in any average.
    m_up = up;
    m_down = down;
    *out++ = Value();
    double upPrev = 0.0;
    double downPrev = 0.0;
    {
#if defined(__SSE2__)
      // The gain and the loss side by side, each as Smooth takes it, and
      // without a branch on the sign of the change, which a random walk
      // would mispredict every other bar.
      const __m128d keep = _mm_set1_pd(static_cast<double>(n - 1) / n);
      const __m128d inverse = _mm_set1_pd(1.0 / n);
      const __m128d zero = _mm_setzero_pd();
      __m128d averages = _mm_set_pd(down, up);
      __m128d previous = _mm_set_pd(downPrev, upPrev);
      for (int32_t i = n + 1; i < count; ++i) {
        const double change = c[i] - c[i - 1];
        // std::max(x, 0.0) in each lane: (0 > x) ? 0 : x.
        const __m128d moves = _mm_max_pd(zero, _mm_set_pd(-change, change));
        previous = averages;
        averages = _mm_add_pd(_mm_mul_pd(averages, keep), _mm_mul_pd(moves, inverse));
        *out++ = RsiValue(_mm_cvtsd_f64(averages), _mm_cvtsd_f64(_mm_unpackhi_pd(averages, averages)));
      }
      up = _mm_cvtsd_f64(averages);
      down = _mm_cvtsd_f64(_mm_unpackhi_pd(averages, averages));
      upPrev = _mm_cvtsd_f64(previous);
      downPrev = _mm_cvtsd_f64(_mm_unpackhi_pd(previous, previous));
#else
      for (int32_t i = n + 1; i < count; ++i) {
        const double change = c[i] - c[i - 1];
        upPrev = up;
        downPrev = down;
        up = Smooth(up, std::max(change, 0.0), n);
        down = Smooth(down, std::max(-change, 0.0), n);
        *out++ = RsiValue(up, down);
      }
#endif
    }
    m_upPrev = upPrev;
    m_downPrev = downPrev;
  }
  m_up = up;
  m_down = down;
  // The newest n - 1 changes.
  for (int32_t i = std::max(1, count - n + 1); i < count; ++i) m_window.push_back(c[i] - c[i - 1]);
  ComputeSignal();
}

void CStudyRSI::ComputeSignal() {
  CStudyValueArray& signal = m_values[1];
  signal.clear();
  m_weighted.clear();
  m_sigSum = m_sigSumPrev = m_emaPrev = 0.0;
  const CStudyValueArray& rsi = m_values[0];
  const size_t s = m_periods[1];
  if (!HasSignal() || rsi.size() < s) return;
  signal.reserve(rsi.size());
  switch (m_param1) {
    case kSignalSMA:
      for (size_t j = 0; j < rsi.size(); ++j) {
        m_sigSumPrev = m_sigSum;
        m_sigSum += rsi[j].value;
        if (j >= s) m_sigSum -= rsi[j - s].value;
        if (j + 1 >= s) signal.push_back({rsi[j].bar, m_sigSum / static_cast<double>(s)});
      }
      break;
    case kSignalEMA: {
      double e = rsi[0].value;
      const size_t first = std::max<size_t>(1, s - 1);
      for (size_t j = 1; j < rsi.size(); ++j) {
        m_emaPrev = e;
        e = e + (rsi[j].value - e) * 2 / (static_cast<double>(s) + 1);
        if (j >= first) signal.push_back({rsi[j].bar, e});
      }
      break;
    }
    default: {
      const double divisor = static_cast<double>(s) * (static_cast<double>(s) + 1) / 2;
      for (size_t j = s - 1; j < rsi.size(); ++j) {
        double sum = 0.0;
        for (size_t k = 0; k < s; ++k) sum += static_cast<double>(k + 1) * rsi[j + 1 - s + k].value;
        signal.push_back({rsi[j].bar, sum / divisor});
      }
      // The last s values, which the live steps slide.
      for (size_t j = rsi.size() - s; j < rsi.size(); ++j) m_weighted.push_back(rsi[j].value);
      break;
    }
  }
}

double CStudyRSI::SignalStep(double rsi) {
  const double s = m_periods[1];
  switch (m_param1) {
    case kSignalSMA: {
      const CStudyValueArray& line = m_values[0];
      m_sigSum = m_sigSumPrev + rsi;
      // The index value that leaves the average, once s have been taken.
      if (line.size() > m_periods[1]) m_sigSum -= line[line.size() - 1 - m_periods[1]].value;
      return m_sigSum / s;
    }
    case kSignalEMA: return m_emaPrev + (rsi - m_emaPrev) * 2 / (s + 1);
    default: {
      double sum = 0.0;
      for (size_t k = 0; k < m_weighted.size(); ++k) sum += static_cast<double>(k + 1) * m_weighted[k];
      return sum / (s * (s + 1) / 2);
    }
  }
}

// ---- live bars ----

void CStudyRSI::AddBar(const CPriceBar& bar, int32_t position) {
  CStudyValueArray& line = m_values[0];
  if (line.empty()) {
    // The new bar may be the one that gives the first point: computed over
    // the series and the new bar, as a full computation after it would.
    Compute(&bar);
    if (!line.empty()) CheckMinder();
    return;
  }
  const int32_t n = m_periods[0];
  if (m_window.size() + 1 < static_cast<size_t>(n) || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const double change = bar.GetClose() - m_pSeries->GetLastBar()->GetClose();
  m_upPrev = m_up;
  m_downPrev = m_down;
  m_up = Smooth(m_up, std::max(change, 0.0), n);
  m_down = Smooth(m_down, std::max(-change, 0.0), n);
  if (!m_window.empty()) {
    m_window.push_back(change);
    m_window.erase(m_window.begin());
  }
  const double rsi = Value();
  line.push_back({position, rsi});

  if (HasSignal()) {
    CStudyValueArray& signal = m_values[1];
    if (signal.empty()) {
      ComputeSignal();
    } else {
      if (m_param1 == kSignalSMA) m_sigSumPrev = m_sigSum;
      if (m_param1 == kSignalEMA) m_emaPrev = signal.back().value;
      if (m_param1 == kSignalWMA) {
        m_weighted.push_back(rsi);
        m_weighted.erase(m_weighted.begin());
      }
      signal.push_back({position, SignalStep(rsi)});
    }
  }
  CheckMinder();
}

void CStudyRSI::UpdateLastBar() {
  CStudyValueArray& line = m_values[0];
  const int32_t n = m_periods[0];
  if (line.empty() || m_window.size() + 1 < static_cast<size_t>(n) || !m_pSeries) return;
  const int32_t count = m_pSeries->GetBarCount();
  if (count < 2) return;
  const double change = m_pSeries->PeekBar(count - 1)->GetClose() - m_pSeries->PeekBar(count - 2)->GetClose();
  if (!m_window.empty()) m_window.back() = change;
  // The first point shows the seed, which the newest bar's change takes
  // no part in.
  if (line.size() < 2) return;
  m_up = Smooth(m_upPrev, std::max(change, 0.0), n);
  m_down = Smooth(m_downPrev, std::max(-change, 0.0), n);
  const double rsi = Value();
  line.back().value = rsi;

  CStudyValueArray& signal = m_values[1];
  if (!HasSignal() || signal.empty() || signal.back().bar != line.back().bar) return;
  if (m_param1 == kSignalWMA) m_weighted.back() = rsi;
  signal.back().value = SignalStep(rsi);
}

// ---- archive ----

void CStudyRSI::Serialize(CArchive& ar) {
  CStudySMA::Serialize(ar);
  if (ar.IsLoading()) {
    m_periods[0] = ClampPeriod(m_periods[0], 2, 10000);
    m_periods[1] = ClampPeriod(m_periods[1], 2, 10000);
  }
}

// ---- texts ----

std::string CStudyRSI::GetTitle() const {
  static const char* const kForms[] = {"%d,SMA(%d))", "%d,EMA(%d))", "%d,WMA(%d))"};
  std::string title = "RSI(";
  if (m_param1 >= kSignalSMA && m_param1 <= kSignalWMA) {
    char text[64];
    std::snprintf(text, sizeof text, kForms[m_param1], m_periods[0], m_periods[1]);
    title += text;
  }
  return title;
}

void CStudyRSI::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  DrawTwoLineLegend(*this, dc, bar, useBar, x, y, OscValueText);
}

// ---- parameters ----

std::unique_ptr<CStudyParamData> CStudyRSI::CreateParamData() {
  auto page = std::make_unique<CStdRSIParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_periods[1], &m_param1);
  return page;
}

// The page writes every value on Apply: nothing is taken afterwards.
bool CStudyRSI::Properties() { return CStudy::Properties(); }

void CStudyRSI::FillDefaultParams(CStudyParamData& page) {
  if (auto* rsi = dynamic_cast<CStdRSIParaData*>(&page)) {
    rsi->m_period = m_defaultPeriod;
    rsi->m_maPeriod = kDefaultSignalPeriod;
    rsi->m_maMethod = kSignalSMA;
    return;
  }
  m_periods[0] = m_defaultPeriod;
  m_periods[1] = kDefaultSignalPeriod;
  m_param1 = kSignalSMA;
}
