// The splitter window of the tab trees: a grid of panes with shared row
// heights and column widths, bars in the settings' colour that the mouse
// drags, a right-button menu with the bar colour dialog, nested splitters
// as panes, and the sizes kept while a pane is zoomed.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "shell/controls/color_palette.h"
#include "shell/split/split_layout.h"

class QAction;
class QMenu;

// What a splitter asks of the window that holds its tree (the child frame),
// which owns the views and the dialogs.
class ISplitExHost {
 public:
  virtual ~ISplitExHost() = default;
  // Makes `pane` its frame's active view; false: not a view, the splitter
  // gives it the focus instead.
  virtual bool ActivateView(QWidget* pane) = 0;
  // Asks the view to hide or show its helper windows.
  virtual void HideHelperWindows(QWidget* pane, int value) = 0;
  // Runs the bar colour dialog; nullopt when cancelled.
  virtual std::optional<COLORREF> ChooseBarColor(QWidget* parent, COLORREF initial) = 0;
  // Shows the menu at the point and returns the chosen action.
  virtual QAction* ExecMenu(QMenu& menu, const QPoint& globalPos) = 0;
};

// A splitter of plain widgets: panes take the focus, the desktop's colour
// dialog and QMenu::exec run.
class CNullSplitExHost : public ISplitExHost {
 public:
  bool ActivateView(QWidget*) override { return false; }
  void HideHelperWindows(QWidget*, int) override {}
  std::optional<COLORREF> ChooseBarColor(QWidget* parent, COLORREF initial) override;
  QAction* ExecMenu(QMenu& menu, const QPoint& globalPos) override;
};

class CSplitExWnd : public QWidget {
  Q_OBJECT

 public:
  // Command of the right-button menu's one entry.
  static constexpr int kPropertyCommand = 33835;

  explicit CSplitExWnd(QWidget* parent = nullptr);
  ~CSplitExWnd() override;

  // Makes it a child of `parent` with that grid of empty panes. Fails for a
  // shape outside 1..50 rows and columns, for a splitter nested deeper than
  // the tree limit, or when it was already created.
  virtual bool CreateStatic(QWidget* parent, int rows, int columns, int style = 0, int id = 0);
  int Id() const { return m_id; }
  int RowCount() const { return m_layout.RowCount(); }
  int ColumnCount() const { return m_layout.ColumnCount(); }
  // 1 for a splitter that is no other splitter's pane.
  int Depth() const;

  // Puts `pane` at (row, column), re-parented into the splitter; an earlier
  // pane there is destroyed. False outside the grid.
  bool SetPane(int row, int column, QWidget* pane);
  QWidget* GetPane(int row, int column) const;
  // The pane's (row, column); false when `pane` is none of this splitter's.
  bool IsChildPane(const QWidget* pane, int& row, int& column) const;
  // Sets the row's ideal height and the column's ideal width, then places
  // the window there.
  bool PlaceExistingPane(QWidget* pane, int row, int column, int width, int height);

  virtual void SetRowInfo(int row, int height, int minimum);
  virtual void SetColumnInfo(int column, int width, int minimum);
  bool GetRowInfo(int row, int& current, int& minimum) const { return m_layout.GetRowInfo(row, current, minimum); }
  bool GetColumnInfo(int column, int& current, int& minimum) const {
    return m_layout.GetColumnInfo(column, current, minimum);
  }
  // What the workspace writer stores: the sizes from before a zoom.
  bool GetSavedRowInfo(int row, int& current, int& minimum) const {
    return m_layout.GetSavedRowInfo(row, current, minimum);
  }
  bool GetSavedColumnInfo(int column, int& current, int& minimum) const {
    return m_layout.GetSavedColumnInfo(column, current, minimum);
  }

  bool IsZoomed() const { return m_layout.IsZoomed(); }
  void SetZoomed(bool zoomed) { m_layout.SetZoomed(zoomed); }
  bool IsWarrantTab() const { return m_layout.IsWarrantTab(); }
  void SetWarrantTab(bool warrant) { m_layout.SetWarrantTab(warrant); }
  CSplitLayout& Layout() { return m_layout; }
  const CSplitLayout& Layout() const { return m_layout; }

  // Lays the panes out in the current client area (nested splitters lay
  // themselves out when they are resized).
  virtual void RecalcLayout();

  virtual void DeleteView(int row, int column);
  virtual bool DeleteRow(int row);
  virtual bool DeleteColumn(int column);
  // A nested splitter passes the activation on to its pane (0, 0); a view
  // becomes the frame's active view through the hook; any other window
  // takes the focus.
  virtual void SetActivePane(int row, int column, QWidget* pane = nullptr);
  int ActiveRow() const { return m_activeRow; }
  int ActiveColumn() const { return m_activeColumn; }

  // Calls the helper-window hook on every pane that is not a splitter, all
  // the way down the tree.
  void NotifyViews(int value);

  // Zooms `pane` (a leaf anywhere below this splitter) to the whole of the
  // outermost splitter above it; ZoomOut gives every size back.
  bool ZoomPane(QWidget* pane);
  void ZoomOut();
  bool HasZoomedPane() const { return m_zoom.IsZoomed(); }

  virtual void ShowContextMenu(int flags, const QPoint& globalPos);
  // The bar colour dialog; OK stores the colour in the settings.
  void OnProperty();
  QColor BarColor() const;

  // The host of the tree: the nearest one set on this splitter or a
  // splitter above it, else the nearest window above that is a host (the
  // child frame), else the plain widgets' host. Every splitter of a frame
  // reaches the frame however it was made.
  void SetHost(ISplitExHost* host) { m_pHost = host; }
  ISplitExHost& Host() const;

 signals:
  void ActivePaneChanged(int row, int column);
  // A bar was dropped by the mouse.
  void BarDragged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  size_t Index(int row, int column) const {
    return static_cast<size_t>(row) * static_cast<size_t>(ColumnCount()) + static_cast<size_t>(column);
  }
  void UpdateCursor(const SplitHit& hit);
  void MoveTracker(const QPoint& pos);

  CSplitLayout m_layout;
  CSplitZoomStack m_zoom;
  // The splitters the zoom changed, watched: one may be destroyed (its row
  // deleted, its tab closed) before the zoom ends.
  std::vector<std::pair<QPointer<CSplitExWnd>, const CSplitLayout*>> m_zoomChain;
  std::vector<QPointer<QWidget>> m_panes;
  bool m_created = false;
  int m_id = 0;
  int m_activeRow = 0, m_activeColumn = 0;
  // The bar being dragged and the overlay showing where it will drop.
  SplitHit m_drag;
  QWidget* m_tracker = nullptr;
  ISplitExHost* m_pHost = nullptr;
};
