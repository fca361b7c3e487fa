/*
 * Keeps history requests on the road from sending to reply, and caches the loaded bars as one
 * master series per symbol and period. Request registers an id and a series and sends the text
 * through the net manager; AddReplyLine fills that series, and CompleteRequest or FailRequest
 * unlinks the request and calls its owner. RequestSeries then merges a loaded series into the
 * master of its key, records the time range it covers, starts live updates, serves the waiters and
 * refills other registered series. BuildFromLoadedRange cuts a new series from the master when a
 * recorded range covers the wanted start. Masters are owned here, but the registered series are
 * raw pointers, so RemoveSeries has to run before such a series is destroyed.
 */
#include "history/managers/history_manager.h"

#include <algorithm>
#include <atomic>

#include "history/managers/history_reply.h"
#include "history/managers/history_request_sender.h"
#include "history/managers/live_bars.h"
#include "history/managers/manager_common.h"
#include "platform/trim.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"

namespace {

constexpr int kHistoryIdSpan = kLastHistoryRequestId - kFirstHistoryRequestId + 1;  // 500
// Counts up without a reset; NewHistoryRequestId reduces it to the id range, so ids repeat after
// 500 calls and a caller has to check that the id is free.
std::atomic<uint32_t> g_historyIdCounter{0};

// Plain pointers: the setters neither delete the old object nor take ownership of the new one.
CHistoryManager* g_pHistoryManager = nullptr;
CHistoryNetManager* g_pHistoryNetManager = nullptr;
CHistoryIdHolder* g_pHistoryIdHolder = nullptr;

}  // namespace

// Counter 0 gives the first id, 499 the last and 500 the first again. The atomic step keeps two
// simultaneous calls from drawing the same counter value.
int NewHistoryRequestId() {
  return kFirstHistoryRequestId + static_cast<int>(g_historyIdCounter.fetch_add(1) % kHistoryIdSpan);
}

// A value of 503 is stored as 3, so the next id is kFirstHistoryRequestId + 3.
void SetHistoryRequestIdCounterForTesting(int32_t value) {
  g_historyIdCounter.store(static_cast<uint32_t>(value % kHistoryIdSpan));
}

CHistoryIdHolder* GetHistoryIdHolder() { return g_pHistoryIdHolder; }
void SetHistoryIdHolder(CHistoryIdHolder* holder) { g_pHistoryIdHolder = holder; }

CHistoryManager* GetHistoryManager() { return g_pHistoryManager; }
void SetHistoryManager(CHistoryManager* manager) { g_pHistoryManager = manager; }
CHistoryNetManager* GetHistoryNetManager() { return g_pHistoryNetManager; }
void SetHistoryNetManager(CHistoryNetManager* manager) { g_pHistoryNetManager = manager; }

// ---------------------------------------------------------------------------
// CHistoryRequest

CHistoryRequest::CHistoryRequest(std::unique_ptr<CWatcher> owner, uint16_t id, const std::string& symbol,
                                 const CBarPeriod& period, const CTimeKey& start, const CTimeKey& end, void* ownerValue,
                                 int32_t requestFlag)
    : m_pSeries(std::make_unique<CPriceSeries>(symbol, period, start, end, requestFlag, ownerValue)),
      m_pOwner(std::move(owner)),
      m_nId(id),
      m_strSymbol(symbol),
      m_period(period),
      m_start(start),
      m_end(end) {
  // The tick size comes from the symbol's record; without a directory or a record the series stays
  // as it was constructed.
  if (CSymbolDirectory* dir = GetSymbolDirectory()) {
    if (CSymbolRecord* rec = dir->FindHistoryRecord(symbol)) m_pSeries->SetTickSize(rec->GetFurtherCode());
  }
}

// The form used for waiters: it has no series and draws no id, because a waiter is found by its
// key or its owner and not by a reply.
CHistoryRequest::CHistoryRequest(std::unique_ptr<CWatcher> owner, const std::string& symbol, const CBarPeriod& period)
    : m_pOwner(std::move(owner)), m_strSymbol(symbol), m_period(period) {}

CHistoryRequest::~CHistoryRequest() = default;

// ---------------------------------------------------------------------------
// CHistoryRange

CHistoryRange CHistoryRange::OfSeries(const CPriceSeries& series, int openEnd) {
  // Without a first or last bar the matching end becomes the all-wildcard key, so callers here
  // check the bar count before they record a range.
  const CPriceBar* first = series.PeekBar(0);
  const CPriceBar* last = series.PeekBar(series.GetBarCount() - 1);
  return CHistoryRange(first ? first->GetTime() : CTimeKey(), last ? last->GetTime() : CTimeKey(), series.GetBarCount(),
                       openEnd, &series);
}

// The first key is excluded and the last included. Matches lets a last bar holding just a date
// cover times of that day: with last 2024-3-8 and wildcard time parts, key 2024-3-8 10:00:00 sorts
// after it but still matches.
bool CHistoryRange::Contains(const CTimeKey& key) const {
  if (!(m_first < key)) return false;
  if (m_bOpenEnd) return true;
  return key < m_last || key.Matches(m_last);
}

// Widens this range to the union and returns true, or returns false unchanged when the other lies
// wholly before or after. Ends that touch count as overlap: 10..20 merged with 20..30 gives
// 10..30. An open end on either side is kept.
bool CHistoryRange::Merge(const CHistoryRange& other) {
  if (m_first > other.m_first && m_first > other.m_last) return false;
  if (other.m_first > m_first && other.m_first > m_last) return false;
  if (other.m_first < m_first) m_first = other.m_first;
  if (other.m_last > m_last) m_last = other.m_last;
  if (other.m_bOpenEnd) m_bOpenEnd = true;
  return true;
}

// ---------------------------------------------------------------------------
// CHistoryManager

CHistoryManager::CHistoryManager() = default;

CHistoryManager::~CHistoryManager() {
  // Builders still feeding a master must not outlive it.
  if (CLiveBarManager* live = GetLiveBarManager()) {
    // A key reserved by AddWaiter can still hold a null master, hence the test.
    for (auto& [key, master] : m_masters)
      if (master) live->ForgetSeries(master.get());
  }
  // Cleared so that the getters give null instead of a destroyed object.
  if (g_pHistoryManager == this) g_pHistoryManager = nullptr;
  if (g_pHistoryNetManager == this) g_pHistoryNetManager = nullptr;
}

// The range is checked before the cast, since narrowing would turn 65541 into 5 and report another
// request as pending.
bool CHistoryManager::IsPending(int requestId) const {
  return requestId >= 0 && requestId <= 0xFFFF && m_requestMap.count(static_cast<uint16_t>(requestId)) != 0;
}

const CHistoryRequest* CHistoryManager::FindRequest(int requestId) const {
  for (const auto& r : m_pending)
    if (r->GetId() == requestId) return r.get();
  return nullptr;
}

int CHistoryManager::NextFreeId() const {
  // A request that was never answered keeps its id; a new request must not
  // share it, here or at the history data cache (which takes its ids from
  // the same counter), or the replies would reach the wrong requester.
  const CHistoryIdHolder* other = GetHistoryIdHolder();
  // At most one full round of the id range; -1 means that each id drawn was still in use.
  for (int tries = 0; tries < kHistoryIdSpan; ++tries) {
    const int id = NewHistoryRequestId();
    if (!IsPending(id) && !(other && other->IsPending(id))) return id;
  }
  return -1;
}

// A null series tells the owner that the request failed.
void CHistoryManager::Deliver(CWatcher* owner, CPriceSeries* series) {
  if (!owner) return;
  try {
    owner->OnHistoryData(series);
  } catch (...) {
    // An owner's failure must not take the reply road down with it.
  }
}

// Takes a request out of the list, the id map and the outstanding count together, so the three
// stay in step. The id is read from the moved-out request because the list entry is already gone;
// `it` is invalid afterwards.
std::unique_ptr<CHistoryRequest> CHistoryManager::Unlink(RequestList::iterator it) {
  std::unique_ptr<CHistoryRequest> req = std::move(*it);
  m_pending.erase(it);
  m_requestMap.erase(req->GetId());
  --m_nOutstanding;
  return req;
}

// Returns the request id, or -1. A query without an owner is refused silently; when no id is free
// the owner is called with null before -1 is returned.
int CHistoryManager::Request(CHistoryQuery query) {
  if (!query.owner) return -1;
  const std::string symbol = TrimTrailingBlanks(query.symbol);
  const int id = NextFreeId();
  if (id < 0) {
    Deliver(query.owner.get(), nullptr);
    return -1;
  }
  auto req = std::make_unique<CHistoryRequest>(std::move(query.owner), static_cast<uint16_t>(id), symbol, query.period,
                                               query.start, query.end, query.ownerValue, query.requestFlag);
  // Registered before sending, so that a reply arriving during the send already finds its id.
  m_requestMap[static_cast<uint16_t>(id)] = req->GetSeries();
  m_pending.push_back(std::move(req));
  ++m_nOutstanding;

  // The request text is built from a separate series, so sending does not depend on the pending
  // entry, which a reply or a cancel may remove meanwhile.
  CPriceSeries temp(symbol, query.period, query.start, query.end, query.requestFlag, query.ownerValue);
  SendRequest(temp, query.count, query.fieldSet, static_cast<uint16_t>(id));
  return id;
}

int CHistoryManager::SendRequest(const CPriceSeries& series, int32_t count, const std::string& fieldSet, uint16_t id) {
  CHistoryNetManager* net = GetHistoryNetManager();
  // The second test keeps the call from coming back to the same object.
  if (!net || net == this) return 0;
  return net->SendRequest(series, count, fieldSet, id);
}

bool CHistoryManager::AddReplyLine(int requestId, std::string_view record) {
  if (!IsPending(requestId)) return false;
  // The index operator would insert a missing id; the IsPending test above guarantees that the
  // entry exists.
  CPriceSeries* series = m_requestMap[static_cast<uint16_t>(requestId)];
  if (!series) return false;
  return AddHistoryReplyLine(*series, record) >= 0;
}

void CHistoryManager::CompleteRequest(int requestId) {
  if (!IsPending(requestId)) return;
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
    if ((*it)->GetId() != requestId) continue;
    // Unlinked before the owner is called: the owner may cancel or request.
    std::unique_ptr<CHistoryRequest> req = Unlink(it);
    // The series belongs to `req`, which is destroyed on return, so the pointer is good for the
    // length of the callback.
    Deliver(req->GetOwner(), req->GetSeries());
    return;
  }
  // Reached when the id is in the map without a request in the list; dropping it frees the id.
  m_requestMap.erase(static_cast<uint16_t>(requestId));
}

void CHistoryManager::FailRequest(int requestId, int /*status*/) {
  if (!IsPending(requestId)) return;
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
    if ((*it)->GetId() != requestId) continue;
    std::unique_ptr<CHistoryRequest> req = Unlink(it);
    Deliver(req->GetOwner(), nullptr);
    return;
  }
  m_requestMap.erase(static_cast<uint16_t>(requestId));
}

// Cancels at most one entry, looking at sent requests before waiters, and returns how many it
// removed. The cancelled owner is not called, but waiters of the same key are served, since the
// request they may depend on is gone.
int CHistoryManager::CancelRequests(const CWatcher& watcher) {
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
    if (!(*it)->GetOwner() || !(*it)->GetOwner()->Matches(watcher)) continue;
    std::unique_ptr<CHistoryRequest> req = Unlink(it);
    ServeWaiters(req->GetKey());
    return 1;
  }
  for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
    if (!(*it)->GetOwner() || !(*it)->GetOwner()->Matches(watcher)) continue;
    m_waiting.erase(it);
    return 1;
  }
  return 0;
}

int CHistoryManager::CancelClient(int32_t clientId) {
  std::vector<std::unique_ptr<CHistoryRequest>> dropped;
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    CWatcher* owner = (*it)->GetOwner();
    // Taken before Unlink erases the entry; this relies on a list whose other iterators survive an
    // erase.
    auto next = std::next(it);
    if (owner && owner->GetClientId() == clientId) dropped.push_back(Unlink(it));
    it = next;
  }
  int count = static_cast<int>(dropped.size());
  for (auto it = m_waiting.begin(); it != m_waiting.end();) {
    CWatcher* owner = (*it)->GetOwner();
    if (owner && owner->GetClientId() == clientId) {
      it = m_waiting.erase(it);
      ++count;
    } else {
      ++it;
    }
  }
  // Served after both loops: callbacks may change the lists, and the client's own waiters are
  // already removed and are not called.
  for (const auto& req : dropped) ServeWaiters(req->GetKey());
  return count;
}

// Returns 0 when the owner was put in the waiting list, else 1. An unknown key is reserved with a
// null master, which later lets RequestSeries build one from a full series; the owner is then
// neither kept nor called. An existing master is handed over at once unless it is partial.
int CHistoryManager::AddWaiter(const std::string& symbol, const CBarPeriod& period, std::unique_ptr<CWatcher> owner) {
  const std::string key = symbol + period.Format();
  auto it = m_masters.find(key);
  if (it == m_masters.end()) {
    m_masters.emplace(key, nullptr);
    return 1;
  }
  if (CPriceSeries* master = it->second.get()) {
    if (owner && !master->IsPartial()) {
      try {
        owner->OnCacheData(master);
      } catch (...) {
      }
    }
    return 1;
  }
  m_waiting.push_back(std::make_unique<CHistoryRequest>(std::move(owner), symbol, period));
  ServeWaiters(key);
  return 0;
}

void CHistoryManager::ServeWaiters(const std::string& key) {
  if (!HasMasterKey(key)) return;
  // Entries are moved out before any owner is called, because a callback may add or cancel waiters
  // and so change m_waiting under the loop.
  std::vector<std::unique_ptr<CHistoryRequest>> served;
  for (auto it = m_waiting.begin(); it != m_waiting.end();) {
    if ((*it)->GetKey() == key) {
      served.push_back(std::move(*it));
      it = m_waiting.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& entry : served) {
    // Looked up per call: an owner's callback may change the master map.
    CPriceSeries* master = FindMaster(key);
    // A partial master is not handed out; the owner gets null, as it does when there is no master.
    CPriceSeries* handed = master && !master->IsPartial() ? master : nullptr;
    if (CWatcher* owner = entry->GetOwner()) {
      try {
        owner->OnCacheData(handed);
      } catch (...) {
      }
    }
  }
}

CPriceSeries* CHistoryManager::FindMaster(const std::string& key) const {
  auto it = m_masters.find(key);
  return it == m_masters.end() ? nullptr : it->second.get();
}

const std::vector<CHistoryRange>* CHistoryManager::GetRanges(const std::string& key) const {
  auto it = m_ranges.find(key);
  return it == m_ranges.end() ? nullptr : &it->second;
}

int32_t CHistoryManager::GetRegisteredCount(const std::string& key) const {
  auto it = m_series.find(key);
  return it == m_series.end() ? 0 : static_cast<int32_t>(it->second.size());
}

// Registers the series under its key and brings the key's master up to date with it. The series
// stays the caller's, and the master receives its bars through MergeSeries.
void CHistoryManager::RequestSeries(CPriceSeries* series, int openEnd) {
  if (!series) return;
  // Runs first because it can erase a master and its ranges, which would invalidate iterators
  // taken before it.
  TrimCache();
  const std::string key = series->GetKey();
  auto& list = m_series[key];
  if (std::find(list.begin(), list.end(), series) == list.end()) list.push_back(series);

  auto mit = m_masters.find(key);
  const bool partial = series->IsPartial() != 0;
  // A full series whose key nobody reserved is registered but gets no master; a partial one goes
  // on and creates it.
  if (!partial && mit == m_masters.end()) return;
  CPriceSeries* master = mit == m_masters.end() ? nullptr : mit->second.get();

  if (!master) {
    auto made = std::make_unique<CPriceSeries>(series->GetSymbol(), series->GetPeriod(), series->GetStartKey(),
                                               series->GetEndKey(), 1, nullptr);
    made->CopyAttributes(*series);
    made->SetPartial(series->IsPartial());
    made->MergeSeries(*series);
    master = made.get();
    m_masters[key] = std::move(made);
    if (!partial) {
      // A series without bars names no range: an empty range would claim
      // every key.
      auto& ranges = m_ranges[key];
      // Ranges left under this key describe bars that the new master does not hold.
      ranges.clear();
      if (master->GetBarCount() > 0) ranges.push_back(CHistoryRange::OfSeries(*master, openEnd));
    }
    StartLiveUpdates(master);
    ServeWaiters(key);
    return;
  }
  // A partial series can start a master but does not change an existing one.
  if (partial) return;

  // Bars of a partial master, or of a multiple period, are replaced by the new ones and not mixed
  // with them.
  if (master->IsPartial() || series->GetPeriod().IsMultiple()) master->RemoveAllBars();
  if (series->GetBarCount() > 0) {
    CHistoryRange range = CHistoryRange::OfSeries(*series, openEnd);
    auto& ranges = m_ranges[key];
    // The new range absorbs each recorded range it meets, so one entry replaces them: 10..20 and
    // 30..40 with a new 15..35 become 10..40.
    for (auto it = ranges.begin(); it != ranges.end();) {
      if (range.Merge(*it))
        it = ranges.erase(it);
      else
        ++it;
    }
    ranges.push_back(range);
  }
  master->MergeSeries(*series);
  // Has to precede ServeWaiters, which gives null for a master still marked partial.
  master->SetPartial(0);
  // A master that had no bars when it was made has no live builder yet.
  if (CLiveBarManager* live = GetLiveBarManager(); live && !live->HasBuilderFor(master)) StartLiveUpdates(master);
  ServeWaiters(key);

  // The other series of the key are refilled from the master. The list is
  // copied (callbacks above may have changed it) and each entry re-checked.
  master = FindMaster(key);
  if (!master || master->GetBarCount() == 0) return;
  auto lit = m_series.find(key);
  if (lit == m_series.end()) return;
  const std::vector<CPriceSeries*> others = lit->second;
  const CTimeKey masterFirst = master->PeekBar(0)->GetTime();
  const CTimeKey masterLast = master->PeekBar(master->GetBarCount() - 1)->GetTime();
  for (CPriceSeries* other : others) {
    if (other == series) continue;
    auto cur = m_series.find(key);
    if (cur == m_series.end() || std::find(cur->second.begin(), cur->second.end(), other) == cur->second.end())
      continue;
    const int32_t n = other->GetBarCount();
    if (n == 0) continue;
    const CTimeKey oldest = other->PeekBar(0)->GetTime();
    const CTimeKey newest = other->PeekBar(n - 1)->GetTime();
    // A series reaching outside the master's span would lose bars, so it is left alone. With a
    // master of 10..40, a series of 5..20 is skipped, while one of 12..20 is emptied and refilled
    // from 12 towards 40.
    if (oldest < masterFirst || newest > masterLast) continue;
    other->RemoveAllBars();
    other->CopyBarsInRange(*master, oldest, masterLast, masterLast, 1, n);
  }
}

// Returns 1 with a new series in `inOut`, or 0 with `inOut` untouched when no recorded range
// contains `start`. With openEnd set, only open-ended ranges qualify. The new series is not
// registered here.
int CHistoryManager::BuildFromLoadedRange(const std::string& key, const CTimeKey& start, const CTimeKey& end, int32_t n,
                                          int openEnd, const CPriceSeries* master,
                                          std::unique_ptr<CPriceSeries>& inOut) {
  if (!master) return 0;
  const std::vector<CHistoryRange>* ranges = GetRanges(key);
  if (!ranges) return 0;
  const CHistoryRange* found = nullptr;
  for (const CHistoryRange& r : *ranges) {
    if (openEnd && !r.IsOpenEnd()) continue;
    if (r.Contains(start)) {
      found = &r;
      break;
    }
  }
  if (!found) return 0;
  const CHistoryRange range = *found;
  if (inOut) {
    // Unregistered before it is destroyed, or m_series would keep a dangling pointer.
    RemoveSeries(inOut.get());
    inOut.reset();
  }
  std::unique_ptr<CPriceSeries> made;
  // For -12 the copy begins at `start` and passes 0 as the count; for other values it begins at
  // the range's first key and passes n on.
  if (n == -12) {
    made = std::make_unique<CPriceSeries>(master->GetSymbol(), master->GetPeriod(), start, master->GetEndKey(), 1,
                                          nullptr);
    made->CopyAttributes(*master);
    made->CopyBarsInRange(*master, start, range.GetLast(), end, openEnd ? 1 : 0, 0);
  } else {
    made = std::make_unique<CPriceSeries>(master->GetSymbol(), master->GetPeriod(), master->GetStartKey(),
                                          master->GetEndKey(), 1, nullptr);
    made->CopyAttributes(*master);
    made->CopyBarsInRange(*master, range.GetFirst(), range.GetLast(), end, openEnd ? 1 : 0, n);
  }
  inOut = std::move(made);
  return 1;
}

// Ends the registration without deleting the series. Null or an unregistered series does nothing.
void CHistoryManager::RemoveSeries(CPriceSeries* series) {
  if (!series) return;
  // After it returns true the map entry may be erased, so both callers return at once without
  // touching the iterator again.
  auto drop = [&](std::map<std::string, std::vector<CPriceSeries*>>::iterator it) {
    auto& list = it->second;
    auto pos = std::find(list.begin(), list.end(), series);
    if (pos == list.end()) return false;
    list.erase(pos);
    if (list.empty()) m_series.erase(it);
    return true;
  };
  auto it = m_series.find(series->GetKey());
  if (it != m_series.end() && drop(it)) return;
  // The series may have changed its symbol or period since it registered.
  for (auto any = m_series.begin(); any != m_series.end(); ++any)
    if (drop(any)) return;
}

// Drops at most one key per call, and just when the master count exceeds the limit and the live
// manager names an idle builder.
void CHistoryManager::TrimCache() {
  if (m_masters.size() <= kMaxMasterKeys) return;
  CLiveBarManager* live = GetLiveBarManager();
  if (!live) return;
  const std::string key = live->DropIdleBuilder();
  if (key.empty()) return;
  auto it = m_masters.find(key);
  if (it != m_masters.end()) {
    // Forgotten before the erase destroys the master, so the live manager is not left with a
    // pointer to it.
    if (it->second) live->ForgetSeries(it->second.get());
    m_masters.erase(it);
  }
  m_ranges.erase(key);
}

void CHistoryManager::StartLiveUpdates(CPriceSeries* master) {
  CLiveBarManager* live = GetLiveBarManager();
  // A master without bars gets no builder yet; RequestSeries tries again after a later merge.
  if (!live || !master || master->GetBarCount() < 1) return;
  CQuoteItemTable* items = GetQuoteItemTable();
  // The fallback counter supplies the client id when there is no quote item table.
  const int32_t clientId = items ? items->NextClientId() : m_nFallbackClientId++;
  const std::string& code = master->GetDisplayCode().empty() ? master->GetSymbol() : master->GetDisplayCode();
  live->AddSeries(master, std::make_unique<CHistoricalWatcher>(clientId, master), code);
}

// ---------------------------------------------------------------------------
// CHistoryNetManager

int CHistoryNetManager::SendRequest(const CPriceSeries& series, int32_t count, const std::string& fieldSet,
                                    uint16_t id) {
  CHistoryRequestSender* sender = GetHistoryRequestSender();
  if (!sender) return 0;
  // Any nonzero result of the sender becomes 1; 0 means not sent, as it does without a sender.
  return sender->SendRQRH(id, BuildHistoryRequestText(id, series.FormatRequest(count), fieldSet)) != 0 ? 1 : 0;
}
