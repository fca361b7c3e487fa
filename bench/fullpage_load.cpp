// An object page of 2 x 500 layout objects (English and Chinese layouts)
// read from its file bytes into a shown full-page view: the read into a new
// page, the objects' owners, the entries' display and action symbols and
// the swap. Goal: under 20 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "fullpage_bench.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "support/fullpage_sample.h"

namespace {

void BM_FullPageLoad(benchmark::State& state) {
  const std::string bytes = testsupport::SamplePageFile(500);
  CCorvantiViewFullpage view;
  view.resize(1100, 700);
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    const bool read = view.LoadObjectPageBytes(bytes, "quote.fpg", "");
    const auto end = std::chrono::steady_clock::now();
    if (!read || view.Page().objects[0].size() != 500 || view.Page().objects[1].size() != 500) {
      state.SkipWithError("the page did not load");
      break;
    }
    const double seconds = std::chrono::duration<double>(end - begin).count();
    state.SetIterationTime(seconds);
    total += seconds;
    ++runs;
  }
  if (runs > 0)
    std::printf("fullpage_load: 2 x 500 objects (%zu bytes) read in %.2f ms on average (goal < 20 ms)\n", bytes.size(),
                total * 1000.0 / static_cast<double>(runs));
  state.counters["objects"] = 1000;
}

}  // namespace

BENCHMARK(BM_FullPageLoad)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
