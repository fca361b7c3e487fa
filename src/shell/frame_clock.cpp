/*
 * Moves the server clock record on from the computer's time and formats a time key for the date
 * and time panes. The formatters return an empty string for a key that is not whole.
 */
#include "shell/frame_clock.h"

#include <cstdio>

namespace frameclock {

using exchangeclock::IsWholeTime;
using exchangeclock::UtcKey;

void RunClockOffline(CServerClock& clock, std::time_t nowUtc, int32_t gmtSetting) {
  clock.serverTime = UtcKey(nowUtc);
  clock.userTime = LocalExchangeTime(nowUtc, gmtSetting);
  // A negative second is not copied, so the previous `serverSecond` stays.
  if (clock.serverTime.GetSecond() >= 0) clock.serverSecond = clock.serverTime.GetSecond();
}

std::string DatePaneText(const CTimeKey& time) {
  static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (!IsWholeTime(time)) return std::string();
  char text[32];
  std::snprintf(text, sizeof text, "%02d %s %02d ", time.GetDay(), kMonths[time.GetMonth() - 1], time.GetYear() % 100);
  return text;
}

std::string TimePaneText(const CTimeKey& time) {
  if (!IsWholeTime(time)) return std::string();
  const int hour = time.GetHour();
  // Hour 0 becomes 12 AM, 12 stays 12 PM and 15 becomes 03 PM.
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d%s", hour12, time.GetMinute(), time.GetSecond(),
                hour < 12 ? "AM " : "PM ");
  return text;
}

}  // namespace frameclock
