// Live dollar prices into the forex grid: 21 currencies, shown offscreen,
// receive 1,000 bid or ask updates a second for 10 seconds from a timer, as
// the page's item callbacks deliver them. Each update recomputes its
// currency's row and column. Reports the share of the wall time the UI
// thread spent busy (its CPU time), repaints included.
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

void BM_ForexCrossRates(benchmark::State& state) {
  cv_bench::CBenchApplication app("forex_cross_rates");
  for (auto _ : state) {
    CGridWidget widget;
    COfflineHost host;
    CForexGrid grid(widget.Core(), host);
    const char* codes[] = {"NONE", "USD", "DEM", "JPY", "GBP", "CHF", "AUD", "NZD", "CAD", "EUR", "HKD",
                           "SIN",  "TWD", "KOR", "RMB", "THB", "PHI", "IND", "MEX", "DKR", "NKR", "SKR"};
    grid.SetCurrencies(std::vector<std::string>(codes, codes + kCurrencies + 1),
                       std::vector<double>(kCurrencies + 1, 0.0), std::vector<double>(kCurrencies + 1, 0.0));
    grid.SetupHeaders(ForexDefaultColors());
    widget.resize(1600, 1000);
    widget.show();
    QCoreApplication::processEvents();

    std::mt19937 random(11);
    std::uniform_int_distribution<int> row(2, kCurrencies), price(5000, 15000), side(0, 1);
    long updates = 0;
    QTimer tick;
    QElapsedTimer wall;
    cv_bench::FeedAtRate(tick, wall, kUpdatesPerSecond, updates, [&] {
      char text[16];
      const int v = price(random);
      std::snprintf(text, sizeof text, "%d.%04d", v / 10000, v % 10000);
      grid.OnRateUpdate(row(random), side(random) ? CForexGrid::kBidField : CForexGrid::kAskField, text);
    });
    cv_bench::MeasureUiBusy(state, "forex_cross_rates", "updates", kSeconds, wall, {{&tick, kTickMs}}, updates);
  }
}

}  // namespace

BENCHMARK(BM_ForexCrossRates)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
