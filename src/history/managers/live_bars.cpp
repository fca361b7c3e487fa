/*
 * Feeds incoming quote values into the newest bar of each followed price series and opens the next
 * bar when time passes a bar end. The manager keeps one living builder per symbol and period: item
 * updates find it by item client id, server time drives its rollover check, and the timer flushes
 * what it has held back. A builder collects values first and then publishes either a changed
 * newest bar or a new one to its clients. Those callbacks may remove clients or builders, so both
 * levels put off deletion until the outermost call returns. Series are borrowed and must be
 * withdrawn before they are destroyed.
 */
#include "history/managers/live_bars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "history/managers/history_manager.h"
#include "history/managers/manager_common.h"
#include "history/series/price_series.h"
#include "platform/digits.h"
#include "platform/trim.h"
#include "store/common/market_delay.h"
#include "store/common/run_state.h"
#include "store/fields/field_set.h"
#include "store/items/quote_item_table.h"
#include "store/options/field_subscription_table.h"
#include "store/reference/timetable.h"
#include "store/symbols/symbol_record.h"

namespace {

// Price or running-total differences smaller than this count as no change.
constexpr double kEpsilon = 0.000001;
// A work price below this counts as not yet set, which keeps a bar opened by a rollover waiting.
constexpr double kWorkMinimum = 0.00001;
// Stepping bar ends towards a time stops after this many steps: a period
// that does not advance cannot hold the program.
constexpr int kMaxSteps = 100000;

// Borrowed, not owned; the manager's destructor clears it when it still points to that manager.
CLiveBarManager* g_pLiveBarManager = nullptr;

// Compared with exactly the first four characters of a trimmed code, so an entry of another length
// would not match.
const char* const kIndexPrefixes[] = {"GHSI", "GHHI", "AHSI", "AHHI", "AMCH", "GMCH", "GMHI"};

// A code shorter than four characters is compared whole and so fails to match, without an error.
bool IsIndexCode(const std::string& code) {
  const std::string_view trimmed = TrimQuoteText(code);
  for (const char* p : kIndexPrefixes) {
    if (trimmed.substr(0, 4) == p) return true;
  }
  return false;
}

// Daily, weekly and monthly.
bool IsDayToMonth(int32_t type) { return type >= kPeriodMonthly && type <= kPeriodDaily; }
// A range test like the one above: it holds only while the period constants keep their numeric
// order.
bool IsHourType(int32_t type) { return type >= kPeriod8Hours && type <= kPeriod2Hours; }
// For these types the rollover also steps the bar end on from the next session's start, and asks
// the calendar with flag 1.
bool IsFullyType(int32_t type) {
  return type == kPeriodFully120Minutes || type == kPeriodFully60Minutes || type == kPeriodFully30Minutes;
}
// The periods whose bar end, outside the sessions, is stepped from the newest bar.
bool IsSteppedType(int32_t type) { return IsFullyType(type) || type == kPeriod90Minutes; }
// With these periods a flush publishes a new bar instead of changing the newest one, and the
// rollover check does not apply.
bool IsTickRoad(int32_t type) { return type == kPeriodPerChange || type == kPeriodPerTick; }

// The value's flag character: its last byte, upper-cased, when it is A or B.
char FlagOf(std::string_view value) {
  value = TrimQuoteText(value);
  if (value.empty()) return ' ';
  // Clearing bit 0x20 turns a lower-case ASCII letter into its capital: 'a' (0x61) becomes 'A'
  // (0x41). A digit such as '5' (0x35) becomes 0x15 and matches neither letter.
  const char c = static_cast<char>(value.back() & ~0x20);
  return (c == 'A' || c == 'B') ? c : ' ';
}

}  // namespace

CLiveBarManager* GetLiveBarManager() { return g_pLiveBarManager; }
void SetLiveBarManager(CLiveBarManager* manager) { g_pLiveBarManager = manager; }

// ---------------------------------------------------------------------------
// CTimetableCalendar

int CTimetableCalendar::IsSameTradingDay(const CTimeKey& a, const CTimeKey& b, const std::string& code) {
  // Without a timetable the answer is -1. ComputeAmounts accepts only 1 as the same day, so a
  // falling total is then taken as a restart.
  CTimetable* t = GetTimetable();
  return t ? t->IsSameTradingDay(&a, &b, code) : -1;
}

int CTimetableCalendar::GetNextSessionStart(const CTimeKey& time, int32_t market, const std::string& code,
                                            CTimeKey& out, int flag) {
  // Zero, also given without a timetable, tells CheckRollover that there is no session start to
  // work from.
  CTimetable* t = GetTimetable();
  return t ? t->SnapToSessionStart(time, static_cast<uint32_t>(market), code, out, flag) : 0;
}

int CTimetableCalendar::CheckDayBar(const CTimeKey& end, int32_t market, const std::string& code) {
  // Zero without a timetable keeps daily, weekly and monthly bars from being opened by
  // CheckRollover.
  CTimetable* t = GetTimetable();
  return t ? t->GetTradingDayPhase(end, static_cast<uint32_t>(market), code) : 0;
}

bool CTimetableCalendar::CheckIndexDay(const CTimeKey& time, int32_t market, const std::string& code) {
  CTimetable* t = GetTimetable();
  // Only a result of exactly 1 counts as a new index day; a missing timetable gives false.
  return t && t->IsAfterDayStart(time, static_cast<uint32_t>(market), code) == 1;
}

int CTimetableCalendar::CheckIntradayBar(const CTimeKey& prevEnd, const CTimeKey& end, int32_t market,
                                         const std::string& code, bool indexFamily) {
  // Without a timetable the answer is -1, not 0: CheckRollover then still prepares the bar but
  // leaves its opening to the first price.
  CTimetable* t = GetTimetable();
  if (!t) return -1;
  return indexFamily ? t->CheckBarInSessionAt(prevEnd, end, static_cast<uint32_t>(market), code)
                     : t->CheckBarInSession(prevEnd, end, static_cast<uint32_t>(market), code);
}

int CTimetableCalendar::CheckHourBar(const CTimeKey& time, int32_t market, const std::string& code, bool indexFamily) {
  // As with CheckIntradayBar, -1 without a timetable leads to a bar that waits for its first
  // price.
  CTimetable* t = GetTimetable();
  if (!t) return -1;
  return indexFamily ? t->IsInSessionAt(&time, static_cast<uint32_t>(market), code)
                     : t->IsInSession(&time, static_cast<uint32_t>(market), code);
}

// ---------------------------------------------------------------------------
// Watchers

int CHistoricalWatcher::OnHistoryBars(CPriceBar* bar, int32_t, int32_t) {
  // Without a master series there is nothing to update, and the call is quietly ignored.
  if (!bar || !m_pMaster) return 0;
  // An open holding the live no-value mark is the signal sent by PublishInPlace: no bar is to be
  // added. It only ends the "just filled" state (-1) of the newest bar, which becomes an ordinary
  // live bar (0).
  if (IsLiveNoValue(bar->GetOpen())) {
    if (CPriceBar* newest = m_pMaster->PeekBar(m_pMaster->GetBarCount() - 1)) {
      if (newest->GetLiveState() == -1) newest->SetLiveState(0);
    }
    return 0;
  }
  // The bar belongs to the publisher, which hands the same object to its other clients, so the
  // series receives a copy of its own.
  auto copy = std::make_unique<CPriceBar>();
  copy->CopyFrom(*bar);
  m_pMaster->AddBar(std::move(copy));
  return 0;
}

// The master series is not compared: a probe with the same type and client id is enough to find
// the watcher.
bool CHistoricalWatcher::IsEqual(const CWatcher& other) const {
  return dynamic_cast<const CHistoricalWatcher*>(&other) != nullptr && other.GetClientId() == GetClientId();
}

std::string CHistoricalWatcher::GetDebugName() const {
  return "CHistoricalWatcher(" + std::to_string(GetClientId()) + ")";
}

int CHistoricalWatchListWatcher::OnItemValue(const std::string& itemText, uint16_t fieldId, int updateKind,
                                             const std::string& value) {
  // The watcher can outlive the manager. The anchor is then either expired or holds a null
  // pointer, and both have to be tested before the call.
  std::shared_ptr<CLiveBarManager*> anchor = m_manager.lock();
  if (!anchor || !*anchor) return 0;
  (*anchor)->OnItemValue(itemText, fieldId, updateKind, value, GetClientId());
  return 0;
}

int CHistoricalWatchListWatcher::OnConnectState(int state) {
  // Other connection states are ignored; only the server time drives rollovers.
  if (state != kStateServerTime) return 0;
  std::shared_ptr<CLiveBarManager*> anchor = m_manager.lock();
  if (anchor && *anchor) (*anchor)->OnServerTime();
  return 0;
}

// Since the manager is left out of the comparison, a probe built with an id and an empty anchor
// can unwatch the real watcher.
bool CHistoricalWatchListWatcher::IsEqual(const CWatcher& other) const {
  return dynamic_cast<const CHistoricalWatchListWatcher*>(&other) != nullptr && other.GetClientId() == GetClientId();
}

std::string CHistoricalWatchListWatcher::GetDebugName() const {
  return "CHistoricalWatchListWatcher(" + std::to_string(GetClientId()) + ")";
}

// ---------------------------------------------------------------------------
// CLiveBarBuilder

CLiveBarBuilder::CLiveBarBuilder(CLiveBarManager& manager, CPriceSeries* series, std::string displayCode,
                                 int32_t itemClientId)
    : m_manager(manager),
      m_pSeries(series),
      m_strSymbol(series->GetSymbol()),
      m_strDisplayCode(std::move(displayCode)),
      m_strKey(series->GetKey()),
      m_period(series->GetPeriod()),
      m_nItemClientId(itemClientId) {
  // Decided from the display code, not the series symbol; the rollover uses different calendar
  // calls for these codes.
  m_bIndexFamily = IsIndexCode(m_strDisplayCode);
  // With fewer than two bars the positions below become negative; the null tests leave the
  // starting values alone then.
  const int32_t n = series->GetBarCount();
  if (CPriceBar* newest = series->PeekBar(n - 1)) {
    m_current.SetKey(newest->GetTime());
    m_current.SetOpen(newest->GetOpen());
    m_current.SetClose(newest->GetClose());
    m_current.SetHigh(newest->GetHigh());
    m_current.SetLow(newest->GetLow());
    m_current.SetCumVolume(newest->GetCumVolume());
    m_current.SetCumTurnover(newest->GetCumTurnover());
    m_current.SetCumInterest(newest->GetCumInterest());
    newest->SetLiveState(0);
  }
  // The values of the bar before the newest are the base for the newest bar's own amounts: a total
  // of 1000 there and 1250 now gives 250.
  if (const CPriceBar* before = series->PeekBar(n - 2)) m_prev = ValuesOf(*before);
  // Resumes a partly filled tick bar. With a period of 10 and 4 units remaining, 6 are already
  // counted, so the next price becomes the seventh and updates the bar in place instead of opening
  // another.
  if (Type() == kPeriodTickPeriod && series->GetRemainingUnits() > 0) {
    m_nTickCount = std::max<int32_t>(0, m_period.GetCount() - series->GetRemainingUnits());
  }
  // No-value marks keep OnItemValue from copying this into the previous values before a real bar
  // has been read.
  m_tickPrev = {kLiveNoValueMark, kLiveNoValueMark, kLiveNoValueMark, kLiveNoValueMark};
  // For weekly and lower-numbered periods the growth seen from now on is added to these totals.
  m_volumeBeforeToday = m_current.GetCumVolume();
  m_turnoverBeforeToday = m_current.GetCumTurnover();
  // Here the next flush makes a new bar, so its amounts are measured from the newest bar and not
  // from the one before it.
  if (IsTickRoad(Type())) {
    if (const CPriceBar* newest = NewestBar()) m_prev = ValuesOf(*newest);
  }
}

CLiveBarBuilder::~CLiveBarBuilder() = default;

// Null when the series is empty or the last client took the series away.
CPriceBar* CLiveBarBuilder::NewestBar() const {
  return m_pSeries ? m_pSeries->PeekBar(m_pSeries->GetBarCount() - 1) : nullptr;
}

CLiveBarBuilder::CPrevValues CLiveBarBuilder::ValuesOf(const CPriceBar& bar) const {
  return {bar.GetClose(), bar.GetCumVolume(), bar.GetCumTurnover(), bar.GetCumInterest()};
}

// Slots emptied during a walk stay in the list as nulls and are not counted.
int32_t CLiveBarBuilder::GetWatcherCount() const {
  int32_t n = 0;
  for (const auto& w : m_clients)
    if (w) ++n;
  return n;
}

// Only the outermost walk tidies up. Erasing earlier would shift the indexes of a running walk,
// and clearing the graveyard could destroy a watcher whose callback is still on the stack.
void CLiveBarBuilder::AfterWalk() {
  if (m_nWalkDepth > 0) return;
  m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), nullptr), m_clients.end());
  m_graveyard.clear();
}

// The common road for removing clients: slots are emptied here, compacted by AfterWalk, and the
// client-to-series list is brought into line afterwards.
int32_t CLiveBarBuilder::RemoveIf(const std::function<bool(const CWatcher&)>& pred) {
  int32_t removed = 0;
  for (auto& w : m_clients) {
    if (!w || !pred(*w)) continue;
    ++removed;
    // A walk over the clients may be inside this watcher: keep it until the
    // walk ends.
    m_graveyard.push_back(std::move(w));
  }
  AfterWalk();
  if (removed > 0) FollowRemainingSeries();
  return removed;
}

// Watchers may already be deleted at this point, so the recorded pointers are compared as
// addresses and not followed.
void CLiveBarBuilder::FollowRemainingSeries() {
  const auto present = [this](const CWatcher* watcher) {
    return std::any_of(m_clients.begin(), m_clients.end(),
                       [watcher](const std::unique_ptr<CWatcher>& w) { return w.get() == watcher; });
  };
  m_clientSeries.erase(std::remove_if(m_clientSeries.begin(), m_clientSeries.end(),
                                      [&](const auto& entry) { return !present(entry.first); }),
                       m_clientSeries.end());
  // The current series stays while a remaining client still brings it. Otherwise the
  // longest-standing remaining client supplies the series; with no client left it becomes null,
  // which makes the manager discard the builder.
  const bool kept = std::any_of(m_clientSeries.begin(), m_clientSeries.end(),
                                [this](const auto& entry) { return entry.second == m_pSeries; });
  // The series of a client that left may be gone with it.
  if (!kept) m_pSeries = m_clientSeries.empty() ? nullptr : m_clientSeries.front().second;
}

// Picks clients by the series they came with, compared by watcher address, so clients of the same
// builder on another series stay.
int CLiveBarBuilder::RemoveSeriesClients(const CPriceSeries* series) {
  std::vector<const CWatcher*> leaving;
  for (const auto& [watcher, own] : m_clientSeries)
    if (own == series) leaving.push_back(watcher);
  return RemoveIf([&](const CWatcher& w) { return std::find(leaving.begin(), leaving.end(), &w) != leaving.end(); });
}

void CLiveBarBuilder::AddWatcher(std::unique_ptr<CWatcher> watcher, CPriceSeries* series) {
  if (!watcher) return;
  const CWatcher& probe = *watcher;
  RemoveIf([&](const CWatcher& w) { return w.Matches(probe); });
  m_clientSeries.emplace_back(watcher.get(), series ? series : m_pSeries);
  m_clients.push_back(std::move(watcher));
  // The sole client gets a rollover check, since the newest bar may have ended while nobody
  // followed it. When others are present, the newest bar is sent to the clients through
  // OnCacheDone instead.
  if (GetWatcherCount() == 1) {
    CheckRollover();
    return;
  }
  if (IsTickRoad(Type())) return;
  CPriceBar* newest = NewestBar();
  if (!newest) return;
  ++m_nWalkDepth;
  // The count is fixed before the walk: a client added by a callback is not visited in this round.
  // Indexes are used because such an addition may move the vector's storage.
  const size_t n = m_clients.size();
  for (size_t i = 0; i < n && !m_bDead; ++i) {
    if (m_clients[i]) m_clients[i]->OnCacheDone(newest);
  }
  --m_nWalkDepth;
  AfterWalk();
}

int CLiveBarBuilder::RemoveWatcher(const CWatcher& probe) {
  return RemoveIf([&](const CWatcher& w) { return w.Matches(probe); });
}

// Leaves CHistoricalWatcher clients in place even when the id matches; they leave through
// RemoveWatcher or RemoveSeriesClients.
int CLiveBarBuilder::RemoveClient(int32_t clientId) {
  return RemoveIf([&](const CWatcher& w) {
    return w.GetClientId() == clientId && dynamic_cast<const CHistoricalWatcher*>(&w) == nullptr;
  });
}

void CLiveBarBuilder::ArmTimer() {
  // An armed timer keeps its due time, so a steady stream of updates cannot push the publication
  // back for ever.
  if (m_bTimerArmed) return;
  m_bTimerArmed = true;
  m_nTimerDue = ManagerTickMs() + kPublishDelayMs;
}

// The first update of a kind waits for the timer, so that price, volume and turnover arriving
// together go out once. A second of the same kind flushes at once. FlushBar lowers the counter by
// one: 0 to 1 arms, 1 to 2 flushes and leaves 1, so the next one flushes again; a flush by the
// timer brings 1 back to 0.
void CLiveBarBuilder::CountUpdate(int32_t& counter) {
  ++counter;
  if (counter > 1)
    FlushBar();
  else
    ArmTimer();
}

void CLiveBarBuilder::OnTimer(uint32_t nowMs) {
  if (!m_bTimerArmed || m_bDead) return;
  // The signed difference survives the wrap of the 32-bit tick count: with now at 0xFFFFFFF0 and
  // due at 0x10 it is -32, so the timer is not yet due, although now is the larger number.
  if (static_cast<int32_t>(nowMs - m_nTimerDue) < 0) return;
  FlushBar();
}

// Texts that give no usable number are dropped before the bar state changes. Prices decide when
// bars open and how they move; the other fields only bring running totals up to date and may
// trigger a flush.
void CLiveBarBuilder::OnItemValue(uint16_t fieldId, std::string_view text) {
  if (m_bDead || !m_pSeries) return;
  double v;
  if (!ParseQuoteNumber(text, v)) return;
  const bool price = fieldId == kFieldLast || fieldId == kFieldBid;
  if (price) m_pSeries->RoundToTick(v);
  // Either missing-value mark means "no value": quote items carry the
  // positive one, live bars the negative one.
  if (IsLiveNoValue(v) || IsNoValue(v)) return;
  const int32_t type = Type();

  if (price) {
    if (type == kPeriodTickPeriod) {
      // A count of zero means this price begins a new bar. The finished bar's values are taken
      // now, while it is still the newest in the series.
      if (m_nTickCount == 0) {
        m_tickOpen = m_tickHigh = m_tickLow = kLiveNoValueMark;
        if (const CPriceBar* newest = NewestBar()) m_tickPrev = ValuesOf(*newest);
      }
      ++m_nTickCount;
      m_current.SetClose(v);
      if (IsLiveNoValue(m_tickOpen)) m_tickOpen = v;
      if (IsLiveNoValue(m_tickHigh) || v > m_tickHigh) m_tickHigh = v;
      if (IsLiveNoValue(m_tickLow) || v < m_tickLow) m_tickLow = v;
      m_current.SetFlag(FlagOf(text));
      // Only the first price sets open, high and low and moves the base for the amounts. Later
      // prices widen the published bar through UpdateNewestInPlace.
      if (m_nTickCount == 1) {
        m_current.SetOpen(m_tickOpen);
        m_current.SetHigh(m_tickHigh);
        m_current.SetLow(m_tickLow);
        if (!IsLiveNoValue(m_tickPrev.close)) m_prev = m_tickPrev;
        m_bFirstTick = true;
      }
      FlushBar();
      return;
    }
    // A per-change bar needs a real move: a price equal to the last close, within the tolerance,
    // is ignored.
    if (type == kPeriodPerChange && std::fabs(v - m_current.GetClose()) < kEpsilon) return;
    if (IsTickRoad(type)) {
      ++m_nPriceCount;
      m_current.SetFlag(FlagOf(text));
      m_current.SetClose(v);
      ++m_nUpdateCount;
      // The time is taken when the price arrives, because the flush may come later by the timer's
      // delay.
      m_barTimeKey = EstimateUserNow();
      if (!m_pSeries->HasVolume() || m_nPriceCount > 1)
        FlushBar();
      else
        ArmTimer();
      return;
    }
    // Time periods.
    if (m_bNewBarPending) {
      m_bNewBarPending = false;
      m_bNewBarStarted = true;
      m_work = CWorkBar();
    }
    m_current.SetClose(v);
    // Zero means "not set" in the work bar. Prices 10, 12 and 9 leave open 10, high 12, low 9 and
    // close 9.
    if (m_work.open == 0) m_work.open = v;
    if (m_work.high == 0 || m_work.high < v) m_work.high = v;
    if (m_work.low == 0 || m_work.low > v) m_work.low = v;
    m_work.close = v;
    ++m_nPriceCount;
    ++m_nUpdateCount;
    // The same waiting rule as CountUpdate, except that a series without volume has no companion
    // value to wait for and is flushed at once.
    if (!m_pSeries->HasVolume() || m_nPriceCount > 1)
      FlushBar();
    else
      ArmTimer();
    return;
  }

  switch (fieldId) {
    case kFieldCumVolume:
      // A tick bar only stores the total here; the next price publishes it.
      if (type == kPeriodTickPeriod) {
        ++m_nVolumeCount;
        m_current.SetCumVolume(v);
        return;
      }
      if (type > kPeriodWeekly) {
        m_current.SetCumVolume(v);
      } else {
        // A negative start means that no value has come yet, and the first one becomes the zero
        // point. With 5000 carried over, a first value of 300 gives 5000 and a following 360 gives
        // 5060.
        if (m_todayStartVolume < 0) m_todayStartVolume = v;
        m_current.SetCumVolume(v - m_todayStartVolume + m_volumeBeforeToday);
      }
      // For per-change bars a volume alone triggers no flush; it goes out with the bar of a price
      // change.
      if (type != kPeriodPerChange) {
        ++m_nUpdateCount;
        CountUpdate(m_nVolumeCount);
      }
      return;
    case kFieldCumTurnover:
      if (type == kPeriodTickPeriod) {
        ++m_nTurnoverCount;
        m_current.SetCumTurnover(v);
        return;
      }
      // Weekly bars too take the day's turnover on top of the days before it,
      // as their volume does.
      if (type > kPeriodWeekly) {
        m_current.SetCumTurnover(v);
      } else {
        if (m_todayStartTurnover < 0) m_todayStartTurnover = v;
        m_current.SetCumTurnover(v - m_todayStartTurnover + m_turnoverBeforeToday);
      }
      if (type != kPeriodPerChange) CountUpdate(m_nTurnoverCount);
      return;
    case kFieldOpenInterest:
      // Open interest is followed only for monthly to daily bars.
      if (type < kPeriodMonthly || type > kPeriodDaily) return;
      m_current.SetCumInterest(v);
      CountUpdate(m_nInterestCount);
      return;
    default: return;
  }
}

// Turns running totals into the bar's own volume and turnover by subtracting the previous bar's
// totals. Member pointers let both values pass through the same steps.
void CLiveBarBuilder::ComputeAmounts(CPriceBar& bar) {
  struct Road {
    bool carried;
    double CPrevValues::*prev;
    double (CPriceBar::*getCum)() const;
    void (CPriceBar::*setCum)(double);
    void (CPriceBar::*setAmount)(double);
  };
  const Road roads[2] = {
      {m_pSeries->HasVolume() != 0, &CPrevValues::cumVolume, &CPriceBar::GetCumVolume, &CPriceBar::SetCumVolume,
       &CPriceBar::SetVolume},
      {m_pSeries->HasTurnover() != 0, &CPrevValues::cumTurnover, &CPriceBar::GetCumTurnover, &CPriceBar::SetCumTurnover,
       &CPriceBar::SetTurnover},
  };
  for (const Road& r : roads) {
    if (!r.carried) continue;
    const double current = (m_current.*r.getCum)();
    // A reference, so that the reset to zero in the restart case below also holds for later
    // updates of the same bar.
    double& prev = m_prev.*r.prev;
    // Growth is the amount itself: 1250 after 1200 gives 50. A difference within the tolerance
    // gives 0, and a fall is looked into further.
    const double d = current - prev;
    if (d > kEpsilon) {
      (bar.*r.setAmount)(d);
    } else if (d >= -kEpsilon) {
      (bar.*r.setCum)(current);
      (bar.*r.setAmount)(0);
    } else {
      // The running total fell: a restart, unless both newest bars lie in one
      // trading day (a correction the bar does not take).
      const int32_t n = m_pSeries->GetBarCount();
      // Stays 0 with fewer than two bars, which is handled as a restart.
      int same = 0;
      if (n >= 2) {
        same = m_manager.GetCalendar().IsSameTradingDay(m_pSeries->PeekBar(n - 2)->GetTime(),
                                                        m_pSeries->PeekBar(n - 1)->GetTime(), m_strDisplayCode);
      }
      // Within one trading day a fall from 5000 to 4990 sets the running total to 5001 and the
      // amount to 0, until the next item value replaces the total. After a restart, 120 following
      // 8000 gives an amount of 120, and the base becomes 0.
      if (same == 1) {
        (m_current.*r.setCum)(prev + 1);
        (bar.*r.setAmount)(0);
      } else {
        prev = 0;
        (bar.*r.setAmount)(current);
      }
    }
  }
}

void CLiveBarBuilder::ComputeInterest(CPriceBar& bar) const {
  if (Type() <= kPeriodDaily && m_pSeries->HasInterest())
    bar.SetInterest(m_current.GetCumInterest() - m_prev.cumInterest);
}

// A callback may mark this builder dead, which stops the walk; callers that go on working
// afterwards have to test for it.
void CLiveBarBuilder::PublishNewBar(CPriceBar& bar) {
  ++m_nWalkDepth;
  const size_t n = m_clients.size();
  for (size_t i = 0; i < n && !m_bDead; ++i) {
    if (m_clients[i]) m_clients[i]->OnHistoryBars(&bar, 0, 0);
  }
  --m_nWalkDepth;
  AfterWalk();
}

// Uses two walks on purpose. The second sends the no-value bar, on which a CHistoricalWatcher
// resets live state -1 to 0; in a single walk, clients further down the list could miss the -1.
void CLiveBarBuilder::PublishInPlace(CPriceBar& bar) {
  CPriceBar noNewBar;
  noNewBar.SetOpen(kLiveNoValueMark);
  ++m_nWalkDepth;
  const size_t n = m_clients.size();
  for (size_t i = 0; i < n && !m_bDead; ++i) {
    if (m_clients[i]) m_clients[i]->OnCacheDone(&bar);
  }
  for (size_t i = 0; i < n && !m_bDead; ++i) {
    if (m_clients[i]) m_clients[i]->OnHistoryBars(&noNewBar, 0, 0);
  }
  --m_nWalkDepth;
  AfterWalk();
}

void CLiveBarBuilder::UpdateNewestInPlace() {
  CPriceBar* target = nullptr;
  // A series with a separate live bar keeps its stored bar unchanged: a private copy is updated
  // and published. The copy is made on first need and dropped whenever a new bar opens, so it
  // always starts from the right bar.
  if (m_pSeries->HasSeparateLiveBar()) {
    if (!m_pOwnBar) {
      const CPriceBar* newest = NewestBar();
      if (!newest) return;
      m_pOwnBar = std::make_unique<CPriceBar>();
      m_pOwnBar->CopyFrom(*newest);
    }
    target = m_pOwnBar.get();
  } else {
    target = NewestBar();
  }
  if (!target) return;
  CPriceBar& bar = *target;
  const double close = m_current.GetClose();
  // State 0 or -1 is a bar that already has prices, so the new close only widens high and low.
  // State 1 is a flat bar opened by a rollover.
  if (bar.GetLiveState() <= 0) {
    bar.SetLiveState(0);
    bar.SetClose(close);
    if (bar.GetHigh() < close) bar.SetHigh(close);
    if (bar.GetLow() > close) bar.SetLow(close);
    bar.SetCumVolume(m_current.GetCumVolume());
    bar.SetCumTurnover(m_current.GetCumTurnover());
    if (bar.GetCumInterest() != m_current.GetCumInterest()) bar.SetCumInterest(m_current.GetCumInterest());
  } else {
    // A bar opened by a rollover waits for its first price.
    if (!(m_work.open >= kWorkMinimum && m_work.close >= kWorkMinimum && m_work.high >= kWorkMinimum &&
          m_work.low >= kWorkMinimum))
      return;
    // The placeholder prices are replaced, not widened. If the bar was opened flat at 100 and the
    // first price is 101, all four prices become 101; -1 tells clients that this has just
    // happened.
    bar.SetLiveState(-1);
    bar.SetOpen(m_work.open);
    bar.SetClose(m_work.close);
    bar.SetHigh(m_work.high);
    bar.SetLow(m_work.low);
    bar.SetCumVolume(m_current.GetCumVolume());
    bar.SetCumTurnover(m_current.GetCumTurnover());
    bar.SetCumInterest(m_current.GetCumInterest());
  }
  // Daily and longer bars show the running total as their amount; shorter ones show the growth
  // since the previous bar.
  if (Type() <= kPeriodDaily) {
    bar.SetVolume(m_current.GetCumVolume());
    bar.SetTurnover(m_current.GetCumTurnover());
  } else {
    ComputeAmounts(bar);
  }
  ComputeInterest(bar);
  PublishInPlace(bar);
}

void CLiveBarBuilder::FlushBar() {
  // Disarmed before publishing, so a timer armed during a callback stays armed.
  m_bTimerArmed = false;
  const int32_t type = Type();
  auto down = [](int32_t& c) { c = c > 0 ? c - 1 : 0; };
  if (type != kPeriodTickPeriod) down(m_nPriceCount);
  down(m_nTurnoverCount);
  down(m_nVolumeCount);
  down(m_nInterestCount);
  m_nUpdateCount = 0;
  if (m_bDead || !m_pSeries) return;

  if (IsTickRoad(type)) {
    // A flush caused by a total before the first price finds no recorded time and takes the
    // current estimate.
    CPriceBar bar(m_barTimeKey.year > 0 ? m_barTimeKey : EstimateUserNow(), m_current.GetOpen(), m_current.GetClose(),
                  m_current.GetHigh(), m_current.GetLow(), m_current.GetCumVolume(), m_current.GetCumTurnover(), 0);
    bar.SetFlag(m_current.GetFlag());
    ComputeAmounts(bar);
    PublishNewBar(bar);
    if (m_bDead) return;
    // Read after publishing, when a historical client has had the chance to append the bar, so the
    // next amounts are measured from it.
    if (const CPriceBar* newest = NewestBar()) m_prev = ValuesOf(*newest);
    m_current.SetOpen(0);
    m_current.SetHigh(0);
    m_current.SetLow(0);
    m_current.SetCumInterest(0);
    return;
  }

  if (type == kPeriodTickPeriod) {
    if (m_bFirstTick) {
      // The previous values stay those of the bar before this one: the
      // in-place updates that follow measure the bar's amounts from them.
      m_bFirstTick = false;
      CPriceBar bar(EstimateUserNow(), m_current.GetOpen(), m_current.GetClose(), m_current.GetHigh(),
                    m_current.GetLow(), m_current.GetCumVolume(), m_current.GetCumTurnover(), 0);
      bar.SetFlag(m_current.GetFlag());
      ComputeAmounts(bar);
      // The private copy belonged to the previous bar; the next in-place update makes a fresh one.
      m_pOwnBar.reset();
      PublishNewBar(bar);
    } else {
      UpdateNewestInPlace();
    }
    if (m_bDead) return;
    // With a period of 10 the tenth price still updates the bar and then resets the count, so the
    // eleventh opens the next bar.
    if (m_period.GetCount() > 0 && m_nTickCount >= m_period.GetCount()) {
      m_nTickCount = 0;
      m_nPriceCount = m_nVolumeCount = m_nTurnoverCount = m_nInterestCount = 0;
    }
    return;
  }

  if (m_bNewBarStarted) {
    m_bNewBarStarted = false;
    CPriceBar bar(m_newBarKey, m_work.open, m_work.close, m_work.high, m_work.low, m_current.GetCumVolume(),
                  m_current.GetCumTurnover(), m_current.GetCumInterest());
    // Read before publishing: the newest bar is still the finished one, which is the base for the
    // new bar's amounts.
    if (const CPriceBar* newest = NewestBar()) m_prev = ValuesOf(*newest);
    if (type > kPeriodDaily) ComputeAmounts(bar);
    ComputeInterest(bar);
    m_current.SetKey(m_newBarKey);
    m_pOwnBar.reset();
    if (m_pSeries->HasSeparateLiveBar()) {
      m_pOwnBar = std::make_unique<CPriceBar>();
      m_pOwnBar->CopyFrom(bar);
    }
    PublishNewBar(bar);
    return;
  }
  UpdateNewestInPlace();
}

// The moment that decides a rollover. Bars of 15 minutes to 1 minute in a delayed market lag
// behind the clock: with a delay of 15 minutes, 10:20 is treated as 10:05.
CTimeKey CLiveBarBuilder::RolloverReference() const {
  CTimeKey t = EstimateUserNow();
  const int32_t type = Type();
  if (type >= kPeriod15Minutes && type <= kPeriod1Minute) {
    const int32_t delay = MarketDelaysOf(GetMarketDelayText()).Minutes(m_pSeries->GetMarketId());
    if (delay > 0) t.AddSeconds(-60 * static_cast<int64_t>(delay));
  }
  return t;
}

// Opens the next bar once the reference time reaches the newest bar's end. After the period test
// the waiting update is flushed into the old bar, the new end is worked out, and the calendar
// decides: a positive answer publishes a flat bar now, a negative one waits for the first price,
// and zero means outside the session.
void CLiveBarBuilder::CheckRollover() {
  if (m_bDead || !m_pSeries) return;
  const int32_t type = Type();
  if (type >= kPeriodPerChange) return;
  const CTimeKey t = RolloverReference();
  CPriceBar* newest = NewestBar();
  // A bar key is its end time, so a newest bar still ending in the future needs nothing.
  if (!newest || newest->GetTime() > t) return;
  const CTimeKey newestTime = newest->GetTime();
  CLiveBarCalendar& cal = m_manager.GetCalendar();
  const int32_t market = m_pSeries->GetMarketId();
  const std::string& code = m_strDisplayCode;

  bool rolled = false;
  switch (type) {
    case kPeriodYearly:
    case kPeriodQuarterly:
    case kPeriodMonthly: rolled = CalendarPeriodRolledOver(type, newestTime, t); break;
    case kPeriodWeekly:
      if (m_bIndexFamily) {
        rolled = t.DayOfWeek() == 5 && cal.CheckIndexDay(t, market, code);
      } else {
        // The same weekday on another date; a week or more later counts too
        // (a stale newest bar must not take this week's prices).
        int64_t a = 0, b = 0;
        // Whole dates are compared, without the time of day. From a Friday the 3rd, Tuesday the
        // 7th does not roll, Friday the 10th does by weekday, and Monday the 13th does because ten
        // days have passed. A date that cannot be converted leaves this test false.
        const bool later = CTimeKey(newestTime.year, newestTime.month, newestTime.day, 0, 0, 0).ToCivilSeconds(a) &&
                           CTimeKey(t.year, t.month, t.day, 0, 0, 0).ToCivilSeconds(b) && b - a >= 7 * 86400;
        rolled = (t.DayOfWeek() == newestTime.DayOfWeek() && t.day != newestTime.day) || later;
      }
      break;
    case kPeriodDaily:
      // Index codes wait for the calendar's day start; for other codes a change of date is enough.
      rolled = m_bIndexFamily ? cal.CheckIndexDay(t, market, code)
                              : (t.year != newestTime.year || t.month != newestTime.month || t.day != newestTime.day);
      break;
    default:
      rolled = true;  // intraday: decided by the bar end below
      break;
  }
  if (!rolled) return;

  // The waiting values belong to the bar that is ending and must go out before the current key
  // moves on.
  if (m_bTimerArmed) FlushBar();
  if (m_bDead) return;
  // Fetched again because the flush runs client callbacks, which may change the series or take it
  // away.
  newest = NewestBar();
  if (!newest) return;
  // The last turnover is written back only when the builder's current bar is still the newest one
  // in the series.
  if (newest->GetTime().Matches(m_current.GetTime())) {
    newest->SetCumTurnover(m_current.GetCumTurnover());
    newest->SetLiveState(0);
  }

  CTimeKey e;
  CTimeKey sessionStart;
  if (IsSteppedType(type) && cal.GetNextSessionStart(t, market, code, sessionStart, 1)) {
    e = newest->GetTime();
    // Steps on from the newest bar until the end is no longer before t. If each step adds 90
    // minutes, 10:30 with t at 13:40 goes to 12:00, 13:30 and 15:00. A step that does not advance
    // ends the loop.
    for (int i = 0; i < kMaxSteps && e < t; ++i) {
      const CTimeKey next = CalcBarEndTime(m_period, e, 1);
      if (!(e < next)) break;
      e = next;
    }
  } else {
    e = CalcBarEndTime(m_period, t, 1);
  }
  // Without a later end there is no new bar, and publishing one would repeat an existing key.
  if (!(newest->GetTime() < e)) return;

  int w;
  if (IsHourType(type)) {
    // Hour bars are judged by the present moment, the shorter ones by the span from the current
    // bar's end to the new end.
    w = cal.CheckHourBar(t, market, code, m_bIndexFamily);
  } else if (IsDayToMonth(type)) {
    // The end is worked out again because only index codes keep flag 1 here; the other codes use
    // 0.
    e = CalcBarEndTime(m_period, t, m_bIndexFamily ? 1 : 0);
    w = cal.CheckDayBar(e, market, code);
  } else {
    w = cal.CheckIntradayBar(m_current.GetTime(), e, market, code, m_bIndexFamily);
  }

  // Outside the session a daily to monthly bar is not opened. For the rest, the first bar of the
  // next session is prepared and waits for a price, so no flat bar appears during the break.
  if (w == 0) {
    if (IsDayToMonth(type)) return;
    CTimeKey start;
    if (!cal.GetNextSessionStart(t, market, code, start, IsFullyType(type) ? 1 : 0)) return;
    CTimeKey key = CalcBarEndTime(m_period, start, 1);
    if (IsFullyType(type)) {
      for (int i = 0; i < kMaxSteps && key < t; ++i) {
        const CTimeKey next = CalcBarEndTime(m_period, key, 1);
        if (!(key < next)) break;
        key = next;
      }
    }
    m_newBarKey = key;
    m_bNewBarPending = true;
    return;
  }
  // When bars were skipped, the span tested above was too long. With 5-minute bars, a current end
  // of 10:00 and a new end of 10:20, the last bar alone, 10:15 to 10:20, is tested again, and zero
  // gives it up.
  if (!IsDayToMonth(type) && w > 0) {
    const CTimeKey before = CalcPrevBarEndTime(m_period, e, 1);
    if (before != m_current.GetTime()) {
      w = cal.CheckIntradayBar(before, e, market, code, m_bIndexFamily);
      if (w == 0) return;
    }
  }
  // Nothing is published yet; the next price in OnItemValue opens the bar under this key.
  if (w < 0) {
    m_newBarKey = e;
    m_bNewBarPending = true;
    return;
  }
  // The new bar starts flat at the previous close with the running totals carried over: after a
  // close of 50, all four prices are 50. Live state 1 marks them as placeholders, and the emptied
  // work bar makes UpdateNewestInPlace wait for a real price.
  m_prev = ValuesOf(*newest);
  m_work = CWorkBar();
  const double c = m_prev.close;
  CPriceBar bar(e, c, c, c, c, m_prev.cumVolume, m_prev.cumTurnover, 0, 0, m_prev.cumInterest);
  bar.SetInterest(0);
  bar.SetLiveState(1);
  m_current.SetKey(e);
  m_pOwnBar.reset();
  if (m_pSeries->HasSeparateLiveBar()) {
    m_pOwnBar = std::make_unique<CPriceBar>();
    m_pOwnBar->CopyFrom(bar);
  }
  PublishNewBar(bar);
}

// ---------------------------------------------------------------------------
// CLiveBarManager

// Builders removed while a call into the manager is running stay (marked
// dead) until the outermost call returns: a client's callback may remove the
// very builder that is calling it.
class CLiveBarManager::Scope {
 public:
  explicit Scope(CLiveBarManager& m) : m_m(m) { ++m_m.m_nDepth; }
  ~Scope() {
    // Nested calls leave the clean-up to the outermost scope, after which no loop over the
    // builders is running.
    if (--m_m.m_nDepth == 0 && m_m.m_bNeedSweep) m_m.Sweep();
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  CLiveBarManager& m_m;
};

// Works without an item table or a watcher list, taking ids from elsewhere or skipping the
// registration. Watchers get the shared anchor instead of a plain pointer, so they can tell when
// the manager has gone.
CLiveBarManager::CLiveBarManager(CHistoryManager* /*history*/, CQuoteItemTable* items, CWatcherList* list)
    : m_pItems(items),
      m_pList(list),
      m_pAnchor(std::make_shared<CLiveBarManager*>(this)),
      m_pCalendar(std::make_unique<CTimetableCalendar>()) {
  m_nItemClientId = items ? items->NextClientId() : NextClientId();
  if (m_pList) {
    m_nListClientId = m_pList->NextClientId();
    m_pList->Add(std::make_unique<CHistoricalWatchListWatcher>(m_nListClientId, m_pAnchor));
  }
}

CLiveBarManager::~CLiveBarManager() {
  if (m_pList) m_pList->Remove(CHistoricalWatchListWatcher(m_nListClientId, {}));
  // Item watchers left on quote items find no manager from now on.
  *m_pAnchor = nullptr;
  // The map holds plain pointers into the builder list and is emptied before the builders are
  // destroyed.
  m_byItemClient.clear();
  m_builders.clear();
  if (g_pLiveBarManager == this) g_pLiveBarManager = nullptr;
}

void CLiveBarManager::SetCalendar(std::unique_ptr<CLiveBarCalendar> calendar) {
  // Null is ignored, so a calendar is always present. Do not swap it from a client callback:
  // CheckRollover holds a reference to it while a flush publishes.
  if (calendar) m_pCalendar = std::move(calendar);
}

int32_t CLiveBarManager::NewItemClientId() {
  // Each builder follows its items under an id of its own, so an update
  // reaches exactly one builder and detaching one builder's items leaves
  // every other watcher of those items alone.
  return m_pItems ? m_pItems->NextClientId() : NextClientId();
}

// Compares the series symbol exactly, without trimming; the display code plays no part. Builders
// marked dead are passed over, so a new one can be made beside them.
CLiveBarBuilder* CLiveBarManager::FindBuilder(const std::string& symbol, const CBarPeriod& period) const {
  for (const auto& b : m_builders) {
    if (!b->IsDead() && b->GetSymbol() == symbol && b->GetPeriod().IsEqual(period)) return b.get();
  }
  return nullptr;
}

// Looks only at the series a builder works on at present, not at those its other clients brought
// along.
bool CLiveBarManager::HasBuilderFor(const CPriceSeries* series) const {
  for (const auto& b : m_builders)
    if (!b->IsDead() && b->GetSeries() == series) return true;
  return false;
}

int32_t CLiveBarManager::GetBuilderCount() const {
  int32_t n = 0;
  for (const auto& b : m_builders)
    if (!b->IsDead()) ++n;
  return n;
}

// True only when a new builder was made. False means that the client joined an existing one, or
// that the series or client was null.
bool CLiveBarManager::AddSeries(CPriceSeries* series, std::unique_ptr<CWatcher> client,
                                const std::string& displayCode) {
  if (!series || !client) return false;
  Scope scope(*this);
  if (CLiveBarBuilder* b = FindBuilder(series->GetSymbol(), series->GetPeriod())) {
    b->AddWatcher(std::move(client), series);
    return false;
  }
  const std::string code = displayCode.empty() ? series->GetSymbol() : displayCode;
  auto made = std::make_unique<CLiveBarBuilder>(*this, series, code, NewItemClientId());
  CLiveBarBuilder* b = made.get();
  // Listed and mapped before the client is added, because AddWatcher may publish a bar and the
  // callback must be able to find and remove this builder. The open scope keeps the pointer valid
  // until the items have been watched.
  m_builders.push_back(std::move(made));
  m_byItemClient[b->GetItemClientId()] = b;
  b->AddWatcher(std::move(client), series);
  if (!b->IsDead()) WatchItems(*b);
  return true;
}

void CLiveBarManager::WatchItems(CLiveBarBuilder& b) {
  const std::string code = b.GetDisplayCode();
  CSymbolFieldSet set(code);
  const CSymbolRecord* record = set.GetRecord();
  const bool option = record && record->GetTypeLetter() == 'O';
  std::vector<uint16_t> fields;
  // The bid stands in when the symbol has no last price; OnItemValue treats both as the price.
  fields.push_back(set.HasFieldId(kFieldLast) ? kFieldLast : kFieldBid);
  if (set.HasFieldId(kFieldCumVolume)) fields.push_back(kFieldCumVolume);
  if (set.HasFieldId(kFieldCumTurnover)) fields.push_back(kFieldCumTurnover);
  if (set.HasFieldId(kFieldOpenInterest) && b.GetPeriod().GetType() <= kPeriodDaily)
    fields.push_back(kFieldOpenInterest);
  CFieldSubscriptionTable* options = option ? GetFieldSubscriptionTable() : nullptr;
  const int32_t id = b.GetItemClientId();
  for (uint16_t field : fields) {
    // Watching a field may push a value at once, and a client's reaction to it may remove the
    // builder in the middle of the loop.
    if (b.IsDead()) return;
    auto watcher = std::make_unique<CHistoricalWatchListWatcher>(id, m_pAnchor);
    if (option) {
      if (!options) continue;
      // Noted before the call, so that a removal from within it already finds the field in the
      // list to unwatch.
      b.WatchedFields().push_back({field, true});
      options->Watch(code, field, std::move(watcher));
    } else {
      if (!m_pItems) continue;
      b.WatchedFields().push_back({field, false});
      m_pItems->WatchField(code, field, std::move(watcher));
    }
  }
}

void CLiveBarManager::UnwatchItems(CLiveBarBuilder& b) {
  const CHistoricalWatchListWatcher probe(b.GetItemClientId(), {});
  const std::string code = b.GetDisplayCode();
  std::vector<CLiveBarBuilder::CWatchedField> watched;
  // Taking the list out first means a nested or repeated call finds nothing left to unwatch. Each
  // field is then released through the table it was watched with.
  watched.swap(b.WatchedFields());
  for (const auto& w : watched) {
    if (w.viaOptionTable) {
      if (CFieldSubscriptionTable* options = GetFieldSubscriptionTable()) options->Unwatch(code, w.fieldId, probe);
    } else if (m_pItems) {
      m_pItems->UnwatchField(code, w.fieldId, probe);
    }
  }
}

void CLiveBarManager::Discard(size_t index) {
  CLiveBarBuilder& b = *m_builders[index];
  if (b.IsDead()) return;
  // Marked dead and taken out of the map before unwatching, so updates arriving meanwhile no
  // longer reach it. While a scope is open the slot stays, and the callers' loops keep valid
  // indexes.
  b.MarkDead();
  m_byItemClient.erase(b.GetItemClientId());
  UnwatchItems(b);
  if (m_nDepth > 0) {
    m_bNeedSweep = true;
  } else {
    m_builders.erase(m_builders.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

void CLiveBarManager::Sweep() {
  m_bNeedSweep = false;
  m_builders.erase(std::remove_if(m_builders.begin(), m_builders.end(),
                                  [](const std::unique_ptr<CLiveBarBuilder>& b) { return b->IsDead(); }),
                   m_builders.end());
}

void CLiveBarManager::RemoveSeries(const CPriceSeries& series, const CWatcher& client) {
  Scope scope(*this);
  for (size_t i = 0; i < m_builders.size(); ++i) {
    CLiveBarBuilder& b = *m_builders[i];
    if (b.IsDead() || b.GetSymbol() != series.GetSymbol() || !b.GetPeriod().IsEqual(series.GetPeriod())) continue;
    b.RemoveWatcher(client);
    // A builder without clients or without a series has nothing to do and is discarded together
    // with its item watches.
    if (b.GetWatcherCount() == 0 || !b.GetSeries()) Discard(i);
    return;
  }
}

int CLiveBarManager::CancelClient(int32_t clientId) {
  Scope scope(*this);
  int removed = 0;
  for (size_t i = 0; i < m_builders.size(); ++i) {
    CLiveBarBuilder& b = *m_builders[i];
    if (b.IsDead()) continue;
    const int n = b.RemoveClient(clientId);
    removed += n;
    // Only builders that lost a client in this call are considered for discarding.
    if (n > 0 && (b.GetWatcherCount() == 0 || !b.GetSeries())) Discard(i);
  }
  return removed;
}

// To be called before the series is destroyed, as builders hold plain pointers to it. A builder
// shared with clients of another series moves over to that one and lives on.
void CLiveBarManager::ForgetSeries(const CPriceSeries* series) {
  Scope scope(*this);
  for (size_t i = 0; i < m_builders.size(); ++i) {
    CLiveBarBuilder& b = *m_builders[i];
    if (b.IsDead()) continue;
    // Its clients go with it; the others keep the builder on their series.
    b.RemoveSeriesClients(series);
    if (b.GetWatcherCount() == 0 || !b.GetSeries() || b.GetSeries() == series) Discard(i);
  }
}

// Tries the cheap exact match first, then whether both codes lead to the same directory record,
// and last the codes without padding.
bool CLiveBarManager::SameSymbol(const std::string& key, const CLiveBarBuilder& b) const {
  if (key == b.GetDisplayCode()) return true;
  if (const CSymbolDirectory* dir = GetSymbolDirectory()) {
    const CSymbolRecord* a = dir->Find(key);
    if (a && a == dir->Find(b.GetDisplayCode())) return true;
  }
  return TrimQuoteText(key) == TrimQuoteText(b.GetDisplayCode());
}

void CLiveBarManager::OnItemValue(const std::string& key, uint16_t fieldId, int updateKind, const std::string& value,
                                  int32_t clientId) {
  // Values pushed on attach (0) or refreshed (1) are not trades; open
  // interest is taken however it comes.
  if (updateKind != 2 && fieldId != kFieldOpenInterest) return;
  auto it = m_byItemClient.find(clientId);
  // Discard drops the map entry at once, so a late update for a removed builder ends here.
  if (it == m_byItemClient.end()) return;
  CLiveBarBuilder* b = it->second;
  if (b->IsDead() || b->GetWatcherCount() == 0 || !SameSymbol(key, *b)) return;
  Scope scope(*this);
  b->OnItemValue(fieldId, value);
}

void CLiveBarManager::OnServerTime() {
  Scope scope(*this);
  // The size is read again in each round, so a builder added by a callback is checked in the same
  // pass.
  for (size_t i = 0; i < m_builders.size(); ++i) {
    CLiveBarBuilder& b = *m_builders[i];
    const int32_t type = b.GetPeriod().GetType();
    if (b.IsDead() || type == kPeriodPerChange || type == kPeriodPerTick) continue;
    b.CheckRollover();
  }
}

// Discards the first builder with fewer than two clients, along with any client it still has, and
// returns its key; an empty string means none qualified.
std::string CLiveBarManager::DropIdleBuilder() {
  Scope scope(*this);
  for (size_t i = 0; i < m_builders.size(); ++i) {
    CLiveBarBuilder& b = *m_builders[i];
    if (b.IsDead() || b.GetWatcherCount() >= 2) continue;
    std::string key = b.GetKey();
    Discard(i);
    return key;
  }
  return {};
}

void CLiveBarManager::OnTimer() {
  // Read once, so the builders are measured against the same moment however long the publishing
  // takes.
  const uint32_t now = ManagerTickMs();
  Scope scope(*this);
  for (size_t i = 0; i < m_builders.size(); ++i) {
    CLiveBarBuilder& b = *m_builders[i];
    if (!b.IsDead() && b.IsTimerArmed()) b.OnTimer(now);
  }
}
