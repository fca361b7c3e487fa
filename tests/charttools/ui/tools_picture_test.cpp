// A chart crowded with drawing tools of every kind, Fibonacci and Gann
// labels and selection marks included, painted into a picture twice: once
// with the quick ways of writing lines into the picture (and of leaving
// out what cannot reach the plot), once through the painter alone. The two
// pictures must agree pixel for pixel, also when the quick way puts the
// tools' pixels back from the redraw before.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_draw_list.h"
#include "chart/chart_drawing.h"
#include "chart/chart_scroller.h"
#include "chart/chart_view.h"
#include "chart/chart_view_tools.h"
#include "chart/ui/chart_painter_dc.h"
#include "charttools/chart_tool_maker.h"
#include "charttools/cv_line.h"
#include "charttools/fibonacci.h"
#include "charttools/tool_geometry.h"
#include "charttools/trend_line.h"
#include "settings/app_settings.h"

namespace CV_TEST_NS {

// Minute bars wandering around 100.
std::unique_ptr<CPriceSeries> Bars(int count) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriod1Minute));
  CTimeKey t(2021, 6, 1, 9, 30, 0);
  double close = 100;
  for (int i = 0; i < count; ++i) {
    const double open = close;
    close = open + static_cast<double>(i * 7919 % 21 - 10) * 0.05;
    series->AddBar(std::make_unique<CPriceBar>(t, open, close, std::max(open, close) + 0.2, std::min(open, close) - 0.2,
                                               0.0, 0.0, 100.0 + i % 50, 0.0, 0.0));
    t.AddSeconds(60);
  }
  return series;
}

struct ToolsPicture : ::testing::Test {
  CAppSettings saved = AppSettings();
  CCorvantiViewChart chart;
  static constexpr int kBars = 600;

  void TearDown() override { AppSettings() = saved; }

  void SetUp() override {
    chart.SetBarPeriod(CBarPeriod(kPeriod1Minute));
    chart.ClearTimeAxis();
    chart.SetSeries(0, Bars(kBars));
    chart.AddSeriesToTimeAxis(0);
    chart.AddPaneSeries(0, 0);
    chart.CreatePaneChart(0, static_cast<int16_t>(kPaneCandle));
    chart.SetVisibleRange(0, kBars - 1);
    chart.SetRightMargin(0);
    chart.Scroller().SetBarsOnScreen(kChartAllBars);
    chart.SetToolMaker(&DrawingToolMaker());
  }

  // Tools of all eighteen kinds in turn, spread over the bars, some in
  // other colours and styles, the Gann grids with boxes of a few pixels.
  void AddTools(int count) {
    CChartToolArrays& tools = chart.GetDrawingTools();
    const CAppSettings& s = AppSettings();
    for (int i = 0; i < count; ++i) {
      const int32_t first = (i * 37) % (kBars - 120);
      const int32_t last = first + 10 + i % 90;
      const int32_t middle = (first + last) / 2;
      const double low = 96 + i % 7;
      const double high = low + 2 + i % 3;
      const int kind = i % 18;
      if (kind < 8) {
        auto line = std::make_unique<CTrendLine>(&chart);
        line->SetKind(kind + 1);
        line->SetChartIndex(0);
        line->SetAnchor(0, first, chart.GetBarTime(first), low);
        line->SetAnchor(1, middle, chart.GetBarTime(middle), high);
        line->SetAnchor(2, last, chart.GetBarTime(last), low + 1);
        line->SetComplete();
        tools.trendLines[0].push_back(std::move(line));
      } else if (kind < 14) {
        const int fibo = kind - 7;
        auto tool = std::make_unique<CFibonacci>(&chart);
        tool->Init(&chart, fibo, 0);
        if (fibo == 4)
          tool->SetLevels(s.m_dArcRatios.data(), 3);
        else if (fibo == 5)
          tool->SetLevels(s.m_dFanRatios.data(), 3);
        else
          tool->SetLevels(s.m_dRetracementRatios.data(), 9);
        tool->SetAnchor(0, first, chart.GetBarTime(first), low);
        tool->SetAnchor(1, middle, chart.GetBarTime(middle), high);
        tool->SetAnchor(2, last, chart.GetBarTime(last), low + 1);
        tool->SetStep(2);
        tools.fibonacci[0].push_back(std::move(tool));
      } else {
        const int cv = kind - 13;
        AddLineTool(cv, first, cv == 4 ? last : first + 6 + i % 5, low, low + 0.5 + (i % 4) * 0.25, 6 + i % 5,
                    i % 3 == 0 ? 23 : i % 28, i % 5 == 4 ? 1 : 0);
      }
    }
  }

  // A Gann tool of the kind (1-3) or a Raff channel (4) from bar `first`
  // to `second`, the Gann ones rising from `low` to `high`.
  void AddLineTool(int kind, int32_t first, int32_t second, double low, double high, int box, int colour, int style) {
    std::unique_ptr<CCVLine> tool;
    if (kind == 4)
      tool = std::make_unique<CRaffLine>(&chart);
    else
      tool = std::make_unique<CGannLine>(&chart, kind);
    tool->Init(0, first);
    tool->SetAnchors(first, second, low, kind == 4 ? 0 : high);
    if (auto* raff = dynamic_cast<CRaffLine*>(tool.get())) raff->Fit();
    if (auto* gann = dynamic_cast<CGannLine*>(tool.get())) gann->SetBox(box);
    tool->SetStyle(colour, 1, style);
    chart.GetDrawingTools().cvLines[0].push_back(std::move(tool));
  }

  // Gann grids, each covering the plot many times over, in two colours
  // that take turns irregularly, between Gann lines, fans and Raff
  // channels, some dashed or dotted, and trend lines and Fibonacci tools.
  void AddGrids(int count) {
    constexpr int kColours[] = {23, 23, 5, 23, 5, 5, 23};
    constexpr int kKinds[] = {3, 3, 1, 3, 2, 3, 4, 3, 3};
    for (int i = 0; i < count; ++i) {
      const int32_t first = (i * 53) % (kBars - 120);
      const double low = 96 + i % 5;
      const int kind = kKinds[i % std::size(kKinds)];
      // Dashed (1) and dotted (2) now and then, solid (0) mostly.
      AddLineTool(kind, first, kind == 4 ? first + 60 : first + 3 + i % 4, low, low + 0.6 + (i % 3) * 0.3, 3 + i % 4,
                  kColours[i % std::size(kColours)],
                  i % 8 == 7    ? 2
                  : i % 10 == 9 ? 1
                                : 0);
    }
  }

  // `putBack` and `redrawn` get how often the tools' pixels came back from
  // the redraw before, and how often they were drawn again round changes;
  // `kept` how often they were kept for the next redraw.
  // `texts` keeps the labels laid out for the next paint, as the chart
  // window does; `laidOut` gets how many this paint laid out.
  QImage Paint(bool quick, int* putBack = nullptr, int* redrawn = nullptr, int* kept = nullptr,
               CChartKeptTexts* texts = nullptr, int* laidOut = nullptr) {
    QImage image(900, 560, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    CChartPainterDC dc(painter, false, texts);
    dc.SetDirectLines(quick);
    chart.UpdateChartFont(dc);
    EXPECT_TRUE(chart.Drawing().DrawChart(dc, {0, 0, image.width(), image.height()}, 1));
    dc.Flush();
    EXPECT_EQ(dc.GetDirectCount() > 0, quick);
    if (putBack) *putBack = dc.GetPutBackCount();
    if (redrawn) *redrawn = dc.GetRedrawnRoundChangesCount();
    if (kept) *kept = dc.GetKeptCount();
    if (laidOut) *laidOut = dc.GetLaidOutCount();
    return image;
  }

  // A trend-line ellipse (kind 5) over the bars and prices, filled or not.
  void AddEllipse(int32_t first, int32_t last, double low, double high, bool filled) {
    auto line = std::make_unique<CTrendLine>(&chart);
    line->SetKind(5);
    line->SetChartIndex(0);
    line->SetAnchor(0, first, chart.GetBarTime(first), low);
    line->SetAnchor(1, last, chart.GetBarTime(last), high);
    line->SetComplete();
    if (filled) line->SetFill(true, 7);
    chart.GetDrawingTools().trendLines[0].push_back(std::move(line));
  }

  CPriceBar& NewestBar() { return *chart.GetSeries(0)->GetBarAt(kBars - 1); }

  // Bars first..last on screen, after the right margin's room.
  void Show(int32_t first, int32_t last, int32_t margin = 0) {
    chart.SetRightMargin(margin);
    chart.Scroller().SetBarsOnScreen(first == 0 && last == kBars - 1 ? kChartAllBars : last - first + 1 + margin);
    chart.SetVisibleRange(first, last);
  }

  static void Save(const QImage& image, const std::string& name) {
    const QString folder = QString::fromUtf8(CV_TEST_OUTPUT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png"), "PNG"));
  }

  // Where the pictures part, for the failure message.
  static std::string FirstDifference(const QImage& a, const QImage& b) {
    int count = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
          first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return std::to_string(count) + " pixels differ, the first at " + first;
  }
};

TEST_F(ToolsPicture, EveryKindDrawsTheSamePixelsByTheQuickWayAsThroughThePainter) {
  for (const int count : {18, 90}) {
    chart.DeleteAllTools();
    AddTools(count);
    const QImage quick = Paint(true);
    const QImage plain = Paint(false);
    Save(quick, "tools_picture_" + std::to_string(count));
    ASSERT_EQ(quick.size(), plain.size());
    EXPECT_TRUE(quick == plain) << count << " tools: " << FirstDifference(quick, plain);
    // The picture is not the bare chart: the tools left their marks.
    chart.DeleteAllTools();
    EXPECT_FALSE(Paint(true) == quick) << count;
  }
}

TEST_F(ToolsPicture, OverlappingGannGridsOfTwoColoursDrawTheSamePixelsByTheQuickWay) {
  AddTools(36);
  AddGrids(40);
  const QImage quick = Paint(true);
  const QImage plain = Paint(false);
  Save(quick, "tools_picture_grids");
  EXPECT_TRUE(quick == plain) << FirstDifference(quick, plain);
  // Both colours show: the later grids did not simply paint over the others.
  for (int32_t index : {23, 5}) {
    const QRgb colour = ToQColor(charttools::ToolColor(index)).rgb();
    int count = 0;
    for (int y = 0; y < quick.height(); ++y)
      for (int x = 0; x < quick.width(); ++x) count += quick.pixel(x, y) == colour;
    EXPECT_GT(count, 1000) << std::hex << colour;
  }
}

TEST_F(ToolsPicture, SelectedToolsInvertTheirHandlesTheSameWayOnBothPaths) {
  AddTools(36);
  CChartToolArrays& tools = chart.GetDrawingTools();
  // One tool of each family selected in turn.
  for (CChartToolList* list : {&tools.trendLines[0], &tools.fibonacci[0], &tools.cvLines[0]}) {
    ASSERT_FALSE(list->empty());
    chart.SetSelectedObject(list->front().get());
    const QImage quick = Paint(true);
    const QImage plain = Paint(false);
    EXPECT_TRUE(quick == plain) << FirstDifference(quick, plain);
  }
}

// Tools far off the plot, labels above and below it, and rings whose hole
// holds the whole plot are left out by the quick way: nothing of them
// would show. Zoomed in, most tools run off the plot.
// The labels laid out in one paint are kept for the next: the Fibonacci
// percentages and prices, the time zones' numbers, the trend lines'
// prices and the chart's own texts, in the tools' colours. A paint from
// kept texts lays none out and draws the pixels of one that lays them all
// out afresh, also after the chart's font changed size (the texts of the
// other size are not taken) and after the bars moved on (new prices).
TEST_F(ToolsPicture, LabelsKeptFromTheLastPaintDrawTheSamePixelsAsLaidOutAfresh) {
  AddTools(90);
  CChartKeptTexts texts;
  int laidOut = 0;
  Paint(true, nullptr, nullptr, nullptr, &texts, &laidOut);
  EXPECT_GT(laidOut, 20);
  const auto expectSame = [&](const char* step, bool allKept) {
    int again = -1;
    const QImage fromKept = Paint(true, nullptr, nullptr, nullptr, &texts, &again);
    const QImage afresh = Paint(true);
    if (allKept) {
      EXPECT_EQ(again, 0) << step;
    }
    EXPECT_TRUE(fromKept == afresh) << step << ": " << FirstDifference(fromKept, afresh);
    EXPECT_TRUE(fromKept == Paint(false)) << step;
  };
  expectSame("the same chart", true);
  chart.Drawing().IncreaseFont();
  chart.Drawing().IncreaseFont();
  int larger = 0;
  Paint(true, nullptr, nullptr, nullptr, &texts, &larger);
  EXPECT_GT(larger, 0) << "the larger font's texts are laid out anew";
  expectSame("a larger font", true);
  Show(100, 400);
  expectSame("other bars", false);
}

TEST_F(ToolsPicture, ToolsOffThePlotAndRingsRoundItDrawTheSamePixelsByTheQuickWay) {
  AddEllipse(5, kBars - 5, 60, 140, false);
  AddEllipse(290, 310, 99, 101, true);
  AddTools(90);
  AddEllipse(0, kBars - 1, 20, 180, false);
  for (const auto& [first, last] : {std::pair{0, kBars - 1}, {250, 330}, {280, 300}, {100, 200}}) {
    Show(first, last);
    ASSERT_EQ(chart.GetFirstVisibleBar(), first);
    const QImage quick = Paint(true);
    const QImage plain = Paint(false);
    Save(quick, "tools_picture_bars_" + std::to_string(first) + "_" + std::to_string(last));
    EXPECT_TRUE(quick == plain) << first << ".." << last << ": " << FirstDifference(quick, plain);
  }
}

// Each tool's drawing sets pixels only inside the box the list of the
// tools gave it: a redraw round a changed tool draws again just the tools
// that meet its box, so a pixel outside a tool's box would be left stale.
// Each tool is played alone onto a picture of its own and checked there.
struct BoxCheckDC : CChartPainterDC {
  using CChartPainterDC::CChartPainterDC;
  QSize size;
  int lists = 0;
  int tools = 0;
  int setting = 0;
  void PlayList(const CChartDrawList& list, std::unique_ptr<CChartKeptPixels>& kept) override {
    constexpr QRgb kUnder = 0xFF123456;
    ++lists;
    for (const CChartDrawList::Calls::Item& item : list.GetCalls().items) {
      ++tools;
      EXPECT_TRUE(item.bounded);
      QImage alone(size, QImage::Format_RGB32);
      alone.fill(kUnder);
      {
        QPainter on(&alone);
        CChartPainterDC dc(on);
        list.PlayItemOn(dc, item);
      }
      int outside = 0;
      int set = 0;
      std::string where;
      for (int y = 0; y < alone.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(alone.constScanLine(y));
        for (int x = 0; x < alone.width(); ++x) {
          if (row[x] == kUnder) continue;
          ++set;
          const CChartRect& box = item.bounds;
          const bool inside = item.drawn && x >= box.left && x < box.right && y >= box.top && y < box.bottom;
          if (!inside && outside++ == 0) where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
      setting += set > 0;
      EXPECT_EQ(outside, 0) << "tool " << tools << ": " << outside << " pixels outside its box, the first at " << where;
    }
    CChartPainterDC::PlayList(list, kept);
  }
};

TEST_F(ToolsPicture, EachToolSetsPixelsOnlyInsideItsBox) {
  AddEllipse(5, kBars - 5, 60, 140, false);
  AddEllipse(290, 310, 99, 101, true);
  AddTools(90);
  AddGrids(12);
  chart.SetSelectedObject(chart.GetDrawingTools().fibonacci[0][3].get());
  for (const auto& [first, last] : {std::pair{0, kBars - 1}, {250, 330}}) {
    Show(first, last);
    QImage image(700, 450, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    BoxCheckDC dc(painter);
    dc.size = image.size();
    chart.UpdateChartFont(dc);
    ASSERT_TRUE(chart.Drawing().DrawChart(dc, {0, 0, image.width(), image.height()}, 1));
    EXPECT_EQ(dc.lists, 1);
    EXPECT_EQ(dc.tools, 90 + 12 + 2);
    // Most tools show at either scale: the boxes were put to the test.
    EXPECT_GT(dc.setting, 40) << first << ".." << last;
  }
}

// A redraw that draws the same tools over a picture changed only in
// places (a live bar), or draws some tools otherwise (one selected, moved,
// added or taken away), puts the tools' pixels back from the redraw
// before and draws them again only round the changes; a change of scale
// draws them afresh. Either way the picture is the one drawn from
// scratch, at every scale, with tools partly off the plot.
TEST_F(ToolsPicture, ToolsPutBackFromTheRedrawBeforeMatchToolsDrawnAfresh) {
  AddTools(90);
  AddGrids(40);
  struct Change {
    const char* what;
    std::function<void()> apply;
    int putBack;          // 1 back from the redraw before, 0 drawn afresh, -1 either
    int redrawn;          // 1 drawn again round the changes, 0 not, -1 either
    bool zoomed = false;  // only where not every bar shows (a scroll)
  };
  int moves = 0;
  const Change changes[] = {
      {"nothing", [] {}, 1, 0},
      {"the newest bar within its range",
       [&] { NewestBar().SetClose((NewestBar().GetHigh() + NewestBar().GetLow()) / 2 + 0.05); }, 1, 1},
      {"the newest bar back", [&] { NewestBar().SetClose(NewestBar().GetLow() + 0.1); }, 1, 1},
      {"the newest bar beyond the scale",
       [&] {
         NewestBar().SetHigh(NewestBar().GetHigh() + 4);
         NewestBar().SetClose(NewestBar().GetHigh());
       },
       0, 0},
      {"a tool selected", [&] { chart.SetSelectedObject(chart.GetDrawingTools().fibonacci[0].front().get()); }, 1, 1},
      {"the selection kept", [] {}, 1, 0},
      {"another tool selected", [&] { chart.SetSelectedObject(chart.GetDrawingTools().trendLines[0][3].get()); }, -1,
       -1},
      // A grid covers the plot: drawing round it is drawing afresh.
      {"a grid selected", [&] { chart.SetSelectedObject(chart.GetDrawingTools().cvLines[0].back().get()); }, -1, -1},
      {"the selection let go", [&] { chart.SetSelectedObject(nullptr); }, -1, -1},
      {"a tool taken away",
       [&] {
         CChartToolList& lines = chart.GetDrawingTools().fibonacci[0];
         lines.erase(lines.begin() + 1);
       },
       -1, -1},
      {"a tool added", [&] { AddEllipse(kBars - 40, kBars - 20, 99, 101, true); }, -1, -1},
      {"scrolled", [&] { chart.SetVisibleRange(chart.GetFirstVisibleBar() - 1, kBars - 2); }, 0, 0, true},
      {"scrolled back", [&] { chart.SetVisibleRange(chart.GetFirstVisibleBar() + 1, kBars - 1); }, 0, 0, true},
      {"a tool moved",
       [&] {
         // Among the newest bars, where it shows at either scale.
         auto& line = static_cast<CTrendLine&>(*chart.GetDrawingTools().trendLines[0].front());
         const int32_t from = kBars - 60 - 5 * ++moves;
         const int32_t to = kBars - 9;
         line.SetAnchor(0, from, chart.GetBarTime(from), chart.GetSeries(0)->GetBarAt(from)->GetLow());
         line.SetAnchor(1, to, chart.GetBarTime(to), chart.GetSeries(0)->GetBarAt(to)->GetHigh());
       },
       1, 1},
      {"the other colour scheme", [&] { chart.SetBackgroundMode(0); }, -1, -1},
  };
  for (const auto& [first, last] : {std::pair{0, kBars - 1}, {380, kBars - 1}, {540, kBars - 1}}) {
    // The newest bar inside the plot, where the tools may cover it.
    Show(first, last, 8);
    ASSERT_EQ(chart.GetFirstVisibleBar(), first);
    for (const Change& change : changes) {
      if (change.zoomed && first == 0) continue;
      Paint(true);  // the redraw before, which keeps the tools' pixels
      change.apply();
      int putBack = 0;
      int redrawn = 0;
      const QImage kept = Paint(true, &putBack, &redrawn);
      const QImage fresh = Paint(false);
      EXPECT_TRUE(kept == fresh) << change.what << ", bars " << first << ".." << last << ": "
                                 << FirstDifference(kept, fresh);
      if (change.putBack >= 0) {
        EXPECT_EQ(putBack, change.putBack) << change.what << ", bars " << first << ".." << last;
      }
      if (change.redrawn >= 0) {
        EXPECT_EQ(redrawn, change.redrawn) << change.what << ", bars " << first << ".." << last;
      }
    }
    chart.SetSelectedObject(nullptr);
    chart.SetBackgroundMode(1);
  }
}

// While every redraw moves the tools all over (each new high of a live bar
// moves the scale), their pixels stop being kept after two such redraws,
// and are kept again once a redraw draws them as the one before; every
// picture is the one drawn from scratch.
TEST_F(ToolsPicture, ToolsMovedAllOverAtEveryRedrawStopBeingKeptUntilTheyStayPut) {
  AddTools(90);
  AddGrids(40);
  Show(0, kBars - 1, 8);
  const double top = NewestBar().GetHigh();
  const double close = NewestBar().GetClose();
  const struct {
    const char* what;
    double high;
    int kept;
    int putBack;
  } steps[] = {
      {"a new high", top + 1, 1, 0},
      {"a second new high in turn", top + 2, 0, 0},
      {"a third", top + 3, 0, 0},
      {"the high kept", top + 3, 1, 0},
      {"kept once more", top + 3, 0, 1},
      {"a new high after the pause", top + 4, 1, 0},
      {"the high kept again", top + 4, 0, 1},
  };
  Paint(true);  // the redraw before, which keeps the tools' pixels
  std::vector<QImage> quick;
  for (const auto& step : steps) {
    NewestBar().SetHigh(step.high);
    NewestBar().SetClose(step.high);
    int putBack = -1;
    int kept = -1;
    quick.push_back(Paint(true, &putBack, nullptr, &kept));
    EXPECT_EQ(kept, step.kept) << step.what;
    EXPECT_EQ(putBack, step.putBack) << step.what;
  }
  // The painter alone keeps nothing: each of its pictures is drawn afresh,
  // after the same redraw before (the legend marks the close's move).
  NewestBar().SetHigh(top);
  NewestBar().SetClose(close);
  Paint(false);
  for (size_t i = 0; i < std::size(steps); ++i) {
    NewestBar().SetHigh(steps[i].high);
    NewestBar().SetClose(steps[i].high);
    const QImage plain = Paint(false);
    EXPECT_TRUE(quick[i] == plain) << steps[i].what << ": " << FirstDifference(quick[i], plain);
  }
}

}  // namespace CV_TEST_NS
