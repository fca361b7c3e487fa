/*
 * Stores alert notices newest first and answers the window's questions about them by index. Add
 * cuts the texts to their field sizes and stamps the time before it takes the lock; readers go
 * through GetEntry, which copies one notice under that lock. The sink pointer and the view id
 * counter are shared by the whole program and are atomic.
 */
#include "shell/alerts/alert_list.h"

#include <cstdio>

#include "shell/alerts/alert_sink.h"

namespace {

std::atomic<CAlertSink*> g_alertSink{nullptr};
std::atomic<uint64_t> g_nextViewId{0};

// A string_view must not be built from a null pointer, so null becomes an empty text here.
std::string_view OrEmpty(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace

CAlertSink* GetAlertSink() { return g_alertSink.load(); }
void SetAlertSink(CAlertSink* sink) { g_alertSink.store(sink); }

// Incrementing before returning makes the first id 1, which keeps 0 free to mean no view.
uint64_t NextAlertViewId() { return ++g_nextViewId; }

// Cuts at the first zero byte, then walks from the start, since a second byte alone can look like
// a first one. With size 3 the limit is 2: a letter followed by a double-byte character keeps the
// letter only, as 1 + 2 exceeds 2. Size 0 is handled apart because size - 1 would wrap.
std::string CutAlertText(std::string_view text, size_t size) {
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  const size_t limit = size == 0 ? 0 : size - 1;
  if (text.size() <= limit) return std::string(text);
  size_t end = 0;
  while (end < limit) {
    const auto byte = static_cast<unsigned char>(text[end]);
    const size_t step = byte >= 0x81 && byte <= 0xFE ? 2 : 1;
    if (end + step > limit) break;
    end += step;
  }
  return std::string(text.substr(0, end));
}

CAlertList::CAlertList() : m_clock([] { return std::time(nullptr); }) {}

int CAlertList::Add(const char* symbol, const char* description, const char* content, uint64_t viewId) {
  if (!m_bAccepting) return 0;
  CAlertEntry entry;
  entry.viewId = viewId;
  const std::time_t now = m_clock();
  std::tm local{};
  localtime_r(&now, &local);
  char time[kTimeSize];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  entry.time = time;
  entry.symbol = CutAlertText(OrEmpty(symbol), kSymbolSize);
  entry.description = CutAlertText(OrEmpty(description), kDescriptionSize);
  entry.content = CutAlertText(OrEmpty(content), kContentSize);
  std::lock_guard<std::mutex> guard(m_lock);
  m_entries.push_front(std::move(entry));
  return static_cast<int>(m_entries.size());
}

int CAlertList::GetCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int>(m_entries.size());
}

bool CAlertList::GetEntry(int index, CAlertEntry& entry) const {
  std::lock_guard<std::mutex> guard(m_lock);
  // Checked under the same lock as the copy. Each Add moves the older notices up by one, so an
  // index kept from earlier may name another notice.
  if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return false;
  entry = m_entries[static_cast<size_t>(index)];
  return true;
}

std::string CAlertList::GetCellText(int index, int column) const {
  CAlertEntry entry;
  if (!GetEntry(index, entry)) return {};
  switch (column) {
    case 0: return entry.time;
    case 1: return entry.symbol;
    case 2: return entry.description;
    case 3: return entry.content;
    default: return {};
  }
}

// Works on a copy, so activateView runs without the lock and may itself call the list; the mutex
// isn't recursive.
CAlertList::EJump CAlertList::Jump(int index, const std::function<bool(uint64_t)>& activateView) const {
  CAlertEntry entry;
  if (!GetEntry(index, entry)) return EJump::kNoEntry;
  // Id 0 never names a view: such a notice has nowhere to go.
  if (entry.viewId == 0 || !activateView || !activateView(entry.viewId)) return EJump::kViewGone;
  return EJump::kJumped;
}
