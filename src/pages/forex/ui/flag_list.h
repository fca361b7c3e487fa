// CFlagList: the drop-down list of a forex header flag cell, a small popup
// grid with one flag per row (USD to EUR). A click on a row picks that
// currency; Enter, line feed or losing activation closes it without one.
#pragma once

#include <functional>
#include <string>

#include "shell/ui/grid/grid_widget.h"

class CFlagList : public CGridWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 81;
  static constexpr int kHeight = 178;
  static constexpr int kRowHeight = 30;

  explicit CFlagList(QWidget* owner);
  // Opens the list below-left of a header cell (global position).
  void CreatePopup(const QPoint& globalTopLeft);
  void OnInitialUpdate();
  // Picks list row `row` (1-based).
  void Pick(int row);

  // Told the code picked; the list then closes itself.
  std::function<void(const std::string&)> onPick;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};
