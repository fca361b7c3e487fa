/*
 * Measures how far each close has moved from the close a set number of bars earlier, as a
 * percentage or a plain difference, with optional exponential smoothing and a moving average of
 * the result. One class serves two study kinds, which differ in title, type number and count of
 * lines. A full computation clears the lines and rebuilds them, stepping the bars before the
 * newest in bulk and the newest one live. Later bars and ticks go through the shared step helper,
 * which either runs a single step or falls back to the full computation. Both roads use the same
 * step arithmetic and carry the same running state, so the parameters must not change without a
 * new full computation.
 */
#include "studies/indicators/study_proc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_common.h"

namespace {

// The earlier close is taken as 0 within this.
constexpr double kZeroClose = 0.000001;

// The three tags label values in the archive. A saved value is found again by its tag, so changing
// one of these texts would lose that value from existing files.
const CGuid& SmoothingTag() {
  static const CGuid tag = [] {
    CGuid g;
    CGuid::Parse("{8999515D-056C-4A4A-AC01-57E6AE4BEE3A}", g);
    return g;
  }();
  return tag;
}
const CGuid& AverageOnTag() {
  static const CGuid tag = [] {
    CGuid g;
    CGuid::Parse("{F3ABAC79-56AE-42F2-B040-28DEB5CFD1D1}", g);
    return g;
  }();
  return tag;
}
const CGuid& AveragePeriodTag() {
  static const CGuid tag = [] {
    CGuid g;
    CGuid::Parse("{AE4E3A06-D109-4D1A-BE08-A725CB7AFC09}", g);
    return g;
  }();
  return tag;
}

}  // namespace

CStudyPROC::CStudyPROC(int16_t kind) {
  m_periods = {kBuiltInPeriod, kBuiltInAveragePeriod, 0, 0, 0};
  Init(kind);
}

CStudyPROC::CStudyPROC(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int32_t method,
                       int16_t kind, int16_t smoothing, uint16_t averagePeriod, int32_t averageOn)
    : CStudy(chart, series, seriesIndex) {
  m_periods = {period, averagePeriod, 0, 0, 0};
  m_method = method;
  m_smoothing = smoothing;
  m_averageOn = averageOn;
  ClampPeriods();
  Init(kind);
}

// Any kind other than kPriceROC becomes kPCNT, so the type number and line count always match a
// known kind.
void CStudyPROC::Init(int16_t kind) {
  m_kind = kind == kPriceROC ? kPriceROC : kPCNT;
  m_type = m_kind == kPriceROC ? 530 : 553;
  m_lineCount = m_kind == kPriceROC ? 2 : 1;
  LoadDefaultStyles();
}

// Slot 0 is the look-back in bars and slot 1 the length of the average; both are brought into
// limits wherever values arrive from outside.
void CStudyPROC::ClampPeriods() {
  m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
  m_periods[1] = std::clamp(m_periods[1], kPeriodLow, kPeriodHigh);
}

// Only stores the values; the lines keep their old points until SetStudyData runs.
void CStudyPROC::SetParameters(uint16_t period, int32_t method, int16_t smoothing, uint16_t averagePeriod,
                               int32_t averageOn) {
  m_periods[0] = period;
  m_method = method;
  m_smoothing = smoothing;
  m_periods[1] = averagePeriod;
  m_averageOn = averageOn;
  ClampPeriods();
}

// With periods 12 and 6 this gives "PROC(12, MA(6))" when the average is on and "PROC(12)" when it
// is off.
std::string CStudyPROC::GetTitle() const {
  std::string title = m_kind == kPriceROC ? "PROC" : "PCNT";
  char bracket[64];
  if (m_averageOn)
    std::snprintf(bracket, sizeof bracket, "(%d, MA(%d))", m_periods[0], m_periods[1]);
  else
    std::snprintf(bracket, sizeof bracket, "(%d)", m_periods[0]);
  return title + bracket;
}

uint16_t CStudyPROC::GetPeriod(int index) const {
  switch (index) {
    case 1: return m_periods[0];
    case 2: return static_cast<uint16_t>(m_smoothing);
    case 3: return m_periods[1];
    default: return 0;
  }
}

// Index 1 gives the method; every other index gives the average flag.
uint16_t CStudyPROC::GetPeriod2(int index) const { return static_cast<uint16_t>(index == 1 ? m_method : m_averageOn); }

std::unique_ptr<CStudyParamData> CStudyPROC::CreateParamData() {
  auto page = std::make_unique<CStdROCParaData>(this, GetNameId(), false);
  // The smoothing is kept signed; the page edits it as a list index.
  page->SetParameters(&m_periods[0], &m_method, reinterpret_cast<uint16_t*>(&m_smoothing), &m_periods[1], &m_averageOn);
  return page;
}

bool CStudyPROC::Properties() {
  const bool ok = CStudy::Properties();
  // The page is given pointers to the members themselves, so the periods are clamped again
  // whatever the dialog returned.
  ClampPeriods();
  return ok;
}

// Fills the page's fields and leaves the study's own members alone; a page of another type is
// ignored.
void CStudyPROC::FillDefaultParams(CStudyParamData& page) {
  if (auto* roc = dynamic_cast<CStdROCParaData*>(&page)) {
    roc->m_period = kBuiltInPeriod;
    roc->m_method = kPercent;
    roc->m_maMethod = kNoSmoothing;
    roc->m_maPeriod = kBuiltInAveragePeriod;
    roc->m_use = 0;
  }
}

void CStudyPROC::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteInt(m_method);
    ar.WriteWord(m_periods[0]);
    ar.WriteGuid(SmoothingTag());
    ar.WriteShort(m_smoothing);
    ar.WriteGuid(AverageOnTag());
    ar.WriteInt(m_averageOn);
    ar.WriteGuid(AveragePeriodTag());
    ar.WriteWord(m_periods[1]);
    return;
  }
  m_method = ar.ReadInt();
  m_periods[0] = ar.ReadWord();
  // Older files end before any of the tagged values: those keep the
  // constructor's.
  if (ar.ReadGuidTag(SmoothingTag())) m_smoothing = ar.ReadShort();
  if (ar.ReadGuidTag(AverageOnTag())) m_averageOn = ar.ReadInt();
  if (ar.ReadGuidTag(AveragePeriodTag())) m_periods[1] = ar.ReadWord();
  // A file can hold periods outside the limits, and Step indexes and divides by them.
  ClampPeriods();
}

void CStudyPROC::SetStudyData() { Compute(nullptr); }

void CStudyPROC::Compute(const CPriceBar* next) {
  ClearValues();
  m_steps.Reset();
  // Stays 0 if the computation is refused below; otherwise it is the number of bars the lines
  // cover, including a bar about to be appended.
  m_stepped = 0;
  if (!m_pSeries || m_periods[0] < kPeriodLow || m_periods[1] < kPeriodLow) return;
  const std::span<const double> closes = SeriesColumn(*m_pSeries, next, kColumnClose, m_closeScratch);
  const size_t count = closes.size();
  m_stepped = count;
  m_steps.StepAllFast(
      *this, count,
      [&](int32_t last) {
        // Every bar but the newest, its points written in place.
        const int32_t n = m_periods[0];
        if (m_smoothing == kNoSmoothing && !m_averageOn) {
          // Each point stands alone: nothing is carried from bar to bar.
          if (last > n) ChangesInPlace(closes.data(), n, last, m_values[0].Run(n, static_cast<size_t>(last - n)));
          return;
        }
        CStudyLineWriter change(m_values[0], 0, static_cast<size_t>(last));
        CStudyLineWriter average(m_values[1], 0, static_cast<size_t>(last));
        // The loop works on a local copy of the state, which has to be stored back before the
        // newest bar's live step continues from it.
        State s = m_steps.Now();
        const double* c = closes.data();
        for (int32_t i = n; i < last; ++i) Step(s, i, c, change, average);
        m_steps.Now() = s;
        change.Done();
        average.Done();
      },
      [&](int32_t i) { LiveStep(i, CLiveColumn(closes)); });
}

// Writes last - n points, out[0] belonging to bar n: with n = 12 and last = 100, 88 points for
// bars 12 to 99. The caller makes sure that last exceeds n.
void CStudyPROC::ChangesInPlace(const double* c, int32_t n, int32_t last, double* out) const {
  if (m_method == kPercent) {
    PercentChanges(c, n, last, kZeroClose, true, out);
  } else {
    for (int32_t i = n; i < last; ++i) out[i - n] = c[i] - c[i - n];
  }
}

// Bars before n have no earlier close and give no point. Smoothing uses alpha = 2 / (n + 1): with
// n = 12, closes of 50 then 55 and a previous smoothed value of 3.5, the change is 10 and the new
// value 10 * 2/13 + 3.5 * 11/13 = 4.5.
template <class Closes, class Line>
void CStudyPROC::Step(State& s, int32_t i, const Closes& closes, Line& changeLine, Line& averageLine) {
  const int32_t n = m_periods[0];
  if (i < n) return;
  const double close = closes[static_cast<size_t>(i)];
  const double old = closes[static_cast<size_t>(i - n)];
  const double alpha = 2.0 / (n + 1);
  double value = 0.0;
  bool defined = true;
  if (m_method == kPercent) {
    // An earlier close of exactly 0.000001 still counts as zero, while a negative one beyond the
    // limit is usable. Unsmoothed, a zero close gives a point of 0 rather than a gap.
    const bool usable = old > kZeroClose || old < -kZeroClose;
    if (m_smoothing == kNoSmoothing) {
      value = usable ? (close - old) / old * 100 : 0.0;
    } else if (m_smoothing == kExponential) {
      // No relative change from a zero close: no point, and the smoothed
      // value goes on from the last one.
      defined = usable;
      if (usable) value = alpha * ((close - old) / old * 100) + (1 - alpha) * s.smoothed;
    }
  } else {
    if (m_smoothing == kNoSmoothing)
      value = close - old;
    else if (m_smoothing == kExponential)
      value = alpha * (close - old) + (1 - alpha) * s.smoothed;
  }
  if (!defined) return;
  s.smoothed = value;
  changeLine.Put(i, value);
  // The average of the newest m line-0 points, the one m points back
  // taken off the sum.
  const size_t m = m_periods[1];
  if (!m_averageOn) return;
  ++s.points;
  s.averageSum += value;
  if (s.points > m) s.averageSum -= m_values[0].ValueData()[s.points - 1 - m];
  if (s.points >= m) averageLine.Put(i, s.averageSum / static_cast<double>(m));
}

// Runs the shared Step with appenders in place of the bulk writers, advancing the stored state
// directly.
void CStudyPROC::LiveStep(int32_t i, const CLiveColumn& closes) {
  CLineAppender change{m_values[0]};
  CLineAppender average{m_values[1]};
  Step(m_steps.Now(), i, closes, change, average);
}

void CStudyPROC::AddBar(const CPriceBar& bar, int32_t position) {
  m_steps.AddBar(
      *this, position, m_stepped, [&] { Compute(&bar); }, [&] { ++m_stepped; },
      [&](int32_t i) { LiveStep(i, LiveColumn(*m_pSeries, kColumnClose, &bar)); });
}

void CStudyPROC::UpdateLastBar() {
  m_steps.UpdateLastBar(
      *this, m_stepped, [this] { Compute(nullptr); }, [](const CPriceBar&) {},
      [this](int32_t i) { LiveStep(i, LiveColumn(*m_pSeries, kColumnClose)); });
}

void CStudyPROC::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  bool first = true;
  for (int k = 0; k < m_lineCount; ++k) {
    // Lines of type 5 and empty lines are left out; the title goes with the first line actually
    // drawn.
    if (GetLineType(k) == 5) continue;
    const CStudyValueArray& line = GetValues(k);
    if (line.empty()) continue;
    const double value = useBar ? GetValueAt(k, bar) : line.back().value;
    DrawFlowLegendText(*this, dc, k, (first ? GetTitle() : std::string()) + FlowLegendNumber(value) + "  ", x, y);
    first = false;
  }
  dc.TextOut(x, y, "     ");
}

// ---- study factory ----

// The built-in parameter text of both kinds: "12,0,0,6,1,".
std::unique_ptr<CStudy> CStudyPROC::MakePriceROC(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyPROC>(chart, series, 0, kBuiltInPeriod, kPercent, kPriceROC, kNoSmoothing,
                                      kBuiltInAveragePeriod, 1);
}

std::unique_ptr<CStudy> CStudyPROC::MakePCNT(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyPROC>(chart, series, 0, kBuiltInPeriod, kPercent, kPCNT, kNoSmoothing,
                                      kBuiltInAveragePeriod, 1);
}

// The archive block above does not hold the kind, so an empty study gets it here, before its
// parameters are read.
std::unique_ptr<CStudy> CStudyPROC::EmptyPriceROC() { return std::make_unique<CStudyPROC>(kPriceROC); }

std::unique_ptr<CStudy> CStudyPROC::EmptyPCNT() { return std::make_unique<CStudyPROC>(kPCNT); }

// The rate-of-change page: period u16[0], method i32[0], smoothing u16[1],
// average period u16[2], average flag i32[1].
void CStudyPROC::ApplyNew(CStudy& study, const CNewStudyParamVars& vars) {
  // The cast is unchecked: the study passed in must be a CStudyPROC. Its kind stays as
  // constructed, and SetParameters clamps the periods.
  static_cast<CStudyPROC&>(study).SetParameters(vars.u16[0], vars.i32[0], static_cast<int16_t>(vars.u16[1]),
                                                vars.u16[2], vars.i32[1]);
}
