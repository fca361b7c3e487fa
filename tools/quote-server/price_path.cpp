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
// after lunch. Minute k (from 1) at index k.
const std::array<double, kTradingMinutes + 1>& Profile() {
  static const std::array<double, kTradingMinutes + 1> profile = [] {
    std::array<double, kTradingMinutes + 1> w{};
    for (int k = 1; k <= kTradingMinutes; ++k) {
      const double u = (k - 0.5) / kTradingMinutes - 0.5;
      double v = 1.0 + 12.0 * u * u;
      if (k > kLunchMinute) v += 1.2 * std::exp(-(k - kLunchMinute - 1) / 8.0);
      w[static_cast<std::size_t>(k)] = v;
    }
    return w;
  }();
  return profile;
}

// Trading days from 2000 on, looked up rather than worked out per bar.
struct Calendar {
  std::int64_t first = DaysFromCivil(2000, 1, 3);
  std::vector<std::uint8_t> trading;  // bytes, not bits: read for every day of every symbol at start
  Calendar() {
    trading.resize(static_cast<std::size_t>(kCalendarLastDay - first + 1));
    for (std::size_t i = 0; i < trading.size(); ++i) {
      const int w = Weekday(first + static_cast<std::int64_t>(i));
      trading[i] = w >= 1 && w <= 5;
    }
    // The holidays a year at a time: the same list the timetable names.
    std::int64_t y, last;
    unsigned m, d;
    CivilFromDays(first, y, m, d);
    CivilFromDays(kCalendarLastDay, last, m, d);
    for (; y <= last; ++y)
      for (const Holiday& h : HolidaysOf(y))
        if (h.day >= first && h.day <= kCalendarLastDay) trading[static_cast<std::size_t>(h.day - first)] = false;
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
  start_ = now;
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
    total += Profile()[static_cast<std::size_t>(k)];
    if (k <= anchor_minute_) share += Profile()[static_cast<std::size_t>(k)];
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

// The walk of a day's minutes up to `last`, each given to `emit` as the
// log prices of its open and close, its wiggle beyond them and (when
// kMinuteVolumes) its volume; returns the volume of those minutes.
template <bool kMinuteVolumes, class Emit>
std::int64_t PricePath::Walk(std::int64_t day, int last, Emit&& emit) const {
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
  // One hash a minute: its step (two 16-bit uniforms), its wiggle and its
  // share of the day's volume.
  std::array<double, kTradingMinutes + 1> walk, cumulative;
  std::array<double, kTradingMinutes + 1> wiggle;
  const std::array<double, kTradingMinutes + 1>& profile = Profile();
  walk[0] = cumulative[0] = 0;
  const std::uint64_t dayHash = Noise(code_, day, 1000);
  for (std::size_t k = 1; k <= kTradingMinutes; ++k) {
    const std::uint64_t h = Mix(dayHash + k * 0xD1B54A32D192ED03ull);
    const double step = (static_cast<double>(h & 0xFFFF) + static_cast<double>((h >> 16) & 0xFFFF)) / 65536.0 - 1.0;
    walk[k] = walk[k - 1] + minuteSigma * 2.449489742783178 * step;
    wiggle[k] = 0.6 * minuteSigma * static_cast<double>((h >> 32) & 0xFFFF) / 65536.0;
    cumulative[k] = cumulative[k - 1] + profile[k] * (0.6 + 0.8 * static_cast<double>(h >> 48) / 65536.0);
  }
  const double driftPerMinute = (walk[static_cast<std::size_t>(mark)] - (pinned - open)) / mark;
  const double after = pinned - walk[static_cast<std::size_t>(mark)];
  auto path = [&](int k) {
    const double w = walk[static_cast<std::size_t>(k)];
    return k <= mark ? open + w - driftPerMinute * k : after + w;
  };
  // The anchor day reaches the seed's day volume at the clock's minute;
  // another day trades a typical day's volume, more or less; whole lots.
  const bool anchor = day == anchor_day_;
  const double lots =
      anchor ? static_cast<double>(day_volume_) / static_cast<double>(lot_)
             : base_volume_ / static_cast<double>(lot_) *
                   std::exp(kVolumeSpread * Normal(Noise(code_, day, 3)) - kVolumeSpread * kVolumeSpread / 2);
  const double scale = cumulative[static_cast<std::size_t>(anchor ? mark : kTradingMinutes)];

  // The volume up to and with minute k; it never falls, so the minutes' volumes are its steps.
  auto upTo = [&](int k) {
    return anchor && k == mark
               ? day_volume_
               : static_cast<std::int64_t>(lots * cumulative[static_cast<std::size_t>(k)] / scale + 0.5) * lot_;
  };
  std::int64_t before = 0;
  double previous = path(0);
  for (int k = 1; k <= last; ++k) {
    const double x = path(k);
    std::int64_t volume = 0;
    if constexpr (kMinuteVolumes) {
      volume = std::max<std::int64_t>(0, upTo(k) - before);
      before += volume;
    }
    emit(k, previous, x, wiggle[static_cast<std::size_t>(k)], volume);
    previous = x;
  }
  return kMinuteVolumes ? before : std::max<std::int64_t>(0, upTo(last));
}

void PricePath::Day(std::int64_t day, std::array<PathMinute, kTradingMinutes>& out) const {
  Walk<true>(day, kTradingMinutes, [&](int k, double open, double close, double wiggle, std::int64_t volume) {
    PathMinute& m = out[static_cast<std::size_t>(k - 1)];
    m.open = Units(open);
    m.close = Units(close);
    m.high = Units(std::max(open, close) + wiggle);
    m.low = Units(std::min(open, close) - wiggle);
    m.volume = volume;
  });
}

PathMinute PricePath::Summary(std::int64_t day, int last) const {
  last = std::clamp(last, 1, kTradingMinutes);
  // Whole days other than the anchor's never change: kept once made.
  const bool keep = last == kTradingMinutes && day != anchor_day_ && day >= first_day_ &&
                    day - first_day_ < static_cast<std::int64_t>(close_.size());
  const std::size_t at = keep ? static_cast<std::size_t>(day - first_day_) : 0;
  if (keep && summaries_.size() == close_.size() && summaries_[at].volume >= 0) return summaries_[at];
  double high = -1e300, low = 1e300, first = 0, lastClose = 0;
  const std::int64_t volume =
      Walk<false>(day, last, [&](int k, double open, double close, double wiggle, std::int64_t) {
        if (k == 1) first = open;
        high = std::max(high, std::max(open, close) + wiggle);
        low = std::min(low, std::min(open, close) - wiggle);
        lastClose = close;
      });
  const PathMinute out{Units(first), Units(high), Units(low), Units(lastClose), volume};
  if (keep) {
    if (summaries_.size() != close_.size()) summaries_.assign(close_.size(), PathMinute{0, 0, 0, 0, -1});
    summaries_[at] = out;
  }
  return out;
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
