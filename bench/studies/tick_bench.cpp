// One live tick on a chart of 10,000 bars with ten studies: the newest bar
// changes in place and every study follows it. And the memory a series of
// 1,000,000 bars takes, in bytes per bar.
#include <malloc.h>

#include <vector>

#include "studies/indicators/study_atr.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_cci.h"
#include "studies/indicators/study_ema.h"
#include "studies/indicators/study_kc.h"
#include "studies/indicators/study_macd.h"
#include "studies/indicators/study_rsi.h"
#include "studies/indicators/study_sma.h"
#include "studies/indicators/study_sto.h"
#include "studies/indicators/study_wma.h"
#include "study_bench.h"

namespace {

// Measures two costs of a chart: the time ten studies need to follow a change of the newest bar,
// and the heap growth behind a series of a million bars. TickTenStudies computes its studies in
// full before the timed loop, so the loop holds just the close change and the UpdateLastBar calls.
// SeriesBytesPerBar compares readings of HeapInUse and reports them as counters, so its loop time
// carries no result.
constexpr int64_t kTickBars = 10000;

void TickTenStudies(benchmark::State& state) {
  CPriceSeries& series = study_bench::Series(kTickBars);
  CPriceSeries* s = &series;
  std::vector<std::unique_ptr<CStudy>> studies;
  studies.push_back(std::make_unique<CStudySMA>(nullptr, s, 0, 20, 0, 0, 0, 0, kLineMaskGroup));
  studies.push_back(std::make_unique<CStudyEMA>(nullptr, s, 0, 20, 0, 0, 0, 0, kLineMaskGroup));
  studies.push_back(std::make_unique<CStudyWMA>(nullptr, s, 0, 20, 0, 0, 0, 0, kLineMaskGroup));
  studies.push_back(std::make_unique<CStudyRSI>(nullptr, s, 0, 14, 6, 3));
  studies.push_back(std::make_unique<CStudyMACD>(nullptr, s, 0, 12, 26, 9));
  studies.push_back(std::make_unique<CStudyBOLL>(nullptr, s, 0, 20, CStudyBOLL::kSimple, 2.0, 0, 3));
  studies.push_back(std::make_unique<CStudyATR>(nullptr, s, 0, 14));
  studies.push_back(std::make_unique<CStudyCCI>(nullptr, s, 0, 14));
  studies.push_back(std::make_unique<CStudySTO>(nullptr, s, 0, 14, 3, 3, 0));
  studies.push_back(std::make_unique<CStudyKC>(nullptr, s, 0, 10, 2, 5, 1.0, 10, 0));
  for (auto& study : studies) study->SetStudyData();
  // Index 9,999 of 10,000 bars. The reference is used through the whole loop, which adds no bars
  // to the series.
  CPriceBar& newest = *series.PeekBar(series.GetBarCount() - 1);
  const double close = newest.GetClose();
  int64_t ticks = 0;
  for (auto _ : state) {
    // The offset is taken from the saved close and does not add up: tick 0 adds 0.00, tick 15 adds
    // 0.15 and tick 16 is back at 0.00.
    newest.SetClose(close + static_cast<double>(ticks % 16) * 0.01);
    for (auto& study : studies) study->UpdateLastBar();
    ++ticks;
  }
  // The series is static and a later run of this function gets the same one, so the original close
  // is put back.
  newest.SetClose(close);
  for (auto& study : studies) benchmark::DoNotOptimize(study->GetValues(0).back().value);
  state.SetItemsProcessed(ticks);
}
BENCHMARK(TickTenStudies);

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  // Blocks that malloc maps on their own are counted in hblkhd and not in uordblks, so a large
  // array would be missed without the sum.
  return info.uordblks + info.hblkhd;
}

// Bytes per bar of a fresh series of 1,000,000 bars.
void SeriesBytesPerBar(benchmark::State& state) {
  const size_t before = HeapInUse();
  std::unique_ptr<CPriceSeries> series = std::make_unique<CPriceSeries>();
  {
    CPriceSeries& model = study_bench::Series(study_bench::kLongBars);
    for (int32_t i = 0; i < model.GetBarCount(); ++i) series->AddBar(std::make_unique<CPriceBar>(*model.PeekBar(i)));
  }
  const size_t bars = HeapInUse() - before;
  // The columns the main studies read: high, low and close.
  for (PriceColumn column : {kColumnHigh, kColumnLow, kColumnClose}) series->GetColumn(column);
  // Counted from the same starting point as bars, so with_columns includes the bars themselves.
  const size_t withColumns = HeapInUse() - before;
  for (auto _ : state) benchmark::DoNotOptimize(series->GetBarCount());
  const double count = static_cast<double>(series->GetBarCount());
  state.counters["bytes_per_bar"] = static_cast<double>(bars) / count;
  state.counters["with_columns"] = static_cast<double>(withColumns) / count;
  state.counters["column_bytes_per_bar"] = static_cast<double>(series->GetColumnBytes()) / count;
}
// The setup sits outside the loop, so without the fixed count the library would rebuild the
// million bars for each larger iteration count it tries.
BENCHMARK(SeriesBytesPerBar)->Iterations(1);

}  // namespace
