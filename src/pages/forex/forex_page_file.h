// The forex page's own part of its page file (after the base view's part):
// kind 1657, version 1, row and column count, the currencies with their
// dollar bid and ask (entry 0 the corner), and four colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CArchive;

struct CForexPageRecord {
  static constexpr int32_t kKind = 1657;
  static constexpr int32_t kVersion = 1;
  int32_t rows = 0;
  int32_t cols = 0;
  std::vector<std::string> codes;
  std::vector<double> bids;
  std::vector<double> asks;
  // Grid-style values 0, 2, 3 and 5.
  uint32_t background = 0, headerBackground = 0, foreground = 0, highlight = 0;
};

// String shown when a file is refused.
constexpr int kForexFileRefusedString = 10350;

void WriteForexPageRecord(CArchive& ar, const CForexPageRecord& record);
// Reads the whole record; false (nothing usable) for another kind, a row
// count outside 1..21, a column count other than the row count, or an
// entry count other than rows + 1. Prices that are not finite read as 0.
// A truncated file throws the archive's exception.
bool ReadForexPageRecord(CArchive& ar, CForexPageRecord& record);
