// A bar text file of 1,000,000 one-minute lines of two symbols, imported
// into a chart for one of them: read, split, parsed and added. Goal: under
// 1.5 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_view.h"
#include "history/series/price_series.h"

namespace {

// Times a chart's import of a large bar text file. The file is written once before the timing,
// each pass imports it into a new chart whose host answers the symbol question, and the last bar
// count is reported.
constexpr int kLines = 1000000;

std::string WriteFile() {
  // The process id keeps runs at the same time from sharing a file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("cv_prn_bench_" + std::to_string(::getpid()) + ".prn")).string();
  std::ofstream out(path, std::ios::binary);
  out << "<ticker>,<per>,<date>,<time>,<open>,<high>,<low>,<close>,<vol>\r\n";
  char line[128];
  for (int i = 0; i < kLines; ++i) {
    const int bar = i / 2;
    const int day = bar / 1440, minute = bar % 1440;
    // Months of 28 days keep every date valid, and 12 of them make a 336-day year: day 347 becomes
    // 01/12/11.
    const int month = 1 + (day / 28) % 12, dom = 1 + day % 28, year = 10 + day / 336;
    const double price = 100.0 + (i % 997) * 0.01;
    std::snprintf(line, sizeof line, "%s,I,%02d/%02d/%02d,%02d%02d00,%.2f,%.2f,%.2f,%.2f,%d\r\n",
                  i % 2 == 0 ? "AAA" : "BBB", month, dom, year, minute / 60, minute % 60, price, price + 0.5,
                  price - 0.5, price + 0.25, 1000 + i % 50);
    out << line;
  }
  // The stream closes on return, which flushes the file before the first import.
  return path;
}

// The user picks the file's first symbol.
class CFirstSymbolHost final : public CNullChartHost {
 public:
  std::string ChooseImportSymbol(const std::vector<std::string>& symbols) override { return symbols.front(); }
};

void BM_PrnImport(benchmark::State& state) {
  const std::string path = WriteFile();
  CFirstSymbolHost host;
  int32_t bars = 0;
  for (auto _ : state) {
    CCorvantiViewChart chart;
    chart.SetHost(&host);
    chart.ImportTextData(path);
    // A chart left without a series counts as 0 bars.
    bars = chart.GetSeries(0) ? chart.GetSeries(0)->GetBarCount() : 0;
    benchmark::DoNotOptimize(bars);
  }
  state.counters["bars"] = bars;
  state.SetItemsProcessed(state.iterations() * kLines);
  std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_PrnImport)->Unit(benchmark::kMillisecond);
