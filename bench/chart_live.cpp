// The cost of one live update on a chart view holding 10,000 five-minute
// bars with two studies on its main series: an in-place update of the
// newest bar (the builder's new state, then the no-value bar), and a new
// bar that extends the series, the time axis, the position map and the
// studies. The repaints are left to the timers and are not measured.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "chart/chart_view.h"
#include "history/series/price_series.h"

namespace {

constexpr int kBars = 10000;
constexpr int kNewBarsPerLoad = 2000;

// A moving average that extends itself bar by bar, as the live road asks.
class RollingAverage : public CChartStudy {
 public:
  explicit RollingAverage(int period) : CChartStudy(nullptr, nullptr, 0), m_period(period) {}
  void SetStudyData() override {
    m_values.clear();
    m_sum = 0;
    for (int32_t i = 0; i < m_pSeries->GetBarCount(); ++i) Take(m_pSeries->PeekBar(i)->GetClose());
  }
  void AddBar(const CPriceBar& bar, int32_t) override { Take(bar.GetClose()); }
  double Last() const { return m_values.empty() ? 0 : m_values.back(); }

 private:
  void Take(double close) {
    m_closes.push_back(close);
    m_sum += close;
    if (static_cast<int>(m_closes.size()) > m_period) m_sum -= m_closes[m_closes.size() - 1 - m_period];
    m_values.push_back(m_sum / std::min<double>(m_period, static_cast<double>(m_closes.size())));
  }
  int m_period;
  double m_sum = 0;
  std::vector<double> m_closes;
  std::vector<double> m_values;
};

CTimeKey BarKey(int i) {
  CTimeKey key(2020, 1, 2, 9, 30, 0);
  key.AddSeconds(static_cast<int64_t>(i) * 300);
  return key;
}

struct LiveView {
  CCorvantiViewChart view;
  std::vector<RollingAverage*> studies;
  int next = kBars;

  LiveView() {
    view.SetBarPeriod(CBarPeriod(kPeriod5Minutes));
    auto series = std::make_unique<CPriceSeries>();
    series->SetPeriod(CBarPeriod(kPeriod5Minutes));
    for (int i = 0; i < kBars; ++i) {
      const double close = 100 + (i % 37) * 0.1;
      series->AddBar(
          std::make_unique<CPriceBar>(BarKey(i), close, close, close + 1, close - 1, 1000.0 * (i + 1), 0, 1000, 0, 0));
    }
    CPriceSeries* s = series.get();
    view.SetSeries(0, std::move(series));
    for (int period : {10, 50}) {
      auto study = std::make_unique<RollingAverage>(period);
      study->SetSeries(s);
      study->SetStudyData();
      studies.push_back(study.get());
      view.GetPaneStudies(0).push_back(std::move(study));
    }
    view.RebuildTimeAxis();
    view.SetVisibleRange(kBars - 200, kBars - 1);
  }
  CPriceBar& Newest() { return *view.GetSeries(0)->PeekBar(view.GetSeries(0)->GetBarCount() - 1); }
};

void BM_LiveInPlaceUpdate(benchmark::State& state) {
  LiveView live;
  CPriceBar marker;
  marker.SetOpen(kLiveNoValueMark);
  int64_t updates = 0;
  for (auto _ : state) {
    CPriceBar next = live.Newest();
    next.SetClose(100 + (updates % 50) * 0.05);
    next.SetCumVolume(next.GetCumVolume() + 100);
    live.view.OnCacheDone(0, 0, &next);
    live.view.OnHistoryBars(0, 0, &marker, nullptr, nullptr);
    ++updates;
  }
  state.SetItemsProcessed(updates);
  state.counters["bars"] = live.view.GetSeries(0)->GetBarCount();
}
BENCHMARK(BM_LiveInPlaceUpdate);

void BM_LiveNewBar(benchmark::State& state) {
  auto live = std::make_unique<LiveView>();
  int64_t updates = 0;
  for (auto _ : state) {
    if (live->next == kBars + kNewBarsPerLoad) {
      // Back to 10,000 bars, outside the measurement.
      state.PauseTiming();
      live = std::make_unique<LiveView>();
      state.ResumeTiming();
    }
    const double close = 100 + (live->next % 41) * 0.1;
    CPriceBar bar(BarKey(live->next++), close, close, close + 1, close - 1, 1000, 0, 0);
    live->view.OnHistoryBars(0, 0, &bar, nullptr, nullptr);
    ++updates;
  }
  state.SetItemsProcessed(updates);
  state.counters["axis"] = static_cast<double>(live->view.GetTimeAxis().size());
  benchmark::DoNotOptimize(live->studies.front()->Last());
}
BENCHMARK(BM_LiveNewBar);

}  // namespace
