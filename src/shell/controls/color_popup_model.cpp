/*
 * Works out the colour pop-up's geometry, key movement and highlighting as plain numbers. The
 * constructor finds the cell of the starting colour, and Layout must run before rectangles or hit
 * tests mean anything, since it sets the cell size, margins and boxes they use. HitTest and
 * CellAfterKey just answer with a cell number; passing that number to SetHot is what moves the
 * highlight and updates the current colour.
 */
#include "shell/controls/color_popup_model.h"

#include <algorithm>

CColorPopupModel::CColorPopupModel(COLORREF initialColor, bool hasAutomaticBox, bool hasCustomBox)
    : m_initial(initialColor), m_current(initialColor), m_hasAutomatic(hasAutomaticBox), m_hasCustom(hasCustomBox) {
  // The automatic colour has a non-zero high byte, which no cell colour has. Without an automatic
  // box it therefore matches nothing in the loop and ends at the custom box, or at kNoCell.
  if (initialColor == kAutomaticColor && m_hasAutomatic) {
    m_chosen = kAutomaticBox;
    return;
  }
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (PopupColor(cell)->color == initialColor) {
      m_chosen = cell;
      return;
    }
  }
  if (m_hasCustom) m_chosen = kCustomBox;
}

// Edge 5 leaves 18 - 10 - 2 = 6 pixels and keeps 18; edge 6 would leave 4, so the cell grows to
// 19, which leaves exactly 5.
int CColorPopupModel::CellSizeForEdge(int edge) {
  constexpr int kCell = 18;
  return kCell - 2 * edge - 2 < 5 ? 2 * edge + 7 : kCell;
}

void CColorPopupModel::Layout(int cellSize, int margin, CPopupTextSize automaticText, CPopupTextSize customText,
                              int originX, int originY, const CPopupRect& screen, int buttonTop) {
  m_cellSize = cellSize;
  m_margin = margin;
  int boxWidth = 0, boxHeight = 0;
  if (m_hasAutomatic || m_hasCustom) {
    const int textWidth = std::max(m_hasAutomatic ? automaticText.width : 0, m_hasCustom ? customText.width : 0);
    const int textHeight = std::max(m_hasAutomatic ? automaticText.height : 0, m_hasCustom ? customText.height : 0);
    // With margin 2 and text 13 high, boxHeight is 23. An automatic box then spans y 2 to 27 and
    // pushes the first row of cells from y 2 down to 31.
    boxHeight = textHeight + 4 * margin + 2;
    boxWidth = textWidth + 2 * margin;
  }
  int width = kColumns * cellSize + 2 * margin;
  int height = kRows * cellSize + 2 * margin;
  m_cellsTop = margin;
  m_automaticRect = {};
  m_customRect = {};
  if (m_hasAutomatic) {
    width = std::max(width, boxWidth);
    m_automaticRect = {margin, margin, width - margin, boxHeight + 2 * margin};
    height += boxHeight + 3 * margin;
    m_cellsTop += boxHeight + 3 * margin;
  }
  if (m_hasCustom) {
    width = std::max(width, boxWidth);
    // The height so far is the top of the custom box, so this must come before the box's own share
    // is added.
    m_customRect = {margin, height, width - margin, height + margin + boxHeight};
    height += boxHeight + 3 * margin;
  }
  // A wider custom box widens the automatic box with it.
  if (m_hasAutomatic) m_automaticRect.right = width - margin;

  int left = originX, top = originY;
  // The left edge is corrected last, so a pop-up wider than the screen lines up with the screen's
  // left side.
  if (left + width > screen.right) left = screen.right - width;
  if (left < screen.left) left = screen.left;
  if (top + height > screen.bottom) top = buttonTop - height;
  m_window = {left, top, left + width, top + height};
}

bool CColorPopupModel::Exists(int cell) const {
  if (cell == kAutomaticBox) return m_hasAutomatic;
  if (cell == kCustomBox) return m_hasCustom;
  return cell >= 0 && cell < kCellCount;
}

CPopupRect CColorPopupModel::CellRect(int cell) const {
  if (cell < 0 || cell >= kCellCount) return {};
  const int left = (cell % kColumns) * m_cellSize + m_margin;
  const int top = (cell / kColumns) * m_cellSize + m_cellsTop;
  return {left, top, left + m_cellSize, top + m_cellSize};
}

int CColorPopupModel::HitTest(int x, int y) const {
  if (m_hasCustom && m_customRect.Contains(x, y)) return kCustomBox;
  if (m_hasAutomatic && m_automaticRect.Contains(x, y)) return kAutomaticBox;
  const int dx = x - m_margin, dy = y - m_cellsTop;
  // Negative offsets must go before the division, which rounds toward zero: -5 / 18 is 0 and would
  // count as the first column.
  if (dx < 0 || dy < 0 || m_cellSize <= 0) return kNoCell;
  const int column = dx / m_cellSize, row = dy / m_cellSize;
  if (column >= kColumns || row >= kRows) return kNoCell;
  const int cell = row * kColumns + column;
  return cell < kCellCount ? cell : kNoCell;
}

// The fallback is returned without a check, so it must be a cell that exists; callers pass 0 or
// kLastCell.
int CColorPopupModel::FirstPresent(int a, int b, int fallback) const {
  if (Exists(a)) return a;
  if (Exists(b)) return b;
  return fallback;
}

// Left and Right walk one ring: automatic box, cells 0 to 39, custom box, and round again,
// skipping absent boxes. Up and Down move by 8 and leave the grid at its edge, so Down from 35
// goes to the custom box, else the automatic box, else cell 0.
int CColorPopupModel::CellAfterKey(EKey key) const {
  int from = m_hot;
  if (from == kNoCell) {
    // Nothing highlighted yet: the first key lands on the starting colour.
    if (m_chosen != kNoCell) return m_chosen;
    return key == EKey::kDown || key == EKey::kRight ? FirstPresent(kAutomaticBox, 0, 0) : kLastCell;
  }
  switch (key) {
    case EKey::kDown:
      if (from == kAutomaticBox) return 0;
      if (from == kCustomBox) return FirstPresent(kAutomaticBox, 0, 0);
      if (from + kColumns < kCellCount) return from + kColumns;
      return FirstPresent(kCustomBox, kAutomaticBox, 0);
    case EKey::kUp:
      if (from == kAutomaticBox) return FirstPresent(kCustomBox, kLastCell, kLastCell);
      if (from == kCustomBox) return kLastCell;
      if (from >= kColumns) return from - kColumns;
      return FirstPresent(kAutomaticBox, kCustomBox, kLastCell);
    case EKey::kRight:
      if (from == kAutomaticBox) return 0;
      if (from == kCustomBox) return FirstPresent(kAutomaticBox, 0, 0);
      if (from + 1 < kCellCount) return from + 1;
      return FirstPresent(kCustomBox, kAutomaticBox, 0);
    case EKey::kLeft:
      if (from == kAutomaticBox) return FirstPresent(kCustomBox, kLastCell, kLastCell);
      if (from == kCustomBox) return kLastCell;
      if (from > 0) return from - 1;
      return FirstPresent(kAutomaticBox, kCustomBox, kLastCell);
  }
  return from;
}

bool CColorPopupModel::SetHot(int cell, COLORREF* hovered) {
  if (cell >= kCellCount) cell = kCustomBox;
  if (!Exists(cell) || cell == m_hot) return false;
  m_hot = cell;
  // The custom box keeps this value and leaves m_current alone, so after a visit to a cell the
  // reported colour and CurrentColor can differ.
  COLORREF color = m_initial;
  if (cell == kAutomaticBox) {
    color = m_current = kAutomaticColor;
  } else if (cell >= 0) {
    color = m_current = PopupColor(cell)->color;
  }
  if (hovered) *hovered = color;
  return true;
}
