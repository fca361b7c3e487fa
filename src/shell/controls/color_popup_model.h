// The rules of the colour pop-up, without a window: where its cells and
// boxes lie, which cell a point or a key reaches, which cell holds the
// starting colour, and what colour each highlighted cell reports.
#pragma once

#include "shell/controls/color_palette.h"

struct CPopupRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // Right and bottom edges are outside, as for every window rectangle.
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const CPopupRect&, const CPopupRect&) = default;
};

struct CPopupTextSize {
  int width = 0, height = 0;
};

class CColorPopupModel {
 public:
  // Cell numbers besides 0-39.
  static constexpr int kNoCell = -1;
  static constexpr int kCustomBox = -2;
  static constexpr int kAutomaticBox = -3;
  static constexpr int kCellCount = kPopupColorCount;
  static constexpr int kColumns = kPopupColumns;
  static constexpr int kRows = (kCellCount + kColumns - 1) / kColumns;
  static constexpr int kLastCell = kCellCount - 1;

  // A box exists only when its text is not empty.
  CColorPopupModel(COLORREF initialColor, bool hasAutomaticBox, bool hasCustomBox);

  // The cell size for a frame edge of `edge` pixels: 18, unless that leaves
  // less than 5 pixels of colour inside the edges.
  static int CellSizeForEdge(int edge);

  // Lays the pop-up out: the cells of `cellSize` pixels with `margin` pixels
  // around, the boxes sized to the larger of their texts, the window at
  // `origin` (the button's bottom-left corner) and kept inside `screen`;
  // when it would pass the screen's bottom it opens above `buttonTop`.
  void Layout(int cellSize, int margin, CPopupTextSize automaticText, CPopupTextSize customText, int originX,
              int originY, const CPopupRect& screen, int buttonTop);

  // The window in screen co-ordinates; cells and boxes in its client
  // co-ordinates.
  const CPopupRect& WindowRect() const { return m_window; }
  CPopupRect CellRect(int cell) const;
  const CPopupRect& AutomaticBoxRect() const { return m_automaticRect; }
  const CPopupRect& CustomBoxRect() const { return m_customRect; }
  bool HasAutomaticBox() const { return m_hasAutomatic; }
  bool HasCustomBox() const { return m_hasCustom; }
  bool Exists(int cell) const;

  // The cell or box under a client point; kNoCell where there is none.
  int HitTest(int x, int y) const;

  // The cell an arrow key reaches from the hot cell.
  enum class EKey { kDown, kUp, kRight, kLeft };
  int CellAfterKey(EKey key) const;

  // The cell that holds the starting colour: the automatic box for the
  // automatic colour, else the first cell of exactly that colour, else the
  // custom box; kNoCell when none of them exists.
  int ChosenCell() const { return m_chosen; }
  int HotCell() const { return m_hot; }

  // Highlights `cell` (a number past the last cell counts as the custom
  // box). Returns the colour to report as hovered: the starting colour for
  // the custom box, else the cell's colour (the automatic colour for the
  // automatic box), which also becomes the current colour. False when the
  // cell does not exist or is already hot: nothing changes and nothing is
  // reported.
  bool SetHot(int cell, COLORREF* hovered);

  COLORREF InitialColor() const { return m_initial; }
  COLORREF CurrentColor() const { return m_current; }
  void SetCurrentColor(COLORREF color) { m_current = color; }
  // A cancelled choice ends with the starting colour.
  void RevertToInitial() { m_current = m_initial; }

 private:
  int FirstPresent(int a, int b, int fallback) const;

  COLORREF m_initial;
  COLORREF m_current;
  bool m_hasAutomatic;
  bool m_hasCustom;
  int m_chosen = kNoCell;
  int m_hot = kNoCell;
  int m_cellSize = 18;
  int m_margin = 2;
  int m_cellsTop = 0;  // y of the first row of cells, below the automatic box
  CPopupRect m_window;
  CPopupRect m_automaticRect;
  CPopupRect m_customRect;
};
