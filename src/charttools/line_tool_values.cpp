/*
 * Fills the property pages' value structs from a line, Gann or Raff tool and writes the edited
 * values back after OK. The reading and the applying functions branch on the same kinds and
 * classes, so a field offered for a kind has to be written back for that kind too. Prices go to
 * the pages rounded to six significant digits. The draw-value flag of kind 4 is shared with the
 * application settings, which reading consults and applying updates.
 */
#include "charttools/line_tool_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "charttools/cv_line.h"
#include "charttools/tool_geometry.h"
#include "charttools/trend_line.h"
#include "settings/app_settings.h"

namespace {

bool IsClosedFigure(int kind) { return kind >= 5 && kind <= 7; }

void StyleOf(CLineStyleValues& style, int32_t color, int32_t width, int32_t index) {
  style.color = color;
  style.width = width;
  style.style = index;
}

}  // namespace

// The rounding goes through text: the value is printed with six significant digits and parsed
// back, so 1234.5678 becomes 1234.57. An unusable value comes back unchanged.
double RoundSignificant(double value) {
  if (!charttools::IsUsable(value)) return value;
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  double rounded = value;
  std::from_chars(text, written.ptr, rounded);
  return rounded;
}

bool LineColorPages(const CTrendLine& line, CLineStyleValues& style, CLineParameterValues& params) {
  const int kind = line.GetKind();
  StyleOf(style, line.GetColorIndex(), line.GetWidth(), line.GetStyleIndex());
  style.fillShown = IsClosedFigure(kind);
  style.fill = line.GetFill();
  style.fillColor = line.GetFillColorIndex();
  if (kind == 3) return false;
  params = CLineParameterValues{};
  params.start = RoundSignificant(line.Price(0));
  params.end = RoundSignificant(line.Price(1));
  if (kind <= 2) {
    params.hideExtend = false;
    params.extend = line.GetExtendRight();
  }
  if (kind == 4) {
    params.hideEnd = true;
    params.hideDrawValue = false;
    params.drawValue = line.GetDrawValue() || AppSettings().m_bHorizontalDrawValue != 0;
  }
  return true;
}

void ApplyLineColorPages(CTrendLine& line, const CLineStyleValues& style, const CLineParameterValues* params) {
  line.SetStyle(style.color, style.width, style.style, style.fill, style.fillColor);
  if (!params) return;
  const int kind = line.GetKind();
  line.SetPrice(0, params->start);
  // Kind 4 has its end field hidden, so its second price stays as it is.
  if (kind != 4) line.SetPrice(1, params->end);
  if (kind <= 2) line.SetExtendRight(params->extend);
  if (kind == 4) {
    line.SetDrawValue(params->drawValue);
    // The default of new horizontal lines follows; it is saved with the
    // next change of the tools' styles.
    AppSettings().m_bHorizontalDrawValue = params->drawValue ? 1 : 0;
  }
}

void LinePropertyPages(const CCVLine& line, CLineStyleValues& style, CGannParameterValues& params) {
  StyleOf(style, line.GetColorIndex(), line.GetWidth(), line.GetStyleIndex());
  style.fillShown = false;
  params = CGannParameterValues{};
  params.kind = line.GetKind();
  if (const auto* raff = dynamic_cast<const CRaffLine*>(&line)) {
    params.hideExtend = false;
    params.extend = raff->GetExtendRight();
    return;
  }
  params.start = RoundSignificant(line.Price(0));
  // The difference is rounded, not the two prices: 1234.567 to 1240.123 gives a rise of 5.556,
  // with the start shown as 1234.57.
  params.rise = RoundSignificant(line.Price(1) - line.Price(0));
  if (const auto* gann = dynamic_cast<const CGannLine*>(&line))
    params.run = std::clamp(gann->GetBox(), -kGannRunLimit, kGannRunLimit);
}

void ApplyLinePropertyPages(CCVLine& line, const CLineStyleValues& style, const CGannParameterValues& params) {
  // A colour or style out of range falls back to a default, while the width moves to the nearest
  // limit: colour 30 becomes 23, style 9 becomes 0, width 12 becomes 8.
  line.SetStyle(std::clamp(style.color, 0, 27) == style.color ? style.color : 23, std::clamp(style.width, 1, 8),
                style.style >= 0 && style.style <= 8 ? style.style : 0);
  if (auto* raff = dynamic_cast<CRaffLine*>(&line)) {
    raff->SetExtendRight(params.extend);
    return;
  }
  auto* gann = dynamic_cast<CGannLine*>(&line);
  if (!gann) return;
  const double top = params.start + params.rise;
  if (!charttools::IsUsable(params.start) || !charttools::IsUsable(top)) return;
  const int32_t box = std::clamp(params.run, -kGannRunLimit, kGannRunLimit);
  // Added in 64 bits so that a bar near the end of the 32-bit range cannot overflow; a sum outside
  // that range leaves box and anchors unchanged.
  const int64_t end = static_cast<int64_t>(gann->Bar(0)) + box;
  if (end < INT32_MIN || end > INT32_MAX) return;
  gann->SetBox(box);
  gann->SetAnchors(gann->Bar(0), static_cast<int32_t>(end), params.start, top);
}
