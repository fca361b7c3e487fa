// How the chart view fills its three series slots with history: one slot
// at a time from the load queue, the symbol record that starts each load,
// the request plan in blocks, every reply until the series is complete,
// the history data cache variant, series shared through the history
// manager, the link going online and offline, and symbols linked from
// other views.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "chart/chart_view.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"
#include "chart/chart_view_tools.h"
#include "history/cache/history_cache.h"
#include "history/managers/history_manager.h"
#include "history/managers/manager_common.h"
#include "platform/strings.h"
#include "shell/view/view_client.h"
#include "store/common/run_state.h"
#include "store/reference/timetable.h"
#include "store/symbols/symbol_record.h"

// chart_loading_live.cpp
void ForgetChartLiveSeries(CPriceSeries& series, int32_t clientId, uint16_t tag1);

namespace {

// Fills the chart's series slots with history, one slot at a time. RequestSeriesData queues a slot
// and asks for its symbol record, the record starts the first history request, and each reply adds
// bars and asks for the next block until blocksLeft runs out. Completion then registers the
// series, starts its live bars and lets FinishSeriesLoad go on with the next queued slot. With the
// cache on, records and replies take their own path. The time axis follows slot 0, so code that
// changes that series must change the axis and the position map with it.
constexpr int kFirstBlock = CChartViewLoader::kFirstBlock;
// A reply with exactly this many bars is taken as cut off, so more is asked for.
constexpr int kServerMaxReply = 10000;
// Stands in the count field of a request that is bounded by its start and end and not by a number
// of bars. It also lands in lastBlockRequested, where no bar count can equal it.
constexpr int kRangeCount = -12;
// Used for both tags of the first-trade subscription; it lies far outside the slot numbers, so it
// cannot be taken for one.
constexpr uint16_t kFirstTradeTag = 0xCAFE;

constexpr int IDS_ITEM_NOT_AVAILABLE_TO_YOU = 10360;
constexpr int IDS_ITEM_NOT_AVAILABLE = 10362;
constexpr int IDS_LOADING_SUCCESSFUL = 10377;
constexpr int IDS_NOT_ENOUGH_DATA = 10416;
constexpr int IDS_NO_VALID_DATA = 10419;
constexpr int IDS_NO_INTRADAY_DATA = 34476;

// English texts of the loading messages, for a program whose string
// resources do not carry them.
void RegisterLoadingStrings() {
  // The static makes the lambda run once, on the first call, and later calls cost only the check.
  static const bool done = [] {
    static const CResString texts[] = {
        {IDS_ITEM_NOT_AVAILABLE_TO_YOU, "Item %s is not available to you.", nullptr, nullptr},
        {IDS_ITEM_NOT_AVAILABLE, "Item %s is not available.", nullptr, nullptr},
        {IDS_LOADING_SUCCESSFUL, "Loading data successful", nullptr, nullptr},
        {IDS_NOT_ENOUGH_DATA, "Item %s has not enough data.", nullptr, nullptr},
        {IDS_NO_VALID_DATA, "No valid data.", nullptr, nullptr},
        {IDS_NO_INTRADAY_DATA, "No intraday data, wait for market opening.", nullptr, nullptr},
    };
    // Registered one by one so that a text the program already has for an id stays in force and
    // only the gaps are filled.
    for (const CResString& t : texts)
      if (!HasResString(t.id)) RegisterStrings(&t, 1);
    return true;
  }();
  (void)done;
}

// Tags arrive as plain numbers and are used to index the slot arrays, so the entry points check
// them here first.
bool ValidSlot(int n) { return n >= 0 && n < kChartSeriesSlots; }

// The user's time of day now (the server clock when it is known).
CTimeKey UserNow() { return EstimateUserNow(); }

// Bars are held oldest first, so bar 0 is the oldest. An empty series gives an empty key, here and
// in NewestKey.
CTimeKey OldestKey(const CPriceSeries& s) { return s.GetBarCount() > 0 ? s.PeekBar(0)->GetTime() : CTimeKey(); }
CTimeKey NewestKey(const CPriceSeries& s) {
  return s.GetBarCount() > 0 ? s.PeekBar(s.GetBarCount() - 1)->GetTime() : CTimeKey();
}

std::string LoadText(int id, const std::string& symbol) {
  RegisterLoadingStrings();
  std::string text = LoadResString(id);
  // Only the first %s is replaced. A text without one comes back as it is, which is why callers
  // may pass an empty symbol for it.
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, symbol);
  return text;
}

// A loaded series of the view's period and range, with the reply's symbol,
// decimals and tick size.
std::unique_ptr<CPriceSeries> NewLoadSeries(const CPriceSeries& reply, const CBarPeriod& period, const CTimeKey& start,
                                            const CTimeKey& end, int32_t autoUpdate) {
  auto s = std::make_unique<CPriceSeries>(reply.GetSymbol(), period, start, end, autoUpdate, nullptr);
  s->LoadSymbolFlags();
  s->SetCode(reply.GetSymbol());
  s->SetDecimals(reply.GetDecimals());
  // A reply without a tick size leaves the one the new series already has.
  if (!reply.GetTickSizeText().empty()) s->SetTickSize(reply.GetTickSizeText());
  return s;
}

// The market's sessions on the day of `at`; a market without sessions
// trades the whole day.
std::vector<CChartSession> MarketSessions(const CSymbolRecord& record, const CTimeKey& at) {
  std::vector<CChartSession> sessions;
  if (const CTimetable* table = GetTimetable()) {
    for (int i = 0; i < kChartMaxSessions; ++i) {
      CChartSession s;
      // The first index without a session ends the list, so sessions have to be numbered without
      // gaps.
      if (!table->GetSessionByIndex(i, at, s.start, s.end, record.GetMarketId(), record.GetCode())) break;
      sessions.push_back(s);
    }
  }
  // Also reached when there is no timetable at all. The result is therefore never empty: the
  // fallback runs from 00:00:00 to 23:59:59 of the day.
  if (sessions.empty()) {
    sessions.push_back({CTimeKey(at.GetYear(), at.GetMonth(), at.GetDay(), 0, 0, 0),
                        CTimeKey(at.GetYear(), at.GetMonth(), at.GetDay(), 23, 59, 59)});
  }
  return sessions;
}

// Puts the reply's bars from `from` down to its oldest in front of the
// series, each keyed by `adjust`, skipping any not older than its front;
// gives their keys, oldest first.
template <class Adjust>
std::vector<CTimeKey> PrependOlderBars(CPriceSeries& series, const CPriceSeries& reply, int32_t from,
                                       const Adjust& adjust) {
  std::vector<CTimeKey> front;
  // Goes from newer to older because each bar is put at the head. With a series starting at 10:30
  // and a reply of 10:00, 10:15 and 10:30, the 10:30 bar is skipped, then 10:15 and 10:00 go in
  // front.
  for (int32_t i = from; i >= 0; --i) {
    CPriceBar bar = *reply.PeekBar(i);
    const CTimeKey key = adjust(bar.GetTime());
    // The front is read again for each bar, so a repeated or misplaced key inside the reply is
    // skipped as well.
    if (!(key < OldestKey(series))) continue;
    bar.SetKey(key);
    series.AddBarAtHead(std::make_unique<CPriceBar>(bar));
    front.push_back(key);
  }
  // The keys were collected newest first; the axis needs them oldest first.
  std::reverse(front.begin(), front.end());
  return front;
}

// Series 0's older keys go to the front of the time axis; false when there
// were none.
bool PrependAxisKeys(std::vector<CTimeKey>& axis, const std::vector<CTimeKey>& front) {
  // Keys put in front move the position of every key behind them, so a true result tells the
  // caller to reset the position map.
  axis.insert(axis.begin(), front.begin(), front.end());
  return !front.empty();
}

}  // namespace

// New bars move the anchors of what the user drew on the chart.
void CCorvantiViewChart::ReanchorObjectsIfAny() {
  if (!m_tools->comments.empty() || !m_tools->marks.empty() || HasDrawingTools()) ReanchorObjects();
}

// ---- guard ----

// ---- small helpers ----

bool CCorvantiViewChart::IsCacheEnabled() const {
  if (!DataSource().IsCacheEnabled()) return false;
  const int32_t type = m_period.GetType();
  // Per-change, per-tick and multiple periods never use the cache. The answer picks the handler
  // for the record and again for each reply, so it must not change while a load is running.
  return type != kPeriodPerChange && type != kPeriodPerTick && !m_period.IsMultiple();
}

int CCorvantiViewChart::GetBlocksLeft(int n) const { return ValidSlot(n) ? m_loader->blocksLeft[n] : 0; }
int CCorvantiViewChart::GetLastBlockSize(int n) const { return ValidSlot(n) ? m_loader->lastBlockSize[n] : 0; }
int CCorvantiViewChart::GetLastBlockRequested(int n) const {
  return ValidSlot(n) ? m_loader->lastBlockRequested[n] : 0;
}
bool CCorvantiViewChart::IsFirstRequest(int n) const { return ValidSlot(n) && m_loader->firstRequest[n] != 0; }
void CCorvantiViewChart::ArmLoadTimer(int n) {
  // There is one timer for all slots, as only one slot loads at a time. Arming it for another slot
  // replaces the remembered one.
  m_loader->timer750Slot = n;
  if (m_pDataClient) m_pDataClient->StartViewTimer(kTimerLoad, kLoadTimeoutMs);
}

void CCorvantiViewChart::KillLoadTimer() {
  if (m_loader->timer750Slot >= 0 && m_pDataClient) m_pDataClient->StopViewTimer(kTimerLoad);
  // -1 means that no timer is armed, and a second call then has nothing to stop.
  m_loader->timer750Slot = -1;
}

// ---- the request plan ----

void CCorvantiViewChart::CalcRequestSize(int count, bool store) {
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    // Done for all slots and before the intraday return below, so an intraday load also begins
    // with a first request.
    m_loader->firstRequest[n] = 1;
    // The data side marks the next request of the slot as the first of a
    // load; the reply carries the mark back.
    if (m_pDataClient) m_pDataClient->SetPendingRecord(n, this);
  }
  // An intraday load is bounded by the sessions and has no block plan; TakeIntradayRange sets its
  // blocksLeft.
  if (IsIntradayMode()) return;
  // No count, or a negative one, becomes 300, and a smaller one than the first block is raised to
  // it. This corrected number is what gets stored in the settings.
  if (count <= 0) count = 300;
  if (count < kFirstBlock) count = kFirstBlock;
  if (store) m_settings.itemCount = count;
  std::array<bool, kChartSeriesSlots> hasSymbol{};
  for (int n = 0; n < kChartSeriesSlots; ++n) hasSymbol[n] = !m_symbols[n].empty();
  m_loader->PlanBlocks(CChartViewLoader::PlanBarCount(m_period, count), hasSymbol);
}

int CCorvantiViewChart::GetBlockSize(int n) const { return ValidSlot(n) ? m_loader->BlockSize(n) : 0; }

bool CCorvantiViewChart::SendHistoryRequest(int n, const std::string& symbol, const CTimeKey& end, int count,
                                            const char* fields) {
  // When the request is refused here, none of the load state has changed.
  if (!m_pDataClient || m_loader->closed || !IsUsableChartSymbol(TrimUpper(symbol))) return false;
  CViewHistoryRequest r;
  r.symbol = symbol;
  r.periodType = m_period.GetType();
  r.periodValue = m_period.GetCount();
  r.start = m_settings.rangeStart;
  r.end = end;
  r.count = count;
  r.extraText = fields;
  r.recordFlag = m_settings.autoUpdate;
  r.tag1 = static_cast<uint16_t>(n);
  r.tag2 = 0;
  // Kept for the end of the load, where ProcessHistoryReply compares the size of the last reply
  // with it.
  m_loader->lastBlockRequested[n] = count;
  // Remembered because StopSlotLive needs the id even when the data client is already gone.
  m_loader->loadClientId = m_pDataClient->GetDataClientId();
  const int sent = m_pDataClient->RequestHistory(std::move(r));
  // Cleared whether or not the send worked. Callers pass GetBlockSize as an argument, so the size
  // is worked out while the flag is still set and the first request gets the first block's size.
  m_loader->firstRequest[n] = 0;
  return sent != 0;
}

// ---- the load queue ----

void CCorvantiViewChart::RequestSeriesData(int n) {
  if (!ValidSlot(n) || m_loader->closed) return;
  if (GetSeries(n) && m_requestFlagValue == 0 && m_stale[n]) return;
  // Another slot is loading. This one waits at the end, and FinishSeriesLoad asks for its record
  // when it reaches the front.
  if (!m_loader->loadQueue.empty()) {
    m_loader->loadQueue.push_back(static_cast<uint16_t>(n));
    return;
  }
  // A typed symbol that no request may carry ends here, with the message a
  // missing item gets.
  if (!IsUsableChartSymbol(m_symbols[n])) {
    const std::string text = LoadText(IDS_ITEM_NOT_AVAILABLE, m_symbols[n]);
    LoadHost().SetStatusText(text);
    LoadHost().AddMarqueeNews(text, 69, 0);
    return;
  }
  // From here on the queue is not empty, which is what marks a load as running; its front is the
  // slot being loaded.
  m_loader->loadQueue.assign(1, static_cast<uint16_t>(n));
  // Ten steps for each block, so 4 blocks add 40. A negative blocksLeft adds nothing.
  LoadHost().AddProgressRange(10 * std::max(0, m_loader->blocksLeft[n]));
  if (!m_pDataClient) return;
  // Blocks still open from an earlier load are cancelled first, so their replies do not mix with
  // the new ones.
  if (m_loader->blocksLeft[n] > 0) CancelSlotRequests(n);
  if (IsCacheEnabled()) LoadHost().BeginReceiving();
  // The plan covers all slots at once, so only slot 0 renews it. Doing so for another slot would
  // reset the block counts of those already loaded.
  if (n == 0) CalcRequestSize(m_settings.itemCount, false);
  // Armed first: a record the directory holds is answered at once.
  ArmLoadTimer(n);
  m_pDataClient->RequestSymbol(m_symbols[n], static_cast<uint16_t>(n), 0);
}

void CCorvantiViewChart::RemoveQueuedSeries(int n) {
  // Removes the first entry only; a slot queued twice is loaded again when its second entry comes
  // up.
  auto it = std::find(m_loader->loadQueue.begin(), m_loader->loadQueue.end(), static_cast<uint16_t>(n));
  if (it != m_loader->loadQueue.end()) m_loader->loadQueue.erase(it);
}

// Ends the load of one slot and decides what comes next: the next queued slot, then a pending
// symbol, then nothing. A result of 1 means that slot 0 was released and is loading another
// symbol, so a caller must drop its series pointers and stop. In the other cases the result is 0.
int CCorvantiViewChart::FinishSeriesLoad(int n) {
  RemoveQueuedSeries(n);
  KillLoadTimer();
  if (!m_loader->loadQueue.empty()) {
    const int m = m_loader->loadQueue.front();
    if (m_pDataClient && !m_loader->closed) {
      ArmLoadTimer(m);
      m_pDataClient->RequestSymbol(m_symbols[m], static_cast<uint16_t>(m), 0);
    }
    return 0;
  }
  // Looked at only once the queue is empty, so a symbol linked during a load waits for all the
  // slots.
  if (!m_pendingSymbol.empty() && m_pendingSymbol != m_symbols[0]) {
    if (m_pDataClient) {
      // These two subscriptions are held under the old symbol, so they have to go before slot 0
      // gets its new name.
      m_pDataClient->UnsubscribeItem(m_symbols[0], 129, 0, 0);
      m_pDataClient->UnsubscribeItem(m_symbols[0], 130, 0, 0);
    }
    CancelSlotRequests(0);
    ReleaseSeries(0);
    ClearTimeAxis();
    // A title of the user's own stays.
    if (const auto tab = LoadHost().TabTitle(); !tab || *tab == m_symbols[0]) SetTabTitle(m_pendingSymbol);
    m_symbols[0] = m_pendingSymbol;
    // Cleared before the request, because a record that is answered at once can lead back into
    // this method.
    m_pendingSymbol.clear();
    RequestSeriesData(0);
    return 1;
  }
  LoadHost().RemoveLoadingChart();
  return 0;
}

// ---- series bookkeeping ----

void CCorvantiViewChart::StopSlotLive(int n) {
  // liveStarted holds the series whose live bars are running, and null when there are none. It is
  // a plain pointer, so this method has to run before that series is destroyed.
  CPriceSeries* s = m_loader->liveStarted[n];
  if (!s) return;
  if (m_pDataClient) {
    DataSource().StopLiveBars(s, n, m_symbols[n]);
  } else {
    // Without a data client the live registration is dropped by the remembered client id and the
    // slot's tag.
    ForgetChartLiveSeries(*s, m_loader->loadClientId, static_cast<uint16_t>(n));
  }
  // Set back to null so that a later completion may start live bars again.
  m_loader->liveStarted[n] = nullptr;
}

void CCorvantiViewChart::CancelSlotRequests(int n) { DataSource().CancelSeriesRequests(n); }

void CCorvantiViewChart::MergeStagedSeries(int n) {
  // Moved out at once, so the staging slot is empty afterwards even when there is no series to
  // merge into; the staged bars are then dropped.
  std::unique_ptr<CPriceSeries> staged = std::move(m_staged[n]);
  CPriceSeries* s = GetSeries(n);
  if (!staged || !s) return;
  for (int32_t i = 0; i < staged->GetBarCount(); ++i) {
    const CPriceBar& bar = *staged->PeekBar(i);
    // Only bars newer than the end are added. If the series ends at 11:00, staged bars of 11:00
    // and 11:15 add just 11:15.
    if (s->GetBarCount() > 0 && !(bar.GetTime() > NewestKey(*s))) continue;
    s->AddBar(std::make_unique<CPriceBar>(bar));
    if (n == 0) m_timeAxis.push_back(bar.GetTime());
  }
}

void CCorvantiViewChart::BuildAxisFromSeries(int n) {
  const CPriceSeries* s = GetSeries(n);
  // Fills an empty axis only, so an axis to be rebuilt has to be cleared first.
  if (!s || !m_timeAxis.empty()) return;
  for (int32_t i = 0; i < s->GetBarCount(); ++i) m_timeAxis.push_back(s->PeekBar(i)->GetTime());
}

// ---- symbol records ----

void CCorvantiViewChart::RunRequestStep(int n, const CSymbolRecord& record) {
  const std::string code = record.GetCode();
  // m_directRequest skips the sharing with other views for one request; it is cleared again on
  // both ways out.
  if (!m_directRequest[n] && m_pDataClient && m_pDataClient->HasDataClientId()) {
    if (CHistoryManager* hm = GetHistoryManager()) {
      // Another view may be loading the same key: then its series is
      // handed over (OnCacheData) instead of a second request. The key is
      // the one the loaded series will carry: the record's code, unpadded
      // (an alias the user typed would never match it).
      auto waiter = std::make_unique<CCorvantiViewWatcher>(m_pDataClient->GetDataClientId(), m_pDataClient,
                                                           static_cast<uint16_t>(n), 0);
      // A result of 0 means that the waiter was taken, so no request is sent and the slot waits
      // for OnCacheData.
      if (hm->AddWaiter(TrimUpper(code), m_period, std::move(waiter)) == 0) {
        m_directRequest[n] = 0;
        return;
      }
    }
  }
  m_directRequest[n] = 0;
  // With no blocks left nothing is sent, so the plan has to be made before this step runs.
  if (m_loader->blocksLeft[n] != 0 && !m_loader->closed) {
    SendHistoryRequest(n, code, m_settings.rangeEnd, IsIntradayMode() ? kRangeCount : GetBlockSize(n), "OHLCVTI");
    // Armed again because the wait is now for history; the time already spent on the symbol record
    // does not count.
    ArmLoadTimer(n);
  }
}

int CCorvantiViewChart::RequestSeriesHistory(int n, CSymbolRecord* record) {
  // Only a stale series is asked for again here. A result of 0 leaves the request to the caller,
  // so OnItemRecord runs the request step once either way.
  if (!ValidSlot(n) || !record || !GetSeries(n) || !m_stale[n]) return 0;
  RunRequestStep(n, *record);
  return 1;
}

void CCorvantiViewChart::OnItemRecord(uint16_t n, uint16_t tag2, CSymbolRecord* record) {
  if (!ValidSlot(n) || m_loader->closed) return;
  if (IsCacheEnabled()) {
    OnItemRecordCached(n, tag2, record);
    return;
  }
  if (n == 0) {
    m_bidText.clear();
    m_askText.clear();
  }
  const std::string symbol = m_symbols[n];
  const bool complete = record && m_pDataClient && m_pDataClient->HasCompleteSymbol(symbol);
  if (!complete) {
    LoadHost().EndReceiving();
    m_loader->receiving = false;
    std::string text;
    if (record && record->IsComplete() == 0 && record->GetErrorReason() == 1) {
      text = LoadText(IDS_ITEM_NOT_AVAILABLE_TO_YOU, symbol);
      LoadHost().AddMarqueeNews(text, 69, 2);
    } else {
      text = LoadText(IDS_ITEM_NOT_AVAILABLE, symbol);
      FinishSeriesLoad(n);
      LoadHost().AddMarqueeNews(text, 69, 0);
      if (!m_quiet) LoadHost().ShowNotice(text);
    }
    LoadHost().SetStatusText(text);
    return;
  }
  // The sessions are those of the last day of the range, or of today when the range has no end.
  // They are set before TakeIntradayRange, which reads them and must itself come before the
  // request that uses its range.
  SetSessions(MarketSessions(*record, m_settings.rangeEnd.IsEmpty() ? UserNow() : m_settings.rangeEnd));
  TakeIntradayRange(n);
  if (!RequestSeriesHistory(n, record)) RunRequestStep(n, *record);
  m_names[n] = {record->GetNameByLanguage(1), record->GetNameByLanguage(2), record->GetNameByLanguage(3)};
  // Set only while there is nothing to show. If the reply has already come during the request, the
  // axis has keys and the flag stays off.
  m_loader->receiving = m_timeAxis.empty();
  if (n == 0 && m_pDataClient) {
    m_pDataClient->SubscribeItem(m_symbols[0], 129, 0, 0);
    m_pDataClient->SubscribeItem(m_symbols[0], 130, 0, 0);
  }
}

// ---- history replies ----

void CCorvantiViewChart::OnHistoryData(uint16_t n, uint16_t tag2, CPriceSeries* reply) {
  if (!ValidSlot(n) || m_loader->closed) return;
  if (IsCacheEnabled()) {
    OnHistoryDataCached(n, tag2, reply);
    return;
  }
  // Transaction-panel replies belong to the panel, which comes later.
  if (tag2 == 1) return;
  // A null reply means that the request failed. FailSeriesLoad also handles a failure after some
  // blocks have arrived.
  if (!reply) {
    FailSeriesLoad(n);
    return;
  }
  m_stale[n] = 0;
  // The pending mark is taken off while the reply is processed, because ProcessHistoryReply uses a
  // mark that is still left to tell a continuation from a new load. It is put back on whatever
  // series the slot holds afterwards.
  if (CPriceSeries* s = GetSeries(n)) s->ReleasePendingRequest();
  HandleHistoryReply(n, reply);
  if (CPriceSeries* s = GetSeries(n)) s->AddPendingRequest();
  CPriceSeries* s0 = GetSeries(0);
  // Runs when slot 0 has no blocks left. The series is fetched anew, since processing the reply
  // may have replaced or released it. Flat bars are hidden first, so that the studies and the axis
  // come after it.
  if (n == 0 && s0 && m_loader->blocksLeft[0] == 0) {
    if (m_settings.flatBarMode > 0) s0->HideFlatBars(1);
    ReanchorObjectsIfAny();
    LoadHost().RecomputeStudies();
    AddSeriesToTimeAxis(0);
    ResetVisibleToEnd(false);
    Redraw(1);
    // Bars arrived, but all of them were hidden as flat.
    if (s0->GetBarCount() == 0 && s0->GetHiddenCount() > 0) LoadHost().ShowWarning(LoadText(IDS_NO_VALID_DATA, {}));
  }
}

void CCorvantiViewChart::HandleHistoryReply(int n, CPriceSeries* reply) {
  LoadHost().StepProgress();
  ProcessHistoryReply(n, reply);
  m_stale[n] = 0;
}

void CCorvantiViewChart::ShiftToMarketTime(int n, CTimeKey& key) const {
  // Relies on the order of the period types: those below kPeriod15Minutes are never shifted.
  if (m_period.GetType() < kPeriod15Minutes || !ValidSlot(n)) return;
  CSymbolDirectory* directory = GetSymbolDirectory();
  const CSymbolRecord* record = directory ? directory->Find(m_symbols[n]) : nullptr;
  if (!record) return;
  char id[8];
  // The market id is matched by its last three digits, padded with zeros. With id 15, the group
  // 015060 means 60 minutes and moves the key by 3600 seconds.
  std::snprintf(id, sizeof id, "%03d", static_cast<int>(record->GetMarketId() % 1000));
  const std::string& text = GetMarketDelayText();
  // The text is groups of six digits: read it group by group, so an id
  // inside another group's digits never matches.
  for (size_t at = 0; at + 6 <= text.size(); at += 6) {
    if (text.compare(at, 3, id) != 0) continue;
    int minutes = 0;
    for (size_t i = at + 3; i < at + 6; ++i) {
      // A group with something other than digits in its minutes ends the search and leaves the key
      // as it was.
      if (text[i] < '0' || text[i] > '9') return;
      minutes = minutes * 10 + (text[i] - '0');
    }
    if (minutes > 0) key.AddSeconds(static_cast<int64_t>(minutes) * 60);
    return;
  }
}

void CCorvantiViewChart::ProcessHistoryReply(int n, CPriceSeries* reply) {
  if (IsCacheEnabled()) {
    ProcessCachedReply(n, reply);
    return;
  }
  const int32_t d = reply->GetBarCount();
  const int32_t type = m_period.GetType();
  // The key is first fitted to the period and then moved by the market's delay. Keys that are
  // stored or compared with the series go through here; the raw time is kept apart for the next
  // request.
  auto adjusted = [&](const CTimeKey& raw) {
    CTimeKey k = raw;
    k.AdjustForPeriod(type);
    ShiftToMarketTime(n, k);
    return k;
  };
  CPriceSeries* s = GetSeries(n);
  // A reply with an owner continues the series if a pending mark is left. Without a mark, more
  // than one bar means a new load, while an empty or single-bar reply leaves the old series in
  // place.
  if (reply->GetOwner() != nullptr && s) {
    if (s->HasPendingRequest()) {
      s->ReleasePendingRequest();
    } else if (d > 1) {
      // A new load replaces the old series.
      ReleaseSeries(n);
      if (n == 0) ClearTimeAxis();
      s = nullptr;
    }
  }

  if (!s) {
    // A multiple period still has to be combined from these bars, so its panes are rebuilt at
    // completion and not here.
    m_loader->rebuildWaits = m_period.IsMultiple();
    const CTimeKey k = d > 0 ? adjusted(reply->PeekBar(0)->GetTime()) : CTimeKey();
    std::unique_ptr<CPriceSeries> made =
        NewLoadSeries(*reply, m_period, m_settings.rangeStart, m_settings.rangeEnd, m_settings.autoUpdate);
    // Replaces the reply's symbol, set by NewLoadSeries, with the one the view uses.
    made->SetCode(m_symbols[n]);
    CTimeKey previous;
    bool any = false;
    for (int32_t i = 0; i < d; ++i) {
      CPriceBar bar = *reply->PeekBar(i);
      const CTimeKey key = adjusted(bar.GetTime());
      // Out of order: the series and the axis stay sorted.
      if (any && key < previous) continue;
      bar.SetKey(key);
      made->AddBar(std::make_unique<CPriceBar>(bar));
      previous = key;
      any = true;
      if (n == 0) m_timeAxis.push_back(key);
    }
    SetSeries(n, std::move(made));
    s = GetSeries(n);
    if (n == 0) ResetPositionMap(m_timeAxis);
    m_stale[n] = 0;
    m_loader->receiving = false;
    ResetVisibleToEnd(true);
    // This reply was the first block of the plan.
    if (m_loader->blocksLeft[n] > 0) --m_loader->blocksLeft[n];
    if (m_settings.applyTemplate) {
      LoadHost().ApplyTemplate();
      // Cleared so that the template is applied to the first bars only and not again on a reload.
      m_settings.applyTemplate = 0;
    }
    if (GetBlockSize(n) == 0) SetPaneBoxSize(0, CalcDefaultBoxSize(n));
    if (!m_loader->rebuildWaits) LoadHost().RebuildPanes();
    s->SetRequestFlag(m_requestFlagValue);
    if (d == kServerMaxReply) {
      // The server's largest answer: the rest comes as one range request.
      SendHistoryRequest(n, s->GetSymbol(), k, kRangeCount, "OHCLVTI");
      ArmLoadTimer(n);
    } else {
      ContinueSeriesLoad(n);
    }
    return;
  }

  // A further block of a running load.
  if (IsIntradayMode()) {
    // A full reply means there is more: 2 becomes 1 in the countdown below and another request
    // goes out. A shorter reply ends the load.
    m_loader->blocksLeft[n] = d == kServerMaxReply ? 2 : 0;
  } else if (d <= 1) {
    m_loader->blocksLeft[n] = 0;
  }
  const CTimeKey k = d > 0 ? adjusted(reply->PeekBar(0)->GetTime()) : CTimeKey();
  const CTimeKey replyOldest = d > 0 ? reply->PeekBar(0)->GetTime() : CTimeKey();
  // A count of -1 is never lowered. A reply that starts at the series' own oldest bar then brought
  // nothing older, and the load is closed with 0.
  if (m_loader->blocksLeft[n] == -1 && s->GetBarCount() > 0 && OldestKey(*s) == k) {
    m_loader->blocksLeft[n] = 0;
  } else if (d > 0) {
    m_stale[n] = 0;
    int32_t i = d - 1;
    // Newer than what the series holds: kept aside until the load ends, so
    // the older blocks still attach to the series' front.
    for (; i >= 0; --i) {
      // With a series from 10:00 to 11:00 and a reply of 9:45, 10:00 and 11:15, the 11:15 bar is
      // staged and the loop stops at 10:00. PrependOlderBars goes on from there, skips 10:00 and
      // puts 9:45 in front.
      CPriceBar bar = *reply->PeekBar(i);
      const CTimeKey key = adjusted(bar.GetTime());
      // An empty series has no newest key to compare with, so the whole reply is staged.
      if (s->GetBarCount() > 0 && !(key > NewestKey(*s))) break;
      bar.SetKey(key);
      if (!m_staged[n])
        m_staged[n] =
            NewLoadSeries(*reply, m_period, m_settings.rangeStart, m_settings.rangeEnd, m_settings.autoUpdate);
      if (m_staged[n]->GetBarCount() > 0)
        m_staged[n]->AddBarAtHead(std::make_unique<CPriceBar>(bar));
      else
        m_staged[n]->AddBar(std::make_unique<CPriceBar>(bar));
    }
    const std::vector<CTimeKey> front = PrependOlderBars(*s, *reply, i, adjusted);
    if (n == 0 && PrependAxisKeys(m_timeAxis, front)) ResetPositionMap(m_timeAxis);
  }
  s->SetSymbol(reply->GetSymbol());
  s->SetDecimals(reply->GetDecimals());
  if (!reply->GetTickSizeText().empty()) s->SetTickSize(reply->GetTickSizeText());
  LoadHost().RebuildPanes();
  if (m_loader->blocksLeft[n] > 0) --m_loader->blocksLeft[n];
  if (m_loader->blocksLeft[n] > 0) {
    // The reply's oldest key in the wire form (parts moved without carry).
    CTimeKey k2 = replyOldest;
    k2.hour += 2;
    k2.minute += 6;
    // Another block is worth asking for only while the moved key still lies after the start of the
    // range. The request itself ends at the unmoved raw time, since that is what the server sent.
    if (k2 > m_settings.rangeStart && d > 0) {
      SendHistoryRequest(n, s->GetSymbol(), replyOldest, IsIntradayMode() ? kRangeCount : GetBlockSize(n), "OHCLVTI");
      ArmLoadTimer(n);
    } else {
      ContinueSeriesLoad(n);
    }
    return;
  }
  const std::string symbol = TrimUpper(s->GetSymbol());
  // Complete means that the last block came in full. For the two symbols named here one bar less
  // is enough: 299 of 300 passes.
  const bool complete = d == m_loader->lastBlockRequested[n] ||
                        ((symbol == "HSINF1" || symbol == "HSIC1") && d + 1 >= m_loader->lastBlockRequested[n]);
  CompleteSeriesLoad(n, complete, true, true);
}

void CCorvantiViewChart::ContinueSeriesLoad(int n) {
  CPriceSeries* s = GetSeries(n);
  // The next request ends at the oldest bar held, so that bar comes again and is dropped as not
  // older. When the range start is reached or no blocks are left, the load completes.
  if (s && s->GetBarCount() > 0 && m_settings.rangeStart < OldestKey(*s) && m_loader->blocksLeft[n] > 0) {
    SendHistoryRequest(n, s->GetSymbol(), OldestKey(*s), IsIntradayMode() ? kRangeCount : GetBlockSize(n), "OHCLVTI");
    ArmLoadTimer(n);
    return;
  }
  CompleteSeriesLoad(n, true, true, true);
}

void CCorvantiViewChart::CompleteSeriesLoad(int n, bool complete, bool replyPath, bool registerSeries) {
  // Merged first, because it adds bars to the series and keys to the axis, and the position map
  // and the period bars are built from these.
  MergeStagedSeries(n);
  if (m_pDataClient) m_pDataClient->SubscribeItem(m_symbols[n], 142, static_cast<uint16_t>(n), 0);
  LoadHost().SetStatusText(LoadText(IDS_LOADING_SUCCESSFUL, {}));
  if (replyPath) {
    ResetPositionMap(m_timeAxis);
    BuildPeriodBars(n, complete ? 1 : 0);
  }
  FinishCompletion(n, registerSeries, false);
}

void CCorvantiViewChart::FinishCompletion(int n, bool registerSeries, bool failurePath) {
  CPriceSeries* s = GetSeries(n);
  // There is nothing to complete, but the queue still has to move on.
  if (!s) {
    FinishSeriesLoad(n);
    return;
  }
  // The default is set first; a size the user has set replaces it further down.
  SetPaneBoxSize(0, CalcDefaultBoxSize(n));
  // A stale series is not registered. The pointer is kept so that the same series can be taken out
  // of the manager before it is released.
  if (!m_stale[n] && registerSeries) {
    if (CHistoryManager* hm = GetHistoryManager()) {
      hm->RequestSeries(s, m_settings.rangeEndIsCurrent);
      m_loader->registered[n] = s;
    }
  }
  ResetVisibleToEnd(false);
  if (m_layout->userBoxSize > 0) SetPaneBoxSize(0, m_layout->userBoxSize);
  if (m_layout->userBrickSize > 0) SetBrickSize(m_layout->userBrickSize);
  LoadHost().RebuildPanes();
  // A negative count is kept as it is.
  if (m_loader->blocksLeft[n] >= 0) m_loader->blocksLeft[n] = 0;
  // Slot 0 now loads another symbol and its old series is gone, so s must not be used any more.
  if (FinishSeriesLoad(n) != 0) return;
  // Fetched again, because starting the next slot may have changed what this one holds.
  s = GetSeries(n);
  if (!s) return;
  s->SetCode(m_symbols[n]);
  AlignSpreadSeries(n);
  ReanchorObjectsIfAny();
  // Live bars start once for each series: liveStarted guards against a second start. It is set
  // only when the client accepts, so a refusal can be tried again at the next completion.
  if (m_settings.autoUpdate && !(failurePath && m_stale[n]) && m_pDataClient && !m_loader->liveStarted[n]) {
    if (m_pDataClient->StartLiveBars(s, static_cast<uint16_t>(n), 0, m_symbols[n])) m_loader->liveStarted[n] = s;
  }
}

void CCorvantiViewChart::FailSeriesLoad(int n) {
  CPriceSeries* s = GetSeries(n);
  // A copy, because FinishSeriesLoad can give slot 0 a new symbol, and the subscription after it
  // is meant for the symbol that failed.
  const std::string symbol = m_symbols[n];
  // An intraday chart without a series is not treated as an error: no notice is shown, and the
  // view subscribes to field 133 to wait for the first trade.
  if (IsIntradayMode() && !s) {
    m_loader->waitingFirstTrade = true;
    m_loader->receiving = false;
    Redraw(1);
    if (m_loader->blocksLeft[n] >= 0) m_loader->blocksLeft[n] = 0;
    LoadHost().StepProgress();
    FinishSeriesLoad(n);
    if (m_pDataClient) m_pDataClient->SubscribeItem(symbol, 133, kFirstTradeTag, kFirstTradeTag);
    LoadHost().SetStatusText(LoadText(IDS_NO_INTRADAY_DATA, {}));
    return;
  }
  if (s) {
    // A later block failed: keep what arrived.
    MergeStagedSeries(n);
    if (m_pDataClient) m_pDataClient->SubscribeItem(symbol, 142, static_cast<uint16_t>(n), 0);
    LoadHost().SetStatusText(LoadText(IDS_LOADING_SUCCESSFUL, {}));
    ResetPositionMap(m_timeAxis);
    BuildPeriodBars(n, 1);
    // The last argument keeps a series that is still stale from starting live bars.
    FinishCompletion(n, true, true);
    return;
  }
  const std::string text = LoadText(IDS_NOT_ENOUGH_DATA, symbol);
  LoadHost().SetStatusText(text);
  LoadHost().AddMarqueeNews(text, 69, 0);
  DataSource().StopItemRecorder(n, 0, symbol);
  // m_quiet suppresses only the message box; the status line and the marquee still carry the text.
  if (!m_quiet) LoadHost().ShowNotice(text);
  m_loader->receiving = false;
  Redraw(1);
  if (m_loader->blocksLeft[n] >= 0) m_loader->blocksLeft[n] = 0;
  LoadHost().StepProgress();
  FinishSeriesLoad(n);
}

// ---- the history data cache ----

void CCorvantiViewChart::OnItemRecordCached(uint16_t n, uint16_t /*tag2*/, CSymbolRecord* record) {
  const std::string symbol = m_symbols[n];
  const bool complete = record && m_pDataClient && m_pDataClient->HasCompleteSymbol(symbol);
  if (!complete) {
    LoadHost().EndReceiving();
    m_loader->receiving = false;
    const std::string text = LoadText(IDS_ITEM_NOT_AVAILABLE, symbol);
    FinishSeriesLoad(n);
    LoadHost().AddMarqueeNews(text, 69, 0);
    LoadHost().SetStatusText(text);
    return;
  }
  // The cached path takes today's sessions, not those of the range end.
  SetSessions(MarketSessions(*record, UserNow()));
  TakeIntradayRange(n);
  CHistoryDataCache* cache = GetHistoryDataCache();
  if (cache && m_pDataClient && m_pDataClient->HasDataClientId() && !m_loader->closed) {
    CHistoryCacheQuery q;
    q.symbol = record->GetCode();
    q.code = symbol;
    q.period = m_period;
    q.start = m_settings.rangeStart;
    q.end = m_settings.rangeEnd;
    // The cache is asked for the whole number of bars at once; the division into blocks is not
    // used here.
    q.count = IsIntradayMode() ? kRangeCount : m_loader->requestBarCount;
    q.fieldSet = m_period.GetType() > kPeriodDaily ? "OHLCVT" : "OHLCVTI";
    q.requestFlag = m_settings.autoUpdate;
    // The newest bar wanted: the range end on the exchange's clock at the
    // end of its bar, cut to the day (or month) for the calendar periods.
    CTimeKey end = m_settings.rangeEnd;
    end.ToExchangeTime();
    GetBarEndTime(end);
    const int32_t type = m_period.GetType();
    if (type == kPeriodWeekly || type == kPeriodDaily)
      end = CTimeKey(end.GetYear(), end.GetMonth(), end.GetDay(), 0, 0, 0);
    else if (type <= kPeriodMonthly)
      end = CTimeKey(end.GetYear(), end.GetMonth(), 1, 0, 0, 0);
    q.wantedEnd = end;
    CTimeKey rangeCut = m_settings.rangeEnd;
    if (type == kPeriodWeekly || type == kPeriodDaily)
      rangeCut = CTimeKey(rangeCut.GetYear(), rangeCut.GetMonth(), rangeCut.GetDay(), 0, 0, 0);
    else if (type <= kPeriodMonthly)
      rangeCut = CTimeKey(rangeCut.GetYear(), rangeCut.GetMonth(), 1, 0, 0, 0);
    // This is 0 only when the wanted end lies before both the cut range end and the present time.
    q.useLiveEntry = (!(end < rangeCut) || !(end < UserNow())) ? 1 : 0;
    q.owner = std::make_unique<CCorvantiViewWatcher>(m_pDataClient->GetDataClientId(), m_pDataClient,
                                                     static_cast<uint16_t>(n), 0);
    // Remembered here as in SendHistoryRequest, because this path does not go through that method.
    m_loader->loadClientId = m_pDataClient->GetDataClientId();
    ArmLoadTimer(n);
    cache->Request(std::move(q));
  }
  m_names[n] = {record->GetNameByLanguage(1), record->GetNameByLanguage(2), record->GetNameByLanguage(3)};
  if (n == 0 && m_pDataClient) {
    m_pDataClient->SubscribeItem(m_symbols[0], 129, 0, 0);
    m_pDataClient->SubscribeItem(m_symbols[0], 130, 0, 0);
  }
}

void CCorvantiViewChart::OnHistoryDataCached(uint16_t n, uint16_t tag2, CPriceSeries* reply) {
  if (tag2 == 1) return;
  if (reply) {
    m_stale[n] = 0;
    if (CPriceSeries* s = GetSeries(n)) s->ReleasePendingRequest();
    HandleHistoryReply(n, reply);
    if (CPriceSeries* s = GetSeries(n)) s->AddPendingRequest();
    return;
  }
  // The cache ends every request with an empty delivery.
  CPriceSeries* s = GetSeries(n);
  // The closing delivery came without any bars before it, which makes it a failure.
  if (!s) {
    FailSeriesLoad(n);
    return;
  }
  // Only the slot at the front is being loaded. A closing delivery for another one must not
  // complete it a second time.
  if (m_loader->loadQueue.empty() || m_loader->loadQueue.front() != n) return;  // already completed
  MergeStagedSeries(n);
  if (m_pDataClient) m_pDataClient->SubscribeItem(m_symbols[n], 142, static_cast<uint16_t>(n), 0);
  LoadHost().SetStatusText(LoadText(IDS_LOADING_SUCCESSFUL, {}));
  ResetPositionMap(m_timeAxis);
  // With 300 bars wanted, 300 present give 0 and count as complete; 299 give 1 and do not.
  BuildPeriodBars(n, m_settings.itemCount - s->GetBarCount() < 1 ? 1 : 0);
  // A series from the cache is not registered with the history manager.
  FinishCompletion(n, false, true);
  if (n == 0 && m_loader->blocksLeft[0] == 0 && GetSeries(0)) {
    ReanchorObjectsIfAny();
    LoadHost().RecomputeStudies();
    AddSeriesToTimeAxis(0);
    ResetVisibleToEnd(false);
    Redraw(1);
  }
}

// The cache turns every reply key into the bar's time as the record
// arrives and keeps its bars that way: its deliveries are taken as they are.
// Adjusting them again shifts intraday bars by hours (15-minute bars even
// land out of order and are dropped).
void CCorvantiViewChart::ProcessCachedReply(int n, CPriceSeries* reply) {
  CPriceSeries* s = GetSeries(n);
  if (s) {
    // A further chunk, older than what the series holds.
    const std::vector<CTimeKey> front =
        PrependOlderBars(*s, *reply, reply->GetBarCount() - 1, [](const CTimeKey& key) { return key; });
    if (n == 0 && PrependAxisKeys(m_timeAxis, front)) ResetPositionMap(m_timeAxis);
    LoadHost().RebuildPanes();
    // One missing bar is accepted, so the receiving display ends at 299 of 300.
    if (m_settings.itemCount - s->GetBarCount() <= 1) LoadHost().EndReceiving();
    // Another symbol is waiting, so the older chunks are no longer wanted and the load ends early.
    if (!m_pendingSymbol.empty() && m_pendingSymbol != m_symbols[n]) {
      CancelSlotRequests(n);
      FinishSeriesLoad(n);
    }
    return;
  }
  std::unique_ptr<CPriceSeries> made =
      NewLoadSeries(*reply, m_period, m_settings.rangeStart, m_settings.rangeEnd, m_settings.autoUpdate);
  made->CopyAttributes(*reply);
  // Set after the attributes are copied, so that the view's own symbol is the one that stays.
  made->SetCode(m_symbols[n]);
  CTimeKey previous;
  bool any = false;
  for (int32_t i = 0; i < reply->GetBarCount(); ++i) {
    CPriceBar bar = *reply->PeekBar(i);
    const CTimeKey key = bar.GetTime();
    if (any && key < previous) continue;
    made->AddBar(std::make_unique<CPriceBar>(bar));
    previous = key;
    any = true;
    if (n == 0) m_timeAxis.push_back(key);
  }
  SetSeries(n, std::move(made));
  if (n == 0) ResetPositionMap(m_timeAxis);
  m_stale[n] = 0;
  m_loader->receiving = false;
  ResetVisibleToEnd(true);
  if (m_loader->blocksLeft[n] > 0) --m_loader->blocksLeft[n];
  if (m_settings.applyTemplate) {
    LoadHost().ApplyTemplate();
    m_settings.applyTemplate = 0;
  }
  SetPaneBoxSize(0, CalcDefaultBoxSize(n));
  FinishCachedSeries(n);
  LoadHost().RebuildPanes();
}

void CCorvantiViewChart::FinishCachedSeries(int n) {
  CPriceSeries* s = GetSeries(n);
  // Applies only when the series has bars and does not reach back before the range start.
  if (!s || s->GetBarCount() == 0 || OldestKey(*s) < m_settings.rangeStart) return;
  // The cache holds nothing older: what arrived is the whole series. The
  // load itself ends with the cache's closing delivery.
  ResetVisibleToEnd(false);
  if (m_layout->userBoxSize > 0) SetPaneBoxSize(0, m_layout->userBoxSize);
  if (m_layout->userBrickSize > 0) SetBrickSize(m_layout->userBrickSize);
}

// ---- shared series ----

void CCorvantiViewChart::OnCacheData(uint16_t n, uint16_t /*tag2*/, CPriceSeries* master) {
  CHistoryManager* hm = GetHistoryManager();
  if (!ValidSlot(n) || !hm || m_loader->closed) return;
  if (!master) {
    // The key is being loaded elsewhere without a usable master: ask
    // ourselves.
    CSymbolDirectory* directory = GetSymbolDirectory();
    const CSymbolRecord* record =
        directory ? directory->Find(CViewDataClient::PadSymbol(m_symbols[n], false)) : nullptr;
    if (!record) return;
    SendHistoryRequest(n, record->GetCode(), m_settings.rangeEnd, IsIntradayMode() ? kRangeCount : GetBlockSize(n),
                       "OHLCVTI");
    return;
  }
  CTimeKey e = m_settings.rangeEnd;
  const int32_t type = m_period.GetType();
  // Bar periods take the present time of day on the range's last date; per-change and per-tick
  // charts keep the exact end.
  if (type != kPeriodPerChange && type != kPeriodPerTick) {
    const CTimeKey now = UserNow();
    e.hour = now.hour;
    e.minute = now.minute;
    e.second = now.second;
  }
  GetBarEndTime(e);
  if (IsIntradayMode()) return;
  // Live bars and the manager both hold the old series by pointer, so they are detached before the
  // series is taken out of its slot and rebuilt.
  StopSlotLive(n);
  if (m_loader->registered[n]) {
    hm->RemoveSeries(m_loader->registered[n]);
    m_loader->registered[n] = nullptr;
  }
  m_staged[n].reset();
  std::unique_ptr<CPriceSeries> slot = TakeSeries(n);
  // The master is only the source: the slot gets a series for this view's range. If that fails,
  // what the slot held is put back.
  if (!hm->BuildFromLoadedRange(master->GetKey(), m_settings.rangeStart, e, m_settings.itemCount,
                                m_settings.rangeEndIsCurrent, master, slot)) {
    SetSeries(n, std::move(slot));
    return;
  }
  SetSeries(n, std::move(slot));
  CPriceSeries* s = GetSeries(n);
  if (m_settings.applyTemplate) {
    LoadHost().ApplyTemplate();
    m_settings.applyTemplate = 0;
  }
  if (CSymbolDirectory* directory = GetSymbolDirectory())
    if (const CSymbolRecord* record = directory->FindHistoryRecord(master->GetSymbol()))
      m_names[n] = {record->GetNameByLanguage(1), record->GetNameByLanguage(2), record->GetNameByLanguage(3)};
  s->SetRequestFlag(m_settings.autoUpdate);
  if (n == 0) {
    // BuildAxisFromSeries leaves a filled axis alone, so the old keys must go first.
    ClearTimeAxis();
    BuildAxisFromSeries(0);
    ResetPositionMap(m_timeAxis);
  }
  m_stale[n] = 0;
  m_loader->receiving = false;
  ResetVisibleToEnd(true);
  SetPaneBoxSize(0, CalcDefaultBoxSize(n));
  // One missing bar is accepted: with 300 wanted, 299 give 1 and finish the load here.
  if (IsIntradayMode() || m_settings.itemCount - s->GetBarCount() < 2) {
    if (m_layout->userBoxSize > 0) SetPaneBoxSize(0, m_layout->userBoxSize);
    if (m_layout->userBrickSize > 0) SetBrickSize(m_layout->userBrickSize);
    if (n == 0) {
      if (m_settings.flatBarMode > 0) s->HideFlatBars(1);
      LoadHost().RecomputeStudies();
      AddSeriesToTimeAxis(0);
      ResetVisibleToEnd(true);
    }
    LoadHost().RebuildPanes();
    m_loader->blocksLeft[n] = 0;
    // Any other result means that slot 0 was released for a new symbol, so the steps below would
    // work on a series that is gone.
    if (FinishSeriesLoad(n) == 0) {
      AlignSpreadSeries(n);
      ReanchorObjectsIfAny();
      s = GetSeries(n);
      if (s && m_settings.autoUpdate && !m_stale[n] && m_pDataClient && !m_loader->liveStarted[n])
        if (m_pDataClient->StartLiveBars(s, static_cast<uint16_t>(n), 0, m_symbols[n])) m_loader->liveStarted[n] = s;
    }
  } else if (m_period.IsMultiple()) {
    // A multiple period is not extended by later blocks; the slot and the axis are emptied.
    SetSeries(n, nullptr);
    ClearTimeAxis();
  } else {
    // Too few bars: the rest comes as history replies ending at the oldest.
    if (n == 0) {
      LoadHost().RebuildPanes();
      // Plans only what is missing: with 300 wanted and 120 present, 180 bars, raised to the first
      // block if that is larger. The wanted number in the settings stays 300.
      CalcRequestSize(m_settings.itemCount - s->GetBarCount(), false);
      if (s->GetBarCount() > 0) m_settings.rangeEnd = OldestKey(*s);
    }
    // Two marks are needed. OnHistoryData takes one off before it processes the reply, and
    // ProcessHistoryReply takes the other as the sign that the reply continues this series and
    // does not replace it.
    s->AddPendingRequest();
    s->AddPendingRequest();
  }
  Redraw(1);
}

// ---- connection states ----

void CCorvantiViewChart::OnOnline() {
  m_loader->waitingFirstTrade = false;
  // Handled once for each connection; OnOffline clears the flag. The view must also have been
  // activated by OnAfterOnline.
  if (!m_loader->activated || m_loader->onlineHandled) return;
  m_loader->onlineSince = UserNow();
  m_loader->onlineHandled = true;
  m_loader->clientIdTaken = true;
  // m_skipEndReset keeps the range end through one connection and is then used up.
  if (!m_skipEndReset)
    m_settings.rangeEnd = m_loader->onlineSince;
  else
    m_skipEndReset = 0;
  m_declined = 0;
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    m_directRequest[n] = 0;
    if (m_symbols[n].empty()) continue;
    // Without a main frame the view restarts its own load.
    if (!LoadHost().AddLoadingChart()) RestartLoad();
    // One start is enough for the whole view, since RestartLoad goes through all slots; the loop
    // only looks for the first slot with a symbol.
    break;
  }
}

void CCorvantiViewChart::RestartLoad() {
  for (int m = 0; m < kChartSeriesSlots; ++m) {
    StopSlotLive(m);
    if (!m_symbols[m].empty()) {
      DataSource().StopItemRecorder(m, 0, m_symbols[m]);
      DataSource().StopItemRecorder(m, 1, m_symbols[m]);
    }
    CPriceSeries* s = GetSeries(m);
    // The newest bar of a stale series may have been cut short when the link broke, so it is
    // removed and can come again whole.
    if (s && m_stale[m] && s->GetBarCount() > 0) s->RemoveLastBar();
  }
  // A separate loop, so that all slots are stopped before the first request, which may be answered
  // at once. The first slot starts and the others join the queue.
  for (int m = 0; m < kChartSeriesSlots; ++m)
    if (!m_symbols[m].empty()) RequestSeriesData(m);
}

void CCorvantiViewChart::AbandonLoad() {
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    // While anything is queued, all slots are cancelled, including those with no blocks left.
    if (m_loader->blocksLeft[n] != 0 || !m_loader->loadQueue.empty()) CancelSlotRequests(n);
    m_loader->blocksLeft[n] = 0;
    m_staged[n].reset();
  }
  // Read before the queue is cleared; only a view that was loading is taken off the main frame's
  // list.
  const bool wasLoading = !m_loader->loadQueue.empty();
  m_loader->loadQueue.clear();
  KillLoadTimer();
  if (wasLoading) LoadHost().RemoveLoadingChart();
}

void CCorvantiViewChart::OnAfterOnline() {
  if (m_loader->activated) {
    Redraw(1);
    return;
  }
  // Set before the call, because OnOnline returns at once for a view that is not activated. Later
  // calls just redraw.
  m_loader->activated = true;
  OnOnline();
}

void CCorvantiViewChart::OnOffline() {
  m_loader->onlineHandled = false;
  m_loader->clientIdTaken = false;
  if (m_pDataClient) m_pDataClient->UnsubscribeAll();
  // With m_declined set, the series, their live bars and the activation are kept; only the
  // subscriptions and the running load end.
  if (!m_declined) {
    m_loader->activated = false;
    for (int n = 0; n < kChartSeriesSlots; ++n) {
      if (m_symbols[n].empty()) continue;
      StopSlotLive(n);
      DataSource().StopItemRecorder(n, 0, m_symbols[n]);
      DataSource().StopItemRecorder(n, 1, m_symbols[n]);
    }
    for (int n = 0; n < kChartSeriesSlots; ++n) {
      if (!GetSeries(n)) continue;
      // The bars stay on the chart but are marked stale, and the next load asks for them again.
      // Staged bars are merged now, since the load that would have done it is over.
      m_stale[n] = 1;
      MergeStagedSeries(n);
      // The managers of this connection go; a stale series is registered
      // again only by its reload.
      if (m_loader->registered[n]) {
        DataSource().RemoveSeries(m_loader->registered[n]);
        m_loader->registered[n] = nullptr;
      }
    }
  }
  // Cleared directly and not through FinishSeriesLoad, which would ask for the next slot over a
  // link that is gone.
  m_loader->loadQueue.clear();
  KillLoadTimer();
  LoadHost().CancelLoadingChart();
  if (m_loader->receiving) {
    m_loader->receiving = false;
    LoadHost().EndReceiving();
    Redraw(1);
  }
}

void CCorvantiViewChart::OnServerTime() {
  // A range that ends now moves with the server's clock.
  if (!m_settings.rangeEndIsCurrent) return;
  const CTimeKey now = UserNow();
  m_settings.rangeEnd = now;
  // Moved together with the range end, because LinkSymbol restores the range end from it.
  m_settings.enteredEnd = now;
}

// ---- timer 750 ----

void CCorvantiViewChart::OnLoadTimeout() {
  // Read first, since KillLoadTimer resets it to -1.
  const int n = m_loader->timer750Slot;
  KillLoadTimer();
  // With the cache on, a timeout does no more than stop the timer; such a load ends with the
  // cache's closing delivery.
  if (!ValidSlot(n) || IsCacheEnabled()) return;
  // The answer never came: drop what is outstanding so a late reply finds
  // nobody, and let the queue go on.
  CancelSlotRequests(n);
  FinishSeriesLoad(n);
  // A slot that already has a series keeps it without a message.
  if (!GetSeries(n)) {
    const std::string text = LoadText(IDS_ITEM_NOT_AVAILABLE, m_symbols[n]);
    LoadHost().AddMarqueeNews(text, 69, 0);
    LoadHost().SetStatusText(text);
  }
}

// ---- symbol links ----

bool CCorvantiViewChart::LinkSymbol(int n, const std::string& symbol, bool quiet) {
  if (!ValidSlot(n) || !m_settings.linkSymbols) return false;
  const std::string code = TrimUpper(symbol);
  // False means that nothing changed. A symbol equal to the slot's own is refused too, so a link
  // that comes back does not start a new load.
  if (!IsUsableChartSymbol(code) || code == m_symbols[n]) return false;
  m_quiet = quiet ? 1 : 0;
  if (n == 0 && m_pDataClient && !m_symbols[0].empty()) {
    m_pDataClient->UnsubscribeItem(m_symbols[0], 129, 0, 0);
    m_pDataClient->UnsubscribeItem(m_symbols[0], 130, 0, 0);
  }
  // A negative size means that the user has set none, so the new symbol gets the default sizes.
  m_layout->userBoxSize = -1.0;
  m_layout->userBrickSize = -1.0;
  DeleteAllObjects();
  m_pendingSymbol = code;
  // An intraday or partly shared load may have moved the range end, so it goes back to the one
  // entered.
  if (!m_settings.enteredEnd.IsEmpty()) m_settings.rangeEnd = m_settings.enteredEnd;
  if (m_symbols[n].empty()) {
    m_symbols[n] = code;
    if (AreDataManagersReady()) RequestSeriesData(n);
    return true;
  }
  // A running load takes the pending symbol over when it ends.
  if (!m_loader->loadQueue.empty()) return true;
  // Saved across the release below and put back before the new load, so the new symbol keeps the
  // pane arrangement.
  std::array<int16_t, kChartPanes> kinds = m_layout->paneKinds;
  // Compared while m_symbols still holds the old symbol: a title equal to it shows that the user
  // has not set one.
  if (const auto tab = LoadHost().TabTitle(); !tab || *tab == m_symbols[0]) SetTabTitle(code);
  m_symbols[n] = code;
  m_pendingSymbol.clear();
  CancelSlotRequests(n);
  ReleaseSeries(n);
  ClearTimeAxis();
  m_layout->paneKinds = kinds;
  if (AreDataManagersReady()) RequestSeriesData(n);
  return true;
}

// ---- closing ----

void CCorvantiViewChart::CloseLoading() {
  if (m_loader->closed) return;
  KillLoadTimer();
  // Emptied before the slots are stopped, so that no waiting slot is started while the view
  // closes.
  m_loader->loadQueue.clear();
  CChartDataSource& source = DataSource();
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    StopSlotLive(n);
    CancelSlotRequests(n);
    if (m_loader->registered[n]) {
      // The manager has the series by pointer, so it must let go before the view destroys it.
      source.RemoveSeries(m_loader->registered[n]);
      m_loader->registered[n] = nullptr;
    }
  }
  // Whatever else the view's client asked for (waiters included) goes too.
  source.CancelAllRequests();
  // From now on the entry points for records, replies and new requests return at once, and a
  // second close does nothing.
  m_loader->closed = true;
}

void CCorvantiViewChart::TakeIntradayRange(int n) {
  // Outside intraday mode, or without sessions, the range and the block count stay as they are.
  if (!IsIntradayMode() || m_sessions.empty()) return;
  m_settings.rangeStart = m_sessions.front().start;
  m_settings.rangeEnd = m_sessions.front().end;
  // Sessions of 9:30 to 12:00 and 13:00 to 16:00 give a range of 9:30 to 16:00. The last session
  // counts only if it ends later than the first.
  if (m_sessions.back().end > m_settings.rangeEnd) m_settings.rangeEnd = m_sessions.back().end;
  // One block, so that the request step sends the range request and does not find the load already
  // finished.
  m_loader->blocksLeft[n] = 1;
}

void CCorvantiViewChart::ApplyLanguage(int32_t language) {
  SetLanguage(language);
  CSymbolDirectory* directory = GetSymbolDirectory();
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const CSymbolRecord* record = directory ? directory->Find(m_symbols[n]) : nullptr;
    // A symbol the directory does not know keeps the names it has.
    if (record) m_names[n] = {record->GetNameByLanguage(1), record->GetNameByLanguage(2), record->GetNameByLanguage(3)};
    if (m_symbols[n].empty() || !m_pDataClient) continue;
    // The quote name comes again, in the new language.
    const auto tag = static_cast<uint16_t>(n);
    m_pDataClient->UnsubscribeItem(m_symbols[n], 142, tag, 0);
    m_pDataClient->SubscribeItem(m_symbols[n], 142, tag, 0);
  }
  m_layout->drawFont.height = m_layout->fontSize;
  Redraw(1);
}
