#include "shell/frame_clock.h"

#include <cstdio>

namespace frameclock {

namespace {

bool IsWholeTime(const CTimeKey& t) {
  return t.GetYear() > 0 && t.GetMonth() >= 1 && t.GetMonth() <= 12 && t.GetDay() >= 1 && t.GetHour() >= 0 &&
         t.GetMinute() >= 0 && t.GetSecond() >= 0;
}

CTimeKey UtcKey(std::time_t t) {
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return CTimeKey();
  return CTimeKey(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace

CTimeKey LocalExchangeTime(std::time_t nowUtc, int32_t gmtSetting) {
  int64_t civil = 0;
  if (!UtcKey(nowUtc).ToCivilSeconds(civil)) return CTimeKey();
  return CTimeKey::FromCivilSeconds(civil - 60LL * gmtSetting);
}

CTimeKey ShownTime(bool dataReady, const CServerClock& clock, std::time_t nowUtc, uint32_t nowTick,
                   int32_t gmtSetting) {
  if (dataReady && IsWholeTime(clock.userTime)) {
    // Unsigned subtraction: right across the tick counter's wrap.
    const uint32_t elapsed = nowTick - clock.receiptTick;
    int64_t civil = 0;
    if (elapsed < kFreshServerTimeMs && clock.userTime.ToCivilSeconds(civil))
      return CTimeKey::FromCivilSeconds(civil + elapsed / 1000);
  }
  return LocalExchangeTime(nowUtc, gmtSetting);
}

void RunClockOffline(CServerClock& clock, std::time_t nowUtc, int32_t gmtSetting) {
  clock.serverTime = UtcKey(nowUtc);
  clock.userTime = LocalExchangeTime(nowUtc, gmtSetting);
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
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d%s", hour12, time.GetMinute(), time.GetSecond(),
                hour < 12 ? "AM " : "PM ");
  return text;
}

}  // namespace frameclock
