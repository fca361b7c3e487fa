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

#include "chart/chart_data_source.h"
#include "chart/chart_view_loader.h"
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

constexpr int kFirstBlock = CChartViewLoader::kFirstBlock;
constexpr int kServerMaxReply = 10000;
constexpr int kRangeCount = -12;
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
  static const bool done = [] {
    static const CResString texts[] = {
        {IDS_ITEM_NOT_AVAILABLE_TO_YOU, "Item %s is not available to you.", nullptr, nullptr},
        {IDS_ITEM_NOT_AVAILABLE, "Item %s is not available.", nullptr, nullptr},
        {IDS_LOADING_SUCCESSFUL, "Loading data successful", nullptr, nullptr},
        {IDS_NOT_ENOUGH_DATA, "Item %s has not enough data.", nullptr, nullptr},
        {IDS_NO_VALID_DATA, "No valid data.", nullptr, nullptr},
        {IDS_NO_INTRADAY_DATA, "No intraday data, wait for market opening.", nullptr, nullptr},
    };
    for (const CResString& t : texts)
      if (!HasResString(t.id)) RegisterStrings(&t, 1);
    return true;
  }();
  (void)done;
}

bool ValidSlot(int n) { return n >= 0 && n < kChartSeriesSlots; }

// The user's time of day now (the server clock when it is known).
CTimeKey UserNow() { return EstimateUserNow(); }

CTimeKey OldestKey(const CPriceSeries& s) { return s.GetBarCount() > 0 ? s.PeekBar(0)->GetTime() : CTimeKey(); }
CTimeKey NewestKey(const CPriceSeries& s) {
  return s.GetBarCount() > 0 ? s.PeekBar(s.GetBarCount() - 1)->GetTime() : CTimeKey();
}

std::string LoadText(int id, const std::string& symbol) {
  RegisterLoadingStrings();
  std::string text = LoadResString(id);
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
      if (!table->GetSessionByIndex(i, at, s.start, s.end, record.GetMarketId(), record.GetCode())) break;
      sessions.push_back(s);
    }
  }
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
  for (int32_t i = from; i >= 0; --i) {
    CPriceBar bar = *reply.PeekBar(i);
    const CTimeKey key = adjust(bar.GetTime());
    if (!(key < OldestKey(series))) continue;
    bar.SetKey(key);
    series.AddBarAtHead(std::make_unique<CPriceBar>(bar));
    front.push_back(key);
  }
  std::reverse(front.begin(), front.end());
  return front;
}

// Series 0's older keys go to the front of the time axis; false when there
// were none.
bool PrependAxisKeys(std::vector<CTimeKey>& axis, const std::vector<CTimeKey>& front) {
  axis.insert(axis.begin(), front.begin(), front.end());
  return !front.empty();
}

}  // namespace

CChartViewLoader::CChartViewLoader(const CChartLoadChart& chart, std::unique_ptr<IChartLoadView> view)
    : m_chart(chart),
      m_view(std::move(view)),
      m_bars({chart.series, chart.period, chart.sessions, chart.fullyBySession, chart.intraday, chart.reloadInProgress,
              chart.timeAxis, chart.calendar},
             *m_view) {}

IChartLoadHost& CChartViewLoader::Host() const {
  static CNullChartLoadHost alone;
  return host ? *host : alone;
}

// ---- small helpers ----

CPriceSeries* CChartViewLoader::Series(int n) const {
  return ValidSlot(n) ? m_chart.series[static_cast<size_t>(n)].get() : nullptr;
}

CViewDataClient* CChartViewLoader::Client() const { return m_view->DataClient(); }

bool CChartViewLoader::IsIntradayMode() const { return IsChartIntradayMode(m_chart.intraday, m_chart.period); }

void CChartViewLoader::TakeNames(int n, const CSymbolRecord& record) {
  m_chart.names[n] = {record.GetNameByLanguage(1), record.GetNameByLanguage(2), record.GetNameByLanguage(3)};
}

void CChartViewLoader::SubscribeBidAsk(bool on) {
  CViewDataClient* client = Client();
  if (!client) return;
  for (const uint16_t field : {uint16_t{129}, uint16_t{130}}) {
    if (on)
      client->SubscribeItem(m_chart.symbols[0], field, 0, 0);
    else
      client->UnsubscribeItem(m_chart.symbols[0], field, 0, 0);
  }
}

void CChartViewLoader::TakeFirstBlock(int n, std::unique_ptr<CPriceSeries> made) {
  m_view->SetSeries(n, std::move(made));
  if (n == 0) m_view->ResetPositionMap();
  stale[n] = 0;
  receiving = false;
  m_view->ResetVisibleToEnd(true);
  if (blocksLeft[n] > 0) --blocksLeft[n];
  ApplyTemplateOnce();
}

void CChartViewLoader::ApplyTemplateOnce() {
  if (!m_chart.applyTemplate) return;
  Host().ApplyTemplate();
  m_chart.applyTemplate = 0;
}

bool CChartViewLoader::IsSeriesQueued(int n) const {
  return std::find(loadQueue.begin(), loadQueue.end(), n) != loadQueue.end();
}

bool CChartViewLoader::IsSeriesStale(int n) const { return ValidSlot(n) && stale[n] != 0; }

void CChartViewLoader::SetSeriesStale(int n, bool on) {
  if (ValidSlot(n)) stale[n] = on ? 1 : 0;
}

CPriceSeries* CChartViewLoader::GetStagedSeries(int n) const { return ValidSlot(n) ? staged[n].get() : nullptr; }

void CChartViewLoader::SetDirectRequest(int n, bool on) {
  if (ValidSlot(n)) directRequest[n] = on ? 1 : 0;
}

bool CChartViewLoader::IsCacheEnabled() const {
  if (!m_view->DataSource().IsCacheEnabled()) return false;
  const int32_t type = m_chart.period.GetType();
  return type != kPeriodPerChange && type != kPeriodPerTick && !m_chart.period.IsMultiple();
}

int CChartViewLoader::GetBlocksLeft(int n) const { return ValidSlot(n) ? blocksLeft[n] : 0; }
int CChartViewLoader::GetLastBlockSize(int n) const { return ValidSlot(n) ? lastBlockSize[n] : 0; }
int CChartViewLoader::GetLastBlockRequested(int n) const { return ValidSlot(n) ? lastBlockRequested[n] : 0; }
bool CChartViewLoader::IsFirstRequest(int n) const { return ValidSlot(n) && firstRequest[n] != 0; }
void CChartViewLoader::ArmLoadTimer(int n) {
  timer750Slot = n;
  if (Client()) Client()->StartViewTimer(kLoadTimer, kLoadTimeoutMs);
}

void CChartViewLoader::KillLoadTimer() {
  if (timer750Slot >= 0 && Client()) Client()->StopViewTimer(kLoadTimer);
  timer750Slot = -1;
}

// ---- the request plan ----

void CChartViewLoader::CalcRequestSize(int count, bool store) {
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    firstRequest[n] = 1;
    // The data side marks the next request of the slot as the first of a
    // load; the reply carries the mark back.
    if (Client()) Client()->SetPendingRecord(n, this);
  }
  if (IsIntradayMode()) return;
  if (count <= 0) count = 300;
  if (count < kFirstBlock) count = kFirstBlock;
  if (store) m_chart.itemCount = count;
  std::array<bool, kChartSeriesSlots> hasSymbol{};
  for (int n = 0; n < kChartSeriesSlots; ++n) hasSymbol[n] = !m_chart.symbols[n].empty();
  PlanBlocks(CChartViewLoader::PlanBarCount(m_chart.period, count), hasSymbol);
}

bool CChartViewLoader::SendHistoryRequest(int n, const std::string& symbol, const CTimeKey& end, int count,
                                          const char* fields) {
  if (!Client() || closed || !IsUsableChartSymbol(TrimUpper(symbol))) return false;
  CViewHistoryRequest r;
  r.symbol = symbol;
  r.periodType = m_chart.period.GetType();
  r.periodValue = m_chart.period.GetCount();
  r.start = m_chart.rangeStart;
  r.end = end;
  r.count = count;
  r.extraText = fields;
  r.recordFlag = m_chart.autoUpdate;
  r.tag1 = static_cast<uint16_t>(n);
  r.tag2 = 0;
  lastBlockRequested[n] = count;
  loadClientId = Client()->GetDataClientId();
  const int sent = Client()->RequestHistory(std::move(r));
  firstRequest[n] = 0;
  return sent != 0;
}

// ---- the load queue ----

void CChartViewLoader::RequestSeriesData(int n) {
  if (!ValidSlot(n) || closed) return;
  if (Series(n) && requestFlagValue == 0 && stale[n]) return;
  if (!loadQueue.empty()) {
    loadQueue.push_back(static_cast<uint16_t>(n));
    return;
  }
  // A typed symbol that no request may carry ends here, with the message a
  // missing item gets.
  if (!IsUsableChartSymbol(m_chart.symbols[n])) {
    const std::string text = LoadText(IDS_ITEM_NOT_AVAILABLE, m_chart.symbols[n]);
    Host().SetStatusText(text);
    Host().AddMarqueeNews(text, 69, 0);
    return;
  }
  loadQueue.assign(1, static_cast<uint16_t>(n));
  Host().AddProgressRange(10 * std::max(0, blocksLeft[n]));
  if (!Client()) return;
  if (blocksLeft[n] > 0) CancelSlotRequests(n);
  if (IsCacheEnabled()) Host().BeginReceiving();
  if (n == 0) CalcRequestSize(m_chart.itemCount, false);
  // Armed first: a record the directory holds is answered at once.
  ArmLoadTimer(n);
  Client()->RequestSymbol(m_chart.symbols[n], static_cast<uint16_t>(n), 0);
}

void CChartViewLoader::RemoveQueuedSeries(int n) {
  auto it = std::find(loadQueue.begin(), loadQueue.end(), static_cast<uint16_t>(n));
  if (it != loadQueue.end()) loadQueue.erase(it);
}

int CChartViewLoader::FinishSeriesLoad(int n) {
  RemoveQueuedSeries(n);
  KillLoadTimer();
  if (!loadQueue.empty()) {
    const int m = loadQueue.front();
    if (Client() && !closed) {
      ArmLoadTimer(m);
      Client()->RequestSymbol(m_chart.symbols[m], static_cast<uint16_t>(m), 0);
    }
    return 0;
  }
  if (!pendingSymbol.empty() && pendingSymbol != m_chart.symbols[0]) {
    SubscribeBidAsk(false);
    CancelSlotRequests(0);
    m_view->ReleaseSeries(0);
    m_view->ClearTimeAxis();
    // A title of the user's own stays.
    if (const auto tab = Host().TabTitle(); !tab || *tab == m_chart.symbols[0]) m_view->SetTabTitle(pendingSymbol);
    m_chart.symbols[0] = pendingSymbol;
    pendingSymbol.clear();
    RequestSeriesData(0);
    return 1;
  }
  Host().RemoveLoadingChart();
  return 0;
}

// ---- series bookkeeping ----

void CChartViewLoader::StopSlotLive(int n) {
  CPriceSeries* s = liveStarted[n];
  if (!s) return;
  if (Client()) {
    m_view->DataSource().StopLiveBars(s, n, m_chart.symbols[n]);
  } else {
    ForgetChartLiveSeries(*s, loadClientId, static_cast<uint16_t>(n));
  }
  liveStarted[n] = nullptr;
}

void CChartViewLoader::CancelSlotRequests(int n) { m_view->DataSource().CancelSeriesRequests(n); }

void CChartViewLoader::MergeStagedSeries(int n) {
  std::unique_ptr<CPriceSeries> held = std::move(staged[n]);
  CPriceSeries* s = Series(n);
  if (!held || !s) return;
  for (int32_t i = 0; i < held->GetBarCount(); ++i) {
    const CPriceBar& bar = *held->PeekBar(i);
    if (s->GetBarCount() > 0 && !(bar.GetTime() > NewestKey(*s))) continue;
    s->AddBar(std::make_unique<CPriceBar>(bar));
    if (n == 0) m_chart.timeAxis.push_back(bar.GetTime());
  }
}

void CChartViewLoader::BuildAxisFromSeries(int n) {
  const CPriceSeries* s = Series(n);
  if (!s || !m_chart.timeAxis.empty()) return;
  for (int32_t i = 0; i < s->GetBarCount(); ++i) m_chart.timeAxis.push_back(s->PeekBar(i)->GetTime());
}

// ---- symbol records ----

void CChartViewLoader::RunRequestStep(int n, const CSymbolRecord& record) {
  const std::string code = record.GetCode();
  if (!directRequest[n] && Client() && Client()->HasDataClientId()) {
    if (CHistoryManager* hm = GetHistoryManager()) {
      // Another view may be loading the same key: then its series is
      // handed over (OnCacheData) instead of a second request. The key is
      // the one the loaded series will carry: the record's code, unpadded
      // (an alias the user typed would never match it).
      auto waiter =
          std::make_unique<CCorvantiViewWatcher>(Client()->GetDataClientId(), Client(), static_cast<uint16_t>(n), 0);
      if (hm->AddWaiter(TrimUpper(code), m_chart.period, std::move(waiter)) == 0) {
        directRequest[n] = 0;
        return;
      }
    }
  }
  directRequest[n] = 0;
  if (blocksLeft[n] != 0 && !closed) {
    SendHistoryRequest(n, code, m_chart.rangeEnd, IsIntradayMode() ? kRangeCount : BlockSize(n), "OHLCVTI");
    ArmLoadTimer(n);
  }
}

int CChartViewLoader::RequestSeriesHistory(int n, CSymbolRecord* record) {
  if (!ValidSlot(n) || !record || !Series(n) || !stale[n]) return 0;
  RunRequestStep(n, *record);
  return 1;
}

void CChartViewLoader::OnItemRecord(uint16_t n, uint16_t tag2, CSymbolRecord* record) {
  if (!ValidSlot(n) || closed) return;
  if (IsCacheEnabled()) {
    OnItemRecordCached(n, tag2, record);
    return;
  }
  if (n == 0) {
    m_chart.bidText.clear();
    m_chart.askText.clear();
  }
  const std::string symbol = m_chart.symbols[n];
  const bool complete = record && Client() && Client()->HasCompleteSymbol(symbol);
  if (!complete) {
    Host().EndReceiving();
    receiving = false;
    std::string text;
    if (record && record->IsComplete() == 0 && record->GetErrorReason() == 1) {
      text = LoadText(IDS_ITEM_NOT_AVAILABLE_TO_YOU, symbol);
      Host().AddMarqueeNews(text, 69, 2);
    } else {
      text = LoadText(IDS_ITEM_NOT_AVAILABLE, symbol);
      FinishSeriesLoad(n);
      Host().AddMarqueeNews(text, 69, 0);
      if (!m_chart.quiet) Host().ShowNotice(text);
    }
    Host().SetStatusText(text);
    return;
  }
  m_view->SetSessions(MarketSessions(*record, m_chart.rangeEnd.IsEmpty() ? UserNow() : m_chart.rangeEnd));
  TakeIntradayRange(n);
  if (!RequestSeriesHistory(n, record)) RunRequestStep(n, *record);
  TakeNames(n, *record);
  receiving = m_chart.timeAxis.empty();
  if (n == 0) SubscribeBidAsk(true);
}

// ---- history replies ----

void CChartViewLoader::OnHistoryData(uint16_t n, uint16_t tag2, CPriceSeries* reply) {
  if (!ValidSlot(n) || closed) return;
  if (IsCacheEnabled()) {
    OnHistoryDataCached(n, tag2, reply);
    return;
  }
  // Transaction-panel replies belong to the panel, which comes later.
  if (tag2 == 1) return;
  if (!reply) {
    FailSeriesLoad(n);
    return;
  }
  stale[n] = 0;
  if (CPriceSeries* s = Series(n)) s->ReleasePendingRequest();
  HandleHistoryReply(n, reply);
  if (CPriceSeries* s = Series(n)) s->AddPendingRequest();
  CPriceSeries* s0 = Series(0);
  if (n == 0 && s0 && blocksLeft[0] == 0) {
    if (m_chart.flatBarMode > 0) s0->HideFlatBars(1);
    m_view->ReanchorObjectsIfAny();
    Host().RecomputeStudies();
    m_view->AddSeriesToTimeAxis(0);
    m_view->ResetVisibleToEnd(false);
    m_view->Redraw(1);
    if (s0->GetBarCount() == 0 && s0->GetHiddenCount() > 0) Host().ShowWarning(LoadText(IDS_NO_VALID_DATA, {}));
  }
}

void CChartViewLoader::HandleHistoryReply(int n, CPriceSeries* reply) {
  Host().StepProgress();
  ProcessHistoryReply(n, reply);
  stale[n] = 0;
}

void CChartViewLoader::ShiftToMarketTime(int n, CTimeKey& key) const {
  if (m_chart.period.GetType() < kPeriod15Minutes || !ValidSlot(n)) return;
  CSymbolDirectory* directory = GetSymbolDirectory();
  const CSymbolRecord* record = directory ? directory->Find(m_chart.symbols[n]) : nullptr;
  if (!record) return;
  char id[8];
  std::snprintf(id, sizeof id, "%03d", static_cast<int>(record->GetMarketId() % 1000));
  const std::string& text = GetMarketDelayText();
  // The text is groups of six digits: read it group by group, so an id
  // inside another group's digits never matches.
  for (size_t at = 0; at + 6 <= text.size(); at += 6) {
    if (text.compare(at, 3, id) != 0) continue;
    int minutes = 0;
    for (size_t i = at + 3; i < at + 6; ++i) {
      if (text[i] < '0' || text[i] > '9') return;
      minutes = minutes * 10 + (text[i] - '0');
    }
    if (minutes > 0) key.AddSeconds(static_cast<int64_t>(minutes) * 60);
    return;
  }
}

void CChartViewLoader::ProcessHistoryReply(int n, CPriceSeries* reply) {
  if (IsCacheEnabled()) {
    ProcessCachedReply(n, reply);
    return;
  }
  const int32_t d = reply->GetBarCount();
  const int32_t type = m_chart.period.GetType();
  auto adjusted = [&](const CTimeKey& raw) {
    CTimeKey k = raw;
    k.AdjustForPeriod(type);
    ShiftToMarketTime(n, k);
    return k;
  };
  CPriceSeries* s = Series(n);
  if (reply->GetOwner() != nullptr && s) {
    if (s->HasPendingRequest()) {
      s->ReleasePendingRequest();
    } else if (d > 1) {
      // A new load replaces the old series.
      m_view->ReleaseSeries(n);
      if (n == 0) m_view->ClearTimeAxis();
      s = nullptr;
    }
  }

  if (!s) {
    rebuildWaits = m_chart.period.IsMultiple();
    const CTimeKey k = d > 0 ? adjusted(reply->PeekBar(0)->GetTime()) : CTimeKey();
    std::unique_ptr<CPriceSeries> made =
        NewLoadSeries(*reply, m_chart.period, m_chart.rangeStart, m_chart.rangeEnd, m_chart.autoUpdate);
    made->SetCode(m_chart.symbols[n]);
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
      if (n == 0) m_chart.timeAxis.push_back(key);
    }
    TakeFirstBlock(n, std::move(made));
    s = Series(n);
    if (BlockSize(n) == 0) m_view->SetDefaultBoxSize(n);
    if (!rebuildWaits) Host().RebuildPanes();
    s->SetRequestFlag(requestFlagValue);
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
    blocksLeft[n] = d == kServerMaxReply ? 2 : 0;
  } else if (d <= 1) {
    blocksLeft[n] = 0;
  }
  const CTimeKey k = d > 0 ? adjusted(reply->PeekBar(0)->GetTime()) : CTimeKey();
  const CTimeKey replyOldest = d > 0 ? reply->PeekBar(0)->GetTime() : CTimeKey();
  if (blocksLeft[n] == -1 && s->GetBarCount() > 0 && OldestKey(*s) == k) {
    blocksLeft[n] = 0;
  } else if (d > 0) {
    stale[n] = 0;
    int32_t i = d - 1;
    // Newer than what the series holds: kept aside until the load ends, so
    // the older blocks still attach to the series' front.
    for (; i >= 0; --i) {
      CPriceBar bar = *reply->PeekBar(i);
      const CTimeKey key = adjusted(bar.GetTime());
      if (s->GetBarCount() > 0 && !(key > NewestKey(*s))) break;
      bar.SetKey(key);
      if (!staged[n])
        staged[n] = NewLoadSeries(*reply, m_chart.period, m_chart.rangeStart, m_chart.rangeEnd, m_chart.autoUpdate);
      if (staged[n]->GetBarCount() > 0)
        staged[n]->AddBarAtHead(std::make_unique<CPriceBar>(bar));
      else
        staged[n]->AddBar(std::make_unique<CPriceBar>(bar));
    }
    const std::vector<CTimeKey> front = PrependOlderBars(*s, *reply, i, adjusted);
    if (n == 0 && PrependAxisKeys(m_chart.timeAxis, front)) m_view->ResetPositionMap();
  }
  s->SetSymbol(reply->GetSymbol());
  s->SetDecimals(reply->GetDecimals());
  if (!reply->GetTickSizeText().empty()) s->SetTickSize(reply->GetTickSizeText());
  Host().RebuildPanes();
  if (blocksLeft[n] > 0) --blocksLeft[n];
  if (blocksLeft[n] > 0) {
    // The reply's oldest key in the wire form (parts moved without carry).
    CTimeKey k2 = replyOldest;
    k2.hour += 2;
    k2.minute += 6;
    if (k2 > m_chart.rangeStart && d > 0) {
      SendHistoryRequest(n, s->GetSymbol(), replyOldest, IsIntradayMode() ? kRangeCount : BlockSize(n), "OHCLVTI");
      ArmLoadTimer(n);
    } else {
      ContinueSeriesLoad(n);
    }
    return;
  }
  const std::string symbol = TrimUpper(s->GetSymbol());
  const bool complete =
      d == lastBlockRequested[n] || ((symbol == "HSINF1" || symbol == "HSIC1") && d + 1 >= lastBlockRequested[n]);
  CompleteSeriesLoad(n, complete, true, true);
}

void CChartViewLoader::ContinueSeriesLoad(int n) {
  CPriceSeries* s = Series(n);
  if (s && s->GetBarCount() > 0 && m_chart.rangeStart < OldestKey(*s) && blocksLeft[n] > 0) {
    SendHistoryRequest(n, s->GetSymbol(), OldestKey(*s), IsIntradayMode() ? kRangeCount : BlockSize(n), "OHCLVTI");
    ArmLoadTimer(n);
    return;
  }
  CompleteSeriesLoad(n, true, true, true);
}

void CChartViewLoader::CompleteSeriesLoad(int n, bool complete, bool replyPath, bool registerSeries) {
  MergeStagedSeries(n);
  if (Client()) Client()->SubscribeItem(m_chart.symbols[n], 142, static_cast<uint16_t>(n), 0);
  Host().SetStatusText(LoadText(IDS_LOADING_SUCCESSFUL, {}));
  if (replyPath) {
    m_view->ResetPositionMap();
    BuildPeriodBars(n, complete ? 1 : 0);
  }
  FinishCompletion(n, registerSeries, false);
}

void CChartViewLoader::FinishCompletion(int n, bool registerSeries, bool failurePath) {
  CPriceSeries* s = Series(n);
  if (!s) {
    FinishSeriesLoad(n);
    return;
  }
  m_view->SetDefaultBoxSize(n);
  if (!stale[n] && registerSeries) {
    if (CHistoryManager* hm = GetHistoryManager()) {
      hm->RequestSeries(s, m_chart.rangeEndIsCurrent);
      registered[n] = s;
    }
  }
  m_view->ResetVisibleToEnd(false);
  m_view->ApplyUserSizes();
  Host().RebuildPanes();
  if (blocksLeft[n] >= 0) blocksLeft[n] = 0;
  if (FinishSeriesLoad(n) != 0) return;
  s = Series(n);
  if (!s) return;
  s->SetCode(m_chart.symbols[n]);
  m_view->AlignSpreadSeries(n);
  m_view->ReanchorObjectsIfAny();
  if (m_chart.autoUpdate && !(failurePath && stale[n]) && Client() && !liveStarted[n]) {
    if (Client()->StartLiveBars(s, static_cast<uint16_t>(n), 0, m_chart.symbols[n])) liveStarted[n] = s;
  }
}

void CChartViewLoader::FailSeriesLoad(int n) {
  CPriceSeries* s = Series(n);
  const std::string symbol = m_chart.symbols[n];
  if (IsIntradayMode() && !s) {
    waitingFirstTrade = true;
    receiving = false;
    m_view->Redraw(1);
    if (blocksLeft[n] >= 0) blocksLeft[n] = 0;
    Host().StepProgress();
    FinishSeriesLoad(n);
    if (Client()) Client()->SubscribeItem(symbol, 133, kFirstTradeTag, kFirstTradeTag);
    Host().SetStatusText(LoadText(IDS_NO_INTRADAY_DATA, {}));
    return;
  }
  if (s) {
    // A later block failed: keep what arrived.
    MergeStagedSeries(n);
    if (Client()) Client()->SubscribeItem(symbol, 142, static_cast<uint16_t>(n), 0);
    Host().SetStatusText(LoadText(IDS_LOADING_SUCCESSFUL, {}));
    m_view->ResetPositionMap();
    BuildPeriodBars(n, 1);
    FinishCompletion(n, true, true);
    return;
  }
  const std::string text = LoadText(IDS_NOT_ENOUGH_DATA, symbol);
  Host().SetStatusText(text);
  Host().AddMarqueeNews(text, 69, 0);
  m_view->DataSource().StopItemRecorder(n, 0, symbol);
  if (!m_chart.quiet) Host().ShowNotice(text);
  receiving = false;
  m_view->Redraw(1);
  if (blocksLeft[n] >= 0) blocksLeft[n] = 0;
  Host().StepProgress();
  FinishSeriesLoad(n);
}

// ---- the history data cache ----

void CChartViewLoader::OnItemRecordCached(uint16_t n, uint16_t /*tag2*/, CSymbolRecord* record) {
  const std::string symbol = m_chart.symbols[n];
  const bool complete = record && Client() && Client()->HasCompleteSymbol(symbol);
  if (!complete) {
    Host().EndReceiving();
    receiving = false;
    const std::string text = LoadText(IDS_ITEM_NOT_AVAILABLE, symbol);
    FinishSeriesLoad(n);
    Host().AddMarqueeNews(text, 69, 0);
    Host().SetStatusText(text);
    return;
  }
  m_view->SetSessions(MarketSessions(*record, UserNow()));
  TakeIntradayRange(n);
  CHistoryDataCache* cache = GetHistoryDataCache();
  if (cache && Client() && Client()->HasDataClientId() && !closed) {
    CHistoryCacheQuery q;
    q.symbol = record->GetCode();
    q.code = symbol;
    q.period = m_chart.period;
    q.start = m_chart.rangeStart;
    q.end = m_chart.rangeEnd;
    q.count = IsIntradayMode() ? kRangeCount : requestBarCount;
    q.fieldSet = m_chart.period.GetType() > kPeriodDaily ? "OHLCVT" : "OHLCVTI";
    q.requestFlag = m_chart.autoUpdate;
    // The newest bar wanted: the range end on the exchange's clock at the
    // end of its bar, cut to the day (or month) for the calendar periods.
    CTimeKey end = m_chart.rangeEnd;
    end.ToExchangeTime();
    ChartBarEndTime(m_chart.period, end);
    const int32_t type = m_chart.period.GetType();
    if (type == kPeriodWeekly || type == kPeriodDaily)
      end = CTimeKey(end.GetYear(), end.GetMonth(), end.GetDay(), 0, 0, 0);
    else if (type <= kPeriodMonthly)
      end = CTimeKey(end.GetYear(), end.GetMonth(), 1, 0, 0, 0);
    q.wantedEnd = end;
    CTimeKey rangeCut = m_chart.rangeEnd;
    if (type == kPeriodWeekly || type == kPeriodDaily)
      rangeCut = CTimeKey(rangeCut.GetYear(), rangeCut.GetMonth(), rangeCut.GetDay(), 0, 0, 0);
    else if (type <= kPeriodMonthly)
      rangeCut = CTimeKey(rangeCut.GetYear(), rangeCut.GetMonth(), 1, 0, 0, 0);
    q.useLiveEntry = (!(end < rangeCut) || !(end < UserNow())) ? 1 : 0;
    q.owner =
        std::make_unique<CCorvantiViewWatcher>(Client()->GetDataClientId(), Client(), static_cast<uint16_t>(n), 0);
    loadClientId = Client()->GetDataClientId();
    ArmLoadTimer(n);
    cache->Request(std::move(q));
  }
  TakeNames(n, *record);
  if (n == 0) SubscribeBidAsk(true);
}

void CChartViewLoader::OnHistoryDataCached(uint16_t n, uint16_t tag2, CPriceSeries* reply) {
  if (tag2 == 1) return;
  if (reply) {
    stale[n] = 0;
    if (CPriceSeries* s = Series(n)) s->ReleasePendingRequest();
    HandleHistoryReply(n, reply);
    if (CPriceSeries* s = Series(n)) s->AddPendingRequest();
    return;
  }
  // The cache ends every request with an empty delivery.
  CPriceSeries* s = Series(n);
  if (!s) {
    FailSeriesLoad(n);
    return;
  }
  if (loadQueue.empty() || loadQueue.front() != n) return;  // already completed
  MergeStagedSeries(n);
  if (Client()) Client()->SubscribeItem(m_chart.symbols[n], 142, static_cast<uint16_t>(n), 0);
  Host().SetStatusText(LoadText(IDS_LOADING_SUCCESSFUL, {}));
  m_view->ResetPositionMap();
  BuildPeriodBars(n, m_chart.itemCount - s->GetBarCount() < 1 ? 1 : 0);
  FinishCompletion(n, false, true);
  if (n == 0 && blocksLeft[0] == 0 && Series(0)) {
    m_view->ReanchorObjectsIfAny();
    Host().RecomputeStudies();
    m_view->AddSeriesToTimeAxis(0);
    m_view->ResetVisibleToEnd(false);
    m_view->Redraw(1);
  }
}

// The cache turns every reply key into the bar's time as the record
// arrives and keeps its bars that way: its deliveries are taken as they are.
// Adjusting them again shifts intraday bars by hours (15-minute bars even
// land out of order and are dropped).
void CChartViewLoader::ProcessCachedReply(int n, CPriceSeries* reply) {
  CPriceSeries* s = Series(n);
  if (s) {
    // A further chunk, older than what the series holds.
    const std::vector<CTimeKey> front =
        PrependOlderBars(*s, *reply, reply->GetBarCount() - 1, [](const CTimeKey& key) { return key; });
    if (n == 0 && PrependAxisKeys(m_chart.timeAxis, front)) m_view->ResetPositionMap();
    Host().RebuildPanes();
    if (m_chart.itemCount - s->GetBarCount() <= 1) Host().EndReceiving();
    if (!pendingSymbol.empty() && pendingSymbol != m_chart.symbols[n]) {
      CancelSlotRequests(n);
      FinishSeriesLoad(n);
    }
    return;
  }
  std::unique_ptr<CPriceSeries> made =
      NewLoadSeries(*reply, m_chart.period, m_chart.rangeStart, m_chart.rangeEnd, m_chart.autoUpdate);
  made->CopyAttributes(*reply);
  made->SetCode(m_chart.symbols[n]);
  CTimeKey previous;
  bool any = false;
  for (int32_t i = 0; i < reply->GetBarCount(); ++i) {
    CPriceBar bar = *reply->PeekBar(i);
    const CTimeKey key = bar.GetTime();
    if (any && key < previous) continue;
    made->AddBar(std::make_unique<CPriceBar>(bar));
    previous = key;
    any = true;
    if (n == 0) m_chart.timeAxis.push_back(key);
  }
  TakeFirstBlock(n, std::move(made));
  m_view->SetDefaultBoxSize(n);
  FinishCachedSeries(n);
  Host().RebuildPanes();
}

void CChartViewLoader::FinishCachedSeries(int n) {
  CPriceSeries* s = Series(n);
  if (!s || s->GetBarCount() == 0 || OldestKey(*s) < m_chart.rangeStart) return;
  // The cache holds nothing older: what arrived is the whole series. The
  // load itself ends with the cache's closing delivery.
  m_view->ResetVisibleToEnd(false);
  m_view->ApplyUserSizes();
}

// ---- shared series ----

void CChartViewLoader::OnCacheData(uint16_t n, uint16_t /*tag2*/, CPriceSeries* master) {
  CHistoryManager* hm = GetHistoryManager();
  if (!ValidSlot(n) || !hm || closed) return;
  if (!master) {
    // The key is being loaded elsewhere without a usable master: ask
    // ourselves.
    CSymbolDirectory* directory = GetSymbolDirectory();
    const CSymbolRecord* record =
        directory ? directory->Find(CViewDataClient::PadSymbol(m_chart.symbols[n], false)) : nullptr;
    if (!record) return;
    SendHistoryRequest(n, record->GetCode(), m_chart.rangeEnd, IsIntradayMode() ? kRangeCount : BlockSize(n),
                       "OHLCVTI");
    return;
  }
  CTimeKey e = m_chart.rangeEnd;
  const int32_t type = m_chart.period.GetType();
  if (type != kPeriodPerChange && type != kPeriodPerTick) {
    const CTimeKey now = UserNow();
    e.hour = now.hour;
    e.minute = now.minute;
    e.second = now.second;
  }
  ChartBarEndTime(m_chart.period, e);
  if (IsIntradayMode()) return;
  StopSlotLive(n);
  if (registered[n]) {
    hm->RemoveSeries(registered[n]);
    registered[n] = nullptr;
  }
  staged[n].reset();
  std::unique_ptr<CPriceSeries> slot = m_view->TakeSeries(n);
  if (!hm->BuildFromLoadedRange(master->GetKey(), m_chart.rangeStart, e, m_chart.itemCount, m_chart.rangeEndIsCurrent,
                                master, slot)) {
    m_view->SetSeries(n, std::move(slot));
    return;
  }
  m_view->SetSeries(n, std::move(slot));
  CPriceSeries* s = Series(n);
  ApplyTemplateOnce();
  if (CSymbolDirectory* directory = GetSymbolDirectory())
    if (const CSymbolRecord* record = directory->FindHistoryRecord(master->GetSymbol())) TakeNames(n, *record);
  s->SetRequestFlag(m_chart.autoUpdate);
  if (n == 0) {
    m_view->ClearTimeAxis();
    BuildAxisFromSeries(0);
    m_view->ResetPositionMap();
  }
  stale[n] = 0;
  receiving = false;
  m_view->ResetVisibleToEnd(true);
  m_view->SetDefaultBoxSize(n);
  if (IsIntradayMode() || m_chart.itemCount - s->GetBarCount() < 2) {
    m_view->ApplyUserSizes();
    if (n == 0) {
      if (m_chart.flatBarMode > 0) s->HideFlatBars(1);
      Host().RecomputeStudies();
      m_view->AddSeriesToTimeAxis(0);
      m_view->ResetVisibleToEnd(true);
    }
    Host().RebuildPanes();
    blocksLeft[n] = 0;
    if (FinishSeriesLoad(n) == 0) {
      m_view->AlignSpreadSeries(n);
      m_view->ReanchorObjectsIfAny();
      s = Series(n);
      if (s && m_chart.autoUpdate && !stale[n] && Client() && !liveStarted[n])
        if (Client()->StartLiveBars(s, static_cast<uint16_t>(n), 0, m_chart.symbols[n])) liveStarted[n] = s;
    }
  } else if (m_chart.period.IsMultiple()) {
    m_view->SetSeries(n, nullptr);
    m_view->ClearTimeAxis();
  } else {
    // Too few bars: the rest comes as history replies ending at the oldest.
    if (n == 0) {
      Host().RebuildPanes();
      CalcRequestSize(m_chart.itemCount - s->GetBarCount(), false);
      if (s->GetBarCount() > 0) m_chart.rangeEnd = OldestKey(*s);
    }
    s->AddPendingRequest();
    s->AddPendingRequest();
  }
  m_view->Redraw(1);
}

// ---- connection states ----

void CChartViewLoader::OnOnline() {
  waitingFirstTrade = false;
  if (!activated || onlineHandled) return;
  onlineSince = UserNow();
  onlineHandled = true;
  clientIdTaken = true;
  if (!skipEndReset)
    m_chart.rangeEnd = onlineSince;
  else
    skipEndReset = 0;
  declined = 0;
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    directRequest[n] = 0;
    if (m_chart.symbols[n].empty()) continue;
    // Without a main frame the view restarts its own load.
    if (!Host().AddLoadingChart()) RestartLoad();
    break;
  }
}

void CChartViewLoader::RestartLoad() {
  for (int m = 0; m < kChartSeriesSlots; ++m) {
    StopSlotLive(m);
    if (!m_chart.symbols[m].empty()) {
      m_view->DataSource().StopItemRecorder(m, 0, m_chart.symbols[m]);
      m_view->DataSource().StopItemRecorder(m, 1, m_chart.symbols[m]);
    }
    CPriceSeries* s = Series(m);
    if (s && stale[m] && s->GetBarCount() > 0) s->RemoveLastBar();
  }
  for (int m = 0; m < kChartSeriesSlots; ++m)
    if (!m_chart.symbols[m].empty()) RequestSeriesData(m);
}

void CChartViewLoader::AbandonLoad() {
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    if (blocksLeft[n] != 0 || !loadQueue.empty()) CancelSlotRequests(n);
    blocksLeft[n] = 0;
    staged[n].reset();
  }
  const bool wasLoading = !loadQueue.empty();
  loadQueue.clear();
  KillLoadTimer();
  if (wasLoading) Host().RemoveLoadingChart();
}

void CChartViewLoader::OnAfterOnline() {
  if (activated) {
    m_view->Redraw(1);
    return;
  }
  activated = true;
  OnOnline();
}

void CChartViewLoader::OnOffline() {
  onlineHandled = false;
  clientIdTaken = false;
  if (Client()) Client()->UnsubscribeAll();
  if (!declined) {
    activated = false;
    for (int n = 0; n < kChartSeriesSlots; ++n) {
      if (m_chart.symbols[n].empty()) continue;
      StopSlotLive(n);
      m_view->DataSource().StopItemRecorder(n, 0, m_chart.symbols[n]);
      m_view->DataSource().StopItemRecorder(n, 1, m_chart.symbols[n]);
    }
    for (int n = 0; n < kChartSeriesSlots; ++n) {
      if (!Series(n)) continue;
      stale[n] = 1;
      MergeStagedSeries(n);
      // The managers of this connection go; a stale series is registered
      // again only by its reload.
      if (registered[n]) {
        m_view->DataSource().RemoveSeries(registered[n]);
        registered[n] = nullptr;
      }
    }
  }
  loadQueue.clear();
  KillLoadTimer();
  Host().CancelLoadingChart();
  if (receiving) {
    receiving = false;
    Host().EndReceiving();
    m_view->Redraw(1);
  }
}

void CChartViewLoader::OnServerTime() {
  // A range that ends now moves with the server's clock.
  if (!m_chart.rangeEndIsCurrent) return;
  const CTimeKey now = UserNow();
  m_chart.rangeEnd = now;
  m_chart.enteredEnd = now;
}

// ---- timer 750 ----

void CChartViewLoader::OnLoadTimeout() {
  const int n = timer750Slot;
  KillLoadTimer();
  if (!ValidSlot(n) || IsCacheEnabled()) return;
  // The answer never came: drop what is outstanding so a late reply finds
  // nobody, and let the queue go on.
  CancelSlotRequests(n);
  FinishSeriesLoad(n);
  if (!Series(n)) {
    const std::string text = LoadText(IDS_ITEM_NOT_AVAILABLE, m_chart.symbols[n]);
    Host().AddMarqueeNews(text, 69, 0);
    Host().SetStatusText(text);
  }
}

// ---- symbol links ----

bool CChartViewLoader::LinkSymbol(int n, const std::string& symbol, bool quiet) {
  if (!ValidSlot(n) || !m_chart.linkSymbols) return false;
  const std::string code = TrimUpper(symbol);
  if (!IsUsableChartSymbol(code) || code == m_chart.symbols[n]) return false;
  m_chart.quiet = quiet ? 1 : 0;
  if (n == 0 && !m_chart.symbols[0].empty()) SubscribeBidAsk(false);
  m_view->ForgetUserSizes();
  m_view->DeleteAllObjects();
  pendingSymbol = code;
  if (!m_chart.enteredEnd.IsEmpty()) m_chart.rangeEnd = m_chart.enteredEnd;
  if (m_chart.symbols[n].empty()) {
    m_chart.symbols[n] = code;
    if (AreDataManagersReady()) RequestSeriesData(n);
    return true;
  }
  // A running load takes the pending symbol over when it ends.
  if (!loadQueue.empty()) return true;
  const std::array<int16_t, kChartPanes> kinds = m_view->PaneKinds();
  if (const auto tab = Host().TabTitle(); !tab || *tab == m_chart.symbols[0]) m_view->SetTabTitle(code);
  m_chart.symbols[n] = code;
  pendingSymbol.clear();
  CancelSlotRequests(n);
  m_view->ReleaseSeries(n);
  m_view->ClearTimeAxis();
  m_view->SetPaneKinds(kinds);
  if (AreDataManagersReady()) RequestSeriesData(n);
  return true;
}

// ---- closing ----

void CChartViewLoader::CloseLoading() {
  if (closed) return;
  KillLoadTimer();
  loadQueue.clear();
  CChartDataSource& source = m_view->DataSource();
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    StopSlotLive(n);
    CancelSlotRequests(n);
    if (registered[n]) {
      source.RemoveSeries(registered[n]);
      registered[n] = nullptr;
    }
  }
  // Whatever else the view's client asked for (waiters included) goes too.
  source.CancelAllRequests();
  closed = true;
}

void CChartViewLoader::TakeIntradayRange(int n) {
  if (!IsIntradayMode() || m_chart.sessions.empty()) return;
  m_chart.rangeStart = m_chart.sessions.front().start;
  m_chart.rangeEnd = m_chart.sessions.front().end;
  if (m_chart.sessions.back().end > m_chart.rangeEnd) m_chart.rangeEnd = m_chart.sessions.back().end;
  blocksLeft[n] = 1;
}

void CChartViewLoader::RefreshNames() {
  CSymbolDirectory* directory = GetSymbolDirectory();
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const CSymbolRecord* record = directory ? directory->Find(m_chart.symbols[n]) : nullptr;
    if (record) TakeNames(n, *record);
    if (m_chart.symbols[n].empty() || !Client()) continue;
    // The quote name comes again, in the new language.
    const auto tag = static_cast<uint16_t>(n);
    Client()->UnsubscribeItem(m_chart.symbols[n], 142, tag, 0);
    Client()->SubscribeItem(m_chart.symbols[n], 142, tag, 0);
  }
}

void CChartViewLoader::BuildPeriodBars(int n, int dropFirst) {
  CPriceSeries* series = Series(n);
  if (!m_bars.Build(n, dropFirst)) {
    // Nothing to bring up to date: the slot's recorder goes all the same.
    if (ValidSlot(n)) m_view->DataSource().StopItemRecorder(n, 0, m_chart.symbols[n]);
    return;
  }
  // The trades of the seconds the load took, then what the live side adds.
  int recorded = 0;
  m_view->AddRecordedBars(*series, &recorded, n);
  const int appended = recorded + m_view->AppendTodayBar(*series, n);
  if (appended > 0) {
    if (n == 0) {
      const int32_t count = series->GetBarCount();
      for (int32_t i = std::max(0, count - appended); i < count; ++i)
        m_chart.timeAxis.push_back(series->PeekBar(i)->GetTime());
    }
    m_view->ResetPositionMap();
    m_view->ResetVisibleToEnd(true);
  }
}
