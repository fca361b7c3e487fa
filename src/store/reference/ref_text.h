// Small byte-text helpers shared by the reference-file readers (broker names,
// symbol names, field names, the trading timetable). Texts are bytes: English
// is ASCII and Chinese is Big5 (or GB), where a byte from 0x81 to 0xFE leads a
// two-byte character whose second byte may look like ASCII.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/digits.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/trim.h"

namespace reftext {

using ::IsDigit;
inline bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

using ::Trim;
using ::TrimLeft;
using ::TrimRight;

// The longest prefix of at most `maxBytes` bytes that does not end inside a
// double-byte character.
inline std::string_view CutOnCharBoundary(std::string_view s, size_t maxBytes) {
  if (s.size() <= maxBytes) return s;
  size_t i = 0;
  while (i < maxBytes) {
    const size_t step = (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return s.substr(0, i);
}

// Case-insensitive comparisons that fold ASCII letters only and never fold
// the second byte of a double-byte character.
inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  size_t i = 0;
  while (i < prefix.size()) {
    const unsigned char c = static_cast<unsigned char>(prefix[i]);
    if (IsLeadByte(c) && i + 1 < prefix.size()) {
      if (text[i] != prefix[i] || text[i + 1] != prefix[i + 1]) return false;
      i += 2;
      continue;
    }
    if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
    ++i;
  }
  return true;
}
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

// The value of the leading decimal digits (after optional blanks), the way a
// decimal conversion reads them; 0 when there are none. Saturates instead of
// overflowing.
inline int64_t LeadingNumber(std::string_view s, bool allowSign = false) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (allowSign && i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  int64_t v = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    if (v < 100000000000LL) v = v * 10 + (s[i] - '0');
  }
  return negative ? -v : v;
}

// Reads a reference file of the program folder as lines. The file is read
// whole (at most maxBytes) and cut into lines of at most maxLine bytes (LF or
// CRLF; a last line without a line end is kept). A longer line is skipped as
// a whole, never split into several records; `skippedLines` counts those.
enum class ReadResult { kOk, kMissing, kTooLarge, kError, kTooManyLines };

struct LineFile {
  std::vector<std::string> lines;
  size_t skippedLines = 0;
};

inline ReadResult ReadLines(const std::filesystem::path& path, size_t maxBytes, size_t maxLine, size_t maxLines,
                            LineFile& out) {
  ReadStatus status = ReadStatus::kOk;
  std::optional<std::string> data = ReadFileBounded(path, maxBytes, &status);
  if (!data) {
    switch (status) {
      case ReadStatus::kNotFound: return ReadResult::kMissing;
      case ReadStatus::kTooLarge: return ReadResult::kTooLarge;
      default: return ReadResult::kError;
    }
  }
  CLineReader reader(*data, maxLine);
  std::string line;
  for (;;) {
    const CLineReader::Status st = reader.Next(line);
    if (st == CLineReader::kEnd) break;
    if (st == CLineReader::kTooLong) {
      ++out.skippedLines;
      continue;
    }
    if (out.lines.size() >= maxLines) return ReadResult::kTooManyLines;
    out.lines.push_back(line);
  }
  return ReadResult::kOk;
}

inline const char* DescribeResult(ReadResult r) {
  switch (r) {
    case ReadResult::kOk: return "read";
    case ReadResult::kMissing: return "not found";
    case ReadResult::kTooLarge: return "too large";
    case ReadResult::kTooManyLines: return "too many lines";
    default: return "unreadable";
  }
}

// One log line for a reference file that could not be used, or whose lines
// were partly skipped.
inline void ReportFile(const std::string& name, ReadResult result, size_t skippedLines = 0) {
  if (result != ReadResult::kOk) {
    WriteLog("Reference file " + name + " " + DescribeResult(result) + ", previous table kept");
  } else if (skippedLines > 0) {
    WriteLog("Reference file " + name + ": " + std::to_string(skippedLines) + " unreadable line(s) skipped");
  }
}

}  // namespace reftext
