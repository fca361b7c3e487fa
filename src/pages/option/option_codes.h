// The codes of an option chain: the page's option code (underlying, 'O',
// futures month letter, year digit), the cash and futures codes derived from
// it, and the series code of one strike.
#pragma once

#include <string>

inline constexpr const char* kOptionMonthLetters = "FGHJKMNQUVXZ";
inline constexpr const char* kCallSeriesLetters = "ABCDEFGHIJKL";
inline constexpr const char* kPutSeriesLetters = "MNOPQRSTUVWX";

// Completes (step 0) or steps the month of an option code in place.
// Trailing blanks go; a code ending in a month letter and a digit has its
// month moved by `step` (wrapping the year digit); any other non-empty code
// gets the month letter and year digit of `month` (1..12) and `year`
// appended. A month outside 1..12 is taken as January.
void ShiftMonth(std::string& code, int step, int month, int year);

// Cash code (underlying, padded to 10) and futures code (the code without
// its last 'O', then a blank) of an option code; false and both untouched
// when the code holds no 'O'.
bool DeriveUnderlyingCodes(const std::string& optionCode, std::string& cash, std::string& futures);
// The same for the form underlying, 'W', two characters, 'O', month, year;
// false when the code is not of that form.
bool DeriveWarrantCodes(const std::string& optionCode, std::string& cash, std::string& futures);

// The series code of a strike for the month and year of the option code;
// empty when the code has no 'O' after its first character or no valid
// month letter and year after it.
std::string SeriesCode(const std::string& optionCode, const std::string& strike, bool put);
