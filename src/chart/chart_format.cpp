#include "chart/chart_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// Decimals that show `digits` significant digits of `value`.
int SignificantDecimals(double value, int digits) {
  digits = std::clamp(digits, 1, 10);
  double a = std::fabs(value);
  if (a >= 1) {
    int whole = 0;
    while (a >= 1 && whole < 400) {
      a /= 10;
      ++whole;
    }
    return std::max(0, digits - whole);
  }
  int zeros = 0;
  while (a > 0 && a * 10 < 1 && zeros < 30) {
    a *= 10;
    ++zeros;
  }
  return digits + zeros;
}

std::string Fixed(double value, int decimals) {
  char buf[512];
  auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return "0.00";
  return std::string(buf, result.ptr);
}

}  // namespace

std::string FormatSignificant(double value, int digits) {
  if (digits < 1 || digits > 10) return std::string();
  if (!std::isfinite(value) || value == 0) return "0.00";
  std::string text = Fixed(value, SignificantDecimals(value, digits));
  const size_t point = text.find('.');
  if (point != std::string::npos) {
    while (text.size() > point + 3 && text.back() == '0') text.pop_back();
  }
  return text;
}

double RoundSignificant(double value, int digits) {
  if (!std::isfinite(value)) return 0;
  if (value == 0 || digits < 1 || digits > 10) return value;
  const std::string text = Fixed(value, SignificantDecimals(value, digits));
  double out = 0;
  std::from_chars(text.data(), text.data() + text.size(), out);
  return out;
}

std::string FormatBarTime(const CTimeKey& key, int32_t periodType, bool withYear) {
  char buf[96];
  const int y = key.year, mo = key.month, d = key.day, h = key.hour, mi = key.minute;
  switch (periodType) {
    case 0: std::snprintf(buf, sizeof buf, "%d", y); break;
    case 1:
    case 2: std::snprintf(buf, sizeof buf, "%d/%02d", y, mo); break;
    case 3:
    case 4: std::snprintf(buf, sizeof buf, "%d/%02d/%02d", y, mo, d); break;
    case 11:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19: std::snprintf(buf, sizeof buf, "%02d:%02d %02d/%02d", h, mi, mo, d); break;
    case 20:
    case 21:
    case 22: std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %02d/%02d", h, mi, std::min(key.second, 59), mo, d); break;
    default:
      if (withYear) {
        std::snprintf(buf, sizeof buf, "%02d:%02d %02d/%02d/%02d", h, mi, y, mo, d);
      } else {
        std::snprintf(buf, sizeof buf, "%02d:%02d %02d/%02d", h, mi, mo, d);
      }
      break;
  }
  return buf;
}

std::string FormatThousands(double value) {
  int64_t whole = 0;
  if (std::isnan(value)) {
    whole = 0;
  } else if (value >= 9.2e18) {
    whole = std::numeric_limits<int64_t>::max();
  } else if (value <= -9.2e18) {
    whole = std::numeric_limits<int64_t>::min();
  } else {
    whole = static_cast<int64_t>(value);
  }
  if (whole < 0) return std::to_string(whole);
  std::vector<int> groups;
  while (whole >= 1000) {
    groups.push_back(static_cast<int>(whole % 1000));
    whole /= 1000;
  }
  std::string text = std::to_string(whole);
  char buf[8];
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
    std::snprintf(buf, sizeof buf, ",%03d", *it);
    text += buf;
  }
  return text;
}

std::string FormatPeriodCaption(int32_t periodType, int32_t count, int32_t /*language*/) {
  // The period names of titles, by period type. The Chinese interfaces
  // use the same order; until their string tables exist they show these.
  static const char* const kNames[] = {"Yearly",
                                       "Quarterly",
                                       "Monthly",
                                       "Weekly",
                                       "Daily",
                                       "8 Hours",
                                       "6 Hours",
                                       "4 Hours",
                                       "3 Hours",
                                       "2 Hours",
                                       "Fully 120 Minutes",
                                       " 90 Minutes",
                                       "Hourly",
                                       "Fully 60 Minutes",
                                       "Half Hourly",
                                       "Fully 30 Minutes",
                                       "15 Minutes",
                                       "5 Minutes",
                                       "%d Minutes",
                                       "1 Minute",
                                       "Change",
                                       "Tick",
                                       "%d Tick Period",
                                       "Yearly",
                                       "Session"};
  constexpr int32_t kCount = static_cast<int32_t>(sizeof kNames / sizeof kNames[0]);
  std::string item;
  if (periodType >= 0 && periodType < kCount) {
    item = kNames[periodType];
    const size_t mark = item.find("%d");
    if (mark != std::string::npos) item.replace(mark, 2, std::to_string(count));
  }
  std::string text = "   - " + item;
  if (item.size() < 15) text.append(15 - item.size(), ' ');
  return text;
}

bool IsUsableBoxSize(double size) { return std::isfinite(size) && size > 0; }

double SafeBoxSize(double size, double high, double low, double fallback) {
  const double range = std::fabs(high - low);
  const bool rangeUsable = std::isfinite(range) && range > 0;
  if (!IsUsableBoxSize(size)) {
    if (!rangeUsable) return IsUsableBoxSize(fallback) ? fallback : 1.0;
    size = range / kMaxChartBoxes;
  }
  if (rangeUsable && range / size > kMaxChartBoxes) size = range / kMaxChartBoxes;
  return size;
}
