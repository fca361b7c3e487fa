// Headline and search replies arrive record by record; they are gathered in
// batches of up to 20 before the news cache gets them. Each reply (message
// class and request id) has a batch of its own, so two replies that arrive
// interleaved never end up in one batch.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "history/news/news_record.h"

class CPendingNewsBatches {
 public:
  // A batch is handed over once it holds this many records.
  static constexpr int32_t kBatchRecords = 20;
  // Replies collected at once; beyond this the oldest open batch is handed
  // over early (not as the last one), so a server that never ends its
  // replies cannot make the batches grow without bound.
  static constexpr size_t kMaxOpenBatches = 64;

  // Every batch goes with the request id of its reply, so the receiver
  // matches it to its request.
  using HandOver =
      std::function<void(uint8_t messageClass, uint16_t requestId, std::unique_ptr<CNewsList> batch, char last)>;

  CPendingNewsBatches() = default;
  CPendingNewsBatches(const CPendingNewsBatches&) = delete;
  CPendingNewsBatches& operator=(const CPendingNewsBatches&) = delete;

  // Appends the record to the batch of (class, id); the batch goes to
  // `handOver` when it is full or `last` is 'Y'.
  void Add(uint8_t messageClass, uint16_t requestId, std::unique_ptr<CNewsRecord> record, char last,
           const HandOver& handOver);
  // Ends the reply of (class, id) without a record: its batch (or an empty
  // one) goes to `handOver` with `last`.
  void Close(uint8_t messageClass, uint16_t requestId, char last, const HandOver& handOver);

  size_t GetOpenCount() const { return m_batches.size(); }
  // Records waiting in the batch of (class, id).
  int32_t GetPendingCount(uint8_t messageClass, uint16_t requestId) const;

 private:
  struct Entry {
    std::unique_ptr<CNewsList> list;
    uint64_t serial = 0;
  };
  static uint32_t Key(uint8_t messageClass, uint16_t requestId) {
    return (static_cast<uint32_t>(messageClass) << 16) | requestId;
  }
  void EvictOldest(const HandOver& handOver);

  std::map<uint32_t, Entry> m_batches;
  uint64_t m_nextSerial = 1;
};
