// The news headline cache (lives across connections) and the manager of live
// news watchers (one per connection).
//
// Minimal for now: they take what the link's reply handlers hand over and
// keep it, so nothing is lost and tests can see it. The news work completes
// them (pending text requests, views watching a language and group, search
// replies shown as "SN_BATCH" / "SN_FINISH").
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "history/news/news_record.h"

class CQuoteItemTable;
class CWatcherList;

class CHistNewsCache {
 public:
  // Headline records kept at most; the oldest batches go first.
  static constexpr int32_t kMaxHeadlines = 5000;
  // Body texts kept at most; the oldest keys go first.
  static constexpr size_t kMaxTexts = 500;

  CHistNewsCache() = default;
  virtual ~CHistNewsCache() = default;
  CHistNewsCache(const CHistNewsCache&) = delete;
  CHistNewsCache& operator=(const CHistNewsCache&) = delete;

  // A batch of headline records; last 'Y' ends the reply. The cache keeps it.
  virtual void OnHeadlineBatch(std::unique_ptr<CNewsList> batch, char last);
  // A batch of search records; last 'Y' ends the reply. The caller keeps
  // (and deletes) the list.
  virtual void OnSearchBatch(const CNewsList& batch, char last);
  // The body text of a record, stored under its key, for the request id.
  virtual void OnNewsText(const std::string& key, const std::string& body, uint16_t requestId);
  // The server refused the request of that id.
  virtual void OnRequestError(uint16_t requestId, const std::string& text);
  // A live record (through the news watch manager). Kept like a headline.
  virtual void OnLiveRecord(const CNewsRecord& record);

  int32_t GetHeadlineCount() const { return m_nHeadlines; }
  // Null when the key is not held.
  const std::string* FindText(const std::string& key) const;

 private:
  void Trim();

  std::deque<std::unique_ptr<CNewsList>> m_batches;
  int32_t m_nHeadlines = 0;
  std::map<std::string, std::string> m_texts;
  std::deque<std::string> m_textOrder;
};

class CNewsWatchManager {
 public:
  // All borrowed; any may be null.
  CNewsWatchManager(CHistNewsCache* cache, CQuoteItemTable* items, CWatcherList* list);
  virtual ~CNewsWatchManager() = default;
  CNewsWatchManager(const CNewsWatchManager&) = delete;
  CNewsWatchManager& operator=(const CNewsWatchManager&) = delete;

  // A live news record: to the cache and (once the news work adds them) to
  // every view watching its language and group. 0xFFFF: every group.
  virtual void NotifyNewRecord(std::unique_ptr<CNewsRecord> record, uint16_t group);

  int32_t GetNotifiedCount() const { return m_nNotified; }

 private:
  CHistNewsCache* m_pCache;
  CQuoteItemTable* m_pItems;
  CWatcherList* m_pList;
  int32_t m_nNotified = 0;
};

// The cache (kept between connections) and the manager of the current
// connection, or null.
CHistNewsCache* GetHistNewsCache();
void SetHistNewsCache(CHistNewsCache* cache);
CNewsWatchManager* GetNewsWatchManager();
void SetNewsWatchManager(CNewsWatchManager* manager);
