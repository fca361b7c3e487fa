/*
 * Estimates the current time between server time messages by adding the ticks elapsed since
 * receipt to the stored clock, and turns quote texts into numbers. Both estimates read the shared
 * server clock through one replaceable tick source, so a test that swaps the source moves them
 * together.
 */
#include "history/managers/manager_common.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <utility>

#include "platform/trim.h"
#include "store/common/exchange_clock.h"
#include "store/common/run_state.h"

namespace {
std::function<uint32_t()>& TickSource() {
  static std::function<uint32_t()> source;
  return source;
}

// Both stored times must carry a year; until they do, each estimate falls back to its own
// substitute clock.
bool HasServerTime() {
  const CServerClock& clock = GetServerClock();
  return clock.serverTime.year > 0 && clock.userTime.year > 0;
}
}  // namespace

uint32_t ManagerTickMs() {
  const auto& source = TickSource();
  return source ? source() : GetTickCountMs();
}

void SetManagerTickSourceForTesting(std::function<uint32_t()> source) { TickSource() = std::move(source); }

CTimeKey EstimateUserNow() {
  if (!HasServerTime()) return ExchangeNow();
  const CServerClock& clock = GetServerClock();
  CTimeKey now = clock.userTime;
  const uint32_t tick = ManagerTickMs();
  int32_t second;
  if (tick < clock.receiptTick) {
    second = CTimeKey::FromTime(std::time(nullptr)).second;
  } else {
    const int64_t elapsed = (tick - clock.receiptTick) / 1000;
    // A message stamped second 50 and read 15 s later gives 65, held at 59; a sum below zero
    // becomes 0.
    const int64_t s = elapsed + (clock.serverSecond % 60);
    second = static_cast<int32_t>(s > 59 ? 59 : s);
  }
  now.second = second < 0 ? 0 : second;
  return now;
}

CTimeKey EstimateServerNow(int32_t& ms) {
  ms = 0;
  if (!HasServerTime()) return CTimeKey::FromTime(std::time(nullptr));
  const CServerClock& clock = GetServerClock();
  CTimeKey now = clock.serverTime;
  if (now.second < 0) now.second = 0;
  const uint32_t tick = ManagerTickMs();
  // Unsigned subtraction: correct across one wrap of the tick count.
  const uint32_t elapsed = tick - clock.receiptTick;
  // With 61500 ms elapsed the key moves on by 61 s and ms becomes 500.
  now.AddSeconds(elapsed / 1000);
  ms = static_cast<int32_t>(elapsed % 1000);
  return now;
}

bool ParseQuoteNumber(std::string_view text, double& out) {
  text = TrimQuoteText(text);
  if (text.empty() || text.size() > 64) return false;
  char buf[65];
  size_t n = 0;
  // Dropping the commas turns "1,234.5A" into 1234.5 with the A left unread; out is written only
  // on success.
  for (char c : text) {
    if (c != ',') buf[n++] = c;
  }
  const char* first = buf;
  const char* last = buf + n;
  if (first != last && *first == '+') ++first;  // from_chars takes no plus sign
  double v = 0;
  const auto res = std::from_chars(first, last, v, std::chars_format::fixed);
  if (res.ec != std::errc() || res.ptr == first || !std::isfinite(v)) return false;
  out = v;
  return true;
}
