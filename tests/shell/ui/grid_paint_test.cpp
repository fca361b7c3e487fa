// The grid's own background and grid lines give the table view's pixels:
// each grid is drawn beside a plain table view over the same model, cells
// and sizes that draws its lines and background the table view's way.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <functional>
#include <string>

#include "shell/ui/grid/grid_widget.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

namespace {

constexpr CGridColor kOdd{193, 193, 255}, kEven{230, 234, 249}, kYellow{255, 255, 0};

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Rows striped, numbers right-aligned, one yellow cell, a row and a column
// of other sizes.
void Fill(CGridWidget& grid) {
  CGridCore& core = grid.Core();
  for (int r = 0; r <= core.RowCount(); ++r)
    for (int c = 0; c <= core.ColCount(); ++c) core.SetValue(r, c, std::to_string(r * 100 + c) + ".25");
  for (int r = 1; r <= core.RowCount(); ++r) {
    CGridStyle stripe;
    stripe.interior = r % 2 ? kOdd : kEven;
    stripe.hAlign = EGridHAlign::Right;
    core.SetRowStyle(r, stripe);
  }
  CGridStyle yellow;
  yellow.interior = kYellow;
  core.SetCellStyle(2, 2, yellow);
  core.SetRowHeight(3, 31);
  core.SetColWidth(2, 97);
}

// A table view over the grid's model and cells, as the grid showed them
// before it drew its own lines and background.
class CReferenceView : public QTableView {
 public:
  explicit CReferenceView(CGridWidget& grid) {
    setModel(&grid.Model());
    setItemDelegate(new CGridCellDelegate(this));
    setGridStyle(Qt::SolidLine);
    setFrameShape(grid.frameShape());
    setHorizontalScrollBarPolicy(grid.horizontalScrollBarPolicy());
    setVerticalScrollBarPolicy(grid.verticalScrollBarPolicy());
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setVisible(!grid.horizontalHeader()->isHidden());
    verticalHeader()->setVisible(!grid.verticalHeader()->isHidden());
    horizontalHeader()->setFixedHeight(grid.horizontalHeader()->height());
    verticalHeader()->setFixedWidth(grid.verticalHeader()->width());
    for (int c = 0; c < grid.horizontalHeader()->count(); ++c) {
      horizontalHeader()->resizeSection(c, grid.horizontalHeader()->sectionSize(c));
      setColumnHidden(c, grid.isColumnHidden(c));
    }
    for (int r = 0; r < grid.verticalHeader()->count(); ++r) {
      verticalHeader()->resizeSection(r, grid.verticalHeader()->sectionSize(r));
      setRowHidden(r, grid.isRowHidden(r));
    }
    for (const CGridRange& c : grid.Core().CoveredRanges())
      if (c.top >= 1 && c.left >= 1) setSpan(c.top - 1, c.left - 1, c.bottom - c.top + 1, c.right - c.left + 1);
    resize(grid.size());
  }
};

// The viewport as the widget system paints it for `region` (all of it when
// empty): its background first unless it is opaque, then its paint event.
// A bare area the view leaves unpainted shows as magenta.
QImage Painted(QTableView& view, const QRegion& region = {}) {
  QWidget* vp = view.viewport();
  QImage image(vp->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(255, 0, 255));
  vp->render(&image, QPoint(), region.isEmpty() ? QRegion(vp->rect()) : region);
  return image;
}

// Pixels where two images differ, as "x,y" of the first few.
std::string Differences(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  std::string out;
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y) && ++count <= 8) out += std::to_string(x) + "," + std::to_string(y) + " ";
  return count == 0 ? std::string() : std::to_string(count) + " pixels: " + out;
}

struct CPaintCase {
  const char* name;
  std::function<void(CGridWidget&)> setUp;
};

}  // namespace

TEST(GridPaintTest, LinesAndBackgroundAreTheTableViewsPixels) {
  const CPaintCase cases[] = {
      {"plain", [](CGridWidget&) {}},
      {"hidden row and column",
       [](CGridWidget& g) {
         g.Core().SetRowHidden(2, true);
         g.Core().SetColHidden(3, true);
       }},
      {"covered cells",
       [](CGridWidget& g) {
         g.Core().SetCovered({2, 1, 3, 2});
       }},
      {"scrolled",
       [](CGridWidget& g) {
         g.resize(260, 140);
         Settle();
         g.verticalScrollBar()->setValue(2);
         g.horizontalScrollBar()->setValue(1);
       }},
      {"headers hidden",
       [](CGridWidget& g) {
         g.horizontalHeader()->hide();
         g.verticalHeader()->hide();
       }},
      {"selection and current cell",
       [](CGridWidget& g) {
         g.setCurrentIndex(g.IndexOf(3, 2));
         g.selectRow(1);
       }},
  };
  for (const CPaintCase& c : cases) {
    SCOPED_TRACE(c.name);
    CGridWidget grid(nullptr, 6, 5);
    Fill(grid);
    // Wider than its columns and taller than its rows: bare area right and below.
    grid.resize(700, 330);
    grid.show();
    Settle();
    c.setUp(grid);
    Settle();
    CReferenceView reference(grid);
    reference.setSelectionModel(grid.selectionModel());
    reference.show();
    reference.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->value());
    reference.verticalScrollBar()->setValue(grid.verticalScrollBar()->value());
    Settle();
    ASSERT_EQ(reference.viewport()->size(), grid.viewport()->size());
    EXPECT_EQ(Differences(Painted(grid), Painted(reference)), "");
    // A repaint of a few cells and of bare area only.
    const QRegion part = QRegion(QRect(30, 10, 120, 50)) + QRect(500, 280, 150, 40);
    EXPECT_EQ(Differences(Painted(grid, part), Painted(reference, part)), "");
  }
}

TEST(GridPaintTest, FrozenViewsDrawTheirLinesToo) {
  CGridWidget grid(nullptr, 8, 6);
  Fill(grid);
  grid.Core().SetFrozenRows(1);
  grid.Core().SetFrozenCols(1);
  grid.resize(300, 160);
  grid.show();
  Settle();
  grid.verticalScrollBar()->setValue(2);
  grid.horizontalScrollBar()->setValue(2);
  Settle();
  ASSERT_NE(grid.FrozenCornerView(), nullptr);
  for (QTableView* view : {grid.FrozenRowsView(), grid.FrozenColsView(), grid.FrozenCornerView()}) {
    ASSERT_NE(view, nullptr);
    const QImage image = Painted(*view);
    // The bottom and right lines of the first cell shown in the table
    // view's grid colour, nothing left bare.
    const QRect cell = view->visualRect(view->indexAt(QPoint(2, 2)));
    ASSERT_TRUE(view->viewport()->rect().contains(cell.bottomRight() + QPoint(1, 1)));
    const QColor line = image.pixelColor(cell.right() + 1, cell.center().y());
    EXPECT_EQ(image.pixelColor(cell.center().x(), cell.bottom() + 1), line);
    EXPECT_NE(line, GridQColor(kOdd));
    EXPECT_NE(line, QColor(255, 0, 255));
  }
  ASSERT_FALSE(testsupport::GrabToPng(grid, "grid_frozen_lines").empty());
}

}  // namespace CV_TEST_NS
