#include "studies/indicators/study_don.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_flow_common.h"
#include "studies/indicators/study_sma.h"

namespace {

// The channel's running highest and lowest: a value of 0 or below is never
// kept against the next bar's, so with positive prices they are the plain
// maximum and minimum.
double FoldHigh(double highest, double h) { return highest <= 0 || h > highest ? h : highest; }
double FoldLow(double lowest, double l) { return lowest <= 0 || l < lowest ? l : lowest; }

// The sliding window's candidates for its highest or lowest value, oldest
// first, in a ring that holds a window and one bar more.
class WindowQueue {
 public:
  struct Entry {
    int32_t bar;
    double value;
  };
  explicit WindowQueue(size_t capacity) : m_items(capacity) {}
  bool Empty() const { return m_size == 0; }
  const Entry& Front() const { return m_items[m_head]; }
  const Entry& Back() const { return m_items[Wrap(m_head + m_size - 1)]; }
  void PushBack(const Entry& entry) {
    m_items[Wrap(m_head + m_size)] = entry;
    ++m_size;
  }
  void PopBack() { --m_size; }
  void PopFront() {
    m_head = Wrap(m_head + 1);
    --m_size;
  }
  void Clear() { m_size = 0; }

 private:
  size_t Wrap(size_t i) const { return i < m_items.size() ? i : i - m_items.size(); }
  std::vector<Entry> m_items;
  size_t m_head = 0;
  size_t m_size = 0;
};

}  // namespace

CStudyDON::CStudyDON() {
  m_lineCount = 3;
  m_type = 570;
  m_lineStyles[0].color = 23;
  m_lineStyles[1].color = 2;
  m_lineStyles[2].color = 5;
  LoadDefaultStyles();
}

CStudyDON::CStudyDON(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudy(chart, series, seriesIndex) {
  m_lineCount = 3;
  m_type = 570;
  m_periods[0] = period;
  m_lineStyles[0].color = 23;
  m_lineStyles[1].color = 2;
  m_lineStyles[2].color = 5;
  LoadDefaultStyles();
}

uint16_t CStudyDON::GetPeriod(int index) const { return index == 1 ? m_periods[0] : 0; }

uint16_t CStudyDON::ValidPeriod() const {
  const uint16_t n = m_periods[0];
  return n >= kMinPeriod && n <= kMaxPeriod ? n : 0;
}

double CStudyDON::GetHighPrice(const CPriceBar& bar) const {
  switch (m_priceField) {
    case 0: return bar.GetOpen();
    case 1:
    case 2: return bar.GetHigh();
    case 3: return bar.GetClose();
    case 4: return (bar.GetClose() + bar.GetLow() + bar.GetHigh()) * 0.3333333333333333;
    default: return 0.0;
  }
}

double CStudyDON::GetLowPrice(const CPriceBar& bar) const {
  switch (m_priceField) {
    case 0: return bar.GetOpen();
    case 1:
    case 2: return bar.GetLow();
    case 3: return bar.GetClose();
    case 4: return (bar.GetClose() + bar.GetLow() + bar.GetHigh()) * 0.3333333333333333;
    default: return 0.0;
  }
}

// ---- computation ----

std::span<const double> CStudyDON::HeldPrices(bool high) {
  switch (m_priceField) {
    case 0: return m_pSeries->GetColumn(kColumnOpen);
    case 1:
    case 2: return m_pSeries->GetColumn(high ? kColumnHigh : kColumnLow);
    case 3: return m_pSeries->GetColumn(kColumnClose);
    default: break;
  }
  // The typical price is the same on both sides; any other field is 0.
  const size_t held = static_cast<size_t>(m_pSeries->GetBarCount());
  m_priceScratch.resize(held);
  double* out = m_priceScratch.data();
  if (m_priceField == 4) {
    const std::span<const double> h = m_pSeries->GetColumn(kColumnHigh);
    const std::span<const double> l = m_pSeries->GetColumn(kColumnLow);
    const std::span<const double> c = m_pSeries->GetColumn(kColumnClose);
    for (size_t i = 0; i < held; ++i) out[i] = (c[i] + l[i] + h[i]) * 0.3333333333333333;
  } else {
    std::fill(out, out + held, 0.0);
  }
  return m_priceScratch;
}

void CStudyDON::Compute(const CPriceBar* next) {
  ClearValues();
  const int32_t n = ValidPeriod();
  if (!IsPricedSeries() || n == 0) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count < n) return;
  // The channel has a point from bar n - 1 on.
  const size_t points = static_cast<size_t>(count - n + 1);
  double* highOut = m_values[0].Run(n - 1, points);
  double* midOut = m_values[1].Run(n - 1, points);
  double* lowOut = m_values[2].Run(n - 1, points);
  // Folded bar by bar, the highest is the window's maximum when some high
  // is above 0, else the newest high. The lowest is the newest low when it
  // is 0 or below; else the minimum of the lows after the newest low of 0
  // or below in the window (of all of them when there is none).
  WindowQueue highs(static_cast<size_t>(n) + 1);
  WindowQueue lows(static_cast<size_t>(n) + 1);
  int32_t lastNonPositive = -1;
  auto step = [&](int32_t e, double h, double l) {
    while (!highs.Empty() && highs.Back().value <= h) highs.PopBack();
    highs.PushBack({e, h});
    if (l <= 0) {
      lows.Clear();
      lastNonPositive = e;
    } else {
      while (!lows.Empty() && lows.Back().value >= l) lows.PopBack();
      lows.PushBack({e, l});
    }
    const int32_t start = e - n + 1;
    if (start < 0) return;
    while (highs.Front().bar < start) highs.PopFront();
    while (!lows.Empty() && lows.Front().bar < start) lows.PopFront();
    const double top = highs.Front().value;
    const double highest = top > 0 ? top : h;
    const double lowest = lastNonPositive == e ? l : lows.Front().value;
    highOut[start] = highest;
    midOut[start] = (highest + lowest) * 0.5;
    lowOut[start] = lowest;
  };
  // Both sides read the same prices but for the high and low fields.
  const bool twoSides = m_priceField == 1 || m_priceField == 2;
  const double* hp = HeldPrices(true).data();
  const double* lp = twoSides ? HeldPrices(false).data() : hp;
  for (int32_t e = 0; e < held; ++e) step(e, hp[e], lp[e]);
  if (next) step(held, GetHighPrice(*next), GetLowPrice(*next));
}

void CStudyDON::SetStudyData() { Compute(nullptr); }

void CStudyDON::Extremes(const CPriceBar* next, int32_t n, double& highest, double& lowest) const {
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t end = held + (next ? 1 : 0);
  highest = -1.0;
  lowest = -1.0;
  for (int32_t i = end - n; i < end; ++i) {
    const CPriceBar& bar = i < held ? *m_pSeries->PeekBar(i) : *next;
    highest = FoldHigh(highest, GetHighPrice(bar));
    lowest = FoldLow(lowest, GetLowPrice(bar));
  }
}

void CStudyDON::AddBar(const CPriceBar& bar, int32_t position) {
  const int32_t n = ValidPeriod();
  if (!IsPricedSeries() || n == 0) return;
  const int32_t count = m_pSeries->GetBarCount();
  if (position != count || count + 1 < n) return;
  if (m_values[0].empty()) {
    // The new bar completes the first window: computed again with it, as
    // the next full computation will.
    Compute(&bar);
    if (!m_values[0].empty()) CheckMinder();
    return;
  }
  double highest = 0.0;
  double lowest = 0.0;
  Extremes(&bar, n, highest, lowest);
  m_values[0].push_back({position, highest});
  m_values[1].push_back({position, (highest + lowest) * 0.5});
  m_values[2].push_back({position, lowest});
  CheckMinder();
}

void CStudyDON::UpdateLastBar() {
  const int32_t n = ValidPeriod();
  if (!IsPricedSeries() || n == 0 || m_pSeries->GetBarCount() < n || m_values[0].empty()) return;
  double highest = 0.0;
  double lowest = 0.0;
  Extremes(nullptr, n, highest, lowest);
  m_values[0].back().value = highest;
  m_values[1].back().value = (highest + lowest) * 0.5;
  m_values[2].back().value = lowest;
}

// ---- drawing ----

void CStudyDON::Draw(CChartDC& dc) { DrawIfPriced(dc); }

void CStudyDON::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  // Large enough for the widest double printed without decimals.
  char heading[400];
  std::snprintf(heading, sizeof heading, "%s(%u)", GetTitle().c_str(), static_cast<unsigned>(m_periods[0]));
  const std::string names[3] = {heading, "", ""};
  DrawNamedLinesLegend(
      *this, dc, bar, useBar, x, y, names, 3,
      [](double value) {
        char number[400];
        std::snprintf(number, sizeof number, "  %.*f", LegendPlaces(value, 6), value);
        return std::string(number);
      },
      m_displacement);
}

// ---- parameters ----

std::unique_ptr<CStudyParamData> CStudyDON::CreateParamData() {
  auto page = std::make_unique<CStdVHFParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_sheetPrice);
  return page;
}

bool CStudyDON::Properties() { return PropertiesWithPrice(*this, m_sheetPrice); }

void CStudyDON::FillDefaultParams(CStudyParamData& page) {
  if (auto* vhf = dynamic_cast<CStdVHFParaData*>(&page)) {
    vhf->m_price = kDefaultPrice;
    vhf->m_period = kDefaultPeriod;
    return;
  }
  m_periods[0] = kDefaultPeriod;
  SetPriceField(kDefaultPrice);
}

// ---- archive ----

void CStudyDON::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring())
    ar.WriteWord(m_periods[0]);
  else
    m_periods[0] = ar.ReadWord();
}
