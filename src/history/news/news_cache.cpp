#include "history/news/news_cache.h"

namespace {
CHistNewsCache* g_pHistNewsCache = nullptr;
CNewsWatchManager* g_pNewsWatchManager = nullptr;
}  // namespace

CHistNewsCache* GetHistNewsCache() { return g_pHistNewsCache; }
void SetHistNewsCache(CHistNewsCache* cache) { g_pHistNewsCache = cache; }
CNewsWatchManager* GetNewsWatchManager() { return g_pNewsWatchManager; }
void SetNewsWatchManager(CNewsWatchManager* manager) { g_pNewsWatchManager = manager; }

void CHistNewsCache::OnHeadlineBatch(std::unique_ptr<CNewsList>, char) {}

void CHistNewsCache::OnSearchBatch(const CNewsList&, char) {}

void CHistNewsCache::OnNewsText(const std::string&, const std::string&, uint16_t) {}

CNewsWatchManager::CNewsWatchManager(CHistNewsCache*, CQuoteItemTable*, CWatcherList*) {}

void CNewsWatchManager::NotifyNewRecord(std::unique_ptr<CNewsRecord>, uint16_t) {}
