// What the monitor grid's clicks ask of the view that shows it.
#pragma once

class QPoint;

// What the grid hands to its view. A false answer leaves the click to the
// grid's own handling.
class IMonitorGridActions {
 public:
  virtual ~IMonitorGridActions() = default;
  // A data cell was Ctrl+Alt+clicked.
  virtual bool ServerEdit(int row, int col) = 0;
  // A data cell was clicked (opens the row's symbol).
  virtual void RowClicked(int row) = 0;
  // The left button came up on data row `row` (0: no row); true when a
  // waiting chart took it, so it is no click of the grid's own.
  virtual bool ButtonReleased(int row) = 0;
  // The right button went down on grid row `row` (0 the header row, -1
  // outside the rows) at a global point.
  virtual bool RightPressed(int row, const QPoint& globalPos) = 0;
};

// A view that takes none of the grid's clicks.
class CNullMonitorGridActions : public IMonitorGridActions {
 public:
  bool ServerEdit(int, int) override { return false; }
  void RowClicked(int) override {}
  bool ButtonReleased(int) override { return false; }
  bool RightPressed(int, const QPoint&) override { return false; }
};
