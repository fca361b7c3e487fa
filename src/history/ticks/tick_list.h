// An ordered list of transactions, oldest first, with the merge rules the
// intraday pages use and the reader of one tick reply record.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "history/ticks/tick_record.h"

class CTickList {
 public:
  CTickList() = default;
  explicit CTickList(const std::string& symbol) : m_symbol(symbol) {}
  ~CTickList() = default;
  CTickList(const CTickList&) = delete;
  CTickList& operator=(const CTickList&) = delete;

  void SetSymbol(const std::string& symbol) { m_symbol = symbol; }
  const std::string& GetSymbol() const { return m_symbol; }
  // A second text the tick protocol does not use.
  void SetText(const std::string& text) { m_text = text; }
  const std::string& GetText() const { return m_text; }

  // Navigation through the shared position; each returns null past the end.
  CTickRecord* GetFirstTick();
  CTickRecord* GetNextTick();
  CTickRecord* GetLastTick();
  CTickRecord* GetPrevTick();
  // The tick at the index (null out of range); the position is left on it.
  CTickRecord* GetTickAt(int32_t index);
  const CTickRecord* PeekTick(int32_t index) const;

  // Take ownership.
  void AddTail(std::unique_ptr<CTickRecord> tick);
  void AddHead(std::unique_ptr<CTickRecord> tick);
  // After the tick at the index; nothing (the tick dropped) when it does not exist.
  bool InsertAfter(int32_t index, std::unique_ptr<CTickRecord> tick);
  void RemoveFirst();
  void RemoveAll();
  int32_t GetCount() const { return static_cast<int32_t>(m_ticks.size()); }

  // A copy at the tail (flag non-zero) or the head; 0 when the tick is null.
  int AddCopy(const CTickRecord* tick, int flag);
  // Copies another list (oldest first) into this one in time order: after
  // my last tick, before my first, or into the gap before the first tick
  // not earlier than the other's last. 1 when merged; 0 when the other is
  // empty or overlaps ticks of mine (it would break the time order).
  int MergeList(const CTickList& other);
  // The same for another list whose ticks run newest first; ticks at the
  // boundary time are replaced.
  int MergeListReverse(const CTickList& other);

  // One reply record "R<key> C.. V.. T. F."; appends a tick when the record
  // is well formed and carries a price above 0. 1 when a tick was added.
  int AddReplyRecord(std::string_view record);

  // Set while the last batch of a reply is being delivered.
  int IsFinalBatch() const { return m_finalBatch; }
  void SetFinalBatch(int flag) { m_finalBatch = flag; }

 private:
  // Index of the first tick whose time is not earlier than t; -1 when none.
  int32_t FindNotEarlier(std::time_t t) const;

  std::string m_symbol;
  std::string m_text;
  std::deque<std::unique_ptr<CTickRecord>> m_ticks;
  int64_t m_pos = -1;
  int m_finalBatch = 0;
};

// Reads the value of a price or volume token after its letter: hexadecimal
// digits (at most eight) and one scale character ('0'-'9' tenths powers,
// 'M' millions, 'T' thousands, anything else 1). False for a malformed token.
bool ParseTickValue(std::string_view digitsAndScale, double& value);
