#include "price_path.h"

#include <algorithm>
#include <cmath>

#include "civil_days.h"
#include "reference_files.h"

namespace qs {
namespace {

constexpr int kLunchMinute = 150;                 // trading minutes of the morning session
constexpr double kPullPerDay = 0.003;             // of the distance to the anchor's log price
constexpr double kGapShare = 0.2;                 // of a day's deviation taken at the open
constexpr double kVolumeSpread = 0.35;            // of the log of a day's volume
constexpr int kCalendarDaysAhead = 1200;          // a server may run on past its anchor day
constexpr std::int64_t kCalendarLastDay = 47482;  // 2099-12-31

// About a standard normal from one hash: four 16-bit uniforms summed.
double Normal(std::uint64_t h) {
  const double sum = static_cast<double>(h & 0xFFFF) + static_cast<double>((h >> 16) & 0xFFFF) +
                     static_cast<double>((h >> 32) & 0xFFFF) + static_cast<double>(h >> 48);
  return (sum / 65536.0 - 2.0) * 1.7320508075688772;
}
double Uniform(std::uint64_t h) { return static_cast<double>(h >> 11) / 9007199254740992.0; }

// A day's spread of log returns by the kind of instrument.
double DaySigma(const SymbolSeed& s) {
  if (!s.moves) return 0;
  switch (s.type) {
    case 'S': return 0.017;
    case 'W': return 0.045;
    case 'O': return 0.04;
    case 'C': return 0.012;
    case 'I': return s.market == "INDEX" ? 0.011 : 0.005;  // an index, or a currency
    default: return 0.012;
  }
}

// The day's volume profile without its noise: busy at both ends, lifted
// after lunch.
double Profile(int k) {
  const double u = (k - 0.5) / kTradingMinutes - 0.5;
  double w = 1.0 + 12.0 * u * u;
  if (k > kLunchMinute) w += 1.2 * std::exp(-(k - kLunchMinute - 1) / 8.0);
  return w;
}

// Trading days from 2000 on, looked up rather than worked out per bar.
struct Calendar {
  std::int64_t first = DaysFromCivil(2000, 1, 3);
  std::vector<bool> trading;
  Calendar() {
    trading.resize(static_cast<std::size_t>(kCalendarLastDay - first + 1));
    for (std::size_t i = 0; i < trading.size(); ++i) {
      const std::int64_t day = first + static_cast<std::int64_t>(i);
      const int w = Weekday(day);
      trading[i] = w >= 1 && w <= 5 && !IsHoliday(day);
    }
  }
};
const Calendar& TheCalendar() {
  static const Calendar calendar;
  return calendar;
}

}  // namespace

bool IsTradingDay(std::int64_t day) {
  const Calendar& c = TheCalendar();
  if (day >= c.first && day - c.first < static_cast<std::int64_t>(c.trading.size()))
    return c.trading[static_cast<std::size_t>(day - c.first)];
  const int w = Weekday(day);
  return w >= 1 && w <= 5 && !IsHoliday(day);
}

std::int64_t FirstDataDay() { return TheCalendar().first; }

int TradingMinuteAt(std::int64_t secondsOfDay) {
  const std::int64_t m = secondsOfDay / 60;
  if (m < kTradingSessions[0].start) return 0;
  if (m < kTradingSessions[0].end) return static_cast<int>(m - kTradingSessions[0].start) + 1;
  if (m < kTradingSessions[1].start) return kLunchMinute;
  if (m < kTradingSessions[1].end) return kLunchMinute + static_cast<int>(m - kTradingSessions[1].start) + 1;
  return kTradingMinutes;
}

int EndedMinutesAt(std::int64_t secondsOfDay) {
  const std::int64_t m = secondsOfDay / 60;
  if (m < kTradingSessions[0].start) return 0;
  if (m < kTradingSessions[0].end) return static_cast<int>(m - kTradingSessions[0].start);
  if (m < kTradingSessions[1].start) return kLunchMinute;
  if (m < kTradingSessions[1].end) return kLunchMinute + static_cast<int>(m - kTradingSessions[1].start);
  return kTradingMinutes;
}

std::int64_t MinuteEnd(std::int64_t day, int k) {
  const int minute = k <= kLunchMinute ? kTradingSessions[0].start + k : kTradingSessions[1].start + k - kLunchMinute;
  return day * kSecondsPerDay + minute * 60;
}

PricePath::PricePath(const SymbolSeed& seed, std::int64_t now)
    : code_(CodeHash(seed.code)),
      tick_(std::max<std::int64_t>(1, seed.tick)),
      lot_(std::max<std::int64_t>(1, seed.lot)),
      price_(std::max(tick_, seed.price)),
      prev_close_(seed.prev_close > 0 ? seed.prev_close : std::max(tick_, seed.price)),
      open_(seed.open > 0 ? seed.open : (seed.prev_close > 0 ? seed.prev_close : std::max(tick_, seed.price))),
      day_sigma_(DaySigma(seed)) {
  // The anchor: the trading day under way (from its open) or the last one before.
  const std::int64_t clockDay = FloorDiv(now, kSecondsPerDay);
  const std::int64_t secs = now - clockDay * kSecondsPerDay;
  anchor_day_ = clockDay;
  if (!IsTradingDay(clockDay) || TradingMinuteAt(secs) == 0) {
    anchor_day_ = clockDay - 1;
    for (int i = 0; i < 60 && !IsTradingDay(anchor_day_); ++i) --anchor_day_;
    anchor_minute_ = kTradingMinutes;
  } else {
    anchor_minute_ = std::max(1, EndedMinutesAt(secs));
  }
  first_day_ = std::min(FirstDataDay(), anchor_day_ - 1);
  std::int64_t previous = anchor_day_ - 1;  // the trading day before the anchor
  while (previous > first_day_ && !IsTradingDay(previous)) --previous;

  // A typical day trades what the seed's day volume would come to at the close.
  double share = 0, total = 0;
  for (int k = 1; k <= kTradingMinutes; ++k) {
    total += Profile(k);
    if (k <= anchor_minute_) share += Profile(k);
  }
  day_volume_ = std::max<std::int64_t>(0, seed.volume);
  base_volume_ = static_cast<double>(day_volume_) / std::max(share / total, 0.1);

  close_.assign(static_cast<std::size_t>(anchor_day_ + kCalendarDaysAhead - first_day_ + 1), 0.0);
  auto at = [&](std::int64_t day) -> double& { return close_[static_cast<std::size_t>(day - first_day_)]; };
  const double anchorLog = std::log(static_cast<double>(price_));
  // Back from the previous close, one day's return at a time.
  for (std::int64_t d = previous; d < anchor_day_; ++d) at(d) = std::log(static_cast<double>(prev_close_));
  for (std::int64_t d = previous; d > first_day_; --d) {
    if (!IsTradingDay(d)) {
      at(d - 1) = at(d);
      continue;
    }
    const double r = day_sigma_ * Normal(Noise(code_, d, 7));
    at(d - 1) = at(d) - r + kPullPerDay * (anchorLog - at(d));
  }
  // The anchor day closes where its minutes end; later days walk on from there.
  std::array<PathMinute, kTradingMinutes> minutes;
  Day(anchor_day_, minutes);
  at(anchor_day_) = std::log(static_cast<double>(minutes.back().close));
  for (std::int64_t d = anchor_day_ + 1; d - first_day_ < static_cast<std::int64_t>(close_.size()); ++d) {
    const double r = IsTradingDay(d) ? day_sigma_ * Normal(Noise(code_, d, 7)) : 0.0;
    at(d) = at(d - 1) + r + (r != 0.0 ? kPullPerDay * (anchorLog - at(d - 1)) : 0.0);
  }
}

double PricePath::LogClose(std::int64_t day) const {
  const std::int64_t i = std::clamp<std::int64_t>(day - first_day_, 0, static_cast<std::int64_t>(close_.size()) - 1);
  return close_[static_cast<std::size_t>(i)];
}

std::int64_t PricePath::Units(double logPrice) const {
  const double units = std::exp(logPrice);
  const double ticks = std::round(units / static_cast<double>(tick_));
  if (!(ticks >= 1)) return tick_;
  if (ticks > 1e15) return static_cast<std::int64_t>(1e15) * tick_;
  return static_cast<std::int64_t>(ticks) * tick_;
}

void PricePath::Day(std::int64_t day, std::array<PathMinute, kTradingMinutes>& out) const {
  // Where the day's minutes are pinned: the anchor day trades at the seed's
  // price at the clock's minute, any other day closes at its table close.
  double open, pinned;
  int mark;
  if (day == anchor_day_) {
    open = std::log(static_cast<double>(open_));
    pinned = std::log(static_cast<double>(price_));
    mark = std::max(1, anchor_minute_);
  } else {
    const double previous = close_.empty() ? std::log(static_cast<double>(prev_close_)) : LogClose(day - 1);
    open = previous + kGapShare * day_sigma_ * Normal(Noise(code_, day, 1));
    pinned = close_.empty() ? previous : LogClose(day);
    mark = kTradingMinutes;
  }
  if (day_sigma_ == 0) open = pinned = std::log(static_cast<double>(price_));
  const double minuteSigma = day_sigma_ / std::sqrt(static_cast<double>(kTradingMinutes));
  std::array<double, kTradingMinutes + 1> walk;
  walk[0] = 0;
  for (int k = 1; k <= kTradingMinutes; ++k)
    walk[static_cast<std::size_t>(k)] =
        walk[static_cast<std::size_t>(k - 1)] + minuteSigma * Normal(Noise(code_, day, 1000 + k));
  const double drift = walk[static_cast<std::size_t>(mark)] - (pinned - open);
  auto path = [&](int k) {
    const double w = walk[static_cast<std::size_t>(k)];
    return k <= mark ? open + w - drift * k / mark : pinned + w - walk[static_cast<std::size_t>(mark)];
  };

  // Volumes: cumulative shares of the day's noisy profile, in whole lots.
  std::array<double, kTradingMinutes + 1> cumulative;
  cumulative[0] = 0;
  for (int k = 1; k <= kTradingMinutes; ++k)
    cumulative[static_cast<std::size_t>(k)] =
        cumulative[static_cast<std::size_t>(k - 1)] + Profile(k) * (0.6 + 0.8 * Uniform(Noise(code_, day, 3000 + k)));
  // The anchor day reaches the seed's day volume at the clock's minute;
  // another day trades a typical day's volume, more or less.
  const bool anchor = day == anchor_day_;
  const double lots =
      anchor ? static_cast<double>(day_volume_) / static_cast<double>(lot_)
             : base_volume_ / static_cast<double>(lot_) *
                   std::exp(kVolumeSpread * Normal(Noise(code_, day, 3)) - kVolumeSpread * kVolumeSpread / 2);
  const double scale = cumulative[static_cast<std::size_t>(anchor ? mark : kTradingMinutes)];

  std::int64_t before = 0;
  double previousLog = path(0);
  for (int k = 1; k <= kTradingMinutes; ++k) {
    const double x = path(k);
    const double wiggle = std::abs(0.6 * minuteSigma * Normal(Noise(code_, day, 2000 + k)));
    PathMinute& m = out[static_cast<std::size_t>(k - 1)];
    m.open = Units(previousLog);
    m.close = Units(x);
    m.high = std::max({Units(std::max(previousLog, x) + wiggle), m.open, m.close});
    m.low = std::max(tick_, std::min({Units(std::min(previousLog, x) - wiggle), m.open, m.close}));
    const std::int64_t upTo =
        anchor && k == mark
            ? day_volume_
            : static_cast<std::int64_t>(std::llround(lots * cumulative[static_cast<std::size_t>(k)] / scale)) * lot_;
    m.volume = std::max<std::int64_t>(0, upTo - before);
    before += m.volume;
    previousLog = x;
  }
}

std::int64_t PricePath::PriceInside(const std::array<PathMinute, kTradingMinutes>& minutes, int k, int second,
                                    std::uint64_t noise) const {
  const PathMinute& m = minutes[static_cast<std::size_t>(std::clamp(k, 1, kTradingMinutes) - 1)];
  const double p =
      static_cast<double>(m.open) + static_cast<double>(m.close - m.open) * std::clamp(second, 0, 59) / 60.0;
  const std::int64_t ticks = static_cast<std::int64_t>(std::llround(p / static_cast<double>(tick_))) +
                             static_cast<std::int64_t>(noise % 3) - 1;
  return std::clamp(ticks * tick_, m.low, m.high);
}

}  // namespace qs
