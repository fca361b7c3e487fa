// The volume-at-price table of the intraday page: the day's transactions of
// one symbol grouped by price, one row per traded price with the volumes of
// the B, A and other (X) transactions, kept in the order of the column the
// user sorted by. The page's owner-data list reads the rows; the price/volume
// bar window gets a copy of them and the largest row total as its scale.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

class CTickList;
class CTickRecord;

// One traded price.
struct CPriceVolumeRow {
  double volumeB = 0;
  double volumeA = 0;
  double volumeX = 0;
  double price = 0;
  double Total() const { return volumeB + volumeA + volumeX; }
};

// What the table asks of the page: the price list's row count (set without
// scrolling), the status line, and showing the list with its splitter.
class ITransactionListOwner {
 public:
  virtual ~ITransactionListOwner() = default;
  virtual void SetPriceListItemCount(int count) = 0;
  virtual void RefreshStatusLine() = 0;
  virtual void ShowPriceControls(bool show) = 0;
};

// What the table asks of the bar window.
class IPriceVolumeBars {
 public:
  virtual ~IPriceVolumeBars() = default;
  virtual void SetAxisMaximum(double maximum) = 0;
  virtual void AppendRows(const std::deque<CPriceVolumeRow>* rows, int decimals) = 0;
  virtual void ClearRows() = 0;
  virtual void UpdateScrollBar() = 0;
  // Invalidate and paint at once.
  virtual void RepaintNow() = 0;
  virtual void ShowBars(bool show) = 0;
};

class CTransactionList {
 public:
  static constexpr int kColumns = 5;  // price, total, B, A, X

  // Either side may be null (the table then only keeps its rows).
  CTransactionList(ITransactionListOwner* owner, IPriceVolumeBars* bars);
  virtual ~CTransactionList() = default;
  CTransactionList(const CTransactionList&) = delete;
  CTransactionList& operator=(const CTransactionList&) = delete;

  // Rebuilds the rows from a whole list, oldest first (the sort order is
  // kept); 0 for a missing or empty list, which changes nothing.
  int Build(CTickList* ticks);
  // The same with only the transactions of at least `minVolume`.
  int BuildFiltered(CTickList* ticks, unsigned minVolume);
  // A live transaction of `symbol` (blanks around it and case do not count).
  void OnSymbolTick(const std::string& symbol, const CTickRecord* tick);
  void AddTick(const CTickRecord* tick);
  void Clear();
  // The column-click action: the first click on a column sorts lowest first,
  // each further click turns the order round.
  void SortByColumn(int column);
  void ShowControls(bool show);

  bool HasRows() const { return !m_rows.empty(); }
  const std::deque<CPriceVolumeRow>& GetRows() const { return m_rows; }
  int GetMaxDecimals() const { return m_nDecimals; }
  double GetLargestTotal() const { return m_dLargestTotal; }
  const std::string& GetSymbol() const { return m_strSymbol; }
  int GetSortColumn() const { return m_nSortColumn; }
  // 0 highest first, 1 lowest first.
  int GetSortDirection() const { return m_nDirection; }

  // "%.0f " below 10000, "%.2fK " from 10000, "%.2fM " from 1000000.
  static std::string FormatVolume(double value);
  // The list's texts: price with the common decimals, total, B, A, X.
  std::string CellText(int row, int column) const;

 private:
  int BuildFrom(CTickList* ticks, double minVolume);
  // Returns whether the largest total grew.
  bool AddOne(const CTickRecord& tick);
  void InsertRow(CPriceVolumeRow row);
  // The first position whose row does not come before `row` in the order.
  size_t FindPosition(const CPriceVolumeRow& row) const;
  bool Before(const CPriceVolumeRow& a, const CPriceVolumeRow& b) const;
  void TellPage();

  ITransactionListOwner* m_pOwner;
  IPriceVolumeBars* m_pBars;
  double m_dLargestTotal = 0;
  std::deque<CPriceVolumeRow> m_rows;
  std::string m_strSymbol;
  int m_nDecimals = 0;
  uint8_t m_nDirection = 0;
  uint8_t m_columnDirections[kColumns] = {};
  int m_nSortColumn = 0;
};
