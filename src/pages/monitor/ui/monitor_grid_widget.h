// CMonitorGrid: the monitor page's grid window, the shared grid widget
// driven by the page's data side through IMonitorGrid. It keeps the arrow
// states of the last-trade, bid and ask cells (CCVBitmapCtrl) and the sort
// arrow of the headers (CSortFlagComboBox), and turns the user's actions on
// the grid into page actions: a typed row symbol, a field picked in a column
// header, rows dragged, sizes dragged, scrolling, a click on a row, and the
// hidden server-data edit (Ctrl+Alt+click on a data cell).
#pragma once

#include <memory>
#include <string>

#include "pages/monitor/monitor_grid.h"
#include "pages/monitor/ui/cell_controls.h"
#include "pages/monitor/ui/monitor_grid_actions.h"
#include "shell/ui/grid/grid_widget.h"

class CMonitorPage;

class CMonitorGrid : public CGridWidget, public IMonitorGrid {
  Q_OBJECT

 public:
  // `actions` (the view) outlives the grid.
  CMonitorGrid(QWidget* parent, IMonitorGridActions& actions);
  ~CMonitorGrid() override;

  // The page whose data the grid shows (its column fields choose the arrow
  // control of a cell); null until the page is made.
  void SetPage(CMonitorPage* page) { m_page = page; }

  CCVBitmapCtrl& PriceControl() { return *m_price; }
  CCVBitmapCtrl& BidControl() { return *m_bid; }
  CCVBitmapCtrl& AskControl() { return *m_ask; }
  CCVBitmapCtrl& NameControl() { return *m_name; }
  CSortFlagComboBox& SortFlag() { return m_sortFlag; }
  // The arrow control of a column's field, null for other fields.
  CCVBitmapCtrl* ArrowControlOf(uint16_t fieldId);

  // ---- IMonitorGrid ----
  int GetRowCount() const override { return Core().RowCount(); }
  int GetColCount() const override { return Core().ColCount(); }
  void SetRowCount(int rows) override;
  void SetColCount(int cols) override;
  void InsertRows(int at, int count) override { Core().InsertRows(at, count); }
  void RemoveRows(int first, int last) override { Core().RemoveRows(first, last); }
  void MoveRows(int first, int last, int dest) override { Core().MoveRows(first, last, dest); }
  void InsertCols(int at, int count) override { Core().InsertCols(at, count); }
  void RemoveCols(int first, int last) override { Core().RemoveCols(first, last); }
  std::vector<int> SortRows(const std::vector<CGridSortKey>& keys, const GridSortKeyFn& keyFn) override {
    return Core().SortRows(keys, keyFn);
  }
  void SetSortFlag(int col, bool descending) override { m_sortFlag.SetSortColumn(col, descending ? 1 : 0); }
  std::string GetValue(int row, int col) const override { return Core().Value(row, col); }
  void SetValue(int row, int col, const std::string& text) override;
  void SetCellStyle(int row, int col, const CGridStyle& style) override { Core().SetCellStyle(row, col, style); }
  void SetRangeStyle(const CGridRange& cells, const CGridStyle& style) override { Core().SetRangeStyle(cells, style); }
  void SetStandardStyle(const CGridStyle& style) override { Core().SetStandardStyle(style); }
  void SetColumnHeaderStyle(const CGridStyle& style) override { Core().SetColumnHeaderStyle(style); }
  void SetRowHeaderStyle(const CGridStyle& style) override { Core().SetRowHeaderStyle(style); }
  void SetGridLineColor(CGridColor color) override;
  void ResetRowArrows(int row) override;
  void SetNameArrowValue(int row, double value) override { m_name->SetPushedValue(row, value); }
  int GetRowHeight(int row) const override { return Core().RowHeight(row); }
  void SetRowHeight(int row, int px) override { Core().SetRowHeight(row, px); }
  int GetColWidth(int col) const override { return Core().ColWidth(col); }
  void SetColWidth(int col, int px) override { Core().SetColWidth(col, px); }
  bool GetCurrentCell(int& row, int& col) const override;
  void SetCurrentCell(int row, int col) override;
  bool GetVisibleRows(int& first, int& last) const override;
  void ScrollToRow(int topRow) override;
  bool AllColumnsVisible() const override;
  void SetScrollBarModes(int horizontal, int vertical) override;
  void CancelSymbolEdit(int row) override;
  void LockPainting(bool lock) override;
  void Redraw() override;

  CGridColor GridLineColor() const { return m_lineColor; }

 protected:
  // The four arrow edit controls of a grid, made by its kind.
  using ArrowControlMaker = std::unique_ptr<CCVBitmapCtrl> (*)(int windowId, int bitmapBase);
  CMonitorGrid(QWidget* parent, IMonitorGridActions& actions, ArrowControlMaker make);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  CMonitorPage* m_page = nullptr;
  IMonitorGridActions& m_actions;
  std::unique_ptr<CCVBitmapCtrl> m_price;
  std::unique_ptr<CCVBitmapCtrl> m_bid;
  std::unique_ptr<CCVBitmapCtrl> m_ask;
  std::unique_ptr<CCVBitmapCtrl> m_name;
  CSortFlagComboBox m_sortFlag{this};
  CGridColor m_lineColor{192, 192, 192};
  // The current cell, headers included (the table's own current index
  // knows data cells only); -1 when there is none.
  int m_currentRow = -1;
  int m_currentCol = -1;
  int m_paintLocks = 0;
};
