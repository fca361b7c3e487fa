// The chart's intraday sheet side: it asks for the transactions of the
// chart's main symbol over one or more trading days, by tick lists (day by
// day, back over the market's trading weekdays) or as a per-tick price
// series of the history service, turns the recorded live samples into
// transactions and filters the sheet's pages by size.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart_intraday_host.h"
#include "chart/chart_live.h"
#include "history/core/timekey.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "history/ticks/tick_list.h"

class CChartDataSource;
class CItemSampleArray;
class CPriceSeries;

// The transactions of a range of per-tick bars that the history service
// sends in blocks, the newest block first, each asked for up to the oldest
// bar of the block before (which comes again as its newest). A bar's volume
// is its running total less that of the bar before it in the same session,
// so the oldest bar of a block waits for the next block; when the range is
// complete it goes in with its own running total.
class CTickBlockReader {
 public:
  // A bar's key and time as the per-tick period reads them (replies carry
  // their keys in the wire's shifted form).
  static CTimeKey BarKey(const CPriceBar& bar);
  static std::time_t BarTime(const CPriceBar& bar);

  void Reset() { m_pendingSet = false; }
  // Appends to `out` the new transactions of `block` (a series, oldest
  // first), newest first, back to `rangeStart` (0: no limit); the host's
  // timetable says whether two times lie in one session of the market.
  // Returns how many of the block's bars are new (the oldest ones).
  int32_t Read(const CPriceSeries& block, std::time_t rangeStart, const IChartIntradayHost& sessions, int market,
               std::vector<CTickRecord>& out);
  // No more blocks: the bar held back, with its own running total when the
  // blocks reached back to the start of the day's trading (`fromTheStart`);
  // otherwise what it traded is unknown and it is left out.
  bool Finish(bool fromTheStart, CTickRecord& out);

 private:
  static CTickRecord Record(const CPriceBar& bar, double volume);
  // The first of the block's bars that is already held.
  int32_t NewCount(const CPriceSeries& block) const;
  const CPriceBar& BarOf(const CPriceSeries& block, int32_t i) const;

  CPriceBar m_pending;
  bool m_pendingSet = false;
};

// Intraday Data: the sheet of the chart's main symbol.
constexpr int kCmdIntradayData = 33423;
// The history requests of the sheet's per-tick series carry this first tag.
constexpr uint16_t kChartSheetSeriesTag = 0xBEEF;

// The intraday sheet as the chart drives it; the intraday pages make it.
class CChartIntraSheet {
 public:
  enum EPage { kTransactionPage = 0, kVolDistPage = 1, kQueuePage = 2 };
  virtual ~CChartIntraSheet() = default;
  // Day spin range 1..n (n below 1 taken as 1).
  virtual void SetDayRange(int n) = 0;
  virtual void SetTodayMode(bool today) = 0;
  virtual void SetDate(const CTimeKey& day) = 0;
  virtual int GetDayCount() const = 0;
  virtual void SetSymbol(const std::string& code) = 0;
  virtual bool IsSheetVisible() const = 0;
  virtual void ShowOnTop() = 0;
  virtual int GetActivePage() const = 0;
  virtual CChartTickPage& TransactionPage() = 0;
  virtual CChartVolDistPage& VolDistPage() = 0;
  // The queue page's cells back to blanks.
  virtual void ResetQueue() = 0;
};

// What the sheet's hosts share: the pages emptied, the transaction page
// reloaded from a whole list, and a size filter applied to the transaction
// page or the distribution page from the host's list (a filter switched off
// with its reset flag shows the whole list again and clears the flag).
void ClearSheetPages(CChartIntraSheet* sheet);
void ReloadTransactionPage(CChartTickPage& page, const CTickList& list);
void ApplyTransactionFilter(CChartIntraSheet* sheet, const CTickList* list, CChartVolumeFilter& filter);
void ApplyVolDistFilter(CChartIntraSheet* sheet, const CTickList* list, CChartVolumeFilter& filter);

// The chart view as its intraday side sees it: the main symbol, the start
// of the range it shows, the server's clock, its data source and its
// status line.
class IChartIntradayView {
 public:
  virtual ~IChartIntradayView() = default;
  virtual std::string MainSymbol() const = 0;
  virtual CTimeKey ServerTime() const = 0;
  virtual CChartDataSource& DataSource() const = 0;
  virtual void SetStatusText(int id, const std::string& text) = 0;
  virtual CTimeKey RangeStart() const = 0;
  virtual void SetRangeStart(const CTimeKey& start) = 0;
};

class CChartIntraday {
 public:
  // Further per-tick requests for one day stop here, so a server that
  // keeps answering cannot keep the chart asking.
  static constexpr int kMaxRequestsPerDay = 200;
  // A price and a volume sample closer than this belong to one trade.
  static constexpr int64_t kPairingMs = 200;
  // Going back from a day to the previous trading weekday looks this far.
  static constexpr int kMaxDaysBack = 64;

  explicit CChartIntraday(std::unique_ptr<IChartIntradayView> view)
      : m_viewSide(std::move(view)), m_view(*m_viewSide) {}

  // What the intraday side asks of the program (owned); none: the null
  // answers, and the view has no sheet.
  void SetHost(std::unique_ptr<IChartIntradayHost> host);
  bool HasHost() const { return m_host != nullptr; }
  IChartIntradayHost& Host() const;
  void OnIntradayData();
  bool ReloadData(const CTimeKey& day);
  void OnSymbolNotice(CTickList* list);
  void SetTradeFilter(const CChartVolumeFilter* filter);
  void SetTradeFilter2(const CChartVolumeFilter* filter);
  void LoadTickSeries(CPriceSeries* reply);
  int AppendRecordedTicks();

  // What the pages show and the state of the requests (tests look).
  const CTickList* GetCollected() const { return m_collected.get(); }
  const CTickList& GetShown() const { return m_shown; }
  int GetRoad() const { return m_road; }
  int GetDaysLeft() const { return m_daysLeft; }
  bool IsReceivedAll() const { return m_receivedAll != 0; }
  bool IsToday() const { return m_today != 0; }
  int GetRequestsThisDay() const { return m_requests; }
  const CTimeKey& GetRequestDay() const { return m_requestDay; }
  int32_t* GetWindowFlag() { return &m_windowFlag; }
  const CChartVolumeFilter& GetTradeFilter() const { return m_dataFilter; }
  const CChartVolumeFilter& GetTradeFilter2() const { return m_volDistFilter; }

  // Samples of a recorder as trades after `last` (a cumulative volume, -1
  // when none is known) at `price`: the code behind AppendRecordedTicks.
  // `last` becomes the newest cumulative volume.
  static int PairSamples(const CItemSampleArray& samples, double& last, double lastPrice, char lastType,
                         const std::function<void(const CTickRecord&)>& add);

 private:
  CChartIntraSheet* Sheet() const { return Host().Sheet(); }
  void ClearPages();
  void ReloadTransactions(const CTickList& list);
  // Sorts the transaction page and brings its list and summary in line.
  void ShowTransactions();
  void AddTransaction(const CTickRecord& tick);
  // A block of transactions older than those held (newest first), and the
  // oldest one of the range when it is known.
  void AddBlock(const std::vector<CTickRecord>& newestFirst, const CTickRecord* oldest);
  void EndReceiving();
  // The previous trading weekday at 23:59:00, up to kMaxDaysBack back.
  CTimeKey PreviousTradingDay(const CTimeKey& day) const;

  std::unique_ptr<IChartIntradayView> m_viewSide;
  IChartIntradayView& m_view;
  std::unique_ptr<IChartIntradayHost> m_host;
  std::string m_code;
  int m_market = -1;
  int32_t m_today = 0;
  int32_t m_road = 0;
  int32_t m_daysLeft = 0;
  int32_t m_receivedAll = 0;
  int32_t m_windowFlag = 0;
  int32_t m_requests = 0;
  CTimeKey m_requestDay;
  CTimeKey m_requestStart;
  CTimeKey m_requestEnd;
  std::time_t m_earliest = 0;
  std::unique_ptr<CTickList> m_collected;
  std::unique_ptr<CTickList> m_dayList;
  CTickList m_shown;
  std::unique_ptr<CPriceSeries> m_series;
  CTickBlockReader m_blocks;
  double m_lastCumVolume = -1.0;
  CChartVolumeFilter m_dataFilter;
  CChartVolumeFilter m_volDistFilter;
};
