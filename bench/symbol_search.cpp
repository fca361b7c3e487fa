// The symbol search popup's matching, one keystroke at a time: 20,000
// symbols whose names come in English, Traditional Chinese (Big5, as the
// name files hold them) and Simplified Chinese (GB, as a GB system keeps
// them). Each iteration is one change of the entry field, cycling through
// the keys of a word typed one at a time (the first key scans the list, the
// next ones narrow its matches). Times are per keystroke, in microseconds.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "shell/search/symbol_search.h"

namespace {

constexpr int kSymbols = 20000;

// A name file of kSymbols lines: code, English name of two or three words,
// Chinese name of two to six Big5 characters from the common range.
std::string MakeNameFile() {
  static const char* const kWords[] = {"HOLDINGS",  "BANK",   "CHINA",  "PACIFIC", "LAND",  "POWER",
                                       "TELECOM",   "MOTORS", "ENERGY", "GROUP",   "TRUST", "PHARMA",
                                       "RESOURCES", "STEEL",  "PORTS",  "INTL",    "TECH",  "CAPITAL"};
  std::mt19937 random(11);
  std::uniform_int_distribution<int> word(0, std::size(kWords) - 1);
  std::uniform_int_distribution<int> lead(0xA4, 0xC6);
  std::uniform_int_distribution<int> trail(0, 156);  // 0x40-0x7E then 0xA1-0xFE
  std::uniform_int_distribution<int> length(2, 6);
  std::string file = "[Stocks]\r\n";
  char code[16];
  for (int i = 1; i <= kSymbols; ++i) {
    std::snprintf(code, sizeof code, "%05d", i);
    file += code;
    file += '=';
    const int words = 2 + i % 2;
    for (int w = 0; w < words; ++w) {
      if (w) file += ' ';
      file += kWords[word(random)];
    }
    file += ',';
    for (int n = length(random); n > 0; --n) {
      const int t = trail(random);
      file += static_cast<char>(lead(random));
      file += static_cast<char>(t < 63 ? 0x40 + t : 0xA1 + (t - 63));
    }
    file += "\r\n";
  }
  return file;
}

// The prefixes of `word` as typed one key at a time.
std::vector<std::string> Keystrokes(std::string_view word, size_t step) {
  std::vector<std::string> texts;
  for (size_t n = step; n <= word.size(); n += step) texts.emplace_back(word.substr(0, n));
  return texts;
}

void Run(benchmark::State& state, int codePageKind, int language, const std::vector<std::string>& keys) {
  CSymbolSearchModel model;
  model.SetCodePageKind(codePageKind);
  CSymbolSearchList& list = model.GetList(kSymbolSearchHongKong);
  list.LoadNameBytes(MakeNameFile(), codePageKind);
  list.SortByCode();
  model.Show(kSymbolSearchHongKong);  // the list is full: nothing is read
  size_t k = 0;
  size_t matches = 0;
  for (auto _ : state) {
    model.OnEditChange(keys[k], language);
    matches += model.GetMatches().size();
    k = (k + 1) % keys.size();
  }
  benchmark::DoNotOptimize(matches);
  state.SetItemsProcessed(state.iterations());
  state.counters["symbols"] = kSymbols;
}

// The first key of a search (or one that is not typed on from the last
// text): every symbol is looked at. Two English letters in turn, which
// scan all three fields of every symbol.
void BM_SymbolSearchFirstKey(benchmark::State& state) { Run(state, 0, 1, {"H", "B"}); }
// Codes: "1", "12", "123", "1234".
void BM_SymbolSearchCode(benchmark::State& state) { Run(state, 0, 1, Keystrokes("1234", 1)); }
// English names under the English interface.
void BM_SymbolSearchEnglishName(benchmark::State& state) { Run(state, 0, 1, Keystrokes("HOLDINGS", 1)); }
// Pinyin initials under the Traditional interface.
void BM_SymbolSearchInitials(benchmark::State& state) { Run(state, 0, 2, Keystrokes("ZGYH", 1)); }
// Traditional names typed in Big5, two bytes per character.
void BM_SymbolSearchTraditionalName(benchmark::State& state) {
  Run(state, 0, 2, Keystrokes("\xA4\xA4\xB0\xEA\xBB\xC8\xA6\xE6", 2));
}
// Simplified names on a GB system, typed in GB.
void BM_SymbolSearchSimplifiedName(benchmark::State& state) {
  Run(state, 2, 3, Keystrokes("\xD6\xD0\xB9\xFA\xD2\xF8\xD0\xD0", 2));
}

BENCHMARK(BM_SymbolSearchFirstKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SymbolSearchCode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SymbolSearchEnglishName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SymbolSearchInitials)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SymbolSearchTraditionalName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SymbolSearchSimplifiedName)->Unit(benchmark::kMicrosecond);

}  // namespace
