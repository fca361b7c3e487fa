// What the intraday detail sheet shows beside a chart, monitor or full page:
// the transactions of one symbol with their summary line, the volume at each
// traded price split by side, the bid/ask queue, the texts its copy command
// puts on the clipboard, and the rules of its date, day and block controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/core/timekey.h"
#include "pages/intraday/intraday_page.h"
#include "pages/intraday/intraday_store.h"

class CTickList;
class CTickRecord;

// The sheet's trade filter of one page, as its owner keeps it: while enabled
// only trades of at least the minimum volume; cleared asks for every trade
// again once.
struct CTradeFilter {
  int32_t enabled = 0;
  int32_t minimum = 0;
  int32_t cleared = 0;
};

// The decimals of a price text: the characters after its first '.'.
int PriceTextDecimals(const std::string& text);
// A trimmed price text padded on the right to `decimals` decimals ("12.5"
// to "12.500", "13" to "13.000"); a text with as many or more stays.
std::string PadPriceText(const std::string& text, int decimals);

// The transactions of the sheet's first page, newest first, counted by side
// into the summary line. Price texts share one number of decimals, which
// only grows.
class CIntraDetailList {
 public:
  // Right-trimmed; shown at the head of the summary line.
  void SetItemCode(const std::string& code);
  const std::string& GetItemCode() const { return m_code; }
  // Every entry and count goes; the common decimals stay.
  void Clear();
  // A list (oldest first) merged into the entries, which stay newest first;
  // false for an empty list.
  bool LoadNewestFirst(const CTickList& list);
  // One transaction at the front or at the back, counted.
  void AddTick(const CTickRecord& tick, bool atFront);
  // Pads every price text to the common decimals when they grew.
  void Realign();
  // Stable sort by 0 time, 1 volume, 2 price, 3 type; the direction toggles
  // (one flag for every intraday list of the program).
  void Sort(int column) { m_store.SortTicks(column); }
  // Latest first, as the hosts show a fresh load.
  void SortLatestFirst();
  // "No Data!" without entries, else the code and the counts, volumes and
  // shares by side and the volume-weighted average price.
  std::string SummaryText() const;
  // Header, one line per entry, two blank lines and the summary padded to 83
  // characters; empty without entries.
  std::string CopyText() const;

  const CIntraTickStore& Store() const { return m_store; }
  int Count() const { return m_store.EntryCount(); }
  int CommonDecimals() const { return m_common; }

 private:
  // Raises the common decimals by the tick's price text.
  void NoteDecimals(const CTickRecord& tick);

  CIntraTickStore m_store;
  std::string m_code;
  int m_common = 0;
  bool m_realign = false;
};

// One traded price of the distribution with its volumes by side.
struct CVolDistRow {
  std::string priceText;
  double volumeB = 0;
  double volumeA = 0;
  double volumeX = 0;
  double Total() const { return volumeB + volumeA + volumeX; }
};

// The sheet's second page: one row per traded price, highest first.
class CIntraVolDist {
 public:
  // The rows go and the source is forgotten; the largest total and the
  // common decimals stay.
  void Clear();
  // A new source empties the rows; the page builds from it when shown.
  void SetTickSource(const CTickList* ticks);
  const CTickList* GetTickSource() const { return m_source; }
  bool IsBuilt() const { return m_built; }
  // Rows from every counted tick of the list, oldest first. The same list
  // again adds its ticks again (the hosts build once per list).
  void BuildFromTicks(const CTickList& ticks);
  // One live tick (its price padded to the common decimals).
  void AddTick(const CTickRecord& tick);
  // The tick when the list is the source; then the price texts aligned.
  void OnNewTick(const CTickList& ticks, const CTickRecord& tick);
  void AlignPriceDecimals();

  const std::vector<CVolDistRow>& Rows() const { return m_rows; }
  double LargestTotal() const { return m_largest; }
  // 0 price, 1 total, 2 B, 3 A, 4 X.
  std::string CellText(int row, int column) const;
  // "Price Volume Ask Volume Bid Volume X Volume" and one 60-character line
  // per row; empty without rows.
  std::string CopyText() const;
  // "%.0f ", "%.2fK " from 10000, "%.2fM " from 1000000.
  static std::string FormatVolume(double volume);

 private:
  void Add(const CTickRecord& tick, bool pad);

  std::vector<CVolDistRow> m_rows;
  const CTickList* m_source = nullptr;
  double m_largest = 0;
  int m_common = 0;
  bool m_realign = false;
  bool m_built = false;
};

// The bar axis of the distribution: the largest total rounded up (a
// multiple of 4 below 10000, whole thousands, whole millions) and the
// labels of its quarters.
double RoundBarScale(double scale);
std::string BarScaleLabel(double rounded);
std::string BarQuarterLabel(double value);

// The queue page's copy: header, the five rows (B.Qty, Buy, Sell, Sell.Qty),
// two blank lines and 15 blanks.
std::string BuildQueueCopyText(const CIntraQueue& queue);

// The date, day-count and block controls of the sheet.
class CIntraSheetRules {
 public:
  static constexpr int kMaxSpin = 20;

  // Spin range 1..n (below 1 taken as 1), position and day count 1.
  void SetDayRange(int maxDays);
  // Date and pending end both `day`; the request button off.
  void SetDate(const CTimeKey& day);
  // A day picked: the pending end is that day at 23:59:00.
  void OnDatePicked(int year, int month, int day);
  // The spin moved (kept within its range).
  void OnSpinChanged(int position);
  // Request: true when the owner is to reload with the pending end (which
  // became the date, the spin position the day count).
  bool OnRequest();
  // 1 in today mode, else the spin position.
  int GetDayCount() const { return m_today ? 1 : m_spin; }
  void SetTodayMode(bool today) { m_today = today; }
  bool IsTodayMode() const { return m_today; }

  bool IsRequestEnabled() const { return m_requestEnabled; }
  const CTimeKey& GetDate() const { return m_date; }
  const CTimeKey& GetPendingEnd() const { return m_pending; }
  int GetSpinPosition() const { return m_spin; }
  int GetSpinMax() const { return m_spinMax; }
  int GetDayCountTaken() const { return m_dayCount; }

  // The block button: checked with the dialog's text, or unchecked.
  static CTradeFilter BlockFilter(bool checked, const std::string& text);

 private:
  CTimeKey m_date;
  CTimeKey m_pending;
  int m_dayCount = 1;
  int m_spin = 1;
  int m_spinMax = kMaxSpin;
  bool m_today = false;
  bool m_requestEnabled = false;
};
