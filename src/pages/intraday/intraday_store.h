// What the intraday page shows of a symbol's transactions: the display
// entries behind the transaction list (newest first), the 15-minute volume
// buckets behind the volume-by-time list (newest first) and the summary
// behind the status line, with the merges that fill them, the block filter,
// the sort and the texts the owner-data lists ask for.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <string>

#include "history/ticks/tick_record.h"

class CTickList;

// One shown transaction.
struct CIntraTickEntry {
  CIntraTickEntry() = default;
  explicit CIntraTickEntry(const CTickRecord& tick);
  CIntraTickEntry(const CIntraTickEntry&) = default;
  CIntraTickEntry& operator=(const CIntraTickEntry&) = default;

  std::string timeText;  // date-time text, or the time text when that is empty
  std::string priceText;
  std::string volumeText;
  char type = ' ';
  std::time_t time = 0;
};

// One 15-minute interval holding transactions; the date and time are the
// interval's end (second always 0).
struct CIntraVolumeBucket {
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  uint32_t countA = 0, countB = 0, countX = 0;
  double volumeB = 0, volumeA = 0, volumeX = 0;

  // yyyymmdd and hhmmss of the interval end, for ordering.
  uint32_t DateKey() const { return year * 10000u + month * 100u + day; }
  uint32_t TimeKey() const { return hour * 10000u + minute * 100u + second; }
  double Total() const { return volumeB + volumeA + volumeX; }
  // Adds the record's volumes and one to each side whose volume is above 0.0001.
  void Add(const CIntraVolumeBucket& record);
};

// The bucket record of one transaction: its interval end and its volume in
// the slot of its side.
CIntraVolumeBucket MakeBucketRecord(const CTickRecord& tick);

struct CIntraSummary {
  int32_t transactions = 0;
  int32_t countA = 0;
  int32_t countB = 0;
  double volumeA = 0;
  double volumeB = 0;
  double turnover = 0;
  double volume = 0;
  std::string keyText;     // at most 10 characters
  std::string symbolText;  // at most 20 characters

  void SetTexts(const std::string& key, const std::string& symbol);
};

// Block filter of a list: {enabled, minimum volume, restore}.
struct CBlockFilter {
  int32_t enabled = 0;
  int32_t minimum = 0;
  int32_t restore = 0;
};

class CIntraTickStore {
 public:
  CIntraTickStore() = default;
  CIntraTickStore(const CIntraTickStore&) = delete;
  CIntraTickStore& operator=(const CIntraTickStore&) = delete;

  const std::deque<CIntraTickEntry>& Entries() const { return m_entries; }
  const std::deque<CIntraVolumeBucket>& Buckets() const { return m_buckets; }
  const CIntraSummary& Summary() const { return m_summary; }
  CIntraSummary& Summary() { return m_summary; }
  int EntryCount() const { return static_cast<int>(m_entries.size()); }
  int BucketCount() const { return static_cast<int>(m_buckets.size()); }

  // A list ordered oldest first merged into entries, summary and buckets.
  void MergeTicks(const CTickList& list);
  // A list ordered newest first (made from history bars); entries at the
  // seam with the list's boundary time are replaced.
  void MergeHistoryTicks(const CTickList& list);
  // One transaction at the front (1) or the back (0).
  void AddTickEntry(const CTickRecord& tick, int atFront);
  // The same, shown under another date-time text (a live trade's).
  void AddTickEntry(const CTickRecord& tick, int atFront, const std::string& shownTime);
  // Counts one transaction unless its time text ends in 'D'.
  void AddToSummary(const CTickRecord& tick);
  void AddToTimeBuckets(const CIntraVolumeBucket& record);
  // Zeroes the summary, its texts included.
  void ClearSummary() { m_summary = CIntraSummary(); }
  // Hands entries and buckets to the deferred-delete queue (they are freed
  // on its worker) and zeroes the summary.
  void Release();

  // The transaction list's block filter: keeps the entries that reach the
  // minimum (and recounts the summary from them), or with the restore flag
  // rebuilds entries and summary from `source` while the buckets stay.
  void ApplyBlockFilter(CBlockFilter& filter, const CTickList* source);

  // Every price text with fewer decimals padded on the right to `decimals`.
  void PadPriceTexts(int decimals);

  // Stable sort by column 0 time, 1 volume, 2 price, 3 type; the direction
  // flag (shared by every intraday page) toggles after each sort.
  void SortTicks(int column);
  static bool SortDescending() { return s_bSortFlag; }
  static void SetSortFlag(bool flag) { s_bSortFlag = flag; }

  // Texts of the transaction list: 0 time, 1 volume, 2 price, 3 type.
  std::string TickText(int row, int column) const;
  // The row after `start` (wrapping) whose time text equals `text`; -1.
  int FindTick(const std::string& text, int start) const;
  // Texts of the volume-by-time list and its row colour (0xRRGGBB).
  std::string BucketText(int row, int column) const;
  uint32_t BucketColor(int row) const;

  std::string BuildSummaryText() const;

 private:
  void AddEntry(const CTickRecord& tick, bool atFront);
  // Inserts the ticks of an oldest-first run at the first entry not later
  // than `newest`; nothing when every entry is later.
  template <class Each>
  void InsertRun(std::time_t newest, Each each);

  std::deque<CIntraTickEntry> m_entries;
  std::deque<CIntraVolumeBucket> m_buckets;
  CIntraSummary m_summary;
  static bool s_bSortFlag;
};

// A volume text read for sorting and filtering: with 'K' or 'M' by the
// quantity rules, else as a whole number; without sign.
double EntryVolume(const std::string& volumeText);
// The "(volume)(share%)" part of the summary line for one side.
std::string SummarySideText(double volume, double share);
// The "count(volume)(share%)" cell of the volume-by-time list.
std::string BucketSideText(uint32_t count, double volume, double share);
// A transaction whose shown time text ends in 'D': listed, never counted.
bool IsUncountedTick(const CTickRecord& tick);
