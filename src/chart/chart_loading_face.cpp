// The chart view's face of its loading part: the view answers what a load
// asks of it, and the view's loading methods go to the part.
#include "chart/chart_loading_face.h"
#include "chart/chart_host.h"
#include "chart/chart_view.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"
#include "chart/chart_view_tools.h"

// The loading part arms the view's own load timer.
static_assert(CChartViewLoader::kLoadTimer == CCorvantiViewChart::kTimerLoad);

// Loading runs through two thin layers that point in opposite directions. The adapter declared
// here lets the loader act on the view through the IChartLoadView interface, so each request lands
// on a view member, its layout or its host. The face methods further down go the other way: a call
// made on the view finds its loader through View() and is passed on with its arguments unchanged.
// MakeChartViewLoader ties the two together by giving a new loader both the view's data and an
// adapter for the same view. The face methods that reach m_loader need that loader to be in place
// first.
class CChartLoadSide final : public IChartLoadView {
 public:
  // Keeps a reference and owns nothing, so the view has to outlive this object and the loader that
  // holds it.
  explicit CChartLoadSide(CCorvantiViewChart& view) : m_view(view) {}

  void ClearTimeAxis() override { m_view.ClearTimeAxis(); }
  // The map is rebuilt against the time axis as it stands at this moment, so changes to the axis
  // belong before this call.
  void ResetPositionMap() override { m_view.ResetPositionMap(m_view.m_timeAxis); }
  void ResetVisibleToEnd(bool firstToo) override { m_view.ResetVisibleToEnd(firstToo); }
  CViewDataClient* DataClient() const override { return m_view.m_pDataClient; }
  // A const method can still hand out a mutable object, because const covers the adapter's
  // reference and not the view behind it.
  CChartDataSource& DataSource() const override { return m_view.DataSource(); }
  // Ownership passes through to the view; the caller has given up its pointer once the call is
  // made.
  void SetSeries(int n, std::unique_ptr<CPriceSeries> series) override { m_view.SetSeries(n, std::move(series)); }
  // Ownership comes back to the caller here, whereas ReleaseSeries returns nothing.
  std::unique_ptr<CPriceSeries> TakeSeries(int n) override { return m_view.TakeSeries(n); }
  void ReleaseSeries(int n) override { m_view.ReleaseSeries(n); }
  void AddSeriesToTimeAxis(int n) override { m_view.AddSeriesToTimeAxis(n); }
  void SetSessions(const std::vector<CChartSession>& sessions) override { m_view.SetSessions(sessions); }
  void Redraw(int rescale) override { m_view.Redraw(rescale); }
  // The size is worked out for n, but it is stored on pane 0 whatever n is.
  void SetDefaultBoxSize(int n) override { m_view.SetPaneBoxSize(0, m_view.CalcDefaultBoxSize(n)); }
  // Any value not above zero means the user chose no size. After this, ApplyUserSizes skips both
  // settings until a positive size is stored again.
  void ForgetUserSizes() override {
    m_view.m_layout->userBoxSize = -1.0;
    m_view.m_layout->userBrickSize = -1.0;
  }
  // Each size is tested on its own: with a box size of 0.5 and a brick size of -1.0, pane 0 gets
  // 0.5 and the brick size stays as it was. SetDefaultBoxSize writes the same pane 0 box size, so
  // the later of the two calls wins; the user's size must be applied after the default to take
  // effect.
  void ApplyUserSizes() override {
    const CChartViewLayout& layout = *m_view.m_layout;
    if (layout.userBoxSize > 0) m_view.SetPaneBoxSize(0, layout.userBoxSize);
    if (layout.userBrickSize > 0) m_view.SetBrickSize(layout.userBrickSize);
  }
  // Returns a copy, so edits to the array reach the layout only through SetPaneKinds.
  std::array<int16_t, kChartPanes> PaneKinds() const override { return m_view.m_layout->paneKinds; }
  void SetPaneKinds(const std::array<int16_t, kChartPanes>& kinds) override { m_view.m_layout->paneKinds = kinds; }
  void ReanchorObjectsIfAny() override { m_view.ReanchorObjectsIfAny(); }
  void DeleteAllObjects() override { m_view.DeleteAllObjects(); }
  void AlignSpreadSeries(int n) override { m_view.AlignSpreadSeries(n); }
  void SetTabTitle(const std::string& title) override { m_view.SetTabTitle(title); }
  int AddRecordedBars(CPriceSeries& series, int* count, int n) override {
    return m_view.AddRecordedBars(series, count, n);
  }
  // Unlike AddRecordedBars, this is answered by the view's host and not by the view itself.
  int AppendTodayBar(CPriceSeries& series, int n) override { return m_view.Host().AppendTodayBar(series, n); }

 private:
  CCorvantiViewChart& m_view;
};

// The initialiser is matched by position, so its order must follow the member order of
// CChartLoadChart; two neighbours of compatible type could be swapped and still compile.
// Settings() is called right here, so the view must be able to answer it before its loader is
// made. The caller owns the result.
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
  // The adapter is handed over as a unique_ptr, so this function keeps no hold on it, and it wraps
  // the same view the data above came from.
  return std::make_unique<CChartViewLoader>(chart, std::make_unique<CChartLoadSide>(view));
}

// New bars move the anchors of what the user drew on the chart.
void CCorvantiViewChart::ReanchorObjectsIfAny() {
  // One kind of object is enough, and the tests stop at the first that holds. A chart with no
  // comments, marks or drawing tools skips the reanchoring.
  if (!m_tools->comments.empty() || !m_tools->marks.empty() || HasDrawingTools()) ReanchorObjects();
}

CChartViewLoader& CChartLoadingFace::Loading() { return *View().m_loader; }

const CChartViewLoader& CChartLoadingFace::Loading() const { return *View().m_loader; }

void CChartLoadingFace::RequestSeriesData(int n) { View().m_loader->RequestSeriesData(n); }

void CChartLoadingFace::RemoveQueuedSeries(int n) { View().m_loader->RemoveQueuedSeries(n); }

int CChartLoadingFace::FinishSeriesLoad(int n) { return View().m_loader->FinishSeriesLoad(n); }

// This is the loader's own queue and not a copy. A caller that loops over it while the queue can
// change should copy it first.
const std::vector<uint16_t>& CChartLoadingFace::GetLoadQueue() const { return View().m_loader->loadQueue; }

void CChartLoadingFace::CalcRequestSize(int count, bool store) { View().m_loader->CalcRequestSize(count, store); }

int CChartLoadingFace::GetBlockSize(int n) const { return View().m_loader->BlockSize(n); }

// Writes the loader's field directly: the count is not range-checked here, and CalcRequestSize is
// not run.
void CChartLoadingFace::SetRequestBarCount(int count) { View().m_loader->requestCount = count; }

void CChartLoadingFace::OnItemRecord(uint16_t n, uint16_t tag2, CSymbolRecord* record) {
  View().m_loader->OnItemRecord(n, tag2, record);
}

void CChartLoadingFace::OnHistoryData(uint16_t n, uint16_t tag2, CPriceSeries* reply) {
  View().m_loader->OnHistoryData(n, tag2, reply);
}

void CChartLoadingFace::OnCacheData(uint16_t n, uint16_t tag2, CPriceSeries* master) {
  View().m_loader->OnCacheData(n, tag2, master);
}

void CChartLoadingFace::OnOnline() { View().m_loader->OnOnline(); }

void CChartLoadingFace::OnOffline() { View().m_loader->OnOffline(); }

void CChartLoadingFace::OnServerTime() { View().m_loader->OnServerTime(); }

void CChartLoadingFace::OnAfterOnline() { View().m_loader->OnAfterOnline(); }

void CChartLoadingFace::RestartLoad() { View().m_loader->RestartLoad(); }

void CChartLoadingFace::AbandonLoad() { View().m_loader->AbandonLoad(); }

void CChartLoadingFace::OnLoadTimeout() { View().m_loader->OnLoadTimeout(); }

int CChartLoadingFace::RequestSeriesHistory(int n, CSymbolRecord* record) {
  return View().m_loader->RequestSeriesHistory(n, record);
}

void CChartLoadingFace::HandleHistoryReply(int n, CPriceSeries* reply) {
  View().m_loader->HandleHistoryReply(n, reply);
}

void CChartLoadingFace::ProcessHistoryReply(int n, CPriceSeries* reply) {
  View().m_loader->ProcessHistoryReply(n, reply);
}

void CChartLoadingFace::ContinueSeriesLoad(int n) { View().m_loader->ContinueSeriesLoad(n); }

void CChartLoadingFace::ShiftToMarketTime(int n, CTimeKey& key) const { View().m_loader->ShiftToMarketTime(n, key); }

// The cached replies have their own entry points, so a record sent here does not pass through
// OnItemRecord on this face.
void CChartLoadingFace::OnItemRecordCached(uint16_t n, uint16_t tag2, CSymbolRecord* record) {
  View().m_loader->OnItemRecordCached(n, tag2, record);
}

void CChartLoadingFace::OnHistoryDataCached(uint16_t n, uint16_t tag2, CPriceSeries* reply) {
  View().m_loader->OnHistoryDataCached(n, tag2, reply);
}

void CChartLoadingFace::ProcessCachedReply(int n, CPriceSeries* reply) {
  View().m_loader->ProcessCachedReply(n, reply);
}

void CChartLoadingFace::FinishCachedSeries(int n) { View().m_loader->FinishCachedSeries(n); }

void CChartLoadingFace::BuildAxisFromSeries(int n) { View().m_loader->BuildAxisFromSeries(n); }

bool CChartLoadingFace::LinkSymbol(int n, const std::string& symbol, bool quiet) {
  return View().m_loader->LinkSymbol(n, symbol, quiet);
}

bool CChartLoadingFace::IsCacheEnabled() const { return View().m_loader->IsCacheEnabled(); }

void CChartLoadingFace::CloseLoading() { View().m_loader->CloseLoading(); }

// Refers to the loader's live field, so a kept reference shows later changes; copy the string to
// hold on to today's value.
const std::string& CChartLoadingFace::GetPendingSymbol() const { return View().m_loader->pendingSymbol; }

// Only the pointer is stored, so the host must stay alive for as long as the loader may use it.
void CChartLoadingFace::SetLoadHost(IChartLoadHost* host) { View().m_loader->host = host; }

IChartLoadHost& CChartLoadingFace::LoadHost() const { return View().m_loader->Host(); }

bool CChartLoadingFace::IsSeriesStale(int n) const { return View().m_loader->IsSeriesStale(n); }

// The interface language changed: names from the symbol directory, the
// quote names asked for again, the label font at the view's size.
void CCorvantiViewChart::ApplyLanguage(int32_t language) {
  // The language is set before the names are refreshed, and the redraw comes last so that one pass
  // shows both the new names and the label font.
  SetLanguage(language);
  m_loader->RefreshNames();
  // Overwrites whatever height the font held with the size kept in the layout.
  m_layout->drawFont.height = m_layout->fontSize;
  Redraw(1);
}

// ---- derived period bars ----

void CChartLoadingFace::BuildPeriodBars(int n, int dropFirst) { View().m_loader->BuildPeriodBars(n, dropFirst); }

// This method and the next two go one step further, to the object returned by PeriodBars(), while
// BuildPeriodBars is called on the loader itself.
void CChartLoadingFace::BuildTickPeriodBars(int n) { View().m_loader->PeriodBars().BuildTickPeriodBars(n); }

void CChartLoadingFace::BuildMinuteBars(int n) { View().m_loader->PeriodBars().BuildMinuteBars(n); }

void CChartLoadingFace::DeriveIntervalValues(int n, int dropFirst) {
  View().m_loader->PeriodBars().DeriveIntervalValues(n, dropFirst);
}

// The moment becomes the time of the bar of the view's period it falls in.
void CChartLoadingFace::GetBarEndTime(CTimeKey& key) const { ChartBarEndTime(View().m_period, key); }
