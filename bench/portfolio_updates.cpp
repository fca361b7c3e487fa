// Live prices into a portfolio page: 500 holdings on 200 symbols, shown
// offscreen, receive 1,000 last-price updates a second for 10 seconds from
// a timer, as the page's watchers deliver them. Each update revalues the
// holdings of its symbol, rewrites their rows and the totals. Reports the
// share of the wall time the UI thread spent busy (its CPU time), repaints
// included.
#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <cstdio>
#include <random>
#include <string>

#include "pages/portfolio/portfolio_file.h"
#include "pages/portfolio/ui/portfolio_view.h"
#include "platform/archive.h"
#include "ui_busy.h"

namespace {

constexpr int kHoldings = 500;
constexpr int kSymbols = 200;
constexpr int kUpdatesPerSecond = 1000;
constexpr int kTickMs = 5;
constexpr int kSeconds = 10;

std::string SymbolName(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", i + 1);
  return text;
}

void BM_PortfolioUpdates(benchmark::State& state) {
  cv_bench::CBenchApplication app("portfolio_updates");
  for (auto _ : state) {
    // The holdings come in as a page file does.
    CPortfolioHoldings holdings;
    for (int i = 0; i < kHoldings; ++i) {
      CTradeEntry entry = NewTradeEntry();
      entry.symbol = SymbolName(i % kSymbols);
      entry.tradeType = i % 3 == 0 ? 1 : 0;
      entry.quantity = 1000 + i;
      entry.openPrice = 10 + i % 17;
      entry.chargeRate = 0.25;
      entry.minCharge = 100;
      entry.stampDuty = 1;
      entry.levy = 0.005;
      auto h = std::make_unique<CPortfolioHolding>();
      ApplyTradeEntry(entry, *h);
      holdings.push_back(std::move(h));
    }
    CArchive out;
    WritePortfolio(out, holdings, CPortfolioFileView{});
    CCorvantiViewPortfolio page;
    CArchive in(out.GetBuffer());
    page.Serialize(in);
    // Bound as the symbol records bind them: each to its symbol's last price.
    for (const auto& h : page.Holdings()) {
      auto& holding = const_cast<CPortfolioHolding&>(*h);
      holding.m_strItemCode = holding.m_strSymbol;
      holding.m_nPriceField = kPortfolioLastField;
    }
    page.resize(1600, 1000);
    page.show();
    QCoreApplication::processEvents();

    std::mt19937 random(7);
    std::uniform_int_distribution<int> symbol(0, kSymbols - 1), price(800, 3000);
    std::vector<std::string> codes;
    for (int i = 0; i < kSymbols; ++i) codes.push_back(SymbolName(i));
    long updates = 0;
    QTimer tick;
    QElapsedTimer wall;
    cv_bench::FeedAtRate(tick, wall, kUpdatesPerSecond, updates, [&] {
      char text[16];
      const int v = price(random);
      std::snprintf(text, sizeof text, "%d.%02d", v / 100, v % 100);
      page.OnFieldValue(codes[static_cast<size_t>(symbol(random))], kPortfolioLastField, 1, text);
    });
    cv_bench::MeasureUiBusy(state, "portfolio_updates", "updates", kSeconds, wall, {{&tick, kTickMs}}, updates);
  }
}

}  // namespace

BENCHMARK(BM_PortfolioUpdates)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
