#include "studies/indicators/study_factory.h"

#include <algorithm>
#include <iterator>

#include "chart/chart_view.h"
#include "studies/framework/study_commands.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_arbr.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_posc.h"
#include "studies/indicators/study_psy.h"
#include "studies/indicators/study_sma.h"
#include "studies/indicators/study_wms.h"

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

// ---- Bollinger Bands, Williams %R, V3GoI, AR/BR, PSY, price oscillator ----

// The built-in parameters are those of each type's initial default text.
std::unique_ptr<CStudy> MakeBOLL(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyBOLL>(chart, series, 0, 21, CStudyBOLL::kSimple, 2.0, 0, 3);
}
// The Bollinger page: period, deviation, shift, method and price, into all
// three sets as a new study has them.
void ApplyBOLL(CStudy& study, const CNewStudyParamVars& v) {
  auto& boll = static_cast<CStudyBOLL&>(study);
  for (int set = 1; set <= 3; ++set) {
    boll.SetPeriod(set, v.u16[0]);
    boll.SetFactor(set, v.f64[0]);
    boll.SetShift(set, v.i16[0]);
  }
  boll.SetParamWord(1, v.i16[1]);
  boll.SetParamWord(2, v.i16[1]);
  boll.SetBandPriceField(1, v.i32[0]);
  boll.SetBandPriceField(2, v.i32[0]);
  boll.SetDisplacement(v.i16[0], 0.0);
  boll.SetSetForm(2);
}

template <class T>
std::unique_ptr<CStudy> MakeWilliams(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<T>(chart, series, 0, CStudyWMS::kDefaultPeriod, 0);
}
// The generic page: the look-back and the average's length.
void ApplyWilliams(CStudy& study, const CNewStudyParamVars& v) {
  auto& wms = static_cast<CStudyWMS&>(study);
  for (int i = 1; i <= 3; ++i) wms.SetPeriod(i, v.u16[0]);
  wms.SetPeriod(2, v.u16[1]);
}

std::unique_ptr<CStudy> MakeARBR(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyARBR>(chart, series, 0, CStudyARBR::kDefaultPeriod);
}
std::unique_ptr<CStudy> MakePSY(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyPSY>(chart, series, 0, CStudyPSY::kDefaultPeriod);
}
// The generic page's one period, into periods 1-3 as a new study has it.
void ApplyOnePeriod(CStudy& study, const CNewStudyParamVars& v) {
  auto& sma = static_cast<CStudySMA&>(study);
  for (int i = 1; i <= 3; ++i) sma.SetPeriod(i, v.u16[0]);
}

std::unique_ptr<CStudy> MakePOSC(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyPOSC>(chart, series, 0, CStudyPOSC::kDefaultShort, CStudyPOSC::kDefaultLong,
                                      CStudyPOSC::kPercent, CStudyPOSC::kSimple);
}
// The oscillator's page: short and long period, display mode, method.
void ApplyPOSC(CStudy& study, const CNewStudyParamVars& v) {
  auto& posc = static_cast<CStudyPOSC&>(study);
  posc.SetPeriods(v.u16[0], v.u16[1]);
  posc.SetDisplayMode(v.i32[0]);
  posc.SetAverageMethod(v.u16[2]);
}

// One row per type code, in code order within each group.
const CStudyTypeInfo kTypes[] = {
    // ---- moving averages, MACD histogram, TRIX, CCI, price channel ----
    {501, &MakeSMA, &Empty<CStudySMA>, &ApplyMA},

    // ---- MACD, momentum, inverse, swing index, volume MACD and ratio ----

    // ---- directional movement, SAR, RSI, stochastics, %BB ----

    // ---- Bollinger Bands, Williams %R, V3GoI, AR/BR, PSY, price oscillator ----
    {512, &MakeBOLL, &Empty<CStudyBOLL>, &ApplyBOLL},
    {513, &MakeWilliams<CStudyWMS>, &Empty<CStudyWMS>, &ApplyWilliams},
    {514, &MakeARBR, &Empty<CStudyARBR>, &ApplyOnePeriod},
    {515, &MakePSY, &Empty<CStudyPSY>, &ApplyOnePeriod},
    {522, &MakePOSC, &Empty<CStudyPOSC>, &ApplyPOSC},
    {584, &MakeWilliams<CStudyV3GoI>, &Empty<CStudyV3GoI>, &ApplyWilliams},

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
