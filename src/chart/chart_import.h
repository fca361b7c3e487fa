// Bar text files (".prn"): comma-separated bar lines under header lines of
// tagged column names, possibly several symbols in one file. The file comes
// from anywhere, so every line is bounded and every field checked; the
// numbers are read the same whatever the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/core/timekey.h"
#include "history/series/bar_period.h"
#include "history/series/price_bar.h"

// Longest line read; a longer one is skipped and counted.
constexpr size_t kBarTextMaxLine = 4096;
// Largest file read.
constexpr size_t kBarTextMaxBytes = size_t{512} * 1024 * 1024;

// Column of each tagged field, -1 when no header named it.
struct CBarTextColumns {
  int per = -1;
  int date = -1;
  int time = -1;
  int open = -1;
  int high = -1;
  int low = -1;
  int close = -1;
  int vol = -1;
};

struct CBarTextFile {
  // The file's bytes, which the lines point into.
  std::string bytes;
  // As the last header naming each of them left them.
  CBarTextColumns columns;
  // The data lines, trimmed, in file order.
  std::vector<std::string_view> lines;
  // The distinct symbols of the data lines, first seen first.
  std::vector<std::string> symbols;
  // Lines refused while reading (too long, or no symbol before a ',').
  int32_t badLines = 0;
};

// Takes the whole text: header lines set columns, other lines are kept.
void ParseBarText(std::string bytes, CBarTextFile& out);

// The fields of a line split at every ','; empty fields are dropped, so
// consecutive commas count as one. Each field is trimmed.
void SplitBarFields(std::string_view line, std::vector<std::string_view>& out);

// The symbol of a data line: the text before its first ','.
std::string_view BarLineSymbol(std::string_view line);

// "MM?DD?YY" (20YY), the separators not examined; false for anything else
// or a day the month does not have.
bool ParseBarDate(std::string_view field, int32_t& year, int32_t& month, int32_t& day);
// "HHMMSS"; false for anything else.
bool ParseBarTime(std::string_view field, int32_t& hour, int32_t& minute, int32_t& second);

// The bars of one symbol, in file order.
struct CBarTextBars {
  std::vector<CPriceBar> bars;
  // The "<per>" field of the first and of the second bar ("" without one).
  std::string firstPeriod;
  std::string secondPeriod;
  // Characters after the last '.' of the first bar's open field (the close
  // field when there is no open column), or the field's length without one.
  int32_t decimals = 0;
  // Lines of the symbol skipped for a bad date, time or number, or too few
  // fields for the columns the header named.
  int32_t badLines = 0;
};

// Every data line whose whole first field equals `symbol` makes a bar.
void BuildBarTextBars(const CBarTextFile& file, std::string_view symbol, CBarTextBars& out);

// The period a "<per>" code chooses: "D" daily, "W" weekly, "M" monthly,
// "I" 1 minute; false (period unchanged) for any other code.
bool BarTextPeriod(std::string_view code, CBarPeriod& period);

// The intraday period that bars `spacingSeconds` apart make: 5, 15, 30, 60,
// 120, 180 and 240 minutes have periods of their own; any other spacing is
// 1 minute with the spacing in minutes as its count.
CBarPeriod BarTextIntradayPeriod(int64_t spacingSeconds);

// Seconds from `a` to `b` (both full keys; date-only keys count from 00:00).
int64_t BarTextSecondsBetween(const CTimeKey& a, const CTimeKey& b);
