// Small chart view helpers: default box and brick sizes and their guarded
// setters, and the period caption.
#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/chart_format.h"
#include "chart/chart_pnf.h"
#include "chart/chart_view.h"
#include "chart/chart_view_layout.h"

namespace {

constexpr double kDefaultBoxSize = 0.1;
constexpr int kAtrPeriod = 14;

}  // namespace

// 0.1 without bars; else 4% of the price range to 5 significant digits
// (closes on per change and per tick charts, highs and lows otherwise).
double CCorvantiViewChart::CalcDefaultBoxSize(int n) const {
  const CPriceSeries* series = GetSeries(n);
  if (!series || series->GetBarCount() == 0) return kDefaultBoxSize;
  const bool closesOnly = m_period.GetType() == kPeriodPerChange || m_period.GetType() == kPeriodPerTick;
  double high = -std::numeric_limits<double>::max();
  double low = std::numeric_limits<double>::max();
  for (int32_t i = 0; i < series->GetBarCount(); ++i) {
    const CPriceBar& bar = *series->PeekBar(i);
    const double h = closesOnly ? bar.GetClose() : bar.GetHigh();
    const double l = closesOnly ? bar.GetClose() : bar.GetLow();
    if (std::isfinite(h)) high = std::max(high, h);
    if (std::isfinite(l)) low = std::min(low, l);
  }
  if (high < low) return kDefaultBoxSize;
  // A flat series would give a box of 0, which would never fill: one price
  // step instead.
  if (!(high > low)) return SmallestPriceStep(*series);
  return SafeBoxSize(RoundSignificant(std::fabs(high - low) * 0.04, 5), high, low, kDefaultBoxSize);
}

// The 14-bar average true range at the fifteenth bar, to 5 significant
// digits; 0 (no default) for fewer than 14 bars.
double CChartInterfacesFace::CalcDefaultBrickSize(int n) const {
  const CPriceSeries* series = GetSeries(n);
  if (!series || series->GetBarCount() < kAtrPeriod) return 0;
  auto trueRange = [series](int32_t i) {
    const CPriceBar& bar = *series->PeekBar(i);
    double range = bar.GetHigh() - bar.GetLow();
    if (i > 0) {
      const double previousClose = series->PeekBar(i - 1)->GetClose();
      range = std::max({range, std::fabs(previousClose - bar.GetHigh()), std::fabs(previousClose - bar.GetLow())});
    }
    return range;
  };
  double average = 0;
  for (int32_t i = 0; i < kAtrPeriod; ++i) average += trueRange(i);
  average /= kAtrPeriod;
  if (series->GetBarCount() > kAtrPeriod) average = (trueRange(kAtrPeriod) + (kAtrPeriod - 1) * average) / kAtrPeriod;
  const double size = RoundSignificant(average, 5);
  return IsUsableBoxSize(size) ? size : 0;
}

bool CCorvantiViewChart::SetBrickSize(double size) {
  if (!IsUsableBoxSize(size)) return false;
  m_layout->brickSize = size;
  return true;
}

double CChartInterfacesFace::GetPaneBoxSize(int pane) const {
  return pane >= 0 && pane < kChartPanes ? View().m_layout->boxSizes[pane] : kDefaultBoxSize;
}

bool CCorvantiViewChart::SetPaneBoxSize(int pane, double size) {
  if (pane < 0 || pane >= kChartPanes || !IsUsableBoxSize(size)) return false;
  m_layout->boxSizes[pane] = size;
  return true;
}

int32_t CChartInterfacesFace::GetPaneReversal(int pane) const {
  return pane >= 0 && pane < kChartPanes ? View().m_layout->reversals[pane] : 3;
}

bool CCorvantiViewChart::SetPaneReversal(int pane, int32_t count) {
  if (pane < 0 || pane >= kChartPanes || count < 1) return false;
  m_layout->reversals[pane] = count;
  return true;
}

// The period text of the title (see FormatPeriodCaption).
std::string CCorvantiViewChart::GetPeriodCaption(int32_t language) const {
  return FormatPeriodCaption(m_period.GetType(), m_period.GetCount(), language);
}
