/*
 * Gives the position of the close between two bands drawn around the average of the last n closes.
 * Compute slides a running sum over the whole series; AddBar and UpdateLastBar move that sum for
 * the newest bar only, fetching its window through WindowCloses, and all three leave the value to
 * Point. The live steps depend on a full computation having set m_ready: before that AddBar
 * computes everything and UpdateLastBar does nothing. m_sumPrev holds the sum one window back, so
 * the newest bar can change repeatedly without its earlier closes leaving a trace.
 */
#include "studies/indicators/study_bolb.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_rsi.h"

namespace {

constexpr uint16_t kBuiltInPeriod = 20;
constexpr double kBuiltInFactor = 2.0;
constexpr double kNarrowest = 1e-8;

}  // namespace

// ---- construction ----

CStudyBOLB::CStudyBOLB() {
  m_type = 568;
  m_lineCount = 1;
  m_lineStyles[0].color = 26;
  LoadDefaultStyles();
}

CStudyBOLB::CStudyBOLB(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, double factor)
    : CStudy(chart, series, seriesIndex), m_period(period), m_factor(factor) {
  m_type = 568;
  m_lineCount = 1;
  m_lineStyles[0].color = 26;
  LoadDefaultStyles();
}

// The line and the carried sums still belong to the old period until SetStudyData runs again.
void CStudyBOLB::SetParameters(uint16_t period, double factor) {
  m_period = period;
  m_factor = factor;
}

// ---- computation ----

bool CStudyBOLB::Point(const double* c, double sum, double& value) const {
  const int32_t n = m_period;
  const double mean = sum / n;
  // The squares are summed afresh for every window: a running sum of
  // squares would lose the small deviations of large prices.
  double squares = 0.0;
  for (int32_t j = 0; j < n; ++j) squares += (c[j] - mean) * (c[j] - mean);
  // Equal closes give 0 and no bands to divide by. Written as a negation so that a NaN sum is
  // turned away too.
  if (!(squares > 0)) return false;
  const double d = std::sqrt(squares / n) * m_factor;
  const double upper = mean + d;
  const double lower = mean - d;
  // Also rejects a factor of 0 or below, which leaves the upper band no higher than the lower.
  if (!(upper - lower > kNarrowest)) return false;
  // Closes 1 and 3 with factor 2 have mean 2 and deviation 1, so the bands are 0 and 4 and the
  // value is 0.75. Nothing clamps it: with factor 0.5 the bands are 1.5 and 2.5 and the value is
  // 1.5.
  value = (c[n - 1] - lower) / (upper - lower);
  return true;
}

void CStudyBOLB::SetStudyData() { Compute(nullptr); }

void CStudyBOLB::Compute(const CPriceBar* next) {
  ClearValues();
  // Cleared first, so that each early return below leaves the live steps switched off.
  m_ready = false;
  if (!IsPricedSeries()) return;
  const int32_t n = m_period;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (n == 0 || count < n) return;
  const double* c = SeriesColumn(*m_pSeries, next, kColumnClose, m_closeScratch).data();
  double sum = 0.0;
  for (int32_t j = 0; j < n; ++j) sum += c[j];
  double sumPrev = sum;
  // Every window has a point but where its bands are too narrow.
  CStudyLineWriter out(m_values[0], n - 1, static_cast<size_t>(count - n + 1));
  double value = 0.0;
  // The first window is already summed, so the sum moves only from bar n on: 25 bars with n = 20
  // give windows ending at bars 19 to 24 and five moves.
  for (int32_t last = n - 1; last < count; ++last) {
    if (last >= n) {
      sumPrev = sum;
      sum = sum - c[last - n] + c[last];
      if (RestartsWindowSum(last)) sum = WindowSum(c, last + 1 - n, last + 1);
    }
    if (Point(c + last - n + 1, sum, value)) out.Put(last, value);
  }
  out.Done();
  m_ready = true;
  // With exactly n bars there is no earlier window, and m_sumPrev is merely a copy of m_sum that
  // UpdateLastBar must not step from.
  m_firstWindow = count == n;
  m_sum = sum;
  m_sumPrev = sumPrev;
}

void CStudyBOLB::WindowCloses(int32_t last, const CPriceBar* next, std::vector<double>& closes) const {
  const int32_t n = m_period;
  closes.resize(static_cast<size_t>(n));
  const int32_t held = m_pSeries->GetBarCount();
  for (int32_t j = 0; j < n; ++j) {
    const int32_t bar = last - n + 1 + j;
    // `next` may be null only when `last` lies inside the series. With 25 bars held, n = 20 and
    // last = 25, bars 6 to 24 come from the series and the final close from `next`.
    closes[static_cast<size_t>(j)] = bar < held ? m_pSeries->PeekBar(bar)->GetClose() : next->GetClose();
  }
}

void CStudyBOLB::AddBar(const CPriceBar& bar, int32_t position) {
  if (!IsPricedSeries()) return;
  if (!m_ready) {
    // Too short until now: the new bar may be the one that makes it fit.
    Compute(&bar);
  } else {
    // The bar is not appended yet, so the count is the index it will get.
    const int32_t last = m_pSeries->GetBarCount();
    std::vector<double> closes;
    WindowCloses(last, &bar, closes);
    m_sumPrev = m_sum;
    // The close leaving the window is n bars back: for new bar 25 and n = 20 that is bar 5.
    // m_sumPrev has to be saved before this.
    m_sum = m_sum - m_pSeries->PeekBar(last - m_period)->GetClose() + bar.GetClose();
    m_firstWindow = false;
    double value = 0.0;
    if (Point(closes.data(), m_sum, value)) m_values[0].push_back({position, value});
  }
  CheckMinder();
}

void CStudyBOLB::UpdateLastBar() {
  if (!IsPricedSeries() || !m_ready) return;
  const int32_t last = m_pSeries->GetBarCount() - 1;
  std::vector<double> closes;
  WindowCloses(last, nullptr, closes);
  if (m_firstWindow) {
    m_sum = 0.0;
    // No bar precedes this window, so its sum is taken from all its closes.
    for (double c : closes) m_sum += c;
  } else {
    // Starts from the previous window's sum instead of correcting m_sum, so repeated changes of
    // the newest bar do not pile up rounding.
    m_sum = m_sumPrev - m_pSeries->PeekBar(last - m_period)->GetClose() + closes.back();
  }
  // The newest bar's point, which the change may make or take away; an
  // older bar's point is never touched.
  CStudyValueArray& line = m_values[0];
  if (!line.empty() && line.back().bar == last) line.pop_back();
  double value = 0.0;
  if (Point(closes.data(), m_sum, value)) line.push_back({last, value});
}

// ---- texts, drawing, parameters ----

std::string CStudyBOLB::GetTitle() const {
  char text[400];
  std::snprintf(text, sizeof text, "BOLB(%d , %.1f)", m_period, m_factor);
  return text;
}

bool CStudyBOLB::DrawLastPoints(CChartDC& dc) { return IsPricedSeries() ? CStudy::DrawLastPoints(dc) : true; }

void CStudyBOLB::DrawLastSegments(CChartDC& dc) {
  if (IsPricedSeries()) CStudy::DrawLastSegments(dc);
}

std::unique_ptr<CStudyParamData> CStudyBOLB::CreateParamData() {
  auto page = std::make_unique<CStdBOLBParaData>(this, GetNameId(), false);
  page->SetParameters(&m_period, &m_factor);
  return page;
}

void CStudyBOLB::FillDefaultParams(CStudyParamData& page) {
  // With its own page only the page's fields are filled; for another page type the cast gives null
  // and the study itself is reset.
  if (auto* bolb = dynamic_cast<CStdBOLBParaData*>(&page)) {
    bolb->m_period = kBuiltInPeriod;
    bolb->m_factor = kBuiltInFactor;
    return;
  }
  SetParameters(kBuiltInPeriod, kBuiltInFactor);
}

void CStudyBOLB::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteWord(m_period);
    ar.WriteDouble(m_factor);
    return;
  }
  // Read in the order written, the period before the factor. The lower limit of 1 matters because
  // Point divides by the period.
  m_period = ClampPeriod(ar.ReadWord(), 1, 1000);
  const double factor = ar.ReadDouble();
  // A damaged file cannot give the study a factor that is not a number.
  m_factor = std::isfinite(factor) ? factor : kBuiltInFactor;
}
