// DPO, Mass Index, MFI, the volume indexes, PVT, PROC, PCNT, SD, VHF, TP,
// WC and BIAS, each with its built-in parameters.
#include "studies/indicators/study_bias.h"
#include "studies/indicators/study_dpo.h"
#include "studies/indicators/study_mfi.h"
#include "studies/indicators/study_mi.h"
#include "studies/indicators/study_nvi.h"
#include "studies/indicators/study_proc.h"
#include "studies/indicators/study_pvt.h"
#include "studies/indicators/study_sd.h"
#include "studies/indicators/study_tp.h"
#include "studies/indicators/study_vhf.h"
#include "study_bench.h"

namespace {

// Runs studies of price, volume and both, each through a factory that RunStudy calls with the
// series. Several rows share a class and differ only in the constants they pass, so they measure
// different paths through the same code. Studies without a period, such as PVT, are built from the
// series alone.
void DPO(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyDPO>(nullptr, &s, 0, 20); });
}
STUDY_BENCH(DPO);

void MassIndex(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyMI>(nullptr, &s, 0, 14); });
}
STUDY_BENCH(MassIndex);

void MFI(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyMFI>(nullptr, &s, 0, 14); });
}
STUDY_BENCH(MFI);

void NVI(benchmark::State& state) {
  // NVI and PVI are one class, and the last constructor argument picks the index. The two rows
  // should stay alike in everything else.
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyNVI>(nullptr, &s, 0, CStudyNVI::kNegative); });
}
STUDY_BENCH(NVI);

void PVI(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyNVI>(nullptr, &s, 0, CStudyNVI::kPositive); });
}
STUDY_BENCH(PVI);

void PVT(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyPVT>(nullptr, &s, 0); });
}
STUDY_BENCH(PVT);

// Price ROC with its average line: two lines.
void PriceROC(benchmark::State& state) {
  study_bench::RunStudy(
      state,
      [](CPriceSeries& s) {
        // The exponential average runs over 6 points and the final 1 goes with its line, which is
        // why this row counts two lines. PCNT below builds the same class with kNoSmoothing and a
        // final 0 and passes no count.
        return std::make_unique<CStudyPROC>(nullptr, &s, 0, 12, CStudyPROC::kPercent, CStudyPROC::kPriceROC,
                                            CStudyPROC::kExponential, 6, 1);
      },
      2);
}
STUDY_BENCH(PriceROC);

void PCNT(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) {
    // The 6 is passed here as well, although kNoSmoothing is chosen, because the constructor takes
    // its arguments by position.
    return std::make_unique<CStudyPROC>(nullptr, &s, 0, 12, CStudyPROC::kPercent, CStudyPROC::kPCNT,
                                        CStudyPROC::kNoSmoothing, 6, 0);
  });
}
STUDY_BENCH(PCNT);

void StandardDeviation(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudySD>(nullptr, &s, 0, 20, 1); });
}
STUDY_BENCH(StandardDeviation);

void VHF(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyVHF>(nullptr, &s, 0, 28); });
}
STUDY_BENCH(VHF);

void TypicalPrice(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyTP>(nullptr, &s, 0); });
}
STUDY_BENCH(TypicalPrice);

void WeightedClose(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyWC>(nullptr, &s, 0); });
}
STUDY_BENCH(WeightedClose);

void BIAS(benchmark::State& state) {
  // The second period is 0 here and 12 in BIAS612. Neither row passes a line count, so both are
  // counted alike whatever the second period is.
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyBIAS>(nullptr, &s, 0, 10, 0); });
}
STUDY_BENCH(BIAS);

void BIAS612(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyBIAS>(nullptr, &s, 0, 6, 12); });
}
STUDY_BENCH(BIAS612);

}  // namespace
