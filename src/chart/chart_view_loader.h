// How a chart view fills its three series slots with history: one slot at
// a time from the load queue, the symbol record that starts each load, the
// request plan in blocks, every reply until the series is complete, the
// history data cache variant, series shared through the history manager,
// the link going online and offline, and symbols linked from other views.
// The view hands over what a load reads and writes (CChartLoadChart) and
// answers the rest through IChartLoadView.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_load_host.h"
#include "chart/chart_period_bars.h"
#include "chart/chart_slots.h"
#include "chart/chart_view_types.h"
#include "history/core/timekey.h"

class CBarPeriod;
class CChartCalendar;
class CChartDataSource;
class CPriceSeries;
class CSymbolRecord;
class CViewDataClient;

// What a load reads and changes of the chart, handed over once by the view.
// The slots are read here; a series goes in or out through the view, so
// the panes follow it.
struct CChartLoadChart {
  const std::array<std::unique_ptr<CPriceSeries>, kChartSeriesSlots>& series;
  std::array<std::string, kChartSeriesSlots>& symbols;
  // Names of each slot's symbol by language (English, Traditional, Simplified).
  std::array<std::array<std::string, 3>, kChartSeriesSlots>& names;
  const CBarPeriod& period;
  CTimeKey& rangeStart;
  CTimeKey& rangeEnd;
  CTimeKey& enteredEnd;
  const int32_t& rangeEndIsCurrent;
  // The bars a load asks for.
  int32_t& itemCount;
  const int32_t& autoUpdate;
  // A new chart applies "default.tpl" when its first bars come.
  int32_t& applyTemplate;
  // The general page's Intraday option and the flat-bar setting.
  const int32_t& intraday;
  const int32_t& fullyBySession;
  const int32_t& flatBarMode;
  // The view follows symbol links from other views.
  const int32_t& linkSymbols;
  // No notices for a load the user did not ask for.
  int32_t& quiet;
  int32_t& reloadInProgress;
  std::vector<CTimeKey>& timeAxis;
  const std::vector<CChartSession>& sessions;
  // Null: the application's timetable.
  const CChartCalendar* const& calendar;
  std::string& bidText;
  std::string& askText;
};

// What a load asks the view to do.
class IChartLoadView : public IChartTimeAxisView {
 public:
  // The view's data side (null: no request is made) and what it cancels,
  // stops and releases through.
  virtual CViewDataClient* DataClient() const = 0;
  virtual CChartDataSource& DataSource() const = 0;
  // Slot n takes, gives up or lets go of its series; the panes follow.
  virtual void SetSeries(int n, std::unique_ptr<CPriceSeries> series) = 0;
  virtual std::unique_ptr<CPriceSeries> TakeSeries(int n) = 0;
  virtual void ReleaseSeries(int n) = 0;
  // The time axis from series n alone.
  virtual void AddSeriesToTimeAxis(int n) = 0;
  virtual void SetSessions(const std::vector<CChartSession>& sessions) = 0;
  virtual void Redraw(int rescale) = 0;
  // Pane 0's box size from slot n's bars.
  virtual void SetDefaultBoxSize(int n) = 0;
  // The box and brick sizes the user chose: forgotten, or applied again.
  virtual void ForgetUserSizes() = 0;
  virtual void ApplyUserSizes() = 0;
  virtual std::array<int16_t, kChartPanes> PaneKinds() const = 0;
  virtual void SetPaneKinds(const std::array<int16_t, kChartPanes>& kinds) = 0;
  // The drawn objects: moved to the new bars, or all deleted.
  virtual void ReanchorObjectsIfAny() = 0;
  virtual void DeleteAllObjects() = 0;
  virtual void AlignSpreadSeries(int n) = 0;
  virtual void SetTabTitle(const std::string& title) = 0;
  // What came while the load ran: the recorded quotes and today's bar.
  virtual int AddRecordedBars(CPriceSeries& series, int* count, int n) = 0;
  virtual int AppendTodayBar(CPriceSeries& series, int n) = 0;
};

class CChartViewLoader {
 public:
  // A load asks for a first block of bars, then whole blocks back from the
  // oldest bar, the last block the rest.
  static constexpr int kFirstBlock = 50;
  static constexpr int kBlock = 500;
  // The view's timer 750 and how long it waits for an answer.
  static constexpr int kLoadTimer = 750;
  static constexpr int kLoadTimeoutMs = 60000;

  CChartViewLoader(const CChartLoadChart& chart, std::unique_ptr<IChartLoadView> view);
  CChartViewLoader(const CChartViewLoader&) = delete;
  CChartViewLoader& operator=(const CChartViewLoader&) = delete;

  // The bars a load of `count` bars of the period asks for in all: periods
  // built from finer bars ask for that many more, never fewer than the
  // first block (a smaller plan would never run out of blocks) and within
  // what an int holds.
  static int32_t PlanBarCount(const CBarPeriod& period, int count);
  // Plans `bars` bars for every slot that has a symbol; a slot without one
  // has no blocks left.
  void PlanBlocks(int32_t bars, const std::array<bool, kChartSeriesSlots>& hasSymbol);
  // The size of slot n's next request (0 for a slot that is none).
  int BlockSize(int n) const;
  // The request plan: blocks and their sizes for every slot with a symbol;
  // every slot's next request is the first of a load.
  void CalcRequestSize(int count, bool store);
  int GetBlocksLeft(int n) const;
  int GetLastBlockSize(int n) const;
  // The size the slot's last block request asked for.
  int GetLastBlockRequested(int n) const;
  bool IsFirstRequest(int n) const;
  // The bars of the user's count, at least 50, in bars of the base period
  // the view's period is built from.
  int GetRequestBarCount() const;
  // The bars the last plan asked for in all.
  int GetLoadRequestBarCount() const { return requestBarCount; }

  // Whether loads go through the history data cache (not for per change,
  // per tick or multiple periods).
  bool IsCacheEnabled() const;
  // Not owned; null: a view alone.
  IChartLoadHost& Host() const;

  // Load queue: one slot loads at a time, the others wait their turn.
  void RequestSeriesData(int n);
  void RemoveQueuedSeries(int n);
  // 1 when a pending symbol switch was started.
  int FinishSeriesLoad(int n);
  // Whether series n waits in the load queue.
  bool IsSeriesQueued(int n) const;
  // Notifications the window's data side forwards.
  void OnItemRecord(uint16_t n, uint16_t tag2, CSymbolRecord* record);
  void OnHistoryData(uint16_t n, uint16_t tag2, CPriceSeries* reply);
  void OnCacheData(uint16_t n, uint16_t tag2, CPriceSeries* master);
  void OnOnline();
  void OnOffline();
  void OnServerTime();
  void OnAfterOnline();
  // Every series with a symbol loaded afresh.
  void RestartLoad();
  // Drops the load under way (its requests, queue and timer) and takes the
  // chart off the frame's list of loading charts, so a reload with new
  // settings starts at once and no late reply of the old one lands in it.
  void AbandonLoad();
  // Timer 750: the load of its slot gave no answer in time.
  void OnLoadTimeout();
  int RequestSeriesHistory(int n, CSymbolRecord* record);
  void HandleHistoryReply(int n, CPriceSeries* reply);
  void ProcessHistoryReply(int n, CPriceSeries* reply);
  void ContinueSeriesLoad(int n);
  // Intraday keys of a market with a delay move by its minutes.
  void ShiftToMarketTime(int n, CTimeKey& key) const;
  void OnItemRecordCached(uint16_t n, uint16_t tag2, CSymbolRecord* record);
  void OnHistoryDataCached(uint16_t n, uint16_t tag2, CPriceSeries* reply);
  void ProcessCachedReply(int n, CPriceSeries* reply);
  void FinishCachedSeries(int n);
  void BuildAxisFromSeries(int n);
  // A symbol chosen in another view. False when it was refused (not a
  // symbol a request may carry, or links are off).
  bool LinkSymbol(int n, const std::string& symbol, bool quiet);
  // Every request and waiter of every slot cancelled in both managers, live
  // bars stopped, the series out of the history manager; safe to call twice.
  void CloseLoading();
  // The names of every slot from the symbol directory, and the quote names
  // asked for again (the interface language changed).
  void RefreshNames();
  // Slot n's live bars stop.
  void StopSlotLive(int n);
  // Slot n's base bars, in place, into bars of the view's period, then the
  // per-bar amounts and the bars that came while the load ran.
  void BuildPeriodBars(int n, int dropFirst);
  CChartPeriodBars& PeriodBars() { return m_bars; }

  // Timer 750 waits for the answer of this slot's load (-1: not armed).
  bool IsTimer750Armed() const { return timer750Slot >= 0; }
  int GetTimer750Slot() const { return timer750Slot; }
  // An intraday load found no bars: the first trade of the day starts it.
  bool IsWaitingForFirstTrade() const { return waitingFirstTrade; }
  // The link came online for this view.
  bool IsActivated() const { return activated; }

  // A series loaded before the link went offline; replaced in full at the
  // next load.
  bool IsSeriesStale(int n) const;
  void SetSeriesStale(int n, bool stale);
  CPriceSeries* GetStagedSeries(int n) const;
  void SetDirectRequest(int n, bool on);

  // Not owned; null: a view alone.
  IChartLoadHost* host = nullptr;
  std::array<int32_t, kChartSeriesSlots> blocksLeft{};
  std::array<int32_t, kChartSeriesSlots> lastBlockSize{};
  std::array<int32_t, kChartSeriesSlots> lastBlockRequested{};
  std::array<int32_t, kChartSeriesSlots> firstRequest{};
  std::array<CPriceSeries*, kChartSeriesSlots> registered{};  // handed to the history manager
  std::array<CPriceSeries*, kChartSeriesSlots> liveStarted{};
  // Bars newer than series n collected while a multi-block load runs.
  std::array<std::unique_ptr<CPriceSeries>, kChartSeriesSlots> staged;
  // A series loaded before the link went offline; replaced in full at the
  // next load.
  std::array<int32_t, kChartSeriesSlots> stale{};
  // The next load asks the server itself instead of waiting on another
  // view's load of the same key.
  std::array<int32_t, kChartSeriesSlots> directRequest{};
  std::vector<uint16_t> loadQueue;
  // Series 0 switches to it when the load ends.
  std::string pendingSymbol;
  int32_t timer750Slot = -1;
  int32_t requestBarCount = 300;
  // The user's bar count, as the chart file and templates carry it.
  int32_t requestCount = 300;
  int32_t requestFlagValue = 1;
  // The next going online keeps the range end.
  int32_t skipEndReset = 0;
  int32_t declined = 0;
  // A load shows its receiving display.
  int32_t receivingDisplay = 0;
  int32_t loadClientId = 0;
  CTimeKey onlineSince;
  bool activated = false;
  bool onlineHandled = false;
  bool clientIdTaken = false;
  bool waitingFirstTrade = false;
  bool receiving = false;
  bool rebuildWaits = false;
  bool closed = false;

 private:
  CPriceSeries* Series(int n) const;
  CViewDataClient* Client() const;
  bool IsIntradayMode() const;
  void ArmLoadTimer(int n);
  void KillLoadTimer();
  bool SendHistoryRequest(int n, const std::string& symbol, const CTimeKey& end, int count, const char* fields);
  void CompleteSeriesLoad(int n, bool complete, bool replyPath, bool registerSeries);
  void FinishCompletion(int n, bool registerSeries, bool failurePath);
  void RunRequestStep(int n, const CSymbolRecord& record);
  void MergeStagedSeries(int n);
  void FailSeriesLoad(int n);
  void CancelSlotRequests(int n);
  // In intraday mode the range is today's sessions, asked in one block.
  void TakeIntradayRange(int n);
  void TakeNames(int n, const CSymbolRecord& record);
  // Quote fields bid and ask of series 0 on or off.
  void SubscribeBidAsk(bool on);
  void ApplyTemplateOnce();
  // The series made from a load's first block goes into slot n.
  void TakeFirstBlock(int n, std::unique_ptr<CPriceSeries> made);

  CChartLoadChart m_chart;
  std::unique_ptr<IChartLoadView> m_view;
  CChartPeriodBars m_bars;
};
