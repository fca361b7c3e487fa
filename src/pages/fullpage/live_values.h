// The full page's live-value bookkeeping, free of windows: the throttle that
// holds back values of an item that changes more often than every 400 ms
// (kept as whole records and handed on by the one-second timer), the sums
// of labelled and computed items, the racing keys and the items' value
// history lists.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One value as the view's watcher hands it over.
struct CLiveValue {
  uint16_t tag1 = 0;
  uint16_t tag2 = 0;
  std::string key;
  uint16_t fieldId = 0;
  int kind = 0;
  std::string value;
};

// The throttle. Both maps are keyed by tag1 << 16 | tag2. The clock gives
// milliseconds as a wrapping 32-bit tick count.
class CFullPageUpdateQueue {
 public:
  static constexpr uint32_t kMinGapMs = 400;
  static constexpr uint32_t kDeferMs = 800;

  explicit CFullPageUpdateQueue(std::function<uint32_t()> clock = {});

  // True when the value is to be applied now; false when it was kept back
  // (only update kind 2 is ever kept back).
  bool Admit(const CLiveValue& value);
  // Both maps are emptied at the next value or timer tick.
  void RequestReset();
  // The kept-back values whose time has come, taken out of the queue under
  // the lock and handed to the caller, which applies them after leaving it.
  std::vector<CLiveValue> TakeDue();
  size_t DeferredCount() const;

  static uint32_t KeyOf(uint16_t tag1, uint16_t tag2) { return uint32_t{tag1} << 16 | tag2; }

 private:
  struct Deferred {
    uint32_t arrival = 0;
    CLiveValue value;
  };
  uint32_t Now() const;
  void ResetIfAsked();

  std::function<uint32_t()> m_clock;
  mutable std::mutex m_lock;
  std::map<uint32_t, uint32_t> m_lastUpdate;
  std::map<uint32_t, Deferred> m_deferred;
  bool m_reset = false;
};

// Milliseconds of the monotonic clock as a wrapping tick count.
uint32_t FullPageTickCount();

// A shown value read as a whole number for the sums: commas removed, an
// optional sign and digits; anything that is not a number counts 0.
int64_t SummandOf(std::string_view text);
// The sum of several shown values, in 64 bits.
int64_t SumShownValues(const std::vector<std::string>& texts);

// "JC%.2dD%.2d%.2d" of a racing page's symbol number; none for the first
// number of each block of 197.
std::optional<std::string> RacingKeyOf(long number);
// The item code a race page's item asks for: race number `race` and the
// item's horse number n (above 0).
std::string RaceItemCode(long race, long n);

// "%10.1f" of a close, the same under every locale.
std::string FormatHistoryClose(double close);

// The last values of items, oldest first, by history key; a null list is
// no longer fed. The history key is "%s%3d" of a symbol and an item index.
class CValueHistory {
 public:
  static constexpr size_t kMaxEntries = 10000;

  static std::string KeyOf(const std::string& symbol, int index);
  static std::string RacingKeyOf(const std::string& racingKey, int index);
  // The number read from the key's third character on (the page number of
  // racing pages).
  static long PageNumberOf(const std::string& key);
  // The item index in the key's last three characters.
  static int IndexOf(const std::string& key);

  bool Has(const std::string& key) const { return m_lists.count(key) != 0; }
  bool IsNull(const std::string& key) const;
  // Null when the key has no list or a stopped one.
  std::vector<std::string>* Find(const std::string& key);
  void Stop(const std::string& key) { m_lists[key] = std::nullopt; }
  // Appends a live value; the oldest go while more than `keep` are held.
  void Append(const std::string& key, const std::string& value, size_t keep);
  // A history reply: `count` entries (at most kMaxEntries), the closes of
  // the bars oldest first, the rest empty. A stopped list stays stopped.
  void Fill(const std::string& key, const std::vector<double>& closes, long count);
  void Clear() { m_lists.clear(); }
  const std::map<std::string, std::optional<std::vector<std::string>>>& Lists() const { return m_lists; }

 private:
  std::map<std::string, std::optional<std::vector<std::string>>> m_lists;
};

// The page-wide step back through the history lists: Page Up (older)
// raises the offset while it is below n - 1, Page Down lowers it while it is
// at least 1. True when the offset moved.
bool StepHistoryOffset(int& offset, size_t entries, bool pageUp);
// The entry an offset shows (n - offset - 1), or null.
const std::string* HistoryEntryAt(const std::vector<std::string>& list, int offset);
