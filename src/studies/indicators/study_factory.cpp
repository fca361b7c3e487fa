#include "studies/indicators/study_factory.h"

#include <algorithm>
#include <iterator>

#include "chart/chart_view.h"
#include "studies/framework/study_commands.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_atr.h"
#include "studies/indicators/study_don.h"
#include "studies/indicators/study_env.h"
#include "studies/indicators/study_imi.h"
#include "studies/indicators/study_sma.h"
#include "studies/indicators/study_st.h"
#include "studies/indicators/study_wap.h"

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

// ---- ATR, envelopes, Super Trend, intraday momentum, WAP, Donchian ----

std::unique_ptr<CStudy> MakeATR(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyATR>(chart, series, 0, 14);
}
std::unique_ptr<CStudy> MakeWAP(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyWAP>(chart, series, 0, CStudyWAP::kDefaultPrice, CStudyWAP::kDefaultPeriod, 0);
}
std::unique_ptr<CStudy> MakeDON(CChart* chart, CPriceSeries* series, int) {
  auto study = std::make_unique<CStudyDON>(chart, series, 0, CStudyDON::kDefaultPeriod);
  study->SetPriceField(CStudyDON::kDefaultPrice);
  return study;
}
std::unique_ptr<CStudy> MakeIMI(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyIMI>(chart, series, 0, CStudyIMI::kDefaultPeriod);
}
std::unique_ptr<CStudy> MakeENV(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyENV>(chart, series, 0, 25, 3.0, CStudyENV::kSimple, 3);
}
std::unique_ptr<CStudy> MakeATR4(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyATR4>(chart, series, 0, 14);
}
std::unique_ptr<CStudy> MakeST(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyST>(chart, series, 0, 10, 3);
}
// The generic page: the period, then Super Trend's multiplier.
void ApplyPeriod(CStudy& study, const CNewStudyParamVars& v) { static_cast<CStudySMA&>(study).SetPeriod(1, v.u16[0]); }
void ApplyST(CStudy& study, const CNewStudyParamVars& v) {
  auto& st = static_cast<CStudyST&>(study);
  st.SetPeriod(1, v.u16[0]);
  st.SetPeriod(2, v.u16[1]);
}
// The WAP page: price, period and the moving flag.
void ApplyWAP(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyWAP&>(study).SetParameters(v.i16[0], v.i16[1], v.i16[2]);
}
// The period-and-price page: the period, then the price field.
void ApplyDON(CStudy& study, const CNewStudyParamVars& v) {
  auto& don = static_cast<CStudyDON&>(study);
  don.SetPeriod(v.u16[0]);
  don.SetPriceField(v.i32[0]);
}
void ApplyIMI(CStudy& study, const CNewStudyParamVars& v) { static_cast<CStudyIMI&>(study).SetPeriod(v.u16[0]); }
// The band page: period, percentage, an unused shift, method and price.
void ApplyENV(CStudy& study, const CNewStudyParamVars& v) {
  auto& env = static_cast<CStudyENV&>(study);
  for (int i = 1; i <= 3; ++i) env.SetPeriod(i, v.u16[0]);
  env.SetPercent(v.f64[0]);
  env.SetMethod(v.i16[1]);
  env.SetPrice(v.i32[0]);
}

// One row per type code, in code order within each group.
const CStudyTypeInfo kTypes[] = {
    // ---- moving averages, MACD histogram, TRIX, CCI, price channel ----
    {501, &MakeSMA, &Empty<CStudySMA>, &ApplyMA},

    // ---- MACD, momentum, inverse, swing index, volume MACD and ratio ----

    // ---- directional movement, SAR, RSI, stochastics, %BB ----

    // ---- Bollinger Bands, Williams %R, V3GoI, AR/BR, PSY, price oscillator ----

    // ---- ATR, envelopes, Super Trend, intraday momentum, WAP, Donchian ----
    {523, &MakeATR, &Empty<CStudyATR>, &ApplyPeriod},
    {569, &MakeWAP, &Empty<CStudyWAP>, &ApplyWAP},
    {570, &MakeDON, &Empty<CStudyDON>, &ApplyDON},
    {573, &MakeIMI, &Empty<CStudyIMI>, &ApplyIMI},
    {583, &MakeENV, &Empty<CStudyENV>, &ApplyENV},
    {585, &MakeATR4, &Empty<CStudyATR4>, &ApplyPeriod},
    {591, &MakeST, &Empty<CStudyST>, &ApplyST},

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
