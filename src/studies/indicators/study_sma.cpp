#include "studies/indicators/study_sma.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "studies/framework/param_ma.h"
#include "studies/framework/param_std.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_texts.h"

namespace {

constexpr int kSmaTitleId = 10557;
constexpr int kSeriesTick = 17;
constexpr int kSeriesRealTime = 18;
constexpr int kPriceClose = 3;

bool IsMovingAverageType(int type) { return (type >= 501 && type <= 503) || type == 572; }

}  // namespace

int GetMinderTypeIndex(int type, uint16_t period2) {
  if (type >= 501 && type <= 534) return type - 501;
  if (type == 535) return period2 == 6 ? 35 : period2 == 12 ? 36 : 34;
  if (type >= 536 && type <= 552) return type - 499;
  if (type == 585) return 77;
  if (type >= 553) {
    const int index = type - 505;
    return index < 80 ? index : -1;
  }
  return -1;
}

int LegendDecimals(double value, int significant) {
  int digits = 0;
  if (std::isfinite(value))
    for (double a = std::fabs(value); a >= 1.0 && digits < significant; a /= 10.0) ++digits;
  return std::max(0, significant - digits);
}

std::string SixDigitLegendNumber(double value) {
  // Large enough for the widest double printed without decimals.
  char text[400];
  std::snprintf(text, sizeof text, "  %.*f", LegendDecimals(value, 6), value);
  return text;
}

std::string TitleWithPeriod(const std::string& name, int period) { return name + "(" + std::to_string(period) + ")"; }

void DrawNamedLinesLegend(CStudy& study, CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y,
                          const std::string* names, int count, std::string (*number)(double), int32_t displacement) {
  dc.Save();
  for (int k = 0; k < count; ++k) {
    if (study.GetLineType(k) == 5) continue;
    const CStudyValueArray& line = study.GetValues(k);
    const double value = useBar ? study.GetValueAt(k, bar) : line.empty() ? 0.0 : DisplacedNewest(line, displacement);
    const std::string text = names[k] + number(value) + "  ";
    dc.SetTextColor(study.GetLineColor(k));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "     ");
  dc.Restore();
}

double DisplacedNewest(const CStudyValueArray& line, int32_t displacement) {
  const int32_t d = displacement;
  return d > 0 && static_cast<size_t>(d) < line.size() ? line[line.size() - 1 - static_cast<size_t>(d)].value
                                                       : line.back().value;
}

int LegendPlaces(double value, int significant) {
  int digits = 0;
  if (std::isfinite(value))
    for (double a = std::fabs(value); a > 1.0 && digits < significant; a /= 10.0) ++digits;
  return std::max(0, significant - digits);
}

int LegendPlacesOverPowers(double value, int significant) {
  int powers = 0;
  if (std::isfinite(value))
    for (double power = 1.0, a = std::fabs(value); a > power && powers < significant; power *= 10.0) ++powers;
  return std::max(0, significant - powers);
}

// ---- construction ----

CStudySMA::CStudySMA() {
  m_lineCount = 5;
  m_type = 501;
  m_periods = {0, 0, 0, 0, 0};
  InitMA(kLineMaskGroup);
  LoadDefaultStyles();
}

CStudySMA::CStudySMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t lineMask)
    : CStudy(chart, series, seriesIndex) {
  m_lineCount = 5;
  m_type = 501;
  m_periods = {period, period, period, 0, 0};
  InitMA(lineMask);
  LoadDefaultStyles();
}

CStudySMA::CStudySMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3,
                     uint16_t p4, uint16_t p5, uint16_t lineMask)
    : CStudy(chart, series, seriesIndex) {
  m_lineCount = 5;
  m_type = 501;
  m_periods = {p1, p2, p3, p4, p5};
  InitMA(lineMask);
  LoadDefaultStyles();
}

CStudySMA::CStudySMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3,
                     ParamWords words, uint16_t lineMask)
    : CStudy(chart, series, seriesIndex) {
  m_lineCount = 5;
  m_type = 501;
  m_periods = {p1, p2, p3, 0, 0};
  InitMA(lineMask);
  m_param1 = words.word1;
  m_param2 = words.word2;
  LoadDefaultStyles();
}

void CStudySMA::InitMA(uint16_t lineMask) {
  m_param1 = 0;
  m_param2 = 0;
  m_pendingPeriod = 0;
  m_defaultPeriod = 10;
  m_lineMask = lineMask;
}

// ---- parameters ----

uint16_t CStudySMA::GetPeriod(int index) const {
  return index >= 1 && index <= 5 ? m_periods[static_cast<size_t>(index - 1)] : 0;
}

uint16_t CStudySMA::GetPeriod2(int index) const {
  if (index == 1) return static_cast<uint16_t>(m_param1 & 0xFFFF);
  if (index == 2) return static_cast<uint16_t>(m_param2 & 0xFFFF);
  return 0;
}

void CStudySMA::SetPeriod(int index, uint16_t period) {
  if (index >= 1 && index <= 5) m_periods[static_cast<size_t>(index - 1)] = period;
}

void CStudySMA::SetParamWord(int index, int32_t value) {
  if (index == 1) m_param1 = value;
  if (index == 2) m_param2 = value;
}

int CStudySMA::GetMinderTypeIndex() const { return ::GetMinderTypeIndex(m_type, m_periods[1]); }

std::string CStudySMA::GetTitle() const {
  RegisterIndicatorTexts();
  return LoadResString(kSmaTitleId);
}

void CStudySMA::ApplyTickPriceRule() {
  if (!m_pSeries) return;
  const int kind = m_pSeries->GetPeriod().GetKind();
  if ((kind == kSeriesTick || kind == kSeriesRealTime) && m_priceField != -1 && m_priceField != kPriceClose)
    SetPriceField(kPriceClose);
}

// ---- computation ----

namespace {

// The running sum is taken afresh every kRestartBars bars, so rounding
// cannot build up over a long series; the mean is the sum times 1/n.
constexpr int32_t kRestartBars = 1024;

void FillRunningMean(CStudyValueArray& line, const double* p, int32_t count, uint16_t n) {
  double* out = line.Run(n - 1, static_cast<size_t>(count - n + 1));
  if (n == 1) {
    // The mean of one price is the price itself.
    for (int32_t i = 0; i < count; ++i) out[i] = p[i];
    return;
  }
  const double inverse = 1.0 / n;
  double sum = 0.0;
  for (int32_t i = 0; i < n - 1; ++i) sum += p[i];
  for (int32_t from = n - 1; from < count; from += kRestartBars) {
    const int32_t to = std::min(count, from + kRestartBars);
    if (from != n - 1) {
      sum = 0.0;
      for (int32_t j = from - n + 1; j < from; ++j) sum += p[j];
    }
    // The price leaving is taken from the one entering first, so the sum
    // waits on one addition a bar.
    sum += p[from];
    out[from - n + 1] = sum * inverse;
    for (int32_t i = from + 1; i < to; ++i) {
      sum += p[i] - p[i - n];
      out[i - n + 1] = sum * inverse;
    }
  }
}

double PlainMean(const double* w, size_t n) {
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) sum += w[i];
  return sum / static_cast<double>(n);
}

constexpr CStudySMA::WindowLineRule kSmaRule = {&FillRunningMean, &PlainMean};

}  // namespace

void CStudySMA::SetStudyData() { ComputeWindowLines(nullptr, m_pendingPeriod, kSmaRule); }

void CStudySMA::ComputeWindowLines(const CPriceBar* next, uint16_t& pending, const WindowLineRule& rule) {
  m_window.clear();
  pending = 0;
  const int32_t count = m_pSeries ? m_pSeries->GetBarCount() + (next ? 1 : 0) : 0;
  // The lines computed are those before the first one longer than the
  // series; their storage is rewritten in place, the others emptied.
  std::array<bool, kStudyMaxLines> computed{};
  for (int k = 0; k < 5 && m_pSeries; ++k) {
    if (!IsLineOn(k)) continue;
    const uint16_t n = m_periods[static_cast<size_t>(k)];
    // A line without a period has no average; the page never makes one.
    if (n == 0) continue;
    if (count < n) {
      pending = n;
      break;
    }
    pending = 0;
    computed[static_cast<size_t>(k)] = true;
  }
  for (size_t k = 0; k < m_values.size(); ++k)
    if (!computed[k]) m_values[k].clear();
  if (!m_pSeries) return;
  // The prices are read once, when the first line fits the series.
  std::span<const double> prices;
  size_t longest = 0;
  for (int k = 0; k < 5; ++k) {
    if (!computed[static_cast<size_t>(k)]) continue;
    const uint16_t n = m_periods[static_cast<size_t>(k)];
    if (prices.empty()) {
      ApplyTickPriceRule();
      prices = StudyPrices(*m_pSeries, next, m_priceField, m_priceScratch);
    }
    rule.fill(m_values[static_cast<size_t>(k)], prices.data(), count, n);
    longest = std::max<size_t>(longest, n);
  }
  // The window keeps the newest prices of the longest line computed.
  m_window.assign(prices.end() - static_cast<std::ptrdiff_t>(longest), prices.end());
}

void CStudySMA::AddBar(const CPriceBar& bar, int32_t position) {
  AddWindowBar(bar, position, m_pendingPeriod, kSmaRule);
}

void CStudySMA::AddWindowBar(const CPriceBar& bar, int32_t position, uint16_t& pending, const WindowLineRule& rule) {
  // A series too short for every line has no window yet: the pending line
  // is waited for all the same.
  if (pending != 0 && m_pSeries && m_pSeries->GetBarCount() + 1 >= pending) {
    // With the new bar the pending line fits: every line is rebuilt over
    // the series and the new bar, as a full computation after it would.
    ComputeWindowLines(&bar, pending, rule);
    CheckMinder();
    return;
  }
  if (m_window.empty()) return;
  m_window.push_back(GetPrice(bar));
  m_window.erase(m_window.begin());
  for (int k = 0; k < 5; ++k) {
    if (!IsLineOn(k)) continue;
    const uint16_t n = m_periods[static_cast<size_t>(k)];
    if (pending != 0 && n >= pending) break;
    if (n == 0 || n > m_window.size()) continue;
    m_values[static_cast<size_t>(k)].push_back({position, rule.mean(m_window.data() + (m_window.size() - n), n)});
  }
  CheckMinder();
}

void CStudySMA::UpdateLastBar() { UpdateWindowLines(m_pendingPeriod, kSmaRule); }

void CStudySMA::UpdateWindowLines(uint16_t pending, const WindowLineRule& rule) {
  if (m_window.empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  m_window.back() = GetPrice(*m_pSeries->GetLastBar());
  for (int k = 0; k < 5; ++k) {
    if (!IsLineOn(k)) continue;
    const uint16_t n = m_periods[static_cast<size_t>(k)];
    if (pending != 0 && n >= pending) break;
    CStudyValueArray& line = m_values[static_cast<size_t>(k)];
    if (line.empty() || n == 0 || n > m_window.size()) continue;
    line.back().value = rule.mean(m_window.data() + (m_window.size() - n), n);
  }
}

// ---- legend ----

void CStudySMA::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  if (!IsMovingAverageType(m_type)) {
    CStudy::DrawLegend(dc, bar, useBar, x, y);
    return;
  }
  const std::string title = GetTitle();
  dc.SetTextColor(GetLineColor(GetStyleIndexOfLine(0)));
  dc.TextOut(x, y, title);
  x += dc.GetTextExtent(title).cx;
  for (int k = 0; k < 5; ++k) {
    if (!IsLineOn(k) || GetLineType(k) == 5) continue;
    const CStudyValueArray& line = GetValues(k);
    double value = 0.0;
    if (useBar) {
      value = GetValueAt(k, bar);
    } else if (line.size() >= 2) {
      value = DisplacedNewest(line, m_displacement);
    }
    value *= 1.0 + ((m_multiplier - 1.0) * 100.0) * 0.01;
    if (m_pSeries) m_pSeries->SnapToTick(value);
    // Large enough for the widest double printed without decimals.
    char text[400];
    std::snprintf(text, sizeof text, "(%d) %.*f  ", m_periods[static_cast<size_t>(k)], LegendDecimals(value, 5), value);
    dc.SetTextColor(GetLineColor(k));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "     ");
}

// ---- property sheet ----

std::unique_ptr<CStudyParamData> CStudySMA::MakeSheetPage(int32_t* shift, double* percent, int32_t* price) {
  if (IsMovingAverageType(m_type)) {
    auto page = std::make_unique<CStdMAParaData>(this, GetNameId(), false);
    page->SetPeriods(&m_periods[0], &m_periods[1], &m_periods[2], &m_periods[3], &m_periods[4], &m_lineMask);
    page->SetParameters(shift, percent, price);
    return page;
  }
  auto page = std::make_unique<CStdParaData>(this, GetNameId(), false);
  if (m_type == 508) {
    // Momentum's third value is parameter word 1.
    page->SetParameters(&m_periods[0], &m_periods[1], &m_param1);
  } else {
    page->SetParameters(&m_periods[0]);
  }
  return page;
}

std::unique_ptr<CStudyParamData> CStudySMA::CreateParamData() {
  return MakeSheetPage(&m_sheetShift, &m_sheetPercent, &m_sheetPrice);
}

bool CStudySMA::Properties() {
  m_sheetShift = m_displacement;
  m_sheetPercent = (m_multiplier - 1.0) * 100.0;
  m_sheetPrice = m_priceField;
  const bool ok = CStudy::Properties();
  // Whatever closed the sheet, the study takes its shift, percentage and
  // price; the pages wrote the rest on Apply.
  SetDisplacement(m_sheetShift, m_sheetPercent);
  SetPriceField(m_sheetPrice);
  return ok;
}

void CStudySMA::FillDefaultParams(CStudyParamData& page) {
  if (m_type >= 501 && m_type <= 503) {
    if (auto* ma = dynamic_cast<CStdMAParaData*>(&page)) {
      ma->m_periods[0] = m_defaultPeriod;
      ma->m_percent = 0.0;
      ma->m_shift = 0;
      ma->m_price = kPriceClose;
      return;
    }
  }
  if (auto* generic = dynamic_cast<CStdParaData*>(&page)) {
    generic->m_period = static_cast<int16_t>(std::min<int>(m_defaultPeriod, INT16_MAX));
    return;
  }
  m_periods[0] = m_defaultPeriod;
}

// ---- default styles ----

// ---- archive ----

void CStudySMA::SerializeMA(CArchive& ar) {
  if (ar.IsStoring()) {
    // Masks 1-5 are the older single-line form: stored as line 0 alone.
    if (m_lineMask >= 1 && m_lineMask <= 5) m_lineMask = kLineMaskGroup;
    ar.WriteWord(m_periods[0]);
    ar.WriteWord(m_periods[1]);
    ar.WriteWord(m_periods[2]);
    ar.WriteInt(m_param1);
    ar.WriteInt(m_param2);
    ar.WriteWord(m_lineMask);
    ar.WriteWord(m_periods[3]);
    ar.WriteWord(m_periods[4]);
    return;
  }
  m_periods[0] = ar.ReadWord();
  m_periods[1] = ar.ReadWord();
  m_periods[2] = ar.ReadWord();
  m_param1 = ar.ReadInt();
  m_param2 = ar.ReadInt();
  const uint16_t mask = ar.ReadWord();
  if (mask >= 1 && mask <= 5) {
    // The older form names the one line shown and ends here.
    const int shown = mask - 1;
    m_lineMask = LineMaskGroup(shown);
    for (int k = 0; k < 5; ++k)
      if (k != shown) m_periods[static_cast<size_t>(k)] = 0;
    return;
  }
  m_lineMask = mask;
  m_periods[3] = ar.ReadWord();
  m_periods[4] = ar.ReadWord();
}

void CStudySMA::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  SerializeMA(ar);
}
