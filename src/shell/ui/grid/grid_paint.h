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

class CGridRepaintThrottle;
class QPaintEvent;
class QTableView;
struct CGridRange;

namespace grid_paint {

// An opaque viewport (PaintView fills the background) and the table
// view's own grid lines turned off (their pen is none; the cells keep the
// pixel the lines take).
void PrepareGridView(QTableView& view);

// The paint event of a view set up so: the background outside the cells,
// the table view's own painting (`paintCells`, its paintEvent), then the
// grid lines, where and in the colour the table view draws them (`covers`
// are the grid's covered cells, which have no lines inside). The time it
// took goes to the view's `throttle`.
void PaintView(QTableView& view, QPaintEvent& event, const std::vector<CGridRange>& covers,
               CGridRepaintThrottle& throttle, const std::function<void()>& paintCells);

}  // namespace grid_paint
