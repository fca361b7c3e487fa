// Live dollar prices into the forex grid: 21 currencies, shown offscreen,
// receive 1,000 bid or ask updates a second for 10 seconds from a timer, as
// the page's item callbacks deliver them. Each update marks its currency's
// row and column, recomputed before the next repaint. Reports the share of
// the wall time the UI thread spent busy (its CPU time), repaints
// included. Beside it, the two parts of that time: one update without the
// repaint, and one repaint of the whole grid.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <cstdio>
#include <random>
#include <string>

#include "pages/forex/forex_grid.h"
#include "shell/ui/grid/grid_widget.h"
#include "ui_busy.h"

namespace {

constexpr int kCurrencies = 21;
constexpr int kUpdatesPerSecond = 1000;
constexpr int kTickMs = 5;
constexpr int kSeconds = 10;

struct COfflineHost : IForexGridHost {
  bool IsConnected() const override { return false; }
  void SubscribeRate(const std::string&, int, int) override {}
  void UnsubscribeRate(const std::string&, int, int) override {}
  void RequestSymbolRecord(const std::string&, int) override {}
  bool HasCompleteSymbol(const std::string&) const override { return true; }
};

// A forex grid of 21 currencies over a grid widget of 1600 x 1000, not yet
// shown.
struct CForexBench {
  CGridWidget widget;
  COfflineHost host;
  CForexGrid grid{widget.Core(), host};
  std::mt19937 random{11};
  std::uniform_int_distribution<int> row{2, kCurrencies}, price{5000, 15000}, side{0, 1};

  CForexBench() {
    grid.SetCurrencies({"NONE", "USD", "DEM", "JPY", "GBP", "CHF", "AUD", "NZD", "CAD", "EUR", "HKD",
                        "SIN",  "TWD", "KOR", "RMB", "THB", "PHI", "IND", "MEX", "DKR", "NKR", "SKR"},
                       std::vector<double>(kCurrencies + 1, 0.0), std::vector<double>(kCurrencies + 1, 0.0));
    grid.SetupHeaders(ForexDefaultColors());
    widget.resize(1600, 1000);
  }
  // A random dollar price text with four decimals.
  std::string PriceText() {
    char text[16];
    const int v = price(random);
    std::snprintf(text, sizeof text, "%d.%04d", v / 10000, v % 10000);
    return text;
  }
  int Field() { return side(random) ? CForexGrid::kBidField : CForexGrid::kAskField; }
};

void BM_ForexCrossRates(benchmark::State& state) {
  cv_bench::CBenchApplication app("forex_cross_rates");
  for (auto _ : state) {
    CForexBench bench;
    bench.widget.show();
    QCoreApplication::processEvents();
    long updates = 0;
    QTimer tick;
    QElapsedTimer wall;
    cv_bench::FeedAtRate(tick, wall, kUpdatesPerSecond, updates, [&] {
      const std::string text = bench.PriceText();
      bench.grid.OnRateUpdate(bench.row(bench.random), bench.Field(), text);
    });
    cv_bench::MeasureUiBusy(state, "forex_cross_rates", "updates", kSeconds, wall, {{&tick, kTickMs}}, updates);
  }
}

// One repaint of the whole shown grid, every cross rate filled: what the
// busy share above pays at each repaint.
void BM_ForexFullRepaint(benchmark::State& state) {
  cv_bench::CBenchApplication app("forex_cross_rates");
  CForexBench bench;
  bench.widget.show();
  for (int row = 2; row <= kCurrencies; ++row)
    for (int field : {CForexGrid::kBidField, CForexGrid::kAskField})
      bench.grid.OnRateUpdate(row, field, bench.PriceText());
  QCoreApplication::processEvents();
  for (auto _ : state) bench.widget.viewport()->repaint();
}

// One dollar price into a grid that is not shown, its cells read at once:
// recomputing the row and the column and reporting the changed cells,
// without the repaint. (Under a stream of prices the recompute comes once
// per currency per repaint instead.)
void BM_ForexRateUpdate(benchmark::State& state) {
  cv_bench::CBenchApplication app("forex_cross_rates");
  CForexBench bench;
  std::vector<std::string> texts(1024);
  for (std::string& text : texts) text = bench.PriceText();
  size_t n = 0;
  for (auto _ : state) {
    bench.grid.OnRateUpdate(bench.row(bench.random), bench.Field(), texts[n++ % texts.size()]);
    bench.grid.Refresh();
    if (n % 64 == 0) QCoreApplication::processEvents();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_ForexRateUpdate);
BENCHMARK(BM_ForexFullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForexCrossRates)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
