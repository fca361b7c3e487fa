// Live series records into the option chain page: a shown page (offscreen)
// with 100 strikes receives 2,000 live series records a second for 10
// seconds, as the quote watchers deliver them, through the page's update
// throttle and its one-second timer. Reports the share of the wall time the
// UI thread spent busy (its CPU time), parsing and repaints included.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <cstdio>
#include <random>
#include <string>

#include "pages/option/ui/option_view.h"
#include "ui_busy.h"

namespace {

constexpr int kStrikes = 100;
constexpr int kUpdatesPerSecond = 2000;
constexpr int kTickMs = 5;
constexpr int kSeconds = 10;
// Strike, previous close, open, volume, change, last, bid, ask, high, low,
// open interest, eight characters each; "A0" is 100 strikes.
constexpr const char* kFieldChars = "A0S00008O16624Z32340148256464572I80";

void BM_OptionChainUpdates(benchmark::State& state) {
  cv_bench::CBenchApplication app("option_chain_updates");
  for (auto _ : state) {
    CCorvantiViewOption page;
    page.resize(1280, 800);
    page.Chain().LoadLayout(kFieldChars);
    page.show();
    QCoreApplication::processEvents();

    std::mt19937 random(7);
    std::uniform_int_distribution<int> series(0, kStrikes * 2 - 1), price(1, 9999), volume(0, 99999);
    long updates = 0;
    QTimer tick;
    tick.setTimerType(Qt::CoarseTimer);
    QTimer pending;
    QObject::connect(&pending, &QTimer::timeout, [&] { page.ApplyPendingUpdates(); });
    QElapsedTimer wall;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const long due = static_cast<long>(wall.nsecsElapsed() * 1e-9 * kUpdatesPerSecond);
      char record[128];
      for (; updates < due; ++updates) {
        const int i = series(random);
        const int last = price(random);
        std::snprintf(record, sizeof record, "%-8d%8d%8d%8d%8d%8d%8d%8d%8d%8d%8d", 17000 + (i / 2) * 200, last - 5,
                      last - 3, volume(random), 5, last, last - 1, last + 1, last + 9, last - 9, volume(random));
        page.OnItemUpdate(static_cast<uint16_t>(i), 0, "HSI", 0, 2, record);
      }
    });
    cv_bench::MeasureUiBusy(state, "option_chain_updates", "records", kSeconds, wall,
                            {{&tick, kTickMs}, {&pending, CCorvantiViewOption::kUpdateTimerMs}}, updates);
  }
}

}  // namespace

BENCHMARK(BM_OptionChainUpdates)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
