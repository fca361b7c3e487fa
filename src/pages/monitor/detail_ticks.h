// The monitor page's intraday detail sheet, without a window: the day's
// transactions of the row the user picked, gathered as tick lists day by
// day (stocks of market 3) or as a per-tick history series turned into
// transactions (bar mode), the transactions that arrive live, the updates
// recorded while the history was in flight, and the two size filters of
// the sheet's transaction and volume pages.
//
// The page's view owns one and hands it a host with the sheet (CIntraSheet
// through the chart's sheet interface) and the data requests of the view;
// tests give fakes of both.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "chart/chart_intraday.h"
#include "history/core/timekey.h"
#include "history/series/price_bar.h"
#include "history/ticks/tick_list.h"
#include "pages/monitor/detail_host.h"

class CItemSampleArray;
class CPriceSeries;

class CMonitorDetailTicks {
 public:
  CMonitorDetailTicks() = default;
  CMonitorDetailTicks(const CMonitorDetailTicks&) = delete;
  CMonitorDetailTicks& operator=(const CMonitorDetailTicks&) = delete;
  // The live bars of the day's series stop before the series goes.
  ~CMonitorDetailTicks();
  // The day's series takes live bars, or stops taking them; a series that
  // goes (a reload, another code, the page's end) stops first.
  void StartLiveBars();
  void StopLiveBars();
  // A market whose stocks come as tick lists; markets with a 20-day range.
  static constexpr int kTickListMarket = 3;
  // Going back from a day to the previous trading day looks this far.
  static constexpr int kMaxDaysBack = 64;
  // Tick replies that bring no earlier transaction before the load ends
  // with what came (the same day would otherwise be asked for ever).
  static constexpr int kMaxStaleReplies = 3;
  // History blocks of one load, at most (a server that keeps answering
  // cannot keep the page asking); room for 100,000 transactions.
  static constexpr int kMaxHistoryRequests = 1000;
  // A first block of a range without a start asks again until this many
  // transactions came.
  static constexpr int kFirstFetchMinimum = 300;
  // A price and a volume update closer than this make one transaction.
  static constexpr int64_t kPairingMs = 200;

  // What the detail asks of its page (owned); none: the null answers.
  void SetHost(std::unique_ptr<IMonitorDetailHost> host);
  bool HasHost() const { return m_host != nullptr; }
  IMonitorDetailHost& Host() const;

  // Intraday Data on a row: the row's symbol for the server's day.
  void OnIntradayData(const std::string& symbol);
  // Loads the detail symbol for the day of `day`.
  bool ReloadData(const CTimeKey& day);
  // One part of a tick reply (null: the request failed).
  void OnTicksReceived(CTickList* list);
  // One block of the per-tick history, oldest bar first (null: failed).
  void OnHistoryData(CPriceSeries* series);
  // A live bar of the detail series (bar mode).
  void OnHistoryBars(const CPriceBar& bar);
  // A live transaction of the detail symbol ("HH:MM[:SS] volume price").
  void AddDetailTick(const std::string& text, int kind);
  // A value of one of the detail symbol's queue fields.
  void OnQueueField(const std::string& value, uint16_t fieldId);
  // The size filters of the transaction and the volume pages (null: the
  // stored one applied again).
  void SetTradeFilter(const CChartVolumeFilter* filter);
  void SetTradeFilter2(const CChartVolumeFilter* filter);
  // The updates recorded during the history request, as transactions
  // behind it; 1 when some were merged.
  int MergeRecordedTicks();

  // Recorded price (129, 133) and cumulative volume (147) samples paired
  // into transactions after the cumulative volume `lastVolume` at `price`:
  // a price and a volume within 0.2 s make one trade. `lastVolume` becomes
  // the newest cumulative volume.
  static int PairSamples(const CItemSampleArray& samples, double& lastVolume, double price,
                         const std::function<void(const CTickRecord&)>& add);

  const std::string& GetDetailSymbol() const { return m_detailSymbol; }
  const std::string& GetCode() const { return m_code; }
  const CTickList* GetDetailTicks() const { return m_detailTicks.get(); }
  const CTickList& GetLiveTicks() const { return m_liveTicks; }
  bool IsBarMode() const { return m_barMode; }
  bool IsDone() const { return m_done; }
  bool IsToday() const { return m_today; }
  int GetDaysLeft() const { return m_daysLeft; }
  int GetStaleReplies() const { return m_staleReplies; }
  int GetHistoryRequests() const { return m_historyRequests; }
  const CTimeKey& GetRangeStart() const { return m_sessionDate; }
  const CChartVolumeFilter& GetTradeFilter() const { return m_filter; }
  const CChartVolumeFilter& GetTradeFilter2() const { return m_filter2; }

 private:
  CChartIntraSheet* Sheet() const { return Host().Sheet(); }
  bool Online() const { return Host().IsOnline(); }
  void ClearPages();
  void ShowTransactions(const CTickList& list);
  void AddRecord(const CTickRecord& tick, bool atHead);
  void RequestDayBefore(std::time_t time);
  void FinishTicks();
  void ApplyActiveFilter();
  void Begin();
  void End();
  void Step();

  std::unique_ptr<IMonitorDetailHost> m_host;
  std::string m_detailSymbol;
  std::string m_code;
  int m_market = -1;
  bool m_barMode = false;
  bool m_today = false;
  bool m_done = false;
  int m_daysLeft = 0;
  int m_staleReplies = 0;
  bool m_replyEarlier = false;
  int m_historyRequests = 0;
  std::time_t m_earliest = 0;
  CTimeKey m_requestDay;
  CTimeKey m_requestEnd;
  CTimeKey m_sessionDate;
  std::unique_ptr<CTickList> m_detailTicks;
  std::unique_ptr<CTickList> m_replyTicks;
  CTickList m_liveTicks;
  std::unique_ptr<CPriceSeries> m_series;
  CPriceSeries* m_liveSeries = nullptr;  // m_series while it takes live bars
  std::string m_liveCode;
  CTickBlockReader m_blocks;
  double m_lastVolume = 0;
  CChartVolumeFilter m_filter;
  CChartVolumeFilter m_filter2;
};
