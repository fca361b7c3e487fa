// A chart crowded with drawing tools of every kind, Fibonacci and Gann
// labels and selection marks included, painted into a picture twice: once
// with the quick ways of writing lines into the picture, once through the
// painter alone. The two pictures must agree pixel for pixel.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <iterator>
#include <memory>
#include <string>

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
    chart.SetBarsOnScreen(kChartAllBars);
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

  QImage Paint(bool quick) {
    QImage image(900, 560, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    CChartPainterDC dc(painter);
    dc.SetDirectLines(quick);
    chart.UpdateChartFont(dc);
    EXPECT_TRUE(chart.DrawChart(dc, {0, 0, image.width(), image.height()}, 1));
    dc.Flush();
    EXPECT_EQ(dc.GetDirectCount() > 0, quick);
    return image;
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

}  // namespace CV_TEST_NS
