/*
 * Draws two momentum strength indexes: smoothed price momentum over the equally smoothed size of
 * that momentum, times 100. In both classes prices are gathered into m_prices, turned into
 * momentum and its absolute values, smoothed twice each, and divided by StrengthLine; the second
 * class adds a running mean as another line. SetStudyData and a first successful AddBar go through
 * Compute, which refills m_prices; later live bars append or replace one price and run Lines again
 * over the whole history. An empty m_prices marks that no computation has had enough bars yet, so
 * UpdateLastBar does nothing until one has.
 */
#include "studies/indicators/study_tsi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_flow_common.h"
#include "studies/indicators/study_sma.h"

namespace {

constexpr int16_t kTsiType = 577;
constexpr int16_t kTsi2Type = 581;
constexpr int32_t kPriceClose = 3;
// The guard is compared with the smoothed absolute momentum itself, so it is in price units for
// differences and in percent for percentage momentum.
constexpr double kNoStrength = 0.00001;

// The prices of `field` over the series and, when given, `next`, into
// `prices`, which keeps its storage between computations.
void ReadTsiPrices(const CPriceSeries& series, const CPriceBar* next, int32_t field, std::vector<double>& prices) {
  const std::span<const double> held = series.GetColumn(PriceFieldColumn(field));
  // Room for the extra bar is taken before the copy, so the push_back below does not move the
  // array.
  prices.reserve(held.size() + (next ? 1 : 0));
  prices.assign(held.begin(), held.end());
  if (next) prices.push_back(next->GetPrice(field));
}

void Absolute(const std::vector<double>& in, std::vector<double>& out) {
  out.resize(in.size());
  for (size_t i = 0; i < in.size(); ++i) out[i] = std::fabs(in[i]);
}

// 100 * top / bottom at the bars of the newest values, aligned to the last
// of `prices` bars; a point only where the bottom is above the guard.
void StrengthLine(const std::vector<double>& top, const std::vector<double>& bottom, size_t prices,
                  CStudyValueArray& line) {
  // Every smoothing stage loses values at the old end only, so the newest value belongs to the
  // newest bar. With 100 prices and periods 10 and 5 there are 99 differences, then 90 and 86
  // averages, and the first point is at bar 100 - 86 = 14.
  const size_t count = std::min(top.size(), bottom.size());
  if (count == 0 || count > prices) return;
  const int32_t first = static_cast<int32_t>(prices - count);
  CStudyLineWriter out(line, first, count);
  // A skipped bar leaves a gap, and later points keep their own bar numbers. The bottom averages
  // the absolute values of what the top averages, with the same weights, so the result stays
  // within -100 to 100 apart from rounding.
  for (size_t k = 0; k < count; ++k)
    if (bottom[k] > kNoStrength) out.Put(first + static_cast<int32_t>(k), 100 * top[k] / bottom[k]);
  out.Done();
}

}  // namespace

// ---- TSI ----

double CStudyTSI::GetInputPrice(const CPriceBar& bar, int32_t field) { return bar.GetPrice(field); }

CStudyTSI::CStudyTSI() { Init(); }

CStudyTSI::CStudyTSI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n, uint16_t m)
    : CStudy(chart, series, seriesIndex) {
  SetPeriods(n, m);
  Init();
}

void CStudyTSI::Init() {
  m_lineCount = 1;
  m_type = kTsiType;
  LoadDefaultStyles();
}

// Periods outside the range, such as ones read from an archive, move to the nearest bound instead
// of being refused.
void CStudyTSI::SetPeriods(uint16_t n, uint16_t m) {
  m_n = static_cast<uint16_t>(std::clamp<int32_t>(n, kPeriodLow, kPeriodHigh));
  m_m = static_cast<uint16_t>(std::clamp<int32_t>(m, kPeriodLow, kPeriodHigh));
}

void CStudyTSI::CalcDifferences(const std::vector<double>& prices, std::vector<double>& out) {
  out.clear();
  if (prices.size() < 2) return;
  out.resize(prices.size() - 1);
  for (size_t i = 1; i < prices.size(); ++i) out[i - 1] = prices[i] - prices[i - 1];
}

// The average starts from the first input, and values are given out only once k inputs have gone
// in. For k = 3 and inputs 1, 2, 3, 4 the factor is 0.5, the average runs 1, 1.5, 2.25, 3.125, and
// only the last two come out. The loop starts at the second input, so k = 1 also drops the first
// one.
void CStudyTSI::SmoothEma(const std::vector<double>& in, std::vector<double>& out, int32_t k) {
  out.clear();
  if (k < 1 || in.size() < static_cast<size_t>(k)) return;
  const double x = 2.0 / (k + 1);
  double a = in[0];
  out.reserve(in.size());
  for (size_t i = 1; i < in.size(); ++i) {
    a = x * in[i] + (1 - x) * a;
    if (i + 1 >= static_cast<size_t>(k)) out.push_back(a);
  }
}

// Momentum and its absolute values must pass through the same periods in the same order:
// StrengthLine pairs them by index, which holds only while both have equal length.
void CStudyTSI::Lines() {
  CStudyValueArray& line = m_values[0];
  line.clear();
  // Scratch arrays kept between computations: live steps reuse them.
  auto& [momentum, absolute, e1, e2, a1, a2] = m_work;
  CalcDifferences(m_prices, momentum);
  Absolute(momentum, absolute);
  SmoothEma(momentum, e1, m_n);
  SmoothEma(e1, e2, m_m);
  SmoothEma(absolute, a1, m_n);
  SmoothEma(a1, a2, m_m);
  StrengthLine(e2, a2, m_prices.size(), line);
}

void CStudyTSI::Compute(const CPriceBar* next) {
  ClearValues();
  m_prices.clear();
  if (!m_pSeries || m_n == 0 || m_m == 0) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  // This is a coarser test than the line needs. With periods 10 and 5, ten prices pass and are
  // kept, but the first point needs fifteen; until then Lines runs and leaves the line empty.
  if (count < m_n || count < m_m || count == 0) return;
  ReadTsiPrices(*m_pSeries, next, m_priceField, m_prices);
  Lines();
}

void CStudyTSI::SetStudyData() { Compute(nullptr); }

// The position goes unused because points are numbered from the size of m_prices, which must
// therefore hold exactly one price per bar of the series.
void CStudyTSI::AddBar(const CPriceBar& bar, int32_t) {
  if (!m_pSeries || m_n == 0 || m_m == 0) return;
  // Too few bars at the last computation: the prices start with this bar.
  if (m_prices.empty()) {
    Compute(&bar);
  } else {
    m_prices.push_back(GetInputPrice(bar, m_priceField));
    Lines();
  }
  CheckMinder();
}

// Can run repeatedly for the same bar: the last price is replaced and everything derived from it
// is computed afresh, so no earlier tick leaves a trace.
void CStudyTSI::UpdateLastBar() {
  if (!m_pSeries || m_prices.empty() || m_pSeries->GetBarCount() == 0) return;
  m_prices.back() = GetInputPrice(*m_pSeries->GetLastBar(), m_priceField);
  Lines();
}

std::unique_ptr<CStudyParamData> CStudyTSI::CreateParamData() {
  auto page = std::make_unique<CStdVHFParaData>(this, GetNameId(), false);
  // The page receives addresses of the study's own members, the price between the two periods. The
  // price is m_sheetPrice, while the computation reads m_priceField.
  page->SetParameters(&m_n, &m_sheetPrice, &m_m);
  return page;
}

bool CStudyTSI::Properties() { return PropertiesWithPrice(*this, m_sheetPrice); }

// Given its own kind of page, this fills only the page's fields and leaves the study as it is;
// with another kind the defaults go into the study itself.
void CStudyTSI::FillDefaultParams(CStudyParamData& page) {
  if (auto* vhf = dynamic_cast<CStdVHFParaData*>(&page)) {
    vhf->m_period = 10;
    vhf->m_smooth = 5;
    vhf->m_price = kPriceClose;
    return;
  }
  SetPeriods(10, 5);
  SetPriceField(kPriceClose);
}

void CStudyTSI::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteWord(m_n);
    ar.WriteWord(m_m);
    return;
  }
  // The words must be read in the order they are written, so each goes into a local first: the
  // evaluation order of call arguments is not fixed.
  const uint16_t n = ar.ReadWord();
  const uint16_t m = ar.ReadWord();
  SetPeriods(n, m);
}

// ---- TSI2 ----

double CStudyTSI2::GetInputPrice(const CPriceBar& bar, int32_t field) { return bar.GetPrice(field); }

CStudyTSI2::CStudyTSI2() { Init(); }

CStudyTSI2::CStudyTSI2(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t r, uint16_t s1, uint16_t s2)
    : CStudy(chart, series, seriesIndex) {
  SetPeriods(r, s1, s2);
  Init();
}

// Starts with differences and simple averages, whereas FillDefaultParams offers percentages and
// exponential averages.
void CStudyTSI2::Init() {
  m_lineCount = 2;
  m_type = kTsi2Type;
  m_momentumMethod = kMomentumDifference;
  m_averageMethod = kAverageSimple;
  LoadDefaultStyles();
}

void CStudyTSI2::SetPeriods(uint16_t r, uint16_t s1, uint16_t s2) {
  m_r = static_cast<uint16_t>(std::clamp<int32_t>(r, kPeriodLow, kPeriodHigh));
  m_s1 = static_cast<uint16_t>(std::clamp<int32_t>(s1, kPeriodLow, kPeriodHigh));
  m_s2 = static_cast<uint16_t>(std::clamp<int32_t>(s2, kPeriodLow, kPeriodHigh));
}

// The index counts from 1, in the order of the SetPeriods arguments; any other index gives 10.
uint16_t CStudyTSI2::GetPeriod(int index) const {
  switch (index) {
    case 1: return m_r;
    case 2: return m_s1;
    case 3: return m_s2;
    default: return 10;
  }
}

// Compares each price with the one r bars before, so the first r prices yield nothing and exactly
// r prices give an empty result. A move from 50 to 55 gives 5 as a difference and 10 as a
// percentage. An unknown method also leaves the output empty, and so the lines.
void CStudyTSI2::CalcMomentum(const std::vector<double>& prices, std::vector<double>& out, int32_t r, int32_t method) {
  out.clear();
  if (r <= 0 || prices.size() < static_cast<size_t>(r)) return;
  if (method != kMomentumDifference && method != kMomentumPercent) return;
  out.reserve(prices.size() - static_cast<size_t>(r));
  for (size_t i = static_cast<size_t>(r); i < prices.size(); ++i) {
    const double base = prices[i - static_cast<size_t>(r)];
    const double change = prices[i] - base;
    if (method == kMomentumDifference)
      out.push_back(change);
    else
      // A base price of 0 has no percentage: taken as no change.
      out.push_back(base != 0.0 ? change / base * 100 : 0.0);
  }
}

// Gives in.size() - k + 1 simple means, the last one for the newest input: 1, 2, 3, 4 with k = 2
// become 1.5, 2.5, 3.5. An unknown method gives no values.
void CStudyTSI2::SmoothAverage(const std::vector<double>& in, std::vector<double>& out, int32_t k, int32_t method) {
  out.clear();
  if (k <= 0 || in.size() < static_cast<size_t>(k)) return;
  if (method == kAverageExponential) {
    CStudyTSI::SmoothEma(in, out, k);
    return;
  }
  if (method != kAverageSimple) return;
  const size_t n = static_cast<size_t>(k);
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) sum += in[i];
  out.reserve(in.size() - n + 1);
  out.push_back(sum / k);
  for (size_t i = n; i < in.size(); ++i) {
    // The sum slides by one input in and one out, and each step can add a rounding error that
    // stays in it. Where a restart is due, the window is summed anew, the input at i included.
    sum = sum - in[i - n] + in[i];
    // The index is a hundred times a ratio of such means.
    if (RestartsDifferenceSum(static_cast<int32_t>(i), k))
      sum = WindowSum(in.data(), static_cast<int32_t>(i + 1 - n), static_cast<int32_t>(i + 1));
    out.push_back(sum / k);
  }
}

void CStudyTSI2::Lines() {
  CStudyValueArray& index = m_values[0];
  CStudyValueArray& mean = m_values[1];
  index.clear();
  mean.clear();
  auto& [d, absolute, s1, s2, b1, b2] = m_work;
  CalcMomentum(m_prices, d, m_r, m_momentumMethod);
  Absolute(d, absolute);
  SmoothAverage(d, s1, m_s1, m_averageMethod);
  SmoothAverage(s1, s2, m_s2, m_averageMethod);
  SmoothAverage(absolute, b1, m_s1, m_averageMethod);
  SmoothAverage(b1, b2, m_s2, m_averageMethod);
  StrengthLine(s2, b2, m_prices.size(), index);
  // The second line is the mean of all index points so far, not of a moving window: points 10, 20,
  // 60 give 10, 15, 30. Bars that StrengthLine skipped do not count in the divisor.
  double sum = 0.0;
  const double* in = index.ValueData();
  double* out = mean.RunAlong(index, 0);
  for (size_t j = 0; j < index.size(); ++j) {
    sum += in[j];
    out[j] = sum / static_cast<double>(j + 1);
  }
}

void CStudyTSI2::Compute(const CPriceBar* next) {
  ClearValues();
  m_prices.clear();
  if (!m_pSeries || m_r == 0 || m_s1 == 0 || m_s2 == 0) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  // Passing this does not yet promise a point: with periods 3, 5 and 21 it takes 21 prices, while
  // the first index point needs 28.
  if (count == 0 || count < m_r || count < m_s1 || count < m_s2) return;
  ReadTsiPrices(*m_pSeries, next, m_priceField, m_prices);
  Lines();
}

void CStudyTSI2::SetStudyData() { Compute(nullptr); }

void CStudyTSI2::AddBar(const CPriceBar& bar, int32_t) {
  if (!m_pSeries || m_r == 0 || m_s1 == 0 || m_s2 == 0) return;
  if (m_prices.empty()) {
    Compute(&bar);
  } else {
    m_prices.push_back(GetInputPrice(bar, m_priceField));
    Lines();
  }
  CheckMinder();
}

void CStudyTSI2::UpdateLastBar() {
  if (!m_pSeries || m_prices.empty() || m_pSeries->GetBarCount() == 0) return;
  m_prices.back() = GetInputPrice(*m_pSeries->GetLastBar(), m_priceField);
  Lines();
}

// Labels each shown line with its own name in place of the study's title and moves x past the
// text, so the caller can go on from there. Without a chosen bar the newest value is picked with
// the displacement taken into account.
void CStudyTSI2::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  dc.Save();
  static const char* const kNames[] = {"TSI2", "AVG"};
  for (int k = 0; k < 2; ++k) {
    if (GetLineType(k) == 5) continue;
    const CStudyValueArray& line = GetValues(k);
    double value = 0.0;
    if (useBar) {
      value = GetValueAt(k, bar);
    } else if (!line.empty()) {
      value = DisplacedNewest(line, m_displacement);
    }
    // The widest double has 309 digits before the point, so the name, sign and spaces still fit.
    char text[400];
    std::snprintf(text, sizeof text, "%s  %.*f  ", kNames[k], LegendDecimals(value, 6), value);
    dc.SetTextColor(GetLineColor(k));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "     ");
  dc.Restore();
}

std::unique_ptr<CStudyParamData> CStudyTSI2::CreateParamData() {
  auto page = std::make_unique<CStdTSI2ParaData>(this, GetNameId(), false);
  page->SetParameters(&m_r, &m_s1, &m_s2, &m_momentumMethod, &m_sheetPrice, &m_averageMethod);
  return page;
}

bool CStudyTSI2::Properties() { return PropertiesWithPrice(*this, m_sheetPrice); }

void CStudyTSI2::FillDefaultParams(CStudyParamData& page) {
  if (auto* tsi2 = dynamic_cast<CStdTSI2ParaData*>(&page)) {
    tsi2->m_rocPeriod = 3;
    tsi2->m_maPeriod = 5;
    tsi2->m_smooth = 21;
    tsi2->m_method = kMomentumPercent;
    tsi2->m_maMethod = kAverageExponential;
    tsi2->m_price = kPriceClose;
    return;
  }
  SetPeriods(3, 5, 21);
  SetMethods(kMomentumPercent, kAverageExponential);
  SetPriceField(kPriceClose);
}

void CStudyTSI2::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteWord(m_r);
    ar.WriteWord(m_s1);
    ar.WriteWord(m_s2);
    // The average method is stored before the momentum method, the reverse of the order SetMethods
    // takes them in; the reading side below has to keep to the stored order.
    ar.WriteInt(m_averageMethod);
    ar.WriteInt(m_momentumMethod);
    return;
  }
  const uint16_t r = ar.ReadWord();
  const uint16_t s1 = ar.ReadWord();
  const uint16_t s2 = ar.ReadWord();
  const int32_t average = ar.ReadInt();
  const int32_t momentum = ar.ReadInt();
  SetPeriods(r, s1, s2);
  SetMethods(momentum, average);
}
