// The chart view's side of its scrolling part (the keys reach it through
// the mouse-and-keys part), focus, and the deferred repaints the timers
// pick up.
#include "chart/chart_data_wnd.h"
#include "chart/chart_element.h"
#include "chart/chart_scroller.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"

// What the scrolling moves: the view's visible range.
class CCorvantiViewChart::CRangeSide final : public IChartRangeView {
 public:
  explicit CRangeSide(CCorvantiViewChart& view) : m_view(view) {}
  bool HasTimeAxis() const override { return !m_view.m_timeAxis.empty(); }
  int32_t GetFirstVisibleBar() const override { return m_view.m_firstVisible; }
  int32_t GetLastVisibleBar() const override { return m_view.m_lastVisible; }
  int32_t GetPositionCount() const override { return m_view.GetPositionCount(); }
  void SetVisibleRange(int32_t first, int32_t last) override { m_view.SetVisibleRange(first, last); }
  void Redraw(int rescale) override { m_view.Redraw(rescale); }

 private:
  CCorvantiViewChart& m_view;
};

std::unique_ptr<CChartScroller> CCorvantiViewChart::NewScroller(CCorvantiViewChart& view, CChartViewLayout& layout) {
  return std::make_unique<CChartScroller>(layout, std::make_unique<CRangeSide>(view));
}

CChartScroller& CCorvantiViewChart::Scroller() { return *m_scroller; }
void CCorvantiViewChart::ScrollBars(int32_t delta) { m_scroller->ScrollBars(delta); }
void CCorvantiViewChart::CalcVisibleRange(int32_t plotWidth) { m_scroller->CalcVisibleRange(plotWidth); }

// Timers: OnTimer answers false for a timer the base view handles.
void CCorvantiViewChart::StartTimers() {
  Surface().StartTimer(kTimerRepaint, kRepaintTimerMs);
  Surface().StartTimer(kTimerLiveBar, kLiveBarTimerMs);
}

void CCorvantiViewChart::StopTimers() {
  for (int id : {kTimerLoad, kTimerIncremental, kTimerApplyProperties, kTimerRepaint, kTimerLiveBar, kTimerSpreadStart,
                 kTimerSpreadDone})
    Surface().StopTimer(id);
}

void CCorvantiViewChart::NoteLiveBar(int slot) {
  m_input->liveBarPending = true;
  m_input->liveBarSlot = slot >= 0 && slot < kChartSeriesSlots ? slot : 0;
}

bool CCorvantiViewChart::OnTimer(int id) {
  switch (id) {
    case kTimerLoad: OnLoadTimeout(); return true;
    case kTimerIncremental: {
      // One repaint per tick, however many panes hold elements.
      bool anyElement = false;
      for (int pane = 0; pane < kChartPanes; ++pane)
        anyElement = anyElement || (m_layout->paneKinds[pane] != kPaneKindEmpty && m_layout->paneCharts[pane]);
      if (anyElement && !m_input->paneBusy) Redraw(0);
      return false;
    }
    case kTimerApplyProperties:
      for (int n = 0; n < kChartSeriesSlots; ++n)
        if (m_series[n] && Surface().IsSeriesLoading(n)) return true;
      Surface().StopTimer(kTimerApplyProperties);
      Surface().ApplyPendingSettings();
      return true;
    case kTimerRepaint:
      if (m_input->repaintPending) {
        m_input->repaintPending = false;
        Redraw(1);
      }
      return true;
    case kTimerLiveBar:
      if (m_input->liveBarPending) {
        m_input->liveBarPending = false;
        Surface().PaintLiveBar(m_input->liveBarSlot);
      }
      return true;
    case kTimerSpreadStart:
      if (const std::optional<bool> started = m_spreadSource ? m_spreadSource->StartSpreadBuild() : std::nullopt;
          started ? *started : StartSpreadEvaluation()) {
        Surface().StopTimer(kTimerSpreadStart);
        Surface().StartTimer(kTimerSpreadDone, kSpreadDoneTimerMs);
      }
      return true;
    case kTimerSpreadDone:
      if (const std::optional<bool> built = m_spreadSource ? m_spreadSource->TakeSpreadBuild() : std::nullopt;
          built ? *built : FinishSpreadEvaluation()) {
        Surface().StopTimer(kTimerSpreadDone);
        Surface().SetWindowStatusText(std::string());
        // Series 0 now holds the spread: its studies were computed over
        // the first leg's own prices.
        RecalcAllStudies(true);
        Redraw(1);
      }
      return true;
    default: return false;
  }
}

// The main frame's one data table and one data list show the chart that
// has the focus, when that chart has them switched on.
void CCorvantiViewChart::OnSetFocus() {
  if (m_settings.dataTableShown) {
    if (CChartDataWnd* wnd = GetChartDataWnd()) {
      wnd->SetChart(this);
      wnd->Clear();
      ShowDataTable();
    }
  }
  if (m_dataListShown) {
    CChartDataListWnd* list = GetChartDataListWnd();
    if (list && list->GetChart() == this)
      UpdateDataList();
    else
      BuildDataList();
  }
}
