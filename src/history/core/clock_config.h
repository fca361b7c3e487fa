// The time-zone setting that exchange time is reckoned with. The time keys
// and the trading timetable read it here, never from the settings object: the
// owner of the settings applies the value when the settings are loaded or
// changed (the link at login, tests in their fixtures).
#pragma once

#include <atomic>
#include <cstdint>

class CClockConfig {
 public:
  // The settings' own default: the user's clock is exchange time (UTC+8).
  static constexpr int32_t kDefaultTimeZoneMinutes = -480;

  // The "GMT" setting: minutes, sign inverted (-480 is UTC+8).
  void SetExchangeTimeZoneMinutes(int32_t minutes) { m_nTimeZoneMinutes.store(minutes, std::memory_order_relaxed); }
  int32_t GetExchangeTimeZoneMinutes() const { return m_nTimeZoneMinutes.load(std::memory_order_relaxed); }

  // Exchange time - the user's time, in seconds: 28800 + 60 x the minutes.
  int64_t ExchangeSpanSeconds() const { return 28800 + 60 * static_cast<int64_t>(GetExchangeTimeZoneMinutes()); }

 private:
  // Read from any thread that converts keys; written by the settings' owner.
  std::atomic<int32_t> m_nTimeZoneMinutes{kDefaultTimeZoneMinutes};
};

// The program's clock configuration.
CClockConfig& ClockConfig();
