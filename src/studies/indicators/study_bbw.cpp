#include "studies/indicators/study_bbw.h"

#include <cstdio>
#include <utility>

#include "history/series/price_series.h"

namespace {

constexpr int kWidthLine = 0;
constexpr int kUpperLine = 1;
constexpr int kLowerLine = 2;
constexpr int kMiddleLine = 4;
constexpr int32_t kWidthColor = 6;

}  // namespace

CStudyBBW::CStudyBBW() { InitWidth(); }

CStudyBBW::CStudyBBW(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int32_t method,
                     double factor, int32_t shift, int32_t priceField)
    : CStudyBOLL(chart, series, seriesIndex, period, method, factor, shift, priceField) {
  InitWidth();
}

void CStudyBBW::InitWidth() {
  m_type = 589;
  m_lineCount = 1;
  Style(0).color = kWidthColor;
  LoadDefaultStyles();
}

std::string CStudyBBW::GetTitle() const {
  char text[32];
  std::snprintf(text, sizeof text, "BBW(%u)", static_cast<unsigned>(m_periods[0]));
  return text;
}

bool CStudyBBW::Width(double upper, double lower, double middle, double& width) {
  if (middle == 0.0) return false;
  width = (upper - lower) / middle * 100;
  return true;
}

void CStudyBBW::SetStudyData() { Compute(nullptr); }

void CStudyBBW::Compute(const CPriceBar* next) {
  m_haveBefore = false;
  ComputeBands(next);
  CStudyValueArray& width = m_values[kWidthLine];
  if (width.empty()) return;
  // The middle band moves to its hidden line; line 0 becomes the width,
  // in the storage the hidden line had.
  SwapMiddle();
  const CStudyValueArray& upper = m_values[kUpperLine];
  const CStudyValueArray& lower = m_values[kLowerLine];
  const CStudyValueArray& middle = m_values[kMiddleLine];
  const size_t size = upper.size();
  const double* u = upper.ValueData();
  const double* l = lower.ValueData();
  const double* m = middle.ValueData();
  // Every band point has a width but where the middle is 0.
  CStudyLineWriter out(width, upper.FirstBar(), size);
  double value = 0.0;
  for (size_t i = 0; i < size; ++i)
    if (Width(u[i], l[i], m[i], value)) out.Put(upper.BarAt(i), value);
  out.Done();
}

void CStudyBBW::SwapMiddle() { std::swap(m_values[kWidthLine], m_values[kMiddleLine]); }

void CStudyBBW::PutNewestWidth() {
  CStudyValueArray& width = m_values[kWidthLine];
  const CStudyValueArray& middle = m_values[kMiddleLine];
  if (middle.empty() || m_values[kUpperLine].empty() || m_values[kLowerLine].empty()) return;
  const int32_t bar = middle.back().bar;
  const bool has = !width.empty() && width.back().bar == bar;
  double value = 0.0;
  if (Width(m_values[kUpperLine].back().value, m_values[kLowerLine].back().value, middle.back().value, value)) {
    if (has)
      width.back().value = value;
    else
      width.push_back({bar, value});
  } else if (has) {
    // The middle fell to 0: that bar has no width any more.
    width.pop_back();
  }
}

void CStudyBBW::AddBar(const CPriceBar& bar, int32_t position) {
  if (!IsPricedSeries()) return;
  if (m_values[kMiddleLine].empty()) {
    // No bands yet: the new bar is computed with the series, as the full
    // computation after its append will.
    Compute(&bar);
    return;
  }
  SaveState();
  SwapMiddle();
  AddBandStep(bar, position);
  SwapMiddle();
  PutNewestWidth();
  CheckMinder();
}

void CStudyBBW::SaveState() {
  m_before = {m_sum, m_weighted, m_anchor, m_devSum, m_devSquares, m_emaLast, m_emaPrev, m_lastBar, m_window};
  m_haveBefore = true;
}

void CStudyBBW::RestoreState() {
  m_sum = m_before.sum;
  m_weighted = m_before.weighted;
  m_anchor = m_before.anchor;
  m_devSum = m_before.devSum;
  m_devSquares = m_before.devSquares;
  m_emaLast = m_before.emaLast;
  m_emaPrev = m_before.emaPrev;
  m_lastBar = m_before.lastBar;
  m_window = m_before.window;
}

void CStudyBBW::UpdateLastBar() {
  if (!m_pSeries || m_values[kMiddleLine].empty()) return;
  const int32_t count = m_pSeries->GetBarCount();
  if (count == 0) return;
  const int32_t newest = count - 1;
  // Without the state before the newest bar (just after a full
  // computation) the lines are computed again.
  if (!m_haveBefore || m_before.lastBar != newest - 1 || m_values[kMiddleLine].back().bar != newest) {
    Compute(nullptr);
    return;
  }
  RestoreState();
  for (int line : {kMiddleLine, kUpperLine, kLowerLine}) m_values[static_cast<size_t>(line)].pop_back();
  SwapMiddle();
  AddBandStep(*m_pSeries->PeekBar(newest), newest);
  SwapMiddle();
  PutNewestWidth();
}
