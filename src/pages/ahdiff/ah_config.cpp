/*
 * Reads the A/H configuration text into parallel lists and does the page's arithmetic and text
 * conversions. Parse() walks the text once, remembering the current section; the figures of the
 * pairs stay as text and become numbers only in AHNumber() and AHFixed(). The [General] section
 * must come before the lists, because its Number= line sizes them and an index beyond the current
 * count is dropped.
 */
#include "pages/ahdiff/ah_config.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "pages/portfolio/portfolio_holding.h"
#include "platform/files.h"
#include "platform/trim.h"

namespace {

bool StartsNoCase(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() && EqualNoCase(line.substr(0, prefix.size()), prefix);
}

// The integer at the start of a text, as atoi reads it (0 for none),
// saturated to 32 bits.
int64_t LeadingInt(std::string_view text) {
  text = TrimLeft(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Held at INT32_MAX at each step, so v * 10 cannot overflow 64 bits however many digits
    // follow.
    v = std::min<int64_t>(v * 10 + (c - '0'), INT32_MAX);
  }
  return negative ? -v : v;
}

enum class ESection { kNone, kGeneral, kMapping, kAClose, kHClose, kHigh, kLow, kSma10, kSma50, kSma250 };

ESection SectionOf(std::string_view line) {
  static constexpr std::pair<const char*, ESection> kNames[] = {
      {"[General]", ESection::kGeneral}, {"[Mapping]", ESection::kMapping}, {"[APClose]", ESection::kAClose},
      {"[HPClose]", ESection::kHClose},  {"[HIGH]", ESection::kHigh},       {"[LOW]", ESection::kLow},
      {"[SMA10]", ESection::kSma10},     {"[SMA50]", ESection::kSma50},     {"[SMA250]", ESection::kSma250},
  };
  for (const auto& [name, section] : kNames)
    if (EqualNoCase(line, name)) return section;
  return ESection::kNone;
}

std::string Printf(const char* format, double value) {
  // The longest finite double has 309 digits before the point; with a sign, the point and three
  // decimals that is 314 characters, so it fits.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

// Keeps the nine lists at one length, so an index below count is valid in each of them. Entries
// already read survive unless the new count cuts them off; n must not be negative.
void CAHConfig::Resize(int32_t n) {
  count = n;
  for (auto* list : {&aCodes, &hCodes, &aCloses, &hCloses, &highs, &lows, &sma10, &sma50, &sma250})
    list->resize(static_cast<size_t>(n));
}

void CAHConfig::Parse(std::string_view text) {
  ESection section = ESection::kNone;
  size_t pos = 0;
  while (pos < text.size()) {
    // One read of at most 254 characters, up to and with its line feed.
    size_t end = pos;
    while (end < text.size() && end - pos < 254 && text[end] != '\n') ++end;
    // After exactly 254 characters the line feed is left for the next read, which trims to an
    // empty line and stores nothing.
    if (end < text.size() && text[end] == '\n' && end - pos < 254) ++end;
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\n' || line.front() == '\r'))
      line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (!line.empty() && line.front() == '[') {
      // An unknown header gives kNone, so the lines under it are skipped up to the next known one.
      section = SectionOf(line);
      continue;
    }
    if (section == ESection::kNone) continue;
    if (section == ESection::kGeneral) {
      if (StartsNoCase(line, "RMB=")) {
        rate = LeadingNumber(line.substr(4));
      } else if (StartsNoCase(line, "Number=")) {
        Resize(static_cast<int32_t>(std::clamp<int64_t>(LeadingInt(line.substr(7)), 0, kMaxPairs)));
      }
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view after = line.substr(eq + 1);
    if (section == ESection::kMapping) {
      // The key has three characters before its number ("Map0=...").
      const int64_t i = line.size() > 3 ? LeadingInt(line.substr(3)) : 0;
      if (i < 0 || i >= count) continue;
      const size_t comma = after.find(',');
      // For "Map2=123456,00789" the index is 2, the A code 123456 and the H code 00789. With no
      // comma, up to six characters still go to the A code and the H code is left as it was.
      aCodes[static_cast<size_t>(i)] = std::string(after.substr(0, std::min<size_t>(6, comma)));
      if (comma != std::string_view::npos) hCodes[static_cast<size_t>(i)] = std::string(after.substr(comma + 1, 10));
      continue;
    }
    // Here the key is the bare index, as in "2=12.5"; a key that does not start with a number
    // counts as 0.
    const int64_t i = LeadingInt(line);
    if (i < 0 || i >= count) continue;
    std::vector<std::string>* list = nullptr;
    switch (section) {
      case ESection::kAClose: list = &aCloses; break;
      case ESection::kHClose: list = &hCloses; break;
      case ESection::kHigh: list = &highs; break;
      case ESection::kLow: list = &lows; break;
      case ESection::kSma10: list = &sma10; break;
      case ESection::kSma50: list = &sma50; break;
      case ESection::kSma250: list = &sma250; break;
      default: break;
    }
    if (list) (*list)[static_cast<size_t>(i)] = std::string(after.substr(0, 20));
  }
}

bool LoadAHConfig(CAHConfig& config) {
  const auto path = ProgramFile("AH.conf");
  if (!path) return true;
  std::error_code ec;
  // An error from the check also gives false here and so counts as a missing file, not as a failed
  // read.
  if (!std::filesystem::exists(*path, ec)) return true;
  const auto bytes = ReadFileBounded(*path, CAHConfig::kMaxBytes);
  if (!bytes) return false;
  config.Parse(*bytes);
  return true;
}

std::optional<double> AHNumber(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  const char first = text.front();
  const bool numeric = (first >= '0' && first <= '9') || first == '.' || first == '-' || first == '+';
  if (!numeric) return std::nullopt;
  double v = LeadingNumber(text);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::string AHFixed(std::string_view text, int decimals) {
  const auto v = AHNumber(text);
  if (!v) return {};
  return Printf(decimals == 3 ? "%.3f" : "%.2f", *v);
}

CAHDifference ComputeAHDifference(double a, double h, double rate) {
  CAHDifference d;
  // With a = 10, h = 8 and a rate of 110: 10 * 110 * 0.01 = 11, so the difference is 3.00 and the
  // percentage 3 / 8 * 100 = 37.50%.
  const double diff = a * rate * 0.01 - h;
  d.diff = Printf("%.2f", diff);
  // No H price: no ratio to it.
  if (h > 0) d.percent = Printf("%.2f", diff / h * 100) + "%";
  return d;
}

std::string HCodeRequestText(const std::string& hCode) {
  std::string_view code = Trim(hCode);
  while (code.size() > 1 && code.front() == '0') code.remove_prefix(1);
  // "00789" gives "789"; the last character is kept, so "000" gives "0".
  return std::string(code);
}

std::string AHRowHeader(const std::string& hCode, const std::string& aCode) { return hCode + "-" + aCode; }

// Not an exact inverse of AHRowHeader(): "00789-123456" gives back the H code as "789", the form
// used for requests. A header without a dash is all H code.
void SplitAHRowHeader(const std::string& header, std::string& hCode, std::string& aCode) {
  const size_t dash = header.find('-');
  hCode = HCodeRequestText(header.substr(0, dash));
  aCode = dash == std::string::npos ? std::string() : header.substr(dash + 1);
}

// In column 4 trailing As are dropped before Bs, so "12.50BA" becomes "12.50".
std::string AHSortText(int column, std::string text) {
  auto dropTrailing = [&](char c) {
    while (!text.empty() && text.back() == c) text.pop_back();
  };
  if (column == 3 || column == 5 || column == 7) dropTrailing('%');
  if (column == 4) {
    dropTrailing('A');
    dropTrailing('B');
  }
  return text;
}
