// Locale-independent number texts. Everything that reaches files, the wire
// or the settings goes through these (the interface may set another locale).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// printf-style formatting under the "C" locale.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One double through a printf format such as "%.2f" or "%f".
std::string FormatDouble(const char* format, double value);

// "%.*f" of one value under the "C" locale, without a locale switch for the
// usual precisions (0 to kMaxFastDecimals). FormatFixedTo writes into `out`
// (not terminated) and returns the text's length; a length of `size` or more
// means the text did not fit and `out` holds nothing usable.
inline constexpr int kMaxFastDecimals = 17;
inline constexpr size_t kFixedBuffer = 64;
std::string FormatFixedC(double value, int decimals);
size_t FormatFixedTo(char* out, size_t size, double value, int decimals);

// Amount for display: rounded to an integer; from 1000 (absolute) in
// thousands with "K", from 1000000 in millions with "M", one decimal whose
// trailing zero (and then the point) is cut: 1500 -> "1.5K", 1000 -> "1K",
// 1234567 -> "1.2M", 999 -> "999".
std::string FormatAmount(double value);

// White space as the C library's isspace sees it in the "C" locale.
inline bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads a decimal number at the start of `text` as the C library's
// text-to-double conversion does in the "C" locale: leading white space,
// optional sign, digits with an optional point and exponent. Hexadecimal,
// "inf" and "nan" forms are not numbers here. Returns false (value 0) when
// there is no number or when it is not finite (overflow). `consumed` (when
// given) receives the characters read, white space included (0 when there
// was no number).
bool ParseDouble(std::string_view text, double& value, size_t* consumed = nullptr);
// As ParseDouble for a decimal integer; false on overflow of 32 bits.
bool ParseInt(std::string_view text, int32_t& value, size_t* consumed = nullptr);

// The C library's atof / atoi: the leading number or 0 (atoi clamps on
// overflow; a non-finite atof gives 0).
double AtofC(std::string_view text);
int32_t AtoiC(std::string_view text);
