// A chart's load of 10,000 daily bars from the loopback quote server over
// real TCP, up to what the user sees: from the load's start through the
// blocks of the request plan, the replies decoded, the bars merged and the
// time axis built, to the first picture of the chart painted (off screen,
// into an image the size of a chart window).
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "bench_gui_main.h"
#include "bench_support.h"
#include "chart/chart_drawing.h"
#include "chart/chart_view.h"
#include "chart/chart_view_loader.h"
#include "chart/ui/chart_painter_dc.h"
#include "e2e_fixture.h"
#include "settings/app_settings.h"
#include "shell/view/view_client.h"

namespace {

constexpr int kBars = 10000;

// The chart window's data side, without the window.
class ChartClient : public CViewDataClient {
 public:
  explicit ChartClient(CCorvantiViewChart* model) : m_chart(model) {}
  void OnItemRecord(uint16_t a, uint16_t b, CSymbolRecord* r) override { m_chart->OnItemRecord(a, b, r); }
  void OnHistoryData(uint16_t a, uint16_t b, CPriceSeries* s) override { m_chart->OnHistoryData(a, b, s); }
  void OnCacheData(uint16_t a, uint16_t b, CPriceSeries* s) override { m_chart->OnCacheData(a, b, s); }

 private:
  CCorvantiViewChart* m_chart;
};

// The link tests' connection scaffolding, used outside a test.
class Loopback : public clienttest::EndToEndTest {
 public:
  void TestBody() override {}
  bool Open() {
    SetUp();
    // The server's clock late enough for 10,000 trading days of history.
    const unsigned port = StartServer({"--max-seconds", "600", "--tick-ms", "0", "--clock", "2040-06-29T16:30:00"});
    if (!port || !ConnectAndLogin(port)) return false;
    return PumpUntil([&] { return std::count(list->states.begin(), list->states.end(), kStateServerTime) >= 1; });
  }
  void Close() { TearDown(); }
  // Pumps the link until `done`, without the tests' 5 ms naps.
  bool PumpFast(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      Pump();
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
  }
};

void BM_ChartLoad(benchmark::State& state) {
  Loopback link;
  if (!link.Open()) {
    state.SkipWithError("no login at the loopback quote server");
    link.Close();
    return;
  }
  AppSettings().m_bUseCache = 0;
  int32_t bars = 0;
  QImage image(1200, 800, QImage::Format_RGB32);
  const CChartRect window{0, 0, image.width(), image.height()};
  {
    // The program's fonts are loaded long before a chart opens: not here.
    QPainter painter(&image);
    CChartPainterDC dc(painter);
    CCorvantiViewChart warm;
    warm.UpdateChartFont(dc);
  }
  for (auto _ : state) {
    CCorvantiViewChart chart;
    ChartClient client(&chart);
    chart.SetDataClient(&client);
    chart.SetBarPeriod(CBarPeriod(kPeriodDaily));
    chart.SetSeriesSymbol(0, "00005");
    // The new chart's panes: the bars over a volume pane.
    chart.AddPaneSeries(0, 0);
    chart.CreatePaneChart(0, kPaneLineBar);
    chart.AddPaneSeries(1, 0);
    chart.CreatePaneChart(1, kPaneVolumeBars);
    chart.Settings().itemCount = kBars;
    chart.Settings().rangeStart = CTimeKey(1999, 1, 1, 0, 0, 0);
    chart.Settings().rangeEnd = CTimeKey(2040, 6, 29, 16, 30, 0);
    chart.Loading().SetDirectRequest(0, true);  // every run from the server, not from the last run's master
    const auto begin = std::chrono::steady_clock::now();
    chart.RequestSeriesData(0);
    const bool done = link.PumpFast([&] { return chart.GetLoadQueue().empty(); });
    const auto loaded = std::chrono::steady_clock::now();
    const CPriceSeries* s = chart.GetSeries(0);
    if (!done || !s || chart.GetTimeAxis().size() != static_cast<size_t>(s->GetBarCount())) {
      state.SkipWithError("the load did not complete");
      break;
    }
    // The first paint, as the chart window makes it: the font measured,
    // then the whole picture with its scales.
    bool painted = false;
    {
      QPainter painter(&image);
      CChartPainterDC dc(painter);
      chart.UpdateChartFont(dc);
      painted = chart.Drawing().DrawChart(dc, window, 1);
    }
    const auto end = std::chrono::steady_clock::now();
    if (!painted || chart.GetLastVisibleBar() != s->GetBarCount() - 1) {
      state.SkipWithError("the first paint drew no bars");
      break;
    }
    const double seconds = std::chrono::duration<double>(end - begin).count();
    bars = s->GetBarCount();
    state.SetIterationTime(seconds);
    std::printf("chart_load: %d daily bars loaded and first painted in %.1f ms (load %.1f ms, paint %.1f ms)\n", bars,
                seconds * 1000.0, std::chrono::duration<double, std::milli>(loaded - begin).count(),
                std::chrono::duration<double, std::milli>(end - loaded).count());
    // The window's close: the model lets go of its data side first.
    chart.CloseLoading();
    chart.SetDataClient(nullptr);
    client.CloseData();
  }
  state.counters["bars"] = bars;
  state.SetItemsProcessed(state.iterations() * bars);
  link.Close();
}

}  // namespace

BENCHMARK(BM_ChartLoad)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunGuiBenchmarks(argc, argv); }
