#include "studies/indicators/study_factory.h"
#include "chart/chart_file.h"
#include "platform/archive.h"
#include "studies/custom/study_custom.h"
#include "studies/framework/study_readout.h"
#include "studies/indicators/study_adr.h"
#include "studies/indicators/study_aroon.h"
#include "studies/indicators/study_bbw.h"
#include "studies/indicators/study_cmo.h"
#include "studies/indicators/study_cpk.h"
#include "studies/indicators/study_dma.h"
#include "studies/indicators/study_fi.h"
#include "studies/indicators/study_gmma.h"
#include "studies/indicators/study_hma.h"
#include "studies/indicators/study_hpi.h"
#include "studies/indicators/study_jax.h"
#include "studies/indicators/study_ohlp.h"
#include "studies/indicators/study_pp.h"
#include "studies/indicators/study_ppo.h"
#include "studies/indicators/study_ri.h"
#include "studies/indicators/study_smi.h"
#include "studies/indicators/study_sr.h"
#include "studies/indicators/study_tsi.h"
#include "studies/indicators/study_uos.h"
#include "studies/indicators/study_vidya.h"

#include <algorithm>
#include <iterator>

#include "chart/chart_file.h"
#include "chart/chart_host.h"
#include "studies/framework/param_period.h"
#include "studies/framework/param_std.h"
#include "studies/framework/study_commands.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_ad.h"
#include "studies/indicators/study_arbr.h"
#include "studies/indicators/study_atr.h"
#include "studies/indicators/study_bias.h"
#include "studies/indicators/study_bolb.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_btf.h"
#include "studies/indicators/study_bw.h"
#include "studies/indicators/study_cci.h"
#include "studies/indicators/study_cdp.h"
#include "studies/indicators/study_co.h"
#include "studies/indicators/study_cr.h"
#include "studies/indicators/study_dmi.h"
#include "studies/indicators/study_don.h"
#include "studies/indicators/study_dpo.h"
#include "studies/indicators/study_ema.h"
#include "studies/indicators/study_emv.h"
#include "studies/indicators/study_env.h"
#include "studies/indicators/study_ikh.h"
#include "studies/indicators/study_imi.h"
#include "studies/indicators/study_inv.h"
#include "studies/indicators/study_kc.h"
#include "studies/indicators/study_macd.h"
#include "studies/indicators/study_macdhist.h"
#include "studies/indicators/study_mfi.h"
#include "studies/indicators/study_mi.h"
#include "studies/indicators/study_mom.h"
#include "studies/indicators/study_nvi.h"
#include "studies/indicators/study_obv.h"
#include "studies/indicators/study_osc.h"
#include "studies/indicators/study_par.h"
#include "studies/indicators/study_posc.h"
#include "studies/indicators/study_proc.h"
#include "studies/indicators/study_psy.h"
#include "studies/indicators/study_pvt.h"
#include "studies/indicators/study_rsi.h"
#include "studies/indicators/study_sd.h"
#include "studies/indicators/study_si.h"
#include "studies/indicators/study_sma.h"
#include "studies/indicators/study_spd.h"
#include "studies/indicators/study_st.h"
#include "studies/indicators/study_sto.h"
#include "studies/indicators/study_tema.h"
#include "studies/indicators/study_tp.h"
#include "studies/indicators/study_trix.h"
#include "studies/indicators/study_vama.h"
#include "studies/indicators/study_vd.h"
#include "studies/indicators/study_vhf.h"
#include "studies/indicators/study_vmacd.h"
#include "studies/indicators/study_volatility.h"
#include "studies/indicators/study_volume.h"
#include "studies/indicators/study_vr.h"
#include "studies/indicators/study_vroc.h"
#include "studies/indicators/study_wad.h"
#include "studies/indicators/study_wap.h"
#include "studies/indicators/study_wma.h"
#include "studies/indicators/study_wms.h"
#include "studies/indicators/study_zz.h"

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

// ---- Bill Williams, Chaikin ----

template <class T>
std::unique_ptr<CStudy> MakeBW(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<T>(chart, series, 0, CStudyBWAO::kDefaultShort, CStudyBWAO::kDefaultLong);
}
// The two-period page: the short and the long period.
void ApplyBW(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyBWAO&>(study).SetPeriods(v.u16[0], v.u16[1]);
}
std::unique_ptr<CStudy> MakeCO(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyCO>(chart, series, 0);
}
std::unique_ptr<CStudy> MakeBWAG(CChart* chart, CPriceSeries* series, int) {
  auto study = std::make_unique<CStudyBWAG>(chart, series, 0, 13, 8, 5, 8, 5, 3);
  study->SetPriceField(4);
  return study;
}
// The Alligator page: three periods, three shifts, the price.
void ApplyBWAG(CStudy& study, const CNewStudyParamVars& v) {
  auto& bwag = static_cast<CStudyBWAG&>(study);
  bwag.SetParameters(v.u16[0], v.u16[1], v.u16[2], v.i32[0], v.i32[1], v.i32[2]);
  bwag.SetPriceField(v.i32[3]);
}

// ---- zig zag ----

std::unique_ptr<CStudy> MakeZZ(CChart* chart, CPriceSeries* series, int) {
  auto study = std::make_unique<CStudyZZ>(chart, series, 0, CStudyZZ::kDefaultAmount, 0);
  study->SetPriceField(3);
  return study;
}
// The zig zag page: price field, amount, mode.
void ApplyZZ(CStudy& study, const CNewStudyParamVars& v) {
  auto& zz = static_cast<CStudyZZ&>(study);
  zz.SetPriceField(v.i32[0]);
  zz.SetAmount(v.f64[0]);
  zz.SetMode(v.i16[0]);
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

// ---- Butterfly, Spread, Volume Distribute ----

std::unique_ptr<CStudy> MakeBTF(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyBTF>(chart, series, 0);
}
std::unique_ptr<CStudy> MakeSPD(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudySPD>(chart, series, 0, CStudySPD::kDefaultPeriod);
}
// The page's hidden first period is not the study's; its moving-average
// period is (held within what the page admits).
void ApplySPD(CStudy& study, const CNewStudyParamVars& v) { static_cast<CStudySPD&>(study).SetPeriod(v.u16[1]); }
std::unique_ptr<CStudy> MakeVD(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyVD>(chart, series, 0, CStudyVD::kPlacementRight);
}
void ApplyVD(CStudy& study, const CNewStudyParamVars& v) { static_cast<CStudyVD&>(study).SetPlacement(v.i16[0]); }

// ---- SMI, HMA, VIDYA, DMA, SR, CMO ----

std::unique_ptr<CStudy> MakeSMI(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudySMI>(chart, series, 0, 9, 3, 3, 6, 0);
}
// The MACD page as SMI shows it: three periods, the average's period and
// its "Use" box.
void ApplySMI(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudySMI&>(study).SetParameters(v.u16[0], v.u16[1], v.u16[2], v.u16[3], v.i32[0] != 0 ? 1 : 0);
}
std::unique_ptr<CStudy> MakeHMA(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyHMA>(chart, series, 0, CStudyHMA::kDefaultPeriod);
}
void ApplyHMA(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyHMA&>(study).SetPeriod(1, GenericPeriod(v));
}

std::unique_ptr<CStudy> MakeVIDYA(CChart* chart, CPriceSeries* series, int) {
  auto study =
      std::make_unique<CStudyVIDYA>(chart, series, 0, CStudyVIDYA::kDefaultMomentum, CStudyVIDYA::kDefaultSmoothing);
  study->SetPriceField(3);
  return study;
}
// The VHF page with its smoothing: momentum period, price, smoothing.
void ApplyVIDYA(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyVIDYA&>(study).SetPeriods(v.u16[0], v.u16[1]);
  study.SetPriceField(v.i32[0]);
}
std::unique_ptr<CStudy> MakeDMA(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyDMA>(chart, series, 0, 10, 60, 10);
}
void ApplyDMA(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyDMA&>(study).SetPeriods(v.u16[0], v.u16[1], v.u16[2]);
}
// A user-formula study without technique: the chart's technique commands
// make their own with the technique; this one is for copies to fill.
std::unique_ptr<CStudy> MakeCustom(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyCustom>(chart, series, 0, nullptr, CFormulaInputMap{});
}

std::unique_ptr<CStudy> MakeSR(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudySR>(chart, series, 0);
}
std::unique_ptr<CStudy> MakeCMO(CChart* chart, CPriceSeries* series, int) {
  auto study = std::make_unique<CStudyCMO>(chart, series, 0, CStudyCMO::kDefaultPeriod);
  study->SetPriceField(3);
  return study;
}
// The VHF page without its smoothing: period and price.
void ApplyCMO(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyCMO&>(study).SetPeriod(v.u16[0]);
  study.SetPriceField(v.i32[0]);
}

// ---- Guppy, Herrick, Force Index, Ultimate, Range, TSI ----

std::unique_ptr<CStudy> MakeGMMA(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyGMMA>(chart, series, 0, CStudyGMMA::kDefaultShort, CStudyGMMA::kDefaultLong);
}
// The Guppy page: six short-term and six long-term periods, the shift, the
// percentage and the price.
void ApplyGMMA(CStudy& study, const CNewStudyParamVars& v) {
  auto& gmma = static_cast<CStudyGMMA&>(study);
  CStudyGMMA::Periods shortPeriods{};
  CStudyGMMA::Periods longPeriods{};
  for (size_t k = 0; k < CStudyGMMA::kGroup; ++k) {
    shortPeriods[k] = v.u16[k];
    longPeriods[k] = v.u16[k + CStudyGMMA::kGroup];
  }
  gmma.SetPeriods(shortPeriods, longPeriods);
  gmma.SetDisplacement(v.i32[0], v.f64[0]);
  gmma.SetPriceField(v.i32[1] < 0 ? 3 : v.i32[1]);
}

std::unique_ptr<CStudy> MakeHPI(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyHPI>(chart, series, 0, CStudyHPI::kDefaultOneCentMove, CStudyHPI::kDefaultSmoothing);
}
void ApplyHPI(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyHPI&>(study).SetParameters(v.i32[0], v.i32[1]);
}

std::unique_ptr<CStudy> MakeFI(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyFI>(chart, series, 0, CStudyFI::kDefaultPeriod, CStudyFI::kDefaultMethod);
}
// The Keltner page in its Force Index form: the period and the method.
void ApplyFI(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyFI&>(study).SetParameters(static_cast<uint16_t>(std::max<int16_t>(v.i16[0], 0)), v.i16[1]);
}

std::unique_ptr<CStudy> MakeUOS(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyUOS>(chart, series, 0, 7, 14, 28);
}
void ApplyUOS(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyUOS&>(study).SetPeriods(v.u16[0], v.u16[1], v.u16[2]);
}

std::unique_ptr<CStudy> MakeRI(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyRI>(chart, series, 0, 5, 3);
}
void ApplyRI(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyRI&>(study).SetPeriods(v.u16[0], v.u16[1]);
}

std::unique_ptr<CStudy> MakeTSI(CChart* chart, CPriceSeries* series, int) {
  auto study = std::make_unique<CStudyTSI>(chart, series, 0, 10, 5);
  study->SetPriceField(3);
  return study;
}
// The period, the price, then the smoothing period.
void ApplyTSI(CStudy& study, const CNewStudyParamVars& v) {
  auto& tsi = static_cast<CStudyTSI&>(study);
  tsi.SetPeriods(v.u16[0], v.u16[1]);
  tsi.SetPriceField(v.i32[0]);
}

std::unique_ptr<CStudy> MakeTSI2(CChart* chart, CPriceSeries* series, int) {
  auto study = std::make_unique<CStudyTSI2>(chart, series, 0, 3, 5, 21);
  study->SetMethods(CStudyTSI2::kMomentumPercent, CStudyTSI2::kAverageExponential);
  study->SetPriceField(3);
  return study;
}
// The three periods, the momentum method, the price and the average method.
void ApplyTSI2(CStudy& study, const CNewStudyParamVars& v) {
  auto& tsi2 = static_cast<CStudyTSI2&>(study);
  tsi2.SetPeriods(v.u16[0], v.u16[1], v.u16[2]);
  tsi2.SetMethods(v.i32[0], v.i32[2]);
  tsi2.SetPriceField(v.i32[1]);
}

// ---- BBW, PPO, Coppock, Aroon, ADR, JAX ----

std::unique_ptr<CStudy> MakeBBW(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyBBW>(chart, series, 0, 21, CStudyBOLL::kSimple, 2.0, 0, 3);
}
std::unique_ptr<CStudy> MakePPO(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyPPO>(chart, series, 0, CStudyPPO::kDefaultShort, CStudyPPO::kDefaultLong,
                                     CStudyPPO::kDefaultSignal);
}
// The MACD page: the short, long and signal periods.
void ApplyPPO(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyPPO&>(study).SetPeriods(v.u16[0], v.u16[1], v.u16[2]);
}
std::unique_ptr<CStudy> MakeCPK(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyCPK>(chart, series, 0, CStudyCPK::kDefaultSpanA, CStudyCPK::kDefaultSpanB,
                                     CStudyCPK::kDefaultAverage);
}
// The three-period page: the two spans and the average's length.
void ApplyCPK(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyCPK&>(study).SetPeriods(v.u16[0], v.u16[1], v.u16[2]);
}

// The one-period studies, each with the period of its initial default text.
template <class T>
std::unique_ptr<CStudy> MakeOnePeriod(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<T>(chart, series, 0, T::kDefaultPeriod);
}
// The period page: the period (its factor is not kept).
template <class T>
void ApplyOnePeriod(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<T&>(study).SetPeriod(v.u16[0]);
}

// ---- Pivotal Point, OHLP ----

// The default parameter text "4,0,0,3,": daily, rescaled, no limit, N 3.
std::unique_ptr<CStudy> MakePP(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyPP>(chart, series, 0, CStudyPP::kDaily, 0, 0, 3, 0, 0);
}
// The pivotal point page: interval, not-rescaled, limit, N, R3/S3, labels.
void ApplyPP(CStudy& study, const CNewStudyParamVars& v) {
  static_cast<CStudyPP&>(study).SetParameters(std::min<int32_t>(v.u16[0], CStudyPP::kDaily), v.u16[1], v.u16[2],
                                              v.u16[3], v.u16[4], v.u16[5]);
}
std::unique_ptr<CStudy> MakeOHLP(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyOHLP>(chart, series, 0);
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
    {507, &MakeMACD, &Empty<CStudyMACD>, &ApplyMACD},
    {508, &MakeMOM, &Empty<CStudyMOM>, &ApplyMOM},
    {509, &MakeINV, &Empty<CStudyINV>, nullptr},
    {544, &MakeSI, &Empty<CStudySI>, &ApplyPeriod},
    {545, &MakeVMACD, &Empty<CStudyVMACD>, &ApplyMACD},
    {546, &MakeVR, &Empty<CStudyVR>, &ApplyPeriod},

    // ---- directional movement, SAR, RSI, stochastics, %BB ----
    {504, &MakeRSI, &Empty<CStudyRSI>, &ApplyRSI},
    {505, &MakeStochastic<CStudySTO>, &Empty<CStudySTO>, &ApplyStochastic},
    {506, &MakeStochastic<CStudyFSTO>, &Empty<CStudyFSTO>, &ApplyStochastic},
    {510, &MakeDMI, &Empty<CStudyDMI>, &ApplyDMI},
    {511, &MakePAR, &Empty<CStudyPAR>, &ApplyPAR},
    {556, &MakeStochastic<CStudySTO2>, &Empty<CStudySTO2>, &ApplyStochastic},
    {568, &MakeBOLB, &Empty<CStudyBOLB>, &ApplyBOLB},

    // ---- Bollinger Bands, Williams %R, V3GoI, AR/BR, PSY, price oscillator ----
    {512, &MakeBOLL, &Empty<CStudyBOLL>, &ApplyBOLL},
    {513, &MakeWilliams<CStudyWMS>, &Empty<CStudyWMS>, &ApplyWilliams},
    {514, &MakeARBR, &Empty<CStudyARBR>, &ApplyPeriod},
    {515, &MakePSY, &Empty<CStudyPSY>, &ApplyPeriod},
    {522, &MakePOSC, &Empty<CStudyPOSC>, &ApplyPOSC},
    {584, &MakeWilliams<CStudyV3GoI>, &Empty<CStudyV3GoI>, &ApplyWilliams},

    // ---- ATR, envelopes, Super Trend, intraday momentum, WAP, Donchian ----
    {523, &MakeATR, &Empty<CStudyATR>, &ApplyPeriod},
    {569, &MakeWAP, &Empty<CStudyWAP>, &ApplyWAP},
    {570, &MakeDON, &Empty<CStudyDON>, &ApplyDON},
    {573, &MakeIMI, &Empty<CStudyIMI>, &ApplyIMI},
    {583, &MakeENV, &Empty<CStudyENV>, &ApplyENV},
    {585, &MakeATR4, &Empty<CStudyATR4>, &ApplyPeriod},
    {591, &MakeST, &Empty<CStudyST>, &ApplyST},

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

    // ---- Bill Williams, Chaikin, zig zag ----
    {554, &MakeBW<CStudyBWAO>, &Empty<CStudyBWAO>, &ApplyBW},
    {555, &MakeBW<CStudyBWAC>, &Empty<CStudyBWAC>, &ApplyBW},
    {557, &MakeCO, &Empty<CStudyCO>, nullptr},
    {558, &MakeBWAG, &Empty<CStudyBWAG>, &ApplyBWAG},
    {559, &MakeZZ, &Empty<CStudyZZ>, &ApplyZZ},

    // ---- EMV, volatility, volume ROC, WAD, OSC, AD, CDP, CR ----
    {536, &MakeEMV, &Empty<CStudyEMV>, &ApplyEMV},
    {537, &MakeVolatility, &Empty<CStudyVolatility>, &ApplyVolatility},
    {538, &MakeVRC, &Empty<CStudyVRC>, &ApplyVRC},
    {539, &MakeWAD, &Empty<CStudyWAD>, nullptr},
    {540, &MakeOSC, &Empty<CStudyOSC>, &ApplyOSC},
    {541, &MakeCDP, &Empty<CStudyCDP>, &ApplyCDP},
    {542, &MakeAD, &Empty<CStudyAD>, nullptr},
    {543, &MakeCR, &Empty<CStudyCR>, &ApplyCR},

    // ---- Ichimoku, Keltner ----
    {560, &MakeIKH, &Empty<CStudyIKH>, &ApplyIKH},
    {561, &MakeKC, &Empty<CStudyKC>, &ApplyKC},

    // ---- Butterfly, Spread, Volume Distribute ----
    {562, &MakeBTF, &Empty<CStudyBTF>, nullptr},
    {563, &MakeSPD, &Empty<CStudySPD>, &ApplySPD},
    {564, &MakeVD, &Empty<CStudyVD>, &ApplyVD},

    // ---- SMI, HMA, VIDYA, DMA, SR, CMO ----
    {578, &MakeVIDYA, &Empty<CStudyVIDYA>, &ApplyVIDYA},
    {579, &MakeDMA, &Empty<CStudyDMA>, &ApplyDMA},
    {580, &MakeSR, &Empty<CStudySR>, nullptr},
    {582, &MakeCMO, &Empty<CStudyCMO>, &ApplyCMO},
    {587, &MakeSMI, &Empty<CStudySMI>, &ApplySMI},
    {588, &MakeHMA, &Empty<CStudyHMA>, &ApplyHMA},

    // ---- Guppy, Herrick, Force Index, Ultimate, Range, TSI ----
    {565, &MakeGMMA, &Empty<CStudyGMMA>, &ApplyGMMA},
    {566, &MakeHPI, &Empty<CStudyHPI>, &ApplyHPI},
    {567, &MakeFI, &Empty<CStudyFI>, &ApplyFI},
    {574, &MakeUOS, &Empty<CStudyUOS>, &ApplyUOS},
    {576, &MakeRI, &Empty<CStudyRI>, &ApplyRI},
    {577, &MakeTSI, &Empty<CStudyTSI>, &ApplyTSI},
    {581, &MakeTSI2, &Empty<CStudyTSI2>, &ApplyTSI2},

    // ---- BBW, PPO, Coppock, Aroon, ADR, JAX ----
    {589, &MakeBBW, &Empty<CStudyBBW>, &ApplyBOLL},
    {590, &MakePPO, &Empty<CStudyPPO>, &ApplyPPO},
    {593, &MakeCPK, &Empty<CStudyCPK>, &ApplyCPK},
    {594, &MakeOnePeriod<CStudyAO>, &Empty<CStudyAO>, &ApplyOnePeriod<CStudyAO>},
    {595, &MakeOnePeriod<CStudyJAX>, &Empty<CStudyJAX>, &ApplyOnePeriod<CStudyJAX>},
    {596, &MakeOnePeriod<CStudyADR>, &Empty<CStudyADR>, &ApplyOnePeriod<CStudyADR>},

    // ---- Pivotal Point, OHLP ----
    {575, &MakePP, &Empty<CStudyPP>, &ApplyPP},
    {586, &MakeOHLP, &Empty<CStudyOHLP>, nullptr},

    // ---- user formulas ----
    {kStudyTypeUserFormula, &MakeCustom, &Empty<CStudyCustom>, nullptr},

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

namespace {

// The chart file's and the chart copies' access to the study classes.
class CStudyObjectArchive : public CChartObjectArchive {
 public:
  void StoreStudy(const CChartStudy& study, CArchive& ar) const override {
    if (const auto* own = dynamic_cast<const CStudy*>(&study)) {
      // Storing only reads the study; Serialize serves both directions.
      const_cast<CStudy*>(own)->Serialize(ar);
      return;
    }
    CStudy plain;
    plain.Serialize(ar);
  }
  std::unique_ptr<CChartStudy> LoadStudy(int type, CArchive& ar) const override {
    std::unique_ptr<CStudy> study = MakeEmptyStudy(type);
    // A type no class is built for reads the base block into a base study.
    if (!study) study = std::make_unique<CStudy>();
    study->Serialize(ar);
    return study;
  }
  std::unique_ptr<CChartStudy> CopyStudy(const CChartStudy& from, CChart* chart, CPriceSeries* series) const override {
    const auto* source = dynamic_cast<const CStudy*>(&from);
    if (!source) return nullptr;
    std::unique_ptr<CStudy> copy = MakeStudy(source->GetType(), source->GetFlagParam(), chart, series);
    if (!copy) copy = std::make_unique<CStudy>(chart, series, source->GetSeriesIndex());
    const bool popup = copy->GetPopupNotice();
    const bool sound = copy->GetSoundAlarm();
    if (!::CopyStudy(*source, *copy)) return nullptr;
    // The copy starts without the source's alerts and notices.
    copy->MinderItems().clear();
    copy->SetPopupNotice(popup);
    copy->SetSoundAlarm(sound);
    copy->SetChart(chart);
    copy->SetSeries(series);
    return copy;
  }
};

// The studies the study-kind panes stand for, made by the indicators.
class CIndicatorStudyMaker final : public IChartStudyMaker {
 public:
  std::unique_ptr<CChartStudy> MakeStudy(int type, int kind, CChart* chart, CPriceSeries* series,
                                         bool quiet) const override {
    return ::MakeStudy(type, kind, chart, series, quiet);
  }
};

}  // namespace

const IChartStudyMaker& IndicatorStudyMaker() {
  static const CIndicatorStudyMaker maker;
  return maker;
}

void InstallStudyFactory() {
  static const CStudyObjectArchive objects;
  InstalledChartObjectArchive() = &objects;
  InstallStudyReadout();
}
