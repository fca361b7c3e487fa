/*
 * Keeps the owned watchers and calls them when the connection state changes. Removal and the walk
 * share a depth counter: while a walk runs, an entry is only marked, and the outermost walk erases
 * the marked entries at its end, so a callback can remove its own watcher.
 */
#include "store/watchers/watcher.h"

#include <cstdio>

std::string CWatcher::GetDebugName() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "CWatcher(%d)", m_nClientId);
  return buf;
}

CWatcherList::~CWatcherList() = default;

int CWatcherList::Add(std::unique_ptr<CWatcher> watcher) {
  if (!watcher) return m_nCount;
  m_list.push_back(Entry{std::move(watcher), false});
  return ++m_nCount;
}

void CWatcherList::Remove(const CWatcher& probe) {
  for (auto it = m_list.begin(); it != m_list.end(); ++it) {
    // A marked entry is passed over, so a second detach with an equal probe takes the next match
    // instead of lowering the count twice for one watcher.
    if (it->removed || !it->watcher->Matches(probe)) continue;
    --m_nCount;
    if (m_nBroadcastDepth > 0) {
      // The broadcast walk may still be inside this watcher: delete later.
      it->removed = true;
    } else {
      m_list.erase(it);
    }
    return;
  }
}

int CWatcherList::Broadcast(int state) {
  int visited = 0;
  ++m_nBroadcastDepth;
  // Watchers added during the walk are not called this time.
  const auto end = m_list.end();
  auto last = m_list.empty() ? end : std::prev(end);
  if (!m_list.empty()) {
    for (auto it = m_list.begin();; ++it) {
      if (!it->removed) {
        ++visited;
        it->watcher->OnConnectState(state);
      }
      if (it == last) break;
    }
  }
  if (--m_nBroadcastDepth == 0) Sweep();
  return visited;
}

void CWatcherList::Sweep() {
  m_list.remove_if([](const Entry& e) { return e.removed; });
}

namespace {
CWatcherList* g_pWatcherList = nullptr;
}

CWatcherList* GetWatcherList() { return g_pWatcherList; }
void SetWatcherList(CWatcherList* list) { g_pWatcherList = list; }
