// CCorvantiViewPortfolio: the portfolio page. A grid of the user's trades
// valued live, the totals line under it, the trade dialog, sorting, the CSV
// export, printing and the page's own stored form. The holdings and their
// arithmetic live in pages/portfolio; this window feeds them prices.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pages/portfolio/portfolio_holding.h"
#include "pages/portfolio/ui/grid_print.h"
#include "shell/holdings/holding_table.h"
#include "shell/ui/grid/grid_widget.h"
#include "shell/ui/view/corvanti_view.h"

class CCorvantiViewPortfolio;
class CProfitLossDlg;
class CSymbolRecord;
class QPrinter;

// The grid: the marked row, the header sort directions and the clicks.
class CPortfolioGrid : public CGridWidget {
  Q_OBJECT
 public:
  explicit CPortfolioGrid(CCorvantiViewPortfolio& view, QWidget* parent);
  int GetMarkedRow() const { return m_nMarkedRow; }
  // Marks a holding row (its symbol in red); 0 clears the mark.
  void MarkRow(int row);
  // A click on header cell `column`: sorts in the column's direction, then flips it.
  void OnHeaderClick(int column);
  // The current cell's grid row and column (0, 0 without one).
  int CurrentRow() const;
  int CurrentCol() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  CCorvantiViewPortfolio& m_view;
  uint16_t m_nMarkedRow = 0;
  std::array<bool, 13> m_sortDescending;
};

// The page's watcher of a holding's symbol record (tag 1 kRecordTag, tag 2
// the request) or price (tag 1 kPriceTag, tag 2 the code's place among the
// page's watched codes): the page finds the holding's code by the tags.
class CPortfolioWatcher : public CCorvantiViewWatcher {
 public:
  using CCorvantiViewWatcher::CCorvantiViewWatcher;
  std::string GetDebugName() const override { return "CPortfolioWatcher"; }
};

class CCorvantiViewPortfolio : public CCorvantiView, public CPortfolioGridView {
  Q_OBJECT
 public:
  static constexpr const char* kClassName = "CCorvantiViewPortfolio";
  static constexpr int16_t kPageKind = 1669;
  enum : int {
    kCmdAddTrade = 11056,
    kCmdModifyTrade = 11065,
    kCmdRemoveTrade = 11057,
    kCmdExportData = 11003,
    kCmdSortAscending = 11066,
    kCmdSortDescending = 11067,
    kCmdPrint = 57607,
  };
  // Tags of the page's own requests.
  static constexpr uint16_t kRecordTag = 1669;
  static constexpr uint16_t kPriceTag = 1670;

  explicit CCorvantiViewPortfolio(QWidget* parent = nullptr);
  ~CCorvantiViewPortfolio() override;
  const char* GetRunTimeClassName() const override { return kClassName; }

  // Runs the trade dialog; empty runs it with exec(). Tests answer it.
  static std::function<int(CProfitLossDlg&)>& TradeDialogRunner();

  void Serialize(CArchive& ar) override;
  void ApplyLanguage() override;
  void OnOnline() override;
  void OnOffline() override;
  void OnAfterOnline() override;
  void IncreaseFont() override;
  void DecreaseFont() override;
  bool HasOwnFont() const override { return true; }
  void GetCaption() override;
  bool OnViewCommand(int commandId) override;
  // Removing needs a trade in the current row; sorting a column of two
  // trades or more.
  bool IsViewCommandEnabled(int commandId) const override;
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& code, uint16_t fieldId, int kind,
                    const std::string& value) override;

  // The live path, reached through the page's CPortfolioWatcher.
  virtual void OnSymbolRecord(CSymbolRecord* record, const std::string& code);
  virtual void OnFieldValue(const std::string& code, uint16_t fieldId, int kind, const std::string& value);

  void CreateGrid();
  void RefreshGrid() override;
  void OnHoldingTableGone() override { m_pHoldingTable = nullptr; }
  void RefreshRow(int index);
  void SubscribeHolding(const std::string& symbol, uint16_t priceField);
  void UnsubscribeHolding(const std::string& symbol, uint16_t priceField);
  void RequestHoldingSymbol(const std::string& symbol);
  void SortByColumn(int column, bool descending);

  // The dialog flows; a row is a grid row, 1 for the first holding.
  void AddHolding();
  void ModifyHolding(int row);
  void ModifyCurrentHolding();
  void RemoveHolding(int row);
  void ChangeHoldingSymbol(int row, const std::string& text);
  void ShowTotalProfit(double total);
  void UpdateTotalsLine();
  // Live prices gather their totals for kTotalsDelayMs: a burst of updates
  // writes the totals line and the status text once.
  static constexpr int kTotalsDelayMs = 40;
  bool TotalsPending() const { return m_totalsTimer.isActive(); }
  // Asks for a file and writes the grid; false when nothing was written.
  bool ExportCsv();
  bool ExportCsvTo(const std::string& path);
  bool PrintPages(QPrinter& printer);
  void OnCellEdited(int row, int column);

  // Tests.
  const CPortfolioHoldings& Holdings() const { return m_holdings; }
  CPortfolioGrid* Grid() const { return m_grid; }
  QLabel* TotalsLine() const { return m_totals; }
  const std::map<std::string, uint16_t>& Subscriptions() const { return m_subscriptions; }
  CHoldingTable* AttachedTable() const { return m_pHoldingTable; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  std::unique_ptr<CCorvantiViewWatcher> MakeWatcher(uint16_t tag1, uint16_t tag2) override {
    return std::make_unique<CPortfolioWatcher>(GetDataClientId(), this, tag1, tag2);
  }

 private:
  bool IsLoggedIn() const;
  void FillHoldingRow(int index);
  void UpdateHoldingRow(int index);
  void ApplyFont();
  void LayoutColumns(int width);
  void ShowPortfolioMenu(const QPoint& globalPos);
  bool RunTradeDialog(CProfitLossDlg& dialog);
  CPortfolioHolding* HoldingAtRow(int row) const;
  // The tag of an item code's price watchers.
  uint16_t WatchIndex(const std::string& itemCode);
  void DropSubscriptionIfUnused(const std::string& symbol, const std::string& itemCode, uint16_t priceField,
                                const CPortfolioHolding* excluded);
  friend class CPortfolioGrid;

  CPortfolioHoldings m_holdings;
  // "%s_%u" of symbol and price field -> the price field.
  std::map<std::string, uint16_t> m_subscriptions;
  // Symbol requests in flight: their tag and the code asked for.
  std::map<uint16_t, std::string> m_requestCodes;
  uint16_t m_nNextRequest = 0;
  std::vector<std::string> m_watchCodes;
  CPortfolioGrid* m_grid = nullptr;
  QLabel* m_totals = nullptr;
  QTimer m_totalsTimer;
  std::vector<int32_t> m_pendingRowHeights;
  CGridPrintState m_print;
  int m_nLaidOutWidth = 0;
  bool m_bActivated = false;
  bool m_bSubscribed = false;
  CHoldingTable* m_pHoldingTable = nullptr;
};
