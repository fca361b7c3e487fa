// Shared helpers of the history tests: hexadecimal byte fixtures, a scoped
// time-zone setting, a scoped TZ environment variable and a request sender
// that records what it was asked to send.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "history/core/clock_config.h"
#include "history/core/timekey.h"
#include "history/managers/history_request_sender.h"

namespace histtest {

// "0A 0b ff" -> bytes (blanks and line breaks ignored).
inline std::string Hex(const std::string& text) {
  std::string out;
  int nibbles = 0;
  unsigned value = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      continue;
    }
    value = value * 16 + static_cast<unsigned>(d);
    if (++nibbles == 2) {
      out.push_back(static_cast<char>(value));
      nibbles = 0;
      value = 0;
    }
  }
  return out;
}

// Sets the time-zone setting (minutes) of the clock configuration for the
// scope of a test.
class ScopedTimeZoneSetting {
 public:
  explicit ScopedTimeZoneSetting(int32_t minutes) : m_old(ClockConfig().GetExchangeTimeZoneMinutes()) {
    ClockConfig().SetExchangeTimeZoneMinutes(minutes);
  }
  ~ScopedTimeZoneSetting() { ClockConfig().SetExchangeTimeZoneMinutes(m_old); }

 private:
  int32_t m_old;
};

// Runs a scope under another TZ (for example one with daylight saving).
class ScopedTZ {
 public:
  explicit ScopedTZ(const char* tz) {
    const char* old = std::getenv("TZ");
    m_had = old != nullptr;
    if (old) m_old = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedTZ() {
    if (m_had) {
      ::setenv("TZ", m_old.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  bool m_had = false;
  std::string m_old;
};

// Keeps every history request it is given, in order, and reports it sent.
class RecordingSender : public CHistoryRequestSender {
 public:
  int SendRQRH(uint16_t id, const std::string& text) override {
    sent.push_back({id, text});
    return 1;
  }
  std::vector<std::pair<uint16_t, std::string>> sent;
};

inline CTimeKey K(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return CTimeKey(y, mo, d, h, mi, s); }

inline std::string Show(const CTimeKey& k) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%d-%d-%d %d:%d:%d", k.year, k.month, k.day, k.hour, k.minute, k.second);
  return buf;
}

}  // namespace histtest
