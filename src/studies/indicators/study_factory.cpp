#include "studies/indicators/study_factory.h"

#include <algorithm>
#include <iterator>

#include "chart/chart_view.h"
#include "studies/framework/param_period.h"
#include "studies/framework/param_std.h"
#include "studies/framework/study_commands.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_ad.h"
#include "studies/indicators/study_cdp.h"
#include "studies/indicators/study_cr.h"
#include "studies/indicators/study_emv.h"
#include "studies/indicators/study_osc.h"
#include "studies/indicators/study_sma.h"
#include "studies/indicators/study_volatility.h"
#include "studies/indicators/study_vroc.h"
#include "studies/indicators/study_wad.h"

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

// ---- EMV, volatility, volume ROC, WAD, OSC, AD, CDP, CR ----

// A period from the generic page, kept within what the page admits.
uint16_t GenericPeriod(const CNewStudyParamVars& v) {
  return static_cast<uint16_t>(std::clamp<int>(v.u16[0], CStdParaData::kPeriodLow, CStdParaData::kPeriodHigh));
}

std::unique_ptr<CStudy> MakeEMV(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyEMV>(chart, series, 0, 14);
}
void ApplyEMV(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyEMV&>(study).SetPeriod(1, GenericPeriod(v));
}

std::unique_ptr<CStudy> MakeVolatility(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyVolatility>(chart, series, 0, 10, 10);
}
// The volatility page: the smoothing period, then the distance.
void ApplyVolatility(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyVolatility&>(study).SetPeriods(v.u16[0], v.i32[0]);
}

std::unique_ptr<CStudy> MakeVRC(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyVRC>(chart, series, 0, 12, CStudyVRC::kModePercent, CStudyVRC::kMethodPlain);
}
// The rate-of-change page: the period, the mode, then the method.
void ApplyVRC(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyVRC&>(study).SetParameters(v.u16[0], v.i32[0], v.u16[1]);
}

std::unique_ptr<CStudy> MakeWAD(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyWAD>(chart, series, 0);
}

std::unique_ptr<CStudy> MakeOSC(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyOSC>(chart, series, 0, 10);
}
void ApplyOSC(CStudy& study, const CNewStudyParamVars& v) { static_cast<CStudyOSC&>(study).SetPeriod(v.u16[0]); }

std::unique_ptr<CStudy> MakeCDP(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyCDP>(chart, series, 0);
}
// The page's shift, with no vertical percentage.
void ApplyCDP(CStudy& study, const CNewStudyParamVars& v) {
  study.SetDisplacement(std::clamp(v.i32[0], CStdCDPParaData::kShiftLow, CStdCDPParaData::kShiftHigh), 0.0);
}

std::unique_ptr<CStudy> MakeAD(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyAD>(chart, series, 0);
}

std::unique_ptr<CStudy> MakeCR(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyCR>(chart, series, 0, 14);
}
void ApplyCR(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyCR&>(study).SetPeriod(1, GenericPeriod(v));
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

    // ---- EMV, volatility, volume ROC, WAD, OSC, AD, CDP, CR ----
    {536, &MakeEMV, &Empty<CStudyEMV>, &ApplyEMV},
    {537, &MakeVolatility, &Empty<CStudyVolatility>, &ApplyVolatility},
    {538, &MakeVRC, &Empty<CStudyVRC>, &ApplyVRC},
    {539, &MakeWAD, &Empty<CStudyWAD>, nullptr},
    {540, &MakeOSC, &Empty<CStudyOSC>, &ApplyOSC},
    {541, &MakeCDP, &Empty<CStudyCDP>, &ApplyCDP},
    {542, &MakeAD, &Empty<CStudyAD>, nullptr},
    {543, &MakeCR, &Empty<CStudyCR>, &ApplyCR},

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
