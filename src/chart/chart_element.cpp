#include "chart/chart_element.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_signal.h"

int32_t ClampPixel(double pixel) {
  if (std::isnan(pixel)) return 0;
  if (pixel > kChartPixelLimit) return kChartPixelLimit;
  if (pixel < -kChartPixelLimit) return -kChartPixelLimit;
  return static_cast<int32_t>(pixel);  // toward zero
}

void CChartValueScale::Set(double min, double max, int32_t top, int32_t bottom) {
  m_min = min;
  m_max = max;
  m_top = top;
  m_bottom = bottom;
}

bool CChartValueScale::IsValid() const {
  return std::isfinite(m_min) && std::isfinite(m_max) && m_max > m_min && std::isfinite(m_max - m_min) &&
         m_bottom != m_top;
}

bool CChartValueScale::ValueToY(double value, int32_t& y) const {
  if (!IsValid() || std::isnan(value)) return false;
  const double height = static_cast<double>(m_bottom) - m_top;
  y = ClampPixel(m_bottom - (value - m_min) * height / (m_max - m_min));
  return true;
}

bool CChartValueScale::YToValue(int32_t y, double& value) const {
  if (!IsValid()) return false;
  const double height = static_cast<double>(m_bottom) - m_top;
  value = m_min + (static_cast<double>(m_bottom) - y) * (m_max - m_min) / height;
  return true;
}

bool CChartValueScale::ValueToHeight(double difference, int32_t& height) const {
  if (!IsValid() || std::isnan(difference)) return false;
  height = ClampPixel(difference * (static_cast<double>(m_bottom) - m_top) / (m_max - m_min));
  return true;
}

// ---- the element base ----

CChart::CChart() = default;

CChart::CChart(CCorvantiViewChart* view, CPriceSeries* const series[3], CChartStudyList* studies)
    : m_pView(view), m_pStudies(studies) {
  for (int n = 0; n < 3; ++n) m_series[n] = series ? series[n] : nullptr;
}

CChart::~CChart() {
  for (CTradeSignal* signal : m_signals) delete signal;
}

void CChart::Draw(CChartDC& /*dc*/) {}

void CChart::DrawAxisMarker(CChartDC& /*dc*/, double /*value*/, bool /*highlight*/) {}

void CChart::CalcTickWidth() { m_tickWidth = static_cast<uint16_t>(std::max(1.0, std::trunc(m_barSpacing / 3 + 0.5))); }

int CChart::HitTest(CChartPoint /*point*/, int32_t /*bar*/, CChartHit& /*hit*/) { return kHitNothing; }

bool CChart::ValueToY(double value, int side, int32_t& y) const {
  const double perPixel = m_valuePerPixel[Side(side)];
  if (!std::isfinite(perPixel) || perPixel <= 0 || std::isnan(value)) return false;
  y = ClampPixel(static_cast<double>(m_plotBottom - m_bottomMargin) - (value - m_scaleMin[Side(side)]) / perPixel);
  return true;
}

bool CChart::YToValue(int32_t y, int side, double& value) const {
  const double perPixel = m_valuePerPixel[Side(side)];
  if (!std::isfinite(perPixel) || perPixel <= 0) return false;
  value = static_cast<double>(m_plotBottom - m_bottomMargin - y) * perPixel + m_scaleMin[Side(side)];
  return true;
}

bool CChart::ValueToHeight(double difference, int side, int32_t& height) const {
  const int s = Side(side);
  if (m_pixelsPerStep[s] == 0 || !(m_labelStep[s] > 0) || std::isnan(difference)) return false;
  height = ClampPixel(difference / (m_labelStep[s] / m_pixelsPerStep[s]));
  return true;
}

int32_t CChart::ValueToY(double value, int side) const {
  int32_t y = m_plotBottom - m_bottomMargin;
  ValueToY(value, side, y);
  return y;
}

double CChart::YToValue(int32_t y, int side) const {
  double value = m_scaleMin[Side(side)];
  YToValue(y, side, value);
  return value;
}

int32_t CChart::ValueToHeight(double difference, int side) const {
  int32_t height = 0;
  ValueToHeight(difference, side, height);
  return height;
}

void CChart::SetMaxValue(int side, double value) { m_maximum[Side(side)] = m_scaleMax[Side(side)] = value; }

void CChart::SetMinValue(int side, double value) { m_minimum[Side(side)] = m_scaleMin[Side(side)] = value; }
