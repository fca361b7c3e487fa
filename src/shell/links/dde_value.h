// The text a spreadsheet link shows for a quote value. A link item is a
// kind letter, a number and a part: "L133@2:3" is the second of three parts
// of field 133's value.
#pragma once

#include <string>
#include <string_view>

// Part p of c of the value (split at '/', at parentheses, or into c equal
// pieces), trimmed; a value ending in K or M is scaled to a plain number
// and one ending in A, B or S loses the letter, except for the name and time
// fields L141, L142, L161, L210 and L211. Part and count are 1 to 10; a part
// above the count gives an empty text.
std::string FormatDdeValue(std::string_view item, std::string_view value);
