#include "chart/chart_view.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "chart/chart_calendar.h"
#include "chart/chart_element.h"
#include "platform/trim.h"

std::string TrimUpper(std::string_view text) {
  std::string out(Trim(text));
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

namespace {

bool ValidSlot(int n) { return n >= 0 && n < kChartSeriesSlots; }
bool ValidPane(int pane) { return pane >= 0 && pane < kChartPanes; }

}  // namespace

CCorvantiViewChart::CCorvantiViewChart() {
  m_paneKinds.fill(kPaneKindEmpty);
  m_boxSizes.fill(0.1);
  m_reversals.fill(3);
}

CCorvantiViewChart::~CCorvantiViewChart() = default;

void CCorvantiViewChart::SetCalendar(const CChartCalendar* calendar) { m_calendar = calendar; }

const CChartCalendar& CCorvantiViewChart::Calendar() const { return m_calendar ? *m_calendar : TimetableCalendar(); }

CPriceSeries* CCorvantiViewChart::GetSeries(int n) const { return ValidSlot(n) ? m_series[n].get() : nullptr; }

void CCorvantiViewChart::SetSeries(int n, std::unique_ptr<CPriceSeries> series) {
  if (ValidSlot(n)) m_series[n] = std::move(series);
}

std::unique_ptr<CPriceSeries> CCorvantiViewChart::TakeSeries(int n) {
  return ValidSlot(n) ? std::move(m_series[n]) : nullptr;
}

const std::string& CCorvantiViewChart::GetSeriesSymbol(int n) const {
  static const std::string none;
  return ValidSlot(n) ? m_symbols[n] : none;
}

void CCorvantiViewChart::SetSeriesSymbol(int n, const std::string& symbol) {
  if (!ValidSlot(n)) return;
  m_symbols[n] = TrimUpper(symbol);
  if (n == 1) m_compare = m_symbols[1].empty() ? 0 : 1;
  if (m_hooks.reloadSeries) m_hooks.reloadSeries(n);
}

void CCorvantiViewChart::AddPaneSeries(int pane, int n) {
  if (!ValidPane(pane) || !ValidSlot(n)) return;
  std::vector<int>& list = m_paneSeries[pane];
  if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
}

void CCorvantiViewChart::ClearPaneSeries(int pane) {
  if (ValidPane(pane)) m_paneSeries[pane].clear();
}

const std::vector<int>& CCorvantiViewChart::GetPaneSeries(int pane) const {
  static const std::vector<int> none;
  return ValidPane(pane) ? m_paneSeries[pane] : none;
}

void CCorvantiViewChart::SetBarPeriod(const CBarPeriod& period) {
  m_period = period;
  // Per change and per tick bars carry no range: bar-like panes draw lines.
  if (period.GetType() == kPeriodPerChange || period.GetType() == kPeriodPerTick) {
    for (char& kind : m_paneKinds) {
      if (kind > kPaneKindLine + 1 && kind <= kPaneKindLine + 5) kind = kPaneKindLine;
    }
  }
}

int CCorvantiViewChart::GetRequestBarCount() const {
  int count = std::max(50, m_requestCount);
  // Derived periods are built from finer bars: ask for enough of them.
  int factor = 1;
  switch (m_period.GetType()) {
    case kPeriodYearly: factor = 12; break;
    case kPeriodQuarterly: factor = 3; break;
    case kPeriod8Hours: factor = 8; break;
    case kPeriod6Hours: factor = 6; break;
    case kPeriod4Hours: factor = 4; break;
    case kPeriod3Hours: factor = 3; break;
    case kPeriod2Hours: factor = 2; break;
    case kPeriodFully120Minutes: factor = 8; break;
    case kPeriod90Minutes: factor = 6; break;
    case kPeriodFully60Minutes: factor = 4; break;
    case kPeriodFully30Minutes: factor = 2; break;
    case kPeriodXMinutes:
    case kPeriodTickPeriod: factor = std::clamp(m_period.GetCount(), 1, 60); break;
    default: break;
  }
  return count * factor;
}

void CCorvantiViewChart::ClearTimeAxis() {
  m_timeAxis.clear();
  m_positionMap.clear();
}

void CCorvantiViewChart::ResetPositionMap(const std::vector<CTimeKey>& axis) {
  m_positionMap.clear();
  m_positionMap.reserve(axis.size());
  for (size_t i = 0; i < axis.size(); ++i) m_positionMap.push_back(static_cast<int32_t>(i));
}

void CCorvantiViewChart::AddSeriesToTimeAxis(int n) {
  ClearTimeAxis();
  CPriceSeries* series = GetSeries(n);
  if (n == 0 && series) {
    // Walked newest first; a key newer than the one kept before it is out
    // of order and left out. Collected backwards, then turned round.
    std::vector<CTimeKey> reversed;
    reversed.reserve(static_cast<size_t>(series->GetBarCount()));
    for (int32_t i = series->GetBarCount() - 1; i >= 0; --i) {
      const CTimeKey& key = series->PeekBar(i)->GetTime();
      if (!reversed.empty() && key > reversed.back()) continue;
      reversed.push_back(key);
    }
    m_timeAxis.assign(reversed.rbegin(), reversed.rend());
  }
  ResetPositionMap(m_timeAxis);
}

void CCorvantiViewChart::SetVisibleRange(int32_t first, int32_t last) {
  m_firstVisible = first;
  m_lastVisible = last;
  auto keyOf = [this](int32_t pos, CTimeKey& key) {
    if (pos < 0 || pos >= static_cast<int32_t>(m_positionMap.size())) return;
    int32_t index = m_positionMap[static_cast<size_t>(pos)];
    if (index < 0 || index >= static_cast<int32_t>(m_timeAxis.size())) return;
    key = m_timeAxis[static_cast<size_t>(index)];
  };
  keyOf(first, m_firstVisibleKey);
  keyOf(last, m_lastVisibleKey);
}

void CCorvantiViewChart::ResetVisibleToEnd(bool firstToo) {
  int32_t last = static_cast<int32_t>(m_positionMap.size()) - 1;
  SetVisibleRange(firstToo ? 0 : m_firstVisible, last);
}

void CCorvantiViewChart::SetSessions(const std::vector<CChartSession>& sessions) {
  m_sessions.assign(sessions.begin(), sessions.begin() + static_cast<std::ptrdiff_t>(
                                                             std::min<size_t>(sessions.size(), kChartMaxSessions)));
}

char CCorvantiViewChart::GetPaneKind(int pane) const { return ValidPane(pane) ? m_paneKinds[pane] : kPaneKindEmpty; }

void CCorvantiViewChart::SetPaneKind(int pane, char kind) {
  if (ValidPane(pane)) m_paneKinds[pane] = kind;
}

void CCorvantiViewChart::SetAutoUpdate(bool on, bool moveEnd) {
  m_autoUpdate = on ? 1 : 0;
  if (moveEnd) m_rangeEnd = CTimeKey::FromTime(std::time(nullptr));
}

void CCorvantiViewChart::SetChartTypeCommand(int command) {
  m_lastChartTypeCommand = command;
  if (command >= kChartTypeCommandBase && command < kChartTypeCommandBase + kChartTypeCount) {
    SetPaneKind(0, static_cast<char>(kPaneKindLine + (command - kChartTypeCommandBase)));
  }
  if (m_hooks.chartTypeCommand) m_hooks.chartTypeCommand(command);
}

void CCorvantiViewChart::SetTabTitle(const std::string& title) {
  std::string text = title;
  for (int n = 0; text.empty() && n < kChartSeriesSlots; ++n) text = m_symbols[n];
  if (m_hooks.setTabTitle) m_hooks.setTabTitle(text);
}

bool CCorvantiViewChart::IsSinglePane() const { return m_hooks.isSinglePane ? m_hooks.isSinglePane() : false; }
