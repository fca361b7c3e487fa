/*
 * Computes two bands a fixed percentage above and below a moving average of one price, and keeps
 * them current as bars arrive. Compute runs the whole series through Step, one bar at a time, and
 * leaves behind the state after the newest bar, the state before it and the newest prices. AddBar
 * moves that state on by one bar, while UpdateLastBar replays the newest bar from the earlier
 * state. Both therefore rely on a Compute that has already produced points; until then AddBar runs
 * Compute itself and UpdateLastBar does nothing.
 */
#include "studies/indicators/study_env.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "studies/framework/param_period.h"
#include "studies/framework/param_std_texts.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_texts.h"

namespace {

constexpr int kNameId = 11644;
constexpr int kMethodTextIds[3] = {16589, 16590, 16591};

// The resource text, or the built-in English one when the tables lack it.
std::string Text(int id) {
  RegisterStudyParamTexts();
  RegisterIndicatorTexts();
  return LoadResString(id);
}

// Series of these two kinds get no bands: Compute stops after clearing the values and AddBar
// returns at once.
bool IsTickKind(const CPriceSeries& series) {
  const int kind = series.GetPeriod().GetKind();
  return kind == 17 || kind == 18;
}

}  // namespace

CStudyENV::CStudyENV() {
  m_lineCount = 2;
  m_type = 583;
  m_percent = 3.0;
  SetPrice(3);
  LoadDefaultStyles();
}

CStudyENV::CStudyENV(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, double percent,
                     int32_t method, int32_t price)
    : CStudySMA(chart, series, seriesIndex, period, period, period, ParamWords{method, price}, kLineMaskGroup) {
  m_lineCount = 2;
  // Must equal this class's row in the factory's type table, which is searched by this number when
  // a study is made, loaded or copied.
  m_type = 583;
  m_percent = percent;
  SetPrice(price);
  LoadDefaultStyles();
}

void CStudyENV::SetPrice(int32_t price) {
  SetPriceField(price);
  // Copied from the field after the setter has run, so both hold the same price choice.
  m_param2 = m_priceField;
}

std::string CStudyENV::GetTitle() const {
  const int32_t method = m_param1;
  // Any method other than simple or weighted takes the third text, just as Step and Value treat it
  // as exponential.
  const int textId = kMethodTextIds[method == kSimple ? 0 : method == kWeighted ? 1 : 2];
  char params[400];
  std::snprintf(params, sizeof params, "(%s, %d, %.1f)", Text(textId).c_str(), m_periods[0], m_percent);
  return Text(kNameId) + params;
}

// ---- computation ----

CStudyENV::Average CStudyENV::Step(const Average& before, double p, bool drops, double dropped, bool first) const {
  Average a = before;
  const double n = m_periods[0];
  switch (m_param1) {
    case kWeighted:
      // Sliding drops one of each price's weight and gives the new price n.
      a.weighted = drops ? before.weighted - before.sum + n * p : before.weighted + (before.length + 1) * p;
      [[fallthrough]];
    case kSimple:
      // The weighted case needs this plain sum too, since its next slide subtracts it. With n = 3
      // and prices 1, 2, 3 the weighted sum is 14 and the sum 6; a new price 4 gives 14 - 6 + 12 =
      // 20, which is 1*2 + 2*3 + 3*4.
      a.sum = before.sum + p;
      if (drops) a.sum -= dropped;
      a.length = drops ? before.length : before.length + 1;
      break;
    // The first bar seeds the average with its own price, as there is no earlier average to move
    // from.
    default: a.ema = first ? p : before.ema + (p - before.ema) * (2.0 / (n + 1.0)); break;
  }
  return a;
}

double CStudyENV::Value(const Average& a) const {
  switch (m_param1) {
    // Divides by the period, not the length, so it holds only once the window is full; callers ask
    // for no value before bar n - 1.
    case kSimple: return a.sum / m_periods[0];
    case kWeighted: return a.weighted / (a.length * (a.length + 1.0) / 2.0);
    default: return a.ema;
  }
}

void CStudyENV::Append(int32_t position, double average) {
  m_values[0].push_back({position, average * (1 + m_percent * 0.01)});
  m_values[1].push_back({position, average * (1 - m_percent * 0.01)});
}

void CStudyENV::Compute(const CPriceBar* next) {
  ClearValues();
  const int32_t n = m_periods[0];
  if (!m_pSeries || n < 1 || n > kMaxPeriod || IsTickKind(*m_pSeries)) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  const double* prices = StudyPrices(*m_pSeries, next, m_priceField, m_priceScratch).data();
  // The bands have a point from bar n - 1 on.
  double* upper = nullptr;
  double* lower = nullptr;
  // With fewer than n bars both pointers stay null, and the loop below never reaches the writes.
  // With n = 25 and 30 bars there are 6 points, for bars 24 to 29.
  if (count >= n) {
    upper = m_values[0].Run(n - 1, static_cast<size_t>(count - n + 1));
    lower = m_values[1].Run(n - 1, static_cast<size_t>(count - n + 1));
  }
  const double up = 1 + m_percent * 0.01;
  const double down = 1 - m_percent * 0.01;
  Average last;
  Average before;
  for (int32_t i = 0; i < count; ++i) {
    const double p = prices[i];
    const bool drops = i >= n;
    before = last;
    last = Step(before, p, drops, drops ? prices[i - n] : 0.0, i == 0);
    if (drops && RestartsWindowSum(i)) {
      // The window's sums afresh, so rounding cannot build up.
      last.sum = WindowSum(prices, i + 1 - n, i + 1);
      last.weighted = 0.0;
      for (int32_t j = 0; j < n; ++j) last.weighted += (j + 1) * prices[i + 1 - n + j];
    }
    if (i < n - 1) continue;
    const double average = Value(last);
    upper[i - n + 1] = average * up;
    lower[i - n + 1] = average * down;
  }
  m_last = last;
  // Kept so that UpdateLastBar can redo the newest bar without undoing its old price.
  m_before = before;
  // The newest n + 1 prices: the window and the price it dropped last.
  const int32_t kept = n + 1;
  m_window.assign(prices + std::max(0, count - kept), prices + count);
}

void CStudyENV::SetStudyData() { Compute(nullptr); }

void CStudyENV::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries || IsTickKind(*m_pSeries)) return;
  const int32_t n = m_periods[0];
  if (m_values[0].empty() || m_window.empty()) {
    // Computed again with the new bar, as the next full computation will.
    Compute(&bar);
    // Alerts are checked only once there is a point to check.
    if (!m_values[0].empty()) CheckMinder();
    return;
  }
  const double p = GetPrice(bar);
  const bool drops = position >= n;
  const size_t size = m_window.size();
  // The new price is not in the window yet, so the price leaving is n places from the end. With n
  // = 3 and bars 1 to 4 held, adding bar 5 drops index 4 - 3 = 1, which is bar 2.
  const double dropped = drops && size >= static_cast<size_t>(n) ? m_window[size - static_cast<size_t>(n)] : 0.0;
  m_before = m_last;
  m_last = Step(m_before, p, drops, dropped, position == 0);
  m_window.push_back(p);
  if (m_window.size() > static_cast<size_t>(n) + 1) m_window.erase(m_window.begin());
  Append(position, Value(m_last));
  CheckMinder();
}

void CStudyENV::UpdateLastBar() {
  if (m_window.empty() || m_values[0].empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const int32_t n = m_periods[0];
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  const double p = GetPrice(*m_pSeries->GetLastBar());
  m_window.back() = p;
  const bool drops = newest >= n;
  const size_t size = m_window.size();
  const double dropped = drops && size > static_cast<size_t>(n) ? m_window[size - 1 - static_cast<size_t>(n)] : 0.0;
  // Starts from the state before the newest bar, so repeated changes to that bar replace each
  // other instead of adding up.
  m_last = Step(m_before, p, drops, dropped, newest == 0);
  const double average = Value(m_last);
  m_values[0].back().value = average * (1 + m_percent * 0.01);
  m_values[1].back().value = average * (1 - m_percent * 0.01);
}

// ---- legend ----

void CStudyENV::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  // At least one entry, so the title always has a place; the second line's name stays empty.
  std::vector<std::string> names(std::max<size_t>(m_lineCount, 1));
  names[0] = GetTitle();
  DrawNamedLinesLegend(
      *this, dc, bar, useBar, x, y, names.data(), m_lineCount,
      [](double value) {
        // Large enough for the widest double printed without decimals.
        char number[400];
        std::snprintf(number, sizeof number, "  %.*f", LegendPlaces(value, 5), value);
        return std::string(number);
      },
      m_displacement);
}

// ---- parameters ----

std::unique_ptr<CStudyParamData> CStudyENV::CreateParamData() {
  auto page = std::make_unique<CStdBOLLParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_percent, &m_sheetShift, &m_sheetMethod, &m_sheetPrice);
  return page;
}

bool CStudyENV::Properties() {
  // The page edits copies of the method and price, so they are loaded before the sheet runs and
  // written back after it, whatever it returns.
  m_sheetMethod = static_cast<int16_t>(m_param1);
  m_sheetPrice = m_priceField;
  const bool ok = CStudy::Properties();
  // The period fills periods 1-3 as the constructor puts it.
  m_periods[1] = m_periods[2] = m_periods[0];
  m_param1 = m_sheetMethod;
  SetPrice(m_sheetPrice);
  return ok;
}

// The page's Defaults button changes nothing for this study.
void CStudyENV::FillDefaultParams(CStudyParamData& /*page*/) {}

// ---- archive ----

void CStudyENV::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  SerializeMA(ar);
  if (ar.IsStoring()) {
    ar.WriteDouble(m_percent);
    ar.WriteInt(m_priceField);
    return;
  }
  m_percent = ar.ReadDouble();
  // Reads must follow the order of the writes above; SetPrice also brings the second parameter
  // word into line.
  SetPrice(ar.ReadInt());
}
