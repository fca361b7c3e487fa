/*
 * Turns raw quote texts into display texts: price changes and mid prices, the depth line of a
 * price level, and update times shifted by a market's delay. The price functions read both texts
 * through ReadNumber() and print through FormatFinite(), so a missing or non-finite number ends as
 * an empty text. The depth line grows over several calls, one slot each, in a fixed 21-character
 * text where a slot overwrites only its own places. The two times start from the shared server
 * clock and go out through NotifyField().
 */
#include "store/options/value_formats.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "history/core/timekey.h"
#include "platform/format.h"
#include "store/common/market_delay.h"
#include "store/common/run_state.h"
#include "store/options/field_subscription_table.h"
#include "store/symbols/symbol_record.h"

namespace option_values {

std::optional<double> ReadNumber(std::string_view text) {
  double value = 0.0;
  size_t consumed = 0;
  if (ParseDouble(text, value, &consumed)) return value;
  // A number that was read but is not finite is missing; no number is 0.
  if (consumed > 0) return std::nullopt;
  return 0.0;
}

std::string FormatFinite(const char* format, double value) {
  if (!std::isfinite(value)) return {};
  return FormatDouble(format, value);
}

}  // namespace option_values

using option_values::FormatFinite;
using option_values::ReadNumber;

std::string FormatPercentChange(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return {};
  const auto bv = ReadNumber(b);
  const auto av = ReadNumber(a);
  // A text without a number counts as 0: as b it gives an empty result, as a against b "50" it
  // gives "-100.00".
  if (!bv || *bv == 0.0 || !av) return {};
  return FormatFinite("%+.2f", (*av - *bv) / *bv * 100);
}

std::string FormatNetChange(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return {};
  const auto bv = ReadNumber(b);
  const auto av = ReadNumber(a);
  // Nothing is divided here, but a b of 0 gives an empty text just as in FormatPercentChange(), so
  // both changes are blank for it.
  if (!bv || *bv == 0.0 || !av) return {};
  return FormatFinite("%+.4f", *av - *bv);
}

std::string FormatMidPrice(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return {};
  const auto av = ReadNumber(a);
  const auto bv = ReadNumber(b);
  // Unlike the two changes, a 0 on either side is used: "0" and "10" give "5.0000".
  if (!av || !bv) return {};
  return FormatFinite("%.4f", (*av + *bv) * 0.5);
}

namespace {

// Places 0-3 and 11-14 take the volumes; the counts start at 5 and 16. Place 10 is not written by
// any slot.
constexpr char kDepthTemplate[] = "    (   )      (   ) ";
constexpr size_t kDepthLength = 21;
constexpr size_t kPartWidth = 4;

// A piece that does not fit its four places is shown in the shortest of
// these forms that fits (units, then thousands, millions ... with one
// decimal, then without), so the other parts keep their places.
std::string FitPart(std::string text, double units) {
  if (text.size() <= kPartWidth) {
    if (text.size() < kPartWidth) text.insert(0, kPartWidth - text.size(), ' ');
    return text;
  }
  static const struct {
    double scale;
    const char* suffix;
  } kUnits[] = {{1.0, ""}, {1e3, "K"}, {1e6, "M"}, {1e9, "G"}, {1e12, "T"}};
  for (const auto& unit : kUnits) {
    for (int decimals = 1; decimals >= 0; --decimals) {
      // Whole units have no suffix and no decimal. With 12345, "12345" and "12.3K" are too long,
      // so " 12K" is taken.
      if (unit.scale == 1.0 && decimals == 1) continue;
      std::string candidate = FormatFinite(decimals ? "%.1f" : "%.0f", units / unit.scale) + unit.suffix;
      if (candidate.size() <= kPartWidth) return std::string(kPartWidth - candidate.size(), ' ') + candidate;
    }
  }
  return std::string(kPartWidth, '*');
}

// The volume of a level; in the thousands form the value counts thousands.
std::string VolumeText(double v, bool thousands) {
  if (v == 0) return std::string(kPartWidth, ' ');
  std::string text;
  if (thousands) {
    if (v < 1) {
      text = FormatFinite("%4.0lf", v * 1000);
    } else if (v < 10) {
      // The first decimal is dropped when it is 0: 2.04 gives "  2K" and 2.5 gives "2.5K".
      const bool firstDecimalZero = static_cast<int64_t>(v * 10) % 10 == 0;
      text = FormatFinite(firstDecimalZero ? "%3.0lfK" : "%3.1lfK", v);
    } else if (v < 1000) {
      text = FormatFinite("%3.0lfK", v);
    } else if (v < 9951) {
      // From 9951 on, one decimal would print as "10.0M", five places, so the next branch drops
      // the decimal.
      text = FormatFinite("%.1lfM", v / 1000);
    } else {
      text = FormatFinite("%3.0lfM", v / 1000);
    }
    return FitPart(std::move(text), v * 1000);
  }
  if (v < 1) {
    text = FormatFinite("%.2lf", v);
  } else if (v < 9951) {
    text = FormatFinite("%4.0lf", v);
  } else if (v < 100000) {
    const bool hundredsZero = static_cast<int64_t>(v / 100) % 10 == 0;
    text = FormatFinite(hundredsZero ? "%3.0lfK" : "%3.1lfK", v / 1000);
  } else if (v < 1000000) {
    text = FormatFinite("%3.0lfK", v / 1000);
  } else if (v < 10000000) {
    text = FormatFinite("%.1lfM", v / 1000000);
  } else {
    text = FormatFinite("%3.0lfM", v / 1000000);
  }
  return FitPart(std::move(text), v);
}

// Replaces as many characters as it writes, so the level keeps its length while the piece ends
// within it.
void WriteAt(std::string& level, size_t pos, const std::string& piece) { level.replace(pos, piece.size(), piece); }

}  // namespace

void CFieldSubscriptionTable::FormatDepthText(const std::string& code, std::string& levelText, std::string_view value,
                                              int slot) const {
  if (levelText.empty()) {
    levelText = kDepthTemplate;
  } else if (levelText.size() < kDepthLength) {
    levelText.append(kDepthTemplate + levelText.size());
  } else if (levelText.size() > kDepthLength) {
    levelText.resize(kDepthLength);
  }
  if (slot < 1 || slot > 4) return;

  // A missing number counts as 0 and blanks its places, clearing the value shown before.
  const double v = ReadNumber(value).value_or(0.0);
  if (slot == 1 || slot == 3) {
    const CSymbolRecord* record = FindRecord(code);
    const bool thousands = record != nullptr && record->GetMarketId() == 3;
    const size_t pos = slot == 1 ? 0 : 11;
    WriteAt(levelText, pos, VolumeText(v, thousands));
    levelText[pos + 4] = '(';
    return;
  }

  // Order counts: three places and ')', or four places and ')' one further.
  const size_t pos = slot == 2 ? 5 : 16;
  std::string count;
  if (v == 0) {
    count = "   ";
  } else if (v < 1000) {
    count = FormatFinite("%3.0lf", v);
  } else {
    count = FormatFinite("%4.0lf", v);
  }
  // The length decides, not the value: 999.7 prints as "1000" and needs the fourth place.
  if (count.size() <= 3) {
    WriteAt(levelText, pos, count);
    levelText[pos + 3] = ')';
    // Clears a ')' that an earlier four-place count left here.
    levelText[pos + 4] = ' ';
  } else {
    WriteAt(levelText, pos, FitPart(std::move(count), v));
    levelText[pos + 4] = ')';
  }
}

void CFieldSubscriptionTable::SetUpdateTimes(std::string code, int updateKind) {
  if (updateKind == 0) return;

  const CServerClock& clock = GetServerClock();
  // Elapsed time on the monotonic clock, so a change of the computer's clock
  // cannot move the seconds backwards.
  const uint32_t elapsedSeconds = (GetTickCountMs() - clock.receiptTick) / 1000;
  int64_t seconds = static_cast<int64_t>(clock.serverSecond) + elapsedSeconds;
  // Only the seconds run on, the minute comes from the clock's keys, so they stop at 59: second 50
  // plus 15 elapsed shows 59.
  if (seconds > 59) seconds = 59;
  if (seconds < 0) seconds = 0;

  // Copies, so the delay below does not move the shared clock. With a delay of 15 minutes, 10:05
  // becomes 09:50.
  CTimeKey server = clock.serverTime;
  CTimeKey user = clock.userTime;

  if (const CSymbolRecord* record = FindRecord(code)) {
    const int minutes = MarketDelaysOf(GetMarketDelayText()).Minutes(record->GetMarketId());
    if (minutes > 0) {
      // Calendar arithmetic on the keys' own parts: no daylight-saving
      // rule of the computer's time zone takes part.
      server.AddSeconds(-60LL * minutes);
      user.AddSeconds(-60LL * minutes);
    }
  }

  auto timeText = [seconds](const CTimeKey& key) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(key.hour), static_cast<int>(key.minute),
                  static_cast<int>(seconds));
    return std::string(text);
  };
  NotifyField(code, 128, timeText(server), updateKind);
  NotifyField(code, 161, timeText(user), updateKind);
}
