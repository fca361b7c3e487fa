#include "chart/chart_element.h"

#include <cmath>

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
