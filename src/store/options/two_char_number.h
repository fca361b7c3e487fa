// The two-character numbers of the market pages' record layouts.
#pragma once

#include <string_view>

// Reads the first two characters of the text: two digits give 0..99, an
// upper-case letter and a digit 100..359 ('A0' is 100), a lower-case letter
// and a digit 360..619 ('a0' is 360). The out value is -1 whenever the
// result is false (a shorter text or any other pair).
bool ParseTwoCharNumber(std::string_view text, int& value);
