#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls_events.h"
#include "shell/ui/grid/grid_widget.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using controls_test::Mouse;

constexpr CGridColor kHeader{0, 128, 192}, kOdd{193, 193, 255}, kEven{230, 234, 249}, kWhite{255, 255, 255},
    kUpdateBack{255, 255, 0}, kRed{255, 0, 0};

// Remembers which cells it painted.
class RecordingDelegate : public CGridCellDelegate {
 public:
  using CGridCellDelegate::CGridCellDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painted.insert({index.row() + 1, index.column() + 1});
    CGridCellDelegate::paint(painter, option, index);
  }
  mutable std::set<std::pair<int, int>> painted;
};

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Until the grid's gathered changes are painted.
void SettleRepaint(CGridWidget& grid) {
  EXPECT_TRUE(testsupport::RunEventsUntil([&] { return !grid.RepaintPending(); }, 2000));
  Settle();
}

// A quote page's look: coloured headers with a field chooser, striped rows,
// right-aligned numbers, an arrow column and one updated cell.
void StyleQuotePage(CGridWidget& grid) {
  CGridCore& core = grid.Core();
  CGridFont bold;
  bold.weight = 700;
  bold.pointSize = 10;
  CGridStyle standard;
  standard.font = bold;
  standard.hAlign = EGridHAlign::Right;
  standard.textColor = CGridColor{0, 0, 0};
  core.SetStandardStyle(standard);
  CGridStyle header;
  header.interior = kHeader;
  header.textColor = kWhite;
  header.frame = EGridFrame::Raised;
  header.hAlign = EGridHAlign::Centre;
  header.control = EGridControl::DropDownList;
  header.choices = "Name\nL.Trade\nBid\nAsk\nVolume\n";
  core.SetColumnHeaderStyle(header);
  CGridStyle rowHeader = header;
  rowHeader.control = EGridControl::Edit;
  rowHeader.choices.reset();
  core.SetRowHeaderStyle(rowHeader);
  const char* titles[] = {"Name", "L.Trade", "Bid", "Volume"};
  for (int c = 1; c <= 4; ++c) core.SetValue(0, c, titles[c - 1]);
  const char* rows[][5] = {{"5", "ALPHA CO", "98.50", "98.45", "1,250,000"},
                           {"16", "BETA HLDG", "12.04", "12.02", "830,500"},
                           {"700", "GAMMA TECH", "301.20", "301.00", "9,402,100"},
                           {"1299", "DELTA LIFE", "77.35", "77.30", "2,115,000"}};
  for (int r = 1; r <= 4; ++r) {
    for (int c = 0; c <= 4; ++c) core.SetValue(r, c, rows[r - 1][c]);
    CGridStyle stripe;
    stripe.interior = r % 2 ? kOdd : kEven;
    core.SetRowStyle(r, stripe);
  }
  CGridStyle name;
  name.hAlign = EGridHAlign::Left;
  core.SetColumnStyle(1, name);
  CGridStyle arrows;
  arrows.control = EGridControl::ArrowEdit;
  arrows.readOnly = true;
  core.SetColumnStyle(2, arrows);
  CGridStyle rise;
  rise.arrow = EGridArrow::Rise;
  core.SetCellStyle(1, 2, rise);
  CGridStyle fall;
  fall.arrow = EGridArrow::Fall;
  core.SetCellStyle(3, 2, fall);
  CGridStyle updated;
  updated.interior = kUpdateBack;
  updated.textColor = kRed;
  core.SetCellStyle(2, 3, updated);
  core.SetColWidth(0, 50);
  core.SetColWidth(1, 110);
  core.SetColWidth(4, 90);
}

QColor PixelAt(QWidget& widget, QPoint pos) { return widget.grab().toImage().pixelColor(pos); }

TEST(GridWidgetTest, StyledQuotePageDrawsItsLook) {
  CGridWidget grid(nullptr, 4, 4);
  StyleQuotePage(grid);
  grid.resize(460, 150);
  ASSERT_FALSE(testsupport::GrabToPng(grid, "grid_quote_page").empty());
  QWidget* vp = grid.viewport();
  const QRect stripe = grid.CellRect(2, 1);
  EXPECT_EQ(PixelAt(*vp, stripe.center() + QPoint(stripe.width() / 2 - 3, 0)), GridQColor(kEven));
  EXPECT_EQ(PixelAt(*vp, grid.CellRect(1, 4).topLeft() + QPoint(3, 3)), GridQColor(kOdd));
  EXPECT_EQ(PixelAt(*vp, grid.CellRect(2, 3).topLeft() + QPoint(3, 3)), GridQColor(kUpdateBack));
  // The rise arrow is green and the fall arrow red, at the cell's right edge.
  auto arrowColour = [&](int row) {
    const QImage image = vp->grab().toImage();
    const QRect cell = grid.CellRect(row, 2);
    for (int x = cell.right() - 14; x < cell.right(); ++x)
      for (int y = cell.top(); y < cell.bottom(); ++y) {
        const QColor c = image.pixelColor(x, y);
        if (c.green() > 120 && c.red() < 60) return QStringLiteral("green");
        if (c.red() > 180 && c.green() < 60) return QStringLiteral("red");
      }
    return QStringLiteral("none");
  };
  EXPECT_EQ(arrowColour(1), "green");
  EXPECT_EQ(arrowColour(3), "red");
  EXPECT_EQ(arrowColour(2), "none");
  // Header sections take the header cells' interior.
  QWidget* header = grid.ColumnHeader().viewport();
  EXPECT_EQ(PixelAt(*header, QPoint(grid.ColumnHeader().sectionViewportPosition(1) + 2, 2)), GridQColor(kHeader));
}

TEST(GridWidgetTest, OneCellUpdateRepaintsOnlyThatCell) {
  CGridWidget grid(nullptr, 500, 20);
  auto* delegate = new RecordingDelegate(&grid);
  grid.setItemDelegate(delegate);
  grid.resize(800, 400);
  grid.show();
  Settle();
  ASSERT_GT(delegate->painted.size(), 20u);  // the first paint drew the visible cells
  delegate->painted.clear();
  grid.Core().SetValue(5, 3, "101.5");
  Settle();
  EXPECT_EQ(delegate->painted, (std::set<std::pair<int, int>>{{5, 3}}));
  // Scrolling reports the new top row.
  int top = 0;
  QObject::connect(&grid, &CGridWidget::topRowChanged, [&](int row) { top = row; });
  grid.scrollTo(grid.IndexOf(200, 1), QAbstractItemView::PositionAtTop);
  Settle();
  EXPECT_EQ(top, 200);
  grid.scrollToTop();
  Settle();
  EXPECT_EQ(top, 1);
  // A cell scrolled out of sight costs no painting at all.
  delegate->painted.clear();
  grid.Core().SetValue(480, 3, "7");
  Settle();
  EXPECT_TRUE(delegate->painted.empty());
  // Under the lock nothing is drawn until the end; then the changed cells.
  delegate->painted.clear();
  {
    CGridUpdateLock lock(grid.Core());
    grid.Core().SetValue(2, 2, "a");
    grid.Core().SetValue(3, 4, "b");
    Settle();
    EXPECT_TRUE(delegate->painted.empty());
  }
  SettleRepaint(grid);
  EXPECT_TRUE(delegate->painted.count({2, 2}));
  EXPECT_TRUE(delegate->painted.count({3, 4}));
  EXPECT_FALSE(delegate->painted.count({10, 10}));
  // Blocks of a burst (a row and a column, as a cross rate changes) are
  // painted together, their cells only, not the whole view.
  delegate->painted.clear();
  for (int i = 0; i < 5; ++i) {
    CGridStyle back;
    back.interior = CGridColor{255, 255, static_cast<uint8_t>(i)};
    grid.Core().SetRangeStyle({4, 1, 4, 6}, back);
    grid.Core().SetRangeStyle({1, 9, 8, 9}, back);
  }
  EXPECT_TRUE(grid.RepaintPending());
  SettleRepaint(grid);
  EXPECT_TRUE(delegate->painted.count({4, 1}));
  EXPECT_TRUE(delegate->painted.count({4, 6}));
  EXPECT_TRUE(delegate->painted.count({8, 9}));
  EXPECT_FALSE(delegate->painted.count({4, 7}));
  EXPECT_FALSE(delegate->painted.count({10, 10}));
  // Rows and columns crossing so densely that they fill most of their
  // bounds (a cross-rate table between two repaints) are painted as the
  // bounds: each cell once, the few between them too, nothing outside.
  delegate->painted.clear();
  for (int i = 1; i <= 6; i += 2) {
    grid.Core().SetValue(i, 1, "r" + std::to_string(i));
    grid.Core().SetRangeStyle({i, 1, i, 6}, CGridStyle{});
    grid.Core().SetRangeStyle({1, i + 1, 6, i + 1}, CGridStyle{});
  }
  SettleRepaint(grid);
  EXPECT_TRUE(delegate->painted.count({1, 6}));
  EXPECT_TRUE(delegate->painted.count({6, 2}));
  EXPECT_TRUE(delegate->painted.count({2, 1}));  // in no changed row or column
  EXPECT_FALSE(delegate->painted.count({7, 7}));
  EXPECT_FALSE(delegate->painted.count({2, 8}));
}

// An owner that fills its values late (a cross-rate board under a stream
// of prices) reports the cells at once; the repaint has them filled first
// and draws the latest values, once, and the reports the filling makes ask
// for no second repaint.
TEST(GridWidgetTest, ValuesFilledLateAreFilledBeforeTheirRepaint) {
  class CTextDelegate : public CGridCellDelegate {
   public:
    using CGridCellDelegate::CGridCellDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
      painted.push_back(index.data().toString().toStdString());
      CGridCellDelegate::paint(painter, option, index);
    }
    mutable std::vector<std::string> painted;
  };
  CGridWidget grid(nullptr, 10, 10);
  grid.resize(600, 400);
  auto* delegate = new CTextDelegate(&grid);
  grid.setItemDelegate(delegate);
  grid.show();
  Settle();
  int refreshes = 0;
  std::string latest;
  grid.Core().SetRefresh([&] {
    ++refreshes;
    grid.Core().SetValue(3, 3, latest);
  });
  for (int i = 0; i < 20; ++i) {
    latest = "v" + std::to_string(i);
    grid.Core().ReportChanged({3, 3, 3, 3});
    grid.Core().MarkStale();
  }
  EXPECT_EQ(refreshes, 0);
  delegate->painted.clear();
  SettleRepaint(grid);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(delegate->painted, std::vector<std::string>{"v19"});
  delegate->painted.clear();
  // Two intervals of the event loop: time for any repaint asked for.
  EXPECT_FALSE(testsupport::RunEventsUntil([] { return false; }, 2 * CGridRepaintThrottle::kIntervalMs));
  EXPECT_FALSE(grid.RepaintPending());
  EXPECT_TRUE(delegate->painted.empty());
  grid.Core().SetRefresh({});
}

// The frozen views share the grid's model: a change below the frozen rows
// costs them no painting (they hide every other row), and a change in a
// frozen row repaints that cell there only.
TEST(GridWidgetTest, FrozenViewsRepaintOnlyTheirOwnCells) {
  CGridWidget grid(nullptr, 40, 8);
  grid.Core().SetFrozenRows(1);
  grid.Core().SetFrozenCols(1);
  grid.resize(600, 400);
  grid.show();
  SettleRepaint(grid);
  std::vector<RecordingDelegate*> frozen;
  for (QTableView* view : {grid.FrozenRowsView(), grid.FrozenColsView(), grid.FrozenCornerView()}) {
    ASSERT_NE(view, nullptr);
    frozen.push_back(new RecordingDelegate(view));
    view->setItemDelegate(frozen.back());
  }
  Settle();
  for (RecordingDelegate* d : frozen) d->painted.clear();
  for (int i = 0; i < 5; ++i) grid.Core().SetValue(6, 4, std::to_string(i));
  SettleRepaint(grid);
  for (RecordingDelegate* d : frozen) EXPECT_TRUE(d->painted.empty());
  grid.Core().SetValue(1, 4, "head");
  SettleRepaint(grid);
  EXPECT_EQ(frozen[0]->painted, (std::set<std::pair<int, int>>{{1, 4}}));
  EXPECT_TRUE(frozen[1]->painted.empty());
  EXPECT_TRUE(frozen[2]->painted.empty());
}

// A grid whose paints take long is repainted less often: its paint event
// reports its time, and the wait between repaints grows with it, so that
// drawing takes a twentieth of the time at most, up to a quarter second.
TEST(GridWidgetTest, SlowPaintsSpaceTheRepaints) {
  CGridWidget view(nullptr, 2, 2);
  CGridRepaintThrottle throttle(view, view.Core());
  const struct {
    qint64 paintNs;
    int intervalMs;
  } cases[] = {{0, 40},          {1'500'000, 40},   {2'000'000, 40},   {3'000'000, 60},
               {8'000'000, 160}, {12'500'000, 250}, {400'000'000, 250}};
  for (const auto& c : cases) {
    throttle.PaintTook(c.paintNs);
    EXPECT_EQ(throttle.IntervalMs(), c.intervalMs) << c.paintNs;
  }
  // A grid that asks for half the share waits twice as long, up to half a
  // second.
  view.Core().SetRepaintShare(40);
  const std::pair<qint64, int> halved[] = {{0, 40},          {1'500'000, 60},   {2'000'000, 80},   {3'000'000, 120},
                                           {8'000'000, 320}, {12'500'000, 500}, {400'000'000, 500}};
  for (const auto& [paintNs, intervalMs] : halved) {
    throttle.PaintTook(paintNs);
    EXPECT_EQ(throttle.IntervalMs(), intervalMs) << paintNs;
  }
  view.Core().SetRepaintShare(CGridCore::kDefaultRepaintShare);
  // A cell that takes 13 ms to draw: the grid's own paint reports it.
  class CSlowDelegate : public CGridCellDelegate {
   public:
    using CGridCellDelegate::CGridCellDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
      QElapsedTimer timer;
      timer.start();
      while (timer.nsecsElapsed() < 13'000'000) {
      }
      CGridCellDelegate::paint(painter, option, index);
    }
  };
  CGridWidget grid(nullptr, 1, 1);
  grid.resize(200, 100);
  grid.show();
  Settle();
  grid.setItemDelegate(new CSlowDelegate(&grid));
  grid.viewport()->repaint();
  EXPECT_EQ(grid.RepaintThrottle().IntervalMs(), CGridRepaintThrottle::kMaxIntervalMs);
}

TEST(GridWidgetTest, ControlsDecideWhatCanBeEdited) {
  CGridWidget grid(nullptr, 3, 3);
  CGridCore& core = grid.Core();
  CGridStyle edit;
  edit.control = EGridControl::Edit;
  core.SetCellStyle(1, 1, edit);
  CGridStyle list;
  list.control = EGridControl::DropDownList;
  list.choices = "Up\nDown\n";
  core.SetCellStyle(1, 2, list);
  CGridStyle locked = edit;
  locked.readOnly = true;
  core.SetCellStyle(1, 3, locked);
  {
    auto& model = grid.Model();
    EXPECT_TRUE(model.flags(grid.IndexOf(1, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(grid.IndexOf(1, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(grid.IndexOf(1, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(grid.IndexOf(2, 1)) & Qt::ItemIsEditable);  // static by default
  }
  grid.resize(300, 120);
  grid.show();
  Settle();

  // The drop-down list edits with a combo box of its choices.
  int edited = 0;
  QObject::connect(&grid, &CGridWidget::cellEdited, [&](int row, int col) { edited += row * 10 + col; });
  grid.edit(grid.IndexOf(1, 2));
  auto* box = grid.viewport()->findChild<QComboBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->count(), 2);
  box->setCurrentIndex(1);
  grid.Model().setData(grid.IndexOf(1, 2), box->currentText(), Qt::EditRole);
  EXPECT_EQ(core.Value(1, 2), "Down");
  EXPECT_EQ(edited, 12);

  // A page's validation can refuse an edit; the cell keeps its text.
  grid.Model().validateEdit = [](int, int, const std::string& text) { return text != "bad"; };
  EXPECT_TRUE(grid.Model().setData(grid.IndexOf(1, 1), QStringLiteral("good"), Qt::EditRole));
  EXPECT_FALSE(grid.Model().setData(grid.IndexOf(1, 1), QStringLiteral("bad"), Qt::EditRole));
  EXPECT_EQ(core.Value(1, 1), "good");
}

TEST(GridWidgetTest, HeaderFieldChooserAndRowHeaderEditing) {
  CGridWidget grid(nullptr, 4, 4);
  StyleQuotePage(grid);
  grid.resize(460, 150);
  grid.show();
  Settle();
  int chosenCol = 0, chosen = -1;
  QObject::connect(&grid, &CGridWidget::fieldChosen, [&](int col, int choice) {
    chosenCol = col;
    chosen = choice;
  });
  CGridHeaderView& header = grid.ColumnHeader();
  const QPoint onColumn3(header.sectionViewportPosition(2) + header.sectionSize(2) / 2, 8);
  Mouse(header.viewport(), QEvent::MouseButtonPress, onColumn3);
  Mouse(header.viewport(), QEvent::MouseButtonRelease, onColumn3);
  QMenu* menu = header.ChoiceMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 5);
  menu->actions()[4]->trigger();
  EXPECT_EQ(grid.Core().Value(0, 3), "Volume");
  EXPECT_EQ(chosenCol, 3);
  EXPECT_EQ(chosen, 4);
  menu->close();

  // A header without choices opens nothing.
  CGridStyle plain;
  plain.control = EGridControl::Static;
  grid.Core().SetCellStyle(0, 1, plain);
  EXPECT_FALSE(header.OpenChoices(1));

  // Row headers with the edit control are typed into.
  ASSERT_TRUE(grid.RowHeader().OpenRowEditor(2));
  QLineEdit* editor = grid.RowHeader().RowEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "16");
  editor->setText("388");
  emit editor->editingFinished();
  EXPECT_EQ(grid.Core().Value(2, 0), "388");
  EXPECT_EQ(grid.RowHeader().RowEditor(), nullptr);
}

TEST(GridWidgetTest, RowsDragByTheirHeadersUnlessThePageRefuses) {
  CGridWidget grid(nullptr, 6, 2);
  for (int r = 1; r <= 6; ++r) grid.Core().SetValue(r, 1, std::to_string(r));
  grid.SetRowSelectionOnly(true);
  grid.SetRowDragMove(true);
  grid.resize(300, 220);
  grid.show();
  Settle();
  std::vector<int> moves;
  QObject::connect(&grid, &CGridWidget::rowsMoved, [&](int first, int last, int dest) { moves = {first, last, dest}; });
  CGridHeaderView& header = grid.RowHeader();
  auto rowCentre = [&](int row) {
    return QPoint(header.width() / 2, header.sectionViewportPosition(row - 1) + header.sectionSize(row - 1) / 2);
  };
  // Drag row 2 onto row 4: it lands below row 4.
  Mouse(header.viewport(), QEvent::MouseButtonPress, rowCentre(2));
  controls_test::Drag(header.viewport(), rowCentre(3));
  controls_test::Drag(header.viewport(), rowCentre(4));
  Mouse(header.viewport(), QEvent::MouseButtonRelease, rowCentre(4));
  std::string order;
  for (int r = 1; r <= 6; ++r) order += grid.Core().Value(r, 1);
  EXPECT_EQ(order, "134256");
  EXPECT_EQ(moves, (std::vector<int>{2, 2, 5}));
  EXPECT_EQ(grid.SelectedRows(), (std::vector<int>{4}));

  // The page may refuse.
  grid.allowRowMove = [](int, int, int) { return false; };
  EXPECT_FALSE(grid.DragMoveRows(1, 1, 4));
  EXPECT_EQ(grid.Core().Value(1, 1), "1");
}

TEST(GridWidgetTest, CopySelectionAsText) {
  CGridWidget grid(nullptr, 3, 3);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) grid.Core().SetValue(r, c, std::to_string(r * 10 + c));
  grid.resize(300, 150);
  grid.show();
  Settle();
  grid.setCurrentIndex(grid.IndexOf(2, 2));
  EXPECT_EQ(grid.SelectionText(), "22\n");
  grid.selectionModel()->select(QItemSelection(grid.IndexOf(1, 2), grid.IndexOf(3, 3)),
                                QItemSelectionModel::ClearAndSelect);
  controls_test::Key(&grid, Qt::Key_C);  // a plain C is no copy
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
  QApplication::sendEvent(&grid, &copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("12\t13\n22\t23\n32\t33\n"));
}

TEST(GridWidgetTest, ZoomScalesSizesAndUserResizesAreStoredUnzoomed) {
  CGridWidget grid(nullptr, 3, 3);
  grid.Core().SetColWidth(2, 100);
  grid.Core().SetRowHeight(2, 30);
  grid.resize(500, 300);
  grid.show();
  Settle();
  EXPECT_EQ(grid.columnWidth(1), 100);
  EXPECT_EQ(grid.rowHeight(1), 30);
  grid.SetZoom(150);
  EXPECT_EQ(grid.columnWidth(1), 150);
  EXPECT_EQ(grid.rowHeight(1), 45);
  EXPECT_EQ(grid.rowHeight(0), CGridCore::kDefaultRowHeight * 3 / 2);
  int stored = 0;
  QObject::connect(&grid, &CGridWidget::sectionSizeStored, [&](Qt::Orientation, int, int px) { stored = px; });
  grid.ColumnHeader().resizeSection(2, 120);  // as a user's drag does
  EXPECT_EQ(grid.Core().ColWidth(3), 80);
  EXPECT_EQ(stored, 80);
  grid.SetZoom(100);
  EXPECT_EQ(grid.columnWidth(2), 80);
  // Hidden rows and covers reach the view.
  grid.Core().SetRowHidden(3, true);
  grid.Core().SetCovered({1, 1, 2, 2});
  Settle();
  EXPECT_TRUE(grid.isRowHidden(2));
  EXPECT_EQ(grid.rowSpan(0, 0), 2);
  EXPECT_EQ(grid.columnSpan(0, 0), 2);
}

TEST(GridWidgetTest, SortByColumnShowsTheArrow) {
  CGridWidget grid(nullptr, 4, 2);
  StyleQuotePage(grid);  // fills 4 rows
  grid.Core().SetColumnHeaderStyle([&] {
    CGridStyle s;
    s.interior = kHeader;
    s.textColor = kWhite;
    s.frame = EGridFrame::Raised;
    s.control = EGridControl::SortFlag;
    s.hAlign = EGridHAlign::Left;
    return s;
  }());
  grid.resize(460, 150);
  grid.show();
  Settle();
  int clicked = 0;
  QObject::connect(&grid, &CGridWidget::columnHeaderClicked, [&](int col) { clicked = col; });
  CGridHeaderView& sortHeader = grid.ColumnHeader();
  controls_test::Click(sortHeader.viewport(),
                       QPoint(sortHeader.sectionViewportPosition(1) + sortHeader.sectionSize(1) / 2, 8));
  EXPECT_EQ(clicked, 2);  // a sort-flag header is no field chooser: the click reaches the page
  const std::vector<int> order = grid.SortByColumn(2, true);
  EXPECT_EQ(order, (std::vector<int>{3, 1, 4, 2}));  // 301.20, 98.50, 77.35, 12.04
  EXPECT_EQ(grid.SortFlagColumn(), 2);
  EXPECT_EQ(grid.SortFlagDirection(), 1);
  ASSERT_FALSE(testsupport::GrabToPng(grid, "grid_sorted_descending").empty());
  // The black arrow sits at the right edge of the sorted column's header only.
  CGridHeaderView& header = grid.ColumnHeader();
  const QImage image = header.viewport()->grab().toImage();
  auto blackPixels = [&](int col) {
    int n = 0;
    const int right = header.sectionViewportPosition(col - 1) + header.sectionSize(col - 1) - 1;
    for (int x = right - 15; x <= right; ++x)
      for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y) == QColor(Qt::black)) ++n;
    return n;
  };
  EXPECT_GT(blackPixels(2), 20);
  EXPECT_EQ(blackPixels(1), 0);
  grid.SetSortFlag(2, -1);
  Settle();
  const QImage cleared = header.viewport()->grab().toImage();
  int n = 0;
  for (int x = 0; x < cleared.width(); ++x)
    for (int y = 0; y < cleared.height(); ++y)
      if (cleared.pixelColor(x, y) == QColor(Qt::black)) ++n;
  EXPECT_EQ(n, 0);
}

}  // namespace CV_TEST_NS
