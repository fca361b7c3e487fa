// What the chart view keeps for its live updates: the newest-bar repaint
// that the 400 ms timer draws, the transaction panel's pages and filters,
// the spread formula the view computes series 0 from, and the worker that
// evaluates that formula off the user-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chart/chart_live_host.h"
#include "chart/chart_view_types.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "history/ticks/tick_list.h"

class CChart;
class CChartViewInput;
class CChartViewLayout;

// Fixed watcher tags of the chart view's own subscriptions.
constexpr uint16_t kChartFirstTradeTag = 0xCAFE;
constexpr uint16_t kChartQueuePageTag = 0xBEEF;
constexpr uint16_t kChartTransactionLineTag = 9876;
// Tag 2 of the transaction panel's tick series.
constexpr uint16_t kChartPanelTag = 1;

// Quote fields the live side reads.
constexpr uint16_t kChartFieldBid = 129;
constexpr uint16_t kChartFieldAsk = 130;
constexpr uint16_t kChartFieldLast = 133;
constexpr uint16_t kChartFieldQuoteName = 142;
// Whether a field belongs to the queue page (bid, ask, 156-159, 191-198).
bool IsQueuePageField(uint16_t fieldId);

// The change flags of a live bar: one per price field and amount.
using CChartChangeFlags = std::array<int32_t, 7>;

// The newest-bar repaint the 400 ms timer draws: a later update overwrites
// it, so a burst of updates costs one repaint.
// The slot and the pending flag are kept in the view's input state, where
// its timer reads them.
struct CChartLiveRepaint {
  CPriceBar bar;
  CPriceBar reference;
  // Never written: the deferred repaint passes them as they are.
  CChartChangeFlags changes{};
};

// A page of the transaction panel that shows ticks as they come.
class CChartTickPage {
 public:
  virtual ~CChartTickPage() = default;
  virtual void AddTick(const CTickRecord& tick, int flag) = 0;
  virtual void RefreshList() = 0;
  virtual void UpdateSummary() = 0;
  // The intraday sheet's transaction page besides: emptied, filled from a
  // whole list (newest shown first) and sorted by its current column.
  virtual void ClearTicks() = 0;
  virtual void LoadTicksNewestFirst(const CTickList& list) = 0;
  virtual void SortTicks() = 0;
};
// The panel's volume distribution page.
class CChartVolDistPage {
 public:
  virtual ~CChartVolDistPage() = default;
  virtual void AddTick(const CTickRecord& tick, int flag) = 0;
  virtual void OnNewTick(CTickList& list, const CTickRecord& tick) = 0;
  virtual void AlignPriceDecimals() = 0;
  // The intraday sheet's page besides: emptied, rebuilt from a whole list,
  // pointed at the list it follows from now on, and its title redone.
  virtual void Clear() = 0;
  virtual void BuildFromTicks(const CTickList& list) = 0;
  virtual void SetTickSource(CTickList& list) = 0;
  virtual void UpdateTitle() = 0;
};

// A minimum volume a page shows; rejects smaller ticks while it is on. A
// reset asks for the whole list again once the filter is off.
struct CChartVolumeFilter {
  int32_t on = 0;
  uint32_t minVolume = 0;
  int32_t reset = 0;
  bool Rejects(double volume) const { return on != 0 && static_cast<double>(minVolume) > volume; }
};

// The transaction panel as the view opened it. The pages are the panel's;
// the list and tick series are the view's while the panel is open.
struct CChartTransactionPanel {
  int32_t live = 0;
  bool windowOpen = false;
  CChartTickPage* dataPage = nullptr;
  CChartVolDistPage* volDistPage = nullptr;
  std::unique_ptr<CTickList> list;
  std::unique_ptr<CPriceSeries> tickSeries;
  CChartVolumeFilter dataFilter;
  CChartVolumeFilter volDistFilter;
};

// The spread formula whose legs are the view's three series slots and
// whose result is series 0. Implementations guard their legs and their
// evaluation with locks of their own.
class CArchive;

class CChartSpreadFormula {
 public:
  virtual ~CChartSpreadFormula() = default;
  virtual void SetLiveLegBar(int leg, const CPriceBar& bar) = 0;
  // The result of the live legs; null while a leg with a symbol has no price.
  virtual const CPriceBar* ComputeLiveBar() = 0;
  // The formula's working bar of the live result.
  virtual CPriceBar& GetLiveBar() = 0;
  virtual void SetLegBar(int leg, const CPriceBar& bar) = 0;
  virtual const CPriceBar* GetLegBar(int leg) const = 0;
  virtual const CPriceBar* ComputeBar() = 0;
  virtual bool IsResultReady() const = 0;
  virtual void SetResultReady(bool ready) = 0;
  // Legs with a symbol.
  virtual int GetLegCount() const = 0;
  // The evaluation lock is held elsewhere or an evaluation is under way.
  virtual bool IsBusy() const = 0;
  // Writes the formula's values into the bars of series[0].
  virtual void ComputeSeries(CPriceSeries* const* series, int count) = 0;
  // The formula's block of the chart file (a formula without one writes
  // and reads nothing).
  virtual void Serialize(CArchive& /*ar*/) {}
};

// Runs one spread evaluation on a worker thread over copies of the three
// series, so the series the user-interface thread paints and extends are
// never written from the worker. The result is taken on the user-interface
// thread (TakeResult).
class CChartSpreadWorker {
 public:
  CChartSpreadWorker() = default;
  ~CChartSpreadWorker() { Join(); }
  CChartSpreadWorker(const CChartSpreadWorker&) = delete;
  CChartSpreadWorker& operator=(const CChartSpreadWorker&) = delete;

  // Copies the series (null slots stay null) and starts the thread; false
  // when one is still running or the thread could not start.
  bool Start(CChartSpreadFormula& formula, const std::array<CPriceSeries*, 3>& series);
  bool IsRunning() const { return m_thread.joinable(); }
  // Once the worker is done: its copy of series 0 (null when there was
  // none); the thread is joined. Null while it still runs.
  std::unique_ptr<CPriceSeries> TakeResult(bool& done);
  void Join();

 private:
  struct Slot {
    std::mutex lock;
    bool done = false;
    std::array<std::unique_ptr<CPriceSeries>, 3> series;
  };
  std::shared_ptr<Slot> m_slot;
  std::thread m_thread;
};

// A copy of the series with its attributes and bars.
std::unique_ptr<CPriceSeries> CopyChartSeries(const CPriceSeries& source);
// Takes the computed values of the bars both series hold under the same
// key, oldest first, into `target`; bars added to it since the copy was
// made stay. Returns how many bars were taken.
int32_t TakeComputedBars(CPriceSeries& target, const CPriceSeries& computed);

// The live side's state of one view.
struct CChartLiveState {
  CChartLiveRepaint repaint;
  int32_t newBarAlarm = 0;
  CChartTransactionPanel panel;
  // Transaction lines that came while the panel was not live.
  CTickList ownTicks;
  std::array<std::string, 3> quoteNames;
  // Not owned; null: a view alone.
  IChartLiveHost* host = nullptr;
  CChartSpreadFormula* spread = nullptr;
  CChartSpreadWorker spreadWorker;
};

// What a live tick reads and changes of the chart, handed over once by the
// view: ticks come too often to ask the view field by field, so the part
// works on these directly. Behaviour of the view stays behind IChartLiveView.
struct CChartLiveChart {
  std::array<std::unique_ptr<CPriceSeries>, kChartSeriesSlots>& series;
  const std::string& mainSymbol;
  const CBarPeriod& period;
  const std::vector<CChartSession>& sessions;
  // Fully periods restart at every session.
  const int32_t& fullyBySession;
  // Compare series share the main series' time axis.
  int32_t& compareAlign;
  // The bars a load asks for; a spread waits for its legs to hold them.
  const int32_t& itemCount;
  const int32_t& language;
  // The time axis, the position map and the visible end.
  std::vector<CTimeKey>& timeAxis;
  std::vector<int32_t>& positionMap;
  int32_t& lastVisible;
  CTimeKey& lastVisibleKey;
  // The panes, their studies, the right margin and the axis label groups.
  CChartViewLayout& layout;
  // The repaint marks the view's timers read, and the value cursor.
  CChartViewInput& input;
  // The load that waits for the day's first trade.
  bool& waitingFirstTrade;
  std::string& bidText;
  std::string& askText;
  // The cumulative volume of the last trade that reached the panel.
  double& lastTransactionVolume;
};

// What the live side asks the view to do.
class IChartLiveView {
 public:
  virtual ~IChartLiveView() = default;
  virtual bool HasSpreadFormula() const = 0;
  virtual bool IsCacheEnabled() const = 0;
  virtual void Unsubscribe(const std::string& symbol, uint16_t fieldId, uint16_t tag1, uint16_t tag2) = 0;
  // Every series released and reloaded from the server.
  virtual void ResetDisplay() = 0;
  virtual void RefreshCaption() = 0;
  virtual CTimeKey BarTime(int32_t position) const = 0;
  virtual void BuildRenkoPositions(int pane) = 0;
  virtual void Redraw(int rescale) = 0;
  // Timer 856 starts again: the incremental refresh waits while bars come.
  virtual void RestartIncrementalTimer() = 0;
  virtual void UpdateDataTableLastRow(int n, const CPriceBar& bar, int newBar) = 0;
  // The window paints the slot's newest bar at once.
  virtual void PaintLiveBar(int slot) = 0;
  // The window redraws the held value cursor.
  virtual void RefreshCursor() = 0;
};

// The live side of one view: quote fields, live bars of the series slots
// and of the transaction panel, in-place updates of the newest bar, and
// the spread evaluation.
class CChartLive {
 public:
  CChartLive(const CChartLiveChart& chart, std::unique_ptr<IChartLiveView> view)
      : m_chart(chart), m_view(std::move(view)) {}
  CChartLive(const CChartLive&) = delete;
  CChartLive& operator=(const CChartLive&) = delete;

  CChartLiveState& State() { return m_state; }
  const CChartLiveState& State() const { return m_state; }
  IChartLiveHost& Host() const;

  // The watcher's deliveries: a quote field, a live bar of slot n (tag 2
  // 0) or of the transaction panel (tag 2 1) with its reference bar, and
  // the newest bar of slot n updated in place.
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                    const std::string& value);
  void OnHistoryBars(uint16_t n, uint16_t tag2, const CPriceBar* bar, const CPriceBar* reference);
  void OnCacheDone(uint16_t n, uint16_t tag2, const CPriceBar* bar);
  // Each study of series n in every pane takes the bar at the position.
  void AddBarToStudies(int n, const CPriceBar& bar, int32_t position);
  // Not owned; the formula outlives the view or is taken away first (which
  // waits for a running evaluation).
  void SetSpreadFormula(CChartSpreadFormula* formula);
  // Timers 911 and 963: starts the spread evaluation when its legs hold
  // enough bars (true: started); takes its result (true: done).
  bool StartSpreadEvaluation();
  bool FinishSpreadEvaluation();

 private:
  CPriceSeries* Series(int n) const { return m_chart.series[static_cast<size_t>(n)].get(); }
  int32_t PositionCount() const { return static_cast<int32_t>(m_chart.positionMap.size()); }
  int16_t MainPaneKind() const;
  CChart* MainPaneChart() const;
  // Appends a key to the time axis and gives its index.
  int32_t AppendAxisKey(const CTimeKey& key);
  // The new position is mapped and becomes the newest visible one.
  void ShowNewPosition(int32_t position);
  // The newest axis key becomes the last visible one.
  void ShowAxisEnd();
  // A full redraw that marks the newest bar.
  void RedrawHighlighted();
  // The held value cursor follows what changed.
  void RefreshValueCursor();
  void OnTransactionLine(const std::string& value);
  // Stores the in-place update for the live paint; the model takes it now.
  void StoreLiveRepaint(int n, const CPriceBar& bar, const CPriceBar& reference);
  // The newest values of every pane's studies and systems from the newest
  // bars as they stand.
  void FollowNewestBar();
  void OnPanelTick(const CPriceBar& bar, const CPriceBar& reference);
  void SnapNewBarKey(const CPriceSeries& series, int32_t type, CPriceBar& bar, const CPriceBar& newest) const;
  void AppendAlignedBar(int n, std::unique_ptr<CPriceBar> bar);
  void ShowFollowedBar(const CPriceBar& bar);
  void OnCacheDoneSpread(int n, uint16_t tag2, const CPriceBar& bar);

  CChartLiveChart m_chart;
  std::unique_ptr<IChartLiveView> m_view;
  CChartLiveState m_state;
};
