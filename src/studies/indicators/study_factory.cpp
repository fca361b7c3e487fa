#include "studies/indicators/study_factory.h"

#include <algorithm>
#include <iterator>

#include "chart/chart_view.h"
#include "studies/framework/study_commands.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_ema.h"
#include "studies/indicators/study_inv.h"
#include "studies/indicators/study_macd.h"
#include "studies/indicators/study_mom.h"
#include "studies/indicators/study_si.h"
#include "studies/indicators/study_sma.h"
#include "studies/indicators/study_tema.h"
#include "studies/indicators/study_vmacd.h"
#include "studies/indicators/study_vr.h"
#include "studies/indicators/study_wma.h"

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

std::unique_ptr<CStudy> MakeWMA(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyWMA>(chart, series, 0, 9, 18, 27, 50, 100, kLineMaskAll);
}
std::unique_ptr<CStudy> MakeEMA(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyEMA>(chart, series, 0, 9, 18, 27, 50, 100, kLineMaskAll);
}

std::unique_ptr<CStudy> MakeTEMA(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyTEMA>(chart, series, 0, 14);
}
// The generic page's period, as the one-period constructors take it:
// periods 1-3.
void ApplyPeriod(CStudy& study, const CNewStudyParamVars& v) {
  auto& sma = static_cast<CStudySMA&>(study);
  for (int i = 1; i <= 3; ++i) sma.SetPeriod(i, v.u16[0]);
}

// ---- MACD, momentum, inverse, swing index, volume MACD and ratio ----

std::unique_ptr<CStudy> MakeMACD(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyMACD>(chart, series, 0, CStudyMACDBase::kDefaultShort, CStudyMACDBase::kDefaultLong,
                                      CStudyMACDBase::kDefaultSignal);
}
std::unique_ptr<CStudy> MakeVMACD(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyVMACD>(chart, series, 0, CStudyMACDBase::kDefaultShort, CStudyMACDBase::kDefaultLong,
                                       CStudyMACDBase::kDefaultSignal);
}
// The MACD page: the short, long and signal periods.
void ApplyMACD(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyMACDBase&>(study).SetPeriods(v.u16[0], v.u16[1], v.u16[2]);
}
std::unique_ptr<CStudy> MakeMOM(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyMOM>(chart, series, 0, 9, CStudyMOM::kDefaultAveragePeriod, 1);
}
// The generic page: the period, the average period and its "Use" box.
void ApplyMOM(CStudy& study, const CNewStudyParamVars& v) {
  auto& mom = static_cast<CStudyMOM&>(study);
  mom.SetPeriod(1, v.u16[0]);
  mom.SetPeriod(2, v.u16[1]);
  mom.SetParamWord(1, v.i32[0]);
}
std::unique_ptr<CStudy> MakeINV(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyINV>(chart, series, 0);
}
std::unique_ptr<CStudy> MakeSI(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudySI>(chart, series, 0, CStudySI::kDefaultPeriod);
}
std::unique_ptr<CStudy> MakeVR(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyVR>(chart, series, 0, CStudyVR::kDefaultPeriod);
}

// One row per type code, in code order within each group.
const CStudyTypeInfo kTypes[] = {
    // ---- moving averages, MACD histogram, TRIX, CCI, price channel ----
    {501, &MakeSMA, &Empty<CStudySMA>, &ApplyMA},
    {502, &MakeWMA, &Empty<CStudyWMA>, &ApplyMA},
    {503, &MakeEMA, &Empty<CStudyEMA>, &ApplyMA},
    {592, &MakeTEMA, &Empty<CStudyTEMA>, &ApplyPeriod},

    // ---- MACD, momentum, inverse, swing index, volume MACD and ratio ----
    {507, &MakeMACD, &Empty<CStudyMACD>, &ApplyMACD},
    {508, &MakeMOM, &Empty<CStudyMOM>, &ApplyMOM},
    {509, &MakeINV, &Empty<CStudyINV>, nullptr},
    {544, &MakeSI, &Empty<CStudySI>, &ApplyPeriod},
    {545, &MakeVMACD, &Empty<CStudyVMACD>, &ApplyMACD},
    {546, &MakeVR, &Empty<CStudyVR>, &ApplyPeriod},

    // ---- directional movement, SAR, RSI, stochastics, %BB ----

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
