/*
 * Queues the views' requests for news pages, stories and searches, matches the server's replies to
 * them by id, keeps pages and stories in memory and hands results to the waiting watchers. Pages
 * and searches take turns on one slot, marked by m_bPageBusy and m_bSearchBusy, while stories
 * travel side by side under ids of their own. A past day is answered from memory or its day file
 * if possible; today's page is shown from memory and then topped up by the server.
 * CNewsWatchManager files pushed records in the same pages and tells the views that watch them.
 * Without a registered sender, requests wait in their queues.
 */
#include "history/news/news_cache.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <system_error>

#include "history/core/civil_days.h"
#include "history/managers/manager_common.h"
#include "history/news/news_request_sender.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "store/items/quote_item_table.h"

namespace {
// These three pointers are borrowed: the setters neither delete the old object nor take over the
// new one, so whoever registers an object must clear the pointer before destroying it.
CHistNewsCache* g_pHistNewsCache = nullptr;
CNewsWatchManager* g_pNewsWatchManager = nullptr;
CNewsRequestSender* g_pNewsRequestSender = nullptr;

// Eight hours in seconds, 28800: added to go from server time to exchange time, subtracted to go
// from an exchange midnight back to a C time value.
constexpr int64_t kExchangeOffset = 8 * 3600;
// The smallest archived record: two characters, group, time, three empty
// strings and the story flag.
constexpr size_t kMinRecordBytes = 1 + 1 + 2 + 4 + 1 + 1 + 4 + 1;

CTimeKey DayOf(const CTimeKey& k) { return CTimeKey(k.year, k.month, k.day); }

// Compares the date only, so keys with different times of day still name the same page.
bool SameDay(const CTimeKey& a, const CTimeKey& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

// 00:00 of the day at UTC+8 as a C time value.
int32_t DayStartTime(const CTimeKey& day) {
  // For 2 January 1970 the day count is 1, giving 86400 - 28800 = 57600, which is 16:00 UTC on 1
  // January and midnight at UTC+8.
  const int64_t days = civil::DaysFromCivil(day.year, day.month, day.day);
  return static_cast<int32_t>(days * 86400 - kExchangeOffset);
}

// Reads leading digits only: "015" gives 15, and an empty text or one starting with a blank gives
// 0. Stopping at 999 also keeps n from overflowing on a long run of digits.
int32_t ParseGroup(const std::string& text) {
  int32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 999) return 999;
  }
  return n;
}

// Records carry no unique number here, so time and headline together decide whether the server has
// sent the same item again.
bool SameItem(const CNewsRecord& a, const CNewsRecord& b) {
  return a.m_nTime == b.m_nTime && a.m_strHeadline == b.m_strHeadline;
}

// Watchers may throw; a failing view must not stop the news road.
template <typename F>
void CallWatcher(CWatcher* w, F&& f) {
  // A null watcher is normal: it belongs to a request withdrawn after it was sent, whose reply is
  // still processed.
  if (!w) return;
  try {
    f(*w);
  } catch (...) {
  }
}

// Six digits with leading zeros, such as "004217"; the generator is seeded once and then runs on,
// so calls within the same second do not restart it.
std::string RandomSuffix() {
  static std::mt19937 gen(static_cast<uint32_t>(std::time(nullptr)));
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06u", static_cast<unsigned>(gen() % 1000000u));
  return buf;
}

void RemoveProgramFile(const std::string& name) {
  if (auto path = ProgramFile(name)) {
    // The error_code overload keeps a missing or locked file from throwing; failing to remove it
    // is ignored.
    std::error_code ec;
    std::filesystem::remove(*path, ec);
  }
}

}  // namespace

CHistNewsCache* GetHistNewsCache() { return g_pHistNewsCache; }
void SetHistNewsCache(CHistNewsCache* cache) { g_pHistNewsCache = cache; }
CNewsWatchManager* GetNewsWatchManager() { return g_pNewsWatchManager; }
void SetNewsWatchManager(CNewsWatchManager* manager) { g_pNewsWatchManager = manager; }
CNewsRequestSender* GetNewsRequestSender() { return g_pNewsRequestSender; }
void SetNewsRequestSender(CNewsRequestSender* sender) { g_pNewsRequestSender = sender; }

// ---------------------------------------------------------------- requests

std::string CNewsPageRequest::GetPageKey() const {
  // Today's page has no date in its key, so group "000" under letter C is "C000" today and
  // "C00020240305" for 5 March 2024. The cache map, the day files and the pushed records all rely
  // on this form.
  std::string key(1, GetLetter());
  key += m_strGroup;
  if (!m_bToday) key += CHistNewsCache::DayText(m_day);
  return key;
}

std::string CHistNewsCache::DayText(const CTimeKey& day) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", day.year, day.month, day.day);
  return buf;
}

CHistNewsCache::CHistNewsCache() = default;
CHistNewsCache::~CHistNewsCache() = default;

CTimeKey CHistNewsCache::CurrentExchangeDay() const {
  // A day clock, when set, replaces the server estimate altogether and is taken as exchange time
  // already, without the offset.
  if (m_dayClock) return DayOf(m_dayClock());
  int32_t ms = 0;
  CTimeKey now = EstimateServerNow(ms);
  // Server time 17:30 becomes 01:30 of the next day, so the exchange day changes at 16:00 server
  // time.
  now.AddSeconds(kExchangeOffset);
  return DayOf(now);
}

// Pages and stories are searched together because replies and errors are told apart by id alone.
bool CHistNewsCache::IsIdInFlight(uint16_t id) const {
  for (const auto& r : m_pageQueue)
    if (r->m_nId == id) return true;
  for (const auto& r : m_storyQueue)
    if (r->m_nId == id) return true;
  return false;
}

uint16_t CHistNewsCache::NextId(uint16_t first, uint16_t range) {
  // Tries each id of the range at most once, starting from a counter that pages and stories share.
  // With first 100, range 10 and counter 12 it tries 102 and leaves the counter at 3. A result of
  // 0 means that all are in flight, which is why 0 can also stand for "not sent" in the requests.
  for (uint16_t tries = 0; tries < range; ++tries) {
    const auto id = static_cast<uint16_t>(first + m_nCounter % range);
    m_nCounter = static_cast<uint16_t>((m_nCounter + 1) % range);
    if (!IsIdInFlight(id)) return id;
  }
  return 0;
}

void CHistNewsCache::RequestPage(const std::string& group, int32_t languageFlag, int32_t word,
                                 std::unique_ptr<CWatcher> watcher, const CTimeKey* date) {
  // A call without a watcher, or with one dropped as a duplicate just below, adds nothing to the
  // queue but still gives it a push when the slot is free. The duplicate check needs a date; a
  // request without one is always queued.
  const CTimeKey today = CurrentExchangeDay();
  if (watcher && date) {
    for (const auto& q : m_pageQueue) {
      if (q->m_pWatcher && q->m_pWatcher->IsEqual(*watcher) && SameDay(q->m_day, *date)) {
        watcher.reset();  // the same view already waits for this day
        break;
      }
    }
  }
  if (watcher) {
    auto r = std::make_unique<CNewsPageRequest>();
    r->m_pWatcher = std::move(watcher);
    r->m_strGroup = group;
    r->m_nLanguage = languageFlag;
    r->m_nWord = word;
    r->m_day = today;
    if (date && !SameDay(*date, today)) {
      r->m_bToday = false;
      if (DayOf(*date) < today) r->m_day = DayOf(*date);
    }
    // Must be read before the push: a queue that already had entries is being served from its
    // front, and this request gets its turn later.
    const bool others = !m_pageQueue.empty();
    m_pageQueue.push_back(std::move(r));
    if (others) return;  // served in order
  }
  if (!m_bPageBusy && !m_bSearchBusy) SendNextPageRequest();
}

void CHistNewsCache::SendNextPageRequest() {
  CNewsRequestSender* sender = GetNewsRequestSender();
  if (!sender) return;
  // Works through the queue until one request has gone to the server or nothing is left. Withdrawn
  // requests and past days that are already at hand are settled on the spot, so one call may
  // finish several entries. Callers see to it that the slot is free.
  while (true) {
    if (m_pageQueue.empty()) {
      // The page queue is drained first and then gives the slot to waiting searches;
      // SendNextSearch hands it back the same way, and only to a queue that is not empty, so the
      // two do not call each other endlessly.
      if (!m_searches.empty()) SendNextSearch();
      return;
    }
    CNewsPageRequest& s = *m_pageQueue.front();
    if (!s.m_pWatcher) {  // withdrawn before it was sent
      m_pageQueue.pop_front();
      continue;
    }
    const std::string key = s.GetPageKey();
    if (!s.m_bToday) {
      // The file is read only when memory has no such page. It holds the pages of group 000 alone,
      // so for other groups the lookup below still fails and the server is asked.
      if (m_pages.find(key) == m_pages.end()) LoadDayFile(s.m_day);
      auto it = m_pages.find(key);
      if (it != m_pages.end()) {
        // A past day does not change: what is kept is the whole page.
        CallWatcher(s.m_pWatcher.get(), [&](CWatcher& w) { w.OnRecordList(it->second.get(), "FINISH"); });
        m_pageQueue.pop_front();
        continue;
      }
    } else if (!m_bHeadlineFileRead) {
      // Has to come before the lookup of today's page, so that headlines saved earlier today are
      // shown and only newer ones are fetched.
      LoadHeadlineFile();
    }
    int32_t start = 0;
    bool haveStart = false;
    if (s.m_bToday) {
      auto it = m_pages.find(key);
      if (it != m_pages.end()) {
        const CNewsList& page = *it->second;
        // Sent as a batch, not as finished, because the server's answer follows and ends the
        // request.
        CallWatcher(s.m_pWatcher.get(), [&](CWatcher& w) { w.OnRecordList(&page, "BATCH"); });
        const int32_t n = page.GetCount();
        if (n > 0) {
          // From the second newest on: the server repeats what may have
          // been published within the same second.
          start = page.GetAt(n >= 2 ? n - 2 : n - 1)->m_nTime;
          haveStart = true;
        }
      }
    }
    // With nothing kept, or an empty page, the whole day is fetched from its midnight.
    if (!haveStart) start = DayStartTime(s.m_day);
    const uint16_t id = NextId(kFirstPageId, kPageIds);
    if (id == 0) return;  // every id awaits a reply; the next reply sends this
    s.m_nId = id;
    // Stays set over all batches of the reply and is released by the last one, an error or a lost
    // link; meanwhile new pages and searches only queue up.
    m_bPageBusy = true;
    if (sender->SendRQRR(id, ParseGroup(s.m_strGroup), s.GetLetter(), start) == 0) {
      // Refused by the link: it stays queued for the next turn.
      s.m_nId = 0;
      m_bPageBusy = false;
    }
    return;
  }
}

void CHistNewsCache::OnPageReply(std::unique_ptr<CNewsList> list, char last, uint16_t id) {
  // A missing list counts as an empty one, so a last reply without records still finishes the
  // request.
  if (!list) list = std::make_unique<CNewsList>();
  if (m_pageQueue.empty() || m_pageQueue.front()->m_nId == 0 || m_pageQueue.front()->m_nId != id)
    return;  // not the reply of the page request under way: dropped
  CNewsPageRequest& s = *m_pageQueue.front();
  const std::string key = s.GetPageKey();
  list->m_nLanguage = s.m_nLanguage;
  // The page may exist from an earlier batch, a file or pushed records; all of these are merged
  // the same way.
  auto it = m_pages.find(key);
  if (it != m_pages.end()) {
    CNewsList& page = *it->second;
    // Records the page already holds come again when the request started
    // at its second newest; each is kept once.
    auto fresh = std::make_unique<CNewsList>();
    fresh->m_nLanguage = list->m_nLanguage;
    for (auto& r : list->TakeAll()) {
      bool known = false;
      // Scans from the newest end and stops at the first older record, since the page is sorted by
      // time. For a record at 200 in a page of 100, 200, 300, it looks at 300 and 200 and never
      // reaches 100.
      for (int32_t i = page.GetCount() - 1; i >= 0; --i) {
        const CNewsRecord* p = page.GetAt(i);
        if (p->m_nTime < r->m_nTime) break;
        if (SameItem(*p, *r)) {
          known = true;
          break;
        }
      }
      if (!known) fresh->AddTail(std::move(r));
    }
    // The watcher is told before the merge because TakeAll below moves the records out of fresh.
    // It gets only the new ones, having been shown the kept page when the request was sent.
    CallWatcher(s.m_pWatcher.get(),
                [&](CWatcher& w) { w.OnRecordList(fresh.get(), last == 'Y' ? "FINISH" : "BATCH"); });
    // Runs even when the watcher has withdrawn, so the reply still fills the cache for the next
    // view.
    page.InsertSortedAll(fresh->TakeAll());
  } else {
    CNewsList* stored = list.get();
    // The raw pointer was taken first, as list is empty after the move; the page owns the records
    // while the watcher reads them.
    m_pages[key] = std::move(list);
    CallWatcher(s.m_pWatcher.get(), [&](CWatcher& w) { w.OnRecordList(stored, last == 'Y' ? "FINISH" : "BATCH"); });
  }
  if (last == 'Y') {
    // Cleared only after the watcher was told: a page it requests from inside the call finds the
    // slot busy and waits its turn in the queue.
    m_bPageBusy = false;
    // The watcher may have withdrawn its request meanwhile; the front is
    // still the one that was under way.
    if (!m_pageQueue.empty() && m_pageQueue.front()->m_nId == id) m_pageQueue.pop_front();
    SendNextPageRequest();
  }
}

// ---------------------------------------------------------------- stories

void CHistNewsCache::RequestStory(const CNewsRecord& record, std::unique_ptr<CWatcher> watcher) {
  const std::string key = record.GetKey();
  // A story already held is answered within this call, so the watcher must be ready to receive
  // text before RequestStory returns.
  auto it = m_stories.find(key);
  if (it != m_stories.end()) {
    CallWatcher(watcher.get(), [&](CWatcher& w) { w.OnNewsText(key, it->second); });
    return;
  }
  // The request copies what it needs from the record, which may be gone by the time a delayed send
  // takes place.
  auto r = std::make_unique<CNewsStoryRequest>();
  r->m_pWatcher = std::move(watcher);
  r->m_strKey = key;
  r->m_cLanguage = record.m_cLanguage;
  r->m_nTime = record.m_nTime;
  r->m_nGroup = record.m_nGroup;
  r->m_strSource = record.GetSourceText();
  m_storyQueue.push_back(std::move(r));
  // Stories do not wait for the page and search slot; if this send fails, the entry stays queued
  // with id 0.
  SendStory(*m_storyQueue.back());
}

void CHistNewsCache::SendStory(CNewsStoryRequest& request) {
  CNewsRequestSender* sender = GetNewsRequestSender();
  // A nonzero id means the request is already out, so calling this again does not send it twice.
  if (!sender || request.m_nId != 0) return;
  const uint16_t id = NextId(kFirstStoryId, kStoryIds);
  if (id == 0) return;  // waits for a free id
  // The id is set before the send and taken back if the link refuses, which leaves the request for
  // the next call of SendWaitingStories.
  request.m_nId = id;
  if (sender->SendRQRM(id, request.m_cLanguage, request.m_nTime, request.m_nGroup, request.m_strSource) == 0)
    request.m_nId = 0;
}

// Runs after each story reply or error, when an id has just become free, and when the link comes
// up.
void CHistNewsCache::SendWaitingStories() {
  for (auto& r : m_storyQueue)
    if (r->m_nId == 0) SendStory(*r);
}

void CHistNewsCache::OnStoryReply(const std::string& key, const std::string& text, uint16_t id) {
  auto it = std::find_if(m_storyQueue.begin(), m_storyQueue.end(), [&](const auto& r) { return r->m_nId == id; });
  if (id == 0 || it == m_storyQueue.end()) return;  // nobody asked: dropped
  // The request leaves the queue before its watcher is called, so a watcher that asks for or
  // withdraws stories meanwhile does not disturb the one being answered.
  std::unique_ptr<CNewsStoryRequest> r = std::move(*it);
  m_storyQueue.erase(it);
  // Kept under the key that came with the reply, and kept even if the view has gone; RequestStory
  // finds it there from then on.
  m_stories[key] = text;
  CallWatcher(r->m_pWatcher.get(), [&](CWatcher& w) { w.OnNewsText(key, text); });
  SendWaitingStories();
}

// ---------------------------------------------------------------- searches

void CHistNewsCache::RequestSearch(const std::string& text, char target, char logic, char letter,
                                   std::unique_ptr<CWatcher> watcher, const void* owner, int32_t fromTime,
                                   int32_t toTime, int16_t limit) {
  // A newer search of the same view replaces one that has not gone out.
  std::erase_if(m_searches, [&](const CNewsSearch& s) { return !s.m_bSent && s.m_pOwner == owner; });
  CNewsSearch s;
  s.m_strText = text;
  s.m_cTarget = target;
  s.m_cLogic = logic;
  s.m_cLanguage = letter;
  s.m_pWatcher = std::move(watcher);
  s.m_pOwner = owner;
  s.m_nFrom = fromTime;
  s.m_nTo = toTime;
  s.m_nLimit = limit;
  m_searches.push_back(std::move(s));
  // While a page or another search is under way the new one only queues; the end of that one sends
  // it.
  if (!m_bPageBusy && !m_bSearchBusy) SendNextSearch();
}

void CHistNewsCache::SendNextSearch() {
  CNewsRequestSender* sender = GetNewsRequestSender();
  if (!sender) return;
  while (!m_searches.empty() && !m_searches.front().m_pWatcher && !m_searches.front().m_bSent) m_searches.pop_front();
  if (m_searches.empty()) {
    if (!m_pageQueue.empty()) SendNextPageRequest();
    return;
  }
  CNewsSearch& s = m_searches.front();
  // The front stays in the queue until its last reply, since OnSearchReply finds the watcher
  // there.
  if (s.m_bSent) return;  // its reply is still under way
  m_bSearchBusy = true;
  // If the link refuses, m_bSent stays false and the slot is freed, so the search remains at the
  // front for a later attempt.
  s.m_bSent =
      sender->SendRQRE(0, s.m_nFrom, s.m_nTo, s.m_cLanguage, s.m_nLimit, s.m_cLogic, s.m_cTarget, s.m_strText) != 0;
  if (!s.m_bSent) m_bSearchBusy = false;
}

void CHistNewsCache::EndSearch() {
  m_bSearchBusy = false;
  // Removes the search that was under way; the next search goes out, or, with none left, the
  // waiting pages get the slot.
  if (!m_searches.empty()) m_searches.pop_front();
  SendNextSearch();
}

void CHistNewsCache::OnSearchReply(std::unique_ptr<CNewsList> list, char last, uint16_t id) {
  // Searches go out with tag 0 and one at a time: a reply belongs to the
  // search under way, or to nobody.
  if (id != 0 || m_searches.empty() || !m_searches.front().m_bSent) return;
  // May be null when the view withdrew; the batches are then dropped, but the last one must still
  // end the search to free the slot. Results go straight to the watcher and are not kept in the
  // cache.
  CWatcher* w = m_searches.front().m_pWatcher.get();
  CallWatcher(w, [&](CWatcher& x) { x.OnRecordList(list.get(), last == 'Y' ? "SN_FINISH" : "SN_BATCH"); });
  if (last == 'Y') EndSearch();
}

// ---------------------------------------------------------------- errors, link

void CHistNewsCache::OnRequestError(uint16_t id, const std::string& text) {
  // Errors are matched in the order page, story, search. Id 0 is the tag of searches, so it is
  // kept out of the first two, where it would also match requests that were never sent.
  if (id != 0 && !m_pageQueue.empty() && m_pageQueue.front()->m_nId == id) {
    std::unique_ptr<CNewsPageRequest> s = std::move(m_pageQueue.front());
    m_pageQueue.pop_front();
    m_bPageBusy = false;
    // The view gets a null list with the error text in place of "FINISH", so watchers must test
    // the list before reading it.
    CallWatcher(s->m_pWatcher.get(), [&](CWatcher& w) { w.OnRecordList(nullptr, text); });
    SendNextPageRequest();
    return;
  }
  auto story =
      std::find_if(m_storyQueue.begin(), m_storyQueue.end(), [&](const auto& r) { return id != 0 && r->m_nId == id; });
  if (story != m_storyQueue.end()) {
    m_storyQueue.erase(story);  // the view hears nothing, as for a lost story
    SendWaitingStories();
    return;
  }
  if (id == 0 && !m_searches.empty() && m_searches.front().m_bSent) {
    CWatcher* w = m_searches.front().m_pWatcher.get();
    // The prefix marks the text as belonging to a search, like "SN_FINISH" and "SN_BATCH" in the
    // normal replies.
    CallWatcher(w, [&](CWatcher& x) { x.OnRecordList(nullptr, "SN_" + text); });
    EndSearch();
  }
}

void CHistNewsCache::OnLinkDown() {
  // Replies of the old connection never come: whatever was under way is
  // sent again on the next connection, and withdrawn requests go now.
  m_bPageBusy = false;
  m_bSearchBusy = false;
  std::erase_if(m_pageQueue, [](const auto& r) { return !r->m_pWatcher; });
  // The entries keep their place in the queue; with the id at 0, a late reply under the old id no
  // longer matches them.
  for (auto& r : m_pageQueue) r->m_nId = 0;
  std::erase_if(m_storyQueue, [](const auto& r) { return !r->m_pWatcher; });
  for (auto& r : m_storyQueue) r->m_nId = 0;
  std::erase_if(m_searches, [](const CNewsSearch& s) { return !s.m_pWatcher; });
  for (auto& s : m_searches) s.m_bSent = false;
}

void CHistNewsCache::OnLinkUp() {
  // Stories go first because they need no slot. The page queue follows and passes on to the
  // searches when it is empty.
  SendWaitingStories();
  if (!m_bPageBusy && !m_bSearchBusy) SendNextPageRequest();
}

void CHistNewsCache::RemoveWatcher(const CWatcher& probe) {
  // One call withdraws a single page request or, if none matches, a single search, but every
  // matching story. A request already sent keeps its entry without a watcher, because its reply
  // must still find it and release the slot or id.
  auto page = std::find_if(m_pageQueue.begin(), m_pageQueue.end(),
                           [&](const auto& r) { return r->m_pWatcher && r->m_pWatcher->Matches(probe); });
  if (page != m_pageQueue.end()) {
    if ((*page)->m_nId != 0)
      (*page)->m_pWatcher.reset();  // its reply still comes; it fills the cache only
    else
      m_pageQueue.erase(page);
  } else {
    auto search = std::find_if(m_searches.begin(), m_searches.end(),
                               [&](const CNewsSearch& s) { return s.m_pWatcher && s.m_pWatcher->Matches(probe); });
    if (search != m_searches.end()) {
      if (search->m_bSent)
        search->m_pWatcher.reset();  // its reply still comes and is dropped
      else
        m_searches.erase(search);
    }
  }
  // Stories of the closing view are answered to nobody.
  for (auto it = m_storyQueue.begin(); it != m_storyQueue.end();) {
    if ((*it)->m_pWatcher && (*it)->m_pWatcher->Matches(probe)) {
      if ((*it)->m_nId != 0) {
        (*it)->m_pWatcher.reset();
      } else {
        it = m_storyQueue.erase(it);
        continue;
      }
    }
    ++it;
  }
}

// ---------------------------------------------------------------- pages

void CHistNewsCache::StorePage(const std::string& key, std::unique_ptr<CNewsList> page) {
  // Replaces a page already kept under the key and deletes the old list, so pointers from GetPage
  // to it end here.
  m_pages[key] = std::move(page);
}

CNewsRecord* CHistNewsCache::AddRecordToDayPage(std::unique_ptr<CNewsRecord> record, char letter) {
  if (!record) return nullptr;
  char head[8];
  if (record->m_nGroup == CNewsRecord::kTradeGroup)
    std::snprintf(head, sizeof head, "%c%03d", letter, static_cast<int>(record->m_nGroup));
  else
    std::snprintf(head, sizeof head, "%c000", letter);
  // Only the trade group has pages of its own; a record of group 7 with letter C goes into "C000".
  std::string key = head;
  // Today's page is kept without its date, as the page requests name it.
  const CTimeKey day = record->GetDay();
  if (!SameDay(day, CurrentExchangeDay())) key += DayText(day);
  // Taken before the record is moved into the page, which then owns it; the caller gets a borrowed
  // pointer.
  CNewsRecord* kept = record.get();
  auto it = m_pages.find(key);
  if (it != m_pages.end()) {
    it->second->InsertSorted(std::move(record));
  } else {
    auto page = std::make_unique<CNewsList>();
    page->AddTail(std::move(record));
    m_pages[key] = std::move(page);
  }
  return kept;
}

void CHistNewsCache::RefreshNewsPage(const CTimeKey& date) {
  std::string key = CurrentNewsLanguage() > 1 ? "C000" : "E000";
  if (!SameDay(date, CurrentExchangeDay())) {
    key += DayText(date);
    // Without this, the next request for the day would be answered from the file again instead of
    // by the server.
    RemoveProgramFile(DayText(date) + ".ar");
  }
  RemoveProgramFile("headline.ar");
  auto it = m_pages.find(key);
  if (it == m_pages.end()) return;
  // Moved aside rather than deleted: the next request for the day fetches
  // it again.
  std::unique_ptr<CNewsList> page = std::move(it->second);
  m_pages.erase(it);
  // The new key, such as "C000" followed by six digits, is not one that page requests ask for,
  // while the list itself lives on, so pointers to it stay valid until ClearPages.
  m_pages[key + RandomSuffix()] = std::move(page);
}

void CHistNewsCache::RefreshTradePages(const CTimeKey& date) {
  // Covers the given day and the one before: for 5 March, when that is today, it moves "E015" and
  // then the dated page of 4 March. The files need no removal, as they hold only the pages of
  // group 000.
  CTimeKey day = DayOf(date);
  for (int i = 0; i < 2; ++i) {
    std::string key = "E015";
    if (!SameDay(day, CurrentExchangeDay())) key += DayText(day);
    auto it = m_pages.find(key);
    if (it != m_pages.end()) {
      std::unique_ptr<CNewsList> page = std::move(it->second);
      m_pages.erase(it);
      m_pages[key + RandomSuffix()] = std::move(page);
    }
    day.SubtractDays(1);
  }
}

void CHistNewsCache::ClearPages() { m_pages.clear(); }

// The pointer is borrowed and ends when the page is replaced or the pages are cleared.
const CNewsList* CHistNewsCache::GetPage(const std::string& key) const {
  auto it = m_pages.find(key);
  return it == m_pages.end() ? nullptr : it->second.get();
}

const std::string* CHistNewsCache::GetStory(const std::string& key) const {
  auto it = m_stories.find(key);
  return it == m_stories.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- files

// Two pages, Chinese then English: key, present flag, count, records.
// `expectedDay` empty: the keys are "C000" and "E000" as they stand.
bool CHistNewsCache::ReadPages(CArchive& ar, const std::string& expectedDay, bool sorted,
                               std::map<std::string, std::unique_ptr<CNewsList>>& out) {
  static const char* const kKeys[2] = {"C000", "E000"};
  for (const char* base : kKeys) {
    const std::string key = ar.ReadString();
    // The key in the file must name the expected day, so a renamed or damaged file is refused
    // before its records are read.
    if (key != std::string(base) + expectedDay) return false;
    if (ar.ReadInt() == 0) continue;
    const uint32_t count = ar.ReadDword();
    // Checked before reserve, so that a damaged count cannot ask for huge memory: with 150 bytes
    // left and at least 15 per record, more than 10 records are refused.
    if (count > ar.GetRemaining() / kMinRecordBytes) return false;
    std::vector<std::unique_ptr<CNewsRecord>> records;
    records.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      auto r = std::make_unique<CNewsRecord>();
      r->Serialize(ar);
      records.push_back(std::move(r));
    }
    auto page = std::make_unique<CNewsList>();
    // Day files keep the order of the file, while headline records are sorted in as they are read.
    if (sorted) {
      page->InsertSortedAll(std::move(records));
    } else {
      for (auto& r : records) page->AddTail(std::move(r));
    }
    // Pages go into the caller's map, not the cache, so a failure in the second page leaves the
    // cache untouched.
    out[key] = std::move(page);
  }
  return true;
}

bool CHistNewsCache::LoadDayFile(const CTimeKey& day) {
  const std::string dayText = DayText(day);
  auto path = ProgramFile(dayText + ".ar");
  if (!path) return false;
  auto bytes = ReadFileBounded(*path, kMaxFileBytes);
  if (!bytes) return false;
  std::map<std::string, std::unique_ptr<CNewsList>> pages;
  try {
    CArchive ar(std::move(*bytes));
    if (!ReadPages(ar, dayText, false, pages)) return false;
  } catch (const CArchiveException&) {
    return false;  // a bad file adds nothing
  }
  for (auto& [key, page] : pages)
    if (m_pages.find(key) == m_pages.end()) m_pages[key] = std::move(page);
  return true;
}

bool CHistNewsCache::LoadHeadlineFile() {
  // Set before anything can fail, so a missing or damaged file is tried once and not again for
  // every request.
  m_bHeadlineFileRead = true;
  auto path = ProgramFile("headline.ar");
  if (!path) return false;
  auto bytes = ReadFileBounded(*path, kMaxFileBytes);
  if (!bytes) return false;
  const size_t before = m_pages.size();
  try {
    CArchive ar(std::move(*bytes));
    Serialize(ar);
  } catch (const CArchiveException&) {
    return false;
  }
  // Also true when one of the two pages was in memory beforehand, even if the file was of another
  // day and added nothing.
  return m_pages.size() > before || GetPage("C000") || GetPage("E000");
}

void CHistNewsCache::Serialize(CArchive& ar) {
  const CTimeKey today = CurrentExchangeDay();
  if (ar.IsStoring()) {
    // The date comes first, so loading can turn away an old file before it reads any page. The
    // rest must match ReadPages field by field.
    ar.WriteInt(today.year);
    ar.WriteInt(today.month);
    ar.WriteInt(today.day);
    for (const char* key : {"C000", "E000"}) {
      ar.WriteString(key);
      const CNewsList* page = GetPage(key);
      // An absent page is written as key and 0, keeping both keys in place for the reader.
      ar.WriteInt(page ? 1 : 0);
      if (!page) continue;
      ar.WriteDword(static_cast<uint32_t>(page->GetCount()));
      for (int32_t i = 0; i < page->GetCount(); ++i) page->GetAt(i)->Serialize(ar);
    }
    return;
  }
  const int32_t y = ar.ReadInt(), m = ar.ReadInt(), d = ar.ReadInt();
  // Not an error: yesterday's headlines are simply not loaded, and the server is asked for the
  // whole day.
  if (y != today.year || m != today.month || d != today.day) return;  // another day's file
  std::map<std::string, std::unique_ptr<CNewsList>> pages;
  if (!ReadPages(ar, "", true, pages)) throw CArchiveException(CArchiveException::kGeneric, "bad headline file");
  // Pages received in this run are newer than the file.
  for (auto& [key, page] : pages)
    if (m_pages.find(key) == m_pages.end()) m_pages[key] = std::move(page);
}

// ---------------------------------------------------------------- watching

CNewsWatchManager::CNewsWatchManager(CHistNewsCache* cache, CQuoteItemTable* items, CWatcherList* list)
    : m_pCache(cache) {
  if (items) m_nItemClientId = items->NextClientId();
  if (list) m_nListClientId = list->NextClientId();
}

CNewsWatchManager::~CNewsWatchManager() = default;

std::string CNewsWatchManager::DefaultPageKey() { return CurrentNewsLanguage() >= 2 ? "C000" : "E000"; }

int CNewsWatchManager::StartWatching(std::unique_ptr<CWatcher> watcher, std::string pageKey) {
  if (!watcher) return 0;
  // Compared with the watchers of all pages, so an equal watcher is refused even when it names
  // another page.
  for (const auto& w : m_watchers)
    if (w->IsEqual(*watcher)) return 0;
  // m_watchers owns the watcher, while the lists in m_pageWatchers only point to it; both must be
  // changed together.
  CWatcher* w = watcher.get();
  m_watchers.push_back(std::move(watcher));
  if (pageKey.empty()) pageKey = DefaultPageKey();
  auto it = m_pageWatchers.find(pageKey);
  if (it != m_pageWatchers.end()) {
    // Only the first watcher of a page sends a subscription; later ones share it.
    it->second.push_back(w);
    return 1;
  }
  m_pageWatchers[pageKey].push_back(w);
  std::string sent = pageKey;
  // The new page is already in the map, so a size of 2 means that another page was being watched
  // before. "C000" on its own is sent as it stands.
  if (pageKey == "C000" && m_pageWatchers.size() >= 2) sent = " 000";  // every language
  if (CNewsRequestSender* sender = GetNewsRequestSender()) sender->SendRARN(0, 1, sent);
  return 1;
}

int CNewsWatchManager::StopWatching(const CWatcher& probe) {
  // The page lists are cleaned before the owner goes, as they hold plain pointers. Pages left
  // without watchers are dropped, so the next watcher subscribes again.
  for (auto it = m_pageWatchers.begin(); it != m_pageWatchers.end();) {
    auto& v = it->second;
    auto hit = std::find_if(v.begin(), v.end(), [&](CWatcher* w) { return w->Matches(probe); });
    if (hit != v.end()) v.erase(hit);
    if (v.empty())
      it = m_pageWatchers.erase(it);
    else
      ++it;
  }
  auto hit = std::find_if(m_watchers.begin(), m_watchers.end(), [&](const auto& w) { return w->Matches(probe); });
  if (hit == m_watchers.end()) return 0;
  // Parked here until the outermost Notify ends, which also keeps its address from being reused
  // while the copied list is walked.
  if (m_nNotifyDepth > 0) m_stopped.push_back(std::move(*hit));  // it may be the one being called
  m_watchers.erase(hit);
  return 1;
}

bool CNewsWatchManager::IsWatching(const CWatcher* w) const {
  // Compares addresses without touching the watcher, so it can be asked about one that has already
  // stopped.
  return std::any_of(m_watchers.begin(), m_watchers.end(), [&](const auto& p) { return p.get() == w; });
}

size_t CNewsWatchManager::GetWatchersOf(const std::string& key) const {
  auto it = m_pageWatchers.find(key);
  return it == m_pageWatchers.end() ? 0 : it->second.size();
}

void CNewsWatchManager::Notify(const std::string& key, const CNewsRecord& record,
                               bool (*wants)(const CNewsRecord&, int32_t)) {
  auto it = m_pageWatchers.find(key);
  if (it == m_pageWatchers.end()) return;
  const int32_t language = CurrentNewsLanguage();
  if (!wants(record, language)) return;
  // A view may stop watching while it is told: walk a copy and skip those
  // that went.
  const std::vector<CWatcher*> targets = it->second;
  // A depth and not a flag, because a watcher may cause another notification; the parked watchers
  // are deleted only when the outermost one is done.
  ++m_nNotifyDepth;
  for (CWatcher* w : targets) {
    if (!IsWatching(w)) continue;
    CallWatcher(w, [&](CWatcher& x) { x.OnNewsUpdate(&record); });
  }
  if (--m_nNotifyDepth == 0) m_stopped.clear();
}

void CNewsWatchManager::NotifyNewRecord(std::unique_ptr<CNewsRecord> record) {
  if (!record) return;
  // Records marked S share the pages and keys of letter C; the record itself keeps its mark.
  const char letter = record->m_cLanguage == 'S' ? 'C' : record->m_cLanguage;
  std::unique_ptr<CNewsRecord> held;
  const CNewsRecord* r = nullptr;
  if (m_pCache) {
    // Filed before anybody is told, so a view that reads the page during the call finds the record
    // there.
    r = m_pCache->AddRecordToDayPage(std::move(record), letter);
  } else {
    held = std::move(record);
    r = held.get();
  }
  if (!r) return;
  const CNewsRecord copy = *r;  // the page may change while views are told
  // A record can be announced twice: one of group 7 with letter C goes to the watchers of "C007"
  // and then to those of "C000". Group 0 has only the second step.
  if (copy.m_nGroup != 0) {
    char key[8];
    std::snprintf(key, sizeof key, "%c%03d", letter, static_cast<int>(copy.m_nGroup));
    Notify(key, copy, [](const CNewsRecord& x, int32_t lang) {
      return (lang > 1 && x.m_cLanguage == 'C') || (lang == 1 && x.m_cLanguage == 'E');
    });
  }
  const std::string all =
      copy.m_nGroup == CNewsRecord::kTradeGroup ? std::string(" 000") : std::string(1, letter) + "000";
  // Here a language above 1 takes records of every letter, while language 1 takes only E; with a
  // lower value nobody is told.
  Notify(all, copy, [](const CNewsRecord& x, int32_t lang) { return lang > 1 || (lang == 1 && x.m_cLanguage == 'E'); });
}
