// Small helpers shared by the history, live-bar and recorder managers: the
// millisecond clock they measure elapsed time with, the estimate of the
// server's current time, and bounded readers of quote value texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "history/core/timekey.h"

// Monotonic milliseconds (the platform tick count unless a test replaced it).
uint32_t ManagerTickMs();
// Tests: replaces the tick source; an empty function restores the platform's.
void SetManagerTickSourceForTesting(std::function<uint32_t()> source);

// The server's current time on the user's clock (the last server time
// message's user time) with the seconds estimated from the milliseconds that
// passed since it arrived: the message's seconds plus the elapsed seconds,
// held at 59 (the minute moves only with the next message). When the tick
// count wrapped since then, the computer clock's seconds are used. Before the
// first server time message, the exchange clock (ExchangeNow).
CTimeKey EstimateUserNow();

// The server time as received plus the time elapsed since it arrived, in
// full (minutes and hours carry); `ms` gets the milliseconds of the estimate.
// Before the first server time message, the computer's clock.
CTimeKey EstimateServerNow(int32_t& ms);

// Reads a quote value text as a number: blanks trimmed, commas removed, then
// a decimal number read from the front (a trailing flag character such as
// 'A' or 'B' is allowed after it). False for an empty text, a text longer
// than 64 bytes, a text that does not start with a number, or a value that is
// not finite. Locale-independent.
bool ParseQuoteNumber(std::string_view text, double& out);
