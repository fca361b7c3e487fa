#include "studies/indicators/study_factory.h"

#include <algorithm>
#include <iterator>

#include "chart/chart_view.h"
#include "studies/framework/study_commands.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_bolb.h"
#include "studies/indicators/study_dmi.h"
#include "studies/indicators/study_par.h"
#include "studies/indicators/study_rsi.h"
#include "studies/indicators/study_sma.h"
#include "studies/indicators/study_sto.h"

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

// ---- directional movement, SAR, RSI, stochastics, %BB ----

std::unique_ptr<CStudy> MakeRSI(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyRSI>(chart, series, 0, 9, 6, CStudyRSI::kSignalSMA);
}
// The RSI page: the period, the signal period and the signal method.
void ApplyRSI(CStudy& study, const CNewStudyParamVars& v) {
  auto& rsi = static_cast<CStudyRSI&>(study);
  rsi.SetPeriod(1, v.u16[0]);
  rsi.SetPeriod(2, v.u16[1]);
  rsi.SetParamWord(1, v.i32[0]);
}

template <class T>
std::unique_ptr<CStudy> MakeStochastic(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<T>(chart, series, 0, 9, 3, 3, 0);
}
// The stochastic page: %K period, slowing, %D period and the method.
void ApplyStochastic(CStudy& study, const CNewStudyParamVars& v) {
  auto& sto = static_cast<CStudyStochastic&>(study);
  sto.SetPeriods(v.u16[0], v.u16[1], v.u16[2]);
  sto.SetParamWord(1, v.i32[0]);
}

std::unique_ptr<CStudy> MakeDMI(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyDMI>(chart, series, 0, 14, 14);
}
// The two-period page: the ADX period, then the DI period.
void ApplyDMI(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyDMI&>(study).SetPeriods(v.u16[0], v.u16[1]);
}

std::unique_ptr<CStudy> MakePAR(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyPAR>(chart, series, 0, 14, 0.02, 0.2);
}
// The SAR page: the period, the maximum, the step.
void ApplyPAR(CStudy& study, const CNewStudyParamVars& v) {
  auto& par = static_cast<CStudyPAR&>(study);
  par.SetPeriod(1, v.u16[0]);
  par.SetFactors(v.f64[1], v.f64[0]);
}

std::unique_ptr<CStudy> MakeBOLB(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyBOLB>(chart, series, 0, 21, 2.0);
}
// The %BB page: the period and the deviation factor.
void ApplyBOLB(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyBOLB&>(study).SetParameters(v.u16[0], v.f64[0]);
}

// One row per type code, in code order within each group.
const CStudyTypeInfo kTypes[] = {
    // ---- moving averages, MACD histogram, TRIX, CCI, price channel ----
    {501, &MakeSMA, &Empty<CStudySMA>, &ApplyMA},

    // ---- MACD, momentum, inverse, swing index, volume MACD and ratio ----

    // ---- directional movement, SAR, RSI, stochastics, %BB ----
    {504, &MakeRSI, &Empty<CStudyRSI>, &ApplyRSI},
    {505, &MakeStochastic<CStudySTO>, &Empty<CStudySTO>, &ApplyStochastic},
    {506, &MakeStochastic<CStudyFSTO>, &Empty<CStudyFSTO>, &ApplyStochastic},
    {510, &MakeDMI, &Empty<CStudyDMI>, &ApplyDMI},
    {511, &MakePAR, &Empty<CStudyPAR>, &ApplyPAR},
    {556, &MakeStochastic<CStudySTO2>, &Empty<CStudySTO2>, &ApplyStochastic},
    {568, &MakeBOLB, &Empty<CStudyBOLB>, &ApplyBOLB},

    // ---- Bollinger Bands, Williams %R, V3GoI, AR/BR, PSY, price oscillator ----

    // ---- ATR, envelopes, Super Trend, intraday momentum, WAP, Donchian ----

    // ---- volume, turnover, open interest, OBV ----

    // ---- DPO, mass index, MFI, volume indexes, PVT, PROC, SD, VHF, TP, WC, BIAS ----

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
