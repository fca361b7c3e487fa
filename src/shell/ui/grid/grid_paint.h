// The parts of a grid view's painting that the table view does slowly,
// done here to the same pixels:
// - the grid lines, which the table view strokes a pixel at a time (a
//   full-screen grid of live rates spent a seventh of each repaint on them),
//   are filled as one-pixel rectangles;
// - the background, which the widget system fills under the whole repaint
//   before the cells cover it again, is filled only where no cell is.
// A view set up by PrepareGridView paints through PaintView.
#pragma once

#include <functional>
#include <vector>

class QPaintEvent;
class QRegion;
class QStyleOptionViewItem;
class QTableView;
struct CGridRange;

namespace grid_paint {

// An opaque viewport (the background is FillOutsideCells') and the table
// view's own grid lines turned off (their pen is none; the cells keep the
// pixel the lines take).
void PrepareGridView(QTableView& view);

// Fills the parts of `region` (viewport coordinates) that the table view
// paints no cell over with the viewport's background.
void FillOutsideCells(QTableView& view, const QRegion& region);

// The paint event of a view set up so: FillOutsideCells, the table view's
// own painting (`paintCells`, its paintEvent), DrawGridLines.
void PaintView(QTableView& view, QPaintEvent& event, const std::vector<CGridRange>& covers,
               const std::function<void()>& paintCells);

// The grid lines over `region`, where and in the colour the table view
// draws them; `covers` are the grid's covered cells (they have no lines
// inside) and `option` the view's item option.
void DrawGridLines(QTableView& view, const QRegion& region, const QStyleOptionViewItem& option,
                   const std::vector<CGridRange>& covers);

}  // namespace grid_paint
