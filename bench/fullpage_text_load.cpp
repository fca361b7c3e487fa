// A 70 x 90 text page (screen mode 11) of 1,500 records read into the full
// page and placed in its window: a symbol entry, item cells bound to it and
// caption cells. Goal: under 15 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "fullpage_bench.h"
#include "pages/fullpage/ui/fullpage_view.h"

namespace {

// The symbol entry counts as one of these, so the loop in MakeTextPage starts at 1 and adds 1,000
// item cells and 499 captions.
constexpr int kRecords = 1500;

std::string MakeTextPage() {
  std::string page = "!@#$&*FullPage 11 0 15 0 0 0 0 0 0 0 0 0\r\n";
  page += "88 HK Hong Kong stocks\r\n99 x Board\r\n";
  page += "0 1 1 6 0 15 0 1 Code * 0005 _ 0 0 0 0 _\r\n";
  for (int i = 1; i < kRecords; ++i) {
    // Six records share a row, and rows 2 to 69 come round again after 408 records: record 409
    // lands on row 2, column 16, just as record 1 does.
    const int row = 2 + (i / 6) % 68;
    const int column = 1 + (i % 6) * 15;
    if (i % 3 == 0)
      page +=
          "2 " + std::to_string(row) + " " + std::to_string(column) + " 14 0 15 Caption " + std::to_string(i) + "\r\n";
    else
      page += "1 " + std::to_string(row) + " " + std::to_string(column) + " 14 0 15 2 0 " + std::to_string(i % 40) +
              " 9 12 Code 0 0 0 1\r\n";
  }
  return page;
}

void BM_FullPageTextLoad(benchmark::State& state) {
  const std::string bytes = MakeTextPage();
  CCorvantiViewFullpage view;
  view.resize(1016, 602);
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    const int loaded = view.LoadTextPage(bytes, "board.fpg", "");
    const auto end = std::chrono::steady_clock::now();
    // The same view is loaded again each round, so exactly kRecords gadgets also shows that a load
    // replaces the previous page instead of adding to it.
    if (loaded != 1 || view.Page().gadgets[0].size() != kRecords) {
      state.SkipWithError("the page did not load whole");
      return;
    }
    const double seconds = std::chrono::duration<double>(end - begin).count();
    // UseManualTime reports only this value, which keeps the check above out of the result.
    state.SetIterationTime(seconds);
    total += seconds;
    ++runs;
  }
  if (runs > 0)
    std::printf("fullpage_text_load: 70 x 90 text page of %d records loaded in %.2f ms on average (goal < 15 ms)\n",
                kRecords, total * 1000.0 / static_cast<double>(runs));
  state.SetItemsProcessed(runs * kRecords);
  state.counters["records"] = kRecords;
}

}  // namespace

BENCHMARK(BM_FullPageTextLoad)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// The QApplication made in RunWidgetBenchmarks must exist before the benchmark constructs its
// view, because Qt widgets need one.
int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
