// The Big5<->GB character tables built into the program, in their resource
// layout (16-bit little-endian cells, the target's lead byte high):
//   "BIGTOGB": 94 rows (Big5 lead 0xA1-0xFE) of 157 cells (trail 0x40-0x7E,
//              then 0xA1-0xFE), 29516 bytes;
//   "GBTOBIG": 87 rows (GB lead 0xA1-0xF7) of 94 cells (trail 0xA1-0xFE),
//              16356 bytes.
#pragma once

#include <string_view>

// The bytes of the table named "BIGTOGB" or "GBTOBIG"; empty for any other
// name.
std::string_view FindBig5GbTable(std::string_view name);
