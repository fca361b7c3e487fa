#include "studies/indicators/study_cdp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_sma.h"

namespace {

// The section with the styles of the average lines, which the study block
// (lines 0-4 only) does not hold.
const CGuid& AverageStylesTag() {
  static const CGuid tag =
      CGuid::FromFields(0xB3CCA55F, 0xF92E, 0x443D, {0x9C, 0x3D, 0xC9, 0x69, 0x7D, 0xC4, 0xA7, 0xAF});
  return tag;
}

constexpr int32_t kHiddenLine = 5;
constexpr double kAverageCount = CStudyCDP::kAverageBars;
constexpr int32_t kFirstColors[CStudyCDP::kLines] = {26, 9, 13, 6, 21, 23, 2, 16, 17, 18};
const char* const kLabels[CStudyCDP::kLines] = {"AH",     "NH",     "CDP",     "NL",     "AL",
                                                "AH AVG", "NH AVG", "CDP AVG", "NL AVG", "AL AVG"};

}  // namespace

CStudyCDP::CStudyCDP() { Init(); }

CStudyCDP::CStudyCDP(CChart* chart, CPriceSeries* series, int16_t seriesIndex) : CStudy(chart, series, seriesIndex) {
  Init();
}

void CStudyCDP::Init() {
  m_lineCount = kLines;
  m_type = 541;
  for (CStudyLineStyle& style : m_lineStyles) style = CStudyLineStyle{2, 1, 0, 23, 0};
  for (int line = 0; line < kLines; ++line) {
    m_lineStyles[static_cast<size_t>(line)].color = kFirstColors[line];
    if (line >= kLevels) m_lineStyles[static_cast<size_t>(line)].lineType = kHiddenLine;
  }
  SetSingleHorizonLine(m_horizonLines, 0.0);
  LoadDefaultStyles();
}

// ---- computation ----

void CStudyCDP::Levels(const CPriceBar& bar, double out[kLevels]) {
  Levels(bar.GetHigh(), bar.GetLow(), bar.GetClose(), out);
}

void CStudyCDP::AppendLevels(const CPriceBar& bar, int32_t position) {
  double levels[kLevels];
  Levels(bar, levels);
  for (int a = 0; a < kLevels; ++a) m_values[static_cast<size_t>(a)].push_back({position, levels[a]});
}

void CStudyCDP::FillAverage(int a) {
  const CStudyValueArray& level = m_values[static_cast<size_t>(a)];
  CStudyValueArray& average = m_values[static_cast<size_t>(a + kLevels)];
  average.clear();
  // A series of three bars gives no averages.
  if (level.size() <= kAverageBars) return;
  // The averages take the bars of the level from its third point on.
  const double* v = level.ValueData();
  double* out = average.RunAlong(level, kAverageBars - 1);
  // Each mean from its own three values, as the live steps take it: a sum
  // carried along a long series would gather rounding.
  for (size_t j = 2; j < level.size(); ++j) out[j - 2] = (v[j - 2] + v[j - 1] + v[j]) / kAverageCount;
}

void CStudyCDP::SetStudyData() { ComputeLines(nullptr); }

void CStudyCDP::ComputeLines(const CPriceBar* next) {
  const int32_t held = m_pSeries ? m_pSeries->GetBarCount() : 0;
  const int32_t count = held + (next ? 1 : 0);
  // Ten lines of a long chart are a lot of memory to have the system hand
  // out afresh at every recompute: the lines are emptied but keep their
  // storage, unless it is far beyond what this computation needs.
  std::array<CStudyValueArray, kLines> storage;
  for (int line = 0; line < kLines; ++line)
    storage[static_cast<size_t>(line)] = std::move(m_values[static_cast<size_t>(line)]);
  ClearValues();
  for (int line = 0; line < kLines; ++line) {
    CStudyValueArray& kept = storage[static_cast<size_t>(line)];
    if (kept.capacity() > 2 * static_cast<size_t>(count)) continue;
    kept.clear();
    m_values[static_cast<size_t>(line)] = std::move(kept);
  }
  if (!m_pSeries || count == 0) return;
  double* out[kLevels];
  for (int a = 0; a < kLevels; ++a) out[a] = m_values[static_cast<size_t>(a)].Run(0, static_cast<size_t>(count));
  const double* high = m_pSeries->GetColumn(kColumnHigh).data();
  const double* low = m_pSeries->GetColumn(kColumnLow).data();
  const double* close = m_pSeries->GetColumn(kColumnClose).data();
  double levels[kLevels];
  for (int32_t i = 0; i < held; ++i) {
    Levels(high[i], low[i], close[i], levels);
    for (int a = 0; a < kLevels; ++a) out[a][i] = levels[a];
  }
  if (next) {
    Levels(*next, levels);
    for (int a = 0; a < kLevels; ++a) out[a][held] = levels[a];
  }
  for (int a = 0; a < kLevels; ++a) FillAverage(a);
}

void CStudyCDP::AddBar(const CPriceBar& bar, int32_t position) {
  if (m_values[0].empty()) {
    // Nothing to carry on from: rebuild with the new bar included.
    ComputeLines(&bar);
    CheckMinder();
    return;
  }
  AppendLevels(bar, position);
  for (int a = 0; a < kLevels; ++a) {
    const CStudyValueArray& level = m_values[static_cast<size_t>(a)];
    CStudyValueArray& average = m_values[static_cast<size_t>(a + kLevels)];
    if (average.empty()) {
      // The fourth bar is the first with averages, and a full computation
      // then has them from the third bar on: fill them the same way.
      FillAverage(a);
      continue;
    }
    const size_t last = level.size() - 1;
    const double mean = (level[last - 2].value + level[last - 1].value + level[last].value) / kAverageCount;
    average.push_back({average.back().bar + 1, mean});
  }
  CheckMinder();
}

void CStudyCDP::UpdateLastBar() {
  if (m_values[0].empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  double levels[kLevels];
  Levels(*m_pSeries->GetLastBar(), levels);
  for (int a = 0; a < kLevels; ++a) {
    CStudyValueArray& level = m_values[static_cast<size_t>(a)];
    level.back().value = levels[a];
    CStudyValueArray& average = m_values[static_cast<size_t>(a + kLevels)];
    if (level.size() <= kAverageBars || average.empty()) continue;
    const size_t last = level.size() - 1;
    average.back().value = (level[last - 2].value + level[last - 1].value + level[last].value) / kAverageCount;
  }
}

// ---- legend ----

int CStudyCDP::LegendPrecision(double value) { return LegendPlaces(value, 6); }

void CStudyCDP::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  std::string names[kLines];
  for (int line = 0; line < kLines; ++line)
    names[line] = line == 0 ? GetTitle() + " " + kLabels[0] : std::string(kLabels[line]);
  DrawNamedLinesLegend(*this, dc, bar, useBar, x, y, names, kLines, [](double value) {
    // Large enough for the widest double printed without decimals.
    char number[400];
    std::snprintf(number, sizeof number, "  %.*f", LegendPrecision(value), value);
    return std::string(number);
  });
}

// ---- parameters, styles, archive ----

std::unique_ptr<CStudyParamData> CStudyCDP::CreateParamData() {
  auto page = std::make_unique<CStdCDPParaData>(this);
  page->SetParameters(&m_displacement);
  return page;
}

void CStudyCDP::FillDefaultParams(CStudyParamData& page) {
  if (auto* cdp = dynamic_cast<CStdCDPParaData*>(&page)) {
    cdp->m_shift = 0;
    return;
  }
  m_displacement = 0;
}

void CStudyCDP::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteGuid(AverageStylesTag());
    for (int line = kLevels; line < kLines; ++line) {
      const CStudyLineStyle& style = GetStyle(line);
      ar.WriteWord(static_cast<uint16_t>(style.lineType));
      ar.WriteWord(static_cast<uint16_t>(style.width));
      ar.WriteWord(static_cast<uint16_t>(style.color));
      ar.WriteInt(style.color2);
      ar.WriteInt(static_cast<int32_t>(style.barFlags));
    }
    return;
  }
  // Without the section the average lines keep the constructor's styles.
  if (!ar.ReadGuidTag(AverageStylesTag())) return;
  // Read whole before anything is kept: a cut block leaves the styles.
  CStudyLineStyle styles[kLines - kLevels];
  for (CStudyLineStyle& style : styles) {
    style.lineType = ar.ReadWord();
    style.width = static_cast<int16_t>(ar.ReadWord());
    style.color = ar.ReadWord();
    style.color2 = ar.ReadInt();
    style.barFlags = static_cast<uint32_t>(ar.ReadInt());
  }
  for (int line = kLevels; line < kLines; ++line) m_lineStyles[static_cast<size_t>(line)] = styles[line - kLevels];
}
