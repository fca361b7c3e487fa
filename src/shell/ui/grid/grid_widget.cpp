/*
 * Shows a grid core as a table view with its own headers, frozen rows and columns, cell editors
 * and paced repaints. The core counts cells from 1 and keeps the headers in row 0 and column 0,
 * while Qt counts from 0, so nearly every crossing adds or takes away one. Sizes flow from the
 * core through ApplyLayout and ApplyFrozen to PlaceFrozen, and come back from a user's drag
 * through OnSectionResized; m_applying keeps the two directions apart. Changed cells are queued in
 * a throttle per view, whose timer turns them into viewport updates. Body cells and headers are
 * both painted by PaintGridCell.
 */
#include "shell/ui/grid/grid_widget.h"

#include "shell/ui/grid/grid_paint.h"
#include "shell/ui/grid/grid_pictures.h"
#include "shell/ui/grid/grid_text.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <algorithm>
#include <climits>
#include <optional>
#include <set>
#include <vector>

#include "platform/ui/ui_text.h"

namespace {

// Rounds down but never below one pixel: 17 at 150 percent gives 25, and 1 at 50 percent gives 1,
// not 0. A size of 0 also becomes 1, so a section disappears only by being hidden.
int Zoomed(int px, int zoom) { return std::max(1, px * zoom / 100); }

// A view over the frozen rows or columns; the grid hands it the editing of
// its cells, whose editors would otherwise open under it.
class CGridFrozenView : public QTableView {
 public:
  // Being a child of the grid, the view is deleted with it, and the references it keeps to the
  // grid and its core rely on that.
  CGridFrozenView(CGridWidget& grid) : QTableView(&grid), m_grid(grid), m_repaint(*this, grid.Core()) {
    grid_paint::PrepareGridView(*this);
  }
  // Opens up the protected edit() of the base for CGridWidget::edit. The call lands in this view's
  // own edit(), not the grid's, so the hand-over can't go round in circles.
  bool EditFrom(const QModelIndex& index, EditTrigger trigger, QEvent* event) { return edit(index, trigger, event); }
  bool RepaintPending() const { return m_repaint.Pending(); }
  bool IsEditing() const { return state() == EditingState; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    grid_paint::PaintView(*this, *event, m_grid.Core().CoveredRanges(), m_repaint,
                          [&] { QTableView::paintEvent(event); });
  }

  // The grid and each frozen view are told of the same change separately and queue it in their own
  // throttles. While an editor is open here, or when a corner is invalid and there is no block to
  // queue, the base handles the change at once.
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override {
    if (state() == EditingState || !topLeft.isValid() || !bottomRight.isValid())
      QTableView::dataChanged(topLeft, bottomRight, roles);
    else
      m_repaint.Add(topLeft, bottomRight);
  }

 private:
  CGridWidget& m_grid;
  CGridRepaintThrottle m_repaint;
};

// Fills only four fields; the rest, colours and font included, keep their defaults. That is enough
// for choosing an editor but not for painting, where the full look comes from the core.
CGridLook LookOf(const QModelIndex& index) {
  // The delegate reads the look through the roles so it also works with a
  // proxy model in between.
  CGridLook look;
  look.control = static_cast<EGridControl>(index.data(kGridControlRole).toInt());
  look.frame = static_cast<EGridFrame>(index.data(kGridFrameRole).toInt());
  look.arrow = static_cast<EGridArrow>(index.data(kGridArrowRole).toInt());
  look.enabled = index.data(kGridEnabledRole).toBool();
  return look;
}

// Any frame other than None and Raised is drawn with the dark edge at the top left. The bottom and
// right lines come last and so own the two corners they share with the others. QRect's right() and
// bottom() are the last pixels inside, which keeps the frame within the cell.
void DrawFrame(QPainter& p, const QRect& r, EGridFrame frame) {
  if (frame == EGridFrame::None) return;
  const QColor light(255, 255, 255), dark(128, 128, 128);
  const QColor& topLeft = frame == EGridFrame::Raised ? light : dark;
  const QColor& bottomRight = frame == EGridFrame::Raised ? dark : light;
  p.setPen(topLeft);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(bottomRight);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

// The square at the right edge of a cell that holds an arrow of side d:
// centred in height when the cell is taller, else the cell's full height.
QRect ArrowRect(const QRect& cell, int d) {
  // right() is the last column inside the cell, hence the + 1. A square of 15 in a cell 20 high
  // starts (20 - 15) / 2 = 2 below the top; in a cell 16 high the half is 0 and the minimum of 1
  // keeps it off the top row.
  QRect r(cell.right() + 1 - d, cell.top(), d, cell.height());
  if (d < cell.height()) {
    r.setTop(cell.top() + std::max(1, (cell.height() - d) / 2));
    r.setHeight(d);
  }
  return r;
}

// Any arrow but None and Rise is drawn as a fall. In a square of 15 the triangle spans x 1 to 13
// and y 2 to 12, with its tip at x 7. The painter is left without a pen, so the caller must set
// one before it draws text.
void DrawRiseFall(QPainter& p, const QRect& r, EGridArrow arrow) {
  if (arrow == EGridArrow::None) return;
  const bool rise = arrow == EGridArrow::Rise;
  const int w = r.width(), h = r.height();
  const int cx = r.left() + w / 2;
  QPolygon shape;
  if (rise)
    shape << QPoint(cx, r.top() + h / 6) << QPoint(r.left() + w - 2, r.top() + h * 5 / 6)
          << QPoint(r.left() + 1, r.top() + h * 5 / 6);
  else
    shape << QPoint(r.left() + 1, r.top() + h / 6) << QPoint(r.left() + w - 2, r.top() + h / 6)
          << QPoint(cx, r.top() + h * 5 / 6);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(rise ? QColor(0, 160, 0) : QColor(220, 0, 0));
  p.drawPolygon(shape);
  p.setRenderHint(QPainter::Antialiasing, false);
}

// The header's sort arrow: fixed pixel offsets from the square's corner.
void DrawSortArrow(QPainter& p, const QRect& r, int direction) {
  // Direction 0 points up and 1 points down; any other value draws nothing, which is how body
  // cells and unsorted columns pass -1. The offsets don't follow the zoom, unlike the square they
  // start from.
  const int x = r.left(), y = r.top();
  QPolygon shape;
  if (direction == 0)
    shape << QPoint(x + 7, y + 3) << QPoint(x + 12, y + 8) << QPoint(x + 9, y + 8) << QPoint(x + 9, y + 13)
          << QPoint(x + 5, y + 13) << QPoint(x + 5, y + 8) << QPoint(x + 2, y + 8);
  else if (direction == 1)
    shape << QPoint(x + 5, y + 3) << QPoint(x + 9, y + 3) << QPoint(x + 9, y + 8) << QPoint(x + 12, y + 8)
          << QPoint(x + 7, y + 13) << QPoint(x + 2, y + 8) << QPoint(x + 5, y + 8);
  else
    return;
  p.setPen(Qt::black);
  p.setBrush(Qt::black);
  p.drawPolygon(shape);
}

// The grid's covered cells as spans of a view; the header row draws its
// own covers (CGridHeaderView::paintSection), the header column none.
// Drops the rectangles that lie inside others (a row rewritten several
// times between two repaints, then recoloured).
void DropInnerRects(std::vector<QRect>& rects) {
  // With the largest first, a rectangle can only lie inside one that has already been kept, so a
  // single pass is enough. Equal rectangles contain each other, and the second of them is dropped.
  std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) {
    return static_cast<qint64>(a.width()) * a.height() > static_cast<qint64>(b.width()) * b.height();
  });
  std::vector<QRect> kept;
  kept.reserve(rects.size());
  for (const QRect& r : rects)
    if (std::none_of(kept.begin(), kept.end(), [&](const QRect& k) { return k.contains(r); })) kept.push_back(r);
  rects.swap(kept);
}

// The area the rectangles cover together, counted over the grid their
// edges make (a region built rectangle by rectangle costs far more when
// rows and columns cross); nullopt for more rectangles than that is quick for.
std::optional<qint64> UnionArea(const std::vector<QRect>& rects) {
  constexpr size_t kMaxRects = 64;
  if (rects.size() > kMaxRects) return std::nullopt;
  std::vector<int> xs, ys;
  xs.reserve(rects.size() * 2);
  ys.reserve(rects.size() * 2);
  for (const QRect& r : rects) {
    xs.push_back(r.left());
    // The edge is left + width, one past the last pixel, so that neighbours share an edge and the
    // differences between edges are true widths.
    xs.push_back(r.left() + r.width());
    ys.push_back(r.top());
    ys.push_back(r.top() + r.height());
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // Needs at least one rectangle: with none the edge lists are empty and size() - 1 would wrap.
  // Repaint returns before this when it has none.
  const size_t w = xs.size() - 1, h = ys.size() - 1;
  std::vector<char> covered(w * h, 0);
  // Marks the cells of the edge grid that each rectangle covers; marking twice counts once. A bar
  // of 10 x 2 crossed in its middle by one of 2 x 10 gives three columns and rows of 4, 2 and 4,
  // five marked cells and an area of 36, not 40.
  for (const QRect& r : rects) {
    const size_t x0 = static_cast<size_t>(std::lower_bound(xs.begin(), xs.end(), r.left()) - xs.begin());
    const size_t x1 = static_cast<size_t>(std::lower_bound(xs.begin(), xs.end(), r.left() + r.width()) - xs.begin());
    const size_t y0 = static_cast<size_t>(std::lower_bound(ys.begin(), ys.end(), r.top()) - ys.begin());
    const size_t y1 = static_cast<size_t>(std::lower_bound(ys.begin(), ys.end(), r.top() + r.height()) - ys.begin());
    for (size_t y = y0; y < y1; ++y) std::fill(covered.begin() + y * w + x0, covered.begin() + y * w + x1, 1);
  }
  qint64 area = 0;
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x)
      if (covered[y * w + x]) area += static_cast<qint64>(xs[x + 1] - xs[x]) * (ys[y + 1] - ys[y]);
  return area;
}

// Old spans are cleared first, so a cover taken out of the core also leaves the view. A cover of
// rows 2 to 3 and columns 1 to 2 becomes setSpan(1, 0, 2, 2); one that reaches into row 0 or
// column 0 has no model cell to start from and is skipped.
void ApplySpans(QTableView& view, const std::vector<CGridRange>& covers) {
  view.clearSpans();
  for (const CGridRange& c : covers) {
    if (c.top < 1 || c.left < 1) continue;
    view.setSpan(c.top - 1, c.left - 1, c.bottom - c.top + 1, c.right - c.left + 1);
  }
}

}  // namespace

// The side is the point size plus 5, cut to a whole number: 10 points give 15, and the same font
// at 150 percent gives 20. The caller passes the zoomed size.
int CGridCellDelegate::ArrowSize(double pointSize) { return std::max(1, static_cast<int>(pointSize - 10 + 15)); }

// Paints back to front: background, frame, arrow, text. The painter is saved once at the top, so
// each early return has to restore it, or the caller's next cell would inherit this one's font and
// pen.
void PaintGridCell(QPainter& p, const QRect& rect, const QVariant& text, const CGridLook& look, int zoom, bool selected,
                   int sortDirection) {
  p.save();
  QColor back = GridQColor(look.interior);
  QColor fore = GridQColor(look.textColor);
  // The background is averaged with a dark blue, so a selected cell still shows a trace of its own
  // colour: white becomes 127, 127, 191.
  if (selected) {
    back = QColor((back.red() + 0) / 2, (back.green() + 0) / 2, (back.blue() + 128) / 2);
    fore = QColor(255, 255, 255);
  }
  p.fillRect(rect, back);
  DrawFrame(p, rect, look.frame);
  QRect textRect = rect.adjusted(2, 1, -2, -1);
  const QFont font = GridQFont(look.font, zoom);
  const QString s = text.toString();
  // Tested before the check for empty text, so a picture cell without a label still shows its
  // picture. Leaving out the last column and row lets the background filled above show there.
  if (look.control == EGridControl::Picture) {
    PaintPictureCell(p, rect.adjusted(0, 0, -1, -1), look.picture, s, font);
    p.restore();
    return;
  }
  // An empty cell has its background and frame only (no arrow either).
  if (s.isEmpty()) {
    p.restore();
    return;
  }
  if (look.control == EGridControl::ArrowEdit || look.control == EGridControl::SortFlag) {
    const int d = CGridCellDelegate::ArrowSize(look.font.pointSize * zoom / 100.0);
    const QRect square = ArrowRect(rect, d);
    // The text of an ArrowEdit cell ends one pixel before the square, even when the arrow is None,
    // so it doesn't shift when an arrow comes or goes. Beside a sort arrow the text keeps its full
    // width and is drawn over the arrow where they meet.
    if (look.control == EGridControl::ArrowEdit) {
      DrawRiseFall(p, square, look.arrow);
      textRect.setRight(rect.right() - d);
    } else {
      DrawSortArrow(p, square, sortDirection);
    }
  }
  // DrawNumberText expects the font and pen to be set on the painter already, so both come before
  // it. The grey of a disabled cell wins over the white of a selected one.
  p.setFont(font);
  p.setPen(look.enabled ? fore : QColor(128, 128, 128));
  Qt::Alignment align = GridQAlignment(look);
  if (look.wrapText) {
    // Cells of live rates (numbers, a line each for bid and ask) skip the
    // text engine's layout.
    if (!DrawNumberText(p, font, textRect, align, s))
      p.drawText(textRect, static_cast<int>(align) | Qt::TextWordWrap, s);
  } else if (s.contains(QLatin1Char('\n')) || !DrawNumberText(p, font, textRect, align, s, /*elide=*/true)) {
    // Numbers, cut to their cells where too wide, are drawn from the
    // tables (the live columns of quote and option pages); anything else
    // is the engine's.
    p.drawText(textRect, static_cast<int>(align),
               QFontMetrics(font).elidedText(s, Qt::ElideRight, std::max(0, textRect.width())));
  }
  p.restore();
}

void CGridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Only an index that comes straight from the grid's model leads to the core; through a proxy the
  // cast fails and the default painting is used. The look is then read from the core in one call,
  // not role by role.
  const auto* model = qobject_cast<const CGridTableModel*>(index.model());
  if (!model) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  auto& core = const_cast<CGridTableModel*>(model)->Core();
  const CGridLook look = core.Look(index.row() + 1, index.column() + 1);
  PaintGridCell(*painter, option.rect, index.data(Qt::DisplayRole), look, model->Zoom(),
                (option.state & QStyle::State_Selected) != 0, -1);
}

QWidget* CGridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  const CGridLook look = LookOf(index);
  if (look.control == EGridControl::DropDownList) {
    auto* box = new QComboBox(parent);
    box->addItems(index.data(kGridChoicesRole).toStringList());
    return box;
  }
  auto* edit = new QLineEdit(parent);
  edit->setFrame(false);
  edit->setFont(index.data(Qt::FontRole).value<QFont>());
  return edit;
}

void CGridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QString text = index.data(Qt::EditRole).toString();
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    // A text that is not among the choices leaves the box as it stands, on its first entry when it
    // has just been filled.
    const int at = box->findText(text);
    if (at >= 0) box->setCurrentIndex(at);
  } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    edit->setText(text);
  }
}

void CGridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* box = qobject_cast<QComboBox*>(editor))
    model->setData(index, box->currentText(), Qt::EditRole);
  else if (auto* edit = qobject_cast<QLineEdit*>(editor))
    model->setData(index, edit->text(), Qt::EditRole);
}

// ---------------------------------------------------------------------------

CGridHeaderView::CGridHeaderView(Qt::Orientation orientation, CGridWidget& grid)
    : QHeaderView(orientation, &grid), m_grid(grid) {
  setSectionsClickable(true);
  setHighlightSections(false);
  // Lets a section be dragged down to a single pixel, the same lower limit Zoomed uses; the
  // style's own minimum would stop the drag earlier.
  setMinimumSectionSize(1);
  setSectionResizeMode(QHeaderView::Interactive);
}

void CGridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  int row = orientation() == Qt::Horizontal ? 0 : logicalIndex + 1;
  int col = orientation() == Qt::Horizontal ? logicalIndex + 1 : 0;
  const CGridCore& core = m_grid.Core();
  // A covered block of the header row is drawn as one cell over all its
  // sections: each section paints its own slice of it.
  QRect cell = rect;
  bool spanned = false;
  if (orientation() == Qt::Horizontal) {
    if (const std::optional<CGridRange> cover = core.CoveringRange(0, col); cover && cover->top == 0) {
      int left = INT_MAX, right = INT_MIN;
      // Finds the span the shown sections of the block take up. Hidden ones are left out because
      // they have no real position. Three shown sections of 50 starting at 100 give a cell from
      // 100 to 250, and its text is then centred over all three.
      for (int c = cover->left; c <= cover->right; ++c) {
        const int at = sectionViewportPosition(c - 1);
        if (isSectionHidden(c - 1) || sectionSize(c - 1) == 0) continue;
        left = std::min(left, at);
        right = std::max(right, at + sectionSize(c - 1));
      }
      if (left < right) {
        cell = QRect(left, rect.top(), right - left, rect.height());
        // From here on the look, the text and the sort flag are those of the block's first column,
        // whichever of its sections is being painted.
        col = cover->left;
        spanned = true;
      }
    }
  }
  const CGridLook look = core.Look(row, col);
  const int sortDirection = col == m_grid.SortFlagColumn() ? m_grid.SortFlagDirection() : -1;
  painter->save();
  // Each section paints the whole block, so without the clip it would draw over its neighbours.
  // The clip also lets only the last section show the line at the block's right edge.
  if (spanned) painter->setClipRect(rect);
  PaintGridCell(*painter, cell, UiText(core.Value(row, col)), look, m_grid.Zoom(), false, sortDirection);
  painter->setPen(QColor(160, 160, 160));
  painter->drawLine(cell.topRight(), cell.bottomRight());
  painter->drawLine(cell.bottomLeft(), cell.bottomRight());
  painter->restore();
}

// Returns true only when a menu was opened, and the mouse press is then used up. A column without
// choices, or one that is disabled or read-only, returns false and the press goes on as a normal
// header click.
bool CGridHeaderView::OpenChoices(int col) {
  if (orientation() != Qt::Horizontal) return false;
  const CGridLook look = m_grid.Core().Look(0, col);
  if (look.control != EGridControl::DropDownList || !look.enabled || look.readOnly) return false;
  const std::vector<std::string> choices = SplitGridChoices(look.choices);
  if (choices.empty()) return false;
  if (m_menu) m_menu->deleteLater();
  m_menu = new QMenu(this);
  m_menu->setAttribute(Qt::WA_DeleteOnClose);
  for (size_t i = 0; i < choices.size(); ++i) {
    QAction* action = m_menu->addAction(UiText(choices[i]));
    const int choice = static_cast<int>(i);
    // popup() returns at once and the choice is made later, when the local list is gone, so the
    // column, the number and the text are captured by value. The signal goes out only when the
    // model accepts the edit.
    connect(action, &QAction::triggered, this, [this, col, choice, text = choices[i]] {
      if (m_grid.Model().EditCell(0, col, UiText(text))) emit m_grid.fieldChosen(col, choice);
    });
  }
  const int x = sectionViewportPosition(col - 1);
  m_menu->popup(mapToGlobal(QPoint(x, height())));
  return true;
}

// Opens a line edit over one section of the row header, since column 0 has no model index and so
// no delegate editor. An editor still open on another row is closed without storing its text.
bool CGridHeaderView::OpenRowEditor(int row) {
  if (orientation() != Qt::Vertical || row < 1 || row > m_grid.Core().RowCount()) return false;
  if (!m_grid.Core().Look(row, 0).Editable()) return false;
  CloseRowEditor(false);
  m_editRow = row;
  m_editor = new QLineEdit(viewport());
  m_editor->setFrame(false);
  m_editor->setText(UiText(m_grid.Core().Value(row, 0)));
  m_editor->setGeometry(0, sectionViewportPosition(row - 1), viewport()->width(), sectionSize(row - 1));
  // QLineEdit sends returnPressed before editingFinished, so the flag is set by the time
  // CloseRowEditor runs and tells Return from a mere loss of focus.
  m_editReturned = false;
  connect(m_editor, &QLineEdit::returnPressed, this, [this] { m_editReturned = true; });
  connect(m_editor, &QLineEdit::editingFinished, this, [this] { CloseRowEditor(true); });
  m_editor->show();
  m_editor->setFocus();
  m_editor->selectAll();
  return true;
}

// The members are cleared before anything else happens, because storing the text or hiding the
// editor can take its focus and send editingFinished again; that second call finds no editor and
// returns. The editor is deleted later, as this may run inside its own signal. rowEditorReturned
// comes last, so a listener may open the next row's editor straight away.
void CGridHeaderView::CloseRowEditor(bool commit) {
  if (!m_editor) return;
  QLineEdit* editor = m_editor;
  m_editor = nullptr;
  const int row = m_editRow;
  m_editRow = -1;
  const bool returned = commit && m_editReturned;
  m_editReturned = false;
  if (commit) m_grid.Model().EditCell(row, 0, editor->text());
  editor->hide();
  editor->deleteLater();
  if (returned) emit m_grid.rowEditorReturned(row);
}

void CGridHeaderView::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const int section = logicalIndexAt(pos);
  m_dragging = false;
  m_pressSection = -1;
  if (event->button() == Qt::LeftButton && section >= 0) {
    const int along = orientation() == Qt::Horizontal ? pos.x() : pos.y();
    const int start = sectionViewportPosition(section);
    // Four pixels at either end are left to the base class for resizing. In a section 50 wide
    // starting at 100, only a press from 104 to 146 can open choices or start a row drag; a
    // section under 8 pixels has no such middle.
    const bool nearEdge = along - start < 4 || start + sectionSize(section) - along < 4;
    if (!nearEdge) {
      if (orientation() == Qt::Horizontal && OpenChoices(section + 1)) return;
      m_pressSection = section;
      m_pressPos = pos;
    }
  }
  QHeaderView::mousePressEvent(event);
}

void CGridHeaderView::mouseMoveEvent(QMouseEvent* event) {
  if (orientation() == Qt::Vertical && m_grid.RowDragMove() && m_pressSection >= 0 &&
      (event->buttons() & Qt::LeftButton)) {
    // Moves below the system's drag distance still reach the base class. Once that distance is
    // passed the drag stays on, even if the mouse comes back to where it was pressed.
    if (m_dragging ||
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
      m_dragging = true;
      setCursor(Qt::DragMoveCursor);
      return;  // no selection sweep while dragging rows
    }
  }
  QHeaderView::mouseMoveEvent(event);
}

void CGridHeaderView::mouseReleaseEvent(QMouseEvent* event) {
  if (m_dragging) {
    m_dragging = false;
    unsetCursor();
    const int pressedRow = m_pressSection + 1;
    m_pressSection = -1;
    const int target = logicalIndexAt(event->position().toPoint());
    const int rows = m_grid.Core().RowCount();
    // The block is the selection when it is one run of rows holding the
    // pressed row; otherwise the pressed row alone.
    int first = pressedRow, last = pressedRow;
    const std::vector<int> selected = m_grid.SelectedRows();
    // SelectedRows gives distinct rows in ascending order, so the ends alone show whether they
    // form one run: 3, 4, 5 has 5 - 3 + 1 = 3 rows, while 3, 5 has 2 rows over a stretch of 3.
    if (!selected.empty() && selected.back() - selected.front() + 1 == static_cast<int>(selected.size()) &&
        pressedRow >= selected.front() && pressedRow <= selected.back()) {
      first = selected.front();
      last = selected.back();
    }
    // dest is the row the block is put in front of, counted before the move. Rows 3 to 4 dropped
    // on row 7 give 8, so they land behind row 7; dropped on row 1 they give 1 and land before it.
    // A drop below the last of 10 rows gives 11.
    const int targetRow = target < 0 ? rows : target + 1;
    const int dest = targetRow > last ? targetRow + 1 : targetRow;
    m_grid.DragMoveRows(first, last, dest);
    return;
  }
  m_pressSection = -1;
  QHeaderView::mouseReleaseEvent(event);
}

void CGridHeaderView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (orientation() == Qt::Vertical) {
    const int section = logicalIndexAt(event->position().toPoint());
    if (section >= 0 && OpenRowEditor(section + 1)) return;
  }
  QHeaderView::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------------------

CGridWidget::CGridWidget(QWidget* parent, int rows, int cols) : QTableView(parent), m_core(rows, cols) {
  m_model = std::make_unique<CGridTableModel>(m_core);
  m_colHeader = new CGridHeaderView(Qt::Horizontal, *this);
  m_rowHeader = new CGridHeaderView(Qt::Vertical, *this);
  setHorizontalHeader(m_colHeader);
  setVerticalHeader(m_rowHeader);
  setModel(m_model.get());
  setItemDelegate(new CGridCellDelegate(this));
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  grid_paint::PrepareGridView(*this);
  connect(m_model.get(), &CGridTableModel::gridLayoutChanged, this, &CGridWidget::ApplyLayout);
  connect(m_model.get(), &CGridTableModel::cellEdited, this, &CGridWidget::cellEdited);
  connect(m_colHeader, &QHeaderView::sectionResized, this,
          [this](int logical, int, int size) { OnSectionResized(Qt::Horizontal, logical, size); });
  connect(m_rowHeader, &QHeaderView::sectionResized, this,
          [this](int logical, int, int size) { OnSectionResized(Qt::Vertical, logical, size); });
  connect(m_colHeader, &QHeaderView::sectionClicked, this,
          [this](int logical) { emit columnHeaderClicked(logical + 1); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    // rowAt gives -1 when no row lies at the top edge, and the limit turns that into row 1.
    // Scrolling within the same row sends no signal.
    const int top = std::max(1, rowAt(0) + 1);
    if (top == m_topRow) return;
    m_topRow = top;
    emit topRowChanged(top);
  });
  // Runs after the connections are made; the resize signals it causes are ignored through
  // m_applying.
  ApplyLayout();
}

CGridWidget::~CGridWidget() {
  // Taking the model away moves the scroll bars; the page that owns the
  // grid is already half gone and must not hear of it.
  blockSignals(true);
  // The frozen views are child widgets, deleted by the base class only after the members are gone.
  // They let go of the model here so that none of them is left holding a destroyed one.
  for (QTableView* view : FrozenViews()) view->setModel(nullptr);
  setModel(nullptr);
  m_model.reset();
}

void CGridWidget::ApplyLayout() {
  // Keeps the resize signals of this pass from being stored in the core, where rounding would make
  // sizes drift: a width of 33 at 150 percent shows as 49 pixels, and 49 turned back gives 32.
  m_applying = true;
  const int zoom = Zoom();
  m_rowHeader->setDefaultSectionSize(Zoomed(m_core.DefaultRowHeight(), zoom));
  m_colHeader->setDefaultSectionSize(Zoomed(m_core.DefaultColWidth(), zoom));
  m_colHeader->setFixedHeight(Zoomed(m_core.RowHeight(0), zoom));
  m_rowHeader->setFixedWidth(Zoomed(m_core.ColWidth(0), zoom));
  for (int c = 1; c <= m_core.ColCount(); ++c) {
    m_colHeader->resizeSection(c - 1, Zoomed(m_core.ColWidth(c), zoom));
    m_colHeader->setSectionHidden(c - 1, m_core.IsColHidden(c));
  }
  const int defaultHeight = m_core.DefaultRowHeight();
  for (int r = 1; r <= m_core.RowCount(); ++r) {
    const int h = m_core.RowHeight(r);
    // Rows that already have the default height are passed over, which matters in a long grid
    // because this runs at every layout change.
    if (h != defaultHeight || m_rowHeader->sectionSize(r - 1) != Zoomed(defaultHeight, zoom))
      m_rowHeader->resizeSection(r - 1, Zoomed(h, zoom));
    if (m_core.IsRowHidden(r) != m_rowHeader->isSectionHidden(r - 1))
      m_rowHeader->setSectionHidden(r - 1, m_core.IsRowHidden(r));
  }
  ApplySpans(*this, m_core.CoveredRanges());
  // The flag is no counter: ApplyFrozen sets and clears it itself, so it is called only once this
  // pass is done with it.
  m_applying = false;
  ApplyFrozen();
  viewport()->update();
  m_colHeader->viewport()->update();
  m_rowHeader->viewport()->update();
}

// Hidden views are included, so section sizes and selection behaviour also reach a view that is
// not shown at the moment.
std::vector<QTableView*> CGridWidget::FrozenViews() const {
  std::vector<QTableView*> views;
  for (QTableView* v : {m_frozenRows, m_frozenCols, m_frozenCorner})
    if (v != nullptr) views.push_back(v);
  return views;
}

QTableView* CGridWidget::MakeFrozenView(bool rowHeader, bool colHeader, Qt::Orientations follows) {
  auto* view = new CGridFrozenView(*this);
  auto* cols = new CGridHeaderView(Qt::Horizontal, *this);
  auto* rows = new CGridHeaderView(Qt::Vertical, *this);
  view->setHorizontalHeader(cols);
  view->setVerticalHeader(rows);
  view->setModel(m_model.get());
  // Sharing the selection model gives the views one selection and one current cell. It has to
  // follow setModel, which installs a fresh selection model and without which the view would
  // refuse one that belongs to another model.
  view->setSelectionModel(selectionModel());
  view->setItemDelegate(new CGridCellDelegate(view));
  view->setWordWrap(false);
  view->setCornerButtonEnabled(false);
  view->setEditTriggers(editTriggers());
  view->setSelectionBehavior(selectionBehavior());
  view->setSelectionMode(selectionMode());
  view->setGridStyle(gridStyle());
  view->setFrameShape(QFrame::NoFrame);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Keys and the wheel stay with the grid itself.
  view->setFocusPolicy(Qt::NoFocus);
  view->setFocusProxy(this);
  cols->setVisible(colHeader);
  rows->setVisible(rowHeader);
  connect(cols, &QHeaderView::sectionResized, this,
          [this](int logical, int, int size) { OnSectionResized(Qt::Horizontal, logical, size); });
  connect(rows, &QHeaderView::sectionResized, this,
          [this](int logical, int, int size) { OnSectionResized(Qt::Vertical, logical, size); });
  connect(cols, &QHeaderView::sectionClicked, this, [this](int logical) { emit columnHeaderClicked(logical + 1); });
  // The frozen rows scroll across with the grid, the frozen columns down.
  if (follows & Qt::Horizontal) {
    // The bars are tied both ways. This does not loop, because setValue with the value already
    // held sends no signal.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, view->horizontalScrollBar(), &QScrollBar::setValue);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(), &QScrollBar::setValue);
  }
  if (follows & Qt::Vertical) {
    connect(verticalScrollBar(), &QScrollBar::valueChanged, view->verticalScrollBar(), &QScrollBar::setValue);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
  }
  return view;
}

void CGridWidget::ApplyFrozen() {
  const int fr = m_core.FrozenRows(), fc = m_core.FrozenCols();
  // Views are made when first needed and only hidden when the freezing is taken back. The corner
  // has its own view, tied to no scroll bar, because its cells must stay put in both directions.
  if (fr > 0 && m_frozenRows == nullptr) m_frozenRows = MakeFrozenView(true, false, Qt::Horizontal);
  if (fc > 0 && m_frozenCols == nullptr) m_frozenCols = MakeFrozenView(false, true, Qt::Vertical);
  if (fr > 0 && fc > 0 && m_frozenCorner == nullptr) m_frozenCorner = MakeFrozenView(false, true, {});
  struct Part {
    QTableView* view;
    bool shown, rowsLimited, colsLimited;
  };
  const Part parts[] = {{m_frozenRows, fr > 0, true, false},
                        {m_frozenCols, fc > 0, false, true},
                        {m_frozenCorner, fr > 0 && fc > 0, true, true}};
  m_applying = true;
  for (const Part& part : parts) {
    if (part.view == nullptr) continue;
    part.view->setVisible(part.shown);
    if (!part.shown) continue;
    QHeaderView* cols = part.view->horizontalHeader();
    QHeaderView* rows = part.view->verticalHeader();
    cols->setDefaultSectionSize(m_colHeader->defaultSectionSize());
    rows->setDefaultSectionSize(m_rowHeader->defaultSectionSize());
    cols->setFixedHeight(m_colHeader->height());
    rows->setFixedWidth(m_rowHeader->width());
    const int colCount = part.colsLimited ? fc : m_core.ColCount();
    for (int c = 1; c <= m_core.ColCount(); ++c) {
      if (cols->sectionSize(c - 1) != m_colHeader->sectionSize(c - 1))
        cols->resizeSection(c - 1, m_colHeader->sectionSize(c - 1));
      // Each view holds the whole model and hides what is not its part. With 2 frozen rows and 1
      // frozen column, the corner shows rows 1 and 2 of column 1, the rows view shows rows 1 and 2
      // of all columns that aren't hidden.
      const bool hidden = c > colCount || m_core.IsColHidden(c);
      if (cols->isSectionHidden(c - 1) != hidden) cols->setSectionHidden(c - 1, hidden);
    }
    const int rowCount = part.rowsLimited ? fr : m_core.RowCount();
    for (int r = 1; r <= m_core.RowCount(); ++r) {
      if (rows->sectionSize(r - 1) != m_rowHeader->sectionSize(r - 1))
        rows->resizeSection(r - 1, m_rowHeader->sectionSize(r - 1));
      const bool hidden = r > rowCount || m_core.IsRowHidden(r);
      if (rows->isSectionHidden(r - 1) != hidden) rows->setSectionHidden(r - 1, hidden);
    }
    ApplySpans(*part.view, m_core.CoveredRanges());
    part.view->setSelectionBehavior(selectionBehavior());
    part.view->viewport()->update();
  }
  m_applying = false;
  PlaceFrozen();
}

int CGridWidget::FrozenHeight() const {
  int h = 0;
  for (int r = 1; r <= m_core.FrozenRows(); ++r)
    if (!m_rowHeader->isSectionHidden(r - 1)) h += m_rowHeader->sectionSize(r - 1);
  return h;
}

int CGridWidget::FrozenWidth() const {
  int w = 0;
  for (int c = 1; c <= m_core.FrozenCols(); ++c)
    if (!m_colHeader->isSectionHidden(c - 1)) w += m_colHeader->sectionSize(c - 1);
  return w;
}

// Lays the frozen views over the grid's viewport, each stretched over the header it replaces. With
// the viewport at 40, 20 and 400 x 300 in size, and frozen parts 50 high and 60 wide, the rows
// view goes to 0, 20 with 440 x 50, the columns view to 40, 0 with 60 x 320 and the corner to 40,
// 0 with 60 x 70. The corner is raised last because it overlaps both others.
void CGridWidget::PlaceFrozen() {
  if (FrozenViews().empty()) return;
  const QRect vp = viewport()->geometry();
  const int rowHeaderWidth = m_rowHeader->isHidden() ? 0 : m_rowHeader->width();
  const int colHeaderHeight = m_colHeader->isHidden() ? 0 : m_colHeader->height();
  const int h = std::min(FrozenHeight(), vp.height());
  const int w = std::min(FrozenWidth(), vp.width());
  if (m_frozenRows != nullptr && m_frozenRows->isVisible()) {
    m_frozenRows->verticalHeader()->setVisible(rowHeaderWidth > 0);
    m_frozenRows->setGeometry(vp.left() - rowHeaderWidth, vp.top(), vp.width() + rowHeaderWidth, h);
    // The connection only passes on changes, so a view that was just made or shown needs the
    // present position copied.
    m_frozenRows->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    m_frozenRows->raise();
  }
  if (m_frozenCols != nullptr && m_frozenCols->isVisible()) {
    m_frozenCols->horizontalHeader()->setVisible(colHeaderHeight > 0);
    m_frozenCols->setGeometry(vp.left(), vp.top() - colHeaderHeight, w, vp.height() + colHeaderHeight);
    m_frozenCols->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_frozenCols->raise();
  }
  if (m_frozenCorner != nullptr && m_frozenCorner->isVisible()) {
    m_frozenCorner->horizontalHeader()->setVisible(colHeaderHeight > 0);
    m_frozenCorner->setGeometry(vp.left(), vp.top() - colHeaderHeight, w, h + colHeaderHeight);
    m_frozenCorner->raise();
  }
}

// Gives the view that lies on top at a cell, or null when the cell belongs to the scrolling part
// or its view isn't visible. The cast in edit() holds because MakeFrozenView makes nothing but
// CGridFrozenView.
QTableView* CGridWidget::FrozenViewAt(int row, int col) const {
  const bool inRows = row >= 1 && row <= m_core.FrozenRows();
  const bool inCols = col >= 1 && col <= m_core.FrozenCols();
  QTableView* view = inRows && inCols ? m_frozenCorner : inRows ? m_frozenRows : inCols ? m_frozenCols : nullptr;
  return view != nullptr && view->isVisible() ? view : nullptr;
}

bool CGridWidget::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (index.isValid())
    if (QTableView* view = FrozenViewAt(index.row() + 1, index.column() + 1))
      return static_cast<CGridFrozenView*>(view)->EditFrom(index, trigger, event);
  return QTableView::edit(index, trigger, event);
}

void CGridWidget::CommitEdit() {
  bool editing = state() == EditingState;
  for (QTableView* view : FrozenViews()) editing = editing || static_cast<CGridFrozenView*>(view)->IsEditing();
  if (!editing || !selectionModel()) return;
  // Leaving the current cell stores its editor's text in every view that
  // shares the selection, as a click on another cell would.
  const QModelIndex at = currentIndex();
  // NoUpdate leaves the selection untouched; only the current cell goes away and comes back.
  selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
}

void CGridWidget::updateGeometries() {
  // The base class settles the viewport's place first, since PlaceFrozen measures from it.
  QTableView::updateGeometries();
  PlaceFrozen();
}

void CGridWidget::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QTableView::scrollTo(index, hint);
  if (!index.isValid()) return;
  // A cell of the scrolling part must not end up under the frozen views.
  if (index.row() >= m_core.FrozenRows() && m_core.FrozenRows() > 0) {
    // The base class counts a cell as visible even where a frozen view covers it. The bar is moved
    // back step by step until the cell's top clears the frozen height or the bar reaches its
    // start. index.row() counts from 0, so with 2 frozen rows index 2 is the first that scrolls.
    const int h = FrozenHeight();
    QScrollBar* bar = verticalScrollBar();
    while (bar->value() > bar->minimum() && visualRect(index).top() < h) bar->setValue(bar->value() - 1);
  }
  if (index.column() >= m_core.FrozenCols() && m_core.FrozenCols() > 0) {
    const int w = FrozenWidth();
    QScrollBar* bar = horizontalScrollBar();
    while (bar->value() > bar->minimum() && visualRect(index).left() < w) bar->setValue(bar->value() - 1);
  }
}

void CGridWidget::OnSectionResized(Qt::Orientation orientation, int logical, int newSize) {
  // Resizing the other views' headers below sends this signal again for each of them; the flag
  // stops those calls here.
  if (m_applying) return;
  // The same section in every view: the main one and the frozen ones.
  m_applying = true;
  QHeaderView* main = orientation == Qt::Horizontal ? static_cast<QHeaderView*>(m_colHeader) : m_rowHeader;
  if (main->sectionSize(logical) != newSize) main->resizeSection(logical, newSize);
  for (QTableView* view : FrozenViews()) {
    QHeaderView* header = orientation == Qt::Horizontal ? view->horizontalHeader() : view->verticalHeader();
    if (header->sectionSize(logical) != newSize) header->resizeSection(logical, newSize);
  }
  m_applying = false;
  PlaceFrozen();
  // Takes the zoom out again, rounding down: 75 pixels at 150 percent are stored as 50, but 49 as
  // 32, which the next layout pass shows as 48. The views already have the new size when the core
  // is told.
  const int px = std::max(0, newSize * 100 / Zoom());
  m_model->SetQuietSizes(true);
  if (orientation == Qt::Horizontal)
    m_core.SetColWidth(logical + 1, px);
  else
    m_core.SetRowHeight(logical + 1, px);
  m_model->SetQuietSizes(false);
  emit sectionSizeStored(orientation, logical + 1, px);
}

void CGridWidget::SetZoom(int percent) {
  m_model->SetZoom(percent);
  ApplyLayout();
}

void CGridWidget::SetScrollBarMode(Qt::Orientation orientation, EGridScrollBar mode) {
  const Qt::ScrollBarPolicy policy = mode == EGridScrollBar::AlwaysOn    ? Qt::ScrollBarAlwaysOn
                                     : mode == EGridScrollBar::AlwaysOff ? Qt::ScrollBarAlwaysOff
                                                                         : Qt::ScrollBarAsNeeded;
  if (orientation == Qt::Horizontal)
    setHorizontalScrollBarPolicy(policy);
  else
    setVerticalScrollBarPolicy(policy);
}

void CGridWidget::SetSortFlag(int col, int direction) {
  m_sortColumn = col;
  // Any direction other than 0 and 1 becomes -1, for which no arrow is drawn. The frozen views
  // have headers of their own and are repainted too.
  m_sortDirection = direction == 0 || direction == 1 ? direction : -1;
  m_colHeader->viewport()->update();
  for (QTableView* view : FrozenViews()) view->horizontalHeader()->viewport()->update();
}

std::vector<int> CGridWidget::SortByColumn(int col, bool descending, EGridSortType type, const GridSortKeyFn& keyFn) {
  CGridSortKey key;
  key.column = col;
  key.descending = descending;
  key.type = type;
  std::vector<int> order = m_core.SortRows({key}, keyFn);
  SetSortFlag(col, descending ? 1 : 0);
  return order;
}

void CGridWidget::SetRowSelectionOnly(bool rowsOnly) {
  setSelectionBehavior(rowsOnly ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  for (QTableView* view : FrozenViews()) view->setSelectionBehavior(selectionBehavior());
}

bool CGridWidget::DragMoveRows(int first, int last, int dest) {
  // Without a callback each move is allowed. A refusal here or by the core leaves the selection as
  // it was and sends no signal.
  if (allowRowMove && !allowRowMove(first, last, dest)) return false;
  if (!m_core.MoveRows(first, last, dest)) return false;
  const int count = last - first + 1;
  // dest counts rows before the move, so a block that moves down ends up its own length earlier:
  // rows 3 to 4 with dest 8 now start at 8 - 2 = 6.
  const int newFirst = dest < first ? dest : dest - count;
  clearSelection();
  for (int r = newFirst; r < newFirst + count; ++r) selectRow(r - 1);
  emit rowsMoved(first, last, dest);
  return true;
}

std::vector<int> CGridWidget::SelectedRows() const {
  // The set gives ascending rows without repeats, which the row drag relies on. With nothing
  // selected the current cell's row stands for the selection.
  std::set<int> rows;
  for (const QModelIndex& i : selectionModel()->selectedIndexes()) rows.insert(i.row() + 1);
  if (rows.empty() && currentIndex().isValid()) rows.insert(currentIndex().row() + 1);
  return {rows.begin(), rows.end()};
}

std::vector<int> CGridWidget::SelectedCols() const {
  std::set<int> cols;
  for (const QModelIndex& i : selectionModel()->selectedIndexes()) cols.insert(i.column() + 1);
  if (cols.empty() && currentIndex().isValid()) cols.insert(currentIndex().column() + 1);
  return {cols.begin(), cols.end()};
}

// Rows and columns are handed over as two separate lists, so the core cannot tell scattered cells
// apart: cells 1, 1 and 2, 2 give rows 1, 2 and columns 1, 2.
std::string CGridWidget::SelectionText() const { return m_core.CopyText(SelectedRows(), SelectedCols(), m_copyFormat); }

void CGridWidget::CopySelection() {
  const std::string text = SelectionText();
  // An empty text leaves the clipboard's contents alone.
  if (text.empty()) return;
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(UiText(text));
}

QModelIndex CGridWidget::IndexOf(int row, int col) const {
  // Header cells have no model index, so they give an invalid one, and CellRect an empty
  // rectangle.
  if (row < 1 || col < 1) return {};
  return m_model->index(row - 1, col - 1);
}

QRect CGridWidget::CellRect(int row, int col) const { return visualRect(IndexOf(row, col)); }

void CGridWidget::keyPressEvent(QKeyEvent* event) {
  // Taken before the base class, whose own copy would put only the current cell on the clipboard.
  if (event->matches(QKeySequence::Copy)) {
    CopySelection();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void CGridWidget::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
  // An open editor takes its new text the table view's own way.
  if (state() == EditingState || !topLeft.isValid() || !bottomRight.isValid())
    QTableView::dataChanged(topLeft, bottomRight, roles);
  else
    m_repaint.Add(topLeft, bottomRight);
}

void CGridWidget::paintEvent(QPaintEvent* event) {
  grid_paint::PaintView(*this, *event, m_core.CoveredRanges(), m_repaint, [&] { QTableView::paintEvent(event); });
}

bool CGridWidget::RepaintPending() const {
  if (m_repaint.Pending()) return true;
  for (QTableView* view : FrozenViews())
    if (static_cast<CGridFrozenView*>(view)->RepaintPending()) return true;
  return false;
}

// ---------------------------------------------------------------------------

CGridRepaintThrottle::CGridRepaintThrottle(QTableView& view, const CGridCore& core) : m_view(view), m_core(core) {
  m_timer.setSingleShot(true);
  // With the view as context, the connection ends when the view is destroyed.
  QObject::connect(&m_timer, &QTimer::timeout, &view, [this] { Repaint(); });
}

// Queues a changed block and makes sure a repaint is coming. The block is first cut to shown
// corners, then joined to a waiting one or added. In a view showing rows 0 and 1, a change of rows
// 0 to 9 shrinks to 0 to 1, while one of rows 5 to 9 shrinks to nothing and is dropped.
void CGridRepaintThrottle::Add(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
  CBlock block{topLeft.row(), topLeft.column(), bottomRight.row(), bottomRight.column()};
  // A hidden corner would leave the block's rectangle unknown and the
  // whole view repainted, and a frozen view hides every row or column but
  // its own.
  while (block.top <= block.bottom && m_view.isRowHidden(block.top)) ++block.top;
  while (block.bottom >= block.top && m_view.isRowHidden(block.bottom)) --block.bottom;
  while (block.left <= block.right && m_view.isColumnHidden(block.left)) ++block.left;
  while (block.right >= block.left && m_view.isColumnHidden(block.right)) --block.right;
  if (block.top > block.bottom || block.left > block.right) return;
  const auto bound = [](const CBlock& a, const CBlock& b) {
    return CBlock{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                  std::max(a.right, b.right)};
  };
  // A block inside or next to one waiting (a row rewritten cell by cell)
  // joins it.
  bool joined = false;
  // Only the newest blocks are tried, which bounds the cost of each call when many are waiting.
  // Overlaps missed here are dealt with in Repaint.
  const size_t from = m_blocks.size() > kJoinLookBack ? m_blocks.size() - kJoinLookBack : 0;
  for (size_t i = from; i < m_blocks.size(); ++i) {
    CBlock& b = m_blocks[i];
    const bool inside =
        block.top >= b.top && block.bottom <= b.bottom && block.left >= b.left && block.right <= b.right;
    // Same rows and columns that touch or overlap, so the joined block holds no cell that neither
    // had: columns 0 to 3 waiting and column 4 arriving give 0 to 4.
    const bool rowNext =
        block.top == b.top && block.bottom == b.bottom && block.left <= b.right + 1 && block.right + 1 >= b.left;
    const bool colNext =
        block.left == b.left && block.right == b.right && block.top <= b.bottom + 1 && block.bottom + 1 >= b.top;
    if (inside || rowNext || colNext) {
      b = bound(b, block);
      joined = true;
      break;
    }
  }
  if (!joined && m_blocks.size() < kMaxBlocks) {
    m_blocks.push_back(block);
  } else if (!joined) {
    // A full list is folded into one block around everything. That may repaint unchanged cells but
    // loses no change.
    CBlock all = block;
    for (const CBlock& b : m_blocks) all = bound(all, b);
    m_blocks.assign(1, all);
  }
  if (m_timer.isActive()) return;
  // The first change after a quiet spell shows on the next turn of the
  // event loop; later ones wait for the interval since the last repaint.
  m_timer.start(WaitMs(m_sinceRepaint, IntervalMs()));
}

int CGridRepaintThrottle::WaitMs(const QElapsedTimer& sinceLast, int intervalMs) {
  // Before the first repaint the clock isn't valid and the wait is 0. With an interval of 100, 30
  // ms since the last repaint leave a wait of 70, and 250 ms leave none.
  const qint64 since = sinceLast.isValid() ? sinceLast.elapsed() : intervalMs;
  return static_cast<int>(std::max<qint64>(0, intervalMs - since));
}

int CGridRepaintThrottle::IntervalMs() const {
  const qint64 share = m_core.RepaintShare();
  // Waits a multiple of the last painting time, so painting takes about one part in `share` of the
  // time: 4 ms with a share of 10 gives 40 ms. The inner max keeps the upper limit from falling
  // below the lower one, which std::clamp does not allow.
  const qint64 paced = m_paintNs * share / 1'000'000;
  return static_cast<int>(
      std::clamp<qint64>(paced, kIntervalMs, std::max<qint64>(kIntervalMs, kMaxIntervalMs * share / kPaintShare)));
}

void CGridRepaintThrottle::Repaint() {
  if (m_blocks.empty()) return;
  m_sinceRepaint.start();
  QWidget* viewport = m_view.viewport();
  QAbstractItemModel* model = m_view.model();
  // A hidden view drops its blocks, since showing it paints it afresh anyway.
  if (!m_view.isVisible() || model == nullptr) {
    m_blocks.clear();
    return;
  }
  // Values filled late are filled now: their reports join this repaint
  // rather than waiting for the next.
  m_core.RefreshValues();
  std::vector<CBlock> blocks;
  // Taken after RefreshValues, so blocks added by it are included. Such an addition may have
  // started the timer again, and with the list now empty there is nothing for it to wait for.
  blocks.swap(m_blocks);
  m_timer.stop();
  const QRect visible = viewport->rect();
  std::vector<QRect> rects;
  rects.reserve(blocks.size());
  for (const CBlock& b : blocks) {
    const QRect first = m_view.visualRect(model->index(b.top, b.left));
    const QRect last = m_view.visualRect(model->index(b.bottom, b.right));
    // A corner hidden or gone: the block's rectangle is unknown.
    if (!first.isValid() || !last.isValid()) {
      // The full update also covers the blocks not yet looked at, so returning here loses none of
      // them.
      viewport->update();
      return;
    }
    QRect r = first.united(last);
    // A covered block reaching into the changed one is drawn whole.
    for (const CGridRange& c : m_core.CoveredRanges()) {
      if (c.top < 1 || c.left < 1 || c.bottom - 1 < b.top || c.top - 1 > b.bottom || c.right - 1 < b.left ||
          c.left - 1 > b.right)
        continue;
      // ApplySpans has made the cover a span of the view, so the rectangle of its first cell is
      // that of the whole cover.
      r = r.united(m_view.visualRect(model->index(c.top - 1, c.left - 1)));
    }
    r = r.intersected(visible);
    if (!r.isEmpty()) rects.push_back(r);
  }
  // Happens when all changes are scrolled out of sight; UnionArea below relies on having at least
  // one rectangle.
  if (rects.empty()) return;
  DropInnerRects(rects);
  // The table view draws every cell once for each rectangle of the region
  // it meets: rows and columns crossing (a cross-rate table) would draw
  // their shared cells many times over. Rectangles that fill most of their
  // bounds are drawn as one.
  QRect bounds;
  for (const QRect& r : rects) bounds = bounds.united(r);
  const qint64 boundsArea = static_cast<qint64>(bounds.width()) * bounds.height();
  const std::optional<qint64> area = UnionArea(rects);
  // Half the bounds is the limit. Five changed rows of ten go out as one rectangle, while a lone
  // row crossing a lone column fills too little and keeps its own shape.
  if (area && *area * 2 >= boundsArea) {
    viewport->update(bounds);
    return;
  }
  QRegion region;
  for (const QRect& r : rects) region += r;
  // The region's rectangles don't overlap, so their areas simply add up. This second test matters
  // when there were too many rectangles for UnionArea; otherwise the area is already known to be
  // below half.
  qint64 regionArea = 0;
  for (const QRect& r : region) regionArea += static_cast<qint64>(r.width()) * r.height();
  if (region.rectCount() > 1 && regionArea * 2 >= boundsArea)
    viewport->update(bounds);
  else
    viewport->update(region);
}
