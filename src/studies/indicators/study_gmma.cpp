/*
 * Keeps twelve exponential averages of one price, one entry of m_values for each period. A full
 * pass fills the lines and records in m_lineBefore the value each had before its newest point.
 * From then on an added bar extends each line by one step, and a changed newest bar redoes that
 * step from m_lineBefore. Periods read from an archive pass through the clamp in SetPeriods, while
 * the chart-bound constructor stores them as given.
 */
#include "studies/indicators/study_gmma.h"

#include <algorithm>
#include <cstdio>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_ma.h"
#include "studies/framework/study_params.h"
#include "studies/indicators/study_common.h"

namespace {

constexpr int16_t kGmmaType = 565;
constexpr int32_t kPriceClose = 3;

// Lines 0-5 draw with style record 0, lines 6-11 with record 1.
int GroupOf(int line) { return line < CStudyGMMA::kGroup ? 0 : 1; }

}  // namespace

CStudyGMMA::CStudyGMMA() { Init(); }

CStudyGMMA::CStudyGMMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, const Periods& shortPeriods,
                       const Periods& longPeriods)
    : CStudyEMA(chart, series, seriesIndex, shortPeriods[0], 7) {
  m_shortPeriods = shortPeriods;
  m_longPeriods = longPeriods;
  Init();
}

void CStudyGMMA::Init() {
  m_type = kGmmaType;
  m_lineCount = kLines;
  LoadDefaultStyles();
}

void CStudyGMMA::SetPeriods(const Periods& shortPeriods, const Periods& longPeriods) {
  for (int k = 0; k < kGroup; ++k) {
    m_shortPeriods[static_cast<size_t>(k)] =
        static_cast<uint16_t>(std::clamp<int32_t>(shortPeriods[static_cast<size_t>(k)], kPeriodLow, kPeriodHigh));
    m_longPeriods[static_cast<size_t>(k)] =
        static_cast<uint16_t>(std::clamp<int32_t>(longPeriods[static_cast<size_t>(k)], kPeriodLow, kPeriodHigh));
  }
}

uint16_t CStudyGMMA::LinePeriod(int line) const {
  if (line < 0 || line >= kLines) return 0;
  return line < kGroup ? m_shortPeriods[static_cast<size_t>(line)] : m_longPeriods[static_cast<size_t>(line - kGroup)];
}

// Searches both groups in full, since nothing sorts the periods or keeps the short ones below the
// long ones.
uint16_t CStudyGMMA::LongestPeriod() const {
  return std::max(*std::max_element(m_shortPeriods.begin(), m_shortPeriods.end()),
                  *std::max_element(m_longPeriods.begin(), m_longPeriods.end()));
}

// ---- computation ----

void CStudyGMMA::Compute(const CPriceBar* next) {
  ClearValues();
  if (!m_pSeries) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  // All lines wait for the longest period: with the defaults, 59 bars leave even the 3-period line
  // empty and the 60th fills all twelve.
  const uint16_t longest = LongestPeriod();
  // A period of 0 only comes from a damaged file: nothing is drawn then.
  if (count == 0 || count < longest || *std::min_element(m_shortPeriods.begin(), m_shortPeriods.end()) == 0 ||
      *std::min_element(m_longPeriods.begin(), m_longPeriods.end()) == 0)
    return;
  ApplyTickPriceRule();
  const double* prices = StudyPrices(*m_pSeries, next, m_priceField, m_priceScratch).data();
  // Each line is the exponential average the EMA study computes on its line
  // 0, from the longest line down; period 1 serves as the working period.
  for (int k = kLines - 1; k >= 0; --k) {
    const uint16_t period = LinePeriod(k);
    m_periods[0] = period;
    m_lineBefore[static_cast<size_t>(k)] =
        CStudyEMA::ComputeLine(prices, count, period, m_values[static_cast<size_t>(k)]);
  }
}

void CStudyGMMA::SetStudyData() { Compute(nullptr); }

void CStudyGMMA::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries) return;
  // Until the series is longer than the longest period the lines may still
  // be empty: compute them whole, with the new bar.
  if (LongestPeriod() >= m_pSeries->GetBarCount()) {
    // Equality comes here too: with a longest period of 60, a bar added to 60 held bars still
    // recomputes everything, and single steps begin with a bar added to 61.
    Compute(&bar);
    CheckMinder();
    return;
  }
  ApplyTickPriceRule();
  const double price = GetPrice(bar);
  for (int k = 0; k < kLines; ++k) {
    CStudyValueArray& line = m_values[static_cast<size_t>(k)];
    if (line.empty()) continue;
    const double last = line.back().value;
    // Saved before the push so that UpdateLastBar can redo this step; otherwise a changed bar
    // would be averaged on top of its own earlier value.
    m_lineBefore[static_cast<size_t>(k)] = last;
    line.push_back({position, EmaStep(last, price, Alpha(LinePeriod(k)))});
  }
  CheckMinder();
}

// Restarts from m_lineBefore and leaves it alone, so repeated changes to the newest bar end at the
// same value as a single step with its final price.
void CStudyGMMA::UpdateLastBar() {
  if (!m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const double price = GetPrice(*m_pSeries->GetLastBar());
  for (int k = 0; k < kLines; ++k) {
    CStudyValueArray& line = m_values[static_cast<size_t>(k)];
    if (line.empty()) continue;
    line.back().value = EmaStep(m_lineBefore[static_cast<size_t>(k)], price, Alpha(LinePeriod(k)));
  }
}

// ---- legend ----

void CStudyGMMA::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  const std::string title = GetTitle();
  dc.SetTextColor(GetLineColor(0));
  dc.TextOut(x, y, title);
  x += dc.GetTextExtent(title).cx;
  for (int k = 0; k < kLines; ++k) {
    const int group = GroupOf(k);
    if (GetLineType(group) == 5) continue;
    const CStudyValueArray& line = GetValues(k);
    double value = 0.0;
    if (useBar) {
      value = GetValueAt(k, bar);
    } else if (!line.empty()) {
      // Without a chosen bar the newest point is read, moved back by a positive displacement: 100
      // points and a displacement of 3 read index 96. A displacement that is negative, or not less
      // than the number of points, reads the last one.
      const int32_t d = m_displacement;
      const bool shifted = d > 0 && static_cast<size_t>(d) < line.size();
      value = line[line.size() - 1 - (shifted ? static_cast<size_t>(d) : 0)].value;
    }
    value *= 1.0 + ((m_multiplier - 1.0) * 100.0) * 0.01;
    if (m_pSeries) m_pSeries->SnapToTick(value);
    // Large enough for the widest double printed without decimals.
    char text[400];
    std::snprintf(text, sizeof text, "(%d) %.*f  ", LinePeriod(k), LegendDecimals(value, 5), value);
    dc.SetTextColor(GetLineColor(group));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "     ");
}

// ---- parameters, styles, archive ----

std::unique_ptr<CStudyParamData> CStudyGMMA::CreateParamData() {
  auto page = std::make_unique<CStdGMMAParaData>(this, GetNameId(), false);
  page->SetPeriods(m_shortPeriods.data(), m_longPeriods.data());
  page->SetParameters(&m_sheetShift, &m_sheetPercent, &m_sheetPrice);
  return page;
}

bool CStudyGMMA::Properties() {
  // Filled before the base call because CreateParamData hands the addresses of these members to
  // the page. A multiplier of 1.05 is edited as 5 percent, and a negative price choice ends as the
  // close.
  m_sheetShift = m_displacement;
  m_sheetPercent = (m_multiplier - 1.0) * 100.0;
  m_sheetPrice = m_priceField;
  const bool ok = CStudy::Properties();
  if (ok) {
    SetDisplacement(m_sheetShift, m_sheetPercent);
    SetPriceField(m_sheetPrice < 0 ? kPriceClose : m_sheetPrice);
  }
  return ok;
}

void CStudyGMMA::FillDefaultParams(CStudyParamData& page) {
  // A page of this study's own kind takes the defaults itself and the study stays unchanged; for
  // another page the study's periods are set directly.
  if (auto* gmma = dynamic_cast<CStdGMMAParaData*>(&page)) {
    for (size_t k = 0; k < kGroup; ++k) {
      gmma->m_shortPeriods[k] = kDefaultShort[k];
      gmma->m_longPeriods[k] = kDefaultLong[k];
    }
    gmma->m_percent = 0.0;
    gmma->m_shift = 0;
    gmma->m_price = kPriceClose;
    return;
  }
  SetPeriods(kDefaultShort, kDefaultLong);
}

void CStudyGMMA::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    for (size_t k = 0; k < kGroup; ++k) {
      ar.WriteWord(m_shortPeriods[k]);
      ar.WriteWord(m_longPeriods[k]);
    }
    return;
  }
  // The periods wait in locals, read in the same interleaved order as written, until all twelve
  // are in; SetPeriods then turns a stored 0 into 1 and 5000 into 2000.
  Periods shortPeriods{};
  Periods longPeriods{};
  for (size_t k = 0; k < kGroup; ++k) {
    shortPeriods[k] = ar.ReadWord();
    longPeriods[k] = ar.ReadWord();
  }
  SetPeriods(shortPeriods, longPeriods);
  m_periods[0] = m_shortPeriods[0];
}
