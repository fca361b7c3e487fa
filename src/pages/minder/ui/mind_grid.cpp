/*
 * Turns the base grid's events into the page's two signals and passes header clicks to the owner
 * for sorting. Right clicks arrive by two paths, the grid's own mouse press and an event filter on
 * the row header, and both end in RightClickCell. Rows count from 1 and column 0 is the symbol in
 * the row header, while Qt's indexes count from 0.
 */
#include "pages/minder/ui/mind_grid.h"

#include <QtGui/QMouseEvent>
#include <cctype>

#include "pages/minder/ui/minder_view.h"

CMindGrid::CMindGrid(QWidget* parent, CCorvantiViewMinder* owner) : CGridWidget(parent), m_owner(owner) {
  setObjectName(QStringLiteral("mindGrid"));
  setContextMenuPolicy(Qt::NoContextMenu);
  connect(this, &CGridWidget::cellEdited, this, &CMindGrid::OnCellEdited);
  connect(this, &CGridWidget::columnHeaderClicked, this, [this](int col) {
    if (m_owner) m_owner->SortByColumn(col);
  });
  // Enter in a symbol cell goes on to the next row's symbol.
  connect(this, &CGridWidget::rowEditorReturned, this, [this](int row) {
    // Rows count from 1, so Enter in the last row opens nothing.
    if (row + 1 <= Core().RowCount()) RowHeader().OpenRowEditor(row + 1);
  });
  // The row header's viewport receives its own mouse events, which never reach mousePressEvent
  // here.
  RowHeader().viewport()->installEventFilter(this);
}

void CMindGrid::OnCellEdited(int row, int col) {
  if (col == 0) {
    std::string text = Core().Value(row, 0);
    // toupper is undefined for negative values, so bytes above 127 go through unsigned char.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // Stored before the signal below, so listeners read the cleaned symbol.
    Core().SetValue(row, 0, text);
  }
  emit minderCellEdited(row, col);
}

void CMindGrid::RightClickCell(int row, int col) { emit minderCellRClick(row, col); }

void CMindGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
      setCurrentIndex(index);
      // Model column 0 is grid column 1, because the symbol column lives in the header.
      RightClickCell(index.row() + 1, index.column() + 1);
    }
    event->accept();
    return;
  }
  CGridWidget::mousePressEvent(event);
}

bool CMindGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == RowHeader().viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      const int section = RowHeader().logicalIndexAt(mouse->position().toPoint());
      if (section >= 0) RightClickCell(section + 1, 0);
      // Ends the event here, so the header does not act on the right press as well.
      return true;
    }
  }
  return CGridWidget::eventFilter(watched, event);
}
