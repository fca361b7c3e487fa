/*
 * Keeps one flag per row together with a running count of the set flags, a focused row and an
 * anchor. Clicks and keys come down to three moves: select one row, select a range or toggle a
 * row. Whatever changes the flags must change m_nSelected too, because ClearAll and
 * GetSelectedRows stop early on its word. A focus or anchor of -1 means none.
 */
#include "shell/controls/list_selection.h"

#include <algorithm>

void COwnerListSelection::SetMultiple(bool on) {
  m_bMultiple = on;
  if (!on && m_nSelected > 1) SelectOnly(GetCurrentSelected());
}

void COwnerListSelection::SetCount(int count) {
  count = std::max(0, count);
  if (count < GetCount()) {
    // The dropped rows are counted out before the resize, while their flags still exist.
    for (int row = count; row < GetCount(); ++row)
      if (m_selected[static_cast<size_t>(row)] != 0) --m_nSelected;
  }
  m_selected.resize(static_cast<size_t>(count), 0);
  if (m_nFocus >= count) m_nFocus = -1;
  if (m_nAnchor >= count) m_nAnchor = -1;
}

// The row must be in range, since nothing is checked here. Setting a flag to its present value
// leaves the count alone.
void COwnerListSelection::Set(int row, bool on) {
  uint8_t& flag = m_selected[static_cast<size_t>(row)];
  if ((flag != 0) == on) return;
  flag = on ? 1 : 0;
  m_nSelected += on ? 1 : -1;
}

void COwnerListSelection::ClearAll() {
  if (m_nSelected == 0) return;
  std::fill(m_selected.begin(), m_selected.end(), 0);
  m_nSelected = 0;
}

void COwnerListSelection::SelectOnly(int row) {
  ClearAll();
  if (!InRange(row)) {
    m_nFocus = m_nAnchor = -1;
    return;
  }
  Set(row, true);
  m_nFocus = m_nAnchor = row;
}

void COwnerListSelection::SelectRange(int row, bool keep) {
  if (!keep) ClearAll();
  // The anchor stays put while ranges change: with anchor 5, Shift+click on 2 selects 2 to 5, and
  // a following one on 7 selects 5 to 7. Without a valid anchor the range is the row alone, which
  // then becomes the anchor.
  const int from = InRange(m_nAnchor) ? m_nAnchor : row;
  const int first = std::min(from, row);
  const int last = std::max(from, row);
  for (int r = first; r <= last; ++r) Set(r, true);
  if (!InRange(m_nAnchor)) m_nAnchor = row;
  m_nFocus = row;
}

void COwnerListSelection::Click(int row, Keys keys) {
  if (!m_bMultiple) {
    if (InRange(row)) SelectOnly(row);
    return;
  }
  if (!InRange(row)) {
    // Below the last row: a plain click clears, a modified one keeps.
    if (!keys.shift && !keys.ctrl) ClearAll();
    return;
  }
  if (keys.shift) {
    SelectRange(row, keys.ctrl);
  } else if (keys.ctrl) {
    Set(row, !IsSelected(row));
    m_nFocus = m_nAnchor = row;
  } else {
    SelectOnly(row);
  }
}

void COwnerListSelection::RightClick(int row) {
  if (!InRange(row)) return;
  if (IsSelected(row)) {
    m_nFocus = row;
    return;
  }
  SelectOnly(row);
}

void COwnerListSelection::MoveFocus(int row, Keys keys) {
  if (!InRange(row)) return;
  if (!m_bMultiple || (!keys.shift && !keys.ctrl)) {
    SelectOnly(row);
  } else if (keys.shift) {
    SelectRange(row, keys.ctrl);
  } else {
    // Ctrl alone moves the focus and leaves the selection.
    m_nFocus = row;
  }
}

void COwnerListSelection::ToggleFocused() {
  if (!InRange(m_nFocus)) return;
  if (!m_bMultiple) {
    SelectOnly(m_nFocus);
    return;
  }
  Set(m_nFocus, !IsSelected(m_nFocus));
  m_nAnchor = m_nFocus;
}

void COwnerListSelection::SelectAll() {
  if (!m_bMultiple) return;
  std::fill(m_selected.begin(), m_selected.end(), 1);
  m_nSelected = GetCount();
}

std::vector<int> COwnerListSelection::GetSelectedRows() const {
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(m_nSelected));
  for (int row = 0; row < GetCount() && static_cast<int>(rows.size()) < m_nSelected; ++row)
    if (m_selected[static_cast<size_t>(row)] != 0) rows.push_back(row);
  return rows;
}

int COwnerListSelection::GetCurrentSelected() const {
  if (IsSelected(m_nFocus)) return m_nFocus;
  if (m_nSelected == 0) return -1;
  // The count is above zero here, so a flag of 1 exists and the search cannot run off the end.
  const auto it = std::find(m_selected.begin(), m_selected.end(), uint8_t{1});
  return static_cast<int>(it - m_selected.begin());
}
