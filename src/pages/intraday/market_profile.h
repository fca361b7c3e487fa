// The market profile of one symbol over 1 to 32 trading days: its own copy
// of the accepted transactions grouped by trading day, the price levels of
// each day with their time-bracket letters, open and close marks and
// volumes, either per traded price (Detail) or per row one price interval
// apart (Brief), and the automatic choice of that interval. The window that
// draws it implements IMarketProfileView.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/scoped_lock.h"

class CTickList;

struct CProfileTick {
  double price = 0;
  double volume = 0;
  std::time_t time = 0;
};

// One price level of one day.
struct CProfileCell {
  static constexpr uint32_t kOpen = 1;   // the day's first transaction is here
  static constexpr uint32_t kClose = 2;  // the day's last transaction is here
  static constexpr size_t kLetterField = 54;

  double price = 0;
  double volume = 0;
  uint32_t flags = 0;
  // Letters of brackets 0-51 and 52-103, each at most once, in the order met;
  // always NUL-terminated.
  std::array<char, kLetterField> letters{};
  std::array<char, kLetterField> lateLetters{};

  // "*" + letters + late letters + "*": the widest text of a column.
  std::string MarkedText() const;
};

struct CProfileDay {
  uint32_t key = 0;                      // yyyymmdd; 0 while the slot is free
  std::vector<CProfileTick> ticks;       // ascending by time
  std::vector<CProfileCell> priceCells;  // per distinct price, ascending
  std::vector<CProfileCell> rowCells;    // per row traded in, ascending
  double scale = 1.0;
  double volume = 0;
  int detailWidth = 0;
  int briefWidth = 0;
};

// Sizes of the drawing font; all 0 while the window has no drawing objects.
struct CProfileMetrics {
  int priceWidth = 0;  // "0123.4567"
  int textHeight = 0;
  int rowHeight = 0;       // text height + 2
  int minColumnWidth = 0;  // "30/08 888.8M"
};

// What the profile asks of its window. Notices are posted: the page hears of
// them after the current operation.
class IMarketProfileView {
 public:
  virtual ~IMarketProfileView() = default;
  virtual bool HasWindow() const = 0;
  // Width of a text in the drawing font; 0 without drawing objects.
  virtual int TextWidth(const std::string& text) const = 0;
  // The interval in use (0: every distinct price is a row).
  virtual void PostIntervalNotice(double interval) = 0;
  // Whether the Brief display exists.
  virtual void PostGroupedNotice(int grouped) = 0;
  virtual void UpdateScrollBars() = 0;
  // Invalidate (erasing or not) and paint.
  virtual void Repaint(bool erase) = 0;
  // Vertical position 0 and the bar hidden.
  virtual void ResetVerticalScroll() = 0;
  // A message with an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
};

class CMarketProfile {
 public:
  static constexpr int kMaxDays = 32;
  static constexpr double kTiny = 9e-6;

  // The view may be null (no notices, no measuring, no painting).
  explicit CMarketProfile(IMarketProfileView* view = nullptr);
  CMarketProfile(const CMarketProfile&) = delete;
  CMarketProfile& operator=(const CMarketProfile&) = delete;

  void ClearPrices() { m_prices.clear(); }
  // A day count outside 1-32 changes nothing (false).
  bool Init(const std::string& symbol, int dayCount, std::time_t start, std::time_t end);
  // A downloaded list (reset 0), or the whole list again after Init with
  // the current request (reset 1).
  void AddTicks(CTickList* ticks, int reset);
  void AddLiveTick(double price, double volume, std::time_t time, const std::string& text);
  // yyyymmdd of the trading day that `t` belongs to on market `marketId`.
  static uint32_t TradingDayKey(const std::string& symbol, std::time_t t, uint32_t marketId);
  void SetUserInterval(double interval);
  void ResetInterval();
  // 1 when the bracket length changed (minutes above 0).
  int SetBracketMinutes(int minutes);
  void SetDisplayMode(int mode);
  void SetGrouped(int flag);
  void Regroup();
  void BuildDayPriceCells(CProfileDay& day) const;

  void SetMetrics(const CProfileMetrics& metrics) { m_metrics = metrics; }
  const CProfileMetrics& Metrics() const { return m_metrics; }

  // The interval chosen for `range` when the user gave none.
  static double AutomaticInterval(double range, int decimals);
  // Decimals of x that carry a value, 0-5.
  static int CountDecimals(double x);

  const std::string& Symbol() const { return m_strSymbol; }
  int DayCount() const { return m_nDayCount; }
  const std::vector<CProfileDay>& Days() const { return m_days; }
  const std::vector<double>& Prices() const { return m_prices; }
  const std::vector<double>& Rows() const { return m_rows; }
  double UserInterval() const { return m_dUserInterval; }
  int Decimals() const { return m_nDecimals; }
  int BracketMinutes() const { return m_nBracketMinutes; }
  int DisplayMode() const { return m_nDisplayMode; }
  int Grouped() const { return m_bGrouped; }
  int ContentWidth() const { return m_nContentWidth; }
  int DetailHeight() const { return m_nDetailHeight; }
  std::time_t RequestStart() const { return m_requestStart; }
  std::time_t RequestEnd() const { return m_requestEnd; }
  // The index of the row a price belongs to (the row at or just above it);
  // -1 outside the rows.
  int FindRow(double price) const;

 private:
  void BuildRows(double interval);
  void BuildDayRows(CProfileDay& day) const;
  // Bracket of a time in a day whose first tick is at `first`; -1 for none.
  int Bracket(std::time_t first, std::time_t t) const;
  void RebuildDetail();
  int MarkedWidth(const CProfileCell& cell) const;
  CProfileDay* FindDaySlot(uint32_t key);

  IMarketProfileView* m_pView;
  std::string m_strSymbol;
  int m_nDayCount = 0;
  std::time_t m_requestStart = 0;
  std::time_t m_requestEnd = 0;
  double m_dUserInterval = 0;
  int m_nDecimals = 0;
  int m_nBracketMinutes = 15;
  int m_nDisplayMode = 3;
  int m_bGrouped = 0;
  std::vector<double> m_prices;
  std::vector<double> m_rows;
  std::vector<CProfileDay> m_days;
  int m_nContentWidth = 0;
  int m_nDetailHeight = 0;
  CProfileMetrics m_metrics;
  CCriticalSection m_lock;
};

// Adds the letter of bracket k (0-103) to the cell.
void AddLetter(CProfileCell& cell, int bracket);
// Merges a live cell into a day's cells ordered by price; the marked text
// of the grown cell, or "" when the cell was inserted.
std::string MergeCell(std::vector<CProfileCell>& cells, const CProfileCell& cell);
