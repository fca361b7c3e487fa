// Workspace load: a workspace file of 10 tabs, each a 2 x 3 splitter of base
// views, is read into a new child frame, every tab laid out and the window
// shown (offscreen). Prints the milliseconds of one load; the goal is under
// 200 ms. Items processed are views.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "platform/files.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/doc/workspace_windows.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"

namespace {

constexpr int kTabs = 10;
constexpr int kRows = 2, kColumns = 3;

// Writes the workspace through a frame built in memory.
std::string MakeWorkspace() {
  CCorvantiDoc doc;
  CCorvantiFrame frame(&doc);
  doc.SetFrame(&frame);
  frame.resize(1280, 800);
  for (int t = 0; t < kTabs; ++t) {
    auto* tree = new CSplitExWnd;
    tree->CreateStatic(frame.TabWindow(), kRows, kColumns);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) tree->SetPane(r, c, new CCorvantiView);
    frame.AttachTab(tree, "Tab " + std::to_string(t + 1));
  }
  frame.RemoveTabAt(0);  // the new frame's placeholder
  return doc.BuildWorkspaceFile();
}

void BM_WorkspaceLoad(benchmark::State& state) {
  int argc = 1;
  char name[] = "workspace_load";
  char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qapp(argc, argv);
  const std::filesystem::path path = GetProgramFolder() / "bench.wsp";
  if (!AtomicWriteFile(path, MakeWorkspace())) {
    state.SkipWithError("cannot write the workspace");
    return;
  }
  double totalMs = 0;
  int64_t loads = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    CWorkspaceWindows windows(nullptr);
    CWorkspaceLoader loader(windows, GetProgramFolder());
    loader.SetToday({2024, 1, 1});
    loader.LoadWorkspace(path.string());
    CCorvantiFrame* frame = windows.GetFrame();
    if (frame) frame->resize(1280, 800);
    QCoreApplication::processEvents();
    const double ms = timer.nsecsElapsed() / 1e6;
    state.SetIterationTime(ms / 1000);
    totalMs += ms;
    ++loads;
    if (!frame || frame->GetTabCount() != kTabs) {
      state.SkipWithError("the workspace did not load its tabs");
      break;
    }
    // Closing is not measured: the iteration's time is the timer's above
    // (manual time), so the library's own clock needs no pausing.
    frame->SetSaveOnClose(false);
    frame->close();
    QCoreApplication::processEvents();
    CWorkspaceWindows::CollectClosedDocuments();
  }
  state.SetItemsProcessed(loads * kTabs * kRows * kColumns);
  if (loads > 0) {
    state.counters["ms_per_load"] = totalMs / static_cast<double>(loads);
    std::printf("workspace_load: %.1f ms per load of %d tabs x %d views (goal < 200 ms)\n",
                totalMs / static_cast<double>(loads), kTabs, kRows * kColumns);
  }
}
BENCHMARK(BM_WorkspaceLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
