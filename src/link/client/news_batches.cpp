/*
 * Gathers news records into one list per message class and request id, and gives a finished list
 * to the caller's function. Add fills a list and Close ends a reply that brings no further record.
 * When a new list would exceed the limit, EvictOldest first sends out the one opened longest ago.
 * A list leaves the map before the function is called.
 */
#include "link/client/news_batches.h"

void CPendingNewsBatches::Add(uint8_t messageClass, uint16_t requestId, std::unique_ptr<CNewsRecord> record, char last,
                              const HandOver& handOver) {
  const uint32_t key = Key(messageClass, requestId);
  auto it = m_batches.find(key);
  if (it == m_batches.end()) {
    if (m_batches.size() >= kMaxOpenBatches) EvictOldest(handOver);
    Entry e;
    e.list = std::make_unique<CNewsList>();
    e.serial = m_nextSerial++;
    it = m_batches.emplace(key, std::move(e)).first;
  }
  it->second.list->AddTail(std::move(record));
  // Tested after the append, so the 20th record leaves with its batch. A reply of 45 records goes
  // out as 20, 20 and 5.
  if (it->second.list->GetCount() >= kBatchRecords || last == 'Y') {
    std::unique_ptr<CNewsList> batch = std::move(it->second.list);
    m_batches.erase(it);
    if (handOver) handOver(messageClass, requestId, std::move(batch), last);
  }
}

void CPendingNewsBatches::Close(uint8_t messageClass, uint16_t requestId, char last, const HandOver& handOver) {
  std::unique_ptr<CNewsList> batch;
  auto it = m_batches.find(Key(messageClass, requestId));
  if (it != m_batches.end()) {
    batch = std::move(it->second.list);
    m_batches.erase(it);
  } else {
    // After exactly 20 records no batch is open, so the end of the reply travels with an empty
    // list.
    batch = std::make_unique<CNewsList>();
  }
  if (handOver) handOver(messageClass, requestId, std::move(batch), last);
}

int32_t CPendingNewsBatches::GetPendingCount(uint8_t messageClass, uint16_t requestId) const {
  auto it = m_batches.find(Key(messageClass, requestId));
  return it == m_batches.end() ? 0 : it->second.list->GetCount();
}

void CPendingNewsBatches::EvictOldest(const HandOver& handOver) {
  auto oldest = m_batches.begin();
  // The map is sorted by key, not by age, so the lowest serial has to be searched for.
  for (auto it = m_batches.begin(); it != m_batches.end(); ++it)
    if (it->second.serial < oldest->second.serial) oldest = it;
  if (oldest == m_batches.end()) return;
  const uint8_t cls = static_cast<uint8_t>(oldest->first >> 16);
  const auto id = static_cast<uint16_t>(oldest->first & 0xFFFF);
  std::unique_ptr<CNewsList> batch = std::move(oldest->second.list);
  m_batches.erase(oldest);
  if (handOver) handOver(cls, id, std::move(batch), 'N');
}
