/*
 * Extends the common grid for a monitor page: it sends clicks to the view's IMonitorGridActions,
 * keeps the current cell and sets the arrows of cells whose values move. Rows and columns count
 * from 1 here with 0 for the headers, while Qt's indexes count from 0, so each crossing adds or
 * takes 1. The event filter sees mouse events before the table does; a true answer from the view
 * stops them there, otherwise the table handles them as usual. Arrows appear only once a page is
 * attached and the cell has the arrow control.
 */
#include "pages/monitor/ui/monitor_grid_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "pages/monitor/monitor_page.h"
#include "shell/ui/frame/corvanti_frame.h"

namespace {

std::unique_ptr<CCVBitmapCtrl> MakePageArrowControl(int windowId, int bitmapBase) {
  return std::make_unique<CCVBitmapCtrl>(windowId, bitmapBase);
}

}  // namespace

CMonitorGrid::CMonitorGrid(QWidget* parent, IMonitorGridActions& actions)
    : CMonitorGrid(parent, actions, &MakePageArrowControl) {}

// Takes the maker as an argument so that other arrow controls can be put in. Whether arrow cells
// accept typing is read from the price control alone and applied to the whole grid.
CMonitorGrid::CMonitorGrid(QWidget* parent, IMonitorGridActions& actions, ArrowControlMaker make)
    : CGridWidget(parent),
      m_actions(actions),
      m_price(make(CCVBitmapCtrl::kPriceWindow, CCVBitmapCtrl::kThinArrows)),
      m_bid(make(CCVBitmapCtrl::kBidWindow, CCVBitmapCtrl::kThinArrows)),
      m_ask(make(CCVBitmapCtrl::kAskWindow, CCVBitmapCtrl::kThinArrows)),
      m_name(make(CCVBitmapCtrl::kNameWindow, CCVBitmapCtrl::kTriangles)) {
  // The controls say whether their cells take typing.
  Core().SetArrowEditsWritable(!m_price->IsEditReadOnly());
  // Whole rows are selected through their headers and dragged by them.
  SetRowSelectionOnly(true);
  SetRowDragMove(true);
  // In a scrolling view mouse events arrive at the viewport, so the filter is installed there and
  // on both headers' viewports.
  viewport()->installEventFilter(this);
  // The page's menu opens over the headers too.
  horizontalHeader()->viewport()->installEventFilter(this);
  verticalHeader()->viewport()->installEventFilter(this);
  // A chart waiting for a symbol takes the row the button comes up on.
  viewport()->setProperty(CCorvantiFrame::kRowPickerProperty, true);
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) m_actions.RowClicked(index.row() + 1);
  });
  SetGridLineColor(m_lineColor);
  // The corner cell selects every row.
  setCornerButtonEnabled(true);
  // Enter in a row's symbol cell walks down the symbols: the next row's
  // symbol cell becomes current and takes the typing; the last row stays.
  connect(this, &CGridWidget::rowEditorReturned, this, [this](int row) {
    // With 5 rows, Enter in row 3 opens the editor of row 4, while Enter in row 5 only makes that
    // row's symbol cell current. Rows outside the grid are ignored.
    if (row < 1 || row > GetRowCount()) return;
    if (row == GetRowCount()) {
      SetCurrentCell(row, 0);
      return;
    }
    clearSelection();
    SetCurrentCell(row + 1, 0);
    RowHeader().OpenRowEditor(row + 1);
  });
}

CMonitorGrid::~CMonitorGrid() = default;

// Gives null for a field without a moving arrow. The name control is not reached from here; only
// ResetRowArrows uses it in this code.
CCVBitmapCtrl* CMonitorGrid::ArrowControlOf(uint16_t fieldId) {
  switch (fieldId) {
    case 133: return m_price.get();
    case 129: return m_bid.get();
    case 130: return m_ask.get();
    default: return nullptr;
  }
}

void CMonitorGrid::SetRowCount(int rows) {
  Core().SetRowCount(rows);
  // A current cell that falls outside the grid is dropped whole: row and column go to -1 together,
  // so neither is left without the other.
  if (m_currentRow > rows) m_currentRow = m_currentCol = -1;
}

void CMonitorGrid::SetColCount(int cols) {
  Core().SetColCount(cols);
  if (m_currentCol > cols) m_currentRow = m_currentCol = -1;
}

void CMonitorGrid::SetValue(int row, int col, const std::string& text) {
  Core().SetValue(row, col, text);
  // The text is stored in any case; the arrow is worked out only for data cells with a page behind
  // them and the arrow control in their style.
  if (row < 1 || col < 1 || !m_page || Core().Look(row, col).control != EGridControl::ArrowEdit) return;
  // The arrow tells which way the value moved at its last change.
  if (CCVBitmapCtrl* control = ArrowControlOf(m_page->GetColumnField(col))) {
    CGridStyle arrow;
    // The control is told of each text written to the cell and answers with the arrow to show, so
    // writes must go through SetValue and not straight to the core.
    arrow.arrow = control->OnCellText(row, text);
    Core().SetCellStyle(row, col, arrow);
  }
}

void CMonitorGrid::SetGridLineColor(CGridColor color) {
  m_lineColor = color;
  QPalette palette = this->palette();
  // The table draws its grid lines in the style's grid line colour, which
  // follows the palette's mid colour.
  palette.setColor(QPalette::Mid, GridQColor(color));
  setPalette(palette);
  setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(GridQColor(color).name()));
}

void CMonitorGrid::ResetRowArrows(int row) {
  // The controls forget the row before the range check, so their state is cleared even when the
  // grid no longer has that row.
  for (CCVBitmapCtrl* control : {m_price.get(), m_bid.get(), m_ask.get(), m_name.get()}) control->ResetRow(row);
  if (row < 1 || row > GetRowCount() || GetColCount() < 1) return;
  CGridStyle none;
  none.arrow = EGridArrow::None;
  Core().SetRangeStyle({row, 1, row, GetColCount()}, none);
}

bool CMonitorGrid::GetCurrentCell(int& row, int& col) const {
  // The stored cell is checked against the present counts, because rows or columns may have gone
  // since. Row or column 0 is valid and means a header cell; on false the arguments are left as
  // they were.
  if (m_currentRow < 0 || m_currentCol < 0 || m_currentRow > GetRowCount() || m_currentCol > GetColCount())
    return false;
  row = m_currentRow;
  col = m_currentCol;
  return true;
}

void CMonitorGrid::SetCurrentCell(int row, int col) {
  if (row < 0 || col < 0 || row > GetRowCount() || col > GetColCount()) return;
  // Moving the index can call currentChanged, which stores the same cell. The members are still
  // set afterwards, because a header cell, or an index that is already current, brings no such
  // call.
  if (row >= 1 && col >= 1) setCurrentIndex(IndexOf(row, col));
  // Header cells have no index of the table: the grid keeps them itself.
  m_currentRow = row;
  m_currentCol = col;
}

void CMonitorGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  CGridWidget::currentChanged(current, previous);
  // An invalid index leaves the stored cell alone. A valid one is shifted by 1: Qt's (2, 4) is row
  // 3, column 5 here.
  if (current.isValid()) {
    m_currentRow = current.row() + 1;
    m_currentCol = current.column() + 1;
  }
}

bool CMonitorGrid::GetVisibleRows(int& first, int& last) const {
  const int rows = GetRowCount();
  if (rows < 1) return false;
  const int top = rowAt(0);
  if (top < 0) return false;
  // rowAt gives -1 below the last row. Ten rows of 20 pixels in a viewport 300 high give -1 at the
  // bottom, so last is 10; in a viewport 100 high and not scrolled, pixel 99 lies in index 4, so
  // last is 5.
  const int bottom = rowAt(viewport()->height() - 1);
  first = top + 1;
  last = bottom < 0 ? rows : bottom + 1;
  return true;
}

void CMonitorGrid::ScrollToRow(int topRow) {
  if (topRow < 1 || topRow > GetRowCount()) return;
  // rowViewportPosition is relative to what is scrolled into view; adding the offset gives the
  // distance from the top of the content. Row 11 at 20 pixels a row, scrolled by 60, is 140 + 60 =
  // 200.
  verticalScrollBar()->setValue(rowViewportPosition(topRow - 1) + verticalOffset());
}

bool CMonitorGrid::AllColumnsVisible() const { return horizontalHeader()->length() <= viewport()->width(); }

// A negative mode leaves that bar as it is, 0 hides it, 1 keeps it shown and any other value makes
// it automatic.
void CMonitorGrid::SetScrollBarModes(int horizontal, int vertical) {
  auto mode = [](int m) {
    return m == 0 ? EGridScrollBar::AlwaysOff : m == 1 ? EGridScrollBar::AlwaysOn : EGridScrollBar::Auto;
  };
  if (horizontal >= 0) SetScrollBarMode(Qt::Horizontal, mode(horizontal));
  if (vertical >= 0) SetScrollBarMode(Qt::Vertical, mode(vertical));
}

// Acts on the open editor only if it belongs to this row; an editor on another row stays open.
void CMonitorGrid::CancelSymbolEdit(int row) {
  // The refused text is not stored: the editor goes and the cell shows
  // what the page put back.
  if (QLineEdit* editor = RowHeader().RowEditorRow() == row ? RowHeader().RowEditor() : nullptr) {
    // Signals are blocked first, so that neither emptying the text nor hiding the editor is
    // reported as another edit.
    editor->blockSignals(true);
    editor->setText(QString());
    editor->hide();
  }
  RowHeader().viewport()->update();
}

// Locks nest: after two locks and one unlock, painting is still held. An unlock without a lock is
// ignored, so this method never ends more updates than it began.
void CMonitorGrid::LockPainting(bool lock) {
  if (lock) {
    ++m_paintLocks;
    Core().BeginUpdate();
  } else if (m_paintLocks > 0) {
    --m_paintLocks;
    Core().EndUpdate();
  }
}

void CMonitorGrid::Redraw() {
  // The headers are widgets of their own, and updating the table's viewport does not repaint them.
  viewport()->update();
  horizontalHeader()->viewport()->update();
  verticalHeader()->viewport()->update();
}

bool CMonitorGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    if (watched == horizontalHeader()->viewport() && m_actions.RightPressed(0, mouse->globalPosition().toPoint()))
      return true;
    if (watched == verticalHeader()->viewport()) {
      // Below the last row there is no logical index, so the view is told -1, not a row number.
      const int logical = verticalHeader()->logicalIndexAt(at);
      if (m_actions.RightPressed(logical >= 0 ? logical + 1 : -1, mouse->globalPosition().toPoint())) return true;
    }
  }
  if (watched == viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
    if (mouse->button() == Qt::RightButton) {
      const QModelIndex index = indexAt(mouse->position().toPoint());
      if (m_actions.RightPressed(index.isValid() ? index.row() + 1 : -1, mouse->globalPosition().toPoint()))
        return true;
    }
    // Both keys must be down; a further modifier such as Shift does not matter. When the view
    // takes the press, the table never sees it and so neither selects the cell nor starts a click.
    if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & both) == both) {
      const QModelIndex index = indexAt(mouse->position().toPoint());
      if (index.isValid() && m_actions.ServerEdit(index.row() + 1, index.column() + 1)) return true;
    }
  }
  if (watched == viewport() && event->type() == QEvent::MouseButtonRelease) {
    // A release taken by the view is kept from the table, which then emits no clicked signal, so
    // RowClicked does not open the row's symbol as well.
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex index = indexAt(mouse->position().toPoint());
    if (mouse->button() == Qt::LeftButton && m_actions.ButtonReleased(index.isValid() ? index.row() + 1 : 0))
      return true;
  }
  return CGridWidget::eventFilter(watched, event);
}
