// The chart view's face of its commands part: the view answers what the
// part asks of it, and the view's command methods go to the part. The
// visible-range queries read the view's own range.
#include "chart/chart_commands_face.h"
#include "chart/chart_commands.h"
#include "chart/chart_live.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_loader.h"
#include "shell/view/view_client.h"

// Joins the chart view to its commands part in both directions. CCommandSide answers what the part
// asks through IChartCommandView by reading or changing the view it refers to, while the face
// methods further down send the view's command calls on to m_commands. NewCommands builds the part
// out of the view's layout, input, tools and scroller, so those must exist before it runs, and
// m_commands must be set before a forwarded call arrives. The time queries at the end go round the
// part and read the position map, the time axis and the visible keys directly.
class CCorvantiViewChart::CCommandSide final : public IChartCommandView {
 public:
  explicit CCommandSide(CCorvantiViewChart& view) : m_view(view) {}
  IChartHost& Host() const override { return m_view.Host(); }
  bool IsViewerOnly() const override { return m_view.IsViewerOnly(); }
  bool HasTimeAxis() const override { return !m_view.m_timeAxis.empty(); }
  bool IsLoggedIn() const override { return m_view.DataSource().IsLoggedIn(); }
  bool IsAutoUpdate() const override { return m_view.Settings().autoUpdate != 0; }
  // Changes the stored flag alone, as 1 or 0; loading or stopping the series is left to the
  // caller.
  void SetAutoUpdateFlag(bool on) override { m_view.Settings().autoUpdate = on ? 1 : 0; }
  bool IsNewBarAlarmOn() const override { return m_view.IsNewBarAlarmOn(); }
  void SetNewBarAlarm(bool on) override { m_view.SetNewBarAlarm(on); }
  int32_t GetBackgroundMode() const override { return m_view.GetBackgroundMode(); }
  void SetBackgroundMode(int32_t mode) override { m_view.SetBackgroundMode(mode); }
  bool IsDataListShown() const override { return m_view.m_dataListShown != 0; }
  void SetBarPeriod(const CBarPeriod& period) override { m_view.SetBarPeriod(period); }
  // Drops the bid and ask items of the first symbol only. Without a data client or a symbol there
  // is nothing to drop and the call returns quietly.
  void UnsubscribeQuotes() override {
    const std::string& symbol = m_view.m_symbols[0];
    if (!m_view.m_pDataClient || symbol.empty()) return;
    m_view.m_pDataClient->UnsubscribeItem(symbol, kChartFieldBid, 0, 0);
    m_view.m_pDataClient->UnsubscribeItem(symbol, kChartFieldAsk, 0, 0);
  }
  void AbandonLoad() override { m_view.AbandonLoad(); }
  void ClearTimeAxis() override { m_view.ClearTimeAxis(); }
  void FreePositionMap() override { m_view.FreePositionMap(); }
  void ReleaseSeries(int n) override { m_view.ReleaseSeries(n); }
  void SetDirectRequest(int n, bool on) override { m_view.m_loader->SetDirectRequest(n, on); }
  void ClearFirstTradeWait() override { m_view.m_loader->waitingFirstTrade = false; }
  // Copies the entered end over the range end in the settings; the entered end itself stays as it
  // is.
  void RestoreEnteredEnd() override { m_view.Settings().rangeEnd = m_view.Settings().enteredEnd; }
  // Stops everything that feeds slot n. The number indexes the symbols as it comes, so it must be
  // a valid slot; a slot with an empty symbol is left alone.
  void StopSlotUpdates(int n) override {
    const std::string& symbol = m_view.m_symbols[static_cast<size_t>(n)];
    if (symbol.empty()) return;
    CChartDataSource& source = m_view.DataSource();
    CPriceSeries* series = m_view.GetSeries(n);
    // Live bars are stopped only for a series that exists and is not stale, but the two recorders
    // below are stopped in either case.
    if (series && !m_view.IsSeriesStale(n)) {
      source.StopLiveBars(series, n, symbol);
      // Cleared together with the live bars, so the loader no longer holds this series as the one
      // started for the slot.
      m_view.m_loader->liveStarted[static_cast<size_t>(n)] = nullptr;
    }
    source.StopItemRecorder(n, 0, symbol);
    source.StopItemRecorder(n, 1, symbol);
  }
  void EndCommentEdit() override { m_view.EndCommentEdit(); }
  void EditComment() override { m_view.EditComment(); }
  void EditMark() override { m_view.EditMark(); }
  void OnSaveTemplate() override { m_view.OnSaveTemplate(); }
  void OnApplyTemplate() override { m_view.OnApplyTemplate(); }
  void OnIntradayData() override { m_view.OnIntradayData(); }
  bool OnUpdateExportData() const override { return m_view.OnUpdateExportData(); }
  void OnExportData() override { m_view.OnExportData(); }

 private:
  // Held by reference and not owned, so this object must not be used once the view is gone.
  CCorvantiViewChart& m_view;
};

std::unique_ptr<CChartCommands> CCorvantiViewChart::NewCommands(CCorvantiViewChart& view) {
  // The initialisers go by position and must keep the order of the fields in CParts. The view
  // itself is passed twice, as the pane editor and as the tool view.
  const CChartCommands::CParts parts{*view.m_layout, *view.m_input,      *view.m_tools, *view.m_scroller,
                                     view,           view.StudyTarget(), view};
  // The part becomes the owner of the new CCommandSide.
  return std::make_unique<CChartCommands>(parts, std::make_unique<CCommandSide>(view));
}

CChartCommands& CChartCommandsFace::Commands() { return *View().m_commands; }

// ---- the commands ----

bool CChartCommandsFace::OnChartCommand(int id) { return View().m_commands->OnChartCommand(id); }
bool CChartCommandsFace::IsChartCommandEnabled(int id) const { return View().m_commands->IsChartCommandEnabled(id); }
bool CChartCommandsFace::IsChartCommandChecked(int id) const { return View().m_commands->IsChartCommandChecked(id); }
// This method, ApplyChartTypeFromList and ApplyStudyFromList are members of CChartInterfacesFace,
// not of CChartCommandsFace, though they forward to the same part.
void CChartInterfacesFace::OnPeriodCommand(int id) { View().m_commands->OnPeriodCommand(id); }
void CChartCommandsFace::ChangeBarPeriod(const CBarPeriod& period) { View().m_commands->ChangeBarPeriod(period); }
void CChartCommandsFace::SetChartTypeCommand(int command) { View().m_commands->SetChartTypeCommand(command); }
void CChartInterfacesFace::ApplyChartTypeFromList(int command) { View().m_commands->ApplyChartTypeFromList(command); }
void CChartInterfacesFace::ApplyStudyFromList(int command) { View().m_commands->ApplyStudyFromList(command); }
int16_t CChartCommandsFace::GetTargetPane(int command) const { return View().m_commands->GetTargetPane(command); }
void CChartCommandsFace::ApplyAutoUpdate(bool on) { View().m_commands->ApplyAutoUpdate(on); }
void CChartCommandsFace::ResetDisplay() { View().m_commands->ResetDisplay(); }
void CChartCommandsFace::OnToolCommand(int id) { View().m_commands->OnToolCommand(id); }
void CChartCommandsFace::OnDeleteCommand(int id) { View().m_commands->OnDeleteCommand(id); }
void CChartCommandsFace::DeleteSelectedObject() { View().m_commands->DeleteSelectedObject(); }
void CChartCommandsFace::OnRescale() { View().m_commands->OnRescale(); }
void CChartCommandsFace::OnTradeSystem(int id) { View().m_commands->OnTradeSystem(id); }

// ---- the context menus and their commands ----

// The key flags do not change the menu.
CChartMenu CChartCommandsFace::OnRButtonDown(uint32_t /*flags*/, CChartPoint point) {
  // Goes to the input part, not to the commands part, which serves only the commands chosen from
  // the menu.
  return View().m_input->OnRButtonDown(point);
}
void CChartCommandsFace::OnEditCopy() { View().m_commands->OnEditCopy(); }
void CChartCommandsFace::OnEditPaste() { View().m_commands->OnEditPaste(); }
void CChartCommandsFace::OnStudyPlacement() { View().m_commands->OnStudyPlacement(); }
void CChartCommandsFace::OnModifyStudyFormula() { View().m_commands->OnModifyStudyFormula(); }

// ---- visible range queries ----

bool CChartCommandsFace::GetFirstVisibleTime(CTimeKey& key) const {
  // With an empty map no bar is displayed, so the stored key means nothing and the caller's key is
  // left untouched.
  if (View().m_positionMap.empty()) return false;
  key = View().m_firstVisibleKey;
  return true;
}

bool CChartCommandsFace::GetLastVisibleTime(CTimeKey& key) const {
  if (View().m_positionMap.empty()) return false;
  key = View().m_lastVisibleKey;
  return true;
}

// The time-axis key of a display position; an empty key outside the map.
CTimeKey CChartCommandsFace::GetTimeAtPosition(int32_t position) const {
  // Two lookups: the map turns the display position into a time-axis index, and the axis gives the
  // key. With a map of {4, 5, 6}, position 1 gives index 5 and so the sixth key of the axis, while
  // position 3 gives the empty key.
  if (position < 0 || position >= static_cast<int32_t>(View().m_positionMap.size()))
    return CTimeKey(-1, -1, -1, -1, -1, -1);
  const int32_t index = View().m_positionMap[static_cast<size_t>(position)];
  // A map entry that is negative or past the end of the axis also yields the empty key, so callers
  // have one result to test for.
  if (index < 0 || index >= static_cast<int32_t>(View().m_timeAxis.size())) return CTimeKey(-1, -1, -1, -1, -1, -1);
  return View().m_timeAxis[static_cast<size_t>(index)];
}
