// The symbol page's tables: the menu with four markets of five sectors and
// the market files of 20,000 symbols in all (English and Big5 names), read
// from memory as the page reads them from its files; and the fuzzy search
// of "ALL" over the largest market, one keystroke an iteration. Goals: the
// load under 200 ms, a keystroke under 10 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "pages/search/search_tables.h"

namespace {

constexpr int kMarkets = 4;
constexpr int kSectors = 5;
constexpr int kSymbols = 20000;

struct Files {
  std::string menu;
  std::vector<std::string> markets;
};

Files MakeFiles() {
  static const char* const kWords[] = {"HOLDINGS", "BANK",  "CHINA", "PACIFIC", "LAND",  "POWER",
                                       "TELECOM",  "GROUP", "TRUST", "PHARMA",  "STEEL", "PORTS"};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> word(0, std::size(kWords) - 1);
  std::uniform_int_distribution<int> lead(0xA4, 0xC6);
  std::uniform_int_distribution<int> trail(0xA1, 0xFE);
  Files f;
  f.menu = "[main]\r\n";
  for (int m = 0; m < kMarkets; ++m)
    f.menu += "M" + std::to_string(m) + "=Market " + std::to_string(m) + ",\xA5\xAB\r\n";
  for (int m = 0; m < kMarkets; ++m) {
    f.menu += "[M" + std::to_string(m) + "]\r\n";
    for (int s = 0; s < kSectors; ++s) f.menu += "S" + std::to_string(s) + "=Sector,\xB2\xD5,PAGE\r\n";
  }
  char code[16];
  int n = 0;
  for (int m = 0; m < kMarkets; ++m) {
    std::string file;
    for (int s = 0; s < kSectors; ++s) {
      file += "[S" + std::to_string(s) + "]\r\n";
      for (int i = 0; i < kSymbols / (kMarkets * kSectors); ++i, ++n) {
        std::snprintf(code, sizeof code, "%05d", n);
        file += code;
        file += '=';
        file += kWords[word(random)];
        file += ' ';
        file += kWords[word(random)];
        file += ',';
        for (int c = 0; c < 4; ++c) {
          file += static_cast<char>(lead(random));
          file += static_cast<char>(trail(random));
        }
        file += "\r\n";
      }
    }
    f.markets.push_back(std::move(file));
  }
  return f;
}

void Load(CSearchTables& tables, const Files& files) {
  tables.LoadMenuFile(files.menu);
  std::string sector;
  for (int m = 0; m < kMarkets; ++m) tables.LoadSymbolFile("M" + std::to_string(m), files.markets[m], sector);
}

void BM_SymbolTablesLoad(benchmark::State& state) {
  const Files files = MakeFiles();
  size_t symbols = 0;
  for (auto _ : state) {
    CSearchTables tables(false);
    Load(tables, files);
    symbols = tables.SymbolCount();
    benchmark::DoNotOptimize(symbols);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["symbols"] = static_cast<double>(symbols);
}

// Every market holds the same number here; the search runs over one with
// all of them put in one market's file to scan 20,000 at each key.
void BM_SymbolTablesFuzzyKeystroke(benchmark::State& state) {
  Files files = MakeFiles();
  for (int m = 1; m < kMarkets; ++m) files.markets[0] += files.markets[m];
  // Sector headers of later files repeat the same sector names: their codes
  // differ, so each sector of market 0 ends with all the markets' symbols.
  CSearchTables tables(false);
  tables.LoadMenuFile(files.menu);
  std::string sector;
  tables.LoadSymbolFile("M0", files.markets[0], sector);
  const CSearchData* market = tables.FindMarket("M0");
  const std::vector<std::string> keys = {"h", "ho", "hol", "hold", "1", "12", "123", "\xA5"};
  size_t k = 0, matches = 0;
  for (auto _ : state) {
    matches += SearchSymbols(*market, nullptr, keys[k], ESearchBy::kFuzzy).size();
    k = (k + 1) % keys.size();
  }
  benchmark::DoNotOptimize(matches);
  state.SetItemsProcessed(state.iterations());
  state.counters["symbols"] = static_cast<double>(tables.SymbolCount());
}

BENCHMARK(BM_SymbolTablesLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SymbolTablesFuzzyKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
