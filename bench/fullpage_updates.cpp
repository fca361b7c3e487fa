// A window-gadget page of 300 item gadgets (20 columns of 15 rows on a
// 1016 x 602 page) shown in its view, fed 2,000 value updates a second for
// 10 seconds through the view's value handler, as the page's watchers hand
// them over: the throttle keeps items from repainting more often than every
// 400 ms and the one-second timer hands on what it kept back. Prints the
// share of the wall time the UI thread spent busy (goal under 10%).
#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "fullpage_bench.h"
#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/ui/fullpage_live.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "shell/ui/view/view_host.h"
#include "support/fullpage_sample.h"
#include "ui_busy.h"

namespace {

constexpr int kGadgets = 300;
constexpr int kColumns = 20;
constexpr int kUpdatesPerSecond = 2000;
constexpr int kTickMs = 10;
constexpr int kSeconds = 10;

std::string ItemGadgetPage() {
  CFullPage page;
  page.layoutVersion = 0;
  page.twoLayouts = 0;
  page.pageRect = {CGadgetRect{0, 0, 1016, 602}, CGadgetRect{0, 0, 1016, 602}};
  for (int i = 0; i < kGadgets; ++i) {
    auto item = std::make_unique<CItemGadget>();
    const int x = 8 + (i % kColumns) * 50, y = 8 + (i / kColumns) * 39;
    item->SetDesignRect({x, y, x + 46, y + 20});
    item->SetLiveFlag(true);
    item->SetDisplayWidth(7);
    item->SetProperty("Justify", "2");
    item->SetProperty("UpDateFgColor", "16777215");
    item->SetProperty("UpDateBgColor", "32768");
    page.gadgets[kLayoutEnglish].push_back(std::move(item));
  }
  CArchive ar;
  WritePageSection(ar, page, testsupport::SamplePageContext());
  return ar.TakeBuffer();
}

// A session that is up: the page takes its values.
class CConnectedViewHost : public CNullViewHost {
 public:
  bool IsConnected() override { return true; }
};

void BM_FullPageUpdates(benchmark::State& state) {
  CFullPageLiveHost live;
  CConnectedViewHost connected;
  for (auto _ : state) {
    CCorvantiViewFullpage view(nullptr, &live);
    view.SetViewHost(connected);
    CArchive in(ItemGadgetPage());
    view.Serialize(in);
    view.resize(1016, 602);
    view.show();
    view.OnOnline();  // starts the one-second timer that hands on kept-back values
    QCoreApplication::processEvents();
    long updates = 0;
    QTimer tick;
    QElapsedTimer wall;
    cv_bench::FeedAtRate(tick, wall, kUpdatesPerSecond, updates, [&] {
      char value[16];
      std::snprintf(value, sizeof value, "%.2f", 10 + (updates % 997) * 0.01);
      view.OnItemUpdate(static_cast<uint16_t>(updates % kGadgets), 0, "00005     ", 133, 2, value);
    });
    cv_bench::MeasureUiBusy(state, "fullpage_updates", "updates", kSeconds, wall, {{&tick, kTickMs}}, updates);
    state.counters["gadgets"] = kGadgets;
    std::printf("fullpage_updates: %d item gadgets, goal: UI thread busy under 10%%\n", kGadgets);
  }
}

}  // namespace

BENCHMARK(BM_FullPageUpdates)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
