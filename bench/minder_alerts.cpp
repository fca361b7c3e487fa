// Live values into a minder page: 50 rows, shown offscreen, each with limits
// every value crosses, so every value raises an alert (hit line, notice
// text). The hit list is first filled to 90,000 lines; then 2,000 values a
// second arrive for 5 seconds from a timer, as the page's watchers deliver
// them, so the list ends at 100,000 lines. Reports the share of the wall
// time the UI thread spent busy (its CPU time), repaints included.
#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <cstdio>
#include <random>
#include <string>

#include "pages/minder/ui/mind_grid.h"
#include "pages/minder/ui/minder_view.h"
#include "platform/archive.h"
#include "shell/doc/minder_item.h"
#include "ui_busy.h"

namespace {

constexpr int kRows = 50;
constexpr int kUpdatesPerSecond = 2000;
constexpr int kTickMs = 5;
constexpr int kSeconds = 5;
constexpr long kPrefill = 90000;

void BM_MinderAlerts(benchmark::State& state) {
  cv_bench::CBenchApplication app("minder_alerts");
  for (auto _ : state) {
    CCorvantiViewMinder page;
    page.resize(1600, 1000);
    page.SetPopupFlag(true);
    for (int row = 1; row <= kRows; ++row) {
      char symbol[16];
      std::snprintf(symbol, sizeof symbol, "%05d", row);
      page.Grid().Model().EditCell(row, 0, QString::fromLatin1(symbol));
      QCoreApplication::processEvents();
      page.Grid().Model().EditCell(row, 10, QStringLiteral("1"));   // limit high
      page.Grid().Model().EditCell(row, 12, QStringLiteral("10"));  // volume limit
      page.Grid().Model().EditCell(row, 13, QStringLiteral("1"));   // max bid
      QCoreApplication::processEvents();
    }
    std::vector<int32_t> tags;
    std::vector<std::string> symbols;
    for (const auto& item : page.Items()) {
      tags.push_back(item->m_nTag);
      symbols.push_back(item->m_strSymbol);
    }
    page.show();
    QCoreApplication::processEvents();

    std::mt19937 random(7);
    std::uniform_int_distribution<int> row(0, kRows - 1), price(800, 3000), field(0, 2);
    const int fields[] = {133, 129, 190};
    const int columns[] = {2, 4, 3};
    auto one = [&] {
      char text[16];
      const int v = price(random);
      const int f = field(random);
      if (f == 2)
        std::snprintf(text, sizeof text, "%d.%dK", v / 10, v % 10);
      else
        std::snprintf(text, sizeof text, "%d.%02d", v / 100, v % 100);
      const size_t r = static_cast<size_t>(row(random));
      page.CheckAlerts(tags[r], columns[f], symbols[r], fields[f], 2, text);
    };
    for (long i = 0; i < kPrefill; ++i) one();
    QCoreApplication::processEvents();

    long updates = 0;
    QTimer tick;
    QElapsedTimer wall;
    cv_bench::FeedAtRate(tick, wall, kUpdatesPerSecond, updates, one);
    cv_bench::MeasureUiBusy(state, "minder_alerts", "values (each an alert)", kSeconds, wall, {{&tick, kTickMs}},
                            updates);
    std::printf("minder_alerts: hit list at %zu lines\n", page.HitLines().size());
  }
}

}  // namespace

BENCHMARK(BM_MinderAlerts)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
