#include "studies/indicators/study_ikh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/chart_dc.h"
#include "chart/chart_element.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_texts.h"

namespace {

constexpr int kIkhType = 560;
constexpr int kHiddenLine = 5;
constexpr uint16_t kDefaultPeriods[5] = {9, 26, 52, 26, 26};

// (highest high + lowest low) / 2 over the newest p bars, handed to
// `emit(t, value)` for every bar t from p - 1 on. The bars are cut into
// blocks of p: a window of p bars is the end of one block and the start of
// the next, so its extremes are those of the block's extremes to its end
// and the next block's running extremes from its start. Every bar costs a
// few comparisons whatever the data, without branches; `scratch` holds one
// block's extremes to its end.
template <class Emit>
void SlidingMidpoints(const double* h, const double* l, int32_t n, int32_t p, std::vector<double>& scratch, Emit emit) {
  if (p < 1 || n < p) return;
  scratch.resize(2 * static_cast<size_t>(p));
  double* toEndH = scratch.data();
  double* toEndL = toEndH + p;
  // The extremes of block [b, e] from each bar to the block's end.
  auto toEnd = [&](int32_t b, int32_t e) {
    toEndH[e - b] = h[e];
    toEndL[e - b] = l[e];
    for (int32_t i = e - 1; i >= b; --i) {
      toEndH[i - b] = std::max(toEndH[i - b + 1], h[i]);
      toEndL[i - b] = std::min(toEndL[i - b + 1], l[i]);
    }
  };
  toEnd(0, p - 1);
  // The first window is block 0 whole.
  emit(p - 1, (toEndH[0] + toEndL[0]) * 0.5);
  for (int32_t b = 0; b + p < n; b += p) {
    const int32_t c = b + p;  // the next block
    const int32_t e = std::min(c + p, n) - 1;
    double fromStartH = h[c];
    double fromStartL = l[c];
    // Windows ending at t in the next block start at t - p + 1 in this one,
    // except the one that is the next block whole.
    const int32_t last = std::min(e, c + p - 2);
    for (int32_t t = c; t <= last; ++t) {
      fromStartH = std::max(fromStartH, h[t]);
      fromStartL = std::min(fromStartL, l[t]);
      const int32_t s = t - p + 1 - b;
      emit(t, (std::max(toEndH[s], fromStartH) + std::min(toEndL[s], fromStartL)) * 0.5);
    }
    toEnd(c, e);
    if (e == c + p - 1) emit(e, (toEndH[0] + toEndL[0]) * 0.5);
  }
}

}  // namespace

int IkhLegendDecimals(double value) {
  if (!std::isfinite(value)) return 0;
  double a = std::fabs(value);
  int digits = 0;
  while (digits < 6 && a > 1.0) {
    a /= 10.0;
    ++digits;
  }
  return 6 - digits;
}

CStudyIKH::CStudyIKH() {
  RegisterIndicatorTexts();
  m_type = kIkhType;
  m_lineCount = 5;
  m_defaultPeriod = kDefaultPeriods[0];
  LoadDefaultStyles();
}

CStudyIKH::CStudyIKH(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3,
                     uint16_t p4, uint16_t p5)
    : CStudySMA(chart, series, seriesIndex, p1, p2, p3, p4, p5, kLineMaskGroup) {
  RegisterIndicatorTexts();
  m_type = kIkhType;
  m_lineCount = 5;
  m_defaultPeriod = kDefaultPeriods[0];
  ClampPeriods();
  LoadDefaultStyles();
}

std::string CStudyIKH::GetTitle() const { return "Ichimoku"; }

void CStudyIKH::SetPeriods(uint16_t p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5) {
  m_periods = {p1, p2, p3, p4, p5};
  ClampPeriods();
}

void CStudyIKH::ClampPeriods() {
  m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kTenkanHigh);
  for (size_t k = 1; k < 5; ++k) m_periods[k] = std::max(m_periods[k], kPeriodLow);
}

size_t CStudyIKH::WindowLength() const { return std::max({m_periods[0], m_periods[1], m_periods[2]}); }

// ---- parameters ----

void CStudyIKH::FillDefaultParams(CStudyParamData& page) {
  if (auto* ikh = dynamic_cast<CStdIKHParaData*>(&page)) {
    ikh->m_tenkan = kDefaultPeriods[0];
    ikh->m_kijun = kDefaultPeriods[1];
    ikh->m_chikou = kDefaultPeriods[2];
    ikh->m_senkou = kDefaultPeriods[3];
    ikh->m_shift = kDefaultPeriods[4];
    return;
  }
  SetPeriods(kDefaultPeriods[0], kDefaultPeriods[1], kDefaultPeriods[2], kDefaultPeriods[3], kDefaultPeriods[4]);
}

std::unique_ptr<CStudyParamData> CStudyIKH::CreateParamData() {
  auto page = std::make_unique<CStdIKHParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_periods[1], &m_periods[2], &m_periods[3], &m_periods[4]);
  return page;
}

bool CStudyIKH::Properties() {
  // The page writes the periods on Apply; the chart view recomputes after
  // the sheet. A period the page lets through as 0 is brought back here.
  const bool ok = CStudy::Properties();
  ClampPeriods();
  return ok;
}

void CStudyIKH::Serialize(CArchive& ar) {
  CStudySMA::Serialize(ar);
  if (ar.IsLoading()) ClampPeriods();
}

// ---- computation ----

void CStudyIKH::SetStudyData() { Compute(nullptr); }

void CStudyIKH::Compute(const CPriceBar* next) {
  // Cleared whatever follows, so a new symbol with no bars shows nothing
  // of the last one.
  ClearValues();
  m_highs.clear();
  m_lows.clear();
  ClampPeriods();
  if (!m_pSeries) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count == 0) return;

  const int32_t p1 = m_periods[0], p2 = m_periods[1], p3 = m_periods[2], p4 = m_periods[3], p5 = m_periods[4];
  const int32_t lead = p5 - 1;
  const double* highs = SeriesColumn(*m_pSeries, next, kColumnHigh, m_priceScratch).data();
  const double* lows = SeriesColumn(*m_pSeries, next, kColumnLow, m_lowScratch).data();
  const double* closes = SeriesColumn(*m_pSeries, next, kColumnClose, m_closeScratch).data();
  // The lagging line is the closes from the first bar whose shifted
  // position lies after bar 0.
  if (count > p4) {
    double* lagging = m_values[2].Run(1, static_cast<size_t>(count - p4));
    std::copy(closes + p4, closes + count, lagging);
  }
  // The other lines begin at the first bar whose look-back is full, the
  // spans shifted on by the lead.
  auto run = [count](CStudyValueArray& line, int32_t p, int32_t shift) {
    return count >= p ? line.Run(p - 1 + shift, static_cast<size_t>(count - p + 1)) : nullptr;
  };
  double* tenkan = run(m_values[0], p1, 0);
  double* kijun = run(m_values[1], p2, 0);
  SlidingMidpoints(highs, lows, count, p1, m_blockScratch,
                   [tenkan, p1](int32_t t, double v) { tenkan[t - p1 + 1] = v; });
  SlidingMidpoints(highs, lows, count, p2, m_blockScratch, [kijun, p2](int32_t t, double v) { kijun[t - p2 + 1] = v; });
  // Span A from the two lines at the same bar: each line's point of bar t
  // lies p - 1 places before t.
  const int32_t firstA = std::max(p1, p2) - 1;
  if (count > firstA) {
    double* spanA = m_values[3].Run(firstA + lead, static_cast<size_t>(count - firstA));
    for (int32_t t = firstA; t < count; ++t) spanA[t - firstA] = (tenkan[t - p1 + 1] + kijun[t - p2 + 1]) * 0.5;
  }
  double* spanB = run(m_values[4], p3, lead);
  SlidingMidpoints(highs, lows, count, p3, m_blockScratch, [spanB, p3](int32_t t, double v) { spanB[t - p3 + 1] = v; });

  // The live steps go on from the newest highs and lows.
  const int32_t keep = std::min(static_cast<int32_t>(WindowLength()), count);
  m_highs.assign(highs + (count - keep), highs + count);
  m_lows.assign(lows + (count - keep), lows + count);
}

double CStudyIKH::Midpoint(size_t n) const {
  const size_t size = m_highs.size();
  double highest = m_highs[size - n];
  double lowest = m_lows[size - n];
  for (size_t i = size - n + 1; i < size; ++i) {
    highest = std::max(highest, m_highs[i]);
    lowest = std::min(lowest, m_lows[i]);
  }
  return (highest + lowest) * 0.5;
}

void CStudyIKH::AppendNewest(int32_t t, double close) {
  const int32_t p1 = m_periods[0], p2 = m_periods[1], p3 = m_periods[2], p4 = m_periods[3], p5 = m_periods[4];
  const int32_t bars = t + 1;
  // A line starts at the bar the full computation starts it at, also when
  // it had no point before this bar.
  double tenkan = 0.0, kijun = 0.0;
  if (bars >= p1) {
    tenkan = Midpoint(static_cast<size_t>(p1));
    m_values[0].push_back({t, tenkan});
  }
  if (bars >= p2) {
    kijun = Midpoint(static_cast<size_t>(p2));
    m_values[1].push_back({t, kijun});
  }
  if (t + 1 - p4 > 0) m_values[2].push_back({t + 1 - p4, close});
  if (bars >= std::max(p1, p2)) m_values[3].push_back({t + p5 - 1, (tenkan + kijun) * 0.5});
  if (bars >= p3) m_values[4].push_back({t + p5 - 1, Midpoint(static_cast<size_t>(p3))});
}

void CStudyIKH::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries) return;
  const int32_t held = m_pSeries->GetBarCount();
  const size_t w = WindowLength();
  // The windows hold the newest bars of the last computation; when they do
  // not (never computed, periods changed since), everything is computed
  // again with the new bar.
  if (position != held || m_highs.size() != std::min(w, static_cast<size_t>(held))) {
    Compute(&bar);
  } else {
    m_highs.push_back(bar.GetHigh());
    m_lows.push_back(bar.GetLow());
    if (m_highs.size() > w) {
      m_highs.erase(m_highs.begin());
      m_lows.erase(m_lows.begin());
    }
    AppendNewest(position, bar.GetClose());
  }
  CheckMinder();
}

void CStudyIKH::UpdateLastBar() {
  if (m_highs.empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const CPriceBar& bar = *m_pSeries->GetLastBar();
  m_highs.back() = bar.GetHigh();
  m_lows.back() = bar.GetLow();
  const int32_t t = m_pSeries->GetBarCount() - 1;
  const int32_t p1 = m_periods[0], p2 = m_periods[1], p3 = m_periods[2], p4 = m_periods[3], p5 = m_periods[4];
  // Only a last point that belongs to the newest bar is rewritten.
  auto rewrite = [](CStudyValueArray& line, int32_t at, double value) {
    if (!line.empty() && line.back().bar == at) line.back().value = value;
  };
  const size_t size = m_highs.size();
  const double tenkan = size >= static_cast<size_t>(p1) ? Midpoint(static_cast<size_t>(p1)) : 0.0;
  const double kijun = size >= static_cast<size_t>(p2) ? Midpoint(static_cast<size_t>(p2)) : 0.0;
  if (t + 1 >= p1) rewrite(m_values[0], t, tenkan);
  if (t + 1 >= p2) rewrite(m_values[1], t, kijun);
  rewrite(m_values[2], t + 1 - p4, bar.GetClose());
  if (t + 1 >= std::max(p1, p2)) rewrite(m_values[3], t + p5 - 1, (tenkan + kijun) * 0.5);
  if (t + 1 >= p3 && size >= static_cast<size_t>(p3))
    rewrite(m_values[4], t + p5 - 1, Midpoint(static_cast<size_t>(p3)));
}

// ---- drawing ----

void CStudyIKH::CalcMinMax() {
  if (IsPricedSeries()) CStudy::CalcMinMax();
}

void CStudyIKH::Draw(CChartDC& dc) {
  if (!IsPricedSeries()) return;
  CStudy::Draw(dc);
  if (!m_pChart) return;
  const CStudyValueArray& spanA = m_values[3];
  const CStudyValueArray& spanB = m_values[4];
  if (spanA.empty() || spanB.empty()) return;
  const int lastA = GetLastVisibleIndex(3);
  const int lastB = GetLastVisibleIndex(4);
  // The span with fewer points leads the walk; the other is read at the
  // same bar.
  const int walk = lastA > lastB ? 4 : 3;
  const CStudyValueArray& walked = m_values[static_cast<size_t>(walk)];
  const CStudyValueArray& other = m_values[static_cast<size_t>(7 - walk)];
  const int end = std::min(lastA, lastB);
  const ChartColor colourA = GetLineColor(3);
  const ChartColor colourB = GetLineColor(4);
  const int side = ValueSide();
  for (int pos = std::max(GetFirstVisibleIndex(walk), 0); pos < end; ++pos) {
    const int32_t bar = walked[static_cast<size_t>(pos)].bar;
    const int64_t at = static_cast<int64_t>(bar) - other.front().bar;
    if (at < 0 || at >= static_cast<int64_t>(other.size()) || other[static_cast<size_t>(at)].bar != bar) continue;
    const double a = (walk == 3 ? walked[static_cast<size_t>(pos)] : other[static_cast<size_t>(at)]).value;
    const double b = (walk == 4 ? walked[static_cast<size_t>(pos)] : other[static_cast<size_t>(at)]).value;
    int32_t ya = 0, yb = 0;
    if (!m_pChart->ValueToY(a * m_multiplier, side, ya) || !m_pChart->ValueToY(b * m_multiplier, side, yb)) continue;
    const int32_t x = m_pChart->BarToX(bar + m_displacement);
    const ChartColor colour = a > b ? colourB : colourA;
    const int32_t lower = std::max(ya, yb);
    for (int32_t y = std::min(ya, yb) + 2; y <= lower; y += 2) dc.FillRect({x, y, x + 1, y + 1}, colour);
  }
}

void CStudyIKH::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  dc.Save();
  const std::string title = GetTitle();
  dc.SetTextColor(GetLineColor(0));
  dc.TextOut(x, y, title);
  x += dc.GetTextExtent(title).cx;
  for (int k = 0; k < 5; ++k) {
    if (GetLineType(k) == kHiddenLine) continue;
    const CStudyValueArray& line = m_values[static_cast<size_t>(k)];
    const uint16_t period = m_periods[static_cast<size_t>(k)];
    double value = 0.0;
    if (useBar) {
      value = GetValueAt(k, bar);
    } else if (!line.empty()) {
      value = line.back().value;
      if (k >= 3) {
        const int64_t at = static_cast<int64_t>(line.size()) - period - 1;
        if (at >= 0) value = line[static_cast<size_t>(at)].value;
      }
    }
    // Large enough for the widest double printed without decimals.
    char text[400];
    std::snprintf(text, sizeof text, "(%d) %.*f  ", int{period}, IkhLegendDecimals(value), value);
    dc.SetTextColor(GetLineColor(k));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "     ");
  dc.Restore();
}
