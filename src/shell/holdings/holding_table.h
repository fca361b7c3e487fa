// Holdings with profit and loss: one row per position, the fees of opening
// and closing it, its value at the current price and at a chosen exit price,
// and the exit price that reaches a wanted result. Each child frame keeps one
// table in its workspace block; the main frame's block holds an empty one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CArchive;
struct CGuid;

// Section tags of the two note columns; a portfolio page file keeps its
// remarks and names behind the same two.
const CGuid& HoldingNotes1Tag();
const CGuid& HoldingNotes2Tag();

// What a holdings table needs of a portfolio page: a repaint of its grid
// after the rows were computed. The portfolio page implements it and
// detaches itself before it goes.
class CPortfolioGridView {
 public:
  virtual ~CPortfolioGridView() = default;
  virtual void RefreshGrid() = 0;
  // The table goes before its frame's views (they are the frame's children):
  // a view must not reach it afterwards.
  virtual void OnHoldingTableGone() {}
};

// One row as the editing side sees it. The quantity is 64-bit here, but the
// workspace keeps it in 32 bits, so a table accepts only quantities that fit.
struct CHoldingRow {
  std::string code;
  int64_t quantity = 0;
  int32_t shortFlag = 0;  // 1 short, 0 long
  double buyPrice = 0.0;
  double currentPrice = 0.0;  // 0: unknown
  double exitPrice = 0.0;
  double exitAmount = 0.0;
  double exitResult = 0.0;      // the wanted result when no exit price is set
  double minCommission = 0.0;   // mode 0: minimum; mode 1: per unit
  double commissionRate = 0.0;  // mode 0: fraction of the value
  int32_t commissionMode = 0;   // 0 rate with minimum, 1 per unit, else none
  double perThousandFee = 0.0;
  double percentFee = 0.0;
  double fixedFee = 0.0;
  double multiplier = 1.0;
  double priceFactor = 1.0;  // negative: the value is quantity / price
  std::string priceUnit;     // a "/" marks fractional prices
  std::string resultUnit;    // a "/" selects the fractional exit-price result
  std::string notes1;
  std::string notes2;
  // Carried through the archive untouched.
  double extraDouble = 0.0;
  int32_t extraInt = 0;
  uint16_t extraWord = 0;
};

class CHoldingTable {
 public:
  // Bounds of the archive form: a workspace can come from the server.
  static constexpr int32_t kMaxRows = 10000;
  static constexpr size_t kMaxTextLength = 4096;
  // Smallest archived row: empty texts, the integers, the doubles and the word.
  static constexpr size_t kMinRowBytes = 1 + 4 + 4 + 11 * 8 + 4 + 2 * 8 + 2 + 2 * 8 + 1 + 1 + 4;

  // With `takeWatchClientId` the table takes a client id from the global
  // watcher list (when there is one).
  explicit CHoldingTable(bool takeWatchClientId = false);
  ~CHoldingTable();
  CHoldingTable(const CHoldingTable&) = delete;
  CHoldingTable& operator=(const CHoldingTable&) = delete;

  // Loading reads into a scratch copy first: truncated or hostile data throws
  // CArchiveException and leaves the table as it was.
  void Serialize(CArchive& ar);

  // Profit of row `m` at the current price (0 for an index outside the rows).
  double ComputeRow(int m);
  // Every row, then every attached view's grid; one failing step does not
  // stop the others.
  void ComputeAll();

  void Clear(bool detachViews);
  void ClearRows();
  void Subscribe();
  void Unsubscribe();

  // Editing. False (and nothing changed) for an index outside the rows, a
  // quantity outside the archive's 32 bits or a text past kMaxTextLength.
  bool AddRow(const CHoldingRow& row);
  bool SetRow(int m, const CHoldingRow& row);
  bool RemoveRow(int m);
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  // The inputs of row `m` (m must be a valid index).
  CHoldingRow GetRow(int m) const;

  // Computed values of row `m`.
  double GetProfit(int m) const { return m_rows.at(static_cast<size_t>(m)).profit; }
  double GetCostTotal(int m) const { return m_rows.at(static_cast<size_t>(m)).costTotal; }
  double GetCounterValue(int m) const { return m_rows.at(static_cast<size_t>(m)).counterValue; }
  double GetProfitPercent(int m) const { return m_rows.at(static_cast<size_t>(m)).profitPercent; }
  double GetExitForResult(int m) const { return m_rows.at(static_cast<size_t>(m)).exitForResult; }
  double GetExitResult(int m) const { return m_rows.at(static_cast<size_t>(m)).row.exitResult; }

  // Portfolio pages shown from this table; borrowed.
  void AttachView(CPortfolioGridView* view);
  void DetachView(CPortfolioGridView* view);
  int GetViewCount() const { return static_cast<int>(m_views.size()); }

  std::optional<int32_t> GetItemClientId() const { return m_itemClientId; }
  std::optional<int32_t> GetWatchClientId() const { return m_watchClientId; }

 private:
  // One position: what was entered and what the last computation gave.
  struct Entry {
    CHoldingRow row;
    double exitForResult = 0.0;
    double profit = 0.0;
    double costTotal = 0.0;
    double counterValue = 0.0;
    double profitPercent = 0.0;
  };
  static bool Acceptable(const CHoldingRow& row);

  std::vector<Entry> m_rows;
  std::vector<CPortfolioGridView*> m_views;
  std::optional<int32_t> m_itemClientId;
  std::optional<int32_t> m_watchClientId;
};
