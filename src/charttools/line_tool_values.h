// What the line-tool property pages show of a tool and what their OK
// writes back into it: the colour page, the parameter page of the line
// tools, and the parameter page of the Gann and Raff tools. The pages hold
// these values; the tools never see a page.
#pragma once

#include <cstdint>

class CCVLine;
class CTrendLine;

struct CLineStyleValues {
  int32_t color = 23;
  int32_t width = 1;
  int32_t style = 0;
  // The fill controls are offered for closed figures only.
  bool fillShown = false;
  bool fill = false;
  int32_t fillColor = 23;
};

struct CLineParameterValues {
  double start = 0;
  double end = 0;
  double third = 0;
  bool adjust = false;
  bool extend = false;
  bool drawValue = false;
  bool hideEnd = false;
  bool hideAdjust = true;
  bool hideExtend = true;
  bool hideDrawValue = true;
  // A third value is shown and the labels name the values by number.
  bool thirdValue = false;
};

struct CGannParameterValues {
  double start = 0;
  double rise = 0;
  int32_t run = 0;
  bool extend = false;
  bool hideExtend = true;
  // 1-3 the Gann tools, 4 the regression channel (only its extend option).
  int kind = 0;
};

// The run of a Gann box the page accepts.
constexpr int32_t kGannRunLimit = 999;

// The value with 6 significant digits, as the pages show prices.
double RoundSignificant(double value);

// The pages of a line tool's colour command. False when the tool has no
// parameter page (a vertical line).
bool LineColorPages(const CTrendLine& line, CLineStyleValues& style, CLineParameterValues& params);
// After OK: the style (also the kind's default), the two values, the
// extend-right flag of trend and parallel lines, the horizontal line's
// draw-value flag (also the default of new horizontal lines). `params` is
// null when no parameter page was shown. A value that is not finite is
// left as it was.
void ApplyLineColorPages(CTrendLine& line, const CLineStyleValues& style, const CLineParameterValues* params);

// The pages of a Gann or Raff tool's property command.
void LinePropertyPages(const CCVLine& line, CLineStyleValues& style, CGannParameterValues& params);
void ApplyLinePropertyPages(CCVLine& line, const CLineStyleValues& style, const CGannParameterValues& params);
