// Text forms the chart shows: bar times by period, large numbers with
// thousands separators, values to a number of significant digits, and the
// period caption of titles. All locale-independent.
#pragma once

#include <cstdint>
#include <string>

#include "history/core/timekey.h"

// The value with 1-10 significant digits ("%.*f" style); trailing zeros
// beyond two decimals are dropped; 0 and values that are not finite give
// "0.00", a digit count outside 1-10 an empty text.
std::string FormatSignificant(double value, int digits);
// The value rounded to 1-10 significant digits (0 for a value that is not
// finite; a digit count outside 1-10 leaves the value as it is).
double RoundSignificant(double value, int digits);

// A bar time in the layout of its period type (0-22); `withYear` adds the
// year to the hour-type layouts.
std::string FormatBarTime(const CTimeKey& key, int32_t periodType, bool withYear);

// The integer part with "," between groups of three digits; negative values
// without groups. Values beyond the 64-bit range are held at its ends.
std::string FormatThousands(double value);

// The period text of titles: "   - " + the period's name (with N for X
// minutes and tick periods) padded with blanks to 15 characters.
std::string FormatPeriodCaption(int32_t periodType, int32_t count, int32_t language);

// Box and brick sizes: positive and finite, and never so small that a
// price range needs more than kMaxChartBoxes boxes.
constexpr int32_t kMaxChartBoxes = 20000;
bool IsUsableBoxSize(double size);
// `size` when usable for the range high..low, else the smallest size that
// keeps the range within kMaxChartBoxes boxes (`fallback` for an unusable
// size over an empty or unusable range).
double SafeBoxSize(double size, double high, double low, double fallback);
