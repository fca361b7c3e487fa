// The program's lists: rows striped in two pale colours, the selected row in
// red text on pale yellow with a blue frame, and empty stripes continued
// below the last row. The report lists sort numbers with "K" and "M"
// suffixes when their columns are clicked.
#pragma once

#include <QtCore/QPoint>
#include <QtWidgets/QListView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/controls/list_look.h"
#include "shell/controls/list_selection.h"

// A list box of single texts.
class CStripedListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit CStripedListBox(QWidget* parent = nullptr);
  void SetStriping(bool on);
  bool IsStriping() const { return m_bStriping; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_bStriping = true;
};

// The same list box over a model of its own, for lists too long to copy
// into items (the model's display texts are the rows).
class CStripedModelListBox : public QListView {
  Q_OBJECT
 public:
  explicit CStripedModelListBox(QWidget* parent = nullptr);
  void SetStriping(bool on);
  bool IsStriping() const { return m_bStriping; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_bStriping = true;
};

// Where an owner-data list takes its rows: asked for the texts (and, in
// colour mode 1, the text colour) of the rows it paints, so a list of many
// thousand rows copies none of them.
class IReportListData {
 public:
  virtual ~IReportListData() = default;
  virtual QString CellText(int row, int column) const = 0;
  // The row's text colour as 0xRRGGBB; -1 keeps the default colour.
  virtual int64_t RowColor(int row) const {
    (void)row;
    return -1;
  }
};

// The report lists share their look and behaviour here; the three classes
// below only choose which of it they use.
class CStripedReportList : public QTreeWidget {
  Q_OBJECT
 public:
  // Item data of column 0: the row's text colour in colour mode 1
  // ("indent") and 2 ("lParam", where 0 means the default colour) as
  // 0xRRGGBB, and the row's index after the last sort. The index has a role
  // of its own so that a sort never overwrites a row's colour.
  static constexpr int kIndentRole = Qt::UserRole + 1;
  static constexpr int kParamRole = Qt::UserRole + 2;
  static constexpr int kSortIndexRole = Qt::UserRole + 3;

  explicit CStripedReportList(QWidget* parent = nullptr);

  // Adds a row of cell texts (bytes are the caller's business: these are
  // already Unicode). Returns the row.
  QTreeWidgetItem* AddRow(const QStringList& cells);
  int GetColorMode() const { return m_nColorMode; }
  bool GetTradeSideTint() const { return m_bTradeSideTint; }
  const CListSortState& GetSortState() const { return m_sort; }

  // Sorts the rows by the numbers of `column` in the current direction and
  // gives every row its new index (kSortIndexRole).
  void SortRows(int column, bool descending);

  // Owner-data mode: the list holds no items; it shows `count` rows whose
  // texts `data` gives when they are painted (null ends the mode). The look
  // is the item mode's.
  void SetOwnerData(IReportListData* data);
  bool IsOwnerData() const { return m_pOwnerData != nullptr; }
  // The number of rows; the first row shown and the selection stay where
  // they are (a selection beyond the new count is dropped).
  void SetItemCount(int count);
  int GetItemCount() const { return m_nOwnerCount; }
  // The selected row of an owner-data list: the focused row when it is
  // selected, else the first selected one; -1 for none.
  int GetSelectedRow() const { return m_selection.GetCurrentSelected(); }
  // Makes `row` the only selected row (-1: none).
  void SetSelectedRow(int row);
  // Multiple selection (off by default): Shift and Ctrl with clicks and
  // keys, and Ctrl+A, select many rows.
  void SetMultipleSelection(bool on);
  // The selected rows in index order.
  std::vector<int> GetSelectedRows() const { return m_selection.GetSelectedRows(); }
  int GetSelectedCount() const { return m_selection.GetSelectedCount(); }
  bool IsRowSelected(int row) const { return m_selection.IsSelected(row); }
  void SelectAllRows();
  // What a right click on `row` does to the selection: a selected row keeps
  // it (the menu then acts on every selected row), another row becomes the
  // only one.
  void SelectForContextMenu(int row);
  // The first row shown; EnsureRowVisible scrolls as little as needed.
  int GetTopRow() const;
  void SetTopRow(int row);
  void EnsureRowVisible(int row);
  int OwnerRowHeight() const;
  // Rows that fit the client area whole.
  int VisibleRowCount() const;

 signals:
  // The right button went down at `point`, in the parent's co-ordinates.
  void rightButtonDown(QPoint point);
  // A column header was clicked (the parent decides whether to sort).
  void columnClicked(int column);
  // The selected row of an owner-data list changed (-1: none).
  void ownerRowSelected(int row);
  // The set of selected rows of an owner-data list changed.
  void ownerSelectionChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  void OnHeaderClicked(int column);
  // Makes the last column take the width the others leave.
  void FillLastColumn();

  int m_nColorMode = 0;
  bool m_bTradeSideTint = false;
  bool m_bSortOnClick = false;
  bool m_bHeaderPressed = false;
  bool m_bDividerMoved = false;
  CListSortState m_sort;

 private:
  void PaintOwnerRows(QPainter& p, const QRect& area);
  void UpdateOwnerScrollRange();
  // Runs a change of the selection and tells what it changed.
  template <class Change>
  void ChangeSelection(Change change);
  int OwnerRowAt(const QPoint& viewportPoint) const;

  IReportListData* m_pOwnerData = nullptr;
  int m_nOwnerCount = 0;
  COwnerListSelection m_selection;
};

class CCVListCtrl : public CStripedReportList {
  Q_OBJECT
 public:
  explicit CCVListCtrl(QWidget* parent = nullptr);
  // 0 default text colour, 1 from kIndentRole, 2 from kParamRole.
  void SetColorMode(int mode);
  void SetTradeSideTint(bool on);
  // Whether a column click sorts the control itself (otherwise only
  // columnClicked is sent and the parent sorts).
  void SetSelfSorting(bool on) { m_bSortOnClick = on; }
  // The first row whose cell in `column` equals `text` exactly (any cell for
  // column -1); -1 when none.
  int FindItemByText(const QString& text, int column) const;
};

class CLSListCtrl : public CStripedReportList {
  Q_OBJECT
 public:
  explicit CLSListCtrl(QWidget* parent = nullptr) : CStripedReportList(parent) {}
};

class CCVListView : public CStripedReportList {
  Q_OBJECT
 public:
  explicit CCVListView(QWidget* parent = nullptr);
  // Sorts by `column`, largest first; a column outside the header is ignored.
  void SortByColumn(int column);
  // On in the volume-distribution page: column clicks sort the view.
  void SetSortOnClick(bool on) { m_bSortOnClick = on; }
};
