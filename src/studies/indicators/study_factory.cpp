#include "studies/indicators/study_factory.h"

#include <algorithm>
#include <iterator>

#include "chart/chart_view.h"
#include "studies/framework/study_commands.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_obv.h"
#include "studies/indicators/study_sma.h"
#include "studies/indicators/study_volume.h"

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

// ---- volume, turnover, open interest, OBV ----

std::unique_ptr<CStudy> MakeOBV(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyOBV>(chart, series, 0);
}
std::unique_ptr<CStudy> MakeMOBV(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyMOBV>(chart, series, 0, CStudyMOBV::kDefaultShort, CStudyMOBV::kDefaultLong);
}
// The two-period page: the short and the long period; a period the page
// would refuse keeps the built-in one.
void ApplyMOBV(CStudy& study, const CNewStudyParamVars& v) {
  auto& mobv = static_cast<CStudyMOBV&>(study);
  const auto valid = [](uint16_t p) { return p >= CStudyMOBV::kMinPeriod && p <= CStudyMOBV::kMaxPeriod; };
  mobv.SetPeriods(valid(v.u16[0]) ? v.u16[0] : CStudyMOBV::kDefaultShort,
                  valid(v.u16[1]) ? v.u16[1] : CStudyMOBV::kDefaultLong);
}
template <class T>
std::unique_ptr<CStudy> MakeBars(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<T>(chart, series, 0);
}
template <uint16_t Type>
std::unique_ptr<CStudy> MakeInterest(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyOpenInterest>(chart, series, 0, Type);
}
template <uint16_t Type>
std::unique_ptr<CStudy> EmptyInterest() {
  return std::make_unique<CStudyOpenInterest>(Type);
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
    {520, &MakeOBV, &Empty<CStudyOBV>, nullptr},
    {521, &MakeMOBV, &Empty<CStudyMOBV>, &ApplyMOBV},
    {547, &MakeBars<CStudyVolume>, &Empty<CStudyVolume>, nullptr},
    {548, &MakeBars<CStudyVolumeInterval>, &Empty<CStudyVolumeInterval>, nullptr},
    {549, &MakeBars<CStudyTurnover>, &Empty<CStudyTurnover>, nullptr},
    {550, &MakeBars<CStudyTurnoverInterval>, &Empty<CStudyTurnoverInterval>, nullptr},
    {551, &MakeInterest<551>, &EmptyInterest<551>, nullptr},
    {552, &MakeInterest<552>, &EmptyInterest<552>, nullptr},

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
