// The historical data of one symbol in one bar period: bars oldest first,
// with the symbol and its codes, the period, the requested range, the tick
// size of fractional quotations and the symbol's volume/turnover/interest
// flags. Also the history reply record and the request text of a series.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/core/timekey.h"
#include "history/series/bar_period.h"
#include "history/series/price_bar.h"

// The price fields a series keeps side by side, one contiguous column each.
enum PriceColumn : int {
  kColumnOpen,
  kColumnHigh,
  kColumnLow,
  kColumnClose,
  kColumnVolume,
  kColumnTurnover,
  kColumnInterest,
  kColumnCount
};

// The field of one bar that a column holds.
double ColumnValue(const CPriceBar& bar, PriceColumn column);

class CPriceSeries {
 public:
  // Empty, monthly, wildcard range.
  CPriceSeries() = default;
  // From a history query; the symbol flags are loaded from the symbol
  // directory when it knows the symbol.
  CPriceSeries(const std::string& symbol, const CBarPeriod& period, const CTimeKey& start, const CTimeKey& end,
               int32_t requestFlag, void* owner);
  virtual ~CPriceSeries() = default;
  CPriceSeries(const CPriceSeries&) = delete;
  CPriceSeries& operator=(const CPriceSeries&) = delete;

  // ---- attributes ----
  const std::string& GetSymbol() const { return m_symbol; }
  void SetSymbol(const std::string& symbol) { m_symbol = symbol; }
  const std::string& GetCode() const { return m_code; }
  void SetCodeText(const std::string& code) { m_code = code; }
  // Upper-cases the code, pads the display code, takes the market id from
  // the symbol directory, and keeps the code without trailing blanks.
  void SetCode(const std::string& code);
  const std::string& GetDisplayCode() const { return m_displayCode; }
  void SetDisplayCode(const std::string& code) { m_displayCode = code; }
  const CBarPeriod& GetPeriod() const { return m_period; }
  void SetPeriod(const CBarPeriod& period) { m_period = period; }
  char GetPeriodCode() const { return m_period.GetCode(); }
  std::string GetPeriodText() const { return m_period.Format(); }
  // The symbol followed by the period text: the key of managers and caches.
  std::string GetKey() const { return m_symbol + m_period.Format(); }
  const CTimeKey& GetStartKey() const { return m_startKey; }
  void SetStartKey(const CTimeKey& key) { m_startKey = key; }
  const CTimeKey& GetEndKey() const { return m_endKey; }
  void SetEndKey(const CTimeKey& key) { m_endKey = key; }
  int32_t GetRequestFlag() const { return m_requestFlag; }
  void SetRequestFlag(int32_t flag) { m_requestFlag = flag; }
  int32_t GetMarketId() const { return m_marketId; }
  void SetMarketId(int32_t id) { m_marketId = id; }
  void* GetOwner() const { return m_owner; }
  void SetOwner(void* owner) { m_owner = owner; }
  int32_t GetDecimals() const { return m_maxDecimals; }
  // Raises the max decimals to n when n is larger.
  void SetDecimals(int32_t n) {
    if (n > m_maxDecimals) m_maxDecimals = n;
  }
  // A text with '/' sets the tick size ("1/32" gives 0.03125); a text without
  // '/' changes nothing; a result below 0.0001 (or not a number) gives 0.
  void SetTickSize(const std::string& text);
  double GetTickSize() const { return m_tickSize; }
  const std::string& GetTickSizeText() const { return m_tickSizeText; }
  void SetSymbolFlags(int32_t hasVolume, int32_t hasTurnover, int32_t hasInterest) {
    m_hasVolume = hasVolume;
    m_hasTurnover = hasTurnover;
    m_hasInterest = hasInterest;
  }
  int32_t HasVolume() const { return m_hasVolume; }
  int32_t HasTurnover() const { return m_hasTurnover; }
  int32_t HasInterest() const { return m_hasInterest; }
  // Sets the flags from the feed field characters of the record whose
  // alternate code is the symbol; 0 without a directory or record.
  int LoadSymbolFlags();
  int32_t GetRemainingUnits() const { return m_remainingUnits; }
  void SetRemainingUnits(int32_t n) { m_remainingUnits = n; }
  int32_t IsPartial() const { return m_partial; }
  void SetPartial(int32_t flag) { m_partial = flag; }
  int32_t HasSeparateLiveBar() const { return m_separateLiveBar; }
  void SetSeparateLiveBar(int32_t flag) { m_separateLiveBar = flag; }
  // Symbol, market id, symbol flags, max decimals, period, codes, tick size
  // and remaining units of another series.
  void CopyAttributes(const CPriceSeries& other);

  // ---- pending requests ----
  void AddPendingRequest() { ++m_pending; }
  // Down by one; at 0 the completion time is stamped.
  void ReleasePendingRequest();
  bool HasPendingRequest() const { return m_pending != 0; }
  int32_t GetPendingCount() const { return m_pending; }
  std::time_t GetCompletionTime() const { return m_completionTime; }

  // ---- bars ----
  int32_t GetBarCount() const { return static_cast<int32_t>(m_bars.size()); }
  // Navigation through the shared cursor; each returns null at the end.
  CPriceBar* GetFirstBar();
  CPriceBar* GetNextBar();
  CPriceBar* GetLastBar();
  CPriceBar* GetPrevBar();
  bool SeekBar(int32_t n);
  CPriceBar* GetBarAt(int32_t n);
  // Read-only access that leaves the cursor alone (null out of range).
  // Inline: the studies read every bar through it.
  const CPriceBar* PeekBar(int32_t n) const {
    return n >= 0 && n < GetBarCount() ? m_bars[static_cast<size_t>(n)].get() : nullptr;
  }
  CPriceBar* PeekBar(int32_t n) { return n >= 0 && n < GetBarCount() ? m_bars[static_cast<size_t>(n)].get() : nullptr; }
  // A stamp that changes with every change of the bar list; no two series
  // ever share one. Code that rewrites older bars in place through the bar
  // pointers calls MarkBarsChanged, so summaries kept of the bars go stale.
  uint64_t GetBarsVersion() const { return m_barsVersion; }
  void MarkBarsChanged();

  // One price field of every bar, oldest first, for the computations that
  // read a field of every bar: made on first use and after any change of the
  // bar list, and kept up by appends. The newest bar may change in place
  // (live updates), so its entry is read again on every call. The span stays
  // valid until the next change of the bar list or the next call.
  std::span<const double> GetColumn(PriceColumn column) const;
  // The bytes the columns made so far hold.
  size_t GetColumnBytes() const;

  // Takes ownership. For time periods a bar older than the newest is
  // dropped and one at the newest bar's time refreshes it (both 0);
  // otherwise the bar is appended (1).
  int AddBar(std::unique_ptr<CPriceBar> bar);
  int AddBar(CPriceBar* bar) { return AddBar(std::unique_ptr<CPriceBar>(bar)); }
  void AddBarAtHead(std::unique_ptr<CPriceBar> bar);
  // After bar n (0-based); false (the bar deleted) when bar n does not exist.
  bool InsertBarAfter(int32_t n, std::unique_ptr<CPriceBar> bar);
  void RemoveFirstBar();
  void RemoveLastBar();
  void RemoveBarAt(int32_t n);
  // Empties the list. The series always owns its bars, so both forms free
  // them; a caller that wants to keep the bars takes them with TakeAllBars.
  void RemoveAllBars(int deleteBars = 1);
  std::deque<std::unique_ptr<CPriceBar>> TakeAllBars();
  // Replaces every bar by these (oldest first, none null): a whole list made
  // at once, as a file is read, without a change stamp per bar.
  void PutAllBars(std::deque<std::unique_ptr<CPriceBar>> bars);

  // Extremes over bars a..b inclusive (b below 0: the last bar).
  double GetHighestOpen(int32_t a, int32_t b) const;
  double GetHighestHigh(int32_t a, int32_t b) const;
  double GetHighestLow(int32_t a, int32_t b) const;
  double GetHighestClose(int32_t a, int32_t b) const;
  double GetLowestOpen(int32_t a, int32_t b) const;
  double GetLowestHigh(int32_t a, int32_t b) const;
  double GetLowestLow(int32_t a, int32_t b) const;
  double GetLowestClose(int32_t a, int32_t b) const;
  double GetLowestInterest(int32_t a, int32_t b) const;
  // kind 0 cum volume, 1 volume, 2 cum turnover, 3 turnover, 4 cum interest,
  // 5 interest.
  double GetHighestAmount(int32_t a, int32_t b, int kind) const;

  // Copies source bars between start and end (end limited by `limit` unless
  // `whole`), newest first, inserting at the head, until this series holds n
  // bars (n <= 0: no limit). 1 when any bar was copied.
  int CopyBarsInRange(const CPriceSeries& source, const CTimeKey& start, const CTimeKey& end, const CTimeKey& limit,
                      int whole, int32_t n);
  // Merges another series' bars in time order into this one.
  void MergeSeries(const CPriceSeries& other);
  // 1 hides the flat bars (kept aside by position), 0 puts them back.
  void HideFlatBars(int flag);
  int32_t AreFlatBarsHidden() const { return m_flatHidden; }
  int32_t GetHiddenCount() const { return m_hiddenCount; }

  // The request text: "symbol P @start end" for counts -11 and -12, else
  // "symbol P #n end"; the keys are formatted with the period letter.
  std::string FormatRequest(int32_t count) const;

  // Fractional notation (digits after the point count ticks) <-> decimal.
  void RoundToTick(double& price) const;
  void SnapToTick(double& price) const;

 private:
  // The bar at the cursor, the cursor moved `step` bars on (-1 once it
  // leaves the series); null, the cursor at -1, when it is on no bar.
  CPriceBar* StepCursor(int64_t step);
  // Index of the cursor; -1 when it is at the end.
  void FixCursorAfterInsert(int64_t index);
  void FixCursorAfterRemove(int64_t index);
  bool NoRangePrices() const;
  template <class Get>
  double Highest(int32_t a, int32_t b, double none, Get get) const;
  template <class Get>
  double Lowest(int32_t a, int32_t b, double none, Get get) const;

  int32_t m_remainingUnits = 0;
  int32_t m_pending = 0;
  std::time_t m_completionTime = 0;
  std::map<int32_t, std::unique_ptr<CPriceBar>> m_hidden;
  int32_t m_flatHidden = 0;
  int32_t m_hiddenCount = 0;
  int32_t m_marketId = 0;
  std::string m_code;
  std::string m_tickSizeText;
  double m_tickSize = 0;
  void* m_owner = nullptr;
  std::string m_symbol;
  CBarPeriod m_period;
  CTimeKey m_startKey;
  CTimeKey m_endKey;
  int32_t m_requestFlag = 0;
  std::deque<std::unique_ptr<CPriceBar>> m_bars;
  int64_t m_cursor = -1;
  std::string m_displayCode;
  int32_t m_maxDecimals = -1;
  int32_t m_hasVolume = 0;
  int32_t m_hasTurnover = 0;
  int32_t m_hasInterest = 0;
  int32_t m_partial = 0;
  int32_t m_separateLiveBar = 0;
  uint64_t m_barsVersion = NextBarsVersion();
  // A column and the bar-list stamp it was made for (0: never made).
  struct Column {
    std::vector<double> values;
    uint64_t version = 0;
  };
  mutable std::array<Column, kColumnCount> m_columns;

  static uint64_t NextBarsVersion();
  // The columns that were up to date before the change to `version` took
  // the newest bar as appended (`appended`) or refreshed: they stay valid.
  void KeepColumns(uint64_t before, bool appended);
};

// Reads one history reply record ("R" + key + blank-separated tokens) into a
// new bar of the series. Returns AddBar's result (1 appended, 0 merged or
// dropped), or -1 when the record is refused: no leading 'R', no blank after
// the key, a key that is not a well-formed key, or a malformed price/amount
// token (too short, more than eight hexadecimal digits, or not hexadecimal).
int AddHistoryReplyLine(CPriceSeries& series, std::string_view record);
