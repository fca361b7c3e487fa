// The application's table of floating windows and their entries in the
// main frame's Window menu. The table gives each window a command id from
// 35301 to 35400; the menu rules work on a small menu model so that they
// are the same for the real menu and for a test's list.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The entries of one popup menu as the rules see them: a command id (0 for
// a separator) at each position.
class CMenuModel {
 public:
  virtual ~CMenuModel() = default;
  virtual int Count() const = 0;
  virtual int IdAt(int pos) const = 0;
  virtual void InsertAt(int pos, int id, const std::string& text) = 0;
  // Removes every entry with this command id.
  virtual void RemoveById(int id) = 0;
};

class CFloatWndTable {
 public:
  static constexpr uint16_t kHeaderId = 35300;  // "--- Float Windows ---"
  static constexpr uint16_t kFirstId = 35301;
  static constexpr uint16_t kLastId = 35400;
  static constexpr int kSlots = kLastId - kHeaderId + 1;  // slot 0 (the header) is never given out
  // The class library's Window commands (new window, arrange, cascade, ...).
  static constexpr int kFirstWindowCommand = 57648;
  static constexpr int kLastWindowCommand = 57663;

  // The first free id, or 0 (nothing changed) for null or a full table. A
  // window already in the table keeps its id.
  uint16_t Add(void* wnd);
  // Clears every slot holding the window; the ids that were cleared.
  std::vector<uint16_t> Remove(void* wnd);
  // The window of an id 35300-35400, else null.
  void* Get(int id) const;
  // Id and window of every occupied slot, in slot order: a copy, so that a
  // caller may close windows (which unregister) while walking it.
  std::vector<std::pair<uint16_t, void*>> Snapshot() const;

 private:
  mutable std::mutex m_lock;
  void* m_slots[kSlots] = {};
};

// Where the entry of `id` goes in the Window menu: 0 when it does not go in
// (id outside 35300-35400, no menu, already there, or no Window command to
// follow); otherwise after the last floating-window entry, else after the
// last Window command.
int FloatMenuInsertPosition(const CMenuModel* menu, int id);
// Inserts the entry (and first the header when it is missing) at `pos`;
// returns the position after what was inserted.
int AddFloatMenuEntry(CMenuModel& menu, int pos, int id, const std::string& title, const std::string& headerText);
// Removes the entry; the header goes too once no window entry is left.
void RemoveFloatMenuEntry(CMenuModel& menu, int id);
// Removes the header and every window entry.
void RemoveFloatWndMenu(CMenuModel& menu);
// Adds the entries of every registered window again, in slot order.
void RebuildFloatWndMenu(CMenuModel& menu, const std::vector<std::pair<uint16_t, void*>>& slots,
                         const std::function<std::string(void*)>& title, const std::string& headerText);
