/*
 * Gives floating windows their menu command ids and keeps their entries in a menu. An id is
 * kHeaderId plus the slot index, so subtraction leads back to the slot. The table stores plain
 * window pointers, never deletes them, and holds m_lock around each access to the slots. The menu
 * functions take no lock: they work on the model and on a list such as Snapshot returns.
 */
#include "shell/app_float_table.h"

namespace {

bool IsFloatId(int id) { return id >= CFloatWndTable::kHeaderId && id <= CFloatWndTable::kLastId; }
bool IsWindowCommand(int id) {
  return id >= CFloatWndTable::kFirstWindowCommand && id <= CFloatWndTable::kLastWindowCommand;
}

}  // namespace

uint16_t CFloatWndTable::Add(void* wnd) {
  if (!wnd) return 0;
  std::lock_guard<std::mutex> guard(m_lock);
  // The whole table is searched before a free slot is taken, since a free slot may lie ahead of
  // the one the window already has.
  for (int i = 1; i < kSlots; ++i)
    if (m_slots[i] == wnd) return static_cast<uint16_t>(kHeaderId + i);
  for (int i = 1; i < kSlots; ++i) {
    if (!m_slots[i]) {
      m_slots[i] = wnd;
      return static_cast<uint16_t>(kHeaderId + i);
    }
  }
  return 0;
}

std::vector<uint16_t> CFloatWndTable::Remove(void* wnd) {
  std::vector<uint16_t> ids;
  if (!wnd) return ids;
  std::lock_guard<std::mutex> guard(m_lock);
  for (int i = 1; i < kSlots; ++i) {
    if (m_slots[i] == wnd) {
      m_slots[i] = nullptr;
      ids.push_back(static_cast<uint16_t>(kHeaderId + i));
    }
  }
  return ids;
}

void* CFloatWndTable::Get(int id) const {
  // The header's id passes this test and yields null, because slot 0 is never filled.
  if (!IsFloatId(id)) return nullptr;
  std::lock_guard<std::mutex> guard(m_lock);
  return m_slots[id - kHeaderId];
}

std::vector<std::pair<uint16_t, void*>> CFloatWndTable::Snapshot() const {
  std::vector<std::pair<uint16_t, void*>> out;
  std::lock_guard<std::mutex> guard(m_lock);
  for (int i = 1; i < kSlots; ++i)
    if (m_slots[i]) out.emplace_back(static_cast<uint16_t>(kHeaderId + i), m_slots[i]);
  return out;
}

int FloatMenuInsertPosition(const CMenuModel* menu, int id) {
  if (!menu || !IsFloatId(id)) return 0;
  const int count = menu->Count();
  int lastFloat = -1;
  int lastCommand = -1;
  for (int pos = 0; pos < count; ++pos) {
    const int entry = menu->IdAt(pos);
    if (entry == id) return 0;
    if (IsFloatId(entry)) lastFloat = pos;
    if (IsWindowCommand(entry)) lastCommand = pos;
  }
  // A header standing alone counts as a float entry too. With window commands at positions 0 to 3
  // and no float entry the result is 4; a real position is at least 1, which leaves 0 free to mean
  // no.
  if (lastFloat >= 0) return lastFloat + 1;
  if (lastCommand >= 0) return lastCommand + 1;
  return 0;
}

int AddFloatMenuEntry(CMenuModel& menu, int pos, int id, const std::string& title, const std::string& headerText) {
  bool hasHeader = false;
  for (int i = 0; i < menu.Count(); ++i) hasHeader = hasHeader || menu.IdAt(i) == CFloatWndTable::kHeaderId;
  if (hasHeader) {
    menu.InsertAt(pos, id, title);
    return pos + 1;
  }
  // With `pos` 4 the header lands at 4, the entry at 5, and the next one goes to 6.
  menu.InsertAt(pos, CFloatWndTable::kHeaderId, headerText);
  menu.InsertAt(pos + 1, id, title);
  return pos + 2;
}

void RemoveFloatMenuEntry(CMenuModel& menu, int id) {
  menu.RemoveById(id);
  int left = 0;
  for (int i = 0; i < menu.Count(); ++i) left += IsFloatId(menu.IdAt(i)) ? 1 : 0;
  // The count includes the header, so a single remaining entry is normally the header itself.
  if (left == 1) menu.RemoveById(CFloatWndTable::kHeaderId);
}

void RemoveFloatWndMenu(CMenuModel& menu) {
  for (int id = CFloatWndTable::kHeaderId; id <= CFloatWndTable::kLastId; ++id) menu.RemoveById(id);
}

void RebuildFloatWndMenu(CMenuModel& menu, const std::vector<std::pair<uint16_t, void*>>& slots,
                         const std::function<std::string(void*)>& title, const std::string& headerText) {
  if (slots.empty()) return;
  // Only the first entry's place is looked up; the others follow from the returned positions. If
  // that entry is still in the menu the result is 0 and nothing is added, so old entries must be
  // removed before a rebuild.
  int pos = FloatMenuInsertPosition(&menu, slots.front().first);
  if (pos == 0) return;
  for (const auto& [id, wnd] : slots) pos = AddFloatMenuEntry(menu, pos, id, title(wnd), headerText);
}
