// The clock of the main frame's status bar: the moment the date and time
// panes show, and their texts.
//
// Offsets are minutes and the arithmetic is on whole civil seconds, so a
// half-hour zone is exact and a second past 59 carries into the minute, the
// hour and the day. While logged in the panes follow the last server time
// plus the seconds since it arrived; a server time older than a minute (or
// none at all) is no longer trusted, and the panes then show the computer's
// clock moved by the time-zone setting, as they do while offline. Both panes
// show one and the same moment, so the date never lags the time at midnight.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "history/core/timekey.h"
#include "store/common/run_state.h"

namespace frameclock {

// A server time older than this is stale.
inline constexpr uint32_t kFreshServerTimeMs = 60000;

// `nowUtc` moved by the "GMT" setting (minutes, sign inverted: -480 is
// UTC+8).
CTimeKey LocalExchangeTime(std::time_t nowUtc, int32_t gmtSetting);

// The moment the panes show. `nowTick` is the monotonic millisecond count
// (the clock's receipt tick is of the same count).
CTimeKey ShownTime(bool dataReady, const CServerClock& clock, std::time_t nowUtc, uint32_t nowTick, int32_t gmtSetting);

// Keeps the server time record running from the computer's clock while
// offline: the raw key is `nowUtc` in UTC, the exchange key that moved by the
// setting. The receipt fields stay those of the last real server time.
void RunClockOffline(CServerClock& clock, std::time_t nowUtc, int32_t gmtSetting);

// "%d %b %y " in English month abbreviations (never the locale's), e.g.
// "15 Dec 26 ".
std::string DatePaneText(const CTimeKey& time);
// "%I:%M:%S" followed by "AM " or "PM ", e.g. "12:00:00PM ".
std::string TimePaneText(const CTimeKey& time);

}  // namespace frameclock
