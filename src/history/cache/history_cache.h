// The history data cache: keeps the price series that charts received, in
// memory until the cache is deleted (disconnect, program exit) and in one
// file per symbol and period in the data folder between connections. It
// answers chart requests from what it holds, hands the cached bars over at
// once and asks the quote server only for what is missing, in chunks going
// back in time. It shares the history request ids (100-599) and the request
// and reply texts with the history manager.
//
// Requests, entries and series belong to the cache; a watcher handed to it
// belongs to it too and is deleted when its request ends or is cancelled.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/core/timekey.h"
#include "history/managers/history_manager.h"
#include "history/series/price_series.h"

class CWatcher;

// A chart's request to the cache: the history manager's query (its keys
// here in the user's time: the cache converts what it sends; its request
// flag is the live flag) plus what the cache needs of its own.
struct CHistoryCacheQuery : CHistoryQuery {
  std::string code;          // the code text as the user gave it
  CTimeKey wantedEnd;        // the newest bar wanted
  int32_t useLiveEntry = 0;  // the wanted end is at or after the current time
};

// "%4d%.2d%.2d-%.2d%.2d": year, month, day, hour, minute (13 bytes for a
// full key).
std::string FormatCacheTimeKey(const CTimeKey& key);

// One cached stretch of contiguous bars of one symbol and period.
struct CHistoryCacheEntry {
  std::string first;                     // FormatCacheTimeKey of the oldest bar
  std::string last;                      // ... of the newest bar
  std::unique_ptr<CPriceSeries> series;  // oldest first
  bool live = false;                     // live updates are attached
  int32_t liveId = 0;                    // the client id they use
  std::string code;                      // the code text its file is named after
};

// One chart request being served.
struct CHistoryCacheRequest {
  int32_t remaining = 0;                 // bars still wanted
  std::string key;                       // symbol + period letter
  std::unique_ptr<CPriceSeries> series;  // the bars of the chunk being delivered
  bool cancelled = false;
  bool refreshed = false;    // the final one-bar request has been made
  CHistoryCacheQuery query;  // owns the caller's watcher (query.owner)
};

// The five operations every cache engine offers; this one does nothing.
class CHistoryCacheBase {
 public:
  virtual ~CHistoryCacheBase() = default;
  virtual void OnNotice(int) {}
  virtual void AddReplyLine(uint16_t, std::string_view) {}
  virtual void Shutdown() {}
  virtual int GetState() { return 0; }
  virtual int SaveFiles() { return 0; }
};

class CHistoryCacheEngine : public CHistoryCacheBase {
 public:
  // A request's series is never allowed more bars than this per chunk: a
  // reply that keeps sending is cut off there.
  static constexpr int32_t kMaxChunkBars = 200000;
  // Cache files above this size are not read.
  static constexpr size_t kMaxFileBytes = 256u << 20;
  static constexpr int32_t kFirstChunk = 50;
  static constexpr int32_t kMaxChunk = 500;

  explicit CHistoryCacheEngine(std::filesystem::path folder);
  ~CHistoryCacheEngine() override;
  CHistoryCacheEngine(const CHistoryCacheEngine&) = delete;
  CHistoryCacheEngine& operator=(const CHistoryCacheEngine&) = delete;

  // ---- the virtual operations ----
  // One reply record, or "FINISH" at the end of a reply. Ids the engine does
  // not own go to the history manager.
  void AddReplyLine(uint16_t id, std::string_view record) override;
  // Writes the files, then deletes every request and entry.
  void Shutdown() override;
  // Writes one file per key. 1 when every file was written; 0 when the
  // folder could not be made or a file could not be written (the others
  // are still written; each failure is logged).
  int SaveFiles() override;
  void Request(CHistoryCacheQuery query);
  // The entries of the query's key from its file (null when the file is
  // missing, unusable or corrupt); the key's set is entered on success.
  const std::vector<std::unique_ptr<CHistoryCacheEntry>>* LoadFile(const CHistoryCacheQuery& query);

  // ---- the rest ----
  void ProcessRequest(std::unique_ptr<CHistoryCacheRequest> request);
  void SendRequest(uint16_t id, const std::string& fieldSet, const std::string& requestText);
  bool IsKeyPending(const std::string& key) const;
  void QueueRequest(std::unique_ptr<CHistoryCacheRequest> request);
  std::unique_ptr<CHistoryCacheRequest> TakeWaitingRequest(const std::string& key);
  void RemoveRequest(uint16_t id);
  // A failed request (2 refused by the server, 3 not recognised).
  void CompleteRequest(uint16_t id, int code);
  // Cancels every pending and waiting request whose watcher matches the
  // probe: its watcher is deleted at once (a pending request keeps its id
  // until its reply ends; a waiting one is dropped). Returns how many.
  int CancelRequests(const CWatcher& probe);
  // The same for every watcher of a client id.
  int CancelClient(int32_t clientId);
  void ClearSymbol(const std::string& symbol, char letter);
  void AttachLiveUpdates(CHistoryCacheEntry& entry);
  // Copies bars of the source, newest first, in front of the target's
  // oldest (or into the empty target): bars not later than the wanted end,
  // up to `limit` bars in count mode, down to the start key in range mode.
  // With a non-empty target only bars older than its oldest are taken.
  // Returns how many were copied.
  static int32_t CopyCachedBars(const CPriceSeries& source, CPriceSeries& target, const CHistoryCacheQuery& q,
                                int32_t limit);
  // Copies the source's bars older than the target's oldest in front of it;
  // a bar at the oldest bar's time overwrites it (unless told not to: the
  // target's is the fresher); newer bars are passed over.
  static void ExtendOlder(CPriceSeries& target, const CPriceSeries& source, bool overwriteBoundary = true);
  // Data folder + file name of the code and letter; nothing for a code that
  // gives no name.
  std::optional<std::filesystem::path> GetFileName(std::string_view code, char letter) const;

  // ---- inspection ----
  bool IsPending(int id) const { return id >= 0 && id <= 0xFFFF && m_pending.count(static_cast<uint16_t>(id)) != 0; }
  int32_t GetPendingCount() const { return static_cast<int32_t>(m_pending.size()); }
  int32_t GetWaitingCount() const { return static_cast<int32_t>(m_waiting.size()); }
  const std::vector<std::unique_ptr<CHistoryCacheEntry>>* FindEntries(const std::string& key) const;
  const std::filesystem::path& GetFolder() const { return m_folder; }

 private:
  using EntrySet = std::vector<std::unique_ptr<CHistoryCacheEntry>>;

  // Newest stretch first, unique by last-bar text.
  static void SortEntries(EntrySet& set);
  // Sorts a set collected in file order once; of stretches sharing a
  // last-bar text the first in file order stays.
  static void SortCollectedEntries(EntrySet& set);
  // A new stretch of the series; when a stretch with the same last-bar text
  // is there, that one takes the bars instead.
  static void AddStretch(EntrySet& set, std::unique_ptr<CPriceSeries> series, const std::string& code);
  static void SetTexts(CHistoryCacheEntry& entry);
  std::unique_ptr<CPriceSeries> MakeSeries(const CHistoryCacheQuery& q) const;
  void Deliver(CHistoryCacheRequest& r, CPriceSeries* series);
  void StartNextWaiting(const std::string& key);
  void EndRequest(uint16_t id, bool tellEnd);
  int NewId() const;
  // Sends the request's next chunk ending at `end` (user time); false when
  // no id was free (the request has then ended).
  bool SendChunk(std::unique_ptr<CHistoryCacheRequest> r, const CTimeKey& end, int32_t n);
  // ---- steps of serving a request ----
  EntrySet* FindOrLoadEntries(const CHistoryCacheRequest& r);
  static CHistoryCacheEntry* FindServingEntry(EntrySet& set, const CHistoryCacheQuery& q);
  // Hands the entry's bars over. Sets where the first network chunk ends
  // and whether bars came from the cache; false when that ended the request.
  bool ServeFromEntry(std::unique_ptr<CHistoryCacheRequest>& r, CHistoryCacheEntry& entry, CTimeKey& end,
                      bool& fromCache);
  void SendFirstChunk(std::unique_ptr<CHistoryCacheRequest> r, const CTimeKey& end, bool fromCache);
  // Ends a request that never went out, then starts a waiting one.
  void EndUnsent(std::unique_ptr<CHistoryCacheRequest> r, const std::string& nextKey);
  // ---- steps of a reply's end ----
  void FinishReply(uint16_t id, CHistoryCacheRequest& r);
  void MergeReplyIntoCache(CHistoryCacheRequest& r);
  // Merges the overlapping stretches with the working series, newest first.
  // Returns the series that holds them all: the working one (still owned by
  // `working`) or a kept stretch's (then `working` is released).
  CPriceSeries& MergeOverlaps(EntrySet& set, const std::vector<CHistoryCacheEntry*>& overlaps,
                              std::unique_ptr<CPriceSeries>& working);
  bool SendNextChunk(uint16_t id, CHistoryCacheRequest& r, int32_t received);
  bool SendLiveRefresh(uint16_t id, CHistoryCacheRequest& r);
  void AttachLiveToNewest(const std::string& key);
  void DropLive(CHistoryCacheEntry& entry);
  template <class Pred>
  int CancelIf(Pred pred);
  void BuryWatcher(std::unique_ptr<CWatcher> watcher);
  bool WritesKey(const std::string& key, const EntrySet& set, std::string& problem);

  std::filesystem::path m_folder;
  std::map<uint16_t, std::unique_ptr<CHistoryCacheRequest>> m_pending;
  std::deque<std::unique_ptr<CHistoryCacheRequest>> m_waiting;
  std::map<std::string, EntrySet> m_series;
  std::vector<CHistoryCacheRequest*> m_processing;  // being served outside the tables
  int m_callDepth = 0;
  std::vector<std::unique_ptr<CWatcher>> m_graveyard;
};

// Takes its ids from the history managers' range and tells the history
// manager which of them are out (CHistoryIdHolder), while installed.
class CHistoryDataCache : public CHistoryIdHolder {
 public:
  // The data folder is "data" in the program folder.
  CHistoryDataCache();
  explicit CHistoryDataCache(std::filesystem::path folder);
  // Writes the cache files.
  ~CHistoryDataCache() override;
  CHistoryDataCache(const CHistoryDataCache&) = delete;
  CHistoryDataCache& operator=(const CHistoryDataCache&) = delete;

  // A real-time range query (period type 21, count -11) goes to the history
  // manager (its keys converted to the wire form); every other to the engine.
  void Request(CHistoryCacheQuery query);
  // ---- the link's reply router ----
  void AddReplyLine(int id, std::string_view record);
  void CompleteRequest(int id, int code);
  // ---- views ----
  int CancelRequests(const CWatcher& probe) { return m_engine.CancelRequests(probe); }
  int CancelClient(int32_t clientId) { return m_engine.CancelClient(clientId); }
  void ClearSymbol(const std::string& symbol, char letter) { m_engine.ClearSymbol(symbol, letter); }
  // The history manager asks before it hands out an id.
  bool IsPending(int id) const override { return m_engine.IsPending(id); }

  CHistoryCacheEngine& GetEngine() { return m_engine; }

 private:
  CHistoryCacheEngine m_engine;
};

// The cache of the current connection, or null. Setting it also installs it
// as the history manager's id holder. The pointer is borrowed: the owner of
// the object (the link's data services, or a test) registers it and clears
// it before the object goes.
CHistoryDataCache* GetHistoryDataCache();
void SetHistoryDataCache(CHistoryDataCache* cache);

// The cache's road of one reply text (class 109, used while "Use Cache
// System" is on): for ids 100-599, "DT" records to AddReplyLine, the end of
// data as "FINISH", a bad status as code 2, "??" as code 3. Returns false
// for a text that is malformed or not a history reply.
bool RouteHistoryReplyToCache(CHistoryDataCache& cache, std::string_view text);
