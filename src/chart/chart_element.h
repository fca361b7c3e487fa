// What the chart view's coordinates need of a pane's chart element, and the
// value scale an element maps values with. The elements themselves (price,
// volume, point and figure, renko) fill these in.
#pragma once

#include <cstdint>

// Pixel coordinates are held within this range: a value far outside a
// scale, or a position far outside the visible bars, must not overflow
// the painter's integer arithmetic.
constexpr int32_t kChartPixelLimit = 1 << 21;

int32_t ClampPixel(double pixel);

// One value scale: `max` at the plot's top pixel, `min` at its bottom. A
// scale without a usable range (not finite, max not above min, no height)
// maps nothing.
class CChartValueScale {
 public:
  void Set(double min, double max, int32_t top, int32_t bottom);
  bool IsValid() const;
  double GetMin() const { return m_min; }
  double GetMax() const { return m_max; }
  bool ValueToY(double value, int32_t& y) const;
  bool YToValue(int32_t y, double& value) const;
  bool ValueToHeight(double difference, int32_t& height) const;

 private:
  double m_min = 0;
  double m_max = 0;
  int32_t m_top = 0;
  int32_t m_bottom = 0;
};

class CChart {
 public:
  virtual ~CChart() = default;
  // The x of the centre of the first visible position in the element's plot.
  virtual int32_t GetFirstBarX() const = 0;
  // Value and pixel on scale side 0 (left) or 1 (right); false when that
  // scale has no usable range.
  virtual bool ValueToY(double value, int side, int32_t& y) const = 0;
  virtual bool YToValue(int32_t y, int side, double& value) const = 0;
  virtual bool ValueToHeight(double difference, int side, int32_t& height) const = 0;
  // Point-and-figure columns and renko bricks: the bar index a column or
  // brick belongs to, -1 when there is none.
  virtual int32_t GetColumnBar(int32_t /*column*/) const { return -1; }
  virtual int32_t GetBrickBar(int32_t /*brick*/) const { return -1; }
};
