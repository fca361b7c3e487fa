#include "studies/indicators/study_factory.h"

#include <algorithm>
#include <iterator>

#include "chart/chart_view.h"
#include "studies/framework/study_commands.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_bias.h"
#include "studies/indicators/study_dpo.h"
#include "studies/indicators/study_mfi.h"
#include "studies/indicators/study_mi.h"
#include "studies/indicators/study_nvi.h"
#include "studies/indicators/study_proc.h"
#include "studies/indicators/study_pvt.h"
#include "studies/indicators/study_sd.h"
#include "studies/indicators/study_sma.h"
#include "studies/indicators/study_tp.h"
#include "studies/indicators/study_vhf.h"

namespace {

template <class T>
std::unique_ptr<CStudy> Empty() {
  return std::make_unique<T>();
}

// ---- moving averages ----

std::unique_ptr<CStudy> MakeSMA(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudySMA>(chart, series, 0, 9, 18, 27, 50, 100, kLineMaskAll);
}
// The moving-average page: periods 1-5 and the line mask, then the shift,
// the percentage and the price.
void ApplyMA(CStudy& study, const CNewStudyParamVars& v) {
  auto& ma = static_cast<CStudySMA&>(study);
  for (int i = 0; i < 5; ++i) ma.SetPeriod(i + 1, v.u16[static_cast<size_t>(i)]);
  ma.SetLineMask(v.u16[5]);
  ma.SetDisplacement(v.i32[0], v.f64[0]);
  ma.SetPriceField(v.i32[1]);
}

// One row per type code, in code order within each group.
const CStudyTypeInfo kTypes[] = {
    // ---- moving averages, MACD histogram, TRIX, CCI, price channel ----
    {501, &MakeSMA, &Empty<CStudySMA>, &ApplyMA},

    // ---- MACD, momentum, inverse, swing index, volume MACD and ratio ----

    // ---- directional movement, SAR, RSI, stochastics, %BB ----

    // ---- Bollinger Bands, Williams %R, V3GoI, AR/BR, PSY, price oscillator ----

    // ---- ATR, envelopes, Super Trend, intraday momentum, WAP, Donchian ----

    // ---- volume, turnover, open interest, OBV ----

    // ---- DPO, mass index, MFI, volume indexes, PVT, PROC, SD, VHF, TP, WC, BIAS ----
    {524, &CStudyDPO::MakeNew, &Empty<CStudyDPO>, &CStudyDPO::ApplyNew},
    {525, &CStudyMI::MakeNew, &Empty<CStudyMI>, &CStudyMI::ApplyNew},
    {526, &CStudyMFI::MakeNew, &Empty<CStudyMFI>, &CStudyMFI::ApplyNew},
    {527, &CStudyNVI::MakeNegative, &CStudyNVI::EmptyNegative, &CStudyNVI::ApplyNew},
    {528, &CStudyNVI::MakePositive, &CStudyNVI::EmptyPositive, &CStudyNVI::ApplyNew},
    {529, &CStudyPVT::MakeNew, &Empty<CStudyPVT>, &CStudyPVT::ApplyNew},
    {530, &CStudyPROC::MakePriceROC, &CStudyPROC::EmptyPriceROC, &CStudyPROC::ApplyNew},
    {531, &CStudySD::MakeNew, &Empty<CStudySD>, &CStudySD::ApplyNew},
    {532, &CStudyVHF::MakeNew, &Empty<CStudyVHF>, &CStudyVHF::ApplyNew},
    {533, &CStudyTP::MakeNew, &Empty<CStudyTP>, nullptr},
    {534, &CStudyWC::MakeNew, &Empty<CStudyWC>, nullptr},
    {535, &CStudyBIAS::MakeNew, &Empty<CStudyBIAS>, &CStudyBIAS::ApplyNew},
    {553, &CStudyPROC::MakePCNT, &CStudyPROC::EmptyPCNT, &CStudyPROC::ApplyNew},

    // ---- end of table ----
};

}  // namespace

const CStudyTypeInfo* FindStudyType(int type) {
  const auto it = std::find_if(std::begin(kTypes), std::end(kTypes), [type](const auto& t) { return t.type == type; });
  return it == std::end(kTypes) ? nullptr : &*it;
}

std::unique_ptr<CStudy> MakeStudy(int type, int kind, CChart* chart, CPriceSeries* series, bool quiet) {
  const CStudyTypeInfo* info = FindStudyType(type);
  if (!info || !info->make) return nullptr;
  std::unique_ptr<CStudy> study = info->make(chart, series, kind);
  if (study && quiet) {
    study->SetPopupNotice(false);
    study->SetSoundAlarm(false);
  }
  return study;
}

std::unique_ptr<CStudy> MakeEmptyStudy(int type) {
  const CStudyTypeInfo* info = FindStudyType(type);
  return info && info->makeEmpty ? info->makeEmpty() : nullptr;
}

void ApplyNewStudyParams(CStudy& study, const CStudyParamData& params) {
  const CStudyTypeInfo* info = FindStudyType(study.GetType());
  const CNewStudyParamVars* vars = GetNewStudyParamVars(params);
  if (info && info->apply && vars) info->apply(study, *vars);
}

void InstallStudyFactory() {
  CCorvantiViewChart::DefaultStudyMaker() = [](int type, int kind, CChart* chart, CPriceSeries* series,
                                               bool quiet) -> std::unique_ptr<CChartStudy> {
    return MakeStudy(type, kind, chart, series, quiet);
  };
  GetStudyCommandHooks().applyParams = &ApplyNewStudyParams;
}
