/*
 * Measures how far the close lies from its n-bar average in percent, or, when the second period is
 * not 0, the gap between two averages times 100. Compute empties the line, reads the closes into
 * m_closes and has m_steps run Step over them; AddBar and UpdateLastBar hand over the same Step,
 * so the arithmetic exists once. Step reads m_closes by bar index, so a bar's close must be stored
 * there before its step. The second period also picks the title, the name, the style entry and
 * whether there is a parameter page.
 */
#include "studies/indicators/study_bias.h"

#include <algorithm>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_common.h"

namespace {

// The name of a kind, in the interface language when the resources have it.
std::string NameText(int id, const char* english) {
  std::string text = LoadResString(id);
  return text.empty() ? english : text;
}

}  // namespace

CStudyBIAS::CStudyBIAS() {
  m_type = 535;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  m_periods = {kBuiltInPeriod, 0, kBuiltInPeriod, 0, 0};
  LoadDefaultStyles();
}

CStudyBIAS::CStudyBIAS(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t period2)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = 535;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  m_periods[1] = period2;
  ClampPeriods();
  // Comes after the second period is set, because StyleVariant reads it: 6 loads entry 1, 12 entry
  // 2.
  LoadDefaultStyles();
}

int CStudyBIAS::StyleVariant() const {
  switch (m_periods[1]) {
    case 0: return 0;
    case 6: return 1;
    case 12: return 2;
    default: return 3;
  }
}

int CStudyBIAS::GetNameId() const {
  switch (m_periods[1]) {
    case 6: return 11597;
    case 12: return 11598;
    default: return 11596;
  }
}

std::string CStudyBIAS::GetTitle() const {
  switch (m_periods[1]) {
    case 0: return NameText(11596, "BIAS") + "(" + std::to_string(m_periods[0]) + ")";
    case 6: return NameText(11597, "3-6BIAS");
    case 12: return NameText(11598, "6-12BIAS");
    // ClampPeriods only caps the second period, so a value such as 9 can get here; it has no
    // title.
    default: return std::string();
  }
}

void CStudyBIAS::LoadDefaultStyles() {
  int lineCount = m_lineCount;
  std::vector<CHorizonLine> unused;
  GetStudyDefaultStyles(AppSettings(), m_type, m_lineStyles, unused, lineCount, StyleVariant());
}

void CStudyBIAS::SaveDefaultStyles() { StoreStudyDefaultStyles(AppSettings(), m_type, m_lineStyles, StyleVariant()); }

// Step divides by the first period, so 0 becomes 1. The second has no lower limit, since 0 there
// marks plain BIAS.
void CStudyBIAS::ClampPeriods() {
  m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
  m_periods[1] = std::min(m_periods[1], kPeriodHigh);
}

void CStudyBIAS::Serialize(CArchive& ar) {
  CStudySMA::Serialize(ar);
  if (ar.IsLoading()) ClampPeriods();
}

std::unique_ptr<CStudyParamData> CStudyBIAS::CreateParamData() {
  // The two longer kinds have fixed periods: no parameter page.
  if (m_periods[1] != 0) return nullptr;
  return CStudySMA::CreateParamData();
}

bool CStudyBIAS::Properties() {
  // Kinds without a page go straight to CStudy's version. The clamp below runs whatever the
  // outcome.
  const bool ok = m_periods[1] == 0 ? CStudySMA::Properties() : CStudy::Properties();
  ClampPeriods();
  return ok;
}

void CStudyBIAS::SetStudyData() { Compute(nullptr); }

void CStudyBIAS::Compute(const CPriceBar* next) {
  ClearValues();
  m_steps.Reset();
  m_closes.clear();
  if (!m_pSeries || m_periods[0] < kPeriodLow) return;
  const size_t count = ReadColumnValues(*m_pSeries, next, kColumnClose, m_closes);
  m_values[0].reserve(count);
  m_steps.StepAll(*this, count, [this](int32_t i) { Step(i); });
}

void CStudyBIAS::Step(int32_t i) {
  // The sums of the newest n and m closes, carried from bar to bar. With periods 3 and 6, bar 5
  // gives the first point: sum1 then covers bars 3 to 5 and sum2 bars 0 to 5.
  State& s = m_steps.Now();
  const int32_t n = m_periods[0];
  const int32_t m = m_periods[1];
  const double* c = m_closes.data();
  if (i >= n) s.sum1 -= c[i - n];
  s.sum1 += c[i];
  if (m > 0) {
    if (i >= m) s.sum2 -= c[i - m];
    s.sum2 += c[i];
  }
  // The range ends before i + 1, so n = 3 at bar 5 adds bars 3, 4 and 5 afresh and sheds the
  // rounding of the running sum.
  if (RestartsDifferenceSum(i, n)) s.sum1 = WindowSum(c, i + 1 - n, i + 1);
  if (m > 0 && RestartsDifferenceSum(i, m)) s.sum2 = WindowSum(c, i + 1 - m, i + 1);
  // A point needs both windows full.
  if (i >= std::max(n, m) - 1) {
    const double a1 = s.sum1 / n;
    if (m > 0) {
      // Not divided by an average, so no test for 0 is needed: averages of 10.5 and 10 give 50,
      // while plain BIAS with a close of 11 over an average of 10 gives 10.
      m_values[0].push_back({i, (a1 - s.sum2 / m) * 100});
    } else if (a1 != 0.0) {
      // An average of 0 gives no deviation: no point.
      m_values[0].push_back({i, (c[i] - a1) / a1 * 100});
    }
  }
}

void CStudyBIAS::AddBar(const CPriceBar& bar, int32_t position) {
  // The series does not hold the new bar yet, so a full computation needs it passed along.
  m_steps.AddBar(
      *this, position, m_closes.size(), [&] { Compute(&bar); }, [&] { m_closes.push_back(bar.GetClose()); },
      [this](int32_t i) { Step(i); });
}

void CStudyBIAS::UpdateLastBar() {
  // Here the bar is already in the series: its close is overwritten, not appended, and Compute
  // needs no extra bar.
  m_steps.UpdateLastBar(
      *this, m_closes.size(), [this] { Compute(nullptr); },
      [this](const CPriceBar& bar) { m_closes.back() = bar.GetClose(); }, [this](int32_t i) { Step(i); });
}

// ---- study factory ----

// BIAS (kind 0) with its built-in period; 3-6BIAS (1) and 6-12BIAS (2).
std::unique_ptr<CStudy> CStudyBIAS::MakeNew(CChart* chart, CPriceSeries* series, int kind) {
  if (kind == 1) return std::make_unique<CStudyBIAS>(chart, series, 0, 3, 6);
  if (kind == 2) return std::make_unique<CStudyBIAS>(chart, series, 0, 6, 12);
  return std::make_unique<CStudyBIAS>(chart, series, 0, kBuiltInPeriod, 0);
}

// Only BIAS has a page (the period in u16[0]); the longer kinds keep their
// fixed periods.
void CStudyBIAS::ApplyNew(CStudy& study, const CNewStudyParamVars& vars) {
  // The cast is unchecked: the study must be a CStudyBIAS, such as MakeNew returns.
  auto& bias = static_cast<CStudyBIAS&>(study);
  if (bias.m_periods[1] == 0) bias.m_periods[0] = std::clamp(vars.u16[0], kPeriodLow, kPeriodHigh);
}
