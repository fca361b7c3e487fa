// The shared grid widget: a QTableView over a CGridCore (see
// shell/grid/grid_core.h for the cells, styles, covers, sorting and copy).
// Every page with a grid uses it.
//
// - Grid row 0 is the horizontal header and column 0 the vertical header;
//   both stay in place while the data scrolls (frozen headers). They draw
//   with the header cells' looks: interior, text colour, font, alignment,
//   raised frame.
// - Frozen rows and columns (CGridCore::SetFrozenRows/SetFrozenCols): the
//   first data rows and columns stay in place while the rest scrolls. They
//   are shown by three views over the scrolling cells (the frozen rows with
//   their row headers, the frozen columns with their column headers, and
//   the corner of both) that share the model, the selection and the cell
//   drawing, and follow the grid's scrolling; a cell made current is
//   scrolled clear of them.
// - Cell controls (EGridControl): Static; Edit (line edit); DropDownList
//   (combo box of the style's choices; on a column-header cell it is the
//   header field chooser: a click opens the choices as a menu and the pick
//   becomes the header text); ArrowEdit (text with a green rise or red fall
//   arrow at the right edge; the text keeps clear of it); SortFlag (header
//   cell with the sort arrow set by SetSortFlag).
// - Row-header cells with the Edit control are typed into by a double click.
// - Covered cells become spans; row heights and column widths come from the
//   core and a user's resize is stored back (then `sectionSizeStored`).
// - Zoom scales fonts and sizes; the core keeps the sizes at 100%.
// - Rows dragged by their row headers are moved (MoveRows) when enabled and
//   the page's `allowRowMove` hook agrees; `rowsMoved` follows.
// - Clicks on column headers and a change of the top row are signalled, for
//   sorting by a header click and for pages that follow what is in view.
// - Ctrl+C copies the selected rows × columns as text (CopyFormat()).
// - Live data: a value set on the core repaints only its cell; rows are
//   virtual (no widget per cell), so large grids scroll smoothly. Changed
//   blocks repaint their own rectangles, gathered to at most one repaint
//   every CGridRepaintThrottle::kIntervalMs (the first after a quiet spell
//   at once), so a grid fed many updates a second does not redraw on every
//   event-loop turn.
#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableView>
#include <functional>
#include <memory>

#include "shell/grid/grid_core.h"
#include "shell/ui/grid/grid_model.h"

class CGridWidget;

// Gathers the changed blocks of a view over the grid and repaints the
// rectangles they cover, at most every kIntervalMs. A view whose paints
// take long (a large grid of live rates on a slow machine) is repainted
// less often, so that drawing it under a stream of changes takes about
// 1/(share + 1) of the thread's time at most (the grid's repaint share,
// kPaintShare unless the grid asks for another) and input stays quick;
// its repaints are never more than kMaxIntervalMs apart, scaled by the
// share.
class CGridRepaintThrottle {
 public:
  static constexpr int kIntervalMs = 40;
  static constexpr int kPaintShare = CGridCore::kDefaultRepaintShare;
  static constexpr int kMaxIntervalMs = 250;
  CGridRepaintThrottle(QTableView& view, const CGridCore& core);
  // Model rows and columns of a changed block. Only the rows and columns
  // the view shows wait for a repaint: a frozen view hides all but its own.
  void Add(const QModelIndex& topLeft, const QModelIndex& bottomRight);
  bool Pending() const { return !m_blocks.empty(); }
  // The view's paint event reports how long it took.
  void PaintTook(qint64 nanoseconds) { m_paintNs = nanoseconds; }
  // The wait between two repaints after the last paint's time.
  int IntervalMs() const;
  // How long a change waits for its repaint: none after a quiet spell (or
  // before the first repaint), else the rest of the interval since the last.
  static int WaitMs(const QElapsedTimer& sinceLast, int intervalMs);

 private:
  // Blocks kept apart before all become their bounding block, and how many
  // of the last ones a new block may join.
  static constexpr size_t kMaxBlocks = 4096;
  static constexpr size_t kJoinLookBack = 8;
  struct CBlock {
    int top, left, bottom, right;
  };
  void Repaint();

  QTableView& m_view;
  const CGridCore& m_core;
  QTimer m_timer;
  QElapsedTimer m_sinceRepaint;
  qint64 m_paintNs = 0;
  std::vector<CBlock> m_blocks;
};

enum class EGridScrollBar { Auto, AlwaysOn, AlwaysOff };

// Draws a cell from its look and makes the editor of its control.
class CGridCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

  // Side of the rise/fall arrow for a font of this many points: 15 at 10
  // points, one more per point.
  static int ArrowSize(double pointSize);
};

// Paints one cell of any kind (also used for the header sections).
void PaintGridCell(QPainter& painter, const QRect& rect, const QVariant& text, const CGridLook& look, int zoom,
                   bool selected, int sortDirection);

// A header of the grid: sections drawn from the header cells' looks, the
// field chooser on drop-down header cells, row-header editing and row drag.
class CGridHeaderView : public QHeaderView {
  Q_OBJECT
 public:
  CGridHeaderView(Qt::Orientation orientation, CGridWidget& grid);

  // The open field-chooser menu (tests pick from it), or null.
  QMenu* ChoiceMenu() const { return m_menu; }
  // The open row-header editor and its grid row, or null and -1.
  QLineEdit* RowEditor() const { return m_editor; }
  int RowEditorRow() const { return m_editor ? m_editRow : -1; }
  // Opens the field chooser of grid column `col`; false when its header
  // cell is no drop-down list.
  bool OpenChoices(int col);
  // Opens the editor of row-header cell `row`; false when it is not editable.
  bool OpenRowEditor(int row);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void CloseRowEditor(bool commit);

  CGridWidget& m_grid;
  QPointer<QMenu> m_menu;
  QPointer<QLineEdit> m_editor;
  int m_editRow = -1;
  bool m_editReturned = false;
  int m_pressSection = -1;
  QPoint m_pressPos;
  bool m_dragging = false;
};

class CGridWidget : public QTableView {
  Q_OBJECT
 public:
  explicit CGridWidget(QWidget* parent = nullptr, int rows = 0, int cols = 0);
  ~CGridWidget() override;

  CGridCore& Core() { return m_core; }
  const CGridCore& Core() const { return m_core; }
  CGridTableModel& Model() { return *m_model; }
  CGridHeaderView& ColumnHeader() { return *m_colHeader; }
  CGridHeaderView& RowHeader() { return *m_rowHeader; }

  // Zoom in percent (10..400).
  void SetZoom(int percent);
  int Zoom() const { return m_model->Zoom(); }
  void SetScrollBarMode(Qt::Orientation orientation, EGridScrollBar mode);

  // The sort arrow on grid column `col`: direction 0 up (ascending), 1 down,
  // any other value none.
  void SetSortFlag(int col, int direction);
  int SortFlagColumn() const { return m_sortColumn; }
  int SortFlagDirection() const { return m_sortDirection; }
  // Sorts all data rows by one column and shows the arrow; returns the old
  // row numbers in their new order (see CGridCore::SortRows).
  std::vector<int> SortByColumn(int col, bool descending, EGridSortType type = EGridSortType::Auto,
                                const GridSortKeyFn& keyFn = {});

  // Selection by whole rows through the row headers only.
  void SetRowSelectionOnly(bool rowsOnly);
  // Rows dragged by their headers are moved.
  void SetRowDragMove(bool enabled) { m_rowDragMove = enabled; }
  bool RowDragMove() const { return m_rowDragMove; }
  // Moves rows as a drag does: asks `allowRowMove`, moves, emits rowsMoved.
  bool DragMoveRows(int first, int last, int dest);

  // Grid rows and columns of the selection (the current cell when nothing is selected).
  std::vector<int> SelectedRows() const;
  std::vector<int> SelectedCols() const;
  CGridCopyFormat& CopyFormat() { return m_copyFormat; }
  // The selection as text; also put on the clipboard by CopySelection().
  std::string SelectionText() const;
  void CopySelection();

  // Grid cell -> model index (invalid for header cells).
  QModelIndex IndexOf(int row, int col) const;
  // The rectangle of a grid cell in viewport coordinates (data cells only).
  QRect CellRect(int row, int col) const;

  // The views over the frozen rows, the frozen columns and their corner;
  // null until something is frozen, hidden while nothing is.
  QTableView* FrozenRowsView() const { return m_frozenRows; }
  QTableView* FrozenColsView() const { return m_frozenCols; }
  QTableView* FrozenCornerView() const { return m_frozenCorner; }
  // Pixel height of the frozen rows and width of the frozen columns.
  int FrozenHeight() const;
  int FrozenWidth() const;
  // The frozen view that shows grid cell (row, col), or null.
  QTableView* FrozenViewAt(int row, int col) const;

  using QTableView::edit;
  // Ends an open cell edit, the typed text stored (a dialog's OK or a
  // button beside the grid must not lose it).
  void CommitEdit();

  // Changed cells wait for their repaint (see CGridRepaintThrottle).
  bool RepaintPending() const;
  const CGridRepaintThrottle& RepaintThrottle() const { return m_repaint; }

  // The page may refuse a row move (first, last, dest).
  std::function<bool(int, int, int)> allowRowMove;

 signals:
  void rowsMoved(int first, int last, int dest);
  // A column-header field chooser picked entry `choice` (0-based) for grid column `col`.
  void fieldChosen(int col, int choice);
  // A user resized a row (orientation Vertical) or column; the core holds the new size.
  void sectionSizeStored(Qt::Orientation orientation, int gridIndex, int px);
  void cellEdited(int row, int col);
  // The row-header editor of grid row `row` was closed with Enter (after
  // its text was stored).
  void rowEditorReturned(int row);
  // A click on the header of grid column `col` (not on a field chooser).
  void columnHeaderClicked(int col);
  // The first visible data row changed (scrolling, zoom, resizing).
  void topRowChanged(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The background outside the cells and the grid lines are drawn by the
  // grid itself (see grid_paint.h).
  void paintEvent(QPaintEvent* event) override;
  void updateGeometries() override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  // Cells under a frozen view are edited in that view.
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 public:
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 private:
  friend class CGridHeaderView;
  void ApplyLayout();
  void OnSectionResized(Qt::Orientation orientation, int logical, int newSize);
  // A view over the grid's model and selection; `follows` names the
  // scrolling it shares with the grid.
  QTableView* MakeFrozenView(bool rowHeader, bool colHeader, Qt::Orientations follows);
  // Frozen views made, shown or hidden, and given the sizes, hidden flags
  // and covers of the main view.
  void ApplyFrozen();
  // Frozen views placed over the viewport.
  void PlaceFrozen();
  std::vector<QTableView*> FrozenViews() const;

  CGridCore m_core;
  std::unique_ptr<CGridTableModel> m_model;
  CGridHeaderView* m_colHeader = nullptr;
  CGridHeaderView* m_rowHeader = nullptr;
  CGridCopyFormat m_copyFormat;
  int m_sortColumn = -1;
  int m_sortDirection = -1;
  bool m_rowDragMove = false;
  bool m_applying = false;
  int m_topRow = 1;
  QTableView* m_frozenRows = nullptr;
  QTableView* m_frozenCols = nullptr;
  QTableView* m_frozenCorner = nullptr;
  CGridRepaintThrottle m_repaint{*this, m_core};
};
