/*
 * Paints lists in alternating row colours and carries the stripes on below the last row. The two
 * list boxes share one delegate. The report list has two modes: in item mode the rows are tree
 * items, while in owner-data mode an IReportListData supplies each cell as it is painted and the
 * selection, scroll range, mouse and keys are handled here. Both modes end in PaintReportCell, so
 * they look alike. Owner-data mode starts with SetOwnerData and shows rows after SetItemCount;
 * from then on selection changes pass through ChangeSelection, which repaints and sends the
 * signals.
 */
#include "shell/controls/ui/striped_lists.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <algorithm>
#include <vector>

namespace {

QColor Q(CListRgb c) { return QColor(c.r, c.g, c.b); }

QString TrimmedRight(QString s) {
  // The loop stops at 0, so a text of blanks comes out empty.
  qsizetype n = s.size();
  while (n > 0 && s.at(n - 1).isSpace()) --n;
  s.truncate(n);
  return s;
}

// Stripes of `rowHeight` from `top` to the bottom of `area`, continuing the
// alternation from row `firstRow`; the area right of `width` is white.
void PaintStripesBelow(QPainter& p, const QRect& area, int top, int rowHeight, int firstRow, int width) {
  // A height of 0 would never move `y` on, and the loop below would not end.
  if (rowHeight <= 0) return;
  // QRect::right() is the last pixel inside, hence the + 1. For an area 300 wide and a `width` of
  // 200 the stripes cover 0 to 199 and white 200 to 299; for a `width` of 400 they stop at 300 and
  // no white is drawn.
  const int right = std::min(area.right() + 1, width);
  for (int y = top, row = firstRow; y <= area.bottom(); y += rowHeight, ++row) {
    p.fillRect(QRect(area.left(), y, right - area.left(), rowHeight), Q(StripeColor(row)));
    if (width <= area.right()) p.fillRect(QRect(width, y, area.right() + 1 - width, rowHeight), Q(listlook::kGrid));
  }
}

// A row of a striped list box: the stripe colour of its index, or red text
// on pale yellow with a blue frame when selected; a blank before the text.
class CListBoxDelegate : public QStyledItemDelegate {
 public:
  CListBoxDelegate(QObject* parent, const bool& striping) : QStyledItemDelegate(parent), m_striping(striping) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!m_striping || index.row() < 0) {
      QStyledItemDelegate::paint(p, option, index);
      return;
    }
    // The view paints its rows with one painter, so pen, brush and font must be put back before
    // the next row.
    p->save();
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(option.rect, Q(selected ? listlook::kListBoxSelectedBack : StripeColor(index.row())));
    p->setPen(selected ? Q(listlook::kSelectedText) : option.palette.color(QPalette::Text));
    p->setFont(option.font);
    p->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                QLatin1Char(' ') + index.data(Qt::DisplayRole).toString());
    if (selected) {
      p->setPen(Q(listlook::kFocusFrame));
      p->setBrush(Qt::NoBrush);
      // drawRect with a one-pixel pen reaches one pixel past the given size, so a row of 100 by 20
      // is framed with 99 by 19 to stay within itself.
      p->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    p->restore();
  }

 private:
  // A reference to the list's own flag, not a copy: SetStriping changes the flag, repaints, and
  // the delegate follows.
  const bool& m_striping;
};

// A striped list box's empty stripes below its last row, continuing the
// alternation, at the last row's height.
void PaintListBoxTail(QListView& view) {
  const QAbstractItemModel* model = view.model();
  const int count = model ? model->rowCount(view.rootIndex()) : 0;
  // Without a row there is no height to take for the stripes, so an empty list stays unstriped.
  if (count == 0) return;
  const QRect last = view.visualRect(model->index(count - 1, 0, view.rootIndex()));
  if (last.isEmpty()) return;
  QPainter p(view.viewport());
  // Rows are numbered from 0, so `count` is the index the next row would have: after five rows of
  // 20 pixels from the top, stripe 5 starts at y = 100. When the last row ends below the viewport,
  // the loop draws nothing.
  PaintStripesBelow(p, view.viewport()->rect(), last.bottom() + 1, last.height(), count, view.viewport()->width());
}

// One cell of a report list, in item or owner-data mode alike.
struct ReportCell {
  int row = 0;
  int column = 0;
  bool selected = false;
  QString text;
  QString side;      // the row's column-3 text, for the trade-side tint
  QColor textColor;  // invalid: the palette's text colour
  Qt::Alignment align = Qt::AlignLeft;
};

void PaintReportCell(QPainter* p, const CStripedReportList& owner, const QStyleOptionViewItem& option,
                     const ReportCell& cell) {
  p->save();
  const QRect r = option.rect;
  QColor text = option.palette.color(QPalette::Text);
  // Selection overrides stripe, tint and the row's own text colour, and it fills the cell without
  // grid lines.
  if (cell.selected) {
    p->fillRect(r, Q(listlook::kSelectedBack));
    text = Q(listlook::kSelectedText);
  } else {
    // The whole cell is filled in the grid colour and then all but its one-pixel rim in the row's
    // colour. The rim left over is the grid, so the line between two neighbouring cells is two
    // pixels wide.
    p->fillRect(r, Q(listlook::kGrid));
    CListRgb inside = StripeColor(cell.row);
    if (owner.GetTradeSideTint() && cell.column == 2) {
      // The tint is optional: when the side text yields none, the cell keeps its stripe.
      if (auto tint = TradeSideTint(cell.side.toStdString())) inside = *tint;
    }
    p->fillRect(r.adjusted(1, 1, -1, -1), Q(inside));
    if (cell.textColor.isValid()) text = cell.textColor;
  }
  p->setPen(text);
  p->setFont(option.font);
  p->drawText(r.adjusted(3, 0, -3, 0), cell.align | Qt::AlignVCenter | Qt::TextSingleLine, TrimmedRight(cell.text));
  p->restore();
}

// Keeps the horizontal part alone, since PaintReportCell adds the vertical centring. Right wins
// over centre, and an empty variant converts to 0 and gives left.
Qt::Alignment HorizontalAlignment(const QVariant& given) {
  const Qt::Alignment a = Qt::Alignment(given.toInt());
  if (a & Qt::AlignRight) return Qt::AlignRight;
  if (a & Qt::AlignHCenter) return Qt::AlignHCenter;
  return Qt::AlignLeft;
}

QVariant HeaderAlignment(const CStripedReportList& owner, int column) {
  return owner.headerItem() ? owner.headerItem()->data(column, Qt::TextAlignmentRole) : QVariant();
}

class CReportDelegate : public QStyledItemDelegate {
 public:
  CReportDelegate(CStripedReportList* owner) : QStyledItemDelegate(owner), m_pOwner(owner) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ReportCell cell;
    cell.row = index.row();
    cell.column = index.column();
    cell.selected = option.state & QStyle::State_Selected;
    cell.text = index.data(Qt::DisplayRole).toString();
    // Read only when the tint can use it, for the third column of a tinted list.
    if (m_pOwner->GetTradeSideTint() && index.column() == 2) cell.side = index.siblingAtColumn(3).data().toString();
    const QModelIndex first = index.siblingAtColumn(0);
    // The row's colour is stored with its first column. In mode 1 a stored 0 is a real colour,
    // black, because the test is whether a value exists; in mode 2 a 0 means no colour and the
    // palette's text colour is used.
    if (m_pOwner->GetColorMode() == 1) {
      const QVariant v = first.data(CStripedReportList::kIndentRole);
      if (v.isValid()) cell.textColor = QColor::fromRgb(v.toUInt());
    } else if (m_pOwner->GetColorMode() == 2) {
      const uint v = first.data(CStripedReportList::kParamRole).toUInt();
      if (v != 0) cell.textColor = QColor::fromRgb(v);
    }
    const QVariant a = index.data(Qt::TextAlignmentRole);
    // An alignment set on the cell itself comes before that of its column header.
    cell.align = HorizontalAlignment(a.isValid() ? a : HeaderAlignment(*m_pOwner, index.column()));
    PaintReportCell(p, *m_pOwner, option, cell);
  }

 private:
  CStripedReportList* m_pOwner;
};

}  // namespace

// ---- CStripedListBox ----

CStripedListBox::CStripedListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new CListBoxDelegate(this, m_bStriping));
  setUniformItemSizes(true);
}

void CStripedListBox::SetStriping(bool on) {
  m_bStriping = on;
  viewport()->update();
}

void CStripedListBox::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  // Comes after the base class has painted the rows and ended its own painter, as the tail opens a
  // second one on the viewport.
  if (m_bStriping) PaintListBoxTail(*this);
}

// ---- CStripedModelListBox ----

CStripedModelListBox::CStripedModelListBox(QWidget* parent) : QListView(parent) {
  setItemDelegate(new CListBoxDelegate(this, m_bStriping));
  setUniformItemSizes(true);
  // The view shows the model without letting the user edit it, even if the model marks its rows as
  // editable.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CStripedModelListBox::SetStriping(bool on) {
  m_bStriping = on;
  viewport()->update();
}

void CStripedModelListBox::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  if (m_bStriping) PaintListBoxTail(*this);
}

// ---- CStripedReportList ----

CStripedReportList::CStripedReportList(QWidget* parent) : QTreeWidget(parent) {
  setItemDelegate(new CReportDelegate(this));
  setRootIsDecorated(false);
  setIndentation(0);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Qt's own sorting would keep reordering rows as they are added or changed; here the order
  // changes only through SortRows.
  setSortingEnabled(false);
  header()->setSectionsClickable(true);
  header()->setStretchLastSection(false);
  connect(header(), &QHeaderView::sectionClicked, this, &CStripedReportList::OnHeaderClicked);
  // The user finished moving a divider: the last column takes what is left.
  // Resizes made by the program leave it alone.
  header()->viewport()->installEventFilter(this);
  connect(header(), &QHeaderView::sectionResized, this, [this](int logical, int, int) {
    // The last column is left out, so its width stays as the user dragged it instead of being
    // refilled.
    if (m_bHeaderPressed && logical != columnCount() - 1) m_bDividerMoved = true;
  });
}

QTreeWidgetItem* CStripedReportList::AddRow(const QStringList& cells) {
  auto* item = new QTreeWidgetItem(this, cells);
  // Building the item with the list as its parent has already appended it, so the count includes
  // it: the third row gets index 2. SortRows renumbers these.
  item->setData(0, kSortIndexRole, topLevelItemCount() - 1);
  return item;
}

void CStripedReportList::FillLastColumn() {
  const int last = columnCount() - 1;
  // With a single column there is no divider between columns to make up for.
  if (last < 1) return;
  int others = 0;
  for (int c = 0; c < last; ++c) others += columnWidth(c);
  const int width = viewport()->width() - others;
  // In a viewport of 500 with other columns of 120 and 180 the last one gets 200. If the others
  // already fill the viewport, it keeps its width.
  if (width > 0) setColumnWidth(last, width);
}

bool CStripedReportList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == header()->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      m_bHeaderPressed = true;
      m_bDividerMoved = false;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      const bool moved = m_bHeaderPressed && m_bDividerMoved;
      m_bHeaderPressed = m_bDividerMoved = false;
      // The filter sees the release before the header does. The delay of 0 puts the refill after
      // the header has finished its own handling of the drag.
      if (moved) QTimer::singleShot(0, this, &CStripedReportList::FillLastColumn);
    }
  }
  return QTreeWidget::eventFilter(watched, event);
}

void CStripedReportList::OnHeaderClicked(int column) {
  // Sent whether or not the list sorts itself, and before sorting, so receivers still see the old
  // row order.
  emit columnClicked(column);
  if (!m_bSortOnClick) return;
  m_sort.OnColumnClick(column);
  SortRows(m_sort.GetSortColumn(), m_sort.IsDescending());
}

void CStripedReportList::SortRows(int column, bool descending) {
  if (column < 0 || column >= columnCount()) return;
  const int n = topLevelItemCount();
  std::vector<std::string> keys;
  keys.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) keys.push_back(topLevelItem(i)->text(column).toStdString());
  const std::vector<int> order = SortOrderByNumber(keys, descending);
  // Kept as a pointer, because its row number changes and taking the items out loses the current
  // row.
  QTreeWidgetItem* current = currentItem();
  std::vector<QTreeWidgetItem*> items(static_cast<size_t>(n));
  // Taken from the end, so the positions of the items still in the list do not shift.
  for (int i = n - 1; i >= 0; --i) items[static_cast<size_t>(i)] = takeTopLevelItem(i);
  for (int i = 0; i < n; ++i) {
    // `order` gives the old row for each new place: {2, 0, 1} puts old row 2 first, then old rows
    // 0 and 1.
    QTreeWidgetItem* item = items[static_cast<size_t>(order[static_cast<size_t>(i)])];
    item->setData(0, kSortIndexRole, i);
    addTopLevelItem(item);
  }
  if (current) setCurrentItem(current);
  viewport()->update();
}

void CStripedReportList::mousePressEvent(QMouseEvent* event) {
  if (!m_pOwnerData) {
    if (event->button() == Qt::RightButton && parentWidget())
      emit rightButtonDown(viewport()->mapTo(parentWidget(), event->position().toPoint()));
    QTreeWidget::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  // This mode has no tree items for the base class to select, so m_selection is given the row
  // instead. It is -1 for a press below the last row.
  const int row = OwnerRowAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    ChangeSelection([&] {
      m_selection.Click(row, {mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::ControlModifier)});
    });
  } else if (event->button() == Qt::RightButton) {
    // The selection is settled before the parent opens its menu over it.
    ChangeSelection([&] { m_selection.RightClick(row); });
    if (parentWidget()) emit rightButtonDown(viewport()->mapTo(parentWidget(), event->position().toPoint()));
  }
}

void CStripedReportList::keyPressEvent(QKeyEvent* event) {
  if (!m_pOwnerData) {
    QTreeWidget::keyPressEvent(event);
    return;
  }
  if (m_nOwnerCount == 0) {
    // Escape is the window's (it closes a sheet), rows or none.
    if (event->key() == Qt::Key_Escape) event->ignore();
    return;
  }
  // Select-all and Space have a meaning only when several rows may be selected; otherwise they
  // fall through to the key handling below.
  const bool multiple = m_selection.IsMultiple();
  if (multiple && event->matches(QKeySequence::SelectAll)) {
    SelectAllRows();
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers();
  const COwnerListSelection::Keys keys{mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::ControlModifier)};
  if (multiple && event->key() == Qt::Key_Space) {
    // Ctrl+Space toggles the focused row. Space without Ctrl makes the same call as an arrow key
    // without modifiers, with the focused row as its target.
    ChangeSelection([&] {
      if (keys.ctrl)
        m_selection.ToggleFocused();
      else
        m_selection.MoveFocus(m_selection.GetFocus(), {});
    });
    return;
  }
  // One row fewer than fits, so the old edge row stays in view: 10 visible rows give a page of 9.
  // The lower limit of 1 keeps the page keys working in a very low window.
  const int page = std::max(1, VisibleRowCount() - 1);
  int row = m_selection.GetFocus();
  switch (event->key()) {
    case Qt::Key_Up: row = std::max(0, row - 1); break;
    case Qt::Key_Down: row = std::min(m_nOwnerCount - 1, row + 1); break;
    case Qt::Key_PageUp: row = std::max(0, row - page); break;
    // A focus of -1 counts as row 0 before the page is added, so a page of 9 leads to row 9,
    // within the row count.
    case Qt::Key_PageDown: row = std::min(m_nOwnerCount - 1, std::max(0, row) + page); break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = m_nOwnerCount - 1; break;
    // Keys not handled here go to the base class and leave the selection and the scroll position
    // to it.
    default: QTreeWidget::keyPressEvent(event); return;
  }
  ChangeSelection([&] { m_selection.MoveFocus(row, keys); });
  EnsureRowVisible(row);
}

// ---- owner-data mode ----

void CStripedReportList::SetOwnerData(IReportListData* data) {
  m_pOwnerData = data;
  // The list starts with no rows even if the source has some, so SetItemCount has to follow. The
  // selection is reset directly, not through ChangeSelection, and therefore no signal is sent. A
  // null `data` returns the list to item mode.
  m_nOwnerCount = 0;
  m_selection.SetCount(0);
  if (data) clear();
  UpdateOwnerScrollRange();
  viewport()->update();
}

int CStripedReportList::OwnerRowHeight() const {
  // The height the item mode's rows get from the style, so both look alike.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.text = QStringLiteral("Xg");
  const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
  // At least 1, because VisibleRowCount and OwnerRowAt divide by it.
  return std::max(1, size.height());
}

// Counts rows that fit completely: 205 pixels with rows of 20 give 10, and the cut-off eleventh is
// not counted.
int CStripedReportList::VisibleRowCount() const { return std::max(1, viewport()->height() / OwnerRowHeight()); }

// In owner-data mode the scroll bar counts rows, not pixels, so its value is the index of the top
// row.
int CStripedReportList::GetTopRow() const { return m_pOwnerData ? verticalScrollBar()->value() : 0; }

void CStripedReportList::SetTopRow(int row) {
  if (m_pOwnerData) verticalScrollBar()->setValue(row);
}

// Scrolls no further than needed. With 10 visible rows and row 0 on top, asking for row 12 makes
// row 3 the top one, so that 3 to 12 are shown; a row already in view moves nothing.
void CStripedReportList::EnsureRowVisible(int row) {
  if (!m_pOwnerData || row < 0 || row >= m_nOwnerCount) return;
  const int top = GetTopRow();
  if (row < top)
    SetTopRow(row);
  else if (row >= top + VisibleRowCount())
    SetTopRow(row - VisibleRowCount() + 1);
}

void CStripedReportList::SetItemCount(int count) {
  if (!m_pOwnerData) return;
  // Read before the range changes, since a shorter range could already have moved the bar.
  const int top = GetTopRow();
  m_nOwnerCount = std::max(0, count);
  // Passed through ChangeSelection so that listeners hear of it when a shorter list drops the
  // selected row.
  ChangeSelection([&] { m_selection.SetCount(m_nOwnerCount); });
  UpdateOwnerScrollRange();
  // The position is kept where possible: with row 50 on top and a new maximum of 30, the list
  // moves to 30.
  verticalScrollBar()->setValue(std::min(top, verticalScrollBar()->maximum()));
  viewport()->update();
}

// Compares the selection before and after `change` and signals the difference. A change without
// effect sends nothing. ownerSelectionChanged comes first; ownerRowSelected follows only when the
// current selected row is a different one. Code that alters m_selection directly bypasses both
// signals and the repaint.
template <class Change>
void CStripedReportList::ChangeSelection(Change change) {
  const int before = m_selection.GetCurrentSelected();
  const int countBefore = m_selection.GetSelectedCount();
  const int focusBefore = m_selection.GetFocus();
  change();
  viewport()->update();
  const int after = m_selection.GetCurrentSelected();
  // Every change of the selection moves its count, its current row or the
  // focus.
  if (before != after || countBefore != m_selection.GetSelectedCount() || focusBefore != m_selection.GetFocus())
    emit ownerSelectionChanged();
  if (before != after) emit ownerRowSelected(after);
}

void CStripedReportList::SetSelectedRow(int row) {
  // A row outside the list is passed on as -1.
  ChangeSelection([&] { m_selection.SelectOnly(row >= 0 && row < m_nOwnerCount ? row : -1); });
}

void CStripedReportList::SetMultipleSelection(bool on) {
  ChangeSelection([&] { m_selection.SetMultiple(on); });
}

void CStripedReportList::SelectAllRows() {
  ChangeSelection([&] { m_selection.SelectAll(); });
}

void CStripedReportList::SelectForContextMenu(int row) {
  // The same selection step as a right press in mousePressEvent, but without the rightButtonDown
  // signal.
  ChangeSelection([&] { m_selection.RightClick(row); });
}

int CStripedReportList::OwnerRowAt(const QPoint& viewportPoint) const {
  // Needed because integer division rounds towards zero: y = -5 would otherwise count as the top
  // row. Below the top edge, y = 45 with rows of 20 and top row 30 gives row 32.
  if (viewportPoint.y() < 0) return -1;
  const int row = GetTopRow() + viewportPoint.y() / OwnerRowHeight();
  return row < m_nOwnerCount ? row : -1;
}

void CStripedReportList::UpdateOwnerScrollRange() {
  if (!m_pOwnerData) return;
  QScrollBar* bar = verticalScrollBar();
  const int visible = VisibleRowCount();
  // The largest value is the top row that puts the last row at the bottom: 100 rows with 10
  // visible give 0 to 90. A list that fits gets 0 to 0.
  bar->setRange(0, std::max(0, m_nOwnerCount - visible));
  bar->setPageStep(visible);
  bar->setSingleStep(1);
}

void CStripedReportList::updateGeometries() {
  QTreeWidget::updateGeometries();
  // After the base class, which sets the vertical range for its own tree, empty in this mode; the
  // reverse order would lose the row range.
  UpdateOwnerScrollRange();
}

void CStripedReportList::scrollContentsBy(int dx, int dy) {
  if (!m_pOwnerData) {
    QTreeWidget::scrollContentsBy(dx, dy);
    return;
  }
  // Sideways scrolling stays with the base class, which also moves the header. A vertical step is
  // counted in rows here and not in pixels, so the viewport is repainted instead of shifted.
  if (dx != 0) QTreeWidget::scrollContentsBy(dx, 0);
  if (dy != 0) viewport()->update();
}

void CStripedReportList::PaintOwnerRows(QPainter& p, const QRect& area) {
  const int height = OwnerRowHeight();
  const int top = GetTopRow();
  // The right end of the columns in viewport coordinates, with the horizontal scroll taken off.
  const int columnsRight = header()->length() - header()->offset();
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  int y = 0;
  int row = top;
  // Starts at the top row, so cells outside the visible rows are not asked for. `y` stays the
  // upper edge of `row` throughout.
  for (; row < m_nOwnerCount && y <= area.bottom(); ++row, y += height) {
    if (y + height <= area.top()) continue;
    const bool selected = m_selection.IsSelected(row);
    QColor textColor;
    if (m_nColorMode == 1) {
      // A negative value means no colour of its own: textColor stays invalid and PaintReportCell
      // takes the palette's.
      const int64_t c = m_pOwnerData->RowColor(row);
      if (c >= 0) textColor = QColor::fromRgb(static_cast<QRgb>(c));
    }
    // Fetched once per row, as the tint of the third column depends on the text of the fourth.
    const QString side = m_bTradeSideTint ? m_pOwnerData->CellText(row, 3) : QString();
    for (int v = 0; v < header()->count(); ++v) {
      // Goes by position on screen and translates to the column number, so columns the user has
      // moved are painted where they stand.
      const int column = header()->logicalIndex(v);
      if (header()->isSectionHidden(column)) continue;
      option.rect = QRect(columnViewportPosition(column), y, columnWidth(column), height);
      ReportCell cell;
      cell.row = row;
      cell.column = column;
      cell.selected = selected;
      cell.text = m_pOwnerData->CellText(row, column);
      cell.side = side;
      cell.textColor = textColor;
      cell.align = HorizontalAlignment(HeaderAlignment(*this, column));
      PaintReportCell(&p, *this, option, cell);
    }
    if (columnsRight < viewport()->width())
      p.fillRect(QRect(columnsRight, y, viewport()->width() - columnsRight, height), Q(listlook::kGrid));
    // With single selection the frame marks the selected row. With multiple selection the focus
    // can rest on an unselected row, and the frame shows where the keys will act.
    if (row == m_selection.GetFocus() && (selected || m_selection.IsMultiple()) && hasFocus()) {
      p.save();
      p.setPen(Q(listlook::kFocusFrame));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRect(0, y, std::min(columnsRight, viewport()->width()) - 1, height - 1));
      p.restore();
    }
  }
  // After the loop `y` and `row` stand just past the last painted row, so the stripes join on. If
  // rows already fill the area, `y` is below it and nothing is added.
  PaintStripesBelow(p, area, y, height, row, columnsRight);
}

void CStripedReportList::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  // Every cell is the delegate's: the style's own row, selection and focus
  // pictures would be mixed into the list's look.
  const bool rowSelected = selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
  for (int v = 0; v < header()->count(); ++v) {
    const int column = header()->logicalIndex(v);
    if (header()->isSectionHidden(column)) continue;
    QStyleOptionViewItem cell = option;
    cell.rect = QRect(columnViewportPosition(column), option.rect.top(), columnWidth(column), option.rect.height());
    // The selected state is cleared and then set from the row's own selection, so the cells of one
    // row agree. The focus state stays off, because the frame below is drawn around the whole row.
    cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (rowSelected) cell.state |= QStyle::State_Selected;
    itemDelegate()->paint(painter, cell, index.siblingAtColumn(column));
  }
  // The columns end before the client's right edge: the rest is white.
  const int columnsRight = header()->length() - header()->offset();
  if (columnsRight < viewport()->width())
    painter->fillRect(QRect(columnsRight, option.rect.top(), viewport()->width() - columnsRight, option.rect.height()),
                      Q(listlook::kGrid));
  if (currentIndex().isValid() && index.row() == currentIndex().row() && hasFocus()) {
    painter->save();
    painter->setPen(Q(listlook::kFocusFrame));
    painter->setBrush(Qt::NoBrush);
    // The frame ends at the columns' right edge or the viewport's, whichever comes first, and is a
    // pixel smaller each way so it stays inside the row.
    painter->drawRect(
        QRect(0, option.rect.top(), std::min(columnsRight, viewport()->width()) - 1, option.rect.height() - 1));
    painter->restore();
  }
}

void CStripedReportList::paintEvent(QPaintEvent* event) {
  // The base class would paint its empty tree here, so this mode paints the whole viewport itself
  // and returns.
  if (m_pOwnerData) {
    QPainter p(viewport());
    PaintOwnerRows(p, viewport()->rect());
    return;
  }
  QTreeWidget::paintEvent(event);
  const int n = topLevelItemCount();
  if (n == 0) return;
  const QRect last = visualItemRect(topLevelItem(n - 1));
  if (last.isEmpty()) return;
  QPainter p(viewport());
  // `n` is the index that follows the last row, so the colours alternate on without a break.
  PaintStripesBelow(p, viewport()->rect(), last.bottom() + 1, last.height(), n,
                    header()->length() - header()->offset());
}

// ---- CCVListCtrl ----

CCVListCtrl::CCVListCtrl(QWidget* parent) : CStripedReportList(parent) {}

void CCVListCtrl::SetColorMode(int mode) {
  // An unknown mode becomes 0, in which rows get no colour of their own.
  m_nColorMode = mode >= 0 && mode <= 2 ? mode : 0;
  viewport()->update();
}

void CCVListCtrl::SetTradeSideTint(bool on) {
  m_bTradeSideTint = on;
  viewport()->update();
}

// Returns the first row with an exactly equal text, case included. A negative column searches all
// columns, row by row; a column past the last matches nothing and gives -1. It looks through tree
// items, so in owner-data mode the result is -1.
int CCVListCtrl::FindItemByText(const QString& text, int column) const {
  for (int i = 0; i < topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = topLevelItem(i);
    if (column >= 0) {
      if (column < columnCount() && item->text(column) == text) return i;
      continue;
    }
    for (int c = 0; c < columnCount(); ++c)
      if (item->text(c) == text) return i;
  }
  return -1;
}

// ---- CCVListView ----

CCVListView::CCVListView(QWidget* parent) : CStripedReportList(parent) { setFrameShape(QFrame::Box); }

void CCVListView::SortByColumn(int column) {
  if (column < 0 || column >= columnCount()) return;
  // Descending each time. m_sort is not told, so the next header click goes by the earlier clicks
  // and not by this sort.
  SortRows(column, true);
}
