// The news headline cache (lives across connections) and the manager of live
// news watchers (one per connection).
//
// Minimal for now: they take what the link's reply handlers hand over and
// let it go. The news work completes them (headline and text storage,
// pending text requests, views watching a language and group, search
// replies shown as "SN_BATCH" / "SN_FINISH").
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "history/news/news_record.h"

class CQuoteItemTable;
class CWatcherList;

class CHistNewsCache {
 public:
  CHistNewsCache() = default;
  virtual ~CHistNewsCache() = default;
  CHistNewsCache(const CHistNewsCache&) = delete;
  CHistNewsCache& operator=(const CHistNewsCache&) = delete;

  // A batch of headline records; last 'Y' ends the reply. The cache takes it.
  virtual void OnHeadlineBatch(std::unique_ptr<CNewsList> batch, char last);
  // A batch of search records; last 'Y' ends the reply. The caller keeps
  // (and deletes) the list.
  virtual void OnSearchBatch(const CNewsList& batch, char last);
  // The body text of a record under its key, for the request id.
  virtual void OnNewsText(const std::string& key, const std::string& body, uint16_t requestId);
};

class CNewsWatchManager {
 public:
  // All borrowed; any may be null.
  CNewsWatchManager(CHistNewsCache* cache, CQuoteItemTable* items, CWatcherList* list);
  virtual ~CNewsWatchManager() = default;
  CNewsWatchManager(const CNewsWatchManager&) = delete;
  CNewsWatchManager& operator=(const CNewsWatchManager&) = delete;

  // A live news record, for every view watching its language and group
  // (once the news work adds them). 0xFFFF: every group.
  virtual void NotifyNewRecord(std::unique_ptr<CNewsRecord> record, uint16_t group);
};

// The cache (kept between connections) and the manager of the current
// connection, or null. The pointers are borrowed: the owner of the object
// (the link's run-time object for the cache, its data services for the
// manager, or a test) registers it and clears it before the object goes.
CHistNewsCache* GetHistNewsCache();
void SetHistNewsCache(CHistNewsCache* cache);
CNewsWatchManager* GetNewsWatchManager();
void SetNewsWatchManager(CNewsWatchManager* manager);
