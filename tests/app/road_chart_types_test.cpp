// The chart types on the user's road: a busy chart kept in the workspace,
// copied to a floating window, and its type and period changed on both; the
// chart menu's Type pop-up and the chart chooser; the value cursor's
// legends; candle widths as the chart is zoomed; bars and candles zoomed
// out until many share a pixel column.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <algorithm>

#include "app/ui/demo_chart.h"
#include "chart/chart_element.h"
#include "chart/chart_pnf.h"
#include "chart/chart_price.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_tools.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "chart/ui/float_chart_wnd.h"
#include "charttools/ui/chart_general_page.h"
#include "charttools/ui/chart_list_wnd.h"
#include "charttools/ui/chart_placement_page.h"
#include "charttools/ui/chart_sheet_pages.h"
#include "history/series/price_series.h"
#include "road_fixture.h"
#include "studies/framework/study_commands.h"

namespace CV_TEST_NS {

class ChartTypesRoadTest : public roadtest::ProgramTest {
 protected:
  // A point of the price pane whose right click opens the chart's own menu
  // (not a study's or a tool's).
  QPoint PriceCorner(CChartViewWnd& wnd) {
    const CChartRect pane = wnd.GetChart().GetPaneRect(0);
    for (int fy : {95, 5, 50, 80, 20})
      for (int fx : {10, 50, 90, 30, 70}) {
        const QPoint at(pane.left + pane.Width() * fx / 100, pane.top + pane.Height() * fy / 100);
        const std::vector<QString> items = ContextMenuItems(&wnd, at);
        if (std::find(items.begin(), items.end(), QStringLiteral("Copy To New Tab")) != items.end()) return at;
      }
    ADD_FAILURE() << "no free point in the price pane";
    return {pane.left + 5, pane.bottom - 5};
  }

  bool Arm(int command) {
    QAction* button = ToolBarButton(command);
    if (!button) return false;
    button->trigger();
    return true;
  }

  // The chart menu's study `command` placed in `pane`, its sheet's other
  // values as they come.
  bool AddStudy(CChartViewWnd& wnd, int command, int pane) {
    const auto studies = GetStudyMenuCommands();
    const auto it = std::find_if(studies.begin(), studies.end(), [&](const auto& s) { return s.first == command; });
    return it != studies.end() && AddStudy(wnd, QString::fromStdString(it->second), pane);
  }
  bool AddStudy(CChartViewWnd& wnd, const QString& item, int pane) {
    CCorvantiViewChart& chart = wnd.GetChart();
    const size_t before = chart.GetPaneStudies(pane).size();
    // A sheet that refuses its OK is cancelled, so the road ends instead
    // of waiting.
    QTimer answer;
    QPointer<CSettingsSheet> pressed;
    bool refused = false;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* sheet = qobject_cast<CSettingsSheet*>(QApplication::activeModalWidget());
      if (!sheet) return;
      if (sheet == pressed) {
        refused = true;
        sheet->reject();
        return;
      }
      if (auto* placement = sheet->findChild<CChartPlacementPage*>()) placement->PaneList()->setCurrentIndex(pane);
      pressed = sheet;
      Press(*sheet, QDialogButtonBox::Ok);
    });
    answer.start(20);
    // A live price can move a study's line onto the free point between the
    // look and the click: the point is looked for again then.
    bool chosen = false;
    for (int attempt = 0; attempt < 5 && !chosen; ++attempt)
      chosen = ChooseFromContextMenuAt(&wnd, PriceCorner(wnd), item);
    if (!chosen) return false;
    EXPECT_FALSE(refused) << "the sheet of " << item.toStdString() << " refused pane " << pane;
    return Until([&] { return chart.GetPaneStudies(pane).size() == before + 1; });
  }

  static int FirstFreePane(const CCorvantiViewChart& chart) {
    int pane = 1;
    while (pane < kChartPanes - 1 && chart.GetPaneChart(pane)) ++pane;
    return pane;
  }

  // The chart the issue saw: 00005 with moving averages, Bollinger, MACD,
  // RSI, stochastics, ATR and volume, a trend line and a retracement,
  // zoomed in, kept in the workspace and the program started again.
  CChartViewWnd* RestoredBusyChart() {
    StartServerWithAccess("00000001");
    Start(true);
    if (!WaitOnline()) return Failed("not online");
    Frame().resize(1600, 1000);
    CChartViewWnd* wnd = NewSettledChartFromFileMenu(QStringLiteral("00005"));
    if (!wnd) return Failed("no chart of 00005");
    if (!ChooseFromContextMenuAt(wnd, PriceCorner(*wnd), QStringLiteral("Daily Chart")) ||
        !Until([&] { return wnd->GetChart().GetBarPeriod().GetType() == kPeriodDaily; }) || !Settled(*wnd))
      return Failed("no daily chart");
    CCorvantiViewChart& chart = wnd->GetChart();
    // Study > Volume > Total.
    if (!AddStudy(*wnd, QStringLiteral("Total"), 1)) return Failed("no volume pane");
    // Over the prices, then each in a pane of its own.
    const std::pair<int, bool> placed[] = {{10830, false}, {10831, false}, {10832, false},
                                           {10830, false}, {10831, false}, {10841, false},
                                           {10837, true},  {10833, true},  {10845, true}};
    for (auto [command, own] : placed)
      if (!AddStudy(*wnd, command, own ? FirstFreePane(chart) : 0)) return Failed("a study did not come");
    wnd->EnsurePicture();
    const CChartRect pane = chart.GetPaneRect(0);
    const int32_t last = chart.GetLastVisibleBar();
    const int32_t span = last - chart.GetFirstVisibleBar();
    auto at = [&](int32_t back, double part) {
      return chartwnd::BarPoint(chart, last - back * span / 30, pane.top + static_cast<int32_t>(pane.Height() * part));
    };
    if (!Arm(10979)) return Failed("no trend line button");
    chartwnd::MouseDrag(*wnd, at(20, 0.3), at(10, 0.6));
    if (!Arm(10987)) return Failed("no retracement button");
    chartwnd::MouseDrag(*wnd, at(25, 0.75), at(12, 0.35));
    if (chart.GetDrawingTools().trendLines[0].size() != 1 || chart.GetDrawingTools().fibonacci[0].size() != 1)
      return Failed("the drawing tools were not placed");
    for (int i = 0; i < 3; ++i)
      if (!Arm(10656)) return Failed("no Zoom In button");
    QAction* save = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("Save Current WorkSpace"));
    if (!save) return Failed("no Save Current WorkSpace");
    save->trigger();
    Close();
    Start(true);
    if (!WaitOnline()) return Failed("not online again");
    Frame().resize(1600, 1000);
    CChartViewWnd* again = FindChart();
    if (!again) return Failed("the chart did not come back");
    if (!Settled(*again)) return Failed("the restored chart did not load");
    EXPECT_EQ(again->GetChart().GetDrawingTools().trendLines[0].size(), 1u);
    EXPECT_EQ(again->GetChart().GetDrawingTools().fibonacci[0].size(), 1u);
    return again;
  }

  static CChartViewWnd* Failed(const char* why) {
    ADD_FAILURE() << why;
    return nullptr;
  }

  // Property from the chart's own menu, the type list set to `type`, OK.
  bool ChangeTypeInPropertySheet(CChartViewWnd& wnd, int type) {
    AnswerChartSheets sheet(QString(),
                            [type](CChartPropertySheet& s) { s.General()->TypeList()->setCurrentIndex(type); });
    if (!ChooseFromContextMenuAt(&wnd, PriceCorner(wnd), QStringLiteral("Property"))) return false;
    return sheet.shown == 1;
  }

  // Every pane element and study reads the view's own series: a series the
  // view let go of is nobody's any more.
  static void ExpectOwnSeries(CCorvantiViewChart& chart, const char* when) {
    for (int pane = 0; pane < kChartPanes; ++pane) {
      if (const CChart* element = chart.GetPaneChart(pane)) {
        for (int n = 0; n < kChartSeriesSlots; ++n)
          EXPECT_EQ(element->GetSeries(n), chart.GetSeries(n)) << when << ": pane " << pane << " series " << n;
      }
      for (const auto& study : chart.GetPaneStudies(pane))
        EXPECT_EQ(study->GetSeries(), chart.GetSeries(study->GetSeriesIndex())) << when << ": a study of pane " << pane;
    }
  }

  // The mouse over the chart from left to right, as a user reads it, and
  // the picture drawn.
  static void SweepMouse(CChartViewWnd& wnd) {
    for (int x = 5; x < wnd.width(); x += 15) chartwnd::MouseMove(wnd, QPoint(x, wnd.height() / 3));
    wnd.EnsurePicture();
  }

  // What pane 0 draws: its kind, and the columns or bricks its element
  // laid out (0 for a chart of bars), with the view's positions.
  struct PriceShape {
    int16_t kind = 0;
    int32_t marks = 0;
    size_t positions = 0;
  };
  static PriceShape ShapeOf(CCorvantiViewChart& chart) {
    PriceShape shape;
    shape.kind = chart.GetPaneKind(0);
    if (const auto* figure = dynamic_cast<const CChartPointFigure*>(chart.GetPaneChart(0)))
      shape.marks = figure->GetColumnCount();
    else if (const auto* renko = dynamic_cast<const CChartRenco*>(chart.GetPaneChart(0)))
      shape.marks = renko->GetBrickCount();
    shape.positions = chart.GetPositionMap().size();
    return shape;
  }

  // The chart settled and drawn again.
  bool Settled(CChartViewWnd& wnd) {
    CCorvantiViewChart& chart = wnd.GetChart();
    return Until(
        [&] {
          wnd.EnsurePicture();
          return chart.GetSeries(0) && chart.GetSeries(0)->GetBarCount() > 20 && !chart.HasPendingRequests();
        },
        20000);
  }
};

// The floating copy and its source go their own ways: new types and a new
// period on one leave the other following its live prices (they shared the
// daily live bars), and no pane, study or signal of either on bars its page
// has let go of, with the mouse over them.
TEST_F(ChartTypesRoadTest, TheTypeAndPeriodChangeOnAChartAndItsFloatingCopyWhileBothAreOpen) {
  CChartViewWnd* source = RestoredBusyChart();
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(ChooseFromContextMenuAt(source, PriceCorner(*source), QStringLiteral("Copy To New Float Window")));
  ASSERT_EQ(FloatingCharts().size(), 1u);
  CChartViewWnd* copy = FloatingCharts().front()->GetView();
  ASSERT_NE(copy, nullptr);
  FloatingCharts().front()->resize(source->size());
  ASSERT_TRUE(Settled(*copy));

  constexpr int kPointAndFigure = 4, kLineAndBar = 2, kLine = 0;
  // The source goes to weekly columns: it lets go of its daily bars while
  // its copy still follows the daily live prices.
  for (CChartViewWnd* wnd : {source, copy}) {
    ASSERT_TRUE(ChangeTypeInPropertySheet(*wnd, kPointAndFigure));
    ASSERT_TRUE(ChooseFromContextMenuAt(wnd, PriceCorner(*wnd), QStringLiteral("Weekly Chart")));
    ExpectOwnSeries(wnd->GetChart(), "weekly asked");
    SweepMouse(*wnd);
    CChartViewWnd* other = wnd == source ? copy : source;
    EXPECT_TRUE(WaitForLiveUpdate(other->GetChart())) << "the other page follows live prices";
    SweepMouse(*other);
    ASSERT_TRUE(Settled(*wnd));
    ExpectOwnSeries(wnd->GetChart(), "weekly");
    SweepMouse(*wnd);
  }
  testsupport::GrabToPng(*FloatingCharts().front(), "road_chart_float_weekly_pnf");
  for (CChartViewWnd* wnd : {copy, source}) {
    for (int type : {kPointAndFigure, kLine, kLineAndBar}) {
      ASSERT_TRUE(ChangeTypeInPropertySheet(*wnd, type));
      CCorvantiViewChart& chart = wnd->GetChart();
      ExpectOwnSeries(chart, "at OK");
      SweepMouse(*wnd);
      ASSERT_TRUE(Until([&] { return chart.GetPaneKind(0) == kPaneLine + type; }, 20000));
      ASSERT_TRUE(Settled(*wnd));
      ExpectOwnSeries(chart, "loaded");
      SweepMouse(*wnd);
      // Live prices move the newest column or bar of both pages.
      for (CChartViewWnd* page : {copy, source}) {
        EXPECT_TRUE(WaitForLiveUpdate(page->GetChart()));
        SweepMouse(*page);
        ExpectOwnSeries(page->GetChart(), "live");
      }
      ASSERT_TRUE(Settled(*source));
      ASSERT_TRUE(Settled(*copy));
    }
  }
}

// Every road to a chart type draws that type: the chart menu's Type pop-up
// (Point and Figure asks for its box size first; Cancel keeps the chart as
// it was) and the Chart tool bar's chooser.
TEST_F(ChartTypesRoadTest, TheChartMenuAndTheChooserDrawPointAndFigureAndRenko) {
  CChartViewWnd* wnd = ConnectedSettledChart(QStringLiteral("00005"));
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  const size_t bars = static_cast<size_t>(chart.GetSeries(0)->GetBarCount());
  const auto expectMoves = [&](int16_t kind, const char* road) {
    wnd->EnsurePicture();
    const PriceShape shape = ShapeOf(chart);
    EXPECT_EQ(shape.kind, kind) << road;
    EXPECT_GT(shape.marks, 1) << road;
    EXPECT_EQ(shape.positions, static_cast<size_t>(shape.marks)) << road << ": one position a column or brick";
  };
  const auto expectBars = [&](int16_t kind, const char* road) {
    wnd->EnsurePicture();
    const PriceShape shape = ShapeOf(chart);
    EXPECT_EQ(shape.kind, kind) << road;
    EXPECT_EQ(shape.marks, 0) << road;
    EXPECT_EQ(shape.positions, bars) << road << ": one position a bar again";
  };

  // Type > Point and Figure: the "Property" sheet with the box size.
  QString title;
  QString box;
  {
    AnswerSheets sheet([&](CSettingsSheet& s) {
      title = s.windowTitle();
      auto* page = s.findChild<CChartPointFigurePage*>();
      ASSERT_NE(page, nullptr);
      box = page->BoxEdit()->text();
      Press(s, QDialogButtonBox::Cancel);
    });
    ASSERT_TRUE(ChooseFromContextMenuAt(wnd, PriceCorner(*wnd), QStringLiteral("Point and Figure")));
    EXPECT_EQ(sheet.shown, 1);
  }
  EXPECT_EQ(title, QStringLiteral("Property"));
  EXPECT_FALSE(box.isEmpty());
  expectBars(kPaneLine, "cancelled");
  {
    AnswerSheets sheet([](CSettingsSheet& s) { Press(s, QDialogButtonBox::Ok); });
    ASSERT_TRUE(ChooseFromContextMenuAt(wnd, PriceCorner(*wnd), QStringLiteral("Point and Figure")));
    EXPECT_EQ(sheet.shown, 1);
  }
  expectMoves(kPanePointFigure, "Type > Point and Figure");
  testsupport::GrabToPng(*wnd, "road_chart_menu_point_and_figure");

  ASSERT_TRUE(ChooseFromContextMenuAt(wnd, PriceCorner(*wnd), QStringLiteral("Renko")));
  expectMoves(kPaneRenko, "Type > Renko");
  testsupport::GrabToPng(*wnd, "road_chart_menu_renko");
  ASSERT_TRUE(ChooseFromContextMenuAt(wnd, PriceCorner(*wnd), QStringLiteral("Candle Stick")));
  expectBars(kPaneCandle, "Type > Candle Stick");

  {
    AnswerSheets sheet([](CSettingsSheet& s) { Press(s, QDialogButtonBox::Ok); });
    ASSERT_TRUE(ChooseFromChartBar(10962, QStringLiteral("Point and Figure Chart")));
    EXPECT_EQ(sheet.shown, 1);
  }
  expectMoves(kPanePointFigure, "chooser: Point and Figure");
  ASSERT_TRUE(ChooseFromChartBar(10962, QStringLiteral("Renko Chart")));
  expectMoves(kPaneRenko, "chooser: Renko");
  ASSERT_TRUE(ChooseFromChartBar(10962, QStringLiteral("Line Chart(Normal)")));
  expectBars(kPaneLine, "chooser: Line");
}

// The demo's chart with its moving average: a double click switches the
// value cursor on, and its read-out writes the legends of the bar under it
// over the picture's in the same letters, so the newest bar's legends look
// as they did (no second text of another size shows through).
TEST_F(ChartTypesRoadTest, TheValueCursorsLegendsCoverThePicturesInTheSameLetters) {
  StartServer();
  Start(true);
  ASSERT_TRUE(WaitOnline());
  Frame().resize(1600, 1000);
  CChartViewWnd* wnd = OpenDemoChart(Frame(), "00005");
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  ASSERT_TRUE(Until([&] { return chart.GetPaneStudies(0).size() == 1; }, 20000));
  ASSERT_TRUE(Settled(*wnd));
  // Live prices would change the legends between the picture and the
  // read-out: the chart stops following them (the menu asks first).
  Prompts().answerYes = true;
  ASSERT_TRUE(ChooseFromContextMenuAt(wnd, PriceCorner(*wnd), QStringLiteral("Auto Update")));
  ASSERT_FALSE(chart.IsAutoUpdate());
  ASSERT_TRUE(Settled(*wnd));

  const CChartRect pane = chart.GetPaneRect(0);
  const QPoint at = chartwnd::BarPoint(chart, chart.GetLastVisibleBar(), pane.top + pane.Height() / 2);
  chartwnd::MouseDoubleClick(*wnd, at);
  ASSERT_TRUE(chart.Interaction().valueCursor.on);
  const QImage shown = wnd->grab().toImage();
  const QImage picture = wnd->GetPicture();
  testsupport::GrabToPng(*wnd, "road_chart_value_cursor_legends");
  // The price legend, the title and the average's legend, left of the
  // cursor's line.
  const QRect legends(pane.left, 0, std::min(at.x() - 10, pane.right) - pane.left,
                      pane.top + chart.GetTextHeight() * 5 / 2);
  const QRgb back = chartwnd::ToQRgb(chart.GetBackColor());
  const auto written = [&](const QImage& image) {
    return legends.width() * legends.height() - chartwnd::CountColour(image, legends, back);
  };
  const int before = written(picture);
  const int after = written(shown);
  ASSERT_GT(before, 0);
  EXPECT_LE(after, before + before / 20) << "the read-out's letters are not the picture's";
  EXPECT_GE(after, before - before / 20);
}

// Candle bodies grow with the bar spacing: zoomed in from the View bar, a
// body is the half width the spacing gives (a third of it) on each side of
// its bar, in the element and in the picture.
TEST_F(ChartTypesRoadTest, CandleBodiesWidenAsTheChartIsZoomedIn) {
  CChartViewWnd* wnd = ConnectedSettledChart(QStringLiteral("00005"));
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  ASSERT_TRUE(ChooseFromContextMenuAt(wnd, PriceCorner(*wnd), QStringLiteral("Candle Stick")));
  for (int i = 0; i < 12 && chart.GetBarSpacing() < 15; ++i) {
    ASSERT_TRUE(Arm(10656));
    wnd->EnsurePicture();
  }
  ASSERT_GE(chart.GetBarSpacing(), 15) << "zoomed in";
  wnd->EnsurePicture();
  const CChart* candles = chart.GetPaneChart(0);
  ASSERT_NE(candles, nullptr);
  const int32_t half = std::max(1, static_cast<int32_t>(std::trunc(chart.GetBarSpacing() / 3 + 0.5)));
  EXPECT_EQ(candles->GetTickWidth(), half);

  // The visible bar with the tallest body, and its body's width in the
  // picture: the narrowest row of it (a grid line only widens a row).
  const CPriceSeries* series = chart.GetSeries(0);
  const int side = chart.GetScaleSide() == 11 ? 1 : 0;
  int32_t best = -1;
  int32_t tallest = 0;
  for (int32_t bar = chart.GetFirstVisibleBar(); bar <= chart.GetLastVisibleBar(); ++bar) {
    const CPriceBar* b = series->PeekBar(bar);
    const int32_t h = std::abs(candles->ValueToY(b->GetOpen(), side) - candles->ValueToY(b->GetClose(), side));
    if (h > tallest) {
      tallest = h;
      best = bar;
    }
  }
  ASSERT_GE(tallest, 8);
  const CPriceBar* b = series->PeekBar(best);
  const int32_t top = std::min(candles->ValueToY(b->GetOpen(), side), candles->ValueToY(b->GetClose(), side));
  const int32_t x = candles->BarToX(best);
  const QImage& picture = wnd->GetPicture();
  const QRgb back = chartwnd::ToQRgb(chart.GetBackColor());
  const int32_t reach = static_cast<int32_t>(chart.GetBarSpacing() / 2) - 1;
  int32_t narrowest = INT32_MAX;
  for (int32_t y = top + 2; y < top + tallest - 2; ++y) {
    int32_t left = INT32_MAX;
    int32_t right = INT32_MIN;
    for (int32_t px = x - reach; px <= x + reach; ++px) {
      if ((picture.pixel(px, y) & 0xFFFFFF) == (back & 0xFFFFFF)) continue;
      left = std::min(left, px);
      right = std::max(right, px);
    }
    if (left <= right) narrowest = std::min(narrowest, right - left + 1);
  }
  testsupport::GrabToPng(*wnd, "road_chart_wide_candles");
  EXPECT_EQ(narrowest, 2 * half + 1) << "spacing " << chart.GetBarSpacing();
}

// Zoomed out from the View bar in a narrow window until several bars share
// each pixel column, the line, bars and candles show what every bar drawn
// by itself shows: the line through every close, each bar's open and close
// ticks, and the gap between bars that do not touch. The picture is drawn again with every bar drawn alone and the
// two compared pixel by pixel.
TEST_F(ChartTypesRoadTest, TheLineBarsAndCandlesZoomedOutShowThePictureOfEveryBar) {
  CChartViewWnd* wnd = ConnectedSettledChart(QStringLiteral("00005"));
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  // Live prices would change the newest bar between the two pictures.
  Prompts().answerYes = true;
  ASSERT_TRUE(ChooseFromContextMenuAt(wnd, PriceCorner(*wnd), QStringLiteral("Auto Update")));
  ASSERT_FALSE(chart.IsAutoUpdate());
  ASSERT_TRUE(Settled(*wnd));
  for (const QString& type :
       {QStringLiteral("Line Chart(Normal)"), QStringLiteral("Line and Bar"), QStringLiteral("Candle Stick")}) {
    if (type.startsWith(QStringLiteral("Line Chart")))
      ASSERT_TRUE(ChooseFromChartBar(10962, type));
    else
      ASSERT_TRUE(ChooseFromContextMenuAt(wnd, PriceCorner(*wnd), type)) << type.toStdString();
    wnd->resize(240, wnd->height());
    for (int i = 0; i < 30 && chart.GetBarSpacing() > 0.5; ++i) {
      ASSERT_TRUE(Arm(10655));
      wnd->EnsurePicture();
    }
    // The daily bars of a few years: two to a column, often.
    ASSERT_LT(chart.GetBarSpacing(), 0.75) << "zoomed out: " << chart.GetBarSpacing();
    chart.Redraw(1);
    wnd->EnsurePicture();
    const QImage merged = wnd->GetPicture().copy();
    auto* element = dynamic_cast<CChartLine*>(chart.GetPaneChart(0));
    ASSERT_NE(element, nullptr);
    element->SetColumnMerge(false);
    chart.Redraw(1);
    wnd->EnsurePicture();
    const QImage every = wnd->GetPicture().copy();
    element->SetColumnMerge(true);
    ASSERT_EQ(merged.size(), every.size());
    int differ = 0;
    for (int y = 0; y < merged.height(); ++y)
      for (int x = 0; x < merged.width(); ++x) differ += merged.pixel(x, y) != every.pixel(x, y);
    EXPECT_EQ(differ, 0) << type.toStdString() << ": pixels that differ from every bar's picture";
  }
}

}  // namespace CV_TEST_NS
