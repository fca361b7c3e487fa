// The chart page's block of a workspace: saving, then loading, a chart of
// three series of 100,000 one-minute bars with 20 studies, 200 Gann and
// Raff tools and 200 comments. Goals: save under 100 ms, load under 200 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "chart/chart_view.h"
#include "chart/chart_view_tools.h"
#include "chart_bench_bars.h"
#include "charttools/chart_tool_maker.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "studies/indicators/study_factory.h"

namespace {

constexpr int kBars = 100000;
constexpr int kSeries = 3;

std::unique_ptr<CCorvantiViewChart> NewView() {
  auto chart = std::make_unique<CCorvantiViewChart>();
  chart->SetStudyMaker(&IndicatorStudyMaker());
  chart->SetToolMaker(&DrawingToolMaker());
  return chart;
}

std::unique_ptr<CCorvantiViewChart> MakeChart() {
  InstallStudyFactory();
  auto chart = NewView();
  chart->SetBarPeriod(CBarPeriod(kPeriod1Minute));
  const char* symbols[kSeries] = {"AAA", "BBB", "CCC"};
  for (int n = 0; n < kSeries; ++n) {
    chart->SetSeriesSymbol(n, symbols[n]);
    chart->SetSeries(n, MakeMinuteBars(kBars, n));
    chart->AddPaneSeries(0, n);
  }
  chart->AddSeriesToTimeAxis(0);
  chart->SetPaneKind(0, kPaneCandle);
  chart->SetPaneKind(1, kPaneVolumeBars);
  chart->RebuildPanes();
  const int types[] = {501, 502, 503, 504, 505, 507, 508, 510, 512, 513};
  for (int i = 0; i < 20; ++i) {
    const int pane = i % 2;
    auto study = MakeStudy(types[i % 10], 0, chart->GetPaneChart(pane), chart->GetSeries(0));
    if (study) chart->GetPaneStudies(pane).push_back(std::move(study));
  }
  for (int i = 0; i < 200; ++i) {
    auto tool = DrawingToolMaker().Make(*chart, kToolFamilyCVLines, i % 4 + 1, 0);
    chart->GetDrawingTools().cvLines[0].push_back(std::move(tool));
  }
  for (int i = 0; i < 200; ++i) {
    CChartComment comment;
    comment.bar = i * 100;
    comment.value = 100 + i % 7;
    comment.text = "comment " + std::to_string(i);
    comment.time = chart->GetBarTime(comment.bar);
    chart->GetComments().push_back(comment);
  }
  return chart;
}

std::string Save(CCorvantiViewChart& chart) {
  CArchive ar;
  chart.Serialize(ar);
  return ar.TakeBuffer();
}

void BM_ChartFileSave(benchmark::State& state) {
  auto chart = MakeChart();
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string file = Save(*chart);
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * kSeries * kBars);
}

// The saved chart as a file on disk: a load reads it back as the program
// does, whole into memory, then into a fresh view.
class SavedChartFile {
 public:
  SavedChartFile()
      : m_path(std::filesystem::temp_directory_path() / ("cv_chart_bench_" + std::to_string(::getpid()) + ".cvc")) {
    AtomicWriteFile(m_path, Save(*MakeChart()));
  }
  ~SavedChartFile() {
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
  }
  std::unique_ptr<CCorvantiViewChart> Load() const {
    auto chart = NewView();
    std::optional<std::string> bytes = ReadFileBounded(m_path, size_t{1} << 30);
    if (!bytes) return chart;
    CArchive ar(std::move(*bytes));
    chart->Serialize(ar);
    return chart;
  }

 private:
  std::filesystem::path m_path;
};

void BM_ChartFileLoad(benchmark::State& state) {
  const SavedChartFile file;
  for (auto _ : state) {
    auto chart = file.Load();
    if (chart->GetSeries(0) == nullptr) state.SkipWithError("the chart did not load");
    benchmark::DoNotOptimize(chart->GetSeries(0));
    state.PauseTiming();
    chart.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSeries * kBars);
}

// The load as a user waits for it: the studies the load leaves to the
// first paint are computed too.
void BM_ChartFileLoadWithStudies(benchmark::State& state) {
  const SavedChartFile file;
  for (auto _ : state) {
    auto chart = file.Load();
    chart->RecalcAllStudies(true);
    benchmark::DoNotOptimize(chart->GetSeries(0));
    state.PauseTiming();
    chart.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSeries * kBars);
}

}  // namespace

BENCHMARK(BM_ChartFileSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartFileLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartFileLoadWithStudies)->Unit(benchmark::kMillisecond);
