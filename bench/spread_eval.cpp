// One live evaluation of "(A-B)*2+'C'": a new live bar of leg 0, then the
// spread of the three live legs, as each live update of a spread chart
// costs. Goal: under 5 µs.
#include <benchmark/benchmark.h>

#include "charttools/spread_formula.h"
#include "charttools/spread_test_util.h"

namespace {

void BM_SpreadEvaluateLive(benchmark::State& state) {
  CSpreadFormula formula;
  formula.SetFormula("(A-B)*2+'C'");
  for (int leg = 0; leg < 3; ++leg) {
    formula.SetLegBar(leg, spreadtest::LegBar(leg, 0));
    formula.SetLiveLegBar(leg, spreadtest::LegBar(leg, 1));
  }
  int i = 0;
  for (auto _ : state) {
    formula.SetLiveLegBar(0, spreadtest::LegBar(0, ++i & 1023));
    const CPriceBar* result = formula.EvaluateLive();
    if (!result) state.SkipWithError("no result");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpreadEvaluateLive)->Unit(benchmark::kMicrosecond);

}  // namespace
