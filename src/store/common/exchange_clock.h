// The terminal's one clock: exchange time, as the status bar shows it. Every
// date and time a page shows, stores or requests comes from here, never from
// the computer's own date.
//
// While logged in it is the last server time plus the seconds since it
// arrived; a server time older than a minute (or none at all) is no longer
// trusted, and it is then the computer's UTC clock moved by the time-zone
// setting, as it is while offline. Offsets are minutes and the arithmetic is
// on whole civil seconds, so a half-hour zone is exact and a second past 59
// carries into the minute, the hour and the day.
#pragma once

#include <cstdint>
#include <ctime>

#include "history/core/timekey.h"
#include "store/common/run_state.h"

namespace exchangeclock {

// A server time older than this is stale.
inline constexpr uint32_t kFreshServerTimeMs = 60000;

// Every part set and within a calendar's range.
bool IsWholeTime(const CTimeKey& t);
// The parts of `t` in UTC.
CTimeKey UtcKey(std::time_t t);

// `nowUtc` moved by the "GMT" setting (minutes, sign inverted: -480 is
// UTC+8).
CTimeKey LocalExchangeTime(std::time_t nowUtc, int32_t gmtSetting);

// The moment at `nowUtc` and `nowTick` (the monotonic millisecond count the
// clock's receipt tick is of).
CTimeKey ShownTime(bool dataReady, const CServerClock& clock, std::time_t nowUtc, uint32_t nowTick, int32_t gmtSetting);

}  // namespace exchangeclock

// Exchange time now, from the installed run state, the computer's UTC clock
// and the "GMT" setting.
CTimeKey ExchangeNow();

// The same moment as a time value of the computer's calendar (what
// `CTimeKey::GetTime` gives, and what the pages keep their times in): its
// local broken-down parts are the exchange date and time.
std::time_t ExchangeNowTime();
