// Each formula beside the native study that computes the same thing, over
// the same 1,000,000 bars (and 20,000), in one run: every iteration times
// the formula and then the native study, and the counter `ratio` is the
// formula's time over the native's (goal: at most 2). `same` is 1 when the
// formula's first line and the native's first line agree over the last
// 1,000 bars (within 1e-9 of the value); 0 where the two compute apart (the
// KDJ's smoothed %K against the slow stochastics' ratio of sums, QSDD
// against the stochastics that resemble its parts: no native study
// computes it). The per-bar road (the compiled trees run bar by bar, as
// before the column run took these formulas, and the live steps still run)
// is timed beside the native MACD as `PerBarRoad` (goal: at most 20), with
// `same` as above for its DIF line.
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formula_bench.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_ema.h"
#include "studies/indicators/study_macd.h"
#include "studies/indicators/study_obv.h"
#include "studies/indicators/study_rsi.h"
#include "studies/indicators/study_sma.h"
#include "studies/indicators/study_sto.h"
#include "studies/study_bench.h"

namespace {

using Clock = std::chrono::steady_clock;
using MakeNative = std::function<std::vector<std::unique_ptr<CStudy>>(CPriceSeries&)>;

template <class T, class... Args>
MakeNative One(Args... args) {
  return [=](CPriceSeries& s) {
    std::vector<std::unique_ptr<CStudy>> v;
    v.push_back(std::make_unique<T>(nullptr, &s, 0, args...));
    return v;
  };
}

struct Pair {
  const char* name;
  std::string formula;
  std::map<std::string, std::string> inputs;
  const char* line;  // the formula's line compared with the native's first
  MakeNative native;
};

std::string Sample(int n) { return MakeSampleTechniques()[static_cast<size_t>(n)]->m_strFormula; }

const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs = {
      {"MA", "X:MA(CLOSE,20);", {}, "X", One<CStudySMA>(20, 0, 0, 0, 0, kLineMaskGroup)},
      {"EMA", "X:EMA(CLOSE,20);", {}, "X", One<CStudyEMA>(20, 0, 0, 0, 0, kLineMaskGroup)},
      {"MACD",
       "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;",
       {},
       "DIF",
       One<CStudyMACD>(12, 26, 9)},
      {"RSI",
       "LC:=REF(CLOSE,1);RSI:SMA(MAX(CLOSE-LC,0),14,1)/SMA(ABS(CLOSE-LC),14,1)*100;",
       {},
       "RSI",
       One<CStudyRSI>(14, 6, 3)},
      {"KDJ", Sample(1), {{"N", "9"}, {"M1", "3"}, {"M2", "3"}}, "K", One<CStudySTO>(9, 3, 3, 0)},
      {"BOLL",
       "BOLL:MA(CLOSE,20);UB:BOLL+2*STD(CLOSE,20);LB:BOLL-2*STD(CLOSE,20);",
       {},
       "BOLL",
       One<CStudyBOLL>(20, CStudyBOLL::kSimple, 2.0, 0, 3)},
      {"CV1_MA", Sample(0), {{"N", "10"}}, "MYMA", One<CStudySMA>(10, 0, 0, 0, 0, kLineMaskGroup)},
      {"CV2_KDJ", Sample(1), {{"N", "9"}, {"M1", "3"}, {"M2", "3"}}, "K", One<CStudySTO>(9, 3, 3, 0)},
      {"CV3_OBV",
       Sample(2),
       {},
       "OBV",
       [](CPriceSeries& s) {
         s.SetSymbolFlags(1, 1, 1);
         std::vector<std::unique_ptr<CStudy>> v;
         v.push_back(std::make_unique<CStudyOBV>(nullptr, &s, 0));
         return v;
       }},
      {"CV4_RSI",
       Sample(3),
       {{"N1", "6"}, {"N2", "12"}, {"N3", "24"}},
       "RSI1",
       [](CPriceSeries& s) {
         std::vector<std::unique_ptr<CStudy>> v;
         for (uint16_t n : {6, 12, 24}) v.push_back(std::make_unique<CStudyRSI>(nullptr, &s, 0, n, 6, 3));
         return v;
       }},
      {"CV5_BOLL", Sample(4), {{"N", "20"}}, "BOLL", One<CStudyBOLL>(20, CStudyBOLL::kSimple, 2.0, 0, 3)},
      {"CV6_QSDD",
       Sample(5),
       {},
       "",
       [](CPriceSeries& s) {
         std::vector<std::unique_ptr<CStudy>> v;
         v.push_back(std::make_unique<CStudyFSTO>(nullptr, &s, 0, 34, 19, 4, 0));
         v.push_back(std::make_unique<CStudyFSTO>(nullptr, &s, 0, 14, 1, 4, 0));
         return v;
       }},
  };
  return pairs;
}

// 1 when the formula's line and the native's first line agree over the
// last 1,000 bars.
double Agree(const CTechResult& result, const char* line, const CStudy& native, size_t bars) {
  const CTechOutput* out = result.FindOutput(line);
  const CStudyValueArray& values = native.GetValues(0);
  if (!out || out->Size() != bars || values.empty() || values.size() < 1000) return 0.0;
  const double* v = values.ValueData();
  for (size_t k = 0; k < 1000; ++k) {
    const double a = out->Value(bars - 1 - k), b = v[values.size() - 1 - k];
    if (out->NoValue(bars - 1 - k) || !(std::fabs(a - b) <= 1e-9 * std::fmax(1.0, std::fabs(b)))) return 0.0;
  }
  return 1.0;
}

// Times `formula` and then the native studies in every iteration; the
// formula's time is the iteration's.
template <class F>
void SideBySide(benchmark::State& state, F&& formula, std::vector<std::unique_ptr<CStudy>>& native) {
  double formulaSeconds = 0.0, nativeSeconds = 0.0;
  for (auto _ : state) {
    const auto a = Clock::now();
    formula();
    const auto b = Clock::now();
    for (auto& study : native) study->SetStudyData();
    const auto c = Clock::now();
    const double f = std::chrono::duration<double>(b - a).count();
    formulaSeconds += f;
    nativeSeconds += std::chrono::duration<double>(c - b).count();
    state.SetIterationTime(f);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["ratio"] = nativeSeconds > 0 ? formulaSeconds / nativeSeconds : 0.0;
  state.counters["native_ms"] = nativeSeconds * 1e3 / static_cast<double>(state.iterations());
}

void Formula(benchmark::State& state, size_t pair) {
  const Pair& p = Pairs()[pair];
  CPriceSeries& series = study_bench::Series(state.range(0));
  CTechnique technique(p.name, p.formula, "", "");
  CTechManager manager(&technique, &formula_bench::Library());
  manager.SetInputs(p.inputs);
  std::vector<std::unique_ptr<CStudy>> native = p.native(series);
  SideBySide(
      state, [&] { benchmark::DoNotOptimize(manager.ComputeData(series)); }, native);
  if (!manager.IsSuccess()) state.SkipWithError("the formula failed");
  state.counters["same"] =
      *p.line ? Agree(*manager.GetResult(), p.line, *native.front(), static_cast<size_t>(state.range(0))) : 0.0;
}

// The MACD formula through the compiled trees bar by bar.
void PerBarRoad(benchmark::State& state) {
  const Pair& p = Pairs()[2];
  CPriceSeries& series = study_bench::Series(state.range(0));
  std::vector<std::unique_ptr<CTechBar>> owned;
  std::vector<CTechBar*> bars;
  for (int32_t k = 0; k < series.GetBarCount(); ++k) {
    owned.push_back(std::make_unique<CTechBar>());
    CTechManager::CopyBar(*series.PeekBar(k), *owned.back());
    owned.back()->index = k;
    if (k) {
      owned.back()->prev = bars.back();
      bars.back()->next = owned.back().get();
    }
    bars.push_back(owned.back().get());
  }
  CTechFormula formula(&formula_bench::Library());
  CTechResult result;
  std::vector<std::unique_ptr<CStudy>> native = p.native(series);
  bool ok = true;
  SideBySide(
      state,
      [&] {
        result.Reset(nullptr);
        ok = formula.Compute(&bars, p.formula, nullptr, &result, false) && ok;
      },
      native);
  if (!ok) state.SkipWithError("the formula failed");
  state.counters["same"] = Agree(result, p.line, *native.front(), static_cast<size_t>(state.range(0)));
}

void Register() {
  for (size_t k = 0; k < Pairs().size(); ++k)
    benchmark::RegisterBenchmark((std::string("Formula/") + Pairs()[k].name).c_str(),
                                 [k](benchmark::State& s) { Formula(s, k); })
        ->Arg(study_bench::kChartBars)
        ->Arg(study_bench::kLongBars)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PerBarRoad/MACD", PerBarRoad)
      ->Arg(study_bench::kChartBars)
      ->Arg(study_bench::kLongBars)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
