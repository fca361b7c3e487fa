// Transactions of a symbol that the tick request service does not serve
// (and of every date range): the history service's tick bars, asked for page
// by page from the newest backwards, turned into transactions by the growth
// of their cumulative volume; the quote samples recorded while the request
// was on its way, replayed as transactions; and live bar changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "history/core/timekey.h"
#include "history/series/price_bar.h"
#include "history/ticks/tick_list.h"

class CItemSampleArray;
class CPriceSeries;

// Tick bars carry their keys shifted like every intraday history key.
constexpr int kTickBarPeriodType = 21;
constexpr int kTickBarPeriodKind = 18;

// What a page of bars needs to know of the page.
struct CIntraHistoryContext {
  // The page symbol (padded) and the directory's codes of it: a reply
  // names the symbol by one of them.
  std::string pageSymbol;
  std::string alternateCode;
  std::string recordCode;
  bool symbolKnown = false;
  // The requested range's start (all zero: "the last 300 transactions").
  CTimeKey startKey;
  int dayCount = 1;
  bool byDays = true;
  // Whether two bar times (newer, older) lie in one trading day.
  std::function<bool(const CTimeKey& newer, const CTimeKey& older)> sameTradingDay;
};

class CIntraHistoryLoader {
 public:
  // However the server answers, a download never asks more often.
  static constexpr int kMaxRequests = 1000;
  static constexpr int kStartOverCount = 300;

  enum class ENext {
    kIgnored,  // a reply of another symbol
    kEmpty,    // no bars at all
    kMore,     // ask for the previous page (moreCount, moreStart, moreEnd)
    kFinish,   // the download is complete
  };
  struct CPage {
    ENext next = ENext::kIgnored;
    bool startedOver = false;  // the display and the tick source begin anew
    bool seriesMade = false;   // the price series was made by this reply
    // The download ended early: the server kept the page from progressing,
    // or the request limit was reached.
    bool stoppedEarly = false;
    std::unique_ptr<CTickList> ticks;  // this page's transactions, newest first
    int32_t moreCount = 0;
    CTimeKey moreStart;
    CTimeKey moreEnd;
  };

  CIntraHistoryLoader();
  ~CIntraHistoryLoader();
  CIntraHistoryLoader(const CIntraHistoryLoader&) = delete;
  CIntraHistoryLoader& operator=(const CIntraHistoryLoader&) = delete;

  // A new request: the stored bar, the counters and the series go (the
  // caller stops live bars of the series first).
  void Begin();
  // One reply (its bar keys are adjusted in place). `source` is the page's
  // tick source, oldest first; it takes the page's transactions.
  CPage LoadPage(CPriceSeries& reply, const CIntraHistoryContext& context, CTickList& source);
  // At the finish: the stored bar as the oldest transaction (false when
  // there is none); the bar is emptied.
  bool TakeStoredBar(CTickRecord& out);

  // A live bar change as one transaction (false: nothing to show, e.g. the
  // builder's "no new bar" mark). Measured against the last cumulative
  // volume, at least 1.
  bool LiveBarTick(const CPriceBar& bar, const CTimeKey& startKey, CTickRecord& out);

  CPriceSeries* Series() const { return m_series.get(); }
  std::unique_ptr<CPriceSeries> ReleaseSeries();
  double GetLastCumVolume() const { return m_lastCum; }
  void SetLastCumVolume(double v) { m_lastCum = v; }
  int GetRequestCount() const { return m_nRequests; }
  bool HasStoredBar() const { return m_bStored; }
  // Live bars and the replay happen once per series.
  bool TakeLiveStart();
  bool TakeReplay();

 private:
  std::unique_ptr<CPriceSeries> m_series;
  CPriceBar m_stored;
  bool m_bStored = false;
  double m_lastCum = 0;
  int m_nDays = 0;
  int m_nRequests = 0;
  CTimeKey m_previousOldest;
  bool m_bLiveStarted = false;
  bool m_bReplayed = false;
  bool m_bSeriesReady = false;
};

// The recorded price (129, 133) and cumulative volume (147) samples as
// transactions. A price and a volume within 0.2 s of each other make one
// transaction; the price starts from `lastPrice`, the volume is measured
// from `lastCum`, which becomes the newest cumulative volume. Returns how
// many transactions were emitted.
int ReplayRecordedSamples(const CItemSampleArray& samples, double lastPrice, double& lastCum,
                          const std::function<void(const CTickRecord&)>& emit);
