/*
 * Runs a grid of panes on top of CSplitLayout, which does the arithmetic for sizes, bars and hit
 * tests, while this widget owns the windows. CreateStatic must come first; panes are then placed,
 * and RecalcLayout turns the layout's numbers into geometry down through nested splitters. Mouse
 * drags move only an overlay until the button is released, and then change the layout. Activation,
 * menus and the colour dialog go through the host found by walking up the parents. Zoom state is
 * kept by the outermost splitter of a tree.
 */
#include "shell/ui/split/split_ex_wnd.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <algorithm>

#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/qt_color.h"
#include "shell/ui/split/split_color_dlg.h"

namespace {

// Where a dragged bar will drop: 1-pixel lines either side of it, painted
// over the panes and passing the mouse through.
class CSplitTracker : public QWidget {
 public:
  explicit CSplitTracker(QWidget* parent) : QWidget(parent) {
    // The overlay covers the whole splitter, so without this it would take the mouse from the bars
    // and panes beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
  }
  int rowBarTop = -1;      // top edge of a horizontal bar, or -1
  int columnBarLeft = -1;  // left edge of a vertical bar, or -1

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QColor(200, 200, 200));
    // The bar positions are edges, so half the bar size is added to put the two lines around its
    // middle.
    const int centre = kSplitterBarSize / 2;
    if (rowBarTop >= 0) {
      painter.drawLine(0, rowBarTop + centre - 1, width(), rowBarTop + centre - 1);
      painter.drawLine(0, rowBarTop + centre + 1, width(), rowBarTop + centre + 1);
    }
    if (columnBarLeft >= 0) {
      painter.drawLine(columnBarLeft + centre - 1, 0, columnBarLeft + centre - 1, height());
      painter.drawLine(columnBarLeft + centre + 1, 0, columnBarLeft + centre + 1, height());
    }
  }
};

QRect ToQRect(const SplitRect& rect) { return QRect(rect.x, rect.y, rect.width, rect.height); }

// The text of the menu's one entry in the interface language.
QString PropertyText() { return LanguageText("Property", "\xC4\xDD\xA9\xCA", "\xCA\xF4\xD0\xD4"); }

}  // namespace

std::optional<COLORREF> CNullSplitExHost::ChooseBarColor(QWidget* parent, COLORREF initial) {
  return RunSplitterColorDialog(parent, initial);
}

QAction* CNullSplitExHost::ExecMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

// At each level a host that was set wins over the widget being a host itself. The walk also passes
// through widgets that are not splitters, and the shared plain host at the end means callers
// always get a usable reference. A set host is not owned here.
ISplitExHost& CSplitExWnd::Host() const {
  static CNullSplitExHost plain;
  for (QWidget* w = const_cast<CSplitExWnd*>(this); w != nullptr; w = w->parentWidget()) {
    if (auto* splitter = qobject_cast<CSplitExWnd*>(w); splitter != nullptr && splitter->m_pHost != nullptr)
      return *splitter->m_pHost;
    if (auto* host = dynamic_cast<ISplitExHost*>(w)) return *host;
  }
  return plain;
}

CSplitExWnd::CSplitExWnd(QWidget* parent) : QWidget(parent), m_panes(1) {
  // Needed for the bar cursors: without tracking, Qt sends move events only while a button is
  // down.
  setMouseTracking(true);
  m_tracker = new CSplitTracker(this);
}

CSplitExWnd::~CSplitExWnd() = default;

// Counts unbroken splitter parents only; any other widget in between ends the count. A splitter
// directly inside one outermost splitter has depth 2.
int CSplitExWnd::Depth() const {
  int depth = 1;
  for (const QWidget* up = parentWidget(); qobject_cast<const CSplitExWnd*>(up) != nullptr; up = up->parentWidget())
    ++depth;
  return depth;
}

bool CSplitExWnd::CreateStatic(QWidget* parent, int rows, int columns, int /*style*/, int id) {
  if (m_created) return false;
  int depth = 1;
  // The depth comes from the requested parent, since this widget may still sit elsewhere. All
  // checks run before the re-parenting, so a refused shape leaves the splitter where it was and
  // still open to another CreateStatic.
  if (auto* outer = qobject_cast<CSplitExWnd*>(parent)) depth = outer->Depth() + 1;
  if (!IsValidSplitShape(rows, columns, depth) || !m_layout.CreateStatic(rows, columns)) return false;
  if (parent != parentWidget()) setParent(parent);
  m_id = id;
  m_panes.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), nullptr);
  m_created = true;
  m_activeRow = m_activeColumn = 0;
  show();
  RecalcLayout();
  return true;
}

// A null pane just empties the cell. The layout is not run here, so a new pane keeps its own
// geometry until the next RecalcLayout.
bool CSplitExWnd::SetPane(int row, int column, QWidget* pane) {
  if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return false;
  // A window placed twice leaves its old cell empty.
  for (QPointer<QWidget>& other : m_panes)
    if (pane != nullptr && other == pane) other = nullptr;
  QPointer<QWidget>& slot = m_panes[Index(row, column)];
  // The window there goes, unless it was moved on first (a pane split
  // into a new splitter put in its own place).
  if (slot != nullptr && slot != pane && slot->parentWidget() == this) {
    slot->hide();
    slot->deleteLater();
  }
  slot = pane;
  if (pane != nullptr) {
    // Qt hides a widget when its parent changes, hence the show() that follows.
    if (pane->parentWidget() != this) pane->setParent(this);
    pane->show();
    // A newly added child lies on top of its siblings, so the overlay is raised again to stay
    // above the panes.
    m_tracker->raise();
  }
  return true;
}

QWidget* CSplitExWnd::GetPane(int row, int column) const {
  if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return nullptr;
  return m_panes[Index(row, column)];
}

// On false, row and column are left untouched. A null pane is refused at once because it would
// otherwise match the first empty cell.
bool CSplitExWnd::IsChildPane(const QWidget* pane, int& row, int& column) const {
  if (pane == nullptr) return false;
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColumnCount(); ++c)
      if (m_panes[Index(r, c)] == pane) {
        row = r;
        column = c;
        return true;
      }
  return false;
}

// The pane goes in first, so a cell outside the grid leaves the sizes alone. Both minimums are
// reset to 0, and the caller has to run RecalcLayout afterwards.
bool CSplitExWnd::PlaceExistingPane(QWidget* pane, int row, int column, int width, int height) {
  if (pane == nullptr || !SetPane(row, column, pane)) return false;
  SetRowInfo(row, height, 0);
  SetColumnInfo(column, width, 0);
  return true;
}

void CSplitExWnd::SetRowInfo(int row, int height, int minimum) { m_layout.SetRowInfo(row, height, minimum); }

void CSplitExWnd::SetColumnInfo(int column, int width, int minimum) { m_layout.SetColumnInfo(column, width, minimum); }

void CSplitExWnd::RecalcLayout() {
  m_layout.Layout(width(), height());
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColumnCount(); ++c) {
      QWidget* pane = m_panes[Index(r, c)];
      if (pane == nullptr) continue;
      const SplitRect rect = m_layout.PaneRect(r, c);
      // A pane with no room is hidden rather than left at its old place; it is shown again by the
      // first layout that gives it space.
      if (rect.width <= 0 || rect.height <= 0) {
        pane->hide();
        continue;
      }
      pane->setGeometry(ToQRect(rect));
      pane->show();
      // A nested splitter lays itself out now, not when a resize event
      // arrives, so the whole tree is right as soon as this returns.
      if (auto* nested = qobject_cast<CSplitExWnd*>(pane)) nested->RecalcLayout();
    }
  // The overlay matches the splitter's rectangle so that bar positions can be drawn without
  // conversion. The update repaints the bars where they now lie.
  m_tracker->setGeometry(rect());
  update();
}

// Empties the cell but keeps the grid's shape. The slot is cleared at once, so no layout touches
// the window while it waits for deletion.
void CSplitExWnd::DeleteView(int row, int column) {
  if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return;
  QPointer<QWidget>& slot = m_panes[Index(row, column)];
  if (slot != nullptr) {
    // Later: the pane may be the window whose command deletes it.
    slot->hide();
    slot->deleteLater();
  }
  slot = nullptr;
}

// The last row cannot be deleted. The views go while the old indexes still hold; then the layout
// drops the row and adjusts the active row through its reference argument.
bool CSplitExWnd::DeleteRow(int row) {
  if (row < 0 || row >= RowCount() || RowCount() <= 1) return false;
  const int columns = ColumnCount();
  for (int c = 0; c < columns; ++c) DeleteView(row, c);
  int activeRow = m_activeRow;
  const bool wasActive = activeRow == row;
  m_layout.DeleteRow(row, activeRow);
  // Cells are stored row by row: in a grid of 3 rows and 2 columns, deleting row 1 erases indexes
  // 2 and 3.
  m_panes.erase(m_panes.begin() + static_cast<std::ptrdiff_t>(row) * columns,
                m_panes.begin() + static_cast<std::ptrdiff_t>(row + 1) * columns);
  m_activeRow = activeRow;
  RecalcLayout();
  if (wasActive) SetActivePane(m_activeRow, m_activeColumn);
  return true;
}

bool CSplitExWnd::DeleteColumn(int column) {
  if (column < 0 || column >= ColumnCount() || ColumnCount() <= 1) return false;
  const int columns = ColumnCount();
  for (int r = 0; r < RowCount(); ++r) DeleteView(r, column);
  int activeColumn = m_activeColumn;
  const bool wasActive = activeColumn == column;
  // Runs from the last row back so that each erase leaves the earlier indexes valid. With 2 rows
  // and 3 columns, deleting column 1 erases index 4, then 1. The column count must be the one from
  // before the layout shrinks.
  for (int r = RowCount(); r-- > 0;) m_panes.erase(m_panes.begin() + static_cast<std::ptrdiff_t>(r) * columns + column);
  m_layout.DeleteColumn(column, activeColumn);
  m_activeColumn = activeColumn;
  RecalcLayout();
  if (wasActive) SetActivePane(m_activeRow, m_activeColumn);
  return true;
}

// A given pane takes precedence over row and column. If it is not one of this splitter's panes,
// the active cell stays as it was, yet the window is still activated. An empty cell does nothing
// and sends no signal.
void CSplitExWnd::SetActivePane(int row, int column, QWidget* pane) {
  if (pane == nullptr) pane = GetPane(row, column);
  if (pane == nullptr) return;
  int r = row, c = column;
  if (IsChildPane(pane, r, c)) {
    m_activeRow = r;
    m_activeColumn = c;
  }
  if (auto* nested = qobject_cast<CSplitExWnd*>(pane)) {
    // The inner splitter emits its own signal before this one does.
    nested->SetActivePane(0, 0);
  } else {
    if (!Host().ActivateView(pane)) pane->setFocus();
  }
  emit ActivePaneChanged(m_activeRow, m_activeColumn);
}

void CSplitExWnd::NotifyViews(int value) {
  for (const QPointer<QWidget>& pane : m_panes) {
    if (pane == nullptr) continue;
    if (auto* nested = qobject_cast<CSplitExWnd*>(pane.data()))
      nested->NotifyViews(value);
    else
      Host().HideHelperWindows(pane, value);
  }
}

// Builds the chain from the pane's own splitter outwards, one cell per level, because every
// splitter on the way must give its whole area to the pane. The outermost splitter reached keeps
// the zoom, whichever splitter was asked.
bool CSplitExWnd::ZoomPane(QWidget* pane) {
  std::vector<SplitZoomLink> chain;
  std::vector<std::pair<QPointer<CSplitExWnd>, const CSplitLayout*>> watched;
  CSplitExWnd* root = nullptr;
  QWidget* child = pane;
  for (auto* up = qobject_cast<CSplitExWnd*>(pane != nullptr ? pane->parentWidget() : nullptr); up != nullptr;
       up = qobject_cast<CSplitExWnd*>(up->parentWidget())) {
    int row = 0, column = 0;
    // A parent that does not hold the child in a cell ends the chain, since it has no row or
    // column to enlarge.
    if (!up->IsChildPane(child, row, column)) break;
    chain.push_back({&up->m_layout, row, column});
    watched.emplace_back(up, &up->m_layout);
    root = up;
    child = up;
  }
  // Only a pane of this splitter's own tree.
  bool inTree = false;
  // Checked before the old zoom ends, so a pane from another tree leaves the current zoom alone.
  for (QWidget* up = pane; up != nullptr && !inTree; up = up->parentWidget()) inTree = up == this;
  if (root == nullptr || !inTree) return false;
  // Any earlier zoom is undone first, so that the new one starts from the normal sizes. It stays
  // undone even if ZoomIn then fails.
  root->ZoomOut();
  if (!root->m_zoom.ZoomIn(chain)) return false;
  root->m_zoomChain = std::move(watched);
  root->RecalcLayout();
  return true;
}

// Can be called on any splitter of the tree, as it climbs to the outermost one, where the zoom is
// kept.
void CSplitExWnd::ZoomOut() {
  CSplitExWnd* root = this;
  while (auto* up = qobject_cast<CSplitExWnd*>(root->parentWidget())) root = up;
  if (!root->m_zoom.IsZoomed()) return;
  // A layout is a member of its splitter and dies with it. Entries whose splitter is gone must be
  // dropped before ZoomOut restores sizes, or it would work on destroyed layouts.
  for (const auto& [splitter, layout] : root->m_zoomChain)
    if (splitter.isNull()) root->m_zoom.Drop(layout);
  root->m_zoomChain.clear();
  root->m_zoom.ZoomOut();
  root->RecalcLayout();
}

// Read from the settings at each paint, so a colour change needs only a repaint.
QColor CSplitExWnd::BarColor() const { return QColorFromRef(AppSettings().m_clrSplitterBar); }

void CSplitExWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const QColor bar = BarColor();
  for (int r = 0; r < RowCount(); ++r) painter.fillRect(ToQRect(m_layout.RowBarRect(r)), bar);
  for (int c = 0; c < ColumnCount(); ++c) painter.fillRect(ToQRect(m_layout.ColumnBarRect(c)), bar);
}

void CSplitExWnd::resizeEvent(QResizeEvent*) { RecalcLayout(); }

void CSplitExWnd::UpdateCursor(const SplitHit& hit) {
  switch (hit.kind) {
    case SplitHit::kRowBar: setCursor(Qt::SplitVCursor); break;
    case SplitHit::kColumnBar: setCursor(Qt::SplitHCursor); break;
    case SplitHit::kCross: setCursor(Qt::SizeAllCursor); break;
    default: unsetCursor(); break;
  }
}

// A row or column of -1 means that no such bar is dragged; on a crossing both are set and both
// lines follow the mouse. The edge is clamped to the layout's limits: with limits of 40 and 200, a
// pointer near the top leaves the bar at 40.
void CSplitExWnd::MoveTracker(const QPoint& pos) {
  auto* tracker = static_cast<CSplitTracker*>(m_tracker);
  const int half = kSplitterBarSize / 2;
  tracker->rowBarTop = tracker->columnBarLeft = -1;
  if (m_drag.row >= 0) {
    int low = 0, high = 0;
    m_layout.RowBarLimits(m_drag.row, low, high);
    tracker->rowBarTop = std::clamp(pos.y() - half, low, high);
  }
  if (m_drag.column >= 0) {
    int low = 0, high = 0;
    m_layout.ColumnBarLimits(m_drag.column, low, high);
    tracker->columnBarLeft = std::clamp(pos.x() - half, low, high);
  }
  tracker->setGeometry(rect());
  tracker->raise();
  tracker->show();
  tracker->update();
}

void CSplitExWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint pos = event->position().toPoint();
  const SplitHit hit = m_layout.HitTest(pos.x(), pos.y());
  if (hit.kind != SplitHit::kRowBar && hit.kind != SplitHit::kColumnBar && hit.kind != SplitHit::kCross) return;
  m_drag = hit;
  MoveTracker(pos);
}

void CSplitExWnd::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (m_drag.kind != SplitHit::kNone)
    MoveTracker(pos);
  else
    UpdateCursor(m_layout.HitTest(pos.x(), pos.y()));
}

// The tracker is moved once more, so the drop uses the same clamped edge that was displayed.
// Releasing another button leaves the drag running. The signal comes last, when the panes already
// have their new sizes.
void CSplitExWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (m_drag.kind == SplitHit::kNone || event->button() != Qt::LeftButton) return;
  MoveTracker(event->position().toPoint());
  auto* tracker = static_cast<CSplitTracker*>(m_tracker);
  if (m_drag.row >= 0) m_layout.DragRowBar(m_drag.row, tracker->rowBarTop);
  if (m_drag.column >= 0) m_layout.DragColumnBar(m_drag.column, tracker->columnBarLeft);
  tracker->hide();
  m_drag = SplitHit{};
  RecalcLayout();
  emit BarDragged();
}

void CSplitExWnd::contextMenuEvent(QContextMenuEvent* event) {
  // The menu belongs to the bars: a pane's own click (a view that showed its
  // menu, or any child that left the event unanswered) is not the splitter's.
  if (childAt(event->pos()) != nullptr) {
    // Ignoring the event lets Qt offer it to the parent widget.
    event->ignore();
    return;
  }
  ShowContextMenu(0, event->globalPos());
}

void CSplitExWnd::ShowContextMenu(int /*flags*/, const QPoint& globalPos) {
  QMenu menu(this);
  QAction* property = menu.addAction(PropertyText());
  // The command number lets a host recognise the entry without comparing its translated text.
  property->setData(kPropertyCommand);
  QAction* chosen = Host().ExecMenu(menu, globalPos);
  // The actions die with the local menu, so the choice is handled here. A dismissed menu gives
  // null, which never equals the entry.
  if (chosen == property) OnProperty();
}

void CSplitExWnd::OnProperty() {
  const COLORREF initial = AppSettings().m_clrSplitterBar;
  const std::optional<COLORREF> chosen = Host().ChooseBarColor(this, initial);
  if (!chosen) return;
  // Saved with the General section later.
  AppSettings().m_clrSplitterBar = *chosen;
  // Every splitter of the window shares the colour.
  for (CSplitExWnd* splitter : window()->findChildren<CSplitExWnd*>()) splitter->update();
  // findChildren leaves out the window itself, so this covers a splitter that is its own top-level
  // window.
  update();
}
