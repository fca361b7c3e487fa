// The chart view's face of its loading part: the view answers what a load
// asks of it, and the view's loading methods go to the part.
#include "chart/chart_host.h"
#include "chart/chart_view.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"
#include "chart/chart_view_tools.h"

// The loading part arms the view's own load timer.
static_assert(CChartViewLoader::kLoadTimer == CCorvantiViewChart::kTimerLoad);

class CChartLoadSide final : public IChartLoadView {
 public:
  explicit CChartLoadSide(CCorvantiViewChart& view) : m_view(view) {}

  void ClearTimeAxis() override { m_view.ClearTimeAxis(); }
  void ResetPositionMap() override { m_view.ResetPositionMap(m_view.m_timeAxis); }
  void ResetVisibleToEnd(bool firstToo) override { m_view.ResetVisibleToEnd(firstToo); }
  CViewDataClient* DataClient() const override { return m_view.m_pDataClient; }
  CChartDataSource& DataSource() const override { return m_view.DataSource(); }
  void SetSeries(int n, std::unique_ptr<CPriceSeries> series) override { m_view.SetSeries(n, std::move(series)); }
  std::unique_ptr<CPriceSeries> TakeSeries(int n) override { return m_view.TakeSeries(n); }
  void ReleaseSeries(int n) override { m_view.ReleaseSeries(n); }
  void AddSeriesToTimeAxis(int n) override { m_view.AddSeriesToTimeAxis(n); }
  void SetSessions(const std::vector<CChartSession>& sessions) override { m_view.SetSessions(sessions); }
  void Redraw(int rescale) override { m_view.Redraw(rescale); }
  void SetDefaultBoxSize(int n) override { m_view.SetPaneBoxSize(0, m_view.CalcDefaultBoxSize(n)); }
  void ForgetUserSizes() override {
    m_view.m_layout->userBoxSize = -1.0;
    m_view.m_layout->userBrickSize = -1.0;
  }
  void ApplyUserSizes() override {
    const CChartViewLayout& layout = *m_view.m_layout;
    if (layout.userBoxSize > 0) m_view.SetPaneBoxSize(0, layout.userBoxSize);
    if (layout.userBrickSize > 0) m_view.SetBrickSize(layout.userBrickSize);
  }
  std::array<int16_t, kChartPanes> PaneKinds() const override { return m_view.m_layout->paneKinds; }
  void SetPaneKinds(const std::array<int16_t, kChartPanes>& kinds) override { m_view.m_layout->paneKinds = kinds; }
  void ReanchorObjectsIfAny() override { m_view.ReanchorObjectsIfAny(); }
  void DeleteAllObjects() override { m_view.DeleteAllObjects(); }
  void AlignSpreadSeries(int n) override { m_view.AlignSpreadSeries(n); }
  void SetTabTitle(const std::string& title) override { m_view.SetTabTitle(title); }
  int AddRecordedBars(CPriceSeries& series, int* count, int n) override {
    return m_view.AddRecordedBars(series, count, n);
  }
  int AppendTodayBar(CPriceSeries& series, int n) override { return m_view.Host().AppendTodayBar(series, n); }

 private:
  CCorvantiViewChart& m_view;
};

std::unique_ptr<CChartViewLoader> MakeChartViewLoader(CCorvantiViewChart& view) {
  const CChartLoadChart chart{view.m_series,
                              view.m_symbols,
                              view.m_names,
                              view.m_period,
                              view.Settings().rangeStart,
                              view.Settings().rangeEnd,
                              view.Settings().enteredEnd,
                              view.Settings().rangeEndIsCurrent,
                              view.Settings().itemCount,
                              view.Settings().autoUpdate,
                              view.Settings().applyTemplate,
                              view.Settings().intraday,
                              view.Settings().fullyBySession,
                              view.Settings().flatBarMode,
                              view.Settings().linkSymbols,
                              view.m_quiet,
                              view.m_reloadInProgress,
                              view.m_timeAxis,
                              view.m_sessions,
                              view.m_calendar,
                              view.m_bidText,
                              view.m_askText};
  return std::make_unique<CChartViewLoader>(chart, std::make_unique<CChartLoadSide>(view));
}

// New bars move the anchors of what the user drew on the chart.
void CCorvantiViewChart::ReanchorObjectsIfAny() {
  if (!m_tools->comments.empty() || !m_tools->marks.empty() || HasDrawingTools()) ReanchorObjects();
}

CChartViewLoader& CCorvantiViewChart::Loading() { return *m_loader; }

const CChartViewLoader& CCorvantiViewChart::Loading() const { return *m_loader; }

void CCorvantiViewChart::RequestSeriesData(int n) { m_loader->RequestSeriesData(n); }

void CCorvantiViewChart::RemoveQueuedSeries(int n) { m_loader->RemoveQueuedSeries(n); }

int CCorvantiViewChart::FinishSeriesLoad(int n) { return m_loader->FinishSeriesLoad(n); }

const std::vector<uint16_t>& CCorvantiViewChart::GetLoadQueue() const { return m_loader->loadQueue; }

void CCorvantiViewChart::CalcRequestSize(int count, bool store) { m_loader->CalcRequestSize(count, store); }

int CCorvantiViewChart::GetBlockSize(int n) const { return m_loader->BlockSize(n); }

void CCorvantiViewChart::SetRequestBarCount(int count) { m_loader->requestCount = count; }

void CCorvantiViewChart::OnItemRecord(uint16_t n, uint16_t tag2, CSymbolRecord* record) {
  m_loader->OnItemRecord(n, tag2, record);
}

void CCorvantiViewChart::OnHistoryData(uint16_t n, uint16_t tag2, CPriceSeries* reply) {
  m_loader->OnHistoryData(n, tag2, reply);
}

void CCorvantiViewChart::OnCacheData(uint16_t n, uint16_t tag2, CPriceSeries* master) {
  m_loader->OnCacheData(n, tag2, master);
}

void CCorvantiViewChart::OnOnline() { m_loader->OnOnline(); }

void CCorvantiViewChart::OnOffline() { m_loader->OnOffline(); }

void CCorvantiViewChart::OnServerTime() { m_loader->OnServerTime(); }

void CCorvantiViewChart::OnAfterOnline() { m_loader->OnAfterOnline(); }

void CCorvantiViewChart::RestartLoad() { m_loader->RestartLoad(); }

void CCorvantiViewChart::AbandonLoad() { m_loader->AbandonLoad(); }

void CCorvantiViewChart::OnLoadTimeout() { m_loader->OnLoadTimeout(); }

int CCorvantiViewChart::RequestSeriesHistory(int n, CSymbolRecord* record) {
  return m_loader->RequestSeriesHistory(n, record);
}

void CCorvantiViewChart::HandleHistoryReply(int n, CPriceSeries* reply) { m_loader->HandleHistoryReply(n, reply); }

void CCorvantiViewChart::ProcessHistoryReply(int n, CPriceSeries* reply) { m_loader->ProcessHistoryReply(n, reply); }

void CCorvantiViewChart::ContinueSeriesLoad(int n) { m_loader->ContinueSeriesLoad(n); }

void CCorvantiViewChart::ShiftToMarketTime(int n, CTimeKey& key) const { m_loader->ShiftToMarketTime(n, key); }

void CCorvantiViewChart::OnItemRecordCached(uint16_t n, uint16_t tag2, CSymbolRecord* record) {
  m_loader->OnItemRecordCached(n, tag2, record);
}

void CCorvantiViewChart::OnHistoryDataCached(uint16_t n, uint16_t tag2, CPriceSeries* reply) {
  m_loader->OnHistoryDataCached(n, tag2, reply);
}

void CCorvantiViewChart::ProcessCachedReply(int n, CPriceSeries* reply) { m_loader->ProcessCachedReply(n, reply); }

void CCorvantiViewChart::FinishCachedSeries(int n) { m_loader->FinishCachedSeries(n); }

void CCorvantiViewChart::BuildAxisFromSeries(int n) { m_loader->BuildAxisFromSeries(n); }

bool CCorvantiViewChart::LinkSymbol(int n, const std::string& symbol, bool quiet) {
  return m_loader->LinkSymbol(n, symbol, quiet);
}

bool CCorvantiViewChart::IsCacheEnabled() const { return m_loader->IsCacheEnabled(); }

void CCorvantiViewChart::CloseLoading() { m_loader->CloseLoading(); }

const std::string& CCorvantiViewChart::GetPendingSymbol() const { return m_loader->pendingSymbol; }

void CCorvantiViewChart::SetLoadHost(IChartLoadHost* host) { m_loader->host = host; }

IChartLoadHost& CCorvantiViewChart::LoadHost() const { return m_loader->Host(); }

bool CCorvantiViewChart::IsSeriesStale(int n) const { return m_loader->IsSeriesStale(n); }

// The interface language changed: names from the symbol directory, the
// quote names asked for again, the label font at the view's size.
void CCorvantiViewChart::ApplyLanguage(int32_t language) {
  SetLanguage(language);
  m_loader->RefreshNames();
  m_layout->drawFont.height = m_layout->fontSize;
  Redraw(1);
}

// ---- derived period bars ----

void CCorvantiViewChart::BuildPeriodBars(int n, int dropFirst) { m_loader->BuildPeriodBars(n, dropFirst); }

void CCorvantiViewChart::BuildTickPeriodBars(int n) { m_loader->PeriodBars().BuildTickPeriodBars(n); }

void CCorvantiViewChart::BuildMinuteBars(int n) { m_loader->PeriodBars().BuildMinuteBars(n); }

void CCorvantiViewChart::DeriveIntervalValues(int n, int dropFirst) {
  m_loader->PeriodBars().DeriveIntervalValues(n, dropFirst);
}

// The moment becomes the time of the bar of the view's period it falls in.
void CCorvantiViewChart::GetBarEndTime(CTimeKey& key) const { ChartBarEndTime(m_period, key); }
