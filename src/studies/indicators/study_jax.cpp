/*
 * Computes an adaptive average and its companion line bar by bar, then draws them as two plain
 * lines and two that show only flagged points. Compute runs Step over the whole series and leaves
 * two snapshots, the state after the newest bar and the state before it. AddBar moves these on by
 * one Step, while UpdateLastBar goes back to the earlier snapshot and repeats the last Step with
 * the bar's changed prices. When the snapshots don't fit the series, both fall back to Compute.
 * Points and flags are pushed and popped together, because drawing and legend look flags up by
 * point index.
 */
#include "studies/indicators/study_jax.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/chart_dc.h"
#include "chart/chart_element.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"
#include "studies/indicators/study_common.h"

namespace {

constexpr int kLines = 4;
constexpr int32_t kColors[kLines] = {24, 4, 17, 5};
constexpr int kTypeHidden = 5;
constexpr int kTypeHistogram = 6;
constexpr int kTypeBars = 8;

bool IsGatedLine(int line) { return line == 1 || line == 3; }

struct Prices {
  std::vector<double> close, weighted;
};
// One buffer per thread, shared by the studies computed on it, so its capacity is reused. Its
// contents hold only within one Compute call, which resizes and refills both vectors before
// reading them.
Prices& PriceBuffer() {
  thread_local Prices buffer;
  return buffer;
}

// "  %.*f" with five significant places.
std::string LegendValue(double value) {
  // Counts the digits before the decimal point and gives the rest of the five to decimals: 123.4
  // is divided three times, leaving two decimals, "123.40". Exactly 1.0 counts no digit and gets
  // five. The 400 characters hold even the largest double, which prints 309 digits.
  int digits = 0;
  if (std::isfinite(value))
    for (double a = std::fabs(value); a > 1.0 && digits < 5; a /= 10.0) ++digits;
  char text[400];
  std::snprintf(text, sizeof text, "  %.*f", std::max(0, 5 - digits), value);
  return text;
}

}  // namespace

CStudyJAX::CStudyJAX() { Init(kDefaultPeriod); }

CStudyJAX::CStudyJAX(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n)
    : CStudyPeriodForm(chart, series, seriesIndex, n) {
  Init(n);
}

void CStudyJAX::Init(uint16_t n) {
  m_type = 595;
  m_lineCount = kLines;
  m_periods[0] = n;
  for (int k = 0; k < kLines; ++k) Style(k).color = kColors[k];
  LoadDefaultStyles();
}

uint16_t CStudyJAX::ValidPeriod() const {
  const uint16_t n = m_periods[0];
  return n >= 2 && n <= oneperiod::kMaxPeriod ? n : 0;
}

std::string CStudyJAX::GetTitle() const { return oneperiod::Title(*this, "JAX", m_periods[0]); }

// ---- computation ----

void CStudyJAX::SetStudyData() { Compute(nullptr); }

void CStudyJAX::Compute(const CPriceBar* next) {
  // Cleared before the checks, so an unusable period or a short series leaves no old points, and
  // m_live stays false until a full pass has ended.
  ClearValues();
  m_gate.clear();
  m_live = false;
  const int32_t n = ValidPeriod();
  if (!m_pSeries || n == 0) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count < n) return;

  Prices& prices = PriceBuffer();
  prices.close.resize(static_cast<size_t>(count));
  prices.weighted.resize(static_cast<size_t>(count));
  {
    const double* high = m_pSeries->GetColumn(kColumnHigh).data();
    const double* low = m_pSeries->GetColumn(kColumnLow).data();
    const double* close = m_pSeries->GetColumn(kColumnClose).data();
    double* closes = prices.close.data();
    double* weighted = prices.weighted.data();
    // The weighted close as WeightedClose takes it of one bar.
    for (int32_t i = 0; i < held; ++i) {
      closes[i] = close[i];
      weighted[i] = (high[i] + low[i] + 2 * close[i]) * 0.25;
    }
    if (next) {
      closes[held] = next->GetClose();
      weighted[held] = WeightedClose(*next);
    }
  }
  const double* c = prices.close.data();
  const double* wc = prices.weighted.data();
  m_values[0].reserve(static_cast<size_t>(count - n + 1));
  const size_t tail = count > n + 1 ? static_cast<size_t>(count - n - 1) : 0;
  for (int k = 1; k < kLines; ++k) m_values[static_cast<size_t>(k)].reserve(tail);
  m_gate.reserve(tail);

  // The first window's sum in bar order: the closes before its newest,
  // which the first step adds.
  State st;
  for (int32_t i = 0; i < n - 1; ++i) st.sum += c[i];
  for (int32_t t = n - 1; t < count; ++t) {
    // The window before this bar's afresh now and then, so rounding cannot
    // build up over a long series.
    if (t >= n && RestartsWindowSum(t)) st.sum = WindowSum(c, t - n, t);
    // Taken after a possible fresh sum and before the last Step, so UpdateLastBar can redo that
    // Step from here as often as the bar changes.
    if (t == count - 1) m_before = st;
    Step(st, t, c[t], wc[t], t >= n ? c[t - n] : 0.0);
  }
  m_newest = st;
  m_live = true;
}

double CStudyJAX::WeightedClose(const CPriceBar& bar) {
  return (bar.GetHigh() + bar.GetLow() + 2 * bar.GetClose()) * 0.25;
}

void CStudyJAX::Step(State& st, int32_t t, double close, double wc, double oldClose) {
  // Bar n - 1 only completes the first window, so no close leaves it and `oldClose` is not used.
  // Bars must come in order without gaps, since the sum, the carried average and the Q values all
  // build on the bar before.
  const int32_t n = m_periods[0];
  st.bar = t;
  st.sum = t > n - 1 ? st.sum + close - oldClose : st.sum + close;
  const double m = st.sum / n;
  // With a mean of 100 and a weighted close of 102 the factor is 0.02, so a carried 101 becomes
  // 0.98 * 101 + 0.02 * 102 = 101.02. A zero mean cannot divide, and the weighted close itself
  // then serves as the factor.
  const double v = m != 0.0 ? std::fabs(wc - m) / m : wc;
  // A factor outside (0, 1) keeps the average where it was.
  double e = st.carried;
  if (v > 0.0 && v < 1.0) {
    e = t == n - 1 ? wc : (1 - v) * st.carried + v * wc;
    st.carried = e;
  }
  m_values[0].push_back({t, e});
  st.q[0] = st.q[1];
  st.q[1] = st.q[2];
  st.q[2] = e != 0.0 ? close / e * wc : close * wc;
  // The Q values start at bar n - 1, so bar n + 1 is the first with three of them.
  if (t < n + 1) return;
  const double s = (st.q[0] + st.q[1] + st.q[2]) / 3;
  // With e = 100, an s of 103 gives k = 0.01 and x = 101.97, which is not flagged; an s of 99
  // gives x = 99.33, which is.
  const double k = e != 0.0 ? (s - e) / (3 * e) : s;
  const double x = (1 - k) * s;
  m_values[1].push_back({t, e});
  m_values[2].push_back({t, x});
  m_values[3].push_back({t, x});
  m_gate.push_back(x <= e ? 1 : 0);
}

void CStudyJAX::AddBar(const CPriceBar& bar, int32_t position) {
  const int32_t n = ValidPeriod();
  const int32_t count = m_pSeries ? m_pSeries->GetBarCount() : 0;
  // The bar is not in the series yet, so its position must equal the bar count, and the state must
  // stand at the bar just before it.
  if (n == 0 || !m_live || position != count || m_newest.bar != count - 1 || count < n) {
    // Too few bars so far (or out of step): the computation with the new
    // bar gives the lines the full computation after the append will.
    Compute(&bar);
    return;
  }
  m_before = m_newest;
  // The leaving close can be read from the series: position is at least n here, and that bar was
  // appended long enough ago to be held.
  Step(m_newest, position, bar.GetClose(), WeightedClose(bar), m_pSeries->PeekBar(position - n)->GetClose());
}

void CStudyJAX::UpdateLastBar() {
  const int32_t n = ValidPeriod();
  if (!m_pSeries || n == 0) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  if (!m_live || m_newest.bar != newest) {
    Compute(nullptr);
    return;
  }
  m_values[0].pop_back();
  if (!m_values[1].empty() && m_values[1].back().bar == newest) {
    for (int k = 1; k < kLines; ++k) m_values[static_cast<size_t>(k)].pop_back();
    m_gate.pop_back();
  }
  m_newest = m_before;
  const CPriceBar& bar = *m_pSeries->PeekBar(newest);
  Step(m_newest, newest, bar.GetClose(), WeightedClose(bar),
       newest >= n ? m_pSeries->PeekBar(newest - n)->GetClose() : 0.0);
}

// ---- drawing ----

void CStudyJAX::Draw(CChartDC& dc) {
  for (int line = 0; line < kLines; ++line) {
    if (IsGatedLine(line))
      DrawGatedLine(dc, line);
    else
      DrawLine(dc, line);
  }
}

void CStudyJAX::DrawGatedLine(CChartDC& dc, int line) {
  if (!m_pChart || line >= m_lineCount) return;
  const CStudyLineStyle& style = GetStyle(line);
  if (style.lineType >= kTypeHistogram && style.lineType <= kTypeBars) {
    DrawLine(dc, line);
    return;
  }
  const CStudyValueArray& values = GetValues(line);
  const int last = std::min(GetLastVisibleIndex(line), static_cast<int>(values.size()) - 1);
  // A single point gives nothing to join, so nothing is drawn, not even its mark.
  if (last < 1) return;
  const int first = std::max(GetFirstVisibleIndex(line), 0);
  if (first > last) return;
  const ChartColor colour = GetLineColor(line);
  const int side = ValueSide();
  const auto at = [this, &values, side](int i) {
    const CStudyValue& v = values[static_cast<size_t>(i)];
    return CChartPoint{m_pChart->BarToX(v.bar + m_displacement), m_pChart->ValueToY(v.value * m_multiplier, side)};
  };
  dc.Save();
  dc.SetPen(colour, style.width, PenStyleOfLineType(style.lineType));
  // A hidden line draws nothing, as the null pen of the other lines does.
  if (style.lineType != kTypeHidden) {
    std::vector<CChartPoint> joins;
    CChartPoint before = at(first);
    for (int i = first; i <= last; ++i) {
      const CChartPoint pt = i == first ? before : at(i);
      // For flags 0 1 1 0 1, points 1, 2 and 4 are marked and only 1 and 2 are joined. The mark
      // keeps a lone flagged point visible.
      if (IsGated(static_cast<size_t>(i))) {
        dc.FillRect({pt.x, pt.y, pt.x + 1, pt.y + 1}, colour);
        if (i > first && IsGated(static_cast<size_t>(i - 1))) {
          joins.push_back(before);
          joins.push_back(pt);
        }
      }
      before = pt;
    }
    if (!joins.empty()) dc.DrawSegments(joins.data(), joins.size());
  }
  dc.Restore();
}

bool CStudyJAX::DrawLastPoint(CChartDC& dc, int line) {
  if (!m_pChart || line < 0 || line >= kLines) return true;
  const CStudyValueArray& values = GetValues(line);
  if (values.size() < 2) return true;
  const CStudyLineStyle& style = GetStyle(line);
  if (!IsGatedLine(line) || (style.lineType >= kTypeHistogram && style.lineType <= kTypeBars))
    return CStudy::DrawLastPoint(dc, line);
  const size_t p = values.size() - 1;
  const int side = ValueSide();
  const int32_t x = m_pChart->BarToX(values[p].bar + m_displacement);
  const int32_t y = m_pChart->ValueToY(values[p].value * m_multiplier, side);
  const int32_t xb = m_pChart->BarToX(values[p - 1].bar + m_displacement);
  const int32_t yb = m_pChart->ValueToY(values[p - 1].value * m_multiplier, side);
  const CChartRect plot = m_pChart->GetPlotRect();
  // Tested before the hidden type and the flag, so a newest point above or below the plot returns
  // false even when it would not be drawn.
  if (y < plot.top || y > plot.bottom || yb < plot.top) return false;
  if (style.lineType == kTypeHidden || !IsGated(p)) return true;
  const ChartColor colour = GetLineColor(line);
  dc.Save();
  dc.SetPen(colour, style.width, PenStyleOfLineType(style.lineType));
  dc.FillRect({x, y, x + 1, y + 1}, colour);
  if (IsGated(p - 1)) dc.DrawLine(xb, yb, x, y);
  dc.Restore();
  return true;
}

void CStudyJAX::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  const std::string prefixes[kLines] = {GetTitle(), "J:", "A:", "X:"};
  dc.Save();
  for (int k = 0; k < kLines; ++k) {
    if (GetLineType(k) == kTypeHidden) continue;
    const CStudyValueArray& values = GetValues(k);
    std::string number = "   -   ";
    int found = -1;
    if (!useBar) {
      if (!values.empty()) found = static_cast<int>(values.size()) - 1;
    } else {
      // Only an exact bar match counts, so a bar before the line's first point keeps the dash.
      const auto it = std::find_if(values.begin(), values.end(), [bar](const CStudyValue& v) { return v.bar == bar; });
      if (it != values.end()) found = static_cast<int>(it - values.begin());
    }
    // A gated point without its flag shows no value.
    if (found >= 0 && IsGatedLine(k) && !IsGated(static_cast<size_t>(found))) found = -1;
    if (found >= 0) number = LegendValue(values[static_cast<size_t>(found)].value);
    const std::string text = prefixes[k] + number + "  ";
    dc.SetTextColor(GetLineColor(k));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "           ");
  dc.Restore();
}

// ---- parameters ----

std::unique_ptr<CStudyParamData> CStudyJAX::CreateParamData() {
  return oneperiod::MakePage(*this, m_periods[0], m_scratchFactor);
}

void CStudyJAX::FillDefaultParams(CStudyParamData& page) { oneperiod::FillDefault(page, m_periods[0], kDefaultPeriod); }
