// The history manager: the one object through which views obtain historical
// price series. It sends history requests, turns reply records into bars of
// the request's series and hands finished series to the requester's watcher,
// keeps one master series per series key (symbol + period text) with the
// time ranges loaded into it, lets a second view take what it needs from a
// loaded master, and starts live building of every master's newest bar.
//
// Watchers handed to the manager belong to it. Everything runs on the user-
// interface thread; callbacks into watchers are synchronous and may call back
// into the manager (cancel, request, register): the manager unlinks what it
// is delivering before it calls out.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "history/core/timekey.h"
#include "history/series/bar_period.h"
#include "history/series/price_series.h"
#include "store/watchers/watcher.h"

class CLiveBarManager;

// History request ids run from 100 to 599: 100 plus a counter that wraps
// from 499 back to 0. The history manager and the history data cache share
// the counter.
int NewHistoryRequestId();
// Tests: the next id will be 100 + value mod 500.
void SetHistoryRequestIdCounterForTesting(int32_t value);

// The other requester that takes its ids from the shared range (the history
// data cache, which sits above the managers and installs itself here): the
// manager asks it before it hands out an id, so that the two never have the
// same id out at once.
class CHistoryIdHolder {
 public:
  virtual ~CHistoryIdHolder() = default;
  // Whether a request of this id is still out.
  virtual bool IsPending(int id) const = 0;
};
// The installed holder, or null.
CHistoryIdHolder* GetHistoryIdHolder();
void SetHistoryIdHolder(CHistoryIdHolder* holder);

// What a view asks for.
struct CHistoryQuery {
  std::string symbol;
  CBarPeriod period;
  CTimeKey start;  // in the wire form (ToWireKey)
  CTimeKey end;
  int32_t count = 0;  // a bar count, or -11 / -12 for a start-to-end range
  std::string fieldSet = "OHLCVTI";
  std::unique_ptr<CWatcher> owner;
  void* ownerValue = nullptr;  // stored in the request's series
  int32_t requestFlag = 0;
};

// One outstanding request, or (second constructor) a waiting entry.
class CHistoryRequest {
 public:
  // Makes the request's series from the query and, when the symbol directory
  // has a record whose alternate code is the symbol, sets the series' tick
  // size from the record's tick text.
  CHistoryRequest(std::unique_ptr<CWatcher> owner, uint16_t id, const std::string& symbol, const CBarPeriod& period,
                  const CTimeKey& start, const CTimeKey& end, void* ownerValue, int32_t requestFlag);
  // A waiting entry: owner, symbol and period only.
  CHistoryRequest(std::unique_ptr<CWatcher> owner, const std::string& symbol, const CBarPeriod& period);
  ~CHistoryRequest();
  CHistoryRequest(const CHistoryRequest&) = delete;
  CHistoryRequest& operator=(const CHistoryRequest&) = delete;

  uint16_t GetId() const { return m_nId; }
  CWatcher* GetOwner() const { return m_pOwner.get(); }
  CPriceSeries* GetSeries() const { return m_pSeries.get(); }
  const std::string& GetSymbol() const { return m_strSymbol; }
  const CBarPeriod& GetPeriod() const { return m_period; }
  const CTimeKey& GetStartKey() const { return m_start; }
  const CTimeKey& GetEndKey() const { return m_end; }
  std::string GetKey() const { return m_strSymbol + m_period.Format(); }

 private:
  std::unique_ptr<CPriceSeries> m_pSeries;
  std::unique_ptr<CWatcher> m_pOwner;
  uint16_t m_nId = 0;
  std::string m_strSymbol;
  CBarPeriod m_period;
  CTimeKey m_start;
  CTimeKey m_end;
};

// A time range loaded into a master series.
class CHistoryRange {
 public:
  CHistoryRange() = default;
  CHistoryRange(const CTimeKey& first, const CTimeKey& last, int32_t barCount, int openEnd, const CPriceSeries* master)
      : m_first(first), m_last(last), m_nBarCount(barCount), m_bOpenEnd(openEnd != 0), m_pMaster(master) {}
  // The range of a series' bars: oldest to newest bar time.
  static CHistoryRange OfSeries(const CPriceSeries& series, int openEnd);

  // Open-ended: the first key is before the key. Otherwise also the key is
  // before the last key or matches it.
  bool Contains(const CTimeKey& key) const;
  // False when the two ranges do not overlap; otherwise this range widens to
  // both and takes the other's open end.
  bool Merge(const CHistoryRange& other);

  const CTimeKey& GetFirst() const { return m_first; }
  const CTimeKey& GetLast() const { return m_last; }
  int32_t GetBarCount() const { return m_nBarCount; }
  bool IsOpenEnd() const { return m_bOpenEnd; }
  const CPriceSeries* GetMaster() const { return m_pMaster; }

 private:
  CTimeKey m_first;
  CTimeKey m_last;
  int32_t m_nBarCount = 0;
  bool m_bOpenEnd = false;
  const CPriceSeries* m_pMaster = nullptr;
};

class CHistoryManager {
 public:
  // Masters beyond this many keys are trimmed (one idle key per registration).
  static constexpr size_t kMaxMasterKeys = 50;

  CHistoryManager();
  virtual ~CHistoryManager();
  CHistoryManager(const CHistoryManager&) = delete;
  CHistoryManager& operator=(const CHistoryManager&) = delete;

  // ---- requests ----
  // Always sends a new request. Returns its id, or -1 when the query has no
  // owner or every history request id is taken by a pending request (the
  // owner is then told at once with OnHistoryData(null)).
  int Request(CHistoryQuery query);
  // Sends the request text; the base forwards to the network instance
  // (GetHistoryNetManager), which writes to the link. 1 when sent.
  virtual int SendRequest(const CPriceSeries& series, int32_t count, const std::string& fieldSet, uint16_t id);

  // ---- replies (called by the link's reply router) ----
  // One reply record into the request's series; false when no pending
  // request has the id or the record is malformed.
  bool AddReplyLine(int requestId, std::string_view record);
  // End of data: the owner receives the series (OnHistoryData) and the
  // request is deleted. Unknown ids are ignored.
  void CompleteRequest(int requestId);
  // The request failed (2 bad status, 3 not recognised by the server): the
  // owner receives OnHistoryData(null) and the request is deleted.
  void FailRequest(int requestId, int status);

  // ---- cancellation ----
  // Drops the first pending request, or else the first waiting entry, whose
  // owner equals the watcher. 1 when one was dropped.
  int CancelRequests(const CWatcher& watcher);
  // Drops every pending request and every waiting entry of the client id,
  // so that nothing the manager holds still points at a closed view. Returns
  // how many were dropped.
  int CancelClient(int32_t clientId);

  // ---- loaded series ----
  // The cache check before a request: 1 when the caller should go on and
  // request, 0 when it should not. Takes the owner watcher.
  int AddWaiter(const std::string& symbol, const CBarPeriod& period, std::unique_ptr<CWatcher> owner);
  // Registers a series a view has just filled from a reply (not owned; the
  // view calls RemoveSeries before it deletes it).
  void RequestSeries(CPriceSeries* series, int openEnd);
  // Makes a series from the master when a loaded range of the key holds the
  // start key; a series already in `inOut` is unregistered and deleted first.
  // 1 when it did.
  int BuildFromLoadedRange(const std::string& key, const CTimeKey& start, const CTimeKey& end, int32_t n, int openEnd,
                           const CPriceSeries* master, std::unique_ptr<CPriceSeries>& inOut);
  void RemoveSeries(CPriceSeries* series);
  void TrimCache();
  void ServeWaiters(const std::string& key);
  void StartLiveUpdates(CPriceSeries* master);

  // ---- figures and inspection ----
  int32_t GetOutstandingCount() const { return m_nOutstanding; }
  int32_t GetStoreSize() const { return static_cast<int32_t>(m_masters.size()); }
  bool IsPending(int requestId) const;
  const CHistoryRequest* FindRequest(int requestId) const;
  int32_t GetWaitingCount() const { return static_cast<int32_t>(m_waiting.size()); }
  // The master of a key (null when absent or being requested); HasMasterKey
  // tells the two apart.
  CPriceSeries* FindMaster(const std::string& key) const;
  bool HasMasterKey(const std::string& key) const { return m_masters.count(key) != 0; }
  const std::vector<CHistoryRange>* GetRanges(const std::string& key) const;
  int32_t GetRegisteredCount(const std::string& key) const;

 private:
  using RequestList = std::list<std::unique_ptr<CHistoryRequest>>;

  std::unique_ptr<CHistoryRequest> Unlink(RequestList::iterator it);
  static void Deliver(CWatcher* owner, CPriceSeries* series);
  int NextFreeId() const;

  int32_t m_nOutstanding = 0;
  std::map<uint16_t, CPriceSeries*> m_requestMap;
  RequestList m_pending;
  std::map<std::string, std::unique_ptr<CPriceSeries>> m_masters;
  std::map<std::string, std::vector<CHistoryRange>> m_ranges;
  RequestList m_waiting;
  std::map<std::string, std::vector<CPriceSeries*>> m_series;
  // Client ids of the masters' live watchers when no quote item table exists.
  int32_t m_nFallbackClientId = 0x40000000;
};

// The network instance: writes requests to the link; its tables stay empty.
class CHistoryNetManager : public CHistoryManager {
 public:
  // Without a history request sender nothing is sent (0) and the request
  // stays pending at the manager proper.
  int SendRequest(const CPriceSeries& series, int32_t count, const std::string& fieldSet, uint16_t id) override;
};

// The managers of the current connection, or null.
// The pointer is borrowed: the owner of the object (the link's data services,
// or a test) registers it and clears it before the object goes.
CHistoryManager* GetHistoryManager();
void SetHistoryManager(CHistoryManager* manager);
CHistoryNetManager* GetHistoryNetManager();
void SetHistoryNetManager(CHistoryNetManager* manager);
