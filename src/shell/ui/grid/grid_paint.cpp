#include "shell/ui/grid/grid_paint.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QTableView>
#include <algorithm>

#include "shell/grid/grid_core.h"
#include "shell/ui/grid/grid_model.h"
#include "shell/ui/grid/grid_widget.h"

namespace grid_paint {

namespace {

// The last pixel (viewport coordinates) that the table view paints cells
// to along a header: the end of its sections less the scrolled part.
int CellsEnd(const QHeaderView& header) { return header.length() - header.offset() - 1; }

// The pixels along `header` that the table view paints cells over, from 0:
// it takes the sections from the one at 0 to the one at the header's own
// extent (a header smaller than the viewport leaves the rest bare); -1
// when it paints none.
int CoveredEnd(const QHeaderView& header, int extent) {
  if (header.count() == 0 || header.visualIndexAt(0) < 0) return -1;
  const int last = header.visualIndexAt(extent);
  int end = CellsEnd(header);
  if (last >= 0) {
    const int logical = header.logicalIndex(last);
    end = std::min(end, header.sectionViewportPosition(logical) + header.sectionSize(logical) - 1);
  }
  return end;
}

// Fills the parts of `region` (viewport coordinates) that the table view
// paints no cell over with the viewport's background.
void FillOutsideCells(QTableView& view, const QRegion& region) {
  QWidget* viewport = view.viewport();
  QRegion bare = region;
  // Cells the table view paints cover their rectangles whole only where the
  // grid's own delegate draws them, left to right.
  if (!view.isRightToLeft() && view.itemDelegate() != nullptr &&
      qobject_cast<const CGridTableModel*>(view.model()) != nullptr) {
    const int right = CoveredEnd(*view.horizontalHeader(), view.horizontalHeader()->width());
    const int bottom = CoveredEnd(*view.verticalHeader(), view.verticalHeader()->height());
    if (right >= 0 && bottom >= 0) bare -= QRect(QPoint(0, 0), QPoint(right, bottom));
  }
  if (bare.isEmpty()) return;
  QPainter painter(viewport);
  const QBrush brush = viewport->palette().brush(viewport->backgroundRole());
  for (const QRect& r : bare) painter.fillRect(r, brush);
}

// The grid lines over `region`; `option` is the view's item option.
void DrawGridLines(QTableView& view, const QRegion& region, const QStyleOptionViewItem& option,
                   const std::vector<CGridRange>& covers) {
  if (!view.showGrid()) return;
  const QHeaderView* vh = view.verticalHeader();
  const QHeaderView* hh = view.horizontalHeader();
  if (hh->count() == 0 || vh->count() == 0 || view.itemDelegate() == nullptr || view.model() == nullptr) return;
  QWidget* viewport = view.viewport();
  const bool rtl = view.isRightToLeft();
  const QColor color =
      QColor::fromRgba(static_cast<QRgb>(view.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &view)));
  const bool drawWhenHidden = view.style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, &view);
  const int x = hh->length() - hh->offset() - (rtl ? 0 : 1);
  const int y = CellsEnd(*vh);
  QPainter painter(viewport);
  // No line runs through a covered block: the table view clips them off,
  // all but the first row's top and the first column's left edge.
  bool clipped = false;
  QRegion clip(viewport->rect());
  for (const CGridRange& c : covers) {
    if (c.top < 1 || c.left < 1) continue;
    const int row = c.top - 1;
    QRect rect = view.visualRect(view.model()->index(row, c.left - 1));
    if (rect.isEmpty()) continue;
    if (hh->visualIndex(row) == 0) rect.setTop(rect.top() + 1);
    if (vh->visualIndex(row) == 0) {
      if (rtl)
        rect.setRight(rect.right() - 1);
      else
        rect.setLeft(rect.left() + 1);
    }
    clip -= rect;
    clipped = true;
  }
  if (clipped) painter.setClipRegion(clip);
  auto hline = [&](int x0, int x1, int at) { painter.fillRect(QRect(x0, at, x1 - x0 + 1, 1), color); };
  auto vline = [&](int at, int y0, int y1) { painter.fillRect(QRect(at, y0, 1, y1 - y0 + 1), color); };
  for (QRect dirty : region) {
    dirty.setBottom(std::min(dirty.bottom(), y));
    if (rtl)
      dirty.setLeft(std::max(dirty.left(), viewport->width() - x));
    else
      dirty.setRight(std::min(dirty.right(), x));
    if (!dirty.isValid()) continue;
    int left = hh->visualIndexAt(dirty.left());
    int right = hh->visualIndexAt(dirty.right());
    if (rtl) std::swap(left, right);
    if (left == -1) left = 0;
    if (right == -1) right = hh->count() - 1;
    int bottom = vh->visualIndexAt(dirty.bottom());
    if (bottom == -1) bottom = vh->count() - 1;
    const int top = vh->visualIndexAt(dirty.top());
    if (top == -1 || top > bottom) continue;
    while (bottom >= 0 && vh->isSectionHidden(vh->logicalIndex(bottom))) --bottom;
    for (int v = top; v <= bottom; ++v) {
      const int row = vh->logicalIndex(v);
      if (vh->isSectionHidden(row)) continue;
      hline(dirty.left(), dirty.right(), view.rowViewportPosition(row) + view.rowHeight(row) - 1);
    }
    for (int h = left; h <= right; ++h) {
      const int col = hh->logicalIndex(h);
      if (hh->isSectionHidden(col)) continue;
      int colp = view.columnViewportPosition(col);
      if (!rtl) colp += view.columnWidth(col) - 1;
      vline(colp, dirty.top(), dirty.bottom());
    }
    if (drawWhenHidden && hh->isHidden()) {
      const int row = vh->logicalIndex(top);
      if (!vh->isSectionHidden(row) && view.rowViewportPosition(row) == dirty.top())
        hline(dirty.left(), dirty.right(), dirty.top());
    }
    if (drawWhenHidden && vh->isHidden()) {
      const int col = hh->logicalIndex(left);
      if (!hh->isSectionHidden(col)) {
        int colX = view.columnViewportPosition(col);
        if (rtl) colX += view.columnWidth(left) - 1;
        if ((!rtl && colX == dirty.left()) || (rtl && colX == dirty.right())) vline(colX, dirty.top(), dirty.bottom());
      }
    }
  }
}

}  // namespace

void PrepareGridView(QTableView& view) {
  view.viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  view.setGridStyle(Qt::NoPen);
}

void PaintView(QTableView& view, QPaintEvent& event, const std::vector<CGridRange>& covers,
               CGridRepaintThrottle& throttle, const std::function<void()>& paintCells) {
  QElapsedTimer timer;
  timer.start();
  FillOutsideCells(view, event.region());
  paintCells();
  // The grid line colour is a style hint on the view's palette.
  QStyleOptionViewItem option;
  option.initFrom(&view);
  DrawGridLines(view, event.region(), option, covers);
  throttle.PaintTook(timer.nsecsElapsed());
}

}  // namespace grid_paint
