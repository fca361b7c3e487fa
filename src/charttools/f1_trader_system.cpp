/*
 * Turns closes that break out of the recent highs or lows into buy and sell signals, and draws and
 * hit-tests arrows for them. Compute walks the whole series and leaves one code per bar in
 * m_signals, the direction in force in m_position, and two sliding windows that end just before
 * the newest bar. Refresh carries that state on when a bar is added, and UpdateLast tests the
 * newest bar again as its close moves, so both build on what Compute left. Parameters read from
 * text or from an archive are clamped, but the signals change only when one of these three runs.
 */
#include "charttools/f1_trader_system.h"

#include <charconv>

#include "chart/chart_region.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"

namespace {

// The section tags of the block's later items, as they lie in the file.
const CGuid kTagPopup{{0x28, 0xF2, 0x27, 0xAE, 0xA0, 0xDA, 0xE4, 0x49, 0xA0, 0x8F, 0x46, 0x7B, 0x0C, 0xC2, 0xD0, 0x3D}};
const CGuid kTagShowNext{
    {0x2A, 0x85, 0x84, 0x32, 0xAF, 0x95, 0x24, 0x43, 0xAD, 0xAE, 0x98, 0xAB, 0x02, 0xE3, 0xB7, 0x44}};
const CGuid kTagSound{{0x14, 0x21, 0x49, 0xB9, 0x8C, 0xAF, 0x44, 0x4D, 0x94, 0x60, 0x31, 0xB1, 0x4C, 0x66, 0xD2, 0x0F}};
const CGuid kTagColorBars{
    {0x10, 0xF4, 0x93, 0xA3, 0x1A, 0x74, 0xF9, 0x42, 0xB1, 0xEA, 0x37, 0x31, 0xB2, 0x8F, 0x61, 0x40}};
const CGuid kTagShowPrice{
    {0xF8, 0xF9, 0x81, 0xB8, 0x1D, 0x53, 0x19, 0x45, 0xA7, 0xCC, 0xF7, 0x2B, 0x3C, 0x12, 0x9F, 0x68}};

// A breakout must clear the window by more than this.
constexpr double kBreakout = 1e-6;

ChartColor PaletteColour(int32_t index) {
  int i = index;
  return static_cast<ChartColor>(ColorFromIndex(i));
}

}  // namespace

// ---- sliding extreme ----

void CSlidingExtreme::Clear() {
  // Both counters restart with the candidates, because PopOldest matches a candidate's index
  // against m_popped.
  m_candidates.clear();
  m_pushed = m_popped = 0;
}

// Keeps the candidates ordered from the window's extreme at the front to the newest value at the
// back, so the extreme is found without a scan. For a largest-value window, pushing 5, 3, 4 leaves
// 5 and 4: the 3 can go, as the 4 outlives it.
void CSlidingExtreme::Push(double value) {
  // A value the new one equals or beats can never be the extreme again.
  while (!m_candidates.empty() && (m_largest ? m_candidates.back().value <= value : m_candidates.back().value >= value))
    m_candidates.pop_back();
  m_candidates.push_back({m_pushed++, value});
}

void CSlidingExtreme::PopOldest() {
  if (Empty()) return;
  // The oldest value may already have been dropped by a later Push, and then only the counter
  // moves. After 5, 3, 4 the first call removes the 5, while the second finds the 4 (index 2) in
  // front and leaves it.
  if (!m_candidates.empty() && m_candidates.front().index == m_popped) m_candidates.pop_front();
  ++m_popped;
}

// ---- the system ----

CF1TraderSystem::CF1TraderSystem() { m_colorBars = 0; }

std::string CF1TraderSystem::GetTitle() const { return "V-1 Edazaz Erirer"; }

// The lower limit of 1 for the periods means that a bar is tested only when at least one earlier
// bar is in the window.
void CF1TraderSystem::ClampParams() {
  m_buyPeriod = Clamp(m_buyPeriod, 1, kMaxPeriod);
  m_sellPeriod = Clamp(m_sellPeriod, 1, kMaxPeriod);
  m_buyColor = ClampColour(m_buyColor);
  m_sellColor = ClampColour(m_sellColor);
  m_soundAlarm = ClampFlag(m_soundAlarm);
  m_popupNotice = ClampFlag(m_popupNotice);
  m_showOnNextInterval = ClampFlag(m_showOnNextInterval);
  m_colorBars = ClampFlag(m_colorBars);
  m_showPrice = ClampFlag(m_showPrice);
}

void CF1TraderSystem::ApplyParamText(const std::string& text) {
  // The order of this list is the text format and must match GetParamText. It differs from the
  // archive, where the notice comes before the sound.
  ParseParamText(text, {&m_buyPeriod, &m_sellPeriod, &m_buyColor, &m_sellColor, &m_soundAlarm, &m_popupNotice,
                        &m_showOnNextInterval, &m_colorBars, &m_showPrice});
  ClampParams();
}

std::string CF1TraderSystem::GetParamText() const {
  return FormatParamText({m_buyPeriod, m_sellPeriod, m_buyColor, m_sellColor, m_soundAlarm, m_popupNotice,
                          m_showOnNextInterval, m_colorBars, m_showPrice});
}

// The defaults lie in slot 0 of the trade signal settings, the slot SaveDefaultParams writes.
void CF1TraderSystem::LoadDefaultParams() { ApplyParamText(AppSettings().m_strTradeSignalParams[0]); }

void CF1TraderSystem::SaveDefaultParams() {
  CAppSettings& settings = AppSettings();
  settings.m_strTradeSignalParams[0] = GetParamText();
  settings.SaveChart();
}

void CF1TraderSystem::Serialize(CArchive& ar) {
  // Two periods as ints and two colours as words come first without tags; each later item is a tag
  // followed by an int.
  if (ar.IsStoring()) {
    ar.WriteInt(m_buyPeriod);
    ar.WriteInt(m_sellPeriod);
    ar.WriteWord(static_cast<uint16_t>(m_buyColor));
    ar.WriteWord(static_cast<uint16_t>(m_sellColor));
    const std::pair<const CGuid*, int32_t> tagged[] = {{&kTagPopup, m_popupNotice},
                                                       {&kTagShowNext, m_showOnNextInterval},
                                                       {&kTagSound, m_soundAlarm},
                                                       {&kTagColorBars, m_colorBars},
                                                       {&kTagShowPrice, m_showPrice}};
    for (const auto& [tag, value] : tagged) {
      ar.WriteGuid(*tag);
      ar.WriteInt(value);
    }
    return;
  }
  // Read into a copy: a block cut short leaves the system as it was.
  int32_t values[9] = {m_buyPeriod,          m_sellPeriod, m_buyColor,  m_sellColor, m_popupNotice,
                       m_showOnNextInterval, m_soundAlarm, m_colorBars, m_showPrice};
  values[0] = ar.ReadInt();
  values[1] = ar.ReadInt();
  values[2] = ar.ReadWord();
  values[3] = ar.ReadWord();
  // Older files end before a tag: the fields keep their values.
  const CGuid* tags[] = {&kTagPopup, &kTagShowNext, &kTagSound, &kTagColorBars, &kTagShowPrice};
  // Tag i fills slot 4 + i, so the tags, the slots and the assignments below must keep one order:
  // kTagSound is the third tag and lands in values[6], the sound alarm.
  for (int i = 0; i < 5; ++i)
    if (ar.ReadGuidTag(*tags[i])) values[4 + i] = ar.ReadInt();
  m_buyPeriod = values[0];
  m_sellPeriod = values[1];
  m_buyColor = values[2];
  m_sellColor = values[3];
  m_popupNotice = values[4];
  m_showOnNextInterval = values[5];
  m_soundAlarm = values[6];
  m_colorBars = values[7];
  m_showPrice = values[8];
  // Values from the archive are taken as they come, so the ranges are enforced here.
  ClampParams();
}

void CF1TraderSystem::CopyTo(CTradeSignal& other) const {
  CTradeSignal::CopyTo(other);
  // A target of another kind receives only what the base class copies.
  auto* f1 = dynamic_cast<CF1TraderSystem*>(&other);
  if (!f1) return;
  f1->m_buyPeriod = m_buyPeriod;
  f1->m_sellPeriod = m_sellPeriod;
  f1->m_buyColor = m_buyColor;
  f1->m_sellColor = m_sellColor;
  f1->m_showOnNextInterval = m_showOnNextInterval;
  f1->m_showPrice = m_showPrice;
}

// ---- computing ----

int32_t CF1TraderSystem::Test(double c, int32_t r, bool buy, bool sell) const {
  // A direction already in force, passed as r, isn't signalled again. With a highest high of 100,
  // a close of 100.5 gives a buy if r isn't buy, while a close of exactly 100 gives nothing.
  int32_t code = kSignalNone;
  if (buy && !m_highWindow.Empty() && c - m_highWindow.Extreme() > kBreakout && r != kSignalBuy) code = kSignalBuy;
  if (sell && !m_lowWindow.Empty() && c - m_lowWindow.Extreme() < -kBreakout && r != kSignalSell) code += kSignalSell;
  return code;
}

// Rebuilds everything from the first bar, so it can be called again after a change of periods or
// of the series. Without a series the old state stays.
void CF1TraderSystem::Compute() {
  if (!m_pSeries) return;
  m_signals.clear();
  m_highWindow.Clear();
  m_lowWindow.Clear();
  m_position = 0;
  m_priorPosition = 0;
  const int32_t n = m_pSeries->GetBarCount();
  m_signals.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const CPriceBar& bar = *m_pSeries->PeekBar(i);
    const double c = bar.GetClose();
    int32_t code = kSignalNone;
    // With a period of 3, bar 3 is the first one tested, against the highs of bars 0 to 2. The
    // test comes before this bar's own high is pushed, since a close can't exceed its own bar's
    // high.
    if (i >= m_buyPeriod && Test(c, m_position, true, false) == kSignalBuy) {
      code = kSignalBuy;
      m_position = kSignalBuy;
    }
    if (i >= m_sellPeriod && Test(c, m_position, false, true) == kSignalSell) {
      code += kSignalSell;
      m_position = code;
    }
    // A code is stored even when it is none, so an index into m_signals is also a bar number.
    m_signals.push_back(code);
    // The windows hold the bars before the newest bar only.
    if (i + 1 == n) break;
    m_highWindow.Push(bar.GetHigh());
    m_lowWindow.Push(bar.GetLow());
    // Pushing first and popping from bar number m_buyPeriod on keeps the window at m_buyPeriod
    // bars: with a period of 3, bar 3 goes in and bar 0 goes out.
    if (i >= m_buyPeriod) m_highWindow.PopOldest();
    if (i >= m_sellPeriod) m_lowWindow.PopOldest();
  }
  // When the newest bar itself set the direction, the opposite one is remembered, so that
  // UpdateLast can test that bar again as if its signal hadn't happened yet.
  if (m_position != 0 && !m_signals.empty() && m_signals.back() == m_position)
    m_priorPosition = m_position == kSignalBuy ? kSignalSell : kSignalBuy;
}

void CF1TraderSystem::Announce(int32_t code, bool withNotice, bool withSound) {
  if (withNotice) ShowNotice(NoticeText(code));
  if (withSound) PlayAlert();
}

void CF1TraderSystem::Refresh(int32_t /*bar*/, const CPriceBar* priceBar, const std::string& /*symbol*/) {
  if (!m_pSeries || m_signals.empty() || !priceBar) return;
  // The closed bar's code confirmed against the direction in force.
  const int32_t p = m_signals.back();
  // UpdateLast changes the newest bar's code but not m_position, so a turn found while the bar was
  // forming takes effect here. This must precede the tests below, which compare against the
  // direction in force.
  if (m_position != 0 && p != 0 && p != m_position) {
    m_priorPosition = 0;
    m_position = p;
    Announce(m_position, m_popupNotice && m_showOnNextInterval, m_soundAlarm != 0);
  }
  const int32_t n = m_pSeries->GetBarCount();
  // The bar at n - 1 was kept out of the windows while it was the newest; now it joins them,
  // before the new bar is tested.
  if (const CPriceBar* closed = m_pSeries->PeekBar(n - 1)) {
    // Until the window holds a full period it only grows; after that one bar leaves for each that
    // enters.
    if (m_highWindow.Size() >= static_cast<size_t>(m_buyPeriod)) m_highWindow.PopOldest();
    m_highWindow.Push(closed->GetHigh());
    if (m_lowWindow.Size() >= static_cast<size_t>(m_sellPeriod)) m_lowWindow.PopOldest();
    m_lowWindow.Push(closed->GetLow());
  }
  const double c = priceBar->GetClose();
  int32_t code = kSignalNone;
  // The new bar gets number n, so this is the same condition as i >= m_buyPeriod in Compute.
  if (n >= m_buyPeriod && Test(c, m_position, true, false) == kSignalBuy) {
    code = kSignalBuy;
    m_position = kSignalBuy;
  }
  if (n >= m_sellPeriod && Test(c, m_position, false, true) == kSignalSell) {
    code += kSignalSell;
    m_position = code;
  }
  m_signals.push_back(code);
  // The notice appears at once only if signals aren't held back to the next interval; otherwise
  // the step at the top shows it once the bar has closed.
  if (code != 0) Announce(code, m_popupNotice && !m_showOnNextInterval, m_soundAlarm != 0);
  m_priorPosition = m_position != 0 && code == m_position ? (m_position == kSignalBuy ? kSignalSell : kSignalBuy) : 0;
}

void CF1TraderSystem::UpdateLast() {
  if (!m_pSeries) return;
  const int32_t n = m_pSeries->GetBarCount();
  // Each bar needs its code already in place, so nothing happens before Compute or Refresh has
  // supplied one.
  if (n <= 0 || static_cast<int32_t>(m_signals.size()) < n) return;
  const double c = m_pSeries->PeekBar(n - 1)->GetClose();
  int32_t& newest = m_signals[static_cast<size_t>(n - 1)];
  const int32_t old = newest;
  // If the newest bar made the current direction, testing against that direction would suppress
  // its own signal. With m_priorPosition set to sell, a buy stays while the close holds above the
  // highs and becomes none when it falls back.
  const int32_t r = m_priorPosition != 0 ? m_priorPosition : m_position;
  // The newest bar has number n - 1, hence the strict comparison: with a period of 3, four bars
  // are needed.
  const int32_t code = Test(c, r, n > m_buyPeriod, n > m_sellPeriod);
  // An unchanged code ends here, so repeated updates don't repeat the alert.
  if (code == old) return;
  newest = code;
  // Without the notice the forming bar stays silent.
  if (code != 0 && m_popupNotice && !m_showOnNextInterval) Announce(code, true, m_soundAlarm != 0);
}

// ---- drawing ----

std::vector<CChartPoint> CF1TraderSystem::CreateArrowRegion(int kind, int32_t x, int32_t top, int32_t bottom) {
  // Kind 1 is the buy arrow, pointing up from below the bar: with bottom at 200 its tip is at 210
  // and its tail ends at 226. The other kind points down from above the top.
  if (kind == 1) {
    const int32_t u = bottom;
    return {{x, u + 10},     {x - 4, u + 19}, {x - 1, u + 19}, {x - 1, u + 26},
            {x + 2, u + 26}, {x + 2, u + 19}, {x + 4, u + 19}};
  }
  const int32_t t = top;
  return {{x, t - 10},     {x - 4, t - 19}, {x - 1, t - 19}, {x - 1, t - 26},
          {x + 2, t - 26}, {x + 2, t - 19}, {x + 5, t - 19}};
}

void CF1TraderSystem::Draw(CChartDC& dc, int32_t bar, int32_t x, int32_t top, int32_t bottom, double close, int& code,
                           ChartColor& colour) {
  const int32_t count = static_cast<int32_t>(m_signals.size());
  if (count == 0 || bar < 0 || bar >= count) return;
  // The newest bar's signal can still change, so with this option its arrow waits until another
  // bar follows.
  if (bar == count - 1 && m_showOnNextInterval) return;
  const int32_t c = m_signals[static_cast<size_t>(bar)];
  code = c;
  if (c == 0) return;
  auto fill = [&dc, x, top, bottom](int kind, ChartColor fillColour) {
    const std::vector<CChartPoint> arrow = CreateArrowRegion(kind, x, top, bottom);
    dc.SetPen(fillColour);
    dc.SetBrush(fillColour);
    dc.Polygon(arrow.data(), arrow.size());
  };
  if (c == kSignalSell || c == kSignalBoth) {
    m_sellColor = ClampColour(m_sellColor);
    colour = PaletteColour(m_sellColor);
    fill(2, colour);
  }
  // Drawn after the sell arrow, so when both are present the buy colour is the one handed back and
  // used for the price.
  if (c == kSignalBuy || c == kSignalBoth) {
    m_buyColor = ClampColour(m_buyColor);
    colour = PaletteColour(m_buyColor);
    fill(1, colour);
  }
  if (!m_showPrice) return;
  // "%g" in every locale.
  char buffer[32];
  // Six significant digits, so 1234.567 is shown as 1234.57.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, close, std::chars_format::general, 6);
  const std::string text = ec == std::errc() ? std::string(buffer, end) : std::string();
  const int32_t w = dc.GetTextExtent(text).cx;
  int32_t left = x - w / 2;
  // A centred text that would start left of pixel 0 starts at the bar instead.
  if (left < 0) left = x;
  dc.Save();
  dc.SetTextColor(colour);
  dc.TextOut(left, c == kSignalSell ? top - 40 : bottom + 25, text);
  dc.Restore();
}

bool CF1TraderSystem::HitTest(CChartPoint point, int32_t bar, int32_t x, int32_t top, int32_t bottom) {
  const int32_t count = static_cast<int32_t>(m_signals.size());
  if (count == 0 || bar < 0 || bar >= count) return false;
  const int32_t c = m_signals[static_cast<size_t>(bar)];
  if (c == 0) return false;
  // Uses the polygons that Draw fills, so the clickable area follows any change to the arrow's
  // shape.
  if ((c == kSignalSell || c == kSignalBoth) &&
      CChartRegion::PolygonContains(CreateArrowRegion(2, x, top, bottom), point))
    return true;
  if (c == kSignalBuy || c == kSignalBoth)
    return CChartRegion::PolygonContains(CreateArrowRegion(1, x, top, bottom), point);
  return false;
}
