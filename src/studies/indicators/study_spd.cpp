#include "studies/indicators/study_spd.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_sma.h"

namespace {

// The section that carries the period; blocks written without it keep the
// constructor's period.
const CGuid& PeriodTag() {
  static const CGuid tag =
      CGuid::FromFields(0xB2C6A44F, 0xCDBB, 0x4950, {0xA8, 0x3E, 0xE2, 0xEC, 0xBA, 0xE6, 0x99, 0x74});
  return tag;
}

std::string LegendNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "  %.*f", LegendPlaces(value, 6), value);
  return text;
}

}  // namespace

CStudySPD::CStudySPD() { Init(); }

CStudySPD::CStudySPD(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudy(chart, series, seriesIndex) {
  SetPeriod(period);
  Init();
}

void CStudySPD::Init() {
  m_lineCount = 2;
  m_type = 563;
  m_sum = 0.0;
  m_sumBase = 0.0;
  LoadDefaultStyles();
}

void CStudySPD::SetPeriod(uint16_t period) {
  m_period = static_cast<uint16_t>(std::clamp<int32_t>(period, kPeriodLow, kPeriodHigh));
}

const CPriceSeries* CStudySPD::GetLeg() const {
  const IChartStudyView* view = GetView();
  const CPriceSeries* leg = view ? view->GetSeries(1) : nullptr;
  return leg && leg->GetBarCount() > 0 ? leg : nullptr;
}

// ---- computation ----

void CStudySPD::SetStudyData() {
  // A computation that cannot run leaves no line of an earlier symbol.
  ClearValues();
  m_sum = 0.0;
  m_sumBase = 0.0;
  const CPriceSeries* leg = GetLeg();
  if (!m_pSeries || !leg) return;
  // A bar without a partner in series 1 has no spread.
  const int32_t count = std::min(m_pSeries->GetBarCount(), leg->GetBarCount());
  if (count <= 0) return;
  const double* own = m_pSeries->GetColumn(kColumnClose).data();
  const double* other = leg->GetColumn(kColumnClose).data();
  double* s = m_values[0].Run(0, static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) s[k] = own[k] - other[k];

  const int32_t n = m_period;
  if (n <= 0 || count < n) return;
  double sum = 0.0;
  for (int32_t i = 0; i < n - 1; ++i) sum += s[i];
  double base = sum;
  sum = base + s[n - 1];
  double* average = m_values[1].Run(n - 1, static_cast<size_t>(count - n + 1));
  average[0] = sum / n;
  for (int32_t i = n; i < count; ++i) {
    base = sum - s[i - n];
    sum = base + s[i];
    average[i - n + 1] = sum / n;
  }
  m_sum = sum;
  m_sumBase = base;
}

void CStudySPD::AppendSpread(int32_t bar, double spread) {
  CStudyValueArray& line = m_values[0];
  line.push_back({bar, spread});
  const size_t n = m_period;
  if (n == 0 || line.size() < n) return;
  CStudyValueArray& average = m_values[1];
  if (average.empty()) {
    // The first average: the plain sum of the first n spreads.
    double sum = 0.0;
    for (size_t i = line.size() - n; i + 1 < line.size(); ++i) sum += line[i].value;
    m_sumBase = sum;
  } else {
    m_sumBase = m_sum - line[line.size() - 1 - n].value;
  }
  m_sum = m_sumBase + spread;
  average.push_back({bar, m_sum / static_cast<double>(n)});
}

// A new bar pairs with the bar of series 1 at its own position (as the
// full computation pairs them); without that bar it has no spread.
void CStudySPD::AddBar(const CPriceBar& bar, int32_t position) {
  const CPriceSeries* leg = GetLeg();
  if (!m_pSeries || !leg) {
    ClearValues();
    return;
  }
  const int32_t held = m_pSeries->GetBarCount();
  // Series 1 changed since the last computation.
  if (m_values[0].size() != static_cast<size_t>(std::max(0, std::min(held, leg->GetBarCount())))) SetStudyData();
  if (position != held || position >= leg->GetBarCount()) return;
  AppendSpread(position, bar.GetClose() - leg->PeekBar(position)->GetClose());
  CheckMinder();
}

void CStudySPD::UpdateLastBar() {
  CStudyValueArray& line = m_values[0];
  const CPriceSeries* leg = GetLeg();
  if (line.empty() || !m_pSeries || m_pSeries->GetBarCount() == 0 || !leg) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  if (line.back().bar != newest || newest >= leg->GetBarCount()) return;
  const double spread = m_pSeries->GetLastBar()->GetClose() - leg->PeekBar(newest)->GetClose();
  line.back().value = spread;
  CStudyValueArray& average = m_values[1];
  if (average.empty() || average.back().bar != newest) return;
  m_sum = m_sumBase + spread;
  average.back().value = m_sum / m_period;
}

// ---- legend ----

void CStudySPD::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  const std::string names[2] = {GetTitle(), "MA(" + std::to_string(m_period) + ")"};
  DrawNamedLinesLegend(*this, dc, bar, useBar, x, y, names, 2, &LegendNumber);
}

// ---- parameters, styles, archive ----

std::unique_ptr<CStudyParamData> CStudySPD::CreateParamData() {
  auto page = std::make_unique<CStdRSIParaData>(this, GetNameId(), false);
  page->SetParameters(&m_period2, &m_period);
  return page;
}

void CStudySPD::FillDefaultParams(CStudyParamData& page) {
  if (auto* rsi = dynamic_cast<CStdRSIParaData*>(&page)) {
    rsi->m_maPeriod = kDefaultPeriod;
    return;
  }
  m_period = kDefaultPeriod;
}

void CStudySPD::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteGuid(PeriodTag());
    ar.WriteWord(m_period);
    return;
  }
  // A period from the file is held within what the page admits.
  if (ar.ReadGuidTag(PeriodTag())) SetPeriod(ar.ReadWord());
}
