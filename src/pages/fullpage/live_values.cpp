/*
 * Spaces out live values that arrive too quickly, and provides the sums, racing codes and value
 * histories shown with them. A value goes through Admit, which lets it pass or parks it under its
 * key; TakeDue later hands out parked values unless a newer one has passed since. Both work on the
 * same two maps under m_lock, and a requested reset takes effect at the next call that checks for
 * it. Histories are lists with the newest entry last, read by an offset counted back from the end.
 */
#include "pages/fullpage/live_values.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "pages/fullpage/gadget_types.h"
#include "platform/steady_clock.h"

// Cut to 32 bits, the count wraps after about 49.7 days, which Admit and TakeDue allow for.
uint32_t FullPageTickCount() { return static_cast<uint32_t>(SteadyNowMs()); }

CFullPageUpdateQueue::CFullPageUpdateQueue(std::function<uint32_t()> clock) : m_clock(std::move(clock)) {}

uint32_t CFullPageUpdateQueue::Now() const { return m_clock ? m_clock() : FullPageTickCount(); }

// The caller must hold m_lock.
void CFullPageUpdateQueue::ResetIfAsked() {
  if (!m_reset) return;
  m_lastUpdate.clear();
  m_deferred.clear();
  m_reset = false;
}

bool CFullPageUpdateQueue::Admit(const CLiveValue& value) {
  if (value.kind != 2) return true;
  const uint32_t key = KeyOf(value.tag1, value.tag2);
  std::lock_guard lock(m_lock);
  ResetIfAsked();
  const uint32_t now = Now();
  if (auto it = m_lastUpdate.find(key); it != m_lastUpdate.end()) {
    const uint32_t last = it->second;
    // A later time than now means the count wrapped; the same millisecond
    // is no gap at all.
    if (last <= now && now - last < kMinGapMs) {
      // Each key parks one value: a newer one replaces it and restarts its wait. m_lastUpdate
      // keeps the last admitted time, so a steady stream still gets through once the gap has
      // passed.
      m_deferred[key] = Deferred{now, value};
      return false;
    }
  }
  m_lastUpdate[key] = now;
  return true;
}

void CFullPageUpdateQueue::RequestReset() {
  std::lock_guard lock(m_lock);
  m_reset = true;
}

// A pending reset discards the parked values, so that call returns nothing. Handing a value out
// does not change m_lastUpdate.
std::vector<CLiveValue> CFullPageUpdateQueue::TakeDue() {
  std::vector<CLiveValue> due;
  std::lock_guard lock(m_lock);
  if (m_reset) {
    ResetIfAsked();
    return due;
  }
  const uint32_t now = Now();
  for (auto it = m_deferred.begin(); it != m_deferred.end();) {
    const uint32_t arrival = it->second.arrival;
    if (auto last = m_lastUpdate.find(it->first); last != m_lastUpdate.end() && last->second > arrival) {
      // A newer value was applied directly meanwhile.
      it = m_deferred.erase(it);
      continue;
    }
    // A clock below the arrival time has wrapped; the value goes out at once instead of waiting
    // for the count to catch up.
    if (now < arrival || now - arrival > kDeferMs) {
      due.push_back(std::move(it->second.value));
      it = m_deferred.erase(it);
      continue;
    }
    ++it;
  }
  return due;
}

size_t CFullPageUpdateQueue::DeferredCount() const {
  std::lock_guard lock(m_lock);
  return m_deferred.size();
}

// Reads the leading whole number: "1,234.5" gives 1234. Text without a number, or one beyond 64
// bits, gives 0. Blanks and a plus are skipped by hand because from_chars accepts neither.
int64_t SummandOf(std::string_view text) {
  std::string digits;
  digits.reserve(text.size());
  for (char c : text)
    if (c != ',') digits += c;
  size_t i = 0;
  while (i < digits.size() && (digits[i] == ' ' || digits[i] == '\t')) ++i;
  if (i < digits.size() && digits[i] == '+') ++i;
  int64_t value = 0;
  const char* first = digits.data() + i;
  const auto [end, ec] = std::from_chars(first, digits.data() + digits.size(), value);
  if (ec != std::errc()) return 0;
  (void)end;
  return value;
}

int64_t SumShownValues(const std::vector<std::string>& texts) {
  int64_t sum = 0;
  for (const auto& text : texts) {
    // Overflow needs two operands of the same sign, so the sign of v tells which limit was passed.
    const int64_t v = SummandOf(text);
    // Saturate rather than wrap: a sum is never shown with the wrong sign.
    if (__builtin_add_overflow(sum, v, &sum)) sum = v > 0 ? INT64_MAX : INT64_MIN;
  }
  return sum;
}

namespace {

std::string RacingCode(long a, long b, long c) {
  char out[48];
  std::snprintf(out, sizeof out, "JC%.2ldD%.2ld%.2ld", a, b, c);
  return out;
}

}  // namespace

// Numbers run in blocks of 197: one without a code, then 14 x 14 codes. So 1 gives none, 2 gives
// JC01D0101, 197 gives JC01D1414, 198 none and 199 JC02D0101.
std::optional<std::string> RacingKeyOf(long number) {
  if (number < 1) return std::nullopt;
  const long q = (number - 1) / 197;
  const long t = number - 197 * q;
  if (t == 1) return std::nullopt;
  const long m = t - 2;
  return RacingCode(q + 1, m / 14 + 1, m % 14 + 1);
}

// Here n counts from 1 without the codeless number: race 3, n 15 gives JC03D0201.
std::string RaceItemCode(long race, long n) { return RacingCode(race, (n - 1) / 14 + 1, (n - 1) % 14 + 1); }

// Right-aligned to 10 characters: 12.34 becomes six blanks and "12.3". A number too long for the
// buffer shows as 0.0.
std::string FormatHistoryClose(double close) {
  char digits[64];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, close, std::chars_format::fixed, 1);
  std::string text = ec == std::errc() ? std::string(digits, end) : std::string("0.0");
  if (text.size() < 10) text.insert(0, 10 - text.size(), ' ');
  return text;
}

// IndexOf reads back the last three characters, so an index must fit in three, such as "  7".
std::string CValueHistory::KeyOf(const std::string& symbol, int index) {
  char number[16];
  std::snprintf(number, sizeof number, "%3d", index);
  return symbol + number;
}

std::string CValueHistory::RacingKeyOf(const std::string& racingKey, int index) {
  return KeyOf(racingKey + " ", index);
}

long CValueHistory::PageNumberOf(const std::string& key) {
  return key.size() > 2 ? GadgetTextToLong(std::string_view(key).substr(2)) : 0;
}

int CValueHistory::IndexOf(const std::string& key) {
  return static_cast<int>(GadgetTextToLong(key.size() >= 3 ? std::string_view(key).substr(key.size() - 3) : key));
}

// True only for a key that is present without a list; Find returns null for that and for a missing
// key alike.
bool CValueHistory::IsNull(const std::string& key) const {
  auto it = m_lists.find(key);
  return it != m_lists.end() && !it->second;
}

std::vector<std::string>* CValueHistory::Find(const std::string& key) {
  auto it = m_lists.find(key);
  return it != m_lists.end() && it->second ? &*it->second : nullptr;
}

// Adds only to a list that Fill has made; the oldest entries are dropped from the front.
void CValueHistory::Append(const std::string& key, const std::string& value, size_t keep) {
  std::vector<std::string>* list = Find(key);
  if (list == nullptr) return;
  list->push_back(value);
  if (list->size() > keep) list->erase(list->begin(), list->begin() + static_cast<long>(list->size() - keep));
}

// Replaces the whole list, but a key held as null stays null. A count of 5 with 3 closes leaves
// two empty texts at the end.
void CValueHistory::Fill(const std::string& key, const std::vector<double>& closes, long count) {
  auto [it, made] = m_lists.try_emplace(key, std::vector<std::string>());
  if (!it->second) return;
  const size_t n = static_cast<size_t>(std::clamp<long>(count, 0, static_cast<long>(kMaxEntries)));
  std::vector<std::string> list(n);
  for (size_t i = 0; i < n && i < closes.size(); ++i) list[i] = FormatHistoryClose(closes[i]);
  it->second = std::move(list);
}

// Offset 0 is the newest entry; with 5 entries paging up stops at 4. False means the offset did
// not change.
bool StepHistoryOffset(int& offset, size_t entries, bool pageUp) {
  if (pageUp) {
    if (entries == 0 || offset >= static_cast<int>(entries) - 1) return false;
    ++offset;
    return true;
  }
  if (offset < 1) return false;
  --offset;
  return true;
}

// With 5 entries, offset 1 gives index 3; offset 5 gives -1 and so null.
const std::string* HistoryEntryAt(const std::vector<std::string>& list, int offset) {
  const long at = static_cast<long>(list.size()) - offset - 1;
  return at >= 0 && at < static_cast<long>(list.size()) ? &list[static_cast<size_t>(at)] : nullptr;
}
