// The clock of the main frame's status bar: the texts of its date and time
// panes, which show the terminal's one clock (store/common/exchange_clock.h).
// Both panes show one and the same moment, so the date never lags the time
// at midnight.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "history/core/timekey.h"
#include "store/common/exchange_clock.h"
#include "store/common/run_state.h"

namespace frameclock {

using exchangeclock::kFreshServerTimeMs;
using exchangeclock::LocalExchangeTime;
using exchangeclock::ShownTime;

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
