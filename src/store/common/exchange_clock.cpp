/*
 * Works out exchange time from one of two sources. ShownTime prefers the server's time advanced by
 * the ticks since receipt, and falls back to the UTC clock shifted by the zone setting.
 * ExchangeNow feeds it the live values.
 */
#include "store/common/exchange_clock.h"

#include "settings/app_settings.h"

namespace exchangeclock {

bool IsWholeTime(const CTimeKey& t) {
  return t.GetYear() > 0 && t.GetMonth() >= 1 && t.GetMonth() <= 12 && t.GetDay() >= 1 && t.GetHour() >= 0 &&
         t.GetMinute() >= 0 && t.GetSecond() >= 0;
}

CTimeKey UtcKey(std::time_t t) {
  std::tm tm{};
  // A failed conversion gives a default key, not half-filled parts.
  if (!gmtime_r(&t, &tm)) return CTimeKey();
  return CTimeKey(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

CTimeKey LocalExchangeTime(std::time_t nowUtc, int32_t gmtSetting) {
  int64_t civil = 0;
  if (!UtcKey(nowUtc).ToCivilSeconds(civil)) return CTimeKey();
  // A setting of -480 adds 28800 seconds, eight hours.
  return CTimeKey::FromCivilSeconds(civil - 60LL * gmtSetting);
}

CTimeKey ShownTime(bool dataReady, const CServerClock& clock, std::time_t nowUtc, uint32_t nowTick,
                   int32_t gmtSetting) {
  if (dataReady && IsWholeTime(clock.userTime)) {
    // Unsigned subtraction: right across the tick counter's wrap.
    const uint32_t elapsed = nowTick - clock.receiptTick;
    int64_t civil = 0;
    // Whole seconds only: 2900 ms adds 2. At exactly 60000 ms the fallback takes over.
    if (elapsed < kFreshServerTimeMs && clock.userTime.ToCivilSeconds(civil))
      return CTimeKey::FromCivilSeconds(civil + elapsed / 1000);
  }
  return LocalExchangeTime(nowUtc, gmtSetting);
}

}  // namespace exchangeclock

CTimeKey ExchangeNow() {
  return exchangeclock::ShownTime(AreDataManagersReady(), GetServerClock(), std::time(nullptr), GetTickCountMs(),
                                  AppSettings().m_nGMT);
}

std::time_t ExchangeNowTime() { return ExchangeNow().GetTime(0); }
