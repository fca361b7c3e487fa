/*
 * Each subscription or request first needs CanRequest, then goes to a manager under the view's
 * data client id, as a rule with a new watcher carrying two tags. The answer comes back through
 * Forward, which looks the view up again before it calls the handler. The data client id belongs
 * to one login: it is taken in the constructor or at the online state, and dropped at the offline
 * state once everything filed under it is cancelled. Closing cancels in the same way, then
 * releases the anchor so that late deliveries end in the watcher.
 */
#include "shell/view/view_client.h"

#include <strings.h>
#include <algorithm>
#include <map>

#include "history/cache/history_cache.h"
#include "history/managers/history_manager.h"
#include "history/managers/item_recorder.h"
#include "history/managers/live_bars.h"
#include "history/series/price_series.h"
#include "history/ticks/tick_request_manager.h"
#include "platform/trim.h"
#include "settings/app_settings.h"
#include "shell/text_helpers.h"
#include "store/common/run_state.h"
#include "store/items/quote_item_table.h"
#include "store/options/field_subscription_table.h"
#include "store/symbols/symbol_record.h"

namespace {

// Borrowed, not owned: SetNewsRecordSource replaces it without deleting the old one, and while it
// is null RequestNewsRecords returns 0.
CNewsRecordSource* g_pNewsRecordSource = nullptr;

// Ids count up from 1 and are not handed out again after a removal, so an old id cannot remove a
// later observer.
struct ClosedObservers {
  int nextId = 1;
  std::map<int, std::function<void(CViewDataClient&)>> observers;
};
// Built on first use, so a caller that runs during static initialisation still finds a constructed
// map.
ClosedObservers& Observers() {
  static ClosedObservers observers;
  return observers;
}

// Nested splitter trees come from files; a cycle or a hostile depth must not
// run the stack out.
constexpr int kMaxTreeDepth = 32;

constexpr int kNameFieldEnglish = 210;
constexpr int kNameFieldChinese = 211;

// Swaps field 210 for 211 when m_nLanguage is above 1 and passes other fields through.
// SubscribeItem and UnsubscribeItem must both map, or the removal would name a different field
// from the one watched.
int MapNameField(int fieldId) {
  return fieldId == kNameFieldEnglish && AppSettings().m_nLanguage > 1 ? kNameFieldChinese : fieldId;
}

}  // namespace

CNewsRecordSource* GetNewsRecordSource() { return g_pNewsRecordSource; }
void SetNewsRecordSource(CNewsRecordSource* source) { g_pNewsRecordSource = source; }

int AddViewClosedObserver(std::function<void(CViewDataClient&)> observer) {
  auto& o = Observers();
  const int id = o.nextId++;
  o.observers.emplace(id, std::move(observer));
  return id;
}

void RemoveViewClosedObserver(int id) { Observers().observers.erase(id); }

// ---- CCorvantiViewWatcher ----

CCorvantiViewWatcher::CCorvantiViewWatcher(int32_t clientId, CViewDataClient* view, uint16_t tag1, uint16_t tag2)
    : CWatcher(clientId), m_nTag1(tag1), m_nTag2(tag2) {
  // Copies the anchor into a weak reference. With a null view it stays empty, and GetView then
  // returns null.
  if (view) m_view = view->m_pAnchor;
}

// The weak reference points at a small shared cell holding the view's address, not at the view
// itself. CloseData frees that cell, after which lock() yields null.
CViewDataClient* CCorvantiViewWatcher::GetView() const {
  auto anchor = m_view.lock();
  return anchor ? *anchor : nullptr;
}

template <typename F>
int CCorvantiViewWatcher::Forward(F&& call) const {
  // Looked up at each delivery, because the view may have closed since the last one. The result is
  // 0 whether the handler ran, threw or was not there, so a manager cannot tell these cases apart.
  CViewDataClient* view = GetView();
  if (!view) return 0;
  try {
    call(*view);
  } catch (...) {
    // One faulty page must not stop the delivery loop of a data manager.
  }
  return 0;
}

// Item, history and cache deliveries pass on the tags given at subscription time, which lets one
// handler tell its requests apart. News, symbol and connection notices drop them.
int CCorvantiViewWatcher::OnItemValue(const std::string& itemText, uint16_t fieldId, int updateKind,
                                      const std::string& value) {
  return Forward([&](CViewDataClient& v) { v.OnItemUpdate(m_nTag1, m_nTag2, itemText, fieldId, updateKind, value); });
}
int CCorvantiViewWatcher::OnItemRecord(CSymbolRecord* record) {
  return Forward([&](CViewDataClient& v) { v.OnItemRecord(m_nTag1, m_nTag2, record); });
}
int CCorvantiViewWatcher::OnHistoryData(CPriceSeries* series) {
  return Forward([&](CViewDataClient& v) { v.OnHistoryData(m_nTag1, m_nTag2, series); });
}
int CCorvantiViewWatcher::OnHistoryBars(CPriceBar* bar, int32_t a, int32_t b) {
  return Forward([&](CViewDataClient& v) { v.OnHistoryBars(m_nTag1, m_nTag2, bar, a, b); });
}
// Goes to HandleConnectState rather than straight to a virtual handler, so the client id is taken
// before OnOnline and dropped after OnOffline.
int CCorvantiViewWatcher::OnConnectState(int state) {
  return Forward([&](CViewDataClient& v) { v.HandleConnectState(state); });
}
int CCorvantiViewWatcher::OnRecordList(const CNewsList* list, const std::string& status) {
  return Forward([&](CViewDataClient& v) { v.OnRecordList(list, status); });
}
int CCorvantiViewWatcher::OnNewsText(const std::string& key, const std::string& text) {
  return Forward([&](CViewDataClient& v) { v.OnNewsText(key, text); });
}
int CCorvantiViewWatcher::OnNewsUpdate(const CNewsRecord* record) {
  return Forward([&](CViewDataClient& v) { v.OnNewsUpdate(record); });
}
int CCorvantiViewWatcher::OnSymbolNotice(CTickList* ticks) {
  return Forward([&](CViewDataClient& v) { v.OnSymbolNotice(ticks); });
}
int CCorvantiViewWatcher::OnCacheData(CPriceSeries* series) {
  return Forward([&](CViewDataClient& v) { v.OnCacheData(m_nTag1, m_nTag2, series); });
}
int CCorvantiViewWatcher::OnCacheDone(CPriceBar* bar) {
  return Forward([&](CViewDataClient& v) { v.OnCacheDone(m_nTag1, m_nTag2, bar); });
}

// The temporary probes built for removal have the id and tags of the watcher that was handed out,
// so they compare equal to it. A watcher of an unrelated type fails the cast and is unequal.
bool CCorvantiViewWatcher::IsEqual(const CWatcher& other) const {
  const auto* o = dynamic_cast<const CCorvantiViewWatcher*>(&other);
  return o && o->GetClientId() == GetClientId() && o->m_nTag1 == m_nTag1 && o->m_nTag2 == m_nTag2;
}

std::string CCorvantiViewWatcher::GetDebugName() const { return "CCorvantiViewWatcher"; }

// ---- CViewDataClient ----

CViewDataClient::CViewDataClient() : m_pAnchor(std::make_shared<CViewDataClient*>(this)) {
  // The watcher copies m_pAnchor, so the anchor has to be set before this point. The id taken here
  // comes from the global list's own counter and stays for the view's life, unlike the data client
  // id.
  if (CWatcherList* list = GetWatcherList()) {
    m_nWatcherClientId = list->NextClientId();
    list->Add(std::make_unique<CCorvantiViewWatcher>(m_nWatcherClientId, this, 0, 0));
    m_bListed = true;
  }
  // A view made before the managers are ready starts without a data client id and cannot request
  // until the online state gives it one.
  if (AreDataManagersReady()) TakeDataClientId();
}

// The derived part is already gone here, so StopViewTimer reaches the empty base version. A class
// that overrides it must call CloseData earlier to have its timers stopped.
CViewDataClient::~CViewDataClient() { CloseData(); }

void CViewDataClient::CloseData() {
  if (m_bClosed) return;
  // Set before anything is cancelled: a nested call returns at once, and CanRequest refuses new
  // requests made while the cancelling runs.
  m_bClosed = true;
  if (m_bListed) {
    // The entry is found by the watcher client id with tags 0 and 0, the same values the
    // constructor registered.
    if (CWatcherList* list = GetWatcherList()) list->Remove(CCorvantiViewWatcher(m_nWatcherClientId, this, 0, 0));
    m_bListed = false;
  }
  // Must come before the flag below is cleared, since CancelAllRequests does nothing without a
  // data client id.
  CancelAllRequests();
  m_bHasDataClientId = 0;
  StopViewTimer(kRecorderTimer);
  StopViewTimer(kRecorderTimer2);
  // Whatever a manager still holds of this view now finds nobody.
  m_pAnchor.reset();
  // Copied: an observer may remove itself.
  auto observers = Observers().observers;
  // Observers get a view that still exists but is already cancelled and detached. Because of the
  // copy, an observer removed by another during this loop is still called, and one added during it
  // is not.
  for (auto& [id, observer] : observers) {
    if (observer) observer(*this);
  }
}

void CViewDataClient::CancelAllRequests() {
  if (!m_bHasDataClientId) return;
  const int32_t id = m_nDataClientId;
  // Covers the symbol directory, the item table and the option field table; the managers below are
  // cancelled one by one. A new manager that files work under the client id has to be added to one
  // of the two places. Each is looked up afresh and skipped when it is null.
  UnsubscribeClient(id);
  if (CHistoryManager* history = ::GetHistoryManager()) history->CancelClient(id);
  if (CHistoryNetManager* net = GetHistoryNetManager()) net->CancelClient(id);
  if (CHistoryDataCache* cache = GetHistoryDataCache()) cache->CancelClient(id);
  if (CTickRequestManager* ticks = GetTickRequestManager()) ticks->CancelClient(id);
  if (CLiveBarManager* live = GetLiveBarManager()) live->CancelClient(id);
  if (CItemRecorderList* recorders = GetItemRecorderList()) recorders->CancelClient(id);
  if (CNewsRecordSource* news = GetNewsRecordSource()) news->CancelClient(id);
}

void CViewDataClient::TakeLoginClientId() {
  // The item table is new at every login: a view without an id for this one
  // takes it before its handlers subscribe or request.
  if (!m_bHasDataClientId && !m_bClosed) TakeDataClientId();
}

// Replaces the id without cancelling what the old one holds, so the callers here run it only when
// no id is held. Without an item table it returns false and changes nothing.
bool CViewDataClient::TakeDataClientId() {
  CQuoteItemTable* table = GetItemTable();
  if (!table) return false;
  m_nDataClientId = table->NextClientId();
  m_bHasDataClientId = 1;
  return true;
}

// Does not check that an id is held; callers test CanRequest first.
std::unique_ptr<CCorvantiViewWatcher> CViewDataClient::MakeWatcher(uint16_t tag1, uint16_t tag2) {
  return std::make_unique<CCorvantiViewWatcher>(m_nDataClientId, this, tag1, tag2);
}

int CViewDataClient::ResetView() {
  OnOffline();
  m_bLoaded = 0;
  m_bDataPending = 0;
  m_bHasDataClientId = 0;
  return 0;
}

bool CViewDataClient::IsCacheEnabled() const { return AppSettings().m_bUseCache != 0; }

CQuoteItemTable* CViewDataClient::GetItemTable() { return GetQuoteItemTable(); }
// The leading :: selects the global function. Without it the name would resolve to this member,
// which would call itself.
CSymbolDirectory* CViewDataClient::GetSymbolDirectory() { return ::GetSymbolDirectory(); }
CHistoryManager* CViewDataClient::GetHistoryManager() { return ::GetHistoryManager(); }

CSymbolRecord* CViewDataClient::FindSymbol(const std::string& symbol) const {
  CSymbolDirectory* directory = GetSymbolDirectory();
  return directory ? directory->Find(symbol) : nullptr;
}

bool CViewDataClient::HasCompleteSymbol(const std::string& symbol) const {
  CSymbolDirectory* directory = GetSymbolDirectory();
  return directory && directory->HasCompleteRecord(symbol) != 0;
}

// Only tags 0 to 2 have a slot. Other values are ignored here and read back as null, which
// RequestHistory relies on when it passes -1.
void CViewDataClient::SetPendingRecord(int tag1, void* record) {
  if (tag1 >= 0 && tag1 < 3) m_pendingRecord[tag1] = record;
}

void* CViewDataClient::GetPendingRecord(int tag1) const {
  return tag1 >= 0 && tag1 < 3 ? m_pendingRecord[tag1] : nullptr;
}

// ---- subscriptions ----

int CViewDataClient::SubscribeItem(const std::string& symbol, int fieldId, uint16_t tag1, uint16_t tag2) {
  CSymbolDirectory* directory = GetSymbolDirectory();
  if (!directory || !CanRequest()) return 0;
  fieldId = MapNameField(fieldId);
  const CSymbolRecord* record = directory->Find(symbol);
  // Records of type letter 'O' are watched in the field subscription table, and all others,
  // including symbols the directory does not know, in the item table. The first path returns 1 or
  // 0, the second whatever the item table returns.
  if (record && record->GetTypeLetter() == 'O') {
    CFieldSubscriptionTable* options = GetFieldSubscriptionTable();
    if (!options) return 0;
    return options->Watch(symbol, static_cast<uint16_t>(fieldId), MakeWatcher(tag1, tag2)) ? 1 : 0;
  }
  CQuoteItemTable* table = GetItemTable();
  if (!table) return 0;
  return table->WatchField(symbol, fieldId, MakeWatcher(tag1, tag2));
}

int CViewDataClient::UnsubscribeItem(const std::string& symbol, int fieldId, uint16_t tag1, uint16_t tag2) {
  CSymbolDirectory* directory = GetSymbolDirectory();
  // Asks only for an id, not for an open view, so a handler can still unsubscribe while CloseData
  // is cancelling.
  if (!directory || !m_bHasDataClientId) return 0;
  const CCorvantiViewWatcher probe(m_nDataClientId, this, tag1, tag2);
  fieldId = MapNameField(fieldId);
  const CSymbolRecord* record = directory->Find(symbol);
  // This choice of table must stay the same as in SubscribeItem, or the probe is looked for where
  // the watcher was never put.
  if (record && record->GetTypeLetter() == 'O') {
    CFieldSubscriptionTable* options = GetFieldSubscriptionTable();
    return options && options->Unwatch(symbol, static_cast<uint16_t>(fieldId), probe) ? 1 : 0;
  }
  CQuoteItemTable* table = GetItemTable();
  return table ? table->UnwatchField(symbol, fieldId, probe) : 0;
}

int CViewDataClient::SubscribeItemId(int32_t itemId, uint16_t tag1, uint16_t tag2) {
  CQuoteItemTable* table = GetItemTable();
  if (!table || !CanRequest()) return 0;
  return table->WatchItem(itemId, MakeWatcher(tag1, tag2));
}

int CViewDataClient::UnsubscribeItemId(int32_t itemId, uint16_t tag1, uint16_t tag2) {
  CQuoteItemTable* table = GetItemTable();
  if (!table || !m_bHasDataClientId) return 0;
  return table->UnwatchItem(itemId, CCorvantiViewWatcher(m_nDataClientId, this, tag1, tag2));
}

// The result says whether an option field table exists, not whether anything was removed.
bool CViewDataClient::UnsubscribeClient(int32_t clientId) {
  if (CSymbolDirectory* directory = GetSymbolDirectory()) directory->CancelRequests(clientId);
  if (CQuoteItemTable* table = GetItemTable()) table->RemoveClient(clientId);
  if (CFieldSubscriptionTable* options = GetFieldSubscriptionTable()) {
    options->RemoveClient(clientId);
    return true;
  }
  return false;
}

bool CViewDataClient::UnsubscribeAll() { return m_bHasDataClientId && UnsubscribeClient(m_nDataClientId); }

bool CViewDataClient::StartLiveBars(CPriceSeries* series, uint16_t tag1, uint16_t tag2, const std::string& symbol) {
  CLiveBarManager* live = GetLiveBarManager();
  // A series needs at least one bar before live bars can be added to it.
  if (!series || series->GetBarCount() < 1 || !live || !CanRequest()) return false;
  std::string code = symbol;
  TrimUpperString(code);
  PadSymbolInPlace(code);
  live->AddSeries(series, MakeWatcher(tag1, tag2), code);
  return true;
}

bool CViewDataClient::StopLiveBars(CPriceSeries* series, uint16_t tag1, uint16_t tag2, const std::string&) {
  // The series and the watcher name the entry; the symbol is not needed.
  CLiveBarManager* live = GetLiveBarManager();
  if (live && series && m_bHasDataClientId)
    live->RemoveSeries(*series, CCorvantiViewWatcher(m_nDataClientId, this, tag1, tag2));
  // True even when there was nothing to remove.
  return true;
}

void CViewDataClient::ForgetLiveSeries(const CPriceSeries* series) {
  if (CLiveBarManager* live = GetLiveBarManager(); live && series) live->ForgetSeries(series);
}

// ---- requests ----

int CViewDataClient::RequestSymbol(const std::string& symbol, uint16_t tag1, uint16_t tag2) {
  CSymbolDirectory* directory = GetSymbolDirectory();
  if (!directory || !CanRequest()) return 0;
  directory->RequestSymbol(symbol, MakeWatcher(tag1, tag2));
  return 1;
}

int CViewDataClient::RequestHistory(CViewHistoryRequest request) {
  CHistoryManager* history = GetHistoryManager();
  if (!history || !CanRequest()) return 0;
  // Period types above 4 lose each 'I' of the text: type 21 with "CVIF" asks for "CVF", while type
  // 4 keeps "CVIF".
  if (request.periodType > 4)
    request.extraText.erase(std::remove(request.extraText.begin(), request.extraText.end(), 'I'),
                            request.extraText.end());
  CHistoryQuery query;
  query.symbol = request.symbol;
  query.period = CBarPeriod(request.periodType, request.periodValue);
  query.start = ToWireKey(request.start);
  query.end = ToWireKey(request.end);
  query.count = request.count;
  query.fieldSet = request.extraText;
  query.owner = MakeWatcher(request.tag1, request.tag2);
  // A tag 1 of 3 or more has no pending slot. It becomes -1, for which the lookup gives null and
  // the later clearing does nothing.
  const int slot = request.tag1 < 3 ? request.tag1 : -1;
  void* pending = GetPendingRecord(slot);
  // Tag 2 = 2 marks a request whose answer completes a record; the history
  // side only needs a non-null value for it.
  query.ownerValue = request.tag2 == 2 ? reinterpret_cast<void*>(static_cast<uintptr_t>(1)) : pending;
  query.requestFlag = request.recordFlag;
  // The query is moved away here; the code below reads only request, whose strings were copied and
  // are still intact.
  history->Request(std::move(query));
  if (request.tag2 != 2) {
    CItemRecorderList* recorders = GetItemRecorderList();
    // A recorder is added only when a record was pending, the flag is set and tag 2 is 0. Its
    // second key is 0, which is what kRecorderTimer stops when it expires.
    if (pending && request.recordFlag != 0 && request.tag2 == 0 && recorders) {
      CSymbolDirectory* directory = GetSymbolDirectory();
      const CSymbolRecord* record = directory ? directory->FindHistoryRecord(request.symbol) : nullptr;
      if (record) {
        const std::string code = record->GetCode();
        recorders->AddRecorder(
            std::make_unique<CItemRecorder>(m_nDataClientId, request.tag1, 0, code, request.periodType), code);
        StartViewTimer(kRecorderTimer, kRecorderTimeoutMs);
      }
    }
    // A pending record serves one request. The next one with the same tag passes null unless
    // SetPendingRecord is called again.
    SetPendingRecord(slot, nullptr);
  }
  return 1;
}

int CViewDataClient::RequestHistoryAndRecord(const std::string& symbol, const CTimeKey& start, const CTimeKey& end,
                                             int recordFlag, uint16_t tag) {
  // Refuses symbols whose record is not complete yet, before any counter is reset or recorder
  // added.
  if (!HasCompleteSymbol(symbol)) return 0;
  const CSymbolRecord* record = FindSymbol(symbol);
  if (!record || !CanRequest()) return 0;
  m_nRecordCount1 = 0;
  m_nRecordCount2 = 0;
  if (recordFlag != 0) {
    if (CItemRecorderList* recorders = GetItemRecorderList()) {
      // Second key 1 pairs this recorder with kRecorderTimer2, as 761 - 760 = 1. It is added
      // before the request goes out, so it is in place when the answer arrives.
      recorders->AddRecorder(std::make_unique<CItemRecorder>(m_nDataClientId, tag, 1, symbol, 21), symbol);
      StartViewTimer(kRecorderTimer2, kRecorderTimeoutMs);
    }
  }
  CViewHistoryRequest request;
  request.symbol = record->GetCode();
  request.value1 = 1;
  request.value2 = 0;
  request.periodType = 21;
  request.periodValue = 18;
  request.start = start;
  request.end = end;
  request.count = 100;
  request.extraText = "CVF";
  // A zero flag, together with tag 2 = 1 below, keeps RequestHistory from adding a recorder of its
  // own.
  request.recordFlag = 0;
  request.tag1 = tag;
  request.tag2 = 1;
  // A virtual call, so a view with its own history engine receives this request too.
  return RequestHistory(std::move(request));
}

int CViewDataClient::StopItemRecorder(uint16_t key1, uint16_t key2, std::string symbol) {
  CItemRecorderList* recorders = GetItemRecorderList();
  if (!recorders || !AreDataManagersReady() || !m_bHasDataClientId) return 0;
  // Works on its own copy of the symbol. Text that is blank after trimming returns 0; otherwise
  // the result is 1, whether or not a recorder matched.
  TrimUpperString(symbol);
  if (symbol.empty()) return 0;
  PadSymbolInPlace(symbol);
  const CItemRecorder probe(m_nDataClientId, key1, key2, symbol, 21);
  recorders->RemoveRecorder(probe, symbol);
  return 1;
}

void CViewDataClient::OnViewTimer(int id) {
  if (id != kRecorderTimer && id != kRecorderTimer2) return;
  // Stopping the timer first makes it fire once per start.
  StopViewTimer(id);
  // The timer id yields the recorder's second key: 760 gives 0 and 761 gives 1. A view whose
  // GetSymbol is empty stops nothing.
  StopItemRecorder(0, static_cast<uint16_t>(id - kRecorderTimer), GetSymbol());
}

int CViewDataClient::RequestTicks(const CSymbolRecord* record, std::time_t time) {
  CTickRequestManager* ticks = GetTickRequestManager();
  if (!record || !ticks || !CanRequest()) return 0;
  ticks->RequestTicks(record->GetCode(), CTimeKey::FromTime(time), MakeWatcher(kTicksTag, 0));
  return 1;
}

int CViewDataClient::RequestNewsRecords(const std::string& pageText, int32_t a, int32_t b, int32_t c) {
  CNewsRecordSource* news = GetNewsRecordSource();
  if (!news || !CanRequest()) return 0;
  news->RequestRecords(pageText, a, b, MakeWatcher(0, 0), c);
  return 1;
}

// ---- connection states ----

void CViewDataClient::HandleConnectState(int state) {
  switch (state) {
    case kStateOnline:
      TakeLoginClientId();
      OnOnline();
      // The active view notifies the whole tab, so the other views do nothing here and the walk is
      // not repeated for each of them. The exceptions are the two classes named below and floating
      // views, which call their own OnAfterOnline.
      if (m_pFrameLink && m_pFrameLink->IsActiveView(*this)) {
        if (const CViewPaneTree* tree = m_pFrameLink->GetActiveTabTree()) WalkAfterOnline(*tree, 0);
      } else {
        const char* name = GetRunTimeClassName();
        if (strcasecmp(name, "CCorvantiViewMinder") == 0 || strcasecmp(name, "CDummyHelperView") == 0 || m_bInFloatWnd)
          OnAfterOnline();
      }
      break;
    case kStateOffline:
      // Runs while the id is still held, so a handler can unsubscribe item by item before the rest
      // is cancelled.
      OnOffline();
      // The managers of this login go with the disconnect; the id would
      // collide with the ids of the next login's item table, so it is
      // dropped together with whatever the view still holds.
      CancelAllRequests();
      m_bHasDataClientId = 0;
      break;
    case kStateNotice: OnConnectionNotice(); break;
    case kStateServerTime: OnServerTime(); break;
    default: break;
  }
}

// The same walk as at the online state, but without asking whether this view is the active one.
void CViewDataClient::BroadcastAfterOnline() {
  if (!m_pFrameLink) return;
  if (const CViewPaneTree* tree = m_pFrameLink->GetActiveTabTree()) WalkAfterOnline(*tree, 0);
}

void CViewDataClient::WalkAfterOnline(const CViewPaneTree& tree, int depth) {
  // The outermost tree has depth 0, so 32 levels are walked and anything deeper is skipped.
  if (depth >= kMaxTreeDepth) return;
  for (int i = 0; i < tree.GetPaneCount(); ++i) {
    const std::string name = tree.GetPaneClassName(i);
    // Nested trees need the exact class name. Views need a name longer than the 13-letter prefix:
    // "CCorvantiViewMinder" is notified, a plain "CCorvantiView" is not.
    if (name == "CSplitExWnd") {
      if (const CViewPaneTree* nested = tree.GetPaneTree(i)) WalkAfterOnline(*nested, depth + 1);
    } else if (name.size() > 13 && name.compare(0, 13, "CCorvantiView") == 0) {
      if (CViewDataClient* view = tree.GetPaneView(i)) {
        // The walk runs inside the first view's online notice: the other
        // views of the tab may not have had theirs yet, and a request made
        // without this login's id is dropped.
        view->TakeLoginClientId();
        view->OnAfterOnline();
      }
    }
  }
}

// ---- time keys ----

bool CViewDataClient::CompareTimeKeys(const CTimeKey* a, const CTimeKey* b, bool useViewDate) const {
  if (!a || !b) return false;
  bool sameDay = a->GetYear() == b->GetYear() && a->GetMonth() == b->GetMonth() && a->GetDay() == b->GetDay();
  if (!sameDay && useViewDate && a->Matches(CTimeKey(0, 0, 0, 0, 0, 0)))
    sameDay = m_timeKey.GetYear() == b->GetYear() && m_timeKey.GetMonth() == b->GetMonth() &&
              m_timeKey.GetDay() == b->GetDay();
  // Within one day a negative hour in key a counts as reached, and so do equal times, because the
  // test only rules out a later b.
  if (sameDay) return a->GetHour() < 0 || !(b->GetTime(0) > a->GetTime(0));
  if (a->GetHour() < 0) return false;
  return a->GetTime(0) > b->GetTime(0);
}

// ---- symbol texts ----

std::string CViewDataClient::PadSymbol(const std::string& code, bool padEmpty) { return ::PadSymbol(code, padEmpty); }

void CViewDataClient::TrimUpperString(std::string& text) {
  text = std::string(Trim(text));
  // ASCII letters only, and never the trail byte of a Big5 or GB character
  // (those take the range of the lower-case letters too).
  for (size_t i = 0; i < text.size(); ++i) {
    // Compared as unsigned, since with a signed char the bytes from 0x80 up would be negative and
    // never pass the lead byte test.
    const auto c = static_cast<unsigned char>(text[i]);
    // Steps over the byte after a lead byte: in A4 61 62 the 61 stays and the 62 becomes 42. A
    // lead byte at the very end just ends the loop.
    if (c >= 0x81)
      ++i;
    else if (c >= 'a' && c <= 'z')
      text[i] = static_cast<char>(c - 'a' + 'A');
  }
}

void CViewDataClient::NormalizeSymbol(std::string& code) {
  TrimUpperString(code);
  // Passes padEmpty as true, where PadSymbolInPlace passes false.
  code = PadSymbol(code, true);
}

// Neither trims nor changes case, so StartLiveBars and StopItemRecorder run TrimUpperString first.
void CViewDataClient::PadSymbolInPlace(std::string& code) { code = PadSymbol(code, false); }
