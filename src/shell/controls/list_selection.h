// The selection of an owner-data list: which rows are selected, the focused
// row and the anchor a Shift range starts from. A list in single mode keeps
// at most one selected row and ignores the Shift and Ctrl keys; a list in
// multiple mode follows the usual rules (click, Shift+click range,
// Ctrl+click toggle, Ctrl+A, Shift+arrows).
#pragma once

#include <cstdint>
#include <vector>

class COwnerListSelection {
 public:
  struct Keys {
    bool shift = false;
    bool ctrl = false;
  };

  void SetMultiple(bool on);
  bool IsMultiple() const { return m_bMultiple; }

  // The number of rows; a selection, focus or anchor beyond it is dropped.
  void SetCount(int count);
  int GetCount() const { return static_cast<int>(m_selected.size()); }

  // A left click on `row` (outside 0..count-1: below the last row).
  void Click(int row, Keys keys);
  // A right click: a selected row keeps the selection and takes the focus;
  // any other row becomes the only selected one. Outside the rows nothing
  // changes.
  void RightClick(int row);
  // A key moved the focus to `row` (already kept inside the rows).
  void MoveFocus(int row, Keys keys);
  // Ctrl+Space toggles the focused row; Space alone selects it only.
  void ToggleFocused();
  void SelectAll();
  // The only selected row, or none for -1; focus and anchor go there too.
  void SelectOnly(int row);

  bool IsSelected(int row) const { return row >= 0 && row < GetCount() && m_selected[static_cast<size_t>(row)] != 0; }
  int GetSelectedCount() const { return m_nSelected; }
  // The selected rows in index order.
  std::vector<int> GetSelectedRows() const;
  // The focused row when it is selected, else the first selected row; -1.
  int GetCurrentSelected() const;
  int GetFocus() const { return m_nFocus; }
  int GetAnchor() const { return m_nAnchor; }

 private:
  bool InRange(int row) const { return row >= 0 && row < GetCount(); }
  void Set(int row, bool on);
  void ClearAll();
  // Exactly the rows between the anchor and `row` (both included), plus
  // what was selected before when `keep`.
  void SelectRange(int row, bool keep);

  bool m_bMultiple = false;
  std::vector<uint8_t> m_selected;
  int m_nSelected = 0;
  int m_nFocus = -1;
  int m_nAnchor = -1;
};
