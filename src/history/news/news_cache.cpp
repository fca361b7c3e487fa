#include "history/news/news_cache.h"

namespace {
CHistNewsCache* g_pHistNewsCache = nullptr;
CNewsWatchManager* g_pNewsWatchManager = nullptr;
}  // namespace

CHistNewsCache* GetHistNewsCache() { return g_pHistNewsCache; }
void SetHistNewsCache(CHistNewsCache* cache) { g_pHistNewsCache = cache; }
CNewsWatchManager* GetNewsWatchManager() { return g_pNewsWatchManager; }
void SetNewsWatchManager(CNewsWatchManager* manager) { g_pNewsWatchManager = manager; }

void CHistNewsCache::OnHeadlineBatch(std::unique_ptr<CNewsList> batch, char) {
  if (!batch) return;
  m_nHeadlines += batch->GetCount();
  m_batches.push_back(std::move(batch));
  Trim();
}

void CHistNewsCache::OnSearchBatch(const CNewsList&, char) {}

void CHistNewsCache::OnNewsText(const std::string& key, const std::string& body, uint16_t) {
  auto [it, inserted] = m_texts.insert_or_assign(key, body);
  if (inserted) m_textOrder.push_back(key);
  while (m_textOrder.size() > kMaxTexts) {
    m_texts.erase(m_textOrder.front());
    m_textOrder.pop_front();
  }
}

void CHistNewsCache::OnRequestError(uint16_t, const std::string&) {}

void CHistNewsCache::OnLiveRecord(const CNewsRecord& record) {
  auto batch = std::make_unique<CNewsList>();
  batch->AddTail(std::make_unique<CNewsRecord>(record));
  OnHeadlineBatch(std::move(batch), 'N');
}

const std::string* CHistNewsCache::FindText(const std::string& key) const {
  auto it = m_texts.find(key);
  return it == m_texts.end() ? nullptr : &it->second;
}

void CHistNewsCache::Trim() {
  while (m_nHeadlines > kMaxHeadlines && m_batches.size() > 1) {
    m_nHeadlines -= m_batches.front()->GetCount();
    m_batches.pop_front();
  }
}

CNewsWatchManager::CNewsWatchManager(CHistNewsCache* cache, CQuoteItemTable* items, CWatcherList* list)
    : m_pCache(cache), m_pItems(items), m_pList(list) {}

void CNewsWatchManager::NotifyNewRecord(std::unique_ptr<CNewsRecord> record, uint16_t) {
  if (!record) return;
  ++m_nNotified;
  if (m_pCache) m_pCache->OnLiveRecord(*record);
}
