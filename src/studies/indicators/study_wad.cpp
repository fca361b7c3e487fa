#include "studies/indicators/study_wad.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "history/series/price_series.h"
#include "settings/app_settings.h"
#include "studies/indicators/study_common.h"

CStudyWAD::CStudyWAD() { Init(); }

CStudyWAD::CStudyWAD(CChart* chart, CPriceSeries* series, int16_t seriesIndex) : CStudy(chart, series, seriesIndex) {
  Init();
}

void CStudyWAD::Init() {
  m_lineCount = 1;
  m_type = 539;
  m_lineStyles[0].color = 23;
  LoadDefaultStyles();
}

double CStudyWAD::Step(double close, double high, double low, double previousClose) {
  const double change = close - previousClose;
  // Both candidates first, then a choice: the direction of a random walk
  // cannot be predicted, and selecting is cheaper than a missed branch.
  const double rising = close - std::min(previousClose, low);
  const double falling = close - std::max(previousClose, high);
  const uint64_t up = std::bit_cast<uint64_t>(KeepIf(change > 1e-10, rising));
  const uint64_t down = std::bit_cast<uint64_t>(KeepIf(change < -1e-10, falling));
  return std::bit_cast<double>(up | down);
}

void CStudyWAD::SetStudyData() { ComputeLines(nullptr); }

void CStudyWAD::ComputeLines(const CPriceBar* next) {
  ClearValues();
  if (!m_pSeries) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count < 2) return;
  double* out = m_values[0].Run(1, static_cast<size_t>(count - 1));
  // Two bars at least, so the series holds the first.
  const double* closes = m_pSeries->GetColumn(kColumnClose).data();
  const double* highs = m_pSeries->GetColumn(kColumnHigh).data();
  const double* lows = m_pSeries->GetColumn(kColumnLow).data();
  double previousClose = closes[0];
  double total = 0.0;
  for (int32_t i = 1; i < held; ++i) {
    const double close = closes[i];
    total += Step(close, highs[i], lows[i], previousClose);
    out[i - 1] = total;
    previousClose = close;
  }
  if (next) {
    total += Step(next->GetClose(), next->GetHigh(), next->GetLow(), previousClose);
    out[held - 1] = total;
  }
}

void CStudyWAD::AddBar(const CPriceBar& bar, int32_t position) {
  if (m_values[0].empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) {
    // A series of one bar has no point to carry on from: rebuild with the
    // new bar, which then gets its first point.
    ComputeLines(&bar);
    CheckMinder();
    return;
  }
  const double previousClose = m_pSeries->GetLastBar()->GetClose();
  const double step = Step(bar.GetClose(), bar.GetHigh(), bar.GetLow(), previousClose);
  m_values[0].push_back({position, m_values[0].back().value + step});
  CheckMinder();
}

void CStudyWAD::UpdateLastBar() {
  CStudyValueArray& line = m_values[0];
  if (line.empty() || !m_pSeries) return;
  const int32_t count = m_pSeries->GetBarCount();
  if (count < 2 || line.back().bar != count - 1) return;
  const CPriceBar& bar = *m_pSeries->PeekBar(count - 1);
  const double step = Step(bar.GetClose(), bar.GetHigh(), bar.GetLow(), m_pSeries->PeekBar(count - 2)->GetClose());
  const double previous = line.size() < 2 ? 0.0 : line[line.size() - 2].value;
  line.back().value = previous + step;
}
