/*
 * Marks bars by whether their close lies above, below or level with a moving average of a chosen
 * price. Compute rebuilds the codes for the whole series; Refresh runs it and then tells of a
 * change of side, UpdateLast replaces a single code between full runs, and Draw only reads the
 * codes. Parameters loaded from text or from an archive pass through ClampParams, so the computing
 * methods can rely on their ranges.
 */
#include "charttools/swing_trader_system.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"

namespace {

// A close this near its average counts as equal.
constexpr double kEqual = 1e-7;

}  // namespace

CSwingTraderSystem::CSwingTraderSystem() { m_colorBars = 1; }

// An unknown average kind or price kind falls back to 0 or 3 (the close), while period and offset
// are cut to the nearest limit. MovingAverage returns nothing for a kind outside 0-2, so a loader
// that left out this call could end up with no signals.
void CSwingTraderSystem::ClampParams() {
  if (m_maType < 0 || m_maType > 2) m_maType = 0;
  if (m_maPrice < 0 || m_maPrice > 5) m_maPrice = 3;
  m_maPeriod = Clamp(m_maPeriod, 1, kMaxPeriod);
  m_offset = Clamp(m_offset, -kMaxOffset, kMaxOffset);
  m_aboveColor = ClampColour(m_aboveColor);
  m_belowColor = ClampColour(m_belowColor);
  m_equalColor = ClampColour(m_equalColor);
  m_soundAlarm = ClampFlag(m_soundAlarm);
  m_popupNotice = ClampFlag(m_popupNotice);
  m_skipLastBar = ClampFlag(m_skipLastBar);
  m_colorBars = ClampFlag(m_colorBars);
}

// The order of this list is the text format. It must match GetParamText, or stored texts would
// load into the wrong fields.
void CSwingTraderSystem::ApplyParamText(const std::string& text) {
  ParseParamText(text, {&m_maType, &m_maPrice, &m_maPeriod, &m_offset, &m_aboveColor, &m_belowColor, &m_equalColor,
                        &m_soundAlarm, &m_popupNotice, &m_skipLastBar, &m_colorBars, &m_reserved});
  ClampParams();
}

std::string CSwingTraderSystem::GetParamText() const {
  return FormatParamText({m_maType, m_maPrice, m_maPeriod, m_offset, m_aboveColor, m_belowColor, m_equalColor,
                          m_soundAlarm, m_popupNotice, m_skipLastBar, m_colorBars, m_reserved});
}

void CSwingTraderSystem::LoadDefaultParams() { ApplyParamText(AppSettings().m_strTradeSignalParams[1]); }

void CSwingTraderSystem::SaveDefaultParams() {
  CAppSettings& settings = AppSettings();
  settings.m_strTradeSignalParams[1] = GetParamText();
  settings.SaveChart();
}

void CSwingTraderSystem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteInt(m_maType);
    ar.WriteInt(m_maPrice);
    // Older readers take the third word as the kind again.
    ar.WriteInt(m_maType);
    ar.WriteInt(m_offset);
    // Colours are written as words and the other fields as ints; the reading half must keep the
    // same widths and order.
    ar.WriteWord(static_cast<uint16_t>(m_aboveColor));
    ar.WriteWord(static_cast<uint16_t>(m_belowColor));
    ar.WriteWord(static_cast<uint16_t>(m_equalColor));
    ar.WriteInt(m_soundAlarm);
    ar.WriteInt(m_popupNotice);
    ar.WriteInt(m_skipLastBar);
    ar.WriteInt(m_colorBars);
    ar.WriteInt(m_reserved);
    // The period goes into the first spare word, which older readers skip.
    ar.WriteInt(m_maPeriod);
    for (int i = 0; i < 5; ++i) ar.WriteInt(0);
    return;
  }
  // Read into locals: a block cut short leaves the system as it was.
  ar.ReadInt();  // the kind, written again as the third word
  const int32_t price = ar.ReadInt();
  const int32_t type = ar.ReadInt();
  const int32_t offset = ar.ReadInt();
  const int32_t above = ar.ReadWord();
  const int32_t below = ar.ReadWord();
  const int32_t equal = ar.ReadWord();
  const int32_t sound = ar.ReadInt();
  const int32_t popup = ar.ReadInt();
  const int32_t skip = ar.ReadInt();
  const int32_t colorBars = ar.ReadInt();
  const int32_t reserved = ar.ReadInt();
  const int32_t period = ar.ReadInt();
  // The unused words are read too, so that the archive stands at the end of the block for whatever
  // follows.
  for (int i = 0; i < 5; ++i) ar.ReadInt();
  m_maType = type;
  m_maPrice = price;
  m_offset = offset;
  m_aboveColor = above;
  m_belowColor = below;
  m_equalColor = equal;
  m_soundAlarm = sound;
  m_popupNotice = popup;
  m_skipLastBar = skip;
  m_colorBars = colorBars;
  m_reserved = reserved;
  // Blocks written before the period was kept hold 0 there.
  m_maPeriod = period >= 1 && period <= kMaxPeriod ? period : 3;
  ClampParams();
}

// A target of another class receives only the base part. The price, close and average arrays are
// not copied here, as Compute refills them.
void CSwingTraderSystem::CopyTo(CTradeSignal& other) const {
  CTradeSignal::CopyTo(other);
  auto* swing = dynamic_cast<CSwingTraderSystem*>(&other);
  if (!swing) return;
  swing->m_maType = m_maType;
  swing->m_maPrice = m_maPrice;
  swing->m_maPeriod = m_maPeriod;
  swing->m_offset = m_offset;
  swing->m_aboveColor = m_aboveColor;
  swing->m_belowColor = m_belowColor;
  swing->m_equalColor = m_equalColor;
  swing->m_skipLastBar = m_skipLastBar;
  swing->m_reserved = m_reserved;
}

// With high 12, low 9 and close 12, kind 4 gives 10.5 and kind 5 gives 11.
double CSwingTraderSystem::GetBarPrice(const CPriceBar* bar, int kind) {
  if (!bar) return 0.0;
  switch (kind) {
    case 0: return bar->GetOpen();
    case 1: return bar->GetHigh();
    case 2: return bar->GetLow();
    case 3: return bar->GetClose();
    case 4: return (bar->GetHigh() + bar->GetLow()) * 0.5;
    case 5: return (bar->GetHigh() + bar->GetLow() + bar->GetClose()) * 0.3333333333333333;
    default: return 0.0;
  }
}

// Appends to `out`, so the caller passes it empty. Bars before the first full period get no entry,
// and the last entry belongs to the last price: 10 prices with period 3 give 8 averages. Callers
// align the result from its end. Too few prices leave `out` as it was.
void CSwingTraderSystem::MovingAverage(const std::vector<double>& x, std::vector<double>& out, int p, int k) {
  const size_t n = x.size();
  if (p < 1 || n < static_cast<size_t>(p) || k < 0 || k > 2) return;
  const size_t period = static_cast<size_t>(p);
  if (k == 0) {
    double s = 0.0;
    for (size_t j = 0; j < period; ++j) s += x[j];
    out.push_back(s / p);
    for (size_t j = period; j < n; ++j) {
      // The running sum drops the oldest price and takes the new one. For period 3 and prices 10,
      // 11, 12, 16 it goes from 33 to 39, the average from 11 to 13.
      s = s - x[j - period] + x[j];
      out.push_back(s / p);
    }
  } else if (k == 1) {
    double weights = 0.0;
    for (int w = 1; w <= p; ++w) weights += w;
    for (size_t start = 0; start + period <= n; ++start) {
      double s = 0.0;
      // The newest price weighs most: 10, 11, 13 with period 3 give (10 + 22 + 39) / 6, about
      // 11.83.
      for (size_t w = 0; w < period; ++w) s += static_cast<double>(w + 1) * x[start + w];
      out.push_back(s / weights);
    }
  } else {
    const double a = 2.0 / (p + 1);
    // The first price seeds the average, and values are held back until a full period has been
    // seen. For period 3 the factor is 0.5, so 10, 12, 14 run through 11 to 12.5, the first value
    // stored.
    double e = x[0];
    for (size_t j = 1; j < n; ++j) {
      e = a * x[j] + (1 - a) * e;
      if (j + 1 >= period) out.push_back(e);
    }
  }
}

// The near-equal test must come first, or tiny rounding differences would flip the code between
// buy and sell. A NaN fails all three comparisons and ends as none.
int32_t CSwingTraderSystem::CodeOf(double close, double average) const {
  if (std::fabs(close - average) < kEqual) return kSignalBoth;
  if (close > average) return kSignalBuy;
  if (close < average) return kSignalSell;
  return kSignalNone;
}

// Once filled, m_signals holds one code per bar, the match that UpdateLast checks for. With too
// few bars for an average it stays empty, and Draw then does nothing.
void CSwingTraderSystem::Compute() {
  if (!m_pSeries) return;
  m_signals.clear();
  const int32_t n = m_pSeries->GetBarCount();
  // One walk over the bars, which lie apart in memory; the rest works on
  // the two arrays.
  m_prices.resize(static_cast<size_t>(n));
  m_closes.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const CPriceBar* bar = m_pSeries->PeekBar(i);
    m_prices[static_cast<size_t>(i)] = GetBarPrice(bar, m_maPrice);
    m_closes[static_cast<size_t>(i)] = bar->GetClose();
  }
  m_averages.clear();
  MovingAverage(m_prices, m_averages, m_maPeriod, m_maType);
  const int64_t nA = static_cast<int64_t>(m_averages.size());
  if (nA == 0 || n == 0) return;
  m_signals.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    // n - nA is the number of leading bars without an average. For 10 bars and 8 averages, bar 2
    // takes average 0; an offset of 2 moves that average to bar 4, an offset of -1 to bar 1, which
    // leaves bar 9 without one.
    const int64_t j = static_cast<int64_t>(i) - m_offset - (n - nA);
    int32_t code = kSignalNone;
    if (j >= 0 && j < nA) code = CodeOf(m_closes[static_cast<size_t>(i)], m_averages[static_cast<size_t>(j)]);
    m_signals.push_back(code);
  }
}

// The codes are rebuilt even when both notices are off. The newest code is compared with that of
// the bar before it, so a move from equal to buy counts as a change just as one from sell does.
void CSwingTraderSystem::Refresh(int32_t /*bar*/, const CPriceBar* /*priceBar*/, const std::string& /*symbol*/) {
  if (!m_pSeries) return;
  Compute();
  if (!m_soundAlarm && !m_popupNotice) return;
  if (m_signals.size() < 2) return;
  const int32_t q = m_signals.back();
  const int32_t before = m_signals[m_signals.size() - 2];
  // Only a change to a side is told; to equal or none it is not.
  if ((q != kSignalBuy && q != kSignalSell) || q == before) return;
  if (m_soundAlarm) PlayAlert();
  if (m_popupNotice) ShowNotice(NoticeText(q));
}

void CSwingTraderSystem::UpdateLast() {
  // A positive offset would place the newest average past the last bar, where there is no code to
  // replace.
  if (!m_pSeries || m_offset > 0) return;
  const int32_t n = m_pSeries->GetBarCount();
  // A differing count means that bars came or went since the last Compute; the indexes would not
  // fit until it runs again.
  if (n <= 0 || n != static_cast<int32_t>(m_signals.size())) return;
  // The newest average from the prices that end at the newest bar, oldest
  // first as Compute takes them, so a tick and the closed bar agree.
  const int32_t first = std::max(0, n - m_maPeriod);
  std::vector<double> prices;
  prices.reserve(static_cast<size_t>(n - first));
  for (int32_t i = first; i < n; ++i) prices.push_back(GetBarPrice(m_pSeries->PeekBar(i), m_maPrice));
  std::vector<double> average;
  MovingAverage(prices, average, m_maPeriod, m_maType);
  if (average.size() != 1) return;
  // With a shift to the left the newest average belongs to the bar
  // |offset| bars back, as Compute places it.
  const int32_t target = n - 1 + m_offset;
  if (target < 0) return;
  m_signals[static_cast<size_t>(target)] = CodeOf(m_pSeries->PeekBar(target)->GetClose(), average.front());
}

void CSwingTraderSystem::Draw(CChartDC& /*dc*/, int32_t bar, int32_t /*x*/, int32_t /*top*/, int32_t /*bottom*/,
                              double /*close*/, int& code, ChartColor& colour) {
  const int32_t count = static_cast<int32_t>(m_signals.size());
  if (count == 0 || bar < 0 || bar >= count) return;
  // Returning here leaves the caller's code and colour untouched for the newest bar, whereas a bar
  // coded none further down still has its code written.
  if (bar == count - 1 && m_skipLastBar) return;
  const int32_t c = m_signals[static_cast<size_t>(bar)];
  code = c;
  if (c == kSignalNone) return;
  int index = c == kSignalBuy ? m_aboveColor : m_belowColor;
  colour = static_cast<ChartColor>(ColorFromIndex(index));
}
