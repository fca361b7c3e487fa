// The A/H page's configuration ("AH.conf" in the program folder): the
// rate, the pairs of A and H codes and their reference figures; and the
// arithmetic and texts of the difference.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CAHConfig {
  static constexpr int32_t kMaxPairs = 10000;
  static constexpr size_t kMaxBytes = 4 * 1024 * 1024;

  double rate = 0.0;  // H-share currency for 100 A-share currency units
  int32_t count = 0;
  std::vector<std::string> aCodes, hCodes, aCloses, hCloses, highs, lows, sma10, sma50, sma250;

  void Resize(int32_t n);
  // Reads the text of the file; lines past 254 characters continue as the
  // next line, indices outside 0 to count - 1 are ignored.
  void Parse(std::string_view text);
};

// Reads "AH.conf" from the program folder (a missing file gives no pairs);
// false when it could not be read.
bool LoadAHConfig(CAHConfig& config);

// A number of a cell or the file, without the locale; nothing for a text
// that does not start with a finite number.
std::optional<double> AHNumber(std::string_view text);
// "%.2f", "%.3f" of a configured text (empty when it holds no number).
std::string AHFixed(std::string_view text, int decimals);

struct CAHDifference {
  std::string diff;     // "%.2f"
  std::string percent;  // "%.2f%%", empty when the H price is 0 or less
};
CAHDifference ComputeAHDifference(double a, double h, double rate);

// The code the H share is asked for by: its integer value, leading zeros dropped.
std::string HCodeRequestText(const std::string& hCode);
// The row header "H-A" and back.
std::string AHRowHeader(const std::string& hCode, const std::string& aCode);
void SplitAHRowHeader(const std::string& header, std::string& hCode, std::string& aCode);
// A cell's text before a sort: the signs the number column carries dropped.
std::string AHSortText(int column, std::string text);
