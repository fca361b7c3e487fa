// The monitor grid's own cell controls over the shared grid: the arrow edit
// controls ("Price", "Bid", "Ask", "Name") remember each row's last value
// and say whether its latest change was a rise or a fall, which the grid
// shows as the cell's arrow (the shared grid draws it); the sort-flag
// control puts the sort arrow on the header of the sorted column.
// No Qt here: the controls are rules; the grid widget draws.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/grid/grid_style.h"

class CGridWidget;

class CCVBitmapCtrl {
 public:
  // Rows 1 to 9999 are addressable, as the page's rows.
  static constexpr int kRows = 9999;
  // The two picture sets: thin arrows and solid triangles.
  static constexpr int kThinArrows = 625;
  static constexpr int kTriangles = 629;

  // Control and window ids of the four arrow edit controls.
  enum : int { kPriceId = 16601, kBidId = 16603, kAskId = 16604, kNameId = 16605 };
  enum : int { kPriceWindow = 19000, kBidWindow = 19001, kAskWindow = 19002, kNameWindow = 19003 };

  CCVBitmapCtrl(int windowId, int bitmapBase);
  virtual ~CCVBitmapCtrl() = default;

  // The arrow of row `row` once its cell shows `text`: an empty text
  // forgets the row's value and shows none; a value of (about) 0 or no
  // number changes nothing; the first value shows none; later values rise
  // or fall against the previous one and an equal value keeps the arrow.
  // The "Name" control tests the row's pushed value instead of the text.
  EGridArrow OnCellText(int row, const std::string& text);
  // The row's value and picture are forgotten (its cells were cleared,
  // moved or removed). Row 0 is ignored.
  void ResetRow(int row);
  // The value the "Name" control tests for the row. Row 0 is ignored.
  void SetPushedValue(int row, double value);

  // The cells of these columns show values only: nothing is typed into
  // them.
  virtual bool IsEditReadOnly() const { return true; }

  int WindowId() const { return m_windowId; }
  int BitmapBase() const { return m_bitmapBase; }
  // The picture shown for the row: 0 none, the base for a rise, base + 2
  // for a fall.
  int RowPicture(int row) const;
  double PreviousValue(int row) const;

 private:
  static bool IsRow(int row) { return row >= 1 && row <= kRows; }

  int m_windowId;
  int m_bitmapBase;
  std::vector<double> m_previous;
  std::vector<int> m_picture;
  std::vector<double> m_pushed;
};

// The floating monitor grid's arrow edit control: the same arrows, but its
// cells take typing (the typed text stays until the cell's next value).
class CCVBitmapCtrl2 : public CCVBitmapCtrl {
 public:
  using CCVBitmapCtrl::CCVBitmapCtrl;
  bool IsEditReadOnly() const override { return false; }
};

// The leading number of a cell text as the arrow controls read it: blanks
// skipped, conversion stops at the first character that is no part of a
// number (a trailing K or M is ignored); no number gives 0.
double LeadingNumber(const std::string& text);

// The header control that shows which column the rows are sorted by.
class CSortFlagComboBox {
 public:
  static constexpr int kControlId = 16602;
  explicit CSortFlagComboBox(CGridWidget* grid = nullptr) : m_grid(grid) {}

  // Column `col` sorted ascending (0) or descending (1); any other
  // direction shows no arrow.
  void SetSortColumn(int col, int direction);
  int SortColumn() const { return m_column; }
  int SortDirection() const { return m_direction; }

 private:
  CGridWidget* m_grid;
  int m_column = -1;
  int m_direction = -1;
};
