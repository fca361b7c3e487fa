// CMindGrid: the minder page's grid of alert items. It hands the page two
// notices, as queued signals so the page handles them after the grid has
// finished with the event: a cell whose editing ended (the symbol column's
// text upper-cased and cut of trailing blanks first) and a right click in a
// cell. A click on a column header asks the owner page to sort.
#pragma once

#include "shell/ui/grid/grid_widget.h"

class CCorvantiViewMinder;

class CMindGrid : public CGridWidget {
  Q_OBJECT
 public:
  explicit CMindGrid(QWidget* parent = nullptr, CCorvantiViewMinder* owner = nullptr);

  CCorvantiViewMinder* Owner() const { return m_owner; }
  // What a right click on grid cell (row, col) does (tests and the row
  // header's clicks come here too).
  void RightClickCell(int row, int col);

 signals:
  void minderCellEdited(int row, int col);
  void minderCellRClick(int row, int col);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnCellEdited(int row, int col);

  CCorvantiViewMinder* m_owner = nullptr;
};
