// The alert centre's notices: what study alerts raised on charts, newest
// first. Studies may add from any thread, so the queue has its own lock;
// readers copy an entry under the lock and use the copy outside it.
//
// A notice names the view that raised it by an id, never by its address:
// a closed view's address may be reused by a new one, its id never is.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

struct CAlertEntry {
  uint64_t viewId = 0;
  std::string time;  // "%02d:%02d:%02d", local time of adding
  std::string symbol;
  std::string description;
  std::string content;
};

// The ids views raise notices under; 0 is never given out.
uint64_t NextAlertViewId();

// Cuts a Big5 text to at most `size` - 1 bytes (the field size less its
// terminating zero) without splitting a double-byte character.
std::string CutAlertText(std::string_view text, size_t size);

class CAlertList {
 public:
  // Field sizes of a notice, each with room for a terminating zero.
  static constexpr size_t kTimeSize = 16;
  static constexpr size_t kSymbolSize = 32;
  static constexpr size_t kDescriptionSize = 64;
  static constexpr size_t kContentSize = 128;

  enum class EJump { kNoEntry, kJumped, kViewGone };

  CAlertList();

  // Notices are taken only while the window exists.
  void SetAccepting(bool accepting) { m_bAccepting = accepting; }
  bool IsAccepting() const { return m_bAccepting; }

  // Puts a notice at the front; null texts stay empty. Returns the new
  // count, 0 when notices are not being taken.
  int Add(const char* symbol, const char* description, const char* content, uint64_t viewId);
  int GetCount() const;
  // A copy of notice `index` (0 = newest); false outside the list.
  bool GetEntry(int index, CAlertEntry& entry) const;
  // Column 0 time, 1 symbol, 2 description, 3 content; empty outside.
  std::string GetCellText(int index, int column) const;

  // Jumps to the view of notice `index`: `activateView` finds the view by
  // its id among the live ones and brings it forward, or answers false.
  EJump Jump(int index, const std::function<bool(uint64_t viewId)>& activateView) const;

  // Tests fix the clock.
  void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

 private:
  mutable std::mutex m_lock;
  std::deque<CAlertEntry> m_entries;
  std::atomic<bool> m_bAccepting{false};
  std::function<std::time_t()> m_clock;
};
