// A full redraw of the chart picture into an off-screen image: six price
// panes with 20,000 visible bars each, and one chart zoomed out over
// 1,000,000 and over 10,000,000 bars. Each should take under 16 ms. The view draws the picture
// as the chart window has it drawn (bars that share a pixel column become
// one stroke).
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <cstdint>
#include <memory>

#include "bench_gui_main.h"
#include "chart/chart_drawing.h"
#include "chart/chart_scroller.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_painter_dc.h"
#include "chart_bench_bars.h"

namespace {

std::unique_ptr<CPriceSeries> MakeBars(int count) { return MakeMinuteBars(count); }

// A chart of `count` bars, all on screen, shown in `panes` price panes.
std::unique_ptr<CCorvantiViewChart> MakeChart(int count, int panes) {
  auto chart = std::make_unique<CCorvantiViewChart>();
  chart->SetBarPeriod(CBarPeriod(kPeriod1Minute));
  chart->SetSeries(0, MakeBars(count));
  chart->AddSeriesToTimeAxis(0);
  for (int pane = 0; pane < panes; ++pane) {
    chart->AddPaneSeries(pane, 0);
    chart->CreatePaneChart(pane, static_cast<int16_t>(kPaneLine + pane % 4));
  }
  chart->SetVisibleRange(0, count - 1);
  chart->SetRightMargin(0);
  chart->Scroller().SetBarsOnScreen(kChartAllBars);
  return chart;
}

void Redraw(benchmark::State& state, CCorvantiViewChart& chart) {
  QImage image(1600, 1000, QImage::Format_RGB32);
  const CChartRect client{0, 0, image.width(), image.height()};
  {
    QPainter painter(&image);
    CChartPainterDC dc(painter);
    chart.UpdateChartFont(dc);
  }
  for (auto _ : state) {
    QPainter painter(&image);
    CChartPainterDC dc(painter);
    chart.Drawing().DrawChart(dc, client, 1);
    dc.Flush();
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  const int64_t visible = chart.GetLastVisibleBar() - chart.GetFirstVisibleBar() + 1;
  state.SetItemsProcessed(state.iterations() * visible);
  state.counters["visible_bars"] = static_cast<double>(visible);
}

void BM_SixPanes20000Bars(benchmark::State& state) {
  auto chart = MakeChart(20000, 6);
  Redraw(state, *chart);
}
BENCHMARK(BM_SixPanes20000Bars)->Unit(benchmark::kMillisecond);

void BM_OneChartZoomedOutOver1000000Bars(benchmark::State& state) {
  auto chart = MakeChart(1000000, 1);
  Redraw(state, *chart);
}
BENCHMARK(BM_OneChartZoomedOutOver1000000Bars)->Unit(benchmark::kMillisecond);

void BM_OneChartZoomedOutOver10000000Bars(benchmark::State& state) {
  auto chart = MakeChart(10000000, 1);
  Redraw(state, *chart);
}
BENCHMARK(BM_OneChartZoomedOutOver10000000Bars)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunGuiBenchmarks(argc, argv); }
