/*
 * Checks a typed period count against the limit of its period type and registers the related
 * dialog texts; 0 can stand for rejected input because valid counts start at 1.
 */
#include "charttools/chart_period_count.h"

#include <charconv>

#include "history/series/bar_period.h"
#include "platform/strings.h"
#include "platform/trim.h"

int MaxPeriodCount(int periodType) { return periodType == kPeriodTickPeriod ? 60 : 59; }

int ParsePeriodCount(int periodType, const std::string& text) {
  const std::string_view digits = Trim(text);
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Parsing must consume the whole trimmed text: "12a" stops at the letter and gives 0, as do
  // empty and overflowing input.
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  return value >= 1 && value <= MaxPeriodCount(periodType) ? value : 0;
}

void RegisterPeriodCountStrings() {
  static const CResString kTexts[] = {
      {kIdsPeriodMinutesPrompt, "Please enter minutes(1--59):", nullptr, nullptr},
      {kIdsPeriodTicksPrompt, "Please enter period(1--60):", nullptr, nullptr},
      {kIdsPeriodCountRange, "Please enter an integer between 1 and %d.", nullptr, nullptr},
  };
  RegisterMissingStrings(kTexts);
}
