// The price path of an instrument: a seeded random walk in log price with a
// step per trading day (a small gap at the open, the rest across the day's
// minutes) and a minute walk inside each day, pinned so that the seed's
// values hold on the anchor day (the trading day under way at the server's
// clock, or the last one before it): the previous trading day closes at the
// seed's previous close, the anchor day opens at the seed's open and trades
// at the seed's price at the clock's minute. The live walk starts there, so
// the first live bar continues the last history bar.
//
// Day closes come from a table made once per instrument (one hash per
// calendar day, with a weak pull towards the anchor so ten years stay in a
// believable range); a day's minutes from 330 hashes. Volumes follow a
// U-shaped daily profile (busy open and close, a smaller lift after lunch)
// summing to the day's volume; on the anchor day the minutes up to the clock
// sum to the seed's day volume.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "seed.h"

namespace qs {

// Hashes of the generator: one 64-bit value from a code, a day and a slot.
inline std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}
inline std::uint64_t CodeHash(std::string_view code) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : code) h = (h ^ c) * 1099511628211ull;
  return h;
}
inline std::uint64_t Noise(std::uint64_t code, std::int64_t a, std::int64_t b) {
  return Mix(code ^ Mix(static_cast<std::uint64_t>(a) * 0x100000001B3ull ^ static_cast<std::uint64_t>(b)));
}

inline constexpr std::int64_t kSecondsPerDay = 86400;
// Trading sessions in minutes of the day, Monday to Friday: 09:30-12:00, 13:00-16:00.
struct TradingSession {
  int start, end;
};
inline constexpr TradingSession kTradingSessions[] = {{570, 720}, {780, 960}};
inline constexpr int kTradingMinutes = 330;

// 0 Sunday .. 6 Saturday; 1970-01-01 was a Thursday.
inline int Weekday(std::int64_t days) { return static_cast<int>(((days + 4) % 7 + 7) % 7); }
// Weekdays less the holidays the timetable and the holiday list name.
bool IsTradingDay(std::int64_t day);
// The first day that has bars: Monday 2000-01-03.
std::int64_t FirstDataDay();

// Trading minutes from the open up to a moment of its day, 0 to 330: a
// moment inside minute k (from 1) counts k, the lunch break counts 150.
int TradingMinuteAt(std::int64_t secondsOfDay);
// Trading minutes of the day that have ended by a moment of it, 0 to 330.
int EndedMinutesAt(std::int64_t secondsOfDay);
// Exchange seconds of the end of trading minute k (1 to 330) of a day.
std::int64_t MinuteEnd(std::int64_t day, int k);

// One minute of the path, prices in units of the instrument.
struct PathMinute {
  std::int64_t open, high, low, close;
  std::int64_t volume;
};

class PricePath {
 public:
  PricePath() = default;
  // `now`: exchange seconds of the server's clock, which picks the anchor day.
  PricePath(const SymbolSeed& seed, std::int64_t now);

  bool ready() const { return !close_.empty(); }
  std::int64_t anchor_day() const { return anchor_day_; }
  // The clock the path was laid for.
  std::int64_t start() const { return start_; }
  // The anchor day's last minute ended by the clock (at least the first, 1
  // to 330): it closes at the seed's price.
  int anchor_minute() const { return anchor_minute_; }

  // The 330 minutes of a trading day, the first from 09:30 to 09:31.
  void Day(std::int64_t day, std::array<PathMinute, kTradingMinutes>& out) const;
  // Minutes 1 to `last` of a trading day as one bar: the first open, the
  // last close, the range and the volume of those minutes.
  PathMinute Summary(std::int64_t day, int last) const;
  // The price in units at a moment inside minute k (1 to 330) of a day
  // whose minutes are `minutes`: between the minute's open and close, within
  // its range.
  std::int64_t PriceInside(const std::array<PathMinute, kTradingMinutes>& minutes, int k, int second,
                           std::uint64_t noise) const;

 private:
  template <bool kMinuteVolumes, class Emit>
  std::int64_t Walk(std::int64_t day, int last, Emit&& emit) const;
  double LogClose(std::int64_t day) const;
  std::int64_t Units(double logPrice) const;

  std::uint64_t code_ = 0;
  std::int64_t tick_ = 1;
  std::int64_t lot_ = 1;
  std::int64_t price_ = 0;  // the seed's values, in units
  std::int64_t prev_close_ = 0;
  std::int64_t open_ = 0;
  double day_sigma_ = 0.015;
  std::int64_t first_day_ = 0;
  std::int64_t anchor_day_ = 0;
  std::int64_t start_ = 0;
  int anchor_minute_ = kTradingMinutes;
  std::int64_t day_volume_ = 0;  // the seed's, reached at the anchor day's clock minute
  double base_volume_ = 0;       // a typical day's volume
  std::vector<double> close_;    // log close by calendar day from first_day_
  // Whole days' summaries as made (volume -1: not yet), by calendar day
  // from first_day_: the server answers on one thread.
  mutable std::vector<PathMinute> summaries_;
};

}  // namespace qs
