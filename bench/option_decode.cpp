// Whole-record updates of a 400-series option chain: every record goes
// through the quote item table to the field subscription table, which cuts
// out the changed feed fields and decodes them for a chain page's fields.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "store/common/run_state.h"
#include "store/items/quote_item_table.h"
#include "store/options/field_subscription_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"

namespace {

// Measures how fast whole option records become field values. The set-up installs the directory,
// item table, run state and subscription table as globals, watches 20 fields on each of 400 series
// and prepares 12 texts per series. The timed loop only feeds those texts to the item table, and
// the watchers add what reaches them to one shared tally.
constexpr int kSeries = 400;

// What the page cells were told.
struct Tally {
  long calls = 0;
  long chars = 0;
};

class CountingWatcher : public CNullWatcher {
 public:
  CountingWatcher(int32_t clientId, Tally* tally) : CNullWatcher(clientId), m_pTally(tally) {}
  int OnItemValue(const std::string&, uint16_t, int, const std::string& value) override {
    ++m_pTally->calls;
    m_pTally->chars += static_cast<long>(value.size());
    return 0;
  }

 private:
  // Borrowed, not owned: all 8,000 watchers point at the same tally, so it must outlive the table
  // that holds them.
  Tally* m_pTally;
};

struct Field {
  char c;
  int width;
};
// A typical option layout: prices, high/low, previous close, volume, open
// interest, three levels of bid and ask volumes and the level-1 counts.
const Field kLayout[] = {{'1', 8}, {'2', 8},  {'3', 8},  {'4', 8}, {'5', 8}, {'0', 8}, {'6', 10},
                         {'I', 8}, {'(', 20}, {')', 20}, {'A', 5}, {'C', 5}, {'S', 8}};
// The fields a chain page shows for each series.
const uint16_t kFields[] = {128, 129, 130, 131, 132, 133, 134, 139, 140, 144,
                            145, 146, 147, 155, 158, 159, 164, 165, 166, 169};

// Builds "OP" and then, for each field, its letter and its start, which is the sum of the widths
// before it. The text therefore begins "OP100208316": '1' at 00, '2' at 08, '3' at 16.
std::string LayoutText() {
  std::string layout = "OP";
  int position = 0;
  for (const auto& f : kLayout) {
    char text[3];
    std::snprintf(text, sizeof text, "%02d", position);
    layout += f.c;
    layout += text;
    position += f.width;
  }
  return layout;
}

// Fills the values in the order of kLayout, so the two must be changed together. Several values
// depend on `tick`, so that consecutive records of a series differ and there are changed fields to
// decode.
std::string RecordText(int series, int tick) {
  // Two neighbouring series share a strike: 4 and 5 both get 20000 + 200 * 2 = 20400.
  const double strike = 20000 + 200 * (series / 2);
  const double bid = 100 + series % 37 + 0.5 * (tick % 3);
  char values[13][32];
  std::snprintf(values[0], 32, "%.1f", bid);
  std::snprintf(values[1], 32, "%.1f", bid + 1);
  std::snprintf(values[2], 32, "%.1f", bid + (tick % 2));
  std::snprintf(values[3], 32, "%.1f", bid + 9);
  std::snprintf(values[4], 32, "%.1f", bid - 7);
  std::snprintf(values[5], 32, "%.1f", 100.0 + series % 37);
  std::snprintf(values[6], 32, "%d", 1000 + tick * 3 + series);
  std::snprintf(values[7], 32, "%d", 5000 + series);
  std::snprintf(values[8], 32, "%d %d %d", 10 + tick % 5, 20, 30);
  std::snprintf(values[9], 32, "%d %d %d", 11, 21 + tick % 4, 31);
  std::snprintf(values[10], 32, "%d", 1 + tick % 3);
  std::snprintf(values[11], 32, "%d", 2);
  std::snprintf(values[12], 32, "%.0f", strike);
  std::string text;
  for (int i = 0; i < 13; ++i) {
    std::string piece = values[i];
    // Blanks fill each value to its exact width, which keeps later fields at their positions; a
    // longer value would be cut. The widths add up to 124 characters.
    piece.resize(static_cast<size_t>(kLayout[i].width), ' ');
    text += piece;
  }
  return text;
}

void BM_OptionRecordDecode(benchmark::State& state) {
  auto directory = std::make_unique<CSymbolDirectory>();
  SetSymbolDirectory(directory.get());
  auto items = std::make_unique<CQuoteItemTable>(directory.get());
  SetQuoteItemTable(items.get());
  CRunTimeState runTime;
  runTime.dataManagersReady = true;
  runTime.serverClock.serverTime = CTimeKey(2025, 3, 10, 10, 20, 30);
  runTime.serverClock.userTime = runTime.serverClock.serverTime;
  runTime.serverClock.receiptTick = GetTickCountMs();
  // The run state is a local, so it has to be uninstalled before this function returns.
  InstallRunTimeState(&runTime);
  auto options = std::make_unique<CFieldSubscriptionTable>();
  SetFieldSubscriptionTable(options.get());

  Tally tally;
  const std::string layout = LayoutText();
  std::vector<int> indexes;
  std::vector<std::vector<std::string>> records(kSeries);
  for (int s = 0; s < kSeries; ++s) {
    char code[16];
    // Even series get 'C' and odd ones 'P': series 3 becomes "HSI20200P5".
    std::snprintf(code, sizeof code, "HSI%05d%c5", 20000 + 200 * (s / 2), s % 2 ? 'P' : 'C');
    const int32_t itemId = 100000 + s;
    directory->StoreRecord(
        std::make_unique<CSymbolRecord>(code, code, "", "HSI option", "", layout, 1, "HKFE", 'O', ' ', "", itemId));
    for (uint16_t id : kFields) options->Watch(code, id, std::make_unique<CountingWatcher>(7, &tally));
    char key[16];
    // The precision pads the id to nine digits: 100003 gives "#000100003".
    std::snprintf(key, sizeof key, "#%.9d", itemId);
    indexes.push_back(items->FindField(key, 63));
    for (int tick = 0; tick < 12; ++tick) records[s].push_back(RecordText(s, tick));
  }

  // The indexes are checked before the timing, so that the loop can use them without a test.
  for (int index : indexes) {
    if (index < 0) {
      state.SkipWithError("record item missing");
      return;
    }
  }
  // Drops whatever the set-up reported, so that values/record covers the timed loop only. It is
  // cleared in place because the watchers hold its address.
  tally = {};

  int tick = 0;
  for (auto _ : state) {
    // The texts repeat after 12 passes and still differ at the wrap: the seventh value goes from
    // 1033 + s back to 1000 + s.
    for (int s = 0; s < kSeries; ++s) items->SetItemValue(indexes[s], records[s][tick % 12], 2);
    ++tick;
  }
  benchmark::DoNotOptimize(tally.chars);
  state.SetItemsProcessed(state.iterations() * kSeries);
  state.counters["values/record"] =
      static_cast<double>(tally.calls) / static_cast<double>(state.iterations() * kSeries);
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kSeries), benchmark::Counter::kIsRate);

  // Each global is cleared before its object is freed, and the directory goes last because the
  // item table was built on a raw pointer to it.
  SetFieldSubscriptionTable(nullptr);
  options.reset();
  SetQuoteItemTable(nullptr);
  items.reset();
  InstallRunTimeState(nullptr);
  SetSymbolDirectory(nullptr);
  directory.reset();
}
BENCHMARK(BM_OptionRecordDecode)->Unit(benchmark::kMillisecond);

}  // namespace
