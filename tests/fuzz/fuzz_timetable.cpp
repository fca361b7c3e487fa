// Fuzz target: the trading-session timetable file ("timetable.conf") of
// arbitrary bytes is loaded, then every query the views and the live-bar
// builder make is asked for a spread of markets, codes and times. Nothing
// may crash or overflow; a file that loads has answers in their ranges.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "settings/app_settings.h"
#include "store/reference/timetable.h"

namespace {

void Ask(const CTimetable& t, uint32_t market, const std::string& code) {
  const CTimeKey times[] = {CTimeKey(2025, 1, 15, 10, 0, 0), CTimeKey(2025, 1, 18, 2, 30, 0),
                            CTimeKey(2025, 2, 10, 23, 59, 0), CTimeKey(2025, 12, 31, 0, 0, 0)};
  for (const CTimeKey& k : times) {
    FUZZ_CHECK(t.IsTradingDay(k, market, code) >= 0);
    t.IsTradingDayAt(k, market, code);
    t.IsClosedDay(code, k);
    t.IsInSession(&k, market, code);
    t.IsInSessionAt(&k, market, code);
    CTimeKey later = k;
    later.AddSeconds(3600);
    t.CheckBarInSession(k, later, market, code);
    t.CheckBarInSessionAt(k, later, market, code);
    const int minutes = t.GetTradingMinutes(market, &k, &later, code);
    FUZZ_CHECK(minutes >= -1 && minutes <= 2 * 1440);
    CTimeKey out;
    t.SnapToSessionStart(k, market, code, out, 0);
    t.GetTradingDayPhase(k, market, code);
    CTimeKey start, end;
    for (int i = 0; i < 3; ++i) t.GetSessionByIndex(i, k, start, end, market, code);
    t.IsAfterDayStart(k, market, code);
    start = k;
    t.GetGroupSessionSpan(start, end, market, code, 0);
    t.IsSameTradingDay(&k, &later, code);
    t.IsSameSessionDay(&k, &later, code);
  }
  // Open and close are HHMM of a session token: hours up to 24, minutes up to 59.
  uint16_t hhmm = 0;
  t.GetOpenTime(market, code, hhmm);
  FUZZ_CHECK(hhmm / 100 <= 24 && hhmm % 100 <= 59);
  t.GetCloseTime(market, code, hhmm);
  FUZZ_CHECK(hhmm / 100 <= 24 && hhmm % 100 <= 59);
  int32_t offset = 0;
  t.GetDayStartOffset(market, code, offset);
  t.GetDaySplitTime(market, code, offset);
  CTimeKey start, end(2025, 1, 15, 10, 0, 0);
  t.GetSessionBounds(market, code, &start, &end);
  t.HasSessionGroups(market);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::QuietHome();
    AppSettings().m_nGMT = -480;
    fuzz::RunTime().serverClock.userTime = CTimeKey(2025, 1, 15, 10, 0, 0);
    fuzz::RunTime().serverClock.serverTime = fuzz::RunTime().serverClock.userTime;
    return true;
  }();
  (void)ready;
  fuzz::WriteFile(fuzz::Home() / CTimetable::kFileName, fuzz::AsText(data, size));
  CTimetable t;
  if (!t.Load()) return 0;
  FUZZ_CHECK(t.GetMarketCount() <= size);
  for (uint32_t market : {0u, 1u, 3u, 6u, 14u, 39u, 40u, 41u, 99u, 65535u})
    for (const char* code : {"", "HSI", "00005", "MCHZ5"}) Ask(t, market, code);
  return 0;
}
