// The Zig Zag over the close, in percent.
#include "studies/indicators/study_zz.h"
#include "study_bench.h"

namespace {

void ZZ(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) {
    auto study = std::make_unique<CStudyZZ>(nullptr, &s, 0, 5.0, 0);
    study->SetPriceField(3);
    return study;
  });
}
STUDY_BENCH(ZZ);

}  // namespace
