// The news headline cache (lives across connections) and the manager of
// views watching for new headlines (one per connection).
//
// The cache asks the server for headline pages, stories and word searches
// for the views, keeps every page and story it received, and answers the
// asking view through its watcher. Replies are matched to their request by
// reply kind and request id; an id still awaiting its reply is never handed
// out again, and a request withdrawn while its reply is under way keeps its
// id until that reply ends, so the reply is dropped rather than given to
// another request.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "history/core/timekey.h"
#include "history/news/news_record.h"
#include "store/watchers/watcher.h"

class CArchive;
class CQuoteItemTable;
class CWatcherList;

// A headline page asked for by a view; owns the view's watcher.
class CNewsPageRequest {
 public:
  // The key its page is kept under: language letter and group, then the
  // day as "%Y%m%d" unless it is the current exchange day.
  std::string GetPageKey() const;
  char GetLetter() const { return m_nLanguage == 0 ? 'E' : 'C'; }

  std::unique_ptr<CWatcher> m_pWatcher;  // null once withdrawn
  std::string m_strGroup;
  uint16_t m_nId = 0;       // 60-79 while sent, else 0
  int32_t m_nLanguage = 0;  // 0 English, 1 or 2 Chinese
  int32_t m_nWord = 0;      // passed through from the requester
  CTimeKey m_day;           // 00:00 of the requested day
  bool m_bToday = true;
};

// A story asked for by a view; owns the view's watcher.
class CNewsStoryRequest {
 public:
  std::unique_ptr<CWatcher> m_pWatcher;  // null once withdrawn
  uint16_t m_nId = 0;                    // 75-89 while sent, else 0
  std::string m_strKey;
  char m_cLanguage = 0;
  int32_t m_nTime = 0;
  uint16_t m_nGroup = 0;
  std::string m_strSource;
};

// A word search asked for by a view; owns the view's watcher.
struct CNewsSearch {
  std::string m_strText;
  char m_cTarget = 'H';  // H headlines, B headlines and stories, S related symbols
  char m_cLogic = 'E';   // E exact phrase, A all words, O any word
  char m_cLanguage = 'E';
  std::unique_ptr<CWatcher> m_pWatcher;  // null once withdrawn
  int32_t m_nFrom = 0;
  int32_t m_nTo = 0;
  int16_t m_nLimit = 0;
  const void* m_pOwner = nullptr;
  bool m_bSent = false;
};

class CHistNewsCache {
 public:
  static constexpr uint16_t kFirstPageId = 60;
  static constexpr uint16_t kPageIds = 20;
  static constexpr uint16_t kFirstStoryId = 75;
  static constexpr uint16_t kStoryIds = 15;
  // Day files and "headline.ar" larger than this are not read.
  static constexpr size_t kMaxFileBytes = 32u << 20;

  CHistNewsCache();
  virtual ~CHistNewsCache();
  CHistNewsCache(const CHistNewsCache&) = delete;
  CHistNewsCache& operator=(const CHistNewsCache&) = delete;

  // ---- requests of the views; each takes the view's watcher ----
  // `date` null: the current exchange day.
  void RequestPage(const std::string& group, int32_t languageFlag, int32_t word, std::unique_ptr<CWatcher> watcher,
                   const CTimeKey* date);
  void RequestStory(const CNewsRecord& record, std::unique_ptr<CWatcher> watcher);
  void RequestSearch(const std::string& text, char target, char logic, char letter, std::unique_ptr<CWatcher> watcher,
                     const void* owner, int32_t fromTime, int32_t toTime, int16_t limit);
  // A closing view withdraws its queued page request, search and stories.
  void RemoveWatcher(const CWatcher& probe);

  // ---- replies from the link ----
  virtual void OnPageReply(std::unique_ptr<CNewsList> list, char last, uint16_t id);
  virtual void OnStoryReply(const std::string& key, const std::string& text, uint16_t id);
  virtual void OnSearchReply(std::unique_ptr<CNewsList> list, char last, uint16_t id);
  virtual void OnRequestError(uint16_t id, const std::string& text);
  // The connection went away: nothing is under way any more; requests wait.
  void OnLinkDown();
  // A connection is up: what waits is sent.
  void OnLinkUp();

  // A record pushed by the server goes into its day page; returns the
  // record as the page keeps it.
  CNewsRecord* AddRecordToDayPage(std::unique_ptr<CNewsRecord> record, char letter);

  void RefreshNewsPage(const CTimeKey& date);
  void RefreshTradePages(const CTimeKey& date);
  void ClearPages();

  // Reads the day file of `day` from the program folder; false when it is
  // missing or unreadable (a bad file is left where it is).
  bool LoadDayFile(const CTimeKey& day);
  // Reads "headline.ar" from the program folder once; false when missing,
  // unreadable or of another day.
  bool LoadHeadlineFile();
  // The layout of "headline.ar". Loading throws CArchiveException on bad
  // data and leaves the pages as they were.
  void Serialize(CArchive& ar);

  // ---- look-ups ----
  const CNewsList* GetPage(const std::string& key) const;
  const std::string* GetStory(const std::string& key) const;
  size_t GetPageCount() const { return m_pages.size(); }
  size_t GetQueuedPageCount() const { return m_pageQueue.size(); }
  size_t GetQueuedStoryCount() const { return m_storyQueue.size(); }
  size_t GetQueuedSearchCount() const { return m_searches.size(); }
  bool IsPageBusy() const { return m_bPageBusy; }
  bool IsSearchBusy() const { return m_bSearchBusy; }

  // The current exchange day (date of the server time plus 8 hours) at
  // 00:00; tests replace it. The program folder likewise.
  using DayClock = std::function<CTimeKey()>;
  void SetDayClockForTesting(DayClock clock) { m_dayClock = std::move(clock); }
  CTimeKey CurrentExchangeDay() const;

  static std::string DayText(const CTimeKey& day);

 private:
  void SendNextPageRequest();
  void SendNextSearch();
  void SendStory(CNewsStoryRequest& request);
  void SendWaitingStories();
  uint16_t NextId(uint16_t first, uint16_t range);
  bool IsIdInFlight(uint16_t id) const;
  void StorePage(const std::string& key, std::unique_ptr<CNewsList> page);
  bool ReadPages(CArchive& ar, const std::string& expectedDay, bool sorted,
                 std::map<std::string, std::unique_ptr<CNewsList>>& out);
  void EndSearch();

  std::map<std::string, std::unique_ptr<CNewsList>> m_pages;
  std::map<std::string, std::string> m_stories;
  std::deque<std::unique_ptr<CNewsPageRequest>> m_pageQueue;
  std::deque<std::unique_ptr<CNewsStoryRequest>> m_storyQueue;
  std::deque<CNewsSearch> m_searches;
  uint16_t m_nCounter = 0;
  bool m_bPageBusy = false;
  bool m_bSearchBusy = false;
  bool m_bHeadlineFileRead = false;
  DayClock m_dayClock;
};

// Views that want new headlines of a page as they arrive.
class CNewsWatchManager : public CWatcherRegistry {
 public:
  // All borrowed; any may be null. The cache gets every pushed record.
  CNewsWatchManager(CHistNewsCache* cache, CQuoteItemTable* items, CWatcherList* list);
  ~CNewsWatchManager() override;
  CNewsWatchManager(const CNewsWatchManager&) = delete;
  CNewsWatchManager& operator=(const CNewsWatchManager&) = delete;

  // 0 when an equal watcher is already watching (the new one is dropped),
  // 1 otherwise. An empty key means the default page of the news language.
  int StartWatching(std::unique_ptr<CWatcher> watcher, std::string pageKey);
  // 1 when a watcher equal to the probe was removed, 0 when none was.
  int StopWatching(const CWatcher& probe);
  // A record pushed by the server: into the cache's day page, then to the
  // views watching its page.
  virtual void NotifyNewRecord(std::unique_ptr<CNewsRecord> record);

  // The default page key for the current news language.
  static std::string DefaultPageKey();
  size_t GetWatcherCount() const { return m_watchers.size(); }
  size_t GetWatchersOf(const std::string& key) const;

 private:
  void Notify(const std::string& key, const CNewsRecord& record, bool (*wants)(const CNewsRecord&, int32_t));
  bool IsWatching(const CWatcher* w) const;

  CHistNewsCache* m_pCache;
  int32_t m_nItemClientId = 0;
  int32_t m_nListClientId = 0;
  std::vector<std::unique_ptr<CWatcher>> m_watchers;
  // Watchers that stopped while being told; deleted once the telling ends.
  std::vector<std::unique_ptr<CWatcher>> m_stopped;
  int m_nNotifyDepth = 0;
  std::map<std::string, std::vector<CWatcher*>> m_pageWatchers;
};

// The cache (kept between connections) and the manager of the current
// connection, or null. The pointers are borrowed: the owner of the object
// (the link's run-time object for the cache, its data services for the
// manager, or a test) registers it and clears it before the object goes.
CHistNewsCache* GetHistNewsCache();
void SetHistNewsCache(CHistNewsCache* cache);
CNewsWatchManager* GetNewsWatchManager();
void SetNewsWatchManager(CNewsWatchManager* manager);
