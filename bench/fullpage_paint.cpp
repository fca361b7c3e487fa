// A 1016 x 602 object page of 500 layout objects repainted as the view
// paints it: the whole page drawn into its picture (silver surround, page
// colour, every object) and the picture put on the window. Goal: under
// 5 ms.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <chrono>
#include <cstdio>

#include "fullpage_bench.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "support/fullpage_sample.h"

namespace {

void BM_FullPagePaint(benchmark::State& state) {
  CCorvantiViewFullpage view;
  if (!view.LoadObjectPageBytes(testsupport::SamplePageFile(500), "quote.fpg", "")) {
    state.SkipWithError("the page did not load");
    return;
  }
  view.resize(1016, 602);
  QImage window(1016, 602, QImage::Format_RGB32);
  {
    QPainter warm(&window);
    view.OnDraw(warm);  // the fonts are made once, before the first shown paint
  }
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    {
      QPainter painter(&window);
      view.OnDraw(painter);
    }
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - begin).count();
    state.SetIterationTime(seconds);
    total += seconds;
    ++runs;
  }
  if (runs > 0)
    std::printf("fullpage_paint: 1016 x 602 page of 500 objects repainted in %.2f ms on average (goal < 5 ms)\n",
                total * 1000.0 / static_cast<double>(runs));
  state.counters["objects"] = 500;
}

}  // namespace

BENCHMARK(BM_FullPagePaint)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
