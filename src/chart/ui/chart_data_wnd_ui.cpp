/*
 * Shows the chart data table and the chart data list as two tool windows, each a grid driven by
 * its own logic object. EnsureChartDataWindows makes the pair and registers both logic objects
 * through SetChartDataWindows; close and move events go to the logic, which sets the frame's
 * title, showing and size. Each window withdraws its own logic when destroyed. The spread grid
 * stands apart from the pair and turns a left release into a row choice.
 */
#include "chart/ui/chart_data_wnd_ui.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include "platform/ui/ui_text.h"
#include "shell/ui/app.h"
#include "shell/ui/grid/grid_widget.h"
#include "shell/ui/main_frame_host.h"

namespace {

// Where the windows first stand over the main frame.
const QRect kDataWindowRect(160, 100, 540, 360);
const QRect kDataListRect(10, 70, 160, 330);

// QPointer turns null when its window is deleted, also when a Qt parent deletes it, so neither
// entry is left dangling.
struct CDataWindowPair {
  QPointer<CChartDataWindow> table;
  QPointer<CChartDataListWindow> list;
};

CDataWindowPair& Pair() {
  static CDataWindowPair pair;
  return pair;
}

QWidget* MainWindow() {
  CCorvantiApp* app = CCorvantiApp::Instance();
  CMainFrameHost* host = app ? app->GetMainFrame() : nullptr;
  return host ? host->Window() : nullptr;
}

void RegisterPair() {
  CDataWindowPair& pair = Pair();
  SetChartDataWindows(pair.table ? &pair.table->Logic() : nullptr, pair.list ? &pair.list->Logic() : nullptr);
}

// The grid's top-left cell: the caption of the time (or item) column, which
// the table view's corner leaves blank.
class CGridCornerCell : public QWidget {
 public:
  explicit CGridCornerCell(CGridWidget& grid) : QWidget(&grid), m_grid(grid) {
    // Clicks fall through to the grid underneath, so the caption covers the corner without taking
    // its mouse input.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QHeaderView* header :
         {static_cast<QHeaderView*>(&grid.ColumnHeader()), static_cast<QHeaderView*>(&grid.RowHeader())})
      connect(header, &QHeaderView::geometriesChanged, this, [this] { Place(); });
    Place();
  }
  void Place() {
    const int frame = m_grid.frameWidth();
    // The cell is a child of the grid, not of its viewport, so it starts inside the frame and
    // takes its size from the two headers.
    setGeometry(frame, frame, m_grid.RowHeader().width(), m_grid.ColumnHeader().height());
    raise();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const CGridCore& core = m_grid.Core();
    PaintGridCell(painter, rect(), QVariant(UiText(core.Value(0, 0))), core.Look(0, 0), m_grid.Zoom(), false, -1);
  }

 private:
  CGridWidget& m_grid;
};

}  // namespace

// ---- CChartDataFrame ----

CChartDataFrame::CChartDataFrame(QWidget* parent, const QRect& rect)
    : QWidget(parent, Qt::Tool), m_grid(new CGridWidget(this)) {
  // The windows stand over the main frame at their places in it.
  const QPoint origin = parent ? parent->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
  // The widget is still hidden, so Qt holds back the move and resize events until it is shown.
  // Their handlers need m_corner and the derived class's FrameLogic, and neither exists yet.
  setGeometry(rect.translated(origin));
  m_grid->setGeometry(0, 0, width(), height());
  m_grid->SetScrollBarMode(Qt::Vertical, EGridScrollBar::AlwaysOn);
  m_grid->SetScrollBarMode(Qt::Horizontal, EGridScrollBar::Auto);
  m_corner = new CGridCornerCell(*m_grid);
  hide();
}

CChartDataFrame::~CChartDataFrame() = default;

void CChartDataFrame::SetFrameTitle(const std::string& title) { setWindowTitle(UiText(title)); }

void CChartDataFrame::ShowFrame(bool on) {
  if (on) {
    show();
    raise();
  } else {
    hide();
  }
}

void CChartDataFrame::FitColumns(int columnsWidth, int height) {
  const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int frame = 2 * m_grid->frameWidth();
  // Adds room for the vertical scroll bar and both frame edges: columns of 200 with a 16 pixel bar
  // and a 1 pixel frame give a width of 218.
  resize(columnsWidth + scroll + frame, height);
}

void CChartDataFrame::closeEvent(QCloseEvent* event) {
  // The windows live as long as the program: closing only hides them.
  event->ignore();
  FrameLogic().OnSysClose();
}

void CChartDataFrame::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FrameLogic().OnMoved();
}

void CChartDataFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_grid->setGeometry(0, 0, width(), height());
  static_cast<CGridCornerCell*>(m_corner)->Place();
}

// ---- the two windows ----

CChartDataWindow::CChartDataWindow(QWidget* parent)
    : CChartDataFrame(parent, kDataWindowRect), m_logic(std::make_unique<CChartDataWnd>(GridWidget().Core(), this)) {
  setWindowTitle(UiText(m_logic->GetTitle()));
}

CChartDataWindow::~CChartDataWindow() {
  // Withdraws only this window's logic and passes the list's on unchanged. The body runs before
  // m_logic is destroyed, so the registered pointer goes first.
  if (GetChartDataWnd() == m_logic.get()) SetChartDataWindows(nullptr, GetChartDataListWnd());
}

CChartDataListWindow::CChartDataListWindow(QWidget* parent)
    : CChartDataFrame(parent, kDataListRect), m_logic(std::make_unique<CChartDataListWnd>(GridWidget().Core(), this)) {
  // The narrow list keeps its width for the values while it needs no scrolling.
  GridWidget().SetScrollBarMode(Qt::Vertical, EGridScrollBar::Auto);
  setWindowTitle(ResText(kStringChartDataList));
}

CChartDataListWindow::~CChartDataListWindow() {
  if (GetChartDataListWnd() == m_logic.get()) SetChartDataWindows(GetChartDataWnd(), nullptr);
}

// ---- CChartSpreadGrid ----

bool CChartSpreadGrid::OnLButtonClickedRowCol(int row, int col) {
  (void)col;
  if (!parentWidget()) return true;
  // An editor still open writes its text into the cell it edits.
  if (state() == QAbstractItemView::EditingState) {
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (editor->isVisible()) commitData(editor);
  }
  // Runs after the commit, so the edited text is stored before the page changes its current
  // series.
  if (selectRow) selectRow(row);
  return true;
}

void CChartSpreadGrid::mouseReleaseEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !index.isValid()) {
    CGridWidget::mouseReleaseEvent(event);
    return;
  }
  // The model index counts from 0 without the headers, while grid cells count them as row and
  // column 0: index (0, 0) is cell (1, 1).
  OnLButtonClickedRowCol(index.row() + 1, index.column() + 1);
  event->accept();
}

// ---- the main frame's pair ----

CChartDataWindow* GetChartDataWindow() { return Pair().table.data(); }
CChartDataListWindow* GetChartDataListWindow() { return Pair().list.data(); }

void EnsureChartDataWindows() {
  CDataWindowPair& pair = Pair();
  if (pair.table && pair.list) return;
  static bool cleanupAdded = false;
  if (!cleanupAdded) {
    cleanupAdded = true;
    // Qt runs post routines as the application object is destroyed, so the windows go before
    // static destruction. The flag keeps this to one registration, even if the pair is made again.
    qAddPostRoutine(&DestroyChartDataWindows);
  }
  QWidget* parent = MainWindow();
  // Only the missing window is made, so a surviving one keeps its state.
  if (!pair.table) pair.table = new CChartDataWindow(parent);
  if (!pair.list) pair.list = new CChartDataListWindow(parent);
  RegisterPair();
}

void DestroyChartDataWindows() {
  CDataWindowPair& pair = Pair();
  // Deleting the table registers the list alone, and deleting the list then clears that too. A
  // window already deleted by its parent reads as null here, and deleting null does nothing.
  delete pair.table.data();
  delete pair.list.data();
  pair.table = nullptr;
  pair.list = nullptr;
  SetChartDataWindows(nullptr, nullptr);
}
