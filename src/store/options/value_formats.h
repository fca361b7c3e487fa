// The values that the option record decoder computes: changes and mid price
// of two price texts. The quote item table has its own, differently
// formatted versions of these for the other instruments.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// "%+.2f" of (a - b) / b x 100; empty when a text is empty or b reads as 0.
std::string FormatPercentChange(std::string_view a, std::string_view b);
// "%+.4f" of a - b; empty when a text is empty or b reads as 0.
std::string FormatNetChange(std::string_view a, std::string_view b);
// "%.4f" of (a + b) x 0.5; empty when a text is empty.
std::string FormatMidPrice(std::string_view a, std::string_view b);

namespace option_values {

// The leading decimal number of a text (blanks skipped, optional sign,
// digits with point and exponent); 0 when the text does not start with one.
// Empty when the number is not finite or out of the range of a double
// ("inf", "nan", "1e999"): such a number counts as missing.
std::optional<double> ReadNumber(std::string_view text);

// One double through a printf format in the C locale; empty for a value that
// is not finite (nothing to show).
std::string FormatFinite(const char* format, double value);

}  // namespace option_values
