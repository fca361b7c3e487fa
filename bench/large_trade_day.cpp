// A day of 50,000 large trades: its day file read into a book (turnover
// computed again, every trade tested against the conditions), then the
// conditions changed and the shown trades rebuilt. Goal: under 100 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "pages/filter/large_trade_book.h"

namespace {

constexpr int kTrades = 50000;

std::string MakeDayFile() {
  CLargeTradeBook book;
  for (int i = 0; i < kTrades; ++i) {
    CFilterTrade trade;
    trade.stock = FormatStockText(std::to_string(1 + i % 3000), "SOME COMPANY HLDGS");
    trade.price = 0.5f + static_cast<float>(i % 997) * 0.25f;
    trade.volume = 10000u + static_cast<uint32_t>(i % 50) * 4000u;
    trade.turnover = TradeTurnover(trade.price, trade.volume);
    book.AddTrade(trade, true);
  }
  return book.DayFileBytes();
}

void BM_LargeTradeDay(benchmark::State& state) {
  const std::string file = MakeDayFile();
  const std::string menu = "[HKSE]\nWarrants=HKEXW.FPG\n[END]\n";
  std::string symbols = "[Main]\n";
  for (int code = 1; code <= 2000; ++code) symbols += std::to_string(code) + "=NAME\n";
  symbols += "[Warrants]\n";
  for (int code = 2001; code <= 3000; ++code) symbols += std::to_string(code) + "=NAME\n";
  for (auto _ : state) {
    CLargeTradeBook book;
    book.ReadSymbolLists(menu, symbols);
    book.Conditions().volumeOn = 1;
    book.Conditions().minVolume = 20000;
    const CDayLoadResult result = book.LoadDayBytes(file);
    book.Conditions().turnoverOn = 1;
    book.Conditions().minTurnover = 500000;
    book.Conditions().hideWarrants = 1;
    book.Refilter();
    benchmark::DoNotOptimize(result.trades);
    benchmark::DoNotOptimize(book.ShownCount());
  }
  state.SetItemsProcessed(state.iterations() * kTrades);
}
BENCHMARK(BM_LargeTradeDay)->Unit(benchmark::kMillisecond);

}  // namespace
