/*
 * Draws one line of prices weighted by volume and keeps it current as bars arrive and the newest
 * one changes. Compute rebuilds the line and leaves running sums behind; AddBar and UpdateLastBar
 * go on from those sums, so after the parameters change a full computation must run before them.
 * AddBar expects a bar the series does not hold yet, UpdateLastBar one it already holds. All three
 * share the price formulas and the volume threshold, so a live line matches a recomputed one up to
 * rounding.
 */
#include "studies/indicators/study_wap.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_common.h"

namespace {

// Summed volume must exceed this to give a point. Otherwise the average would divide by nearly
// nothing, so the line has a gap there.
constexpr double kLeastVolume = 0.0001;

const CGuid& WapTag() {
  static const CGuid tag =
      CGuid::FromFields(0xD565AE06, 0x5B1E, 0x4075, {0x9A, 0xBE, 0x94, 0xB5, 0x8A, 0xFB, 0x94, 0x08});
  return tag;
}

using Sums = CStudyWAP::Sums;

// The price of the high-low field and of the high-low-close field.
double WapMidPrice(double high, double low) { return (high + low) / 2; }
double WapTypicalPrice(double high, double low, double close) { return (close + high + low) * 0.3333333333333333; }

// The window of `period` bars ending at bar i, from the one ending a bar
// before: the oldest bar leaves it, then the newest joins.
template <class PriceVolumeAt>
Sums SlideWindow(const Sums& before, int32_t i, int32_t period, PriceVolumeAt at) {
  // Works on a copy, so the caller's `before` survives and UpdateLastBar can slide from it again
  // on each tick.
  Sums s = before;
  // Until the window is full nothing leaves: with period 3, bars 0 to 2 just join, and bar 3 is
  // the first to push one out, bar 0.
  if (i >= period) {
    const Sums oldest = at(i - period);
    s.priceVolume -= oldest.priceVolume;
    s.volume -= oldest.volume;
  }
  const Sums newest = at(i);
  s.priceVolume += newest.priceVolume;
  s.volume += newest.volume;
  return s;
}

}  // namespace

CStudyWAP::CStudyWAP() {
  m_lineCount = 1;
  m_type = 569;
  m_lineStyles[0].color = 3;
  LoadDefaultStyles();
}

CStudyWAP::CStudyWAP(CChart* chart, CPriceSeries* series, int16_t seriesIndex, int32_t price, int32_t period,
                     int32_t moving)
    : CStudy(chart, series, seriesIndex), m_price(price), m_period(period), m_moving(moving) {
  m_lineCount = 1;
  m_type = 569;
  m_lineStyles[0].color = 3;
  LoadDefaultStyles();
}

void CStudyWAP::SetParameters(int32_t price, int32_t period, int32_t moving) {
  m_price = price;
  m_period = period;
  m_moving = moving;
}

// The live steps price single bars here while Prices works by column, so a change to a selector
// must be made in both.
double CStudyWAP::GetPrice(const CPriceBar& bar) const {
  switch (m_price) {
    case 0: return bar.GetOpen();
    case 1: return bar.GetHigh();
    case 2: return bar.GetLow();
    case 3: return bar.GetClose();
    case 4: return WapMidPrice(bar.GetHigh(), bar.GetLow());
    case 5: return WapTypicalPrice(bar.GetHigh(), bar.GetLow(), bar.GetClose());
    default: return 0.0;
  }
}

std::span<const double> CStudyWAP::Prices(const CPriceBar* next) {
  if (m_price >= 0 && m_price <= 3) return SeriesColumn(*m_pSeries, next, PriceFieldColumn(m_price), m_priceScratch);
  const int32_t held = m_pSeries->GetBarCount();
  m_priceScratch.resize(static_cast<size_t>(held + (next ? 1 : 0)));
  double* out = m_priceScratch.data();
  const double* high = m_pSeries->GetColumn(kColumnHigh).data();
  const double* low = m_pSeries->GetColumn(kColumnLow).data();
  if (m_price == 4) {
    for (int32_t i = 0; i < held; ++i) out[i] = WapMidPrice(high[i], low[i]);
  } else if (m_price == 5) {
    const double* close = m_pSeries->GetColumn(kColumnClose).data();
    for (int32_t i = 0; i < held; ++i) out[i] = WapTypicalPrice(high[i], low[i], close[i]);
  } else {
    std::fill(out, out + held, 0.0);
  }
  if (next) out[held] = GetPrice(*next);
  return m_priceScratch;
}

std::string CStudyWAP::GetTitle() const {
  static const char* const kTitles[] = {"WAP(O)", "WAP(H)", "WAP(L)", "WAP(C)", "WAP(HL)", "WAP(HLC)"};
  std::string title = m_price >= 0 && m_price <= 5 ? kTitles[m_price] : "WAP";
  if (m_moving != 0) title += "(" + std::to_string(m_period) + ")";
  return title;
}

// Clamped rather than cut to 16 bits: 70000 reports 65535 and -5 reports 0, where a bare cast
// would turn 70000 into 4464.
uint16_t CStudyWAP::GetPeriod(int /*index*/) const {
  return static_cast<uint16_t>(std::clamp<int32_t>(m_period, 0, UINT16_MAX));
}

uint16_t CStudyWAP::GetPeriod2(int /*index*/) const {
  return static_cast<uint16_t>(std::clamp<int32_t>(m_price, 0, UINT16_MAX));
}

// False for a null series too, so code past this test may use m_pSeries without checking it.
bool CStudyWAP::HasVolume() const { return m_pSeries && m_pSeries->HasVolume() != 0; }

// ---- computation ----

void CStudyWAP::Compute(const CPriceBar* next) {
  // Everything is reset before the first early return, so a computation that stops leaves no older
  // sums for the live steps.
  ClearValues();
  m_sums = {};
  m_window = {};
  m_windowBefore = {};
  if (!HasVolume()) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count == 0) return;
  const double* price = Prices(next).data();
  const double* volume = SeriesColumn(*m_pSeries, next, kColumnVolume, m_volumeScratch).data();
  CStudyValueArray& line = m_values[0];
  if (IsMoving()) {
    const int32_t period = m_period;
    if (period > kMaxPeriod) return;
    // The leaving bar's share is taken again from its price and volume,
    // the same product it joined with.
    const auto at = [price, volume](int32_t j) { return Sums{price[j] * volume[j], volume[j]}; };
    Sums window;
    Sums before;
    // The bars before the first full window: no points, but the sums the
    // live steps go on from.
    const int32_t lead = std::min(count, period - 1);
    for (int32_t i = 0; i < lead; ++i) {
      // Taken ahead of the slide: `before` must end one bar short of `window`, or UpdateLastBar
      // would count the newest bar twice.
      before = window;
      window = SlideWindow(before, i, period, at);
    }
    if (count >= period) {
      CStudyLineWriter out(line, period - 1, static_cast<size_t>(count - period + 1));
      for (int32_t i = period - 1; i < count; ++i) {
        before = window;
        window = SlideWindow(before, i, period, at);
        if (RestartsWindowSum(i)) {
          // The window's sums afresh, so rounding cannot build up.
          window = Sums{};
          for (int32_t j = i + 1 - period; j <= i; ++j) {
            const Sums bar = at(j);
            window.priceVolume += bar.priceVolume;
            window.volume += bar.volume;
          }
        }
        if (window.volume > kLeastVolume) out.Put(i, window.priceVolume / window.volume);
      }
      out.Done();
    }
    m_window = window;
    m_windowBefore = before;
    return;
  }
  // Every bar but the newest joins the sums once it has its point; the
  // newest stays out, so that ticks can replace its share.
  CStudyLineWriter out(line, 0, static_cast<size_t>(count));
  Sums sums;
  for (int32_t j = 0; j < count; ++j) {
    const double p = price[j];
    const double v = volume[j];
    // Written as a negation so that a NaN volume is skipped as well and cannot spoil the later
    // sums. A skipped bar adds nothing, and AddBar applies the same test.
    if (!(v + sums.volume > kLeastVolume)) continue;
    // Prices 10 and 20 with volumes 1 and 3: the first point is 10, the second (20 x 3 + 10) / (3
    // + 1) = 17.5.
    out.Put(j, (p * v + sums.priceVolume) / (v + sums.volume));
    if (j == count - 1) break;
    sums.priceVolume += p * v;
    sums.volume += v;
  }
  out.Done();
  m_sums = sums;
}

void CStudyWAP::SetStudyData() { Compute(nullptr); }

void CStudyWAP::SetNewestPoint(int32_t bar, bool defined, double value) {
  CStudyValueArray& line = m_values[0];
  // Bars without enough volume have no point, so the line may end before `bar`; comparing the
  // numbers keeps an older bar's point from being overwritten or removed.
  const bool hasPoint = !line.empty() && line.back().bar == bar;
  if (!defined) {
    if (hasPoint) line.pop_back();
  } else if (hasPoint) {
    line.back().value = value;
  } else {
    line.push_back({bar, value});
  }
}

void CStudyWAP::AddBar(const CPriceBar& bar, int32_t position) {
  if (!HasVolume()) return;
  const int32_t count = m_pSeries->GetBarCount();
  // The bar must be the next one the series will take; at another position the sums would not end
  // right before it.
  if (position != count) return;
  const double p = GetPrice(bar);
  const double v = bar.GetVolume();
  if (IsMoving()) {
    if (m_period > kMaxPeriod) return;
    const auto at = [this, &bar, count](int32_t j) {
      const CPriceBar& b = j == count ? bar : *m_pSeries->PeekBar(j);
      return Sums{GetPrice(b) * b.GetVolume(), b.GetVolume()};
    };
    // The old window is kept first, because UpdateLastBar starts from it whenever the new bar
    // changes.
    m_windowBefore = m_window;
    m_window = SlideWindow(m_windowBefore, position, m_period, at);
    if (position >= m_period - 1 && m_window.volume > kLeastVolume)
      m_values[0].push_back({position, m_window.priceVolume / m_window.volume});
    return;
  }
  // The bar completed before the new one joins the sums, as it would have
  // in a full computation: only when it had its point.
  if (count > 0) {
    const CPriceBar& done = *m_pSeries->PeekBar(count - 1);
    const double dv = done.GetVolume();
    if (dv + m_sums.volume > kLeastVolume) {
      m_sums.priceVolume += GetPrice(done) * dv;
      m_sums.volume += dv;
    }
  }
  if (v + m_sums.volume > kLeastVolume)
    m_values[0].push_back({position, (p * v + m_sums.priceVolume) / (v + m_sums.volume)});
}

void CStudyWAP::UpdateLastBar() {
  if (!HasVolume() || m_pSeries->GetBarCount() == 0) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  if (IsMoving()) {
    if (m_period > kMaxPeriod) return;
    const auto at = [this](int32_t j) {
      const CPriceBar& b = *m_pSeries->PeekBar(j);
      return Sums{GetPrice(b) * b.GetVolume(), b.GetVolume()};
    };
    // Starts from the window before, not from m_window, so ticks replace the bar's share instead
    // of adding up. From sums of 100 and 10 with no bar leaving, price 12 at volume 5 gives 160 /
    // 15; when the volume grows to 6 it gives 172 / 16 = 10.75.
    m_window = SlideWindow(m_windowBefore, newest, m_period, at);
    SetNewestPoint(newest, newest >= m_period - 1 && m_window.volume > kLeastVolume,
                   m_window.priceVolume / m_window.volume);
    return;
  }
  const CPriceBar& bar = *m_pSeries->GetLastBar();
  const double p = GetPrice(bar);
  const double v = bar.GetVolume();
  const bool defined = v + m_sums.volume > kLeastVolume;
  SetNewestPoint(newest, defined, defined ? (p * v + m_sums.priceVolume) / (v + m_sums.volume) : 0.0);
}

// ---- drawing ----

void CStudyWAP::Draw(CChartDC& dc) {
  if (HasVolume()) CStudy::Draw(dc);
}

// ---- parameters ----

std::unique_ptr<CStudyParamData> CStudyWAP::CreateParamData() {
  auto page = std::make_unique<CStdWAPParaData>(this, GetNameId(), false);
  page->SetParameters(&m_sheetPrice, &m_sheetPeriod, &m_sheetUse);
  return page;
}

bool CStudyWAP::Properties() {
  // The page works on 16-bit fields, so wider values go to the nearest bound: a period of 40000
  // shows as 32767. The copies must be filled before the sheet runs.
  m_sheetPrice = static_cast<int16_t>(std::clamp<int32_t>(m_price, INT16_MIN, INT16_MAX));
  m_sheetPeriod = static_cast<int16_t>(std::clamp<int32_t>(m_period, INT16_MIN, INT16_MAX));
  m_sheetUse = static_cast<int16_t>(m_moving != 0);
  const bool ok = CStudy::Properties();
  // Apply wrote the working copies, whichever button closed the sheet.
  SetParameters(m_sheetPrice, m_sheetPeriod, m_sheetUse);
  return ok;
}

void CStudyWAP::FillDefaultParams(CStudyParamData& page) {
  // On its own kind of page the defaults go to the page's fields and the study stays as it is; for
  // another page the study itself is reset.
  if (auto* wap = dynamic_cast<CStdWAPParaData*>(&page)) {
    wap->m_price = kDefaultPrice;
    wap->m_period = kDefaultPeriod;
    wap->m_use = 0;
    return;
  }
  SetParameters(kDefaultPrice, kDefaultPeriod, 0);
}

// ---- archive ----

void CStudyWAP::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteGuid(WapTag());
    ar.WriteInt(m_price);
    ar.WriteInt(m_period);
    ar.WriteInt(m_moving);
  } else if (ar.ReadGuidTag(WapTag())) {
    // Three fields, or none (an older block keeps the constructed values).
    const int32_t price = ar.ReadInt();
    // Read in a statement of its own: C++ leaves the order of evaluating arguments open, so
    // several reads inside the call could swap the fields.
    const int32_t period = ar.ReadInt();
    SetParameters(price, period, ar.ReadInt());
  }
  CStudy::Serialize(ar);
}
