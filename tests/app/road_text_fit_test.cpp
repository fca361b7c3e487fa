// The pages keep the pixel widths their layouts give; the fonts they ask for
// are stood in for by families of the same widths, so the texts still fit:
// a monitor page's prices and volumes are shown whole, not cut with "…".
#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <cmath>
#include <optional>

#include "app/ui/demo_monitor.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "platform/ui/ui_text.h"
#include "road_fixture.h"
#include "shell/ui/grid/grid_model.h"
#include "shell/ui/grid/grid_widget.h"

namespace CV_TEST_NS {

class TextFitRoadTest : public roadtest::ProgramTest {
 protected:
  // The room a cell's text has, as the grid paints it: the cell less two
  // pixels each side, less the arrow of an arrow cell.
  static int TextRoom(CGridWidget& grid, int row, int col) {
    const CGridLook look = grid.Core().Look(row, col);
    int room = grid.Core().ColWidth(col) - 4;
    if (look.control == EGridControl::ArrowEdit)
      room -= CGridCellDelegate::ArrowSize(look.font.pointSize * grid.Zoom() / 100.0);
    return room;
  }
  static int TextWidth(CGridWidget& grid, int row, int col) {
    const QFont font = GridQFont(grid.Core().Look(row, col).font, grid.Zoom());
    return QFontMetrics(font).horizontalAdvance(UiText(grid.Core().Value(row, col)));
  }
  // The width a number text has in Arial (regular and bold alike) at the
  // cell's size, from Arial's advance widths in em; none for a text with
  // other characters.
  static std::optional<double> ArialWidth(CGridWidget& grid, int row, int col) {
    const QFont font = GridQFont(grid.Core().Look(row, col).font, grid.Zoom());
    const double em = QFontInfo(font).pixelSize();
    double width = 0;
    for (const char c : grid.Core().Value(row, col)) {
      if (c >= '0' && c <= '9')
        width += 1139.0 / 2048;
      else if (c == '.' || c == ',' || c == '/' || c == ' ')
        width += 569.0 / 2048;
      else if (c == '-')
        width += 682.0 / 2048;
      else if (c == '+')
        width += 1196.0 / 2048;
      else if (c == '%')
        width += 1821.0 / 2048;
      else
        return std::nullopt;
    }
    return width * em;
  }
};

TEST_F(TextFitRoadTest, TheDemoMonitorShowsItsNumbersWholeWhereTheFaceItAsksForFits) {
  StartServer("2025-03-14T10:30:00");
  Start(true);
  ASSERT_TRUE(WaitOnline());
  // The main window 1600 pixels wide, as on the screen of the report; the
  // page's columns share its width.
  Frame().showNormal();
  Frame().resize(1600, 1000);
  Until([&] { return Frame().width() == 1600 && Child() && Child()->width() > 1500; });
  CCorvantiViewMonitor* monitor =
      OpenDemoMonitor(Frame(), {"00005", "00700", "00001", "HSI", "HSIZ5", "21001", "21002"});
  ASSERT_NE(monitor, nullptr);
  ASSERT_TRUE(Until([&] { return monitor->Page().IsGridReady(); }));
  // The font of a screen wider than 800 pixels: 10 points, not the
  // small screen's 8 (this test's screen is 800 wide).
  monitor->IncreaseFont();
  monitor->IncreaseFont();
  CMonitorGrid& grid = monitor->Grid();
  const int last = ColumnOf(*monitor, 133);
  const int name = ColumnOf(*monitor, 142);
  ASSERT_GT(last, 0);
  ASSERT_GT(name, 0);
  ASSERT_TRUE(Until(
      [&] {
        for (int row = 1; row <= 7; ++row)
          if (grid.GetValue(row, last).empty()) return false;
        return true;
      },
      15000));
  testsupport::GrabToPng(*monitor, "road_text_fit_monitor");

  // Every number that Arial's widths fit into its column shows whole.
  int checked = 0;
  for (int row = 1; row <= 7; ++row) {
    for (int col = 1; col < grid.GetColCount(); ++col) {
      const std::optional<double> arial = ArialWidth(grid, row, col);
      if (grid.GetValue(row, col).empty() || !arial || std::ceil(*arial) > TextRoom(grid, row, col)) continue;
      ++checked;
      EXPECT_LE(TextWidth(grid, row, col), TextRoom(grid, row, col))
          << "row " << row << ", column " << col << " (field " << monitor->Page().GetColumnField(col) << "): \""
          << grid.GetValue(row, col) << "\" in " << GridQFont(grid.Core().Look(row, col).font).family().toStdString()
          << " -> " << QFontInfo(GridQFont(grid.Core().Look(row, col).font)).family().toStdString();
    }
  }
  EXPECT_GT(checked, 7 * 5);
}

}  // namespace CV_TEST_NS
