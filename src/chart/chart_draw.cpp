// The chart view's studies by series and its reloading: which studies
// recompute or go with a series, and the spread legs and series loaded
// again.
#include <algorithm>
#include <string>

#include "chart/chart_data_source.h"
#include "chart/chart_draw_host.h"
#include "chart/chart_element.h"
#include "chart/chart_view.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"

namespace {

constexpr int kSpreadStartTimer = 911;

}  // namespace

// ---- studies by series ----

void CCorvantiViewChart::MarkSeriesStudies(int n, bool flag) {
  for (CChartStudyList& list : m_layout->paneStudies)
    for (const auto& study : list)
      if (study && study->GetSeriesIndex() == n) study->SetNeedRecalc(flag);
}

void CCorvantiViewChart::RecalcAllStudies(bool flag) {
  m_layout->studiesDeferred = false;
  for (CChartStudyList& list : m_layout->paneStudies) {
    for (const auto& study : list) {
      if (!study) continue;
      study->SetNeedRecalc(flag);
      study->EnsureStudyData();
    }
  }
}

void CCorvantiViewChart::RemoveSeriesStudies(int n) {
  for (int pane = 0; pane < kChartPanes; ++pane) {
    CChartStudyList& list = m_layout->paneStudies[pane];
    for (auto it = list.begin(); it != list.end();) {
      if (*it && (*it)->GetSeriesIndex() == n) {
        if (GetSelectedObject() == it->get()) SetSelectedObject(nullptr);
        it = list.erase(it);
      } else {
        ++it;
      }
    }
    if (GetPaneKind(pane) == kPaneKindStudies && list.empty()) SetPaneKind(pane, kPaneKindEmpty);
  }
}

// ---- reloading ----

// With a spread formula the legs take the formula's symbols again, its
// result is reset and the spread build restarts.
void CCorvantiViewChart::ResetSpreadLegs() {
  if (!HasSpreadFormula()) return;
  for (int leg = 0; leg < kChartSeriesSlots; ++leg) {
    const std::string symbol = SpreadView().SpreadLegSymbol(leg);
    if (!symbol.empty()) SetSeriesSymbol(leg, symbol);
  }
  SpreadView().ResetSpreadResult();
  SpreadView().StartSpreadTimer(kSpreadStartTimer, 500);
}

void CCorvantiViewChart::AlignSpreadSeries(int n) {
  if (!HasSpreadFormula() || n < 0 || n >= kChartSeriesSlots) return;
  // The last leg to arrive does the work.
  for (int leg = n; leg < kChartSeriesSlots; ++leg) {
    if (m_symbols[leg].empty()) continue;
    const CPriceSeries* s = GetSeries(leg);
    if (!s || s->HasPendingRequest()) return;
  }
  // Legs pair by position from the newest bar. Without bars in the first
  // leg there is nothing to pair: the others keep theirs.
  const CPriceSeries* first = GetSeries(0);
  int32_t count = first ? first->GetBarCount() : 0;
  if (count == 0) return;
  for (int leg = 1; leg < kChartSeriesSlots; ++leg) {
    const CPriceSeries* s = GetSeries(leg);
    const int32_t bars = s ? s->GetBarCount() : 0;
    if (bars != 0 && bars <= count) count = bars;
  }
  for (int leg = 0; leg < kChartSeriesSlots; ++leg) {
    CPriceSeries* s = GetSeries(leg);
    if (!s) continue;
    const int32_t cut = s->GetBarCount() - count;
    for (int32_t i = 0; i < cut; ++i) s->RemoveFirstBar();
    if (leg == 0 && cut > 0)
      m_timeAxis.erase(
          m_timeAxis.begin(),
          m_timeAxis.begin() + std::min<std::ptrdiff_t>(cut, static_cast<std::ptrdiff_t>(m_timeAxis.size())));
  }
  if (m_timeAxis.empty()) return;
  if (static_cast<int32_t>(m_timeAxis.size()) - 1 != GetLastMappedBar()) {
    ResetPositionMap(m_timeAxis);
    m_settings.rangeEnd = m_timeAxis.back();
  }
  // Rebuilt panes are drawn anew.
  RebuildPanes();
}

void CCorvantiViewChart::ReloadAll() {
  ClearTimeAxis();
  for (int n = 0; n < kChartSeriesSlots; ++n) ReleaseSeries(n);
  ResetSpreadLegs();
  for (int n = 0; n < kChartSeriesSlots; ++n)
    if (!GetSeriesSymbol(n).empty()) RequestSeriesData(n);
}

void CCorvantiViewChart::RestartLoading() {
  if (IsCacheEnabled()) {
    ReloadAll();
    return;
  }
  ResetSpreadLegs();
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const std::string& symbol = GetSeriesSymbol(n);
    if (symbol.empty()) continue;
    if (CPriceSeries* series = GetSeries(n)) {
      DataSource().StopLiveBars(series, n, symbol);
      m_loader->liveStarted[n] = nullptr;
    }
    DataSource().StopItemRecorder(n, 0, symbol);
    DataSource().StopItemRecorder(n, 1, symbol);
  }
  if (m_settings.autoUpdate) {
    // The newest bar is always fetched anew: it may be a live one.
    for (int n = 0; n < kChartSeriesSlots; ++n) {
      CPriceSeries* series = GetSeries(n);
      if (!series || series->GetBarCount() == 0) continue;
      if (series->PeekBar(series->GetBarCount() - 1)->GetLiveState() == 0) continue;
      series->RemoveLastBar();
      if (!m_timeAxis.empty()) {
        if (n == 0) m_timeAxis.pop_back();
        ResetPositionMap(m_timeAxis);
      }
    }
  }
  for (int n = 0; n < kChartSeriesSlots; ++n)
    if (!GetSeriesSymbol(n).empty()) RequestSeriesData(n);
}
