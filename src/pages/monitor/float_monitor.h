// The rules the floating monitor windows share, without a window: how many
// may live at once, their Window-menu title and the refusal of one more.
//
// A floating window runs a monitor page's own data side (CMonitorPage) on a
// copy of the page; what differs lives in its window (ui/float_monitor_wnd.h).
#pragma once

#include <atomic>
#include <string>

// One live floating monitor window's place in the process-wide count.
// Taking a place raises the count even when it is refused (the count then
// tells the refusal apart from other failures); the place is given back
// when the holder goes.
class CFloatMonitorSlot {
 public:
  static constexpr int kMaxWindows = 5;

  CFloatMonitorSlot() = default;
  ~CFloatMonitorSlot() { Release(); }
  CFloatMonitorSlot(const CFloatMonitorSlot&) = delete;
  CFloatMonitorSlot& operator=(const CFloatMonitorSlot&) = delete;

  // Raises the count (once per holder); false when the count now passes
  // the limit.
  bool Take();
  // Lowers the count again, if this holder raised it.
  void Release();
  bool IsTaken() const { return m_taken; }

  // Floating monitor windows counted now.
  static int LiveCount();

 private:
  bool m_taken = false;
};

// The Window menu's entry: the page caption, ":" and the page's tab title.
std::string FloatMonitorTitle(const std::string& caption, const std::string& tabTitle);
// The refusal of a sixth window in interface language `language` (1
// English, 2 Big5, 3 GB; others English): the text followed by the limit.
std::string FloatMonitorLimitMessage(int language);
