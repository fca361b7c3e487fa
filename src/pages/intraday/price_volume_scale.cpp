/*
 * Stateless arithmetic for a volume chart: the axis end is rounded up and returned with its label,
 * and volumes become short texts or pixel widths.
 */
#include "pages/intraday/price_volume_scale.h"

#include <cmath>

#include "platform/format.h"

void RoundAxisMaximum(double& maximum, std::string& label) {
  const double m = maximum;
  if (m < 10000) {
    // 9 gives 2.25 + 1, truncated to 3, so the axis ends at 12; 8 stays 8.
    const double r = std::fmod(m, 4) > 0 ? 1 : 0;
    maximum = 4 * std::trunc(m / 4 + r);
    label = FormatC("%.0f ", maximum);
  } else if (m < 1000000) {
    const int k = static_cast<int>(std::trunc(m * 0.001 + (std::fmod(m, 1000) > 0 ? 1 : 0)));
    label = FormatC("%dK ", k);
    maximum = k * 1000.0;
  } else {
    const double units = std::trunc(m * 1e-6 + (std::fmod(m, 1000000) > 0 ? 1 : 0));
    // Past the range of an int the label is still written whole.
    label = FormatC("%.0fM ", units);
    maximum = units * 1000000.0;
  }
}

std::string BarVolumeText(double value) {
  if (value < 10000) return FormatC("%.01f", value);
  if (value < 1000000) return FormatC("%.01fK", value * 0.001);
  return FormatC("%.01fM", value * 1e-6);
}

int BarSegmentWidth(double volume, double pixelsPerUnit) {
  if (!(volume > 0)) return 0;
  const double w = std::trunc(volume * pixelsPerUnit);
  // Written as a negation so that NaN also gives 1; the cap below keeps the cast within an int.
  if (!(w >= 1)) return 1;
  return w > 1e9 ? 1000000000 : static_cast<int>(w);
}
