#include "studies/indicators/study_factory.h"

#include <algorithm>
#include <iterator>

#include "chart/chart_view.h"
#include "studies/framework/study_commands.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_cci.h"
#include "studies/indicators/study_ema.h"
#include "studies/indicators/study_ikh.h"
#include "studies/indicators/study_kc.h"
#include "studies/indicators/study_macdhist.h"
#include "studies/indicators/study_sma.h"
#include "studies/indicators/study_tema.h"
#include "studies/indicators/study_trix.h"
#include "studies/indicators/study_vama.h"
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

std::unique_ptr<CStudy> MakeTRIX(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyTRIX>(chart, series, 0, 12, 9);
}
// The two-period page: the period and the signal period.
void ApplyTRIX(CStudy& study, const CNewStudyParamVars& v) {
  auto& trix = static_cast<CStudyTRIX&>(study);
  for (int i = 1; i <= 3; ++i) trix.SetPeriod(i, v.u16[0]);
  trix.SetPeriod(2, v.u16[1]);
}
std::unique_ptr<CStudy> MakePCI(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyPCI>(chart, series, 0, 10);
}
std::unique_ptr<CStudy> MakeHLC(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyHLC>(chart, series, 0, 12);
}
std::unique_ptr<CStudy> MakeCCI(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyCCI>(chart, series, 0, 14);
}
std::unique_ptr<CStudy> MakeMACDH(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyMACDH>(chart, series, 0, 12, 26, 9);
}
// The three-period page: fast, slow and signal.
void ApplyMACDH(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyMACDH&>(study).SetPeriods(v.u16[0], v.u16[1], v.u16[2]);
}
std::unique_ptr<CStudy> MakeVAMA(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyVAMA>(chart, series, 0, 9, 18, 27, 50, 100, kLineMaskAll);
}

// ---- Ichimoku, Keltner ----

std::unique_ptr<CStudy> MakeIKH(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyIKH>(chart, series, 0, 9, 26, 52, 26, 26);
}
// The Ichimoku page: the five periods (kept inside their limits).
void ApplyIKH(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyIKH&>(study).SetPeriods(v.u16[0], v.u16[1], v.u16[2], v.u16[3], v.u16[4]);
}
std::unique_ptr<CStudy> MakeKC(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyKC>(chart, series, 0, 10, 2, 5, 1.0, 10, 0);
}
// The Keltner page: period, method, price, multiplier, channel period and
// channel method (kept inside their limits).
void ApplyKC(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyKC&>(study).SetParameters(static_cast<uint16_t>(std::max<int16_t>(v.i16[0], 0)), v.i16[1], v.i16[2],
                                              v.f64[0], v.i16[3], v.i16[4]);
}

// One row per type code, in code order within each group.
const CStudyTypeInfo kTypes[] = {
    // ---- moving averages, MACD histogram, TRIX, CCI, price channel ----
    {501, &MakeSMA, &Empty<CStudySMA>, &ApplyMA},
    {502, &MakeWMA, &Empty<CStudyWMA>, &ApplyMA},
    {503, &MakeEMA, &Empty<CStudyEMA>, &ApplyMA},
    {516, &MakeTRIX, &Empty<CStudyTRIX>, &ApplyTRIX},
    {517, &MakePCI, &Empty<CStudyPCI>, &ApplyPeriod},
    {518, &MakeHLC, &Empty<CStudyHLC>, &ApplyPeriod},
    {519, &MakeCCI, &Empty<CStudyCCI>, &ApplyPeriod},
    {571, &MakeMACDH, &Empty<CStudyMACDH>, &ApplyMACDH},
    {572, &MakeVAMA, &Empty<CStudyVAMA>, &ApplyMA},
    {592, &MakeTEMA, &Empty<CStudyTEMA>, &ApplyPeriod},

    // ---- MACD, momentum, inverse, swing index, volume MACD and ratio ----

    // ---- directional movement, SAR, RSI, stochastics, %BB ----

    // ---- Bollinger Bands, Williams %R, V3GoI, AR/BR, PSY, price oscillator ----

    // ---- ATR, envelopes, Super Trend, intraday momentum, WAP, Donchian ----

    // ---- volume, turnover, open interest, OBV ----

    // ---- DPO, mass index, MFI, volume indexes, PVT, PROC, SD, VHF, TP, WC, BIAS ----

    // ---- Ichimoku, Keltner ----
    {560, &MakeIKH, &Empty<CStudyIKH>, &ApplyIKH},
    {561, &MakeKC, &Empty<CStudyKC>, &ApplyKC},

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
