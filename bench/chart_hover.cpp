// One mouse move over a chart of six panes with 20,000 visible bars, ten
// studies, 500 comments and 500 marks, with the value cursor on and the
// chart data list shown: the view's move handling (hover hit test, border
// look-up, the data list's read-out) and the overlay the window paints
// after it. The goal is under 2 ms a move.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <cstdint>
#include <memory>

#include "bench_gui_main.h"
#include "chart/chart_data_wnd.h"
#include "chart/chart_drawing.h"
#include "chart/chart_scroller.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_tools.h"
#include "chart/ui/chart_painter_dc.h"
#include "chart_bench_bars.h"
#include "shell/grid/grid_core.h"
#include "studies/framework/study_readout.h"
#include "studies/indicators/study_sma.h"

namespace {

constexpr int kBars = 20000;

std::unique_ptr<CPriceSeries> MakeBars(int count) {
  auto series = MakeMinuteBars(count);
  series->SetSymbolFlags(true, true, false);
  return series;
}

void BM_HoverMove(benchmark::State& state) {
  InstallStudyReadout();
  CGridCore grid;
  CChartDataListWnd list(grid);
  SetChartDataWindows(nullptr, &list);

  CCorvantiViewChart chart;
  chart.SetBarPeriod(CBarPeriod(kPeriod1Minute));
  chart.SetSeries(0, MakeBars(kBars));
  chart.AddSeriesToTimeAxis(0);
  for (int pane = 0; pane < kChartPanes; ++pane) {
    chart.AddPaneSeries(pane, 0);
    chart.CreatePaneChart(pane, static_cast<int16_t>(kPaneLine + pane % 4));
  }
  // Ten moving averages, two in each of five panes.
  for (int i = 0; i < 10; ++i) {
    const int pane = i / 2;
    CChart* element = chart.GetPaneChart(pane);
    auto study = std::make_unique<CStudySMA>(element, chart.GetSeries(0), 0, static_cast<uint16_t>(5 + 5 * i),
                                             static_cast<uint16_t>(1));
    study->SetStudyData();
    chart.GetPaneStudies(pane).push_back(std::move(study));
  }
  chart.SetVisibleRange(0, kBars - 1);
  chart.SetRightMargin(0);
  chart.Scroller().SetBarsOnScreen(kChartAllBars);

  QImage image(1600, 1000, QImage::Format_RGB32);
  const CChartRect client{0, 0, image.width(), image.height()};
  {
    QPainter painter(&image);
    CChartPainterDC dc(painter);
    chart.UpdateChartFont(dc);
    chart.Drawing().DrawChart(dc, client, 1);
  }
  // 500 marks and 500 comments spread over the bars.
  for (int i = 0; i < 500; ++i) {
    CChartMark mark;
    mark.kind = 1 + i % 2;
    mark.bar = i * (kBars / 500);
    chart.BarToX(0, mark.bar, mark.point.x);
    mark.point.y = 100 + i % 200;
    chart.GetMarks().push_back(mark);
    CChartComment comment;
    comment.bar = mark.bar;
    comment.rect = {mark.point.x, 300 + i % 100, mark.point.x + 60, 320 + i % 100};
    comment.text = "note";
    comment.markWord = static_cast<uint32_t>(i % 3) << 24;
    chart.GetComments().push_back(comment);
  }
  chart.OnChartCommand(10971);  // value cursor
  chart.OnDataListCommand();    // data list shown and bound

  const CChartRect pane0 = chart.GetPaneRect(0);
  int32_t x = pane0.left + 10;
  QImage screen(image.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    x = x + 7 < pane0.right - 60 ? x + 7 : pane0.left + 10;
    chart.OnMouseMove(0, {x, pane0.top + 40 + x % 100});
    // The window's paint of the move: the picture and the cross-hair over it.
    QPainter painter(&screen);
    painter.drawImage(0, 0, image);
    CChartPainterDC dc(painter);
    const CChartValueCursor& cursor = chart.Interaction().valueCursor;
    int32_t cx = cursor.x;
    int32_t cy = cursor.y;
    chart.DrawValueCursor(cx, cy, 0, dc);
    chart.Drawing().DrawOverlay(dc);
    dc.Flush();
    painter.end();
    benchmark::DoNotOptimize(screen.constBits());
  }
  state.SetItemsProcessed(state.iterations());
  SetChartDataWindows(nullptr, nullptr);
}
BENCHMARK(BM_HoverMove)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunGuiBenchmarks(argc, argv); }
