// A selection of 300 layout objects dragged on an object page in edit
// mode: each mouse move by one step tracks the 300 outlines and the window
// is repainted (the page's picture put back, the trackers and outlines
// drawn over it). Goal: under 8 ms a mouse move.
#include <benchmark/benchmark.h>

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <chrono>
#include <cstdio>

#include "fullpage_bench.h"
#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "support/fullpage_sample.h"

namespace {

// Counts the window's paints, so the benchmark knows it measured them.
class FullPageEditPaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int64_t paints = 0;
};

void SendFullPageEditMouse(QWidget& view, QEvent::Type type, QPoint at) {
  QMouseEvent event(type, at, view.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &event);
}

void BM_FullPageEditDrag(benchmark::State& state) {
  constexpr int kObjects = 300;
  CCorvantiViewFullpage view;
  if (!view.LoadObjectPageBytes(testsupport::SamplePageFile(kObjects), "quote.fpg", "")) {
    state.SkipWithError("the page did not load");
    return;
  }
  view.resize(1016, 602);
  view.show();
  QCoreApplication::processEvents();
  view.OnCommandEditMode();
  view.Editing().Editor()->SelectAllObjects();
  view.repaint();
  FullPageEditPaintCounter counter;
  view.installEventFilter(&counter);
  const QPoint grip(120, 40);
  SendFullPageEditMouse(view, QEvent::MouseButtonPress, grip);
  double total = 0;
  int64_t moves = 0;
  for (auto _ : state) {
    // Back and forth by one step, so the drag stays on the page and every
    // move changes the outlines.
    const QPoint at = grip + QPoint((moves % 2) == 0 ? 1 : 2, 0);
    const auto begin = std::chrono::steady_clock::now();
    SendFullPageEditMouse(view, QEvent::MouseMove, at);
    // The window's own paint, as the screen would get it.
    view.repaint();
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - begin).count();
    state.SetIterationTime(seconds);
    total += seconds;
    ++moves;
  }
  const size_t tracked = view.Editing().Editor()->Outlines(CGadgetEditor::Outline::kMove).size();
  SendFullPageEditMouse(view, QEvent::MouseButtonRelease, grip);
  if (tracked != kObjects || counter.paints < moves) {
    std::printf("fullpage_edit: %zu outlines tracked, %lld paints for %lld moves\n", tracked,
                static_cast<long long>(counter.paints), static_cast<long long>(moves));
    state.SkipWithError("the drag did not track every selected object or was not painted");
    return;
  }
  if (moves > 0)
    std::printf("fullpage_edit: %d selected objects dragged by one step in %.2f ms a mouse move (goal < 8 ms)\n",
                kObjects, total * 1000.0 / static_cast<double>(moves));
  state.SetItemsProcessed(moves * kObjects);
  state.counters["objects"] = kObjects;
}

}  // namespace

BENCHMARK(BM_FullPageEditDrag)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
