#include "pages/news/news_record_source.h"

#include "history/news/news_cache.h"

int32_t CHistNewsRecordSource::DayArgument(const CTimeKey& day) {
  if (day.GetYear() <= 0) return 0;
  return day.GetYear() * 10000 + day.GetMonth() * 100 + day.GetDay();
}

bool CHistNewsRecordSource::DayFromArgument(int32_t value, CTimeKey& day) {
  if (value <= 0) return false;
  const int32_t y = value / 10000, m = value / 100 % 100, d = value % 100;
  if (y < 1970 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  day = CTimeKey(y, m, d);
  return true;
}

int CHistNewsRecordSource::RequestRecords(const std::string& pageText, int32_t languageIndex, int32_t mode,
                                          std::unique_ptr<CWatcher> watcher, int32_t day) {
  CHistNewsCache* cache = GetHistNewsCache();
  if (!cache || !watcher) return 0;
  CTimeKey key;
  const bool dated = DayFromArgument(day, key);
  cache->RequestPage(pageText, languageIndex, mode, std::move(watcher), dated ? &key : nullptr);
  return 1;
}

int CHistNewsRecordSource::CancelClient(int32_t clientId) {
  int removed = 0;
  // Page requests and live headlines travel with tags (0, 0), searches with
  // (1, 0); every request of the client goes.
  for (uint16_t tag : {uint16_t{0}, uint16_t{1}}) {
    const CCorvantiViewWatcher probe(clientId, nullptr, tag, 0);
    if (CHistNewsCache* cache = GetHistNewsCache()) {
      // Each call withdraws one page request or one search of the client
      // (one under way keeps its place until its reply ends).
      const size_t queued = cache->GetQueuedPageCount() + cache->GetQueuedSearchCount();
      for (size_t i = 0; i < queued; ++i) {
        const size_t before = cache->GetQueuedPageCount() + cache->GetQueuedSearchCount();
        cache->RemoveWatcher(probe);
        if (cache->GetQueuedPageCount() + cache->GetQueuedSearchCount() != before) ++removed;
      }
    }
    if (CNewsWatchManager* live = GetNewsWatchManager())
      while (live->StopWatching(probe) != 0) ++removed;
  }
  return removed;
}
