// Live quote updates: CQuoteItemTable::SetItemValue -> attached watchers ->
// derived-field recompute, for 20,000 symbols with 5 watched fields each and
// 2 watchers per watched item. Also reports the memory the store takes per
// symbol (symbol record, items, keys, watchers), measured with mallinfo2
// (heap in use plus blocks mapped separately).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "store/common/request_sender.h"
#include "store/common/run_state.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"

namespace {

constexpr int kWatchersPerItem = 2;

using cv_bench::CountingWatcher;

using cv_bench::NullSender;

struct Update {
  int index;
  std::string value;
};

struct World {
  CRunTimeState runTime;
  NullSender sender;
  std::unique_ptr<CSymbolDirectory> directory;
  std::unique_ptr<CQuoteItemTable> table;
  std::vector<Update> updates;
  double bytesPerSymbol = 0;      // records, items, keys and watchers
  double itemBytesPerSymbol = 0;  // without the symbol records

  explicit World(int kSymbols) {
    SetRequestSender(&sender);
    runTime.serverClock.serverTime.Set(2025, 3, 3, 10, 0, 0);
    runTime.serverClock.userTime.Set(2025, 3, 3, 10, 0, 0);
    InstallRunTimeState(&runTime);

    // Heap in use: malloc's in-use bytes and mapped blocks.
    auto heap = [] {
      const struct mallinfo2 mi = mallinfo2();
      return mi.uordblks + mi.hblkhd;
    };
    const size_t heap0 = heap();
    directory = std::make_unique<CServerSymbolDirectory>();
    SetSymbolDirectory(directory.get());
    const std::vector<std::string> codes = cv_bench::AddStockSymbols(*directory, kSymbols);
    const size_t heap1 = heap();
    table = std::make_unique<CQuoteItemTable>(directory.get());
    SetQuoteItemTable(table.get());
    runTime.dataManagersReady = true;

    // Five watched fields a symbol: bid, ask and last (derived, from the
    // feed pair '9' and the trade '3') and the day's high and low feed items.
    const int fields[] = {129, 130, 133, '4', '5'};
    int32_t client = 0;
    for (const std::string& code : codes)
      for (int field : fields)
        for (int w = 0; w < kWatchersPerItem; ++w)
          if (table->WatchField(code, field, std::make_unique<CountingWatcher>(client++ % 1000)) < 0)
            std::fprintf(stderr, "watch failed: %s %d\n", code.c_str(), field);

    const size_t heapWatched = heap();

    // Updates of the four feed items of every symbol, symbols interleaved,
    // prices moving so that the derived fields change.
    for (int round = 0; round < 4; ++round) {
      for (int s = 0; s < kSymbols; ++s) {
        const std::string& code = codes[s];
        const double base = 10 + (s % 500) * 0.25 + round * 0.05;
        char pair[32], last[16], high[16], low[16];
        std::snprintf(pair, sizeof pair, "%.2f/%.2f", base, base + 0.05);
        std::snprintf(last, sizeof last, "%.2f", base + 0.02);
        std::snprintf(high, sizeof high, "%.2f", base + 0.5);
        std::snprintf(low, sizeof low, "%.2f", base - 0.5);
        updates.push_back({table->FindField(code, '9'), pair});
        updates.push_back({table->FindField(code, '3'), last});
        updates.push_back({table->FindField(code, '4'), high});
        updates.push_back({table->FindField(code, '5'), low});
      }
    }
    // One pass so the derived items of every symbol exist (steady state).
    for (const Update& u : updates) table->SetItemValue(u.index, u.value, 2);

    const size_t heap2 = heap();
    const size_t updatesBytes = updates.capacity() * sizeof(Update);  // the bench's own list
    bytesPerSymbol = (static_cast<double>(heap2 - heap0) - updatesBytes) / kSymbols;
    itemBytesPerSymbol = (static_cast<double>(heap2 - heap1) - updatesBytes) / kSymbols;
    std::printf("store: %d symbols, record items %d (capacity %d), derived items %d (capacity %d), watchers %d\n",
                kSymbols, table->GetUsedCount(0), table->GetCapacity(0), table->GetUsedCount(1), table->GetCapacity(1),
                table->GetAttachCount(0) + table->GetAttachCount(1));
    std::printf("store: %.0f bytes per symbol (%.0f without the symbol record; %.0f before any value)\n",
                bytesPerSymbol, itemBytesPerSymbol, static_cast<double>(heapWatched - heap1) / kSymbols);
  }

  // One world at a time: the store's registrations point at it.
  static World& Get(int symbols) {
    static std::unique_ptr<World> world;
    static int current = 0;
    if (current != symbols) {
      world.reset();
      world = std::make_unique<World>(symbols);
      current = symbols;
    }
    return *world;
  }
  ~World() {
    runTime.dataManagersReady = false;
    SetQuoteItemTable(nullptr);
    table.reset();
    SetSymbolDirectory(nullptr);
    directory.reset();
    InstallRunTimeState(nullptr);
  }
};

void BM_StoreUpdate(benchmark::State& state) {
  World& w = World::Get(static_cast<int>(state.range(1)));
  const int kind = static_cast<int>(state.range(0));
  const size_t n = w.updates.size();
  size_t i = 0;
  for (auto _ : state) {
    const Update& u = w.updates[i];
    benchmark::DoNotOptimize(w.table->SetItemValue(u.index, u.value, kind));
    if (++i == n) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes_per_symbol"] = w.bytesPerSymbol;
  state.counters["item_bytes_per_symbol"] = w.itemBytesPerSymbol;
}
// 20,000 symbols need about four times the derived slots the table may hold
// (every symbol computes 10 to 21 derived values), so unwatched values are
// purged and made again; 4,000 symbols fit and show the table without that.
BENCHMARK(BM_StoreUpdate)
    ->ArgNames({"kind", "symbols"})
    ->Args({1, 20000})
    ->Args({2, 20000})
    ->Args({1, 4000})
    ->Args({2, 4000});

}  // namespace
