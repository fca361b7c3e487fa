// 500 layout objects of an edited object page copied to the clipboard and
// pasted back through the clipboard's object-list form, as Ctrl+C and
// Ctrl+V do. Goal: under 50 ms for the copy and the paste together.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "fullpage_bench.h"
#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "support/fullpage_sample.h"

namespace {

void BM_FullPageClipboard(benchmark::State& state) {
  constexpr size_t kObjects = 500;
  CCorvantiViewFullpage view;
  if (!view.LoadObjectPageBytes(testsupport::SamplePageFile(static_cast<int>(kObjects)), "quote.fpg", "")) {
    state.SkipWithError("the page did not load");
    return;
  }
  view.resize(1016, 602);
  view.show();
  view.OnCommandEditMode();
  CGadgetEditor* editor = view.Editing().Editor();
  if (editor == nullptr) {
    state.SkipWithError("the page is not edited");
    return;
  }
  double total = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    editor->SelectAllObjects();
    const size_t copied = editor->Selection().size();
    const auto begin = std::chrono::steady_clock::now();
    view.CopySelection();
    view.PasteObjects();
    const auto end = std::chrono::steady_clock::now();
    const size_t pasted = editor->Selection().size();
    if (copied != kObjects || pasted != kObjects) {
      std::printf("fullpage_clipboard: %zu objects copied, %zu pasted\n", copied, pasted);
      state.SkipWithError("the clipboard did not carry every object");
      return;
    }
    // The pasted copies go again, so every round copies the same page.
    editor->DeleteSelection();
    const double seconds = std::chrono::duration<double>(end - begin).count();
    state.SetIterationTime(seconds);
    total += seconds;
    ++rounds;
  }
  if (rounds > 0)
    std::printf("fullpage_clipboard: %zu objects copied and pasted in %.2f ms (goal < 50 ms)\n", kObjects,
                total * 1000.0 / static_cast<double>(rounds));
  state.SetItemsProcessed(rounds * static_cast<int64_t>(kObjects));
  state.counters["objects"] = static_cast<double>(kObjects);
}

}  // namespace

BENCHMARK(BM_FullPageClipboard)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
