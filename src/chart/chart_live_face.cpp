// The chart view's face of its live side: the view answers what the side
// asks of it, and the view's live methods go to the side.
#include "chart/chart_live.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"
#include "shell/view/view_client.h"

namespace {

// Timer 856's delay once a live bar came.
constexpr int kIncrementalTimerMs = 2000;

}  // namespace

class CChartLiveSide final : public IChartLiveView {
 public:
  explicit CChartLiveSide(CCorvantiViewChart& view) : m_view(view) {}

  CPriceSeries* Series(int n) const override { return m_view.GetSeries(n); }
  int32_t PeriodType() const override { return m_view.m_period.GetType(); }
  const std::vector<CChartSession>& Sessions() const override { return m_view.m_sessions; }
  bool FullyBySession() const override { return m_view.m_fullyBySession != 0; }
  int32_t ItemCount() const override { return m_view.m_itemCount; }
  int32_t Language() const override { return m_view.m_language; }
  bool HasSpreadFormula() const override { return m_view.HasSpreadFormula(); }
  bool IsCacheEnabled() const override { return m_view.IsCacheEnabled(); }

  bool IsWaitingForFirstTrade() const override { return m_view.m_loader->waitingFirstTrade; }
  void StopWaitingForFirstTrade() override { m_view.m_loader->waitingFirstTrade = false; }
  void Unsubscribe(const std::string& symbol, uint16_t fieldId, uint16_t tag1, uint16_t tag2) override {
    if (m_view.m_pDataClient) m_view.m_pDataClient->UnsubscribeItem(symbol, fieldId, tag1, tag2);
  }
  void ResetDisplay() override { m_view.Ops().ResetDisplay(); }
  void RefreshCaption() override { m_view.GetCaption(); }
  void SetBidText(const std::string& text) override { m_view.m_bidText = text; }
  void SetAskText(const std::string& text) override { m_view.m_askText = text; }
  bool IsCompareAligned() const override { return m_view.m_compareAlign != 0; }
  void EndCompareAlign() override { m_view.m_compareAlign = 0; }
  double LastTransactionVolume() const override { return m_view.m_lastTransactionVolume; }
  void SetLastTransactionVolume(double volume) override { m_view.m_lastTransactionVolume = volume; }

  int32_t PositionCount() const override { return m_view.GetPositionCount(); }
  int32_t LastVisibleBar() const override { return m_view.m_lastVisible; }
  CTimeKey BarTime(int32_t position) const override { return m_view.GetBarTime(position); }
  bool IsAxisEmpty() const override { return m_view.m_timeAxis.empty(); }
  int32_t AppendAxisKey(const CTimeKey& key) override {
    m_view.m_timeAxis.push_back(key);
    return static_cast<int32_t>(m_view.m_timeAxis.size()) - 1;
  }
  void ShowNewPosition(int32_t position) override {
    m_view.m_lastVisible = position;
    m_view.AddPosition(position);
    m_view.m_lastVisibleKey = m_view.GetBarTime(position);
  }
  int32_t AppendNewestKey(const CTimeKey& key, bool show) override {
    const int32_t next = m_view.GetPositionCount();
    WidenRightMargin();
    AppendAxisKey(key);
    if (show) ShowNewPosition(next);
    return m_view.m_lastVisible;
  }
  void ShowAxisEnd() override {
    m_view.m_lastVisible = static_cast<int32_t>(m_view.m_timeAxis.size()) - 1;
    if (m_view.m_lastVisible >= 0) m_view.m_lastVisibleKey = m_view.m_timeAxis.back();
  }
  void CountInLastAxisEntry() override {
    std::vector<CChartAxisEntry>& entries = m_view.m_layout->axisEntries;
    if (!entries.empty()) ++entries.back().count;
  }

  int16_t PaneKind(int pane) const override { return m_view.GetPaneKind(pane); }
  CChart* PaneChart(int pane) const override { return m_view.GetPaneChart(pane); }
  const std::string& MainSymbol() const override { return m_view.m_symbols[0]; }
  void AddBarToStudies(int n, const CPriceBar& bar, int32_t position) override {
    m_view.AddBarToStudies(n, bar, position);
  }
  void BuildRenkoPositions(int pane) override { m_view.BuildRenkoPositions(pane); }
  void WidenRightMargin() override { m_view.m_layout->rightMargin = m_view.m_layout->maxRightMargin; }
  void Redraw(int rescale) override { m_view.Redraw(rescale); }
  void RedrawHighlighted() override {
    m_view.m_layout->liveHighlight = 1;
    m_view.Redraw(1);
    m_view.m_layout->liveHighlight = 0;
  }
  void SetRepaintPending() override { m_view.SetRepaintPending(); }
  void NoteLiveBar(int slot) override { m_view.NoteLiveBar(slot); }
  void RestartIncrementalTimer() override {
    m_view.Surface().StartTimer(CCorvantiViewChart::kTimerIncremental, kIncrementalTimerMs);
  }
  void UpdateDataTableLastRow(int n, const CPriceBar& bar, int newBar) override {
    m_view.UpdateDataTableLastRow(n, bar, newBar);
  }
  void PaintLiveBar(int slot) override { m_view.Surface().PaintLiveBar(slot); }
  void RefreshValueCursor() override {
    if (m_view.m_input->valueCursor.on) m_view.Surface().RefreshCursor();
  }

 private:
  CCorvantiViewChart& m_view;
};

std::unique_ptr<CChartLive> MakeChartLive(CCorvantiViewChart& view) {
  return std::make_unique<CChartLive>(std::make_unique<CChartLiveSide>(view));
}

void CCorvantiViewChart::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId,
                                      int kind, const std::string& value) {
  m_live->OnItemUpdate(tag1, tag2, symbol, fieldId, kind, value);
}

void CCorvantiViewChart::OnHistoryBars(uint16_t n, uint16_t tag2, const CPriceBar* bar, const CPriceBar* reference,
                                       const CChartChangeFlags* changes) {
  // The window repaints every field of the newest bar; the change flags
  // are not needed to choose what to draw.
  static_cast<void>(changes);
  m_live->OnHistoryBars(n, tag2, bar, reference);
}

void CCorvantiViewChart::OnCacheDone(uint16_t n, uint16_t tag2, const CPriceBar* bar) {
  m_live->OnCacheDone(n, tag2, bar);
}

void CCorvantiViewChart::AddBarToStudies(int n, const CPriceBar& bar, int32_t position) {
  // A study extends bar by bar from lines computed over the bars before.
  m_layout->ComputeDeferredStudies();
  for (CChartStudyList& list : m_layout->paneStudies)
    for (const auto& study : list)
      if (study && study->GetSeriesIndex() == n) study->AddBar(bar, position);
}

CChartLiveState& CCorvantiViewChart::Live() { return m_live->State(); }

const CChartLiveState& CCorvantiViewChart::Live() const { return m_live->State(); }

void CCorvantiViewChart::SetLiveHost(IChartLiveHost* host) { m_live->State().host = host; }

IChartLiveHost& CCorvantiViewChart::LiveHost() const { return m_live->Host(); }

bool CCorvantiViewChart::IsNewBarAlarmOn() const { return m_live->State().newBarAlarm != 0; }

void CCorvantiViewChart::SetNewBarAlarm(bool on) { m_live->State().newBarAlarm = on ? 1 : 0; }

void CCorvantiViewChart::SetSpreadFormula(CChartSpreadFormula* formula) { m_live->SetSpreadFormula(formula); }

bool CCorvantiViewChart::StartSpreadEvaluation() { return m_live->StartSpreadEvaluation(); }

bool CCorvantiViewChart::FinishSpreadEvaluation() { return m_live->FinishSpreadEvaluation(); }
