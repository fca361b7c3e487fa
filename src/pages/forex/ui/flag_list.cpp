/*
 * Fills a popup grid with the pickable currencies, one flag and code per row, and reports the
 * chosen code through onPick. A left click on a row leads from mousePressEvent to Pick, while
 * Enter or a press outside closes the list with no report.
 */
#include "pages/forex/ui/flag_list.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

#include "pages/forex/currency_table.h"

CFlagList::CFlagList(QWidget* owner) : CGridWidget(owner) {
  setObjectName(QStringLiteral("flagList"));
  setWindowFlags(Qt::Popup);
  // Closing also deletes the list, so each object serves for one showing.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kWidth, kHeight);
}

void CFlagList::OnInitialUpdate() {
  CGridCore& core = Core();
  core.SetRowCount(CCurrencyTable::kPickable);
  core.SetColCount(1);
  core.SetDefaultRowHeight(kRowHeight);
  core.SetDefaultColWidth(kWidth - 20);
  ColumnHeader().hide();
  RowHeader().hide();
  CGridStyle standard;
  standard.control = EGridControl::Picture;
  standard.readOnly = true;
  standard.font = CGridFont{"Arial", 8, 400, false};
  core.SetStandardStyle(standard);
  // Row 0 is the header, so table item j sits in row j + 1; Pick subtracts the 1 again.
  for (int j = 0; j < CCurrencyTable::kPickable; ++j) {
    CGridStyle style;
    style.picture = j;
    core.SetCellStyle(j + 1, 1, style);
    core.SetValue(j + 1, 1, GetCurrencyTable().Item(j).code);
  }
  SetScrollBarMode(Qt::Horizontal, EGridScrollBar::AlwaysOff);
  SetScrollBarMode(Qt::Vertical, EGridScrollBar::AlwaysOn);
}

void CFlagList::CreatePopup(const QPoint& globalTopLeft) {
  OnInitialUpdate();
  move(globalTopLeft.x() - 1, globalTopLeft.y());
  show();
  setFocus();
}

void CFlagList::Pick(int row) {
  if (row < 1 || row > CCurrencyTable::kPickable) return;
  const std::string code = GetCurrencyTable().Item(row - 1).code;
  // The callback is copied because close() leads to the deletion of this object, and the call
  // comes after it.
  const auto pick = onPick;
  close();
  if (pick) pick(code);
}

void CFlagList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    close();
    return;
  }
  CGridWidget::keyPressEvent(event);
}

void CFlagList::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid()) {
    Pick(index.row() + 1);
    return;
  }
  // A popup also receives presses made outside it, with positions beyond its own rectangle.
  if (!rect().contains(event->position().toPoint())) {
    close();
    return;
  }
  CGridWidget::mousePressEvent(event);
}
