// The chart view's live side: quote fields, live bars of the series slots
// and of the transaction panel, in-place updates of the newest bar, and the
// spread evaluation on its worker thread.
//
// In-place updates never repaint at once: they keep copies for the 400 ms
// timer, which draws only the newest bar. New bars extend the time axis,
// the position map and the studies one bar at a time.
#include "chart/chart_live.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "chart/chart_element.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "history/series/bar_period.h"
#include "platform/textconv.h"
#include "platform/trim.h"

namespace {

// Weekly bars of these index families are keyed a week after the newest.
constexpr std::string_view kWeeklyIndexFamilies[] = {"GHSI", "GHHI", "AHSI", "AHHI", "AMCH", "GMCH"};

int32_t FullyGridMinutes(int32_t type) {
  switch (type) {
    case kPeriodFully120Minutes: return 120;
    case kPeriod90Minutes: return 90;
    case kPeriodFully60Minutes: return 60;
    case kPeriodFully30Minutes: return 30;
    default: return 5;
  }
}

bool IsTickRoadType(int32_t type) { return type == kPeriodPerChange || type == kPeriodPerTick; }

// A price the bar carries (neither 0 nor the live no-value mark).
bool IsSetPrice(double v) { return v != 0 && !IsLiveNoValue(v); }

// The session's start on the day of `day`.
CTimeKey SessionStartOn(const CChartSession& session, const CTimeKey& day) {
  return CTimeKey(day.year, day.month, day.day, session.start.hour, session.start.minute, 0);
}

// The latest point of start + k x minutes (k >= 0) not after `key`.
CTimeKey GridPointAtOrBefore(const CTimeKey& start, int32_t minutes, const CTimeKey& key) {
  int64_t a = 0;
  int64_t b = 0;
  if (!start.ToCivilSeconds(a) || !key.ToCivilSeconds(b) || b < a) return key;
  const int64_t step = static_cast<int64_t>(minutes) * 60;
  // Integer division counts the whole steps from start to key and rounds down, because b is not
  // before a here. With start 9:30, 120 minutes and key 13:05, 12900 s / 7200 s gives 1, so the
  // answer is 11:30.
  CTimeKey out = CTimeKey::FromCivilSeconds(a + (b - a) / step * step);
  out.second = 0;
  return out;
}

CPriceBar* NewestOf(CPriceSeries* s) { return s ? s->PeekBar(s->GetBarCount() - 1) : nullptr; }

}  // namespace

bool IsQueuePageField(uint16_t fieldId) {
  return fieldId == kChartFieldBid || fieldId == kChartFieldAsk || (fieldId >= 156 && fieldId <= 159) ||
         (fieldId >= 191 && fieldId <= 198);
}

IChartLiveHost& CChartLive::Host() const {
  static CNullChartLiveHost alone;
  return m_state.host ? *m_state.host : alone;
}

int16_t CChartLive::MainPaneKind() const { return m_chart.layout.paneKinds[0]; }

CChart* CChartLive::MainPaneChart() const { return m_chart.layout.paneCharts[0].get(); }

int32_t CChartLive::AppendAxisKey(const CTimeKey& key) {
  m_chart.timeAxis.push_back(key);
  return static_cast<int32_t>(m_chart.timeAxis.size()) - 1;
}

// The key must be on the axis already, otherwise lastVisibleKey falls back to an empty one.
// Callers take the position count before the new entry goes in, so position is the number of the
// entry pushed here and the map grows without a gap.
void CChartLive::ShowNewPosition(int32_t position) {
  // A new position maps to the axis index of the same number.
  m_chart.lastVisible = position;
  m_chart.positionMap.push_back(position);
  const auto index = static_cast<size_t>(position);
  m_chart.lastVisibleKey = index < m_chart.timeAxis.size() ? m_chart.timeAxis[index] : CTimeKey();
}

void CChartLive::ShowAxisEnd() {
  m_chart.lastVisible = static_cast<int32_t>(m_chart.timeAxis.size()) - 1;
  if (m_chart.lastVisible >= 0) m_chart.lastVisibleKey = m_chart.timeAxis.back();
}

void CChartLive::RedrawHighlighted() {
  m_chart.layout.liveHighlight = 1;
  m_view->Redraw(1);
  m_chart.layout.liveHighlight = 0;
}

void CChartLive::RefreshValueCursor() {
  if (m_chart.input.valueCursor.on) m_view->RefreshCursor();
}

// ---- quote fields ----

void CChartLive::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                              const std::string& value) {
  if (m_chart.waitingFirstTrade && tag1 == kChartFirstTradeTag && tag2 == kChartFirstTradeTag && kind == 2 &&
      !value.empty()) {
    // The day's first trade: the view reloads with it.
    m_chart.waitingFirstTrade = false;
    // The flag is already down and the subscription is dropped before the reset, so a second trade
    // value cannot start another reload.
    m_view->Unsubscribe(symbol, kChartFieldLast, kChartFirstTradeTag, kChartFirstTradeTag);
    m_view->ResetDisplay();
    return;
  }
  // Updates with the queue page's tags end here even when the page is closed or the field is not
  // one of its own, so their bid and ask never overwrite the texts kept below.
  if (tag1 == kChartQueuePageTag && tag2 == kChartQueuePageTag) {
    IChartLiveHost& h = Host();
    if (!value.empty() && IsQueuePageField(fieldId) && h.IsQueuePageOpen()) h.QueueFieldUpdate(value, fieldId);
    return;
  }
  if (fieldId == kChartFieldBid || fieldId == kChartFieldAsk) {
    const std::string text(Trim(value));
    // An empty value keeps the old text.
    if (!text.empty()) (fieldId == kChartFieldBid ? m_chart.bidText : m_chart.askText) = text;
  }
  if (fieldId == kChartFieldQuoteName && tag1 < kChartSeriesSlots) {
    // Only the Simplified Chinese interface shows GB text; the Traditional
    // one keeps the Big5 name as it came.
    const std::string name = m_chart.language == 3 ? Big5ToGB(value) : value;
    m_state.quoteNames[tag1] = TrimUpper(name);
    // One value is enough.
    m_view->Unsubscribe(symbol, kChartFieldQuoteName, tag1, 0);
    m_view->RefreshCaption();
  }
  if (tag1 == kChartTransactionLineTag && !value.empty() && kind != 0) OnTransactionLine(value);
}

// Ticks are gathered in ownTicks until the panel goes live. From then on an open window's two
// pages get the tick, each past its own volume filter, while the panel's list takes it unfiltered,
// so the list also holds what the pages left out.
void CChartLive::OnTransactionLine(const std::string& value) {
  const CTickRecord tick(value);
  CChartTransactionPanel& panel = m_state.panel;
  if (!panel.live) {
    m_state.ownTicks.AddCopy(&tick, 1);
    return;
  }
  if (panel.windowOpen) {
    if (panel.dataPage && !panel.dataFilter.Rejects(tick.GetVolume())) {
      panel.dataPage->AddTick(tick, 1);
      panel.dataPage->RefreshList();
      panel.dataPage->UpdateSummary();
    }
    if (panel.volDistPage && !panel.volDistFilter.Rejects(tick.GetVolume())) {
      panel.volDistPage->AddTick(tick, 1);
      panel.volDistPage->AlignPriceDecimals();
    }
  }
  if (panel.list) panel.list->AddCopy(&tick, 1);
}

// ---- live bars ----

void CChartLive::StoreLiveRepaint(int n, const CPriceBar& bar, const CPriceBar& reference) {
  m_state.repaint.bar = bar;
  m_state.repaint.reference = reference;
  FollowNewestBar();
  // The view's 400 ms timer paints the slot's newest bar.
  m_chart.input.liveBarPending = true;
  m_chart.input.liveBarSlot = n;
}

// panel.list must be set; OnHistoryBars checks it before calling. The tick's volume is the rise of
// the cumulative volume since the last tick: 12,500 after 12,300 gives 200. No rise, or a fall
// when the count starts over, gives 1.
void CChartLive::OnPanelTick(const CPriceBar& bar, const CPriceBar& reference) {
  CChartTransactionPanel& panel = m_state.panel;
  double volume = reference.GetCumVolume() - m_chart.lastTransactionVolume;
  if (!(volume > 0)) volume = 1.0;
  double price = bar.GetClose();
  if (panel.tickSeries) panel.tickSeries->SnapToTick(price);
  m_chart.lastTransactionVolume = reference.GetCumVolume();
  const CTickRecord tick(price, volume, reference.GetTime().GetTime(0), ' ', bar.GetFlag());
  if (panel.dataPage && !panel.dataFilter.Rejects(volume)) {
    panel.dataPage->AddTick(tick, 1);
    panel.dataPage->RefreshList();
    panel.dataPage->UpdateSummary();
  }
  if (panel.volDistPage && !panel.volDistFilter.Rejects(volume)) {
    // The page gets the list without the new tick and the tick beside it, so the list must not be
    // extended until after this call.
    panel.volDistPage->OnNewTick(*panel.list, tick);
    panel.volDistPage->AlignPriceDecimals();
  }
  panel.list->AddCopy(&tick, 1);
}

// Moves the key of a bar that is the first of a session to a time worked out from the session's
// start, instead of the moment its first data came. Types from kPeriodPerChange up keep the time
// they came with.
void CChartLive::SnapNewBarKey(const CPriceSeries& series, int32_t type, CPriceBar& bar,
                               const CPriceBar& newest) const {
  if (type >= kPeriodPerChange) return;
  const std::vector<CChartSession>& sessions = m_chart.sessions;
  const CTimeKey last = newest.GetTime();
  // True when a session starts between the newest bar and the new one. With a start of 13:00, a
  // bar at 13:02 after one at 11:58 opens it; a bar at 13:07 after one at 13:05 does not.
  auto opens = [&](const CTimeKey& start) { return last < start && !(bar.GetTime() < start); };
  if (!sessions.empty()) {
    const CTimeKey first = SessionStartOn(sessions.front(), bar.GetTime());
    if (opens(first)) {
      bar.SetKey(CalcBarEndTime(series, first, 1));
    } else if (IsSessionGridPeriod(type) && m_chart.fullyBySession != 0) {
      // Every later session keeps the grid that starts at the first one.
      for (size_t i = sessions.size(); i-- > 0;)
        if (opens(SessionStartOn(sessions[i], bar.GetTime())))
          bar.SetKey(GridPointAtOrBefore(first, FullyGridMinutes(type), bar.GetTime()));
    } else {
      // Latest session first, stopping at the first hit: with starts at 9:15, 13:00 and 17:15, a
      // bar at 17:16 after one at 11:50 passes two starts and belongs to 17:15.
      for (size_t i = sessions.size(); i-- > 0;) {
        const CTimeKey start = SessionStartOn(sessions[i], bar.GetTime());
        if (opens(start)) {
          bar.SetKey(CalcBarEndTime(series, start, 1));
          break;
        }
      }
    }
  }
  if (type == kPeriodDaily) {
    // Weekend days belong to the Monday after them.
    const int day = bar.GetTime().DayOfWeek();
    // The day is read once before any move, so Saturday takes both steps and Sunday just the
    // second one.
    if (day == 6) bar.GetTime().AddDay();
    if (day == 6 || day == 0) bar.GetTime().AddDay();
  } else if (type == kPeriodWeekly) {
    const std::string code = TrimUpper(series.GetDisplayCode());
    for (std::string_view family : kWeeklyIndexFamilies) {
      if (code.compare(0, family.size(), family) != 0) continue;
      CTimeKey key = last;
      for (int i = 0; i < 7; ++i) key.AddDay();
      bar.SetKey(key);
      break;
    }
  }
}

// Keeps two compared series in step: the series that opens a time first adds it to the axis, and
// the other one gets a filler bar for it unless it is empty or already has that time.
void CChartLive::AppendAlignedBar(int n, std::unique_ptr<CPriceBar> bar) {
  const CTimeKey key = bar->GetTime();
  const int32_t P = PositionCount() - 1;
  m_chart.layout.rightMargin = m_chart.layout.maxRightMargin;
  // With an empty time axis there is no visible key to compare with: the
  // bar starts the axis.
  const int32_t last = m_chart.lastVisible;
  const bool extend = last < 0 || m_chart.timeAxis.empty() || m_view->BarTime(last) < key;
  if (extend) {
    AppendAxisKey(key);
    ShowNewPosition(P + 1);
  }
  AddBarToStudies(n, *bar, m_chart.lastVisible);
  Series(n)->AddBar(std::move(bar));
  CPriceSeries* other = Series(n == 0 ? 1 : 0);
  const CPriceBar* otherNewest = NewestOf(other);
  if (!otherNewest || otherNewest->GetTime().Matches(key)) return;
  // The filler repeats the other series' newest prices under the new key. On tick roads, where the
  // time does not decide, live state 1 marks it for OnHistoryBars, which clears the mark when that
  // series' next bar comes and adds no further one.
  auto pad = std::make_unique<CPriceBar>(*otherNewest);
  pad->SetKey(key);
  if (IsTickRoadType(m_chart.period.GetType())) pad->SetLiveState(1);
  other->AddBar(std::move(pad));
  if (!Host().IsInActiveTab()) return;
  RedrawHighlighted();
}

// Takes the position count before the axis grows, as ShowNewPosition expects. Renko gets no
// position here: its map is built anew by BuildRenkoPositions once OnHistoryBars has stored the
// bar.
void CChartLive::ShowFollowedBar(const CPriceBar& bar) {
  const int32_t next = PositionCount();
  m_chart.layout.rightMargin = m_chart.layout.maxRightMargin;
  AppendAxisKey(bar.GetTime());
  if (MainPaneKind() != kPaneRenko) ShowNewPosition(next);
  const int32_t last = m_chart.lastVisible;
  AddBarToStudies(0, bar, last);
  CChart* price = MainPaneChart();
  if (price && price->GetSignalCount() > 0) price->RefreshSignals(last, &bar, &m_chart.mainSymbol);
  // The newest label group of the time axis takes one more bar.
  std::vector<CChartAxisEntry>& entries = m_chart.layout.axisEntries;
  if (!entries.empty()) ++entries.back().count;
}

void CChartLive::FollowNewestBar() {
  // The studies' newest values and the systems' codes follow every update
  // of the newest bar as it comes, whatever the window does with its
  // picture (a redraw instead of the live paint, or no paint while hidden):
  // a quiet feed leaves them right, and the next bar extends them from it.
  m_chart.layout.ComputeDeferredStudies();
  for (const std::unique_ptr<CChart>& chart : m_chart.layout.paneCharts) {
    if (!chart) continue;
    if (CChartStudyList* studies = chart->GetStudies())
      for (const auto& study : *studies)
        if (study) study->KeepShownNewest();
    chart->UpdateStudiesLastBar();
  }
}

void CChartLive::AddBarToStudies(int n, const CPriceBar& bar, int32_t position) {
  // A study extends bar by bar from lines computed over the bars before.
  m_chart.layout.ComputeDeferredStudies();
  for (CChartStudyList& list : m_chart.layout.paneStudies)
    for (const auto& study : list)
      if (study && study->GetSeriesIndex() == n) study->AddBar(bar, position);
}

// The order of the tests decides a bar's way: the spread formula first, then the transaction
// panel, then a slot with no series, then an update in place, marked by an open without a value,
// and last a new bar. b is what gets drawn or stored, r the reference that goes along to the
// repaint and the data table.
void CChartLive::OnHistoryBars(uint16_t n, uint16_t tag2, const CPriceBar* received, const CPriceBar* reference) {
  if (!received) return;
  const bool slotOk = n < kChartSeriesSlots;
  CPriceSeries* series = slotOk ? Series(n) : nullptr;
  CPriceBar b = *received;
  CPriceBar r = *received;
  if (reference) {
    r = *reference;
  } else if (IsLiveNoValue(b.GetOpen()) && NewestOf(series)) {
    // The builder updated the newest bar just before (OnCacheDone).
    r = *NewestOf(series);
  }
  IChartLiveHost& h = Host();
  auto tickSound = [&] { h.PlayTickSound(); };
  auto restartIncremental = [&] { m_view->RestartIncrementalTimer(); };

  CChartSpreadFormula* spread = m_state.spread && m_view->HasSpreadFormula() ? m_state.spread : nullptr;
  bool newBar = false;
  bool haveM = false;
  CPriceBar m;
  if (spread && slotOk) {
    // Series 0 holds the spread's result, so padding the legs against each other is switched off
    // for a spread chart.
    m_chart.compareAlign = 0;
    const CPriceBar* newest0 = NewestOf(Series(0));
    newBar = newest0 && newest0->GetTime() < b.GetTime();
    spread->SetLiveLegBar(n, b);
    if (const CPriceBar* result = spread->ComputeLiveBar()) {
      haveM = true;
      m = *result;
      m.SetKey(b.GetTime());
      CPriceBar& w = spread->GetLiveBar();
      w.CopyFrom(r);
      w.SetClose(m.GetClose());
      // An open, high or low without a price stays that way, so the reference bar still shows
      // which prices the leg's bar carried.
      if (IsSetPrice(w.GetOpen())) w.SetOpen(m.GetOpen());
      if (IsSetPrice(w.GetHigh())) w.SetHigh(m.GetHigh());
      if (IsSetPrice(w.GetLow())) w.SetLow(m.GetLow());
      if (!newBar) {
        restartIncremental();
        tickSound();
        StoreLiveRepaint(0, m, w);
        m_view->UpdateDataTableLastRow(0, w, 0);
        return;
      }
      if (n == 0) {
        b = m;
        r = w;
      }
    }
  }
  // Taken from the received bar since b may now hold the spread's result; spreadLegs needs leg 0's
  // own prices.
  const CPriceBar legBar = *received;

  if (tag2 == kChartPanelTag) {
    if (m_state.panel.list) OnPanelTick(b, r);
    return;
  }
  if (!series) {
    RefreshValueCursor();
    return;
  }
  restartIncremental();
  if (IsLiveNoValue(b.GetOpen())) {
    tickSound();
    StoreLiveRepaint(n, b, r);
    m_view->UpdateDataTableLastRow(n, r, 0);
    if (MainPaneKind() == kPaneRenko) m_view->BuildRenkoPositions(0);
    return;
  }
  if (m_state.newBarAlarm) h.PlayNewBarAlarm();
  auto c = std::make_unique<CPriceBar>(b);
  CPriceBar* newest = NewestOf(series);
  const int32_t type = m_chart.period.GetType();
  if (newest) SnapNewBarKey(*series, type, *c, *newest);
  if (spread && newBar && haveM) m.SetKey(c->GetTime());
  const int32_t P = PositionCount() - 1;

  if (m_chart.compareAlign != 0) {
    // The other series may have opened this time and left a filler here. If the compared series
    // was padded to 10:05, its own 10:05 bar matches and is shown in place instead of being added
    // a second time.
    const bool same =
        newest && (IsTickRoadType(type) ? newest->GetLiveState() != 0 : newest->GetTime().Matches(c->GetTime()));
    if (same) {
      newest->SetLiveState(0);
      tickSound();
      StoreLiveRepaint(n, b, r);
      m_view->PaintLiveBar(n);
      m_view->UpdateDataTableLastRow(n, r, 0);
      return;
    }
    AppendAlignedBar(n, std::move(c));
    return;
  }

  const bool inActiveTab = h.IsInActiveTab();
  // True when the newest position was the last one on screen in a visible chart; a chart that has
  // been scrolled back keeps its view.
  const bool follow = P >= 0 && P == m_chart.lastVisible && inActiveTab;
  // The spread result as a new bar of series 0, when a leg opened one.
  auto spreadLegs = [&](bool followed) {
    if (!spread) return;
    if (n == 0) {
      // Series 0 holds results, so leg 0's own bar cannot be read back from it and is handed over
      // here. The other legs keep their own prices in their series, which is why this runs after
      // AddBar.
      spread->SetLegBar(0, legBar);
      return;
    }
    if (newBar && haveM) {
      auto shown = std::make_unique<CPriceBar>(m);
      if (followed) {
        ShowFollowedBar(*shown);
      } else {
        AddBarToStudies(0, *shown, AppendAxisKey(shown->GetTime()));
      }
      if (CPriceSeries* s0 = Series(0)) s0->AddBar(std::move(shown));
    }
    if (const CPriceBar* legNewest = NewestOf(series)) spread->SetLegBar(n, *legNewest);
  };

  if (follow) {
    if (n == 0) ShowFollowedBar(*c);
    const CPriceBar shown = *c;
    series->AddBar(std::move(c));
    spreadLegs(true);
    m_view->UpdateDataTableLastRow(n, shown, 1);
    tickSound();
    if (b.GetLiveState() != 0)
      m_view->Redraw(1);
    else
      m_chart.input.repaintPending = true;
  } else {
    CChart* price = MainPaneChart();
    // The systems follow series 0 only: a compared series' bar is not theirs.
    if (n == 0 && price && price->GetSignalCount() > 0)
      price->RefreshSignals(m_chart.lastVisible, c.get(), &m_chart.mainSymbol);
    if (n == 0) AddBarToStudies(0, *c, AppendAxisKey(c->GetTime()));
    series->AddBar(std::move(c));
    spreadLegs(false);
    if (!inActiveTab) {
      // A hidden chart shows the newest bar when it comes back.
      ShowAxisEnd();
    }
  }
  if (MainPaneKind() == kPaneRenko) {
    m_view->BuildRenkoPositions(0);
    m_view->Redraw(0);
  }
  RefreshValueCursor();
}

// ---- the newest bar updated in place ----

void CChartLive::OnCacheDone(uint16_t n, uint16_t tag2, const CPriceBar* bar) {
  // The panel's tick series is not a slot of the chart.
  if (!bar || tag2 == kChartPanelTag || n >= kChartSeriesSlots) return;
  if (m_state.spread && m_view->HasSpreadFormula()) {
    OnCacheDoneSpread(n, tag2, *bar);
    return;
  }
  CPriceSeries* series = Series(n);
  CPriceBar* newest = NewestOf(series);
  if (!newest) return;
  if (newest->GetTime() < bar->GetTime()) {
    CPriceBar next = *bar;
    if (m_view->IsCacheEnabled() && m_chart.period.GetType() > kPeriodDaily) {
      // With the cache on, bars above daily get their own volume as the difference of two running
      // totals: 5,000 now against 4,200 at the newest bar gives 800.
      next.SetVolume(bar->GetCumVolume() - newest->GetCumVolume());
      next.SetTurnover(bar->GetCumTurnover() - newest->GetCumTurnover());
    }
    OnHistoryBars(n, tag2, &next, &next);
    return;
  }
  newest->MergeFrom(*bar);
  if (newest->GetLiveState() == -1) m_view->Redraw(1);
  RefreshValueCursor();
}

void CChartLive::OnCacheDoneSpread(int n, uint16_t tag2, const CPriceBar& bar) {
  CChartSpreadFormula& spread = *m_state.spread;
  if (!spread.IsResultReady()) return;
  auto mergeResult = [&](const CPriceBar& leg) {
    const CPriceBar* q = spread.ComputeBar();
    CPriceBar* newest0 = NewestOf(Series(0));
    if (q && newest0) newest0->MergeFrom(*q);
    if (leg.GetLiveState() == -1) m_view->Redraw(1);
    RefreshValueCursor();
  };
  if (n != 0) {
    const CPriceBar* legNewest = NewestOf(Series(n));
    if (!legNewest) return;
    spread.SetLegBar(n, *legNewest);
    mergeResult(*legNewest);
    return;
  }
  // The formula's copy of leg 0 is what the new bar is measured against, because series 0 holds
  // the results and not the leg's own totals.
  const CPriceBar* g = spread.GetLegBar(0);
  if (!g) return;
  if (!(g->GetTime() < bar.GetTime())) {
    spread.SetLegBar(0, bar);
    mergeResult(bar);
    return;
  }
  CPriceBar next = bar;
  if (m_view->IsCacheEnabled() && m_chart.period.GetType() > kPeriodDaily) {
    next.SetVolume(bar.GetCumVolume() - g->GetCumVolume());
    next.SetTurnover(bar.GetCumTurnover() - g->GetCumTurnover());
  }
  OnHistoryBars(static_cast<uint16_t>(n), tag2, &next, &next);
}

// ---- the spread evaluation ----

void CChartLive::SetSpreadFormula(CChartSpreadFormula* formula) {
  if (formula == m_state.spread) return;
  // A running evaluation still uses the old formula.
  m_state.spreadWorker.Join();
  m_state.spread = formula;
}

bool CChartLive::StartSpreadEvaluation() {
  CChartSpreadFormula* spread = m_state.spread;
  if (!m_view->HasSpreadFormula() || !spread || spread->IsResultReady()) return false;
  const int legs = std::clamp(spread->GetLegCount(), 0, kChartSeriesSlots);
  for (int i = 0; i < legs; ++i) {
    const CPriceSeries* s = Series(i);
    // A leg may be up to 3 bars short of itemCount: with 500 expected, 497 are enough and 496 are
    // not, and a missing series counts as 0. After a false the start timer keeps running and asks
    // again.
    if (m_chart.itemCount - (s ? s->GetBarCount() : 0) > 3) return false;
  }
  if (spread->IsBusy() || m_state.spreadWorker.IsRunning()) return false;
  return m_state.spreadWorker.Start(*spread, {Series(0), Series(1), Series(2)});
}

bool CChartLive::FinishSpreadEvaluation() {
  CChartSpreadFormula* spread = m_state.spread;
  if (!m_view->HasSpreadFormula() || !spread) return false;
  bool done = false;
  std::unique_ptr<CPriceSeries> result = m_state.spreadWorker.TakeResult(done);
  if (done) {
    if (CPriceSeries* s0 = Series(0); s0 && result) TakeComputedBars(*s0, *result);
    spread->SetResultReady(true);
  }
  return spread->IsResultReady();
}

// Copies bar by bar, so the worker shares no bar with the chart, which may go on adding and
// merging live bars while the formula runs.
std::unique_ptr<CPriceSeries> CopyChartSeries(const CPriceSeries& source) {
  auto copy = std::make_unique<CPriceSeries>();
  copy->SetSymbol(source.GetSymbol());
  copy->SetPeriod(source.GetPeriod());
  copy->SetStartKey(source.GetStartKey());
  copy->SetEndKey(source.GetEndKey());
  copy->CopyAttributes(source);
  for (int32_t i = 0; i < source.GetBarCount(); ++i) {
    auto bar = std::make_unique<CPriceBar>();
    bar->CopyFrom(*source.PeekBar(i));
    copy->AddBar(std::move(bar));
  }
  return copy;
}

// Bars may have come in during the evaluation, so just the common front part is taken, and it ends
// at the first pair of unequal times: with 502 bars here and 500 computed, at most 500 are
// replaced. The result is the number taken.
int32_t TakeComputedBars(CPriceSeries& target, const CPriceSeries& computed) {
  const int32_t count = std::min(target.GetBarCount(), computed.GetBarCount());
  int32_t taken = 0;
  for (int32_t i = 0; i < count; ++i) {
    CPriceBar* to = target.PeekBar(i);
    const CPriceBar* from = computed.PeekBar(i);
    if (to->GetTime() != from->GetTime()) break;
    const int32_t live = to->GetLiveState();
    to->CopyFrom(*from);
    // The live state is the target's own and may have changed since the copy was made, so it
    // outlasts the overwrite.
    to->SetLiveState(live);
    ++taken;
  }
  if (taken > 0) target.MarkBarsChanged();
  return taken;
}

// The thread shares ownership of the slot but holds the formula by reference, so the formula must
// live until Join. The slot is stored once the thread has started, so a failed start leaves none
// behind.
bool CChartSpreadWorker::Start(CChartSpreadFormula& formula, const std::array<CPriceSeries*, 3>& series) {
  if (IsRunning()) return false;
  auto slot = std::make_shared<Slot>();
  for (size_t i = 0; i < series.size(); ++i)
    if (series[i]) slot->series[i] = CopyChartSeries(*series[i]);
  try {
    m_thread = std::thread([slot, &formula] {
      std::array<CPriceSeries*, 3> legs{slot->series[0].get(), slot->series[1].get(), slot->series[2].get()};
      formula.ComputeSeries(legs.data(), 3);
      // The computing is done outside the lock, which guards the done flag; whoever sees the flag
      // set under the lock also sees the finished bars.
      std::lock_guard<std::mutex> guard(slot->lock);
      slot->done = true;
    });
  } catch (const std::system_error&) {
    return false;
  }
  m_slot = std::move(slot);
  return true;
}

// Does not wait for a running evaluation: done stays false until the thread has set its flag, and
// Join is then short. The result is what the formula left in the copy of series 0, null if there
// was no such series. The slot is cleared, so a second call reports nothing done.
std::unique_ptr<CPriceSeries> CChartSpreadWorker::TakeResult(bool& done) {
  done = false;
  if (!m_slot) return nullptr;
  {
    std::lock_guard<std::mutex> guard(m_slot->lock);
    if (!m_slot->done) return nullptr;
  }
  Join();
  done = true;
  std::unique_ptr<CPriceSeries> result = std::move(m_slot->series[0]);
  m_slot.reset();
  return result;
}

// Blocks until the thread ends. Joining a thread that is not joinable throws, hence the test,
// which also lets this be called repeatedly.
void CChartSpreadWorker::Join() {
  if (m_thread.joinable()) m_thread.join();
}

// The view's accessors of its live state.
