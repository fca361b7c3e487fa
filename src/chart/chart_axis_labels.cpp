// The value labels of a chart element's scales and the time-axis labels
// under the panes: the label step (1, 2, 2.5, 4, 5 or 8 times a power of
// ten), its printf format and multiplier, the snapping of the scale ends
// to steps, and the drawing. The texts are the chart's own, formatted the
// same in every locale.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_element_view.h"
#include "chart/chart_view_types.h"
#include "history/series/price_series.h"

namespace {

// Bounds the loops that move by a floating-point step: a step too small to change the value would
// otherwise keep them running forever.
constexpr int kLoopGuard = 100000;

double Pow10(int e) { return std::pow(10.0, e); }

// The format must hold exactly one conversion for a double; text past 511 characters is cut off.
std::string Format(const char* format, double value) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// Two decimals give "%.2f"; counts outside 0 to 20 are clamped, so the text stays a valid format.
std::string FixedFormat(int decimals) { return "%." + std::to_string(std::clamp(decimals, 0, 20)) + "f"; }

// The count of steps that cover a range: a remainder of more than 1% of a
// step needs one more.
int StepCount(double range, double step) {
  // A quotient of 10.005 counts 10 steps and 10.3 counts 11. A zero step or an overflow reports
  // half of INT_MAX, which reads as far too many labels and still leaves room to add to the count.
  const double q = range / step;
  if (!std::isfinite(q) || q > INT_MAX / 2) return INT_MAX / 2;
  int count = static_cast<int>(std::trunc(q));
  if (q - std::trunc(q) > 0.01) ++count;
  return count;
}

// Decimals the fractional notation of a tick size uses (as the series
// writes it): 32nds take two digits, 128ths three.
int TickNotationDecimals(double tick) {
  // A tick of 0.03125 (1/32) gives 2, 0.0078125 (1/128) gives 3 and 0.25 gives 1.
  if (tick < 0.001) return 4;
  if (tick < 0.01) return 3;
  if (tick < 0.1) return 2;
  if (tick < 1) return 1;
  return 0;
}

}  // namespace

// Counts how often x can be divided by ten before it falls below 1: 100 gives 3, 12345 gives 5 and
// 0.5 gives 0. NaN gives 0, and infinity gives 309, the digits of the largest double, because the
// loop would never end on it.
int IntegerDigitCount(double x) {
  x = std::fabs(x);
  if (!(x > 1e-8)) return 0;
  if (!std::isfinite(x)) return 309;
  int n = 0;
  while (x >= 1) {
    x *= 0.1;
    ++n;
  }
  return n;
}

// Counts the shifts by ten that bring x up to 1, which is the place of its first nonzero decimal:
// 0.25 gives 1, 0.05 gives 2, and 1 or more gives 0. NaN and values under 1e-8 also give 0, so a
// zero cannot loop forever.
int LeadingFractionDigits(double x) {
  x = std::fabs(x);
  if (!(x >= 1e-8)) return 0;
  int n = 0;
  // The product 0.1 * 10 lands on 1 exactly; allow for one rounding below it.
  while (x < 1 - 1e-12) {
    x *= 10;
    ++n;
  }
  return n;
}

// Each label takes its height plus one pixel. A plot 100 pixels high with labels of 12 holds 7 of
// 13 pixels, and the 9 left over count as one more; a single spare pixel does not.
int CChart::CalcMaxLabels(int32_t labelHeight) const {
  const int32_t h = m_plotBottom - m_plotTop;
  const int32_t pitch = labelHeight + 1;
  if (pitch <= 0 || h <= 0) return 0;
  return h / pitch + (h % pitch > 1 ? 1 : 0);
}

// Works in a fixed order: choose the step from the scale range, derive the format and multiplier
// from the step, move the minimum to a whole step, store the pixel scale, then stretch both ends
// to fill the plot. Each part uses the results of the one before. An early return leaves the
// values not yet reached as the last call set them.
void CChart::CalcLabelFormat(CChartDC& dc, int side, int32_t labelHeight) {
  const int s = Side(side);
  // References, so the snapping further down moves the side's stored ends, which DrawPriceLabels
  // then reads.
  double& maximum = m_maximum[s];
  double& minimum = m_minimum[s];
  // A flat or empty side keeps its previous step and format.
  if (!(maximum - minimum >= 1e-7) || !std::isfinite(maximum) || !std::isfinite(minimum)) return;
  const bool price = IsPriceChart();
  // Price labels never step below the smallest price change a quote has.
  auto refused = [price](double candidate) { return price && candidate - 0.0001 <= -1e-7; };

  double step = m_labelStep[s];
  int count = m_labelCount;
  if (!dc.IsPrinting()) {  // a printout keeps the screen's step
    const int n = CalcMaxLabels(labelHeight);
    if (n < 1) return;
    const double range = m_scaleMax[s] - m_scaleMin[s];
    if (!(range > 0) || !std::isfinite(range)) return;
    const int digits = IntegerDigitCount(range);
    // Puts the starting step well below any useful one, with 20 to 200 steps in the range. A range
    // of 37 has 2 digits, so e is -1 and the base 0.5; a range of 0.37 gives e = -3 and the base
    // 0.005.
    const int e = digits != 0 ? digits - 3 : -2 - LeadingFractionDigits(range);
    const double base = 5 * Pow10(e);
    // Coarse: 1 and 5 times the powers of ten.
    double candidate = base;
    bool timesTwo = true;
    for (int guard = 0; guard < kLoopGuard; ++guard) {
      // Alternating factors walk 1, 5, 10, 50 and so on. For a range of 37 with room for 7 labels,
      // step 1 needs 37 and step 5 needs 8, so step 10 with a count of 4 is taken.
      candidate *= timesTwo ? 2 : 5;
      timesTwo = !timesTwo;
      count = StepCount(range, candidate);
      if (count <= n && !refused(candidate)) break;
    }
    step = candidate;
    // Fine: 1, 2, 2.5, 4, 5 and 8 times the powers of ten, when the coarse
    // step leaves few labels.
    if (count < 5) {
      static constexpr double kFactors[4] = {2, 4, 5, 8};
      double b = base;
      bool growTwo = true;
      bool found = false;
      for (int guard = 0; guard < kLoopGuard && !found; ++guard) {
        for (double f : kFactors) {
          const double c = b * f;
          const int k = StepCount(range, c);
          // The test is strict here, while the coarse search may fill all n places. In the example
          // of 37 and 7 labels, step 5 needs 8 and is passed over, and step 8 needs 5 and replaces
          // the coarse 10.
          if (k < n && !refused(c)) {
            step = c;
            count = k;
            found = true;
            break;
          }
        }
        b *= growTwo ? 2 : 5;
        growTwo = !growTwo;
      }
    }
    m_labelCount = static_cast<uint16_t>(std::clamp(count, 0, 65535));
    m_labelStep[s] = step;
  }
  // A printout skips the search above and brings the stored step unchecked, so it is tested here
  // before anything divides by it.
  if (!(step > 0) || !std::isfinite(step)) return;

  // Format and multiplier.
  m_multiplier = 1.0;
  int decimals = LeadingFractionDigits(step);
  // A step such as 2.5 or 0.25 needs one decimal more than its first digit,
  // or its labels print rounded.
  while (decimals < 10 && std::fabs(step * Pow10(decimals) - std::round(step * Pow10(decimals))) > 1e-6) ++decimals;
  std::string format = FixedFormat(decimals);
  // Large values are scaled down to five integer digits: a maximum of 1200000 has 7, so the
  // multiplier is 0.01 and the label reads 12000.
  if (std::fabs(step) >= 10000 && IntegerDigitCount(maximum) > 5)
    m_multiplier = 1 / Pow10(IntegerDigitCount(maximum) - 5);
  if (std::fabs(step) < 0.0001) {
    // Small steps are scaled up until four decimals show them: 0.00002 has its first digit in the
    // fifth place, so k is 1, the multiplier 10 and the step prints as 0.0002. Below 1e-8 the
    // digit count is 0, k is negative and nothing changes.
    const int k = LeadingFractionDigits(step) - 4;
    if (k > 0) {
      m_multiplier = Pow10(k);
      format = "%.4f";
      decimals = 4;
    }
  }
  const CPriceSeries* main = m_series[0];
  if (price && main && !main->GetTickSizeText().empty()) {
    // Copies are snapped, so the stored ends stay put. Two neighbouring labels that differ by 0.25
    // after snapping get two decimals, one more than the place of the first digit.
    double low = minimum, high = minimum + step;
    main->SnapToTick(low);
    main->SnapToTick(high);
    decimals = LeadingFractionDigits(high - low) + 1;
    format = FixedFormat(decimals);
  }

  // The lowest label on a whole step.
  {
    // Rounding to a tenth of a step first keeps noise such as 2.9999999 from dropping a whole
    // step. A minimum of 12.3 with step 5 becomes 2.5, then 2, so 10. For -12.3 truncation gives
    // -2, and the correction below takes it to -3, so -15 still lies under the data.
    const double q = std::round(minimum / step * 10) / 10;  // as "%.1f" prints it
    double m = std::trunc(q);
    if (minimum < 0 && m * step != minimum) m -= 1;
    minimum = m * step;
  }

  // The value span inside the plot: price panes with studies keep room for
  // the legends above.
  const int32_t textHeight = m_pView ? m_pView->GetTextHeight() : labelHeight;
  int32_t t = m_plotTop + textHeight;
  if (price) {
    const bool hasStudies = m_pStudies && !m_pStudies->empty();
    t = hasStudies && m_pView ? m_pView->GetPaneRect(GetPaneIndex()).top + 3 * textHeight : m_plotTop;
  }
  // A sixteenth of the height stays free at both ends: with the top at 20 and the bottom at 340,
  // the margin is 20 and 280 pixels carry the values.
  const int32_t margin = (m_plotBottom - t) / 16;
  const int32_t span = m_plotBottom - 2 * margin - t;
  // Stored before the returns below, so a pane too low for a scale still gets the format that
  // belongs to its new step.
  m_labelFormat[s] = format;
  if (span <= 0) return;
  if (m_scaleMax[s] < 1e-6) m_scaleMax[s] = maximum;
  const double perPixel = (m_scaleMax[s] - m_scaleMin[s]) / span;
  if (!(perPixel > 0) || !std::isfinite(perPixel)) return;
  // The margin and scale are stored before the loops below place the ends through ValueToY.
  m_bottomMargin = margin;
  m_valuePerPixel[s] = perPixel;
  // With 0.1 per pixel a step of 5 is 50 pixels high. A step finer than a pixel gives 0 here and
  // stays 0 in the loops that follow.
  const double pixels = std::trunc(step / perPixel);
  m_pixelsPerStep[s] = static_cast<uint16_t>(std::clamp(pixels, 0.0, 65535.0));
  const int32_t pps = m_pixelsPerStep[s];

  count = m_labelCount;
  // Adds labels below while a full step of plot is free there. The last condition keeps a positive
  // scale from being extended under zero, and a minimum already negative is not lowered at all.
  for (int guard = 0; guard < kLoopGuard && ValueToY(minimum, s) <= m_plotBottom - pps && minimum - step >= 0;
       ++guard) {
    minimum -= step;
    ++count;
  }
  {
    double inc = 0;
    // When the lowest label falls under the plot, it is raised by less than a step where possible,
    // so no more room is lost than needed. A step of 25 moves by 10, and a step of 10 by 5, since
    // its own power of ten would be a whole step. The minimum can then lie off the multiples of
    // the step.
    const int k = IntegerDigitCount(step);
    if (k > 0) {
      inc = Pow10(k - 1);
      if (inc == step) inc /= 2;
    } else {
      inc = Pow10(-LeadingFractionDigits(step));
    }
    for (int guard = 0; guard < kLoopGuard && ValueToY(minimum, s) > m_plotBottom; ++guard) {
      minimum += inc;
      // Stops as soon as the minimum has passed the scale's low end, even if it is still under the
      // plot.
      if (minimum > m_scaleMin[s]) break;
    }
  }
  // The top must cover the data: minimum 10, step 5 and count 4 reach 30, so a maximum of 32
  // raises the count to 5 and the top to 35.
  if (maximum - (minimum + count * step) >= 1e-8) ++count;
  maximum = minimum + count * step;
  // The lowest label must show its digits as printed, after the multiplier.
  const double shownMinimum = minimum * m_multiplier;
  // A lowest label of 12.05 needs two decimals; when the step called for only one, the format is
  // widened for the whole side.
  const int minimumDecimals = LeadingFractionDigits(shownMinimum - std::trunc(shownMinimum));
  if (minimumDecimals > decimals) m_labelFormat[s] = FixedFormat(minimumDecimals);
  // Pixels grow downwards, so this adds steps at the top while at least one whole step is free
  // under the plot's upper edge.
  for (int guard = 0; guard < kLoopGuard && ValueToY(maximum, s) >= m_plotTop + pps; ++guard) {
    maximum += step;
    ++count;
  }
  m_labelCount = static_cast<uint16_t>(std::clamp(count, 0, 65535));
  // Raised only after the loops, so a step below one pixel is stored as 1 and never as 0.
  if (m_pixelsPerStep[s] == 0) m_pixelsPerStep[s] = 1;
}

namespace {

// The lowest label's caption for a multiplier other than 1.
std::string MultiplierCaption(double multiplier) {
  // The caption is the factor that turns a printed label back into its value: a multiplier of 0.01
  // gives x100, 10 gives x0.1 and 0.00001 gives x100K. The limits sit just under powers of ten,
  // because the reciprocal may come out a hair below one.
  const double m = 1 / multiplier;
  char buf[128];
  if (multiplier > 1)
    std::snprintf(buf, sizeof buf, "x%.*f", LeadingFractionDigits(m), m);
  else if (m > 9999 && m < 9999998)
    std::snprintf(buf, sizeof buf, "x%.0fK", m * 0.001);
  else if (m > 9999999)
    std::snprintf(buf, sizeof buf, "x%.0fM", m * 1e-6);
  else
    std::snprintf(buf, sizeof buf, "x%.0f", m);
  return buf;
}

}  // namespace

// Refreshes the step and format when they are stale, picks the series whose tick size governs the
// texts, then walks up from the minimum. Labels are printed as plain numbers or in whole-and-ticks
// notation; the tick marks are collected and drawn together at the end.
void CChart::DrawPriceLabels(CChartDC& dc, int side) {
  const int s = Side(side);
  if (m_minimum[s] > m_maximum[s]) return;
  const bool printing = dc.IsPrinting();
  // Only the height of this sample is used, as the label pitch and as the least distance between
  // tick-notation labels.
  const CChartSize labelSize = dc.GetTextExtent("120.00");
  if (m_labelsDirty || printing) {
    CalcLabelFormat(dc, s, labelSize.cy);
    // A printout leaves the flag set, because it has just overwritten the side's scale with values
    // for the printer, and the next screen drawing must compute its own.
    m_labelsDirty = printing ? 1 : 0;
  }
  // A side whose scale maps nothing has no label places.
  if (!(m_valuePerPixel[s] > 0) || !std::isfinite(m_valuePerPixel[s]) || !(m_labelStep[s] > 0)) return;

  const int32_t textHeight = m_pView ? m_pView->GetTextHeight() : labelSize.cy;
  const int32_t axisWidth = m_pView ? m_pView->GetAxisWidth(s) : 0;
  int32_t tickFrom = 0, tickTo = 0, textX = 0;
  int align = kTextRight | kTextTop;
  if (s == 1) {
    tickFrom = m_plotRight;
    tickTo = m_plotRight + 8;
    textX = m_plotRight + axisWidth - 2;
  } else {
    tickFrom = m_plotLeft;
    tickTo = m_plotLeft - 5;
    textX = m_plotLeft - 5;
  }
  if (printing) {
    align = kTextLeft | kTextTop;
    textX = s == 1 ? m_plotRight + 5 : 0;
  }

  // The series whose prices the labels show.
  int labelSeries = -1;
  {
    bool matched = false;
    for (int i = 0; i < 3; ++i) {
      if (!m_series[i]) {
        // The first empty slot ends the search and the series before it is used, whatever its
        // side. With slot 0 empty the index is -1, and the labels are printed without any tick
        // snapping.
        labelSeries = i - 1;
        matched = true;
        break;
      }
      const int code = m_pView ? m_pView->GetSeriesScaleSide(i) : (s == 1 ? 11 : 10);
      if (SideShownByCode(code, s)) {
        labelSeries = i;
        matched = true;
        break;
      }
    }
    if (!matched) return;  // three series, none on this side
  }
  const CPriceSeries* series = labelSeries >= 0 ? m_series[labelSeries] : nullptr;
  const bool price = IsPriceChart();
  const bool relative = m_pView && m_pView->GetPaneKind(GetPaneIndex()) == '*';
  const double tick = series ? series->GetTickSize() : 0;
  // A tick of 0.03125 gives 32. A missing tick size or one above 1 gives 0, which rules out the
  // tick notation below; the cap keeps the cast in range.
  int64_t ticksPerUnit = tick > 1e-14 ? static_cast<int64_t>(std::min(1e9, std::trunc(1 / tick))) : 0;
  int64_t tickGroup = 2;
  if (ticksPerUnit % 2 != 0) {
    // The group is the smallest divisor above 1, so labels fall on even fractions: 2 for 32 ticks,
    // 3 for 15, and the number itself when it is prime.
    tickGroup = ticksPerUnit;
    for (int64_t d = 3; d * d <= ticksPerUnit; ++d) {
      if (ticksPerUnit % d == 0) {
        tickGroup = d;
        break;
      }
    }
    if (tickGroup < 1) tickGroup = 1;
  }

  const double step = m_labelStep[s];
  double minimum = m_minimum[s];
  bool fractions = false;
  if (price && series && !series->GetTickSizeText().empty() && ticksPerUnit > 0) {
    double a = minimum, b = minimum + step;
    series->SnapToTick(a);
    series->SnapToTick(b);
    const double diff = b - a;
    // Tick notation is needed only when neighbouring labels differ by a fraction; with steps of
    // whole units every label has the same tick part.
    fractions = std::fabs(diff - std::trunc(diff)) >= 1e-8;
  }

  m_labelY.clear();
  dc.SetTextAlign(align);
  const int32_t dotWidth = dc.GetTextExtent("0.").cx;
  std::vector<CChartPoint> ticks;
  bool firstDrawn = true;
  // Draws one label and records its tick mark. A text that would touch the plot's top is left out,
  // but its mark stays. With a multiplier in force the first text drawn gives way to the boxed
  // caption, so that value is not printed.
  auto drawLabel = [&](int32_t y, std::string text) {
    const int32_t top = y - (2 * textHeight) / 3;
    if (top > m_plotTop) {
      if (firstDrawn && m_multiplier != 1.0) {
        const std::string caption = MultiplierCaption(m_multiplier);
        const int32_t w = dc.GetTextExtent(caption).cx;
        const int32_t left = printing ? textX - 2 : textX - w - 2;
        const int32_t right = printing ? textX + w + 2 : textX + 2;
        dc.SetNullBrush();
        dc.Rectangle({left, top - 1, right, top + textHeight + 1});
        dc.TextOut(textX, top, caption);
      } else {
        // The text is right-aligned, so trailing spaces move it away from the outer edge when the
        // axis is wide enough. A percent label drops them again to put its sign there.
        const int32_t room = axisWidth - dc.GetTextExtent(text).cx;
        if (room >= 2 * dotWidth)
          text += "  ";
        else if (room >= dotWidth)
          text += " ";
        if (relative) {
          while (!text.empty() && text.back() == ' ') text.pop_back();
          text += "%";
        }
        dc.TextOut(textX, top, text);
      }
      firstDrawn = false;
    }
    ticks.push_back({tickFrom, y});
    ticks.push_back({tickTo, y});
  };

  if (!fractions) {
    const std::string& format = m_labelFormat[s];
    double v = minimum;
    int32_t y = ValueToY(v, s);
    for (int n = 0; y > m_plotTop && n <= m_labelCount; ++n) {
      // From the minimum each time: a running sum drifts off the steps.
      v = minimum + n * step;
      // Only the printed value is snapped to a tick; the mark keeps the place of the exact step,
      // so spacing stays even.
      double value = v;
      if (price && series) series->SnapToTick(value);
      // The limit applies after the multiplier: 2500000 prints as 2.5M.
      const double shown = value * m_multiplier;
      const std::string text =
          std::fabs(shown) >= 1000000 ? Format("%.01fM", shown * 1e-6) : Format(format.c_str(), shown);
      drawLabel(y, text);
      m_labelY.push_back(y);
      const int32_t next = ValueToY(minimum + (n + 1) * step, s);
      if (next >= y) break;  // a step below one pixel would never leave the plot
      y = next;
    }
  } else {
    // Whole part and ticks, as the series writes its prices (110.16 is 110
    // and 16/32).
    const double scale = Pow10(TickNotationDecimals(tick));
    const int decimals = std::max(2, TickNotationDecimals(tick));
    auto toDecimal = [&](int64_t w, int64_t c) {
      // In 32nds, 110 and 16 make the notation 110.16. RoundToTick changes it in place, and
      // ValueToY gets the result.
      double notation = static_cast<double>(w) + static_cast<double>(c) / scale;
      series->RoundToTick(notation);
      return notation;
    };
    auto normalise = [&](int64_t& w, int64_t& c) {
      // Carries between ticks and whole part: with 32 ticks, 110 and 34 become 111 and 2, and 110
      // and -2 become 109 and 30. It needs ticksPerUnit above 0, which the choice of this branch
      // ensures, or it would never end.
      while (c >= ticksPerUnit) {
        c -= ticksPerUnit;
        ++w;
      }
      while (c < 0) {
        c += ticksPerUnit;
        --w;
      }
    };
    double first = minimum;
    series->SnapToTick(first);
    int64_t whole = static_cast<int64_t>(std::floor(first));
    // The snapped value is read as notation, so 110.16 gives 16. The 0.005 makes up for binary
    // fractions that would floor it to 15. The next line drops to the group: 17 becomes 16.
    int64_t count = static_cast<int64_t>(std::floor((first - static_cast<double>(whole)) * scale + 0.005));
    count -= count % tickGroup;
    normalise(whole, count);
    for (int guard = 0; guard < kLoopGuard && ValueToY(toDecimal(whole, count), s) > m_plotBottom; ++guard) {
      count += tickGroup;
      normalise(whole, count);
    }
    // The tick step: the label step in ticks, a multiple of the group that
    // divides the ticks of a unit.
    int64_t stepTicks = 0;
    {
      double second = toDecimal(whole, count) + step;
      series->SnapToTick(second);
      double secondWhole = std::floor(second);
      double secondTicks = (second - secondWhole) * scale;
      if (secondTicks < 0.005) {  // a whole number is (a - 1) and a unit of ticks
        secondWhole -= 1;
        secondTicks = static_cast<double>(ticksPerUnit);
      }
      const double diff = (secondWhole - static_cast<double>(whole)) * static_cast<double>(ticksPerUnit) + secondTicks -
                          static_cast<double>(count);
      // From 110.16 a step of 0.5 in 32nds reaches 111.00, a difference of 16 ticks. The small
      // allowance stops rounding noise from adding a tick. A difference of 10 does not divide 32
      // and grows to 16, so the labels repeat at the same ticks in each unit.
      stepTicks = static_cast<int64_t>(std::ceil(std::max(0.0, diff) - 1e-6));
      stepTicks = std::max<int64_t>(tickGroup, (stepTicks + tickGroup - 1) / tickGroup * tickGroup);
      while (stepTicks < ticksPerUnit && ticksPerUnit % stepTicks != 0) ++stepTicks;
      // A step longer than a unit is cut to one unit; labels that then come too close are thinned
      // out by the distance test in the loop.
      stepTicks = std::min(stepTicks, ticksPerUnit);
    }
    char buf[128];
    // So high that the first label passes the distance test.
    int32_t lastDrawnY = INT32_MAX;
    for (int guard = 0; guard < kLoopGuard; ++guard) {
      const int32_t y = ValueToY(toDecimal(whole, count), s);
      if (y <= m_plotTop || y > m_plotBottom) break;
      if (lastDrawnY - y >= labelSize.cy) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals,
                      static_cast<double>(whole) + static_cast<double>(count) / scale);
        drawLabel(y, buf);
        m_labelY.push_back(y);
        lastDrawnY = y;
      }
      count += stepTicks;
      normalise(whole, count);
    }
  }
  if (!ticks.empty()) dc.DrawSegments(ticks.data(), ticks.size());
  dc.SetTextAlign(kTextLeft | kTextTop);
}

void CChart::DrawAxes(CChartDC& dc) {
  DrawTimeAxis(dc);
  const int code = m_pView ? m_pView->GetScaleSide() : 11;
  // Drawing the first side on screen clears the flag. With code 12 the old value is put back, so
  // the second side recalculates as well instead of keeping an outdated step.
  const int dirty = m_labelsDirty;
  if (SideShownByCode(code, 0)) {
    DrawPriceLabels(dc, 0);
    if (code == 12) m_labelsDirty = dirty;
  }
  if (SideShownByCode(code, 1)) DrawPriceLabels(dc, 1);
  const CPriceSeries* main = m_series[0];
  if (m_pView && IsPriceChart() && main && !main->GetTickSizeText().empty()) {
    const CChartRect& r = m_pView->GetTimeAxisRect();
    dc.SetTextAlign(kTextRight | kTextBottom);
    dc.TextOut(r.right - 2, r.bottom - 2, "(" + main->GetTickSizeText() + ")");
    dc.SetTextAlign(kTextLeft | kTextTop);
  }
}

// The panes share one time axis, so only the top pane draws it. Entries run from left to right,
// and one that would overlap the label before it is skipped together with its mark.
void CChart::DrawTimeAxis(CChartDC& dc) {
  if (!m_pView || !IsTopPane()) return;
  const CChartRect& r = m_pView->GetTimeAxisRect();
  const int32_t h = m_pView->GetTextHeight();
  const bool twoLines = m_pView->GetElementLook().twoLineTimeAxis;
  const int32_t line1 = r.bottom - (twoLines ? 2 * h : h);
  const int32_t line2 = r.bottom - h;
  const int type = m_pView->GetBarPeriod().GetType();
  const int entries = std::max(1, m_pView->GetAxisEntryCount());
  dc.SetTextAlign(kTextLeft | kTextTop);
  std::vector<CChartPoint> ticks;
  // The lowest value lets the first entry through, and 64 bits keep position plus text width from
  // overflowing.
  int64_t labelEnd = INT64_MIN;
  std::string remembered;  // the year (or day) of the previous entry
  std::string text1, text2;
  for (int i = 0; i < entries; ++i) {
    m_pView->GetAxisLabelText(i, text1, text2);
    const int32_t x =
        i == 0 ? m_firstBarX
               : ClampPixel(static_cast<double>(m_firstBarX) +
                            std::trunc(static_cast<double>(m_pView->GetAxisEntryOffset(i - 1)) * m_barSpacing));
    if (x < labelEnd) {
      // After a skipped entry nothing is remembered, so the next label drawn shows its year or day
      // again.
      remembered.clear();
      continue;
    }
    std::string label = text1;
    std::string part;
    if (!twoLines && type < 16 && !text2.empty()) {
      // On one line the second text is shortened and added only when it differs from the previous
      // entry's. Types under 5 keep its last four characters; the others keep what stands before
      // the slash, so 3/15 gives 3 and 12/15 gives 12.
      if (type < 5) {
        part = text2.size() > 4 ? text2.substr(text2.size() - 4) : text2;
      } else if (text2.find('/', 1) != std::string::npos) {
        part = text2.substr(0, 2);
        part.erase(std::remove(part.begin(), part.end(), '/'), part.end());
      }
      if (!part.empty() && part != remembered) label += "/" + part;
    }
    remembered = part;
    dc.TextOut(x, line1, label);
    if (twoLines) dc.TextOut(x, line2, text2);
    ticks.push_back({x, twoLines ? line1 : r.top});
    ticks.push_back({x, twoLines ? line2 : line1});
    labelEnd = static_cast<int64_t>(x) + dc.GetTextExtent(label).cx;
  }
  if (!ticks.empty()) dc.DrawSegments(ticks.data(), ticks.size());
}
