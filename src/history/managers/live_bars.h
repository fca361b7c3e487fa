// Live bars: the newest bar of every loaded master series follows the real-
// time quote updates of its symbol. Prices, cumulative volume and turnover
// and open interest arrive as quote item values, are gathered into the
// current bar, published to the series' clients at most every 500 ms (at
// once when updates come quickly or the symbol carries no volume), and a new
// bar opens when the period rolls over.
//
// The publication timer is not a window timer: the main frame's timer calls
// CLiveBarManager::OnTimer, which publishes every builder whose 500 ms have
// run out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "history/core/timekey.h"
#include "history/series/bar_period.h"
#include "history/series/price_bar.h"
#include "store/fields/field_ids.h"  // the fields the live bars and recorders follow
#include "store/watchers/watcher.h"

class CHistoryManager;
class CLiveBarManager;
class CPriceSeries;
class CQuoteItemTable;

// The trading-session answers the builder relies on (the timetable's); a
// test may put its own in place.
class CLiveBarCalendar {
 public:
  virtual ~CLiveBarCalendar() = default;
  // 1 same trading day, 0 not, -1 undetermined.
  virtual int IsSameTradingDay(const CTimeKey& a, const CTimeKey& b, const std::string& code) = 0;
  // Nonzero with `out` set to the session start that `t` waits for.
  virtual int GetNextSessionStart(const CTimeKey& t, int32_t market, const std::string& code, CTimeKey& out,
                                  int flag) = 0;
  // Whether a daily, weekly or monthly bar ending at `end` opens: 1 now, -1
  // with the next price, 0 not.
  virtual int CheckDayBar(const CTimeKey& end, int32_t market, const std::string& code) = 0;
  // The index families' rollover day at or after the rollover time.
  virtual bool CheckIndexDay(const CTimeKey& t, int32_t market, const std::string& code) = 0;
  // Whether an intraday, yearly or quarterly bar from `prevEnd` to `end` is
  // traded: 1 yes, 0 outside the sessions, -1 not a trading day / no sessions.
  virtual int CheckIntradayBar(const CTimeKey& prevEnd, const CTimeKey& end, int32_t market, const std::string& code,
                               bool indexFamily) = 0;
  // Whether `t` lies in a session of a trading day: 1, 0 or -1 as above.
  virtual int CheckHourBar(const CTimeKey& t, int32_t market, const std::string& code, bool indexFamily) = 0;
};

// The answers of the application's timetable (GetTimetable); without one:
// undetermined, no session start, no day bar, no index day, -1 for the bar
// checks.
class CTimetableCalendar : public CLiveBarCalendar {
 public:
  int IsSameTradingDay(const CTimeKey& a, const CTimeKey& b, const std::string& code) override;
  int GetNextSessionStart(const CTimeKey& t, int32_t market, const std::string& code, CTimeKey& out, int flag) override;
  int CheckDayBar(const CTimeKey& end, int32_t market, const std::string& code) override;
  bool CheckIndexDay(const CTimeKey& t, int32_t market, const std::string& code) override;
  int CheckIntradayBar(const CTimeKey& prevEnd, const CTimeKey& end, int32_t market, const std::string& code,
                       bool indexFamily) override;
  int CheckHourBar(const CTimeKey& t, int32_t market, const std::string& code, bool indexFamily) override;
};

// The master series' own client: adds each published bar to the master.
class CHistoricalWatcher : public CNullWatcher {
 public:
  CHistoricalWatcher(int32_t clientId, CPriceSeries* master) : CNullWatcher(clientId), m_pMaster(master) {}
  // A bar whose open is the live no-value mark turns the master's newest bar
  // from live state -1 to 0; any other bar is added (appended, or refreshing
  // the newest bar).
  int OnHistoryBars(CPriceBar* bar, int32_t, int32_t) override;
  // Only another master watcher with the same client id: client ids come
  // from more than one registry, and a view's watcher must never take the
  // master's place in a builder.
  bool IsEqual(const CWatcher& other) const override;
  CPriceSeries* GetMaster() const { return m_pMaster; }
  std::string GetDebugName() const override;

 private:
  CPriceSeries* m_pMaster;
};

// The manager's watcher, both on the global watcher list (server time) and on
// every quote item a builder follows (with that builder's item client id).
// It reaches the manager through a weak anchor: after the manager is gone it
// does nothing.
class CHistoricalWatchListWatcher : public CNullWatcher {
 public:
  CHistoricalWatchListWatcher(int32_t clientId, std::weak_ptr<CLiveBarManager*> manager)
      : CNullWatcher(clientId), m_manager(std::move(manager)) {}
  int OnItemValue(const std::string& itemText, uint16_t fieldId, int updateKind, const std::string& value) override;
  int OnConnectState(int state) override;
  // Only another watcher of this class with the same client id: detaching
  // the manager's items never takes a view's own watchers with it.
  bool IsEqual(const CWatcher& other) const override;
  std::string GetDebugName() const override;

 private:
  std::weak_ptr<CLiveBarManager*> m_manager;
};

class CLiveBarBuilder {
 public:
  static constexpr uint32_t kPublishDelayMs = 500;

  // Takes the current bar from the series' newest bar and the previous values
  // from the bar before it; the series' newest bar goes to live state 0.
  CLiveBarBuilder(CLiveBarManager& manager, CPriceSeries* series, std::string displayCode, int32_t itemClientId);
  ~CLiveBarBuilder();
  CLiveBarBuilder(const CLiveBarBuilder&) = delete;
  CLiveBarBuilder& operator=(const CLiveBarBuilder&) = delete;

  // `series` is the client's own series of the builder's symbol and period
  // (null: the builder's): the builder works on one of its clients' series
  // and goes over to another client's when that client leaves.
  void AddWatcher(std::unique_ptr<CWatcher> watcher, CPriceSeries* series = nullptr);
  // Removes (and deletes) the watchers equal to the probe; how many.
  int RemoveWatcher(const CWatcher& probe);
  // Removes every client watcher of the client id (the master's own watcher
  // stays); how many.
  int RemoveClient(int32_t clientId);
  // Removes the clients that came with `series` (it is going away); how many.
  int RemoveSeriesClients(const CPriceSeries* series);
  void OnItemValue(uint16_t fieldId, std::string_view value);
  void FlushBar();
  void CheckRollover();
  // Publishes when the timer is armed and its time has come.
  void OnTimer(uint32_t nowMs);

  CPriceSeries* GetSeries() const { return m_pSeries; }
  const std::string& GetSymbol() const { return m_strSymbol; }
  const std::string& GetDisplayCode() const { return m_strDisplayCode; }
  const CBarPeriod& GetPeriod() const { return m_period; }
  const std::string& GetKey() const { return m_strKey; }
  int32_t GetItemClientId() const { return m_nItemClientId; }
  int32_t GetWatcherCount() const;
  const CPriceBar& GetCurrentBar() const { return m_current; }
  bool IsNewBarPending() const { return m_bNewBarPending; }
  bool IsNewBarStarted() const { return m_bNewBarStarted; }
  const CTimeKey& GetNewBarKey() const { return m_newBarKey; }
  bool IsTimerArmed() const { return m_bTimerArmed; }
  bool IsIndexFamily() const { return m_bIndexFamily; }
  double GetPrevCumVolume() const { return m_prev.cumVolume; }
  int32_t GetTickCount() const { return m_nTickCount; }

  // The quote items the manager watches for this builder.
  struct CWatchedField {
    uint16_t fieldId;
    bool viaOptionTable;
  };
  std::vector<CWatchedField>& WatchedFields() { return m_watched; }
  bool IsDead() const { return m_bDead; }
  void MarkDead() { m_bDead = true; }

 private:
  struct CPrevValues {
    double close = 0, cumVolume = 0, cumTurnover = 0, cumInterest = 0;
  };
  struct CWorkBar {
    double open = 0, high = 0, low = 0, close = 0;
  };

  int32_t Type() const { return m_period.GetType(); }
  CPriceBar* NewestBar() const;
  CPrevValues ValuesOf(const CPriceBar& bar) const;
  // The publication rule: a second update of its kind since the last
  // publication publishes at once, a first one arms the timer.
  void CountUpdate(int32_t& counter);
  void ArmTimer();
  void ComputeAmounts(CPriceBar& bar);
  void ComputeInterest(CPriceBar& bar) const;
  void UpdateNewestInPlace();
  void PublishNewBar(CPriceBar& bar);
  void PublishInPlace(CPriceBar& bar);
  void AfterWalk();
  int32_t RemoveIf(const std::function<bool(const CWatcher&)>& pred);
  // After clients left: the records of those gone are dropped, and when the
  // series worked on was one of theirs the builder takes a remaining
  // client's (none: null, and the builder does nothing more).
  void FollowRemainingSeries();
  CTimeKey RolloverReference() const;

  CLiveBarManager& m_manager;
  CPriceSeries* m_pSeries;
  std::string m_strSymbol;
  std::string m_strDisplayCode;
  std::string m_strKey;
  CBarPeriod m_period;
  int32_t m_nItemClientId;
  bool m_bIndexFamily = false;

  std::vector<std::unique_ptr<CWatcher>> m_clients;
  std::vector<std::unique_ptr<CWatcher>> m_graveyard;  // removed during a walk
  // Each client with the series it came with.
  std::vector<std::pair<const CWatcher*, CPriceSeries*>> m_clientSeries;
  int32_t m_nWalkDepth = 0;

  CPriceBar m_current;
  CWorkBar m_work;
  double m_tickOpen = kLiveNoValueMark, m_tickHigh = kLiveNoValueMark, m_tickLow = kLiveNoValueMark;
  CTimeKey m_newBarKey;
  CPrevValues m_prev;
  CPrevValues m_tickPrev;  // the values before the N-tick bar being gathered
  double m_todayStartVolume = -1, m_todayStartTurnover = -1;
  double m_volumeBeforeToday = 0, m_turnoverBeforeToday = 0;
  int32_t m_nPriceCount = 0, m_nVolumeCount = 0, m_nTurnoverCount = 0, m_nInterestCount = 0;
  int32_t m_nTickCount = 0;
  int32_t m_nUpdateCount = 0;
  bool m_bNewBarPending = false;
  bool m_bNewBarStarted = false;
  bool m_bFirstTick = false;
  bool m_bTimerArmed = false;
  uint32_t m_nTimerDue = 0;
  CTimeKey m_barTimeKey;                 // newest per-change / per-tick bar
  std::unique_ptr<CPriceBar> m_pOwnBar;  // the live bar of a series with a separate live bar
  std::vector<CWatchedField> m_watched;
  bool m_bDead = false;
};

class CLiveBarManager : public CWatcherRegistry {
 public:
  CLiveBarManager(CHistoryManager* history, CQuoteItemTable* items, CWatcherList* list);
  ~CLiveBarManager() override;
  CLiveBarManager(const CLiveBarManager&) = delete;
  CLiveBarManager& operator=(const CLiveBarManager&) = delete;

  // Adds the client to the builder of the series' symbol and period (false),
  // or makes that builder and watches the symbol's quote items (true). Takes
  // the client watcher; false with nothing done when either is missing.
  bool AddSeries(CPriceSeries* series, std::unique_ptr<CWatcher> client, const std::string& displayCode);
  // Detaches the client from the builder of the series' symbol and period; a
  // builder left without watchers is deleted and its items unwatched.
  void RemoveSeries(const CPriceSeries& series, const CWatcher& client);
  // Detaches every client watcher of the client id from every builder (the
  // masters' own watchers stay); builders left empty go. Returns how many.
  int CancelClient(int32_t clientId);
  // Drops the builders that feed this series (the history manager calls it
  // before it deletes a master).
  void ForgetSeries(const CPriceSeries* series);

  void OnItemValue(const std::string& key, uint16_t fieldId, int updateKind, const std::string& value,
                   int32_t clientId);
  // Runs the rollover check of every builder except per change and per tick.
  void OnServerTime();
  // Removes the first builder with fewer than two watchers (one no view
  // watches any more) and returns its series key; "" when there is none.
  std::string DropIdleBuilder();
  // The main frame's timer: publishes the builders whose 500 ms ran out.
  void OnTimer();

  void SetCalendar(std::unique_ptr<CLiveBarCalendar> calendar);
  CLiveBarCalendar& GetCalendar() { return *m_pCalendar; }

  CLiveBarBuilder* FindBuilder(const std::string& symbol, const CBarPeriod& period) const;
  bool HasBuilderFor(const CPriceSeries* series) const;
  int32_t GetBuilderCount() const;
  int32_t GetListClientId() const { return m_nListClientId; }

 private:
  friend class CLiveBarBuilder;
  class Scope;
  void WatchItems(CLiveBarBuilder& builder);
  void UnwatchItems(CLiveBarBuilder& builder);
  void Discard(size_t index);
  void Sweep();
  bool SameSymbol(const std::string& key, const CLiveBarBuilder& builder) const;
  int32_t NewItemClientId();

  CQuoteItemTable* m_pItems;
  CWatcherList* m_pList;
  int32_t m_nListClientId = 0;
  int32_t m_nItemClientId = 0;
  std::shared_ptr<CLiveBarManager*> m_pAnchor;
  std::unique_ptr<CLiveBarCalendar> m_pCalendar;
  std::vector<std::unique_ptr<CLiveBarBuilder>> m_builders;
  std::unordered_map<int32_t, CLiveBarBuilder*> m_byItemClient;
  int32_t m_nDepth = 0;
  bool m_bNeedSweep = false;
};

// The manager of the current connection, or null.
// The pointer is borrowed: the owner of the object (the link's data services,
// or a test) registers it and clears it before the object goes.
CLiveBarManager* GetLiveBarManager();
void SetLiveBarManager(CLiveBarManager* manager);
