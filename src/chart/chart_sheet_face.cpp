// The chart view's face of its property sheet: each call is the view's own.
#include "chart/chart_sheet_view.h"
#include "chart/chart_view.h"

// Passes what a property sheet reads and sets straight to the chart view behind it, keeping no
// copy, so a value set here reaches the view at once. Some calls go to the view's own methods;
// others write fields of its Settings() and do nothing beyond the store. The view pointer is used
// without a test, so callers check the handle's bool first. Staged editing has an order:
// StagePending fills the pending values, the pages change them through PendingSettings, and
// ApplySettingsWhenLoaded and StartTimers follow after OK.
CChartViewSettings& CChartSheetView::Settings() const { return m_view->Settings(); }
bool CChartSheetView::IsAutoUpdate() const { return m_view->IsAutoUpdate(); }
void CChartSheetView::SetAutoUpdate(bool on, bool moveEnd) { m_view->SetAutoUpdate(on, moveEnd); }
bool CChartSheetView::IsSinglePane() const { return m_view->IsSinglePane(); }
void CChartSheetView::SetTabTitle(const std::string& title) { m_view->SetTabTitle(title); }
void CChartSheetView::SetBarPeriod(const CBarPeriod& period) { m_view->SetBarPeriod(period); }
void CChartSheetView::SetChartTypeCommand(int command) { m_view->SetChartTypeCommand(command); }
void CChartSheetView::SetRequestBarCount(int count) { m_view->SetRequestBarCount(count); }
int16_t CChartSheetView::GetPaneKind(int pane) const { return m_view->GetPaneKind(pane); }
void CChartSheetView::SetPaneKind(int pane, int16_t kind) { m_view->SetPaneKind(pane, kind); }
bool CChartSheetView::IsHostedInGadget() const { return m_view->IsHostedInGadget(); }
int32_t CChartSheetView::GetColorScheme() const { return m_view->Settings().colorScheme; }
// Compares with one mode only, so any other render mode reads as false.
bool CChartSheetView::IsClosingOpening() const {
  return m_view->Settings().renderMode == CCorvantiViewChart::kRenderClosingOpening;
}
// Switching off stores the closing-closing mode whatever the mode was before; an earlier different
// mode is not brought back.
void CChartSheetView::SetClosingOpening(bool on) {
  m_view->Settings().renderMode =
      on ? CCorvantiViewChart::kRenderClosingOpening : CCorvantiViewChart::kRenderClosingClosing;
}
int32_t CChartSheetView::GetFourStyle() const { return m_view->Settings().fourStyle; }
void CChartSheetView::SetFourStyle(int32_t on) { m_view->Settings().fourStyle = on; }
int32_t CChartSheetView::GetBackgroundMode() const { return m_view->GetBackgroundMode(); }
int16_t CChartSheetView::GetSeriesScaleSide(int n) const { return m_view->GetSeriesScaleSide(n); }
void CChartSheetView::SetSeriesScaleSide(int n, int16_t code) { m_view->SetSeriesScaleSide(n, code); }
int32_t CChartSheetView::GetMaxRightMargin() const { return m_view->GetMaxRightMargin(); }
void CChartSheetView::SetRightMargin(int32_t n) { m_view->SetRightMargin(n); }
int32_t CChartSheetView::GetHorzGrid() const { return m_view->Settings().horzGrid; }
int32_t CChartSheetView::GetVertGrid() const { return m_view->Settings().vertGrid; }
// Stores both grid values together without repainting; the change shows at the next redraw. A
// caller changing one grid passes the present value of the other.
void CChartSheetView::SetGrids(int32_t horz, int32_t vert) {
  m_view->Settings().horzGrid = horz;
  m_view->Settings().vertGrid = vert;
}
void CChartSheetView::UpdateScaleSide(int widen, int shrink) { m_view->UpdateScaleSide(widen, shrink); }
void CChartSheetView::Redraw(int rescale) { m_view->Redraw(rescale); }

int32_t CChartSheetView::GetCompare() const { return m_view->Settings().compare; }
void CChartSheetView::SetCompare(int32_t on) { m_view->Settings().compare = on; }
const std::string& CChartSheetView::GetSeriesSymbol(int n) const { return m_view->GetSeriesSymbol(n); }
bool CChartSheetView::SetSeriesSymbol(int n, const std::string& symbol) { return m_view->SetSeriesSymbol(n, symbol); }
void CChartSheetView::ClearPaneSeries(int pane) { m_view->ClearPaneSeries(pane); }
void CChartSheetView::AddPaneSeries(int pane, int n) { m_view->AddPaneSeries(pane, n); }
CBarPeriod CChartSheetView::GetBarPeriod() const { return m_view->GetBarPeriod(); }
// The reference points into the view's live settings, so it follows later changes of the range
// end; copy the key to keep the old value.
const CTimeKey& CChartSheetView::GetRangeEnd() const { return m_view->Settings().rangeEnd; }

double CChartSheetView::GetPaneBoxSize(int pane) const { return m_view->GetPaneBoxSize(pane); }
bool CChartSheetView::SetPaneBoxSize(int pane, double size) { return m_view->SetPaneBoxSize(pane, size); }
int32_t CChartSheetView::GetPaneReversal(int pane) const { return m_view->GetPaneReversal(pane); }
bool CChartSheetView::SetPaneReversal(int pane, int32_t count) { return m_view->SetPaneReversal(pane, count); }
double CChartSheetView::CalcDefaultBoxSize(int n) const { return m_view->CalcDefaultBoxSize(n); }
int32_t CChartSheetView::GetPointFigurePriceField() const { return m_view->GetPointFigurePriceField(); }
void CChartSheetView::SetPointFigurePriceField(int32_t field) { m_view->SetPointFigurePriceField(field); }
double CChartSheetView::GetBrickSize() const { return m_view->GetBrickSize(); }
bool CChartSheetView::SetBrickSize(double size) { return m_view->SetBrickSize(size); }
double CChartSheetView::CalcDefaultBrickSize(int n) const { return m_view->CalcDefaultBrickSize(n); }
void CChartSheetView::RebuildPositions() { m_view->Ops().RebuildPositions(); }

// Hands out the view's own pending block for writing. The const covers only this handle, not the
// chart it points to.
CChartPendingSettings& CChartSheetView::PendingSettings() const { return m_view->PendingSettings(); }

// Overwrites the view's pending block, although the method is const, so it must run before a page
// stages anything: a later call would replace those edits with the chart's present values.
void CChartSheetView::StagePending() const {
  CCorvantiViewChart& view = *m_view;
  CChartPendingSettings& pending = view.PendingSettings();
  pending.symbol = view.GetSeriesSymbol(0);
  pending.paneKind = view.GetPaneKind(0);
  // Ends as the highest filled slot plus one, not the number of symbols. With slots 0 and 2 filled
  // and 1 empty it is 3, so the gap stays inside the counted range. With no symbols at all the
  // stored count is still 1.
  int count = 0;
  for (int n = 0; n < kChartSeriesSlots; ++n)
    if (!view.GetSeriesSymbol(n).empty()) count = n + 1;
  pending.seriesCount = std::max(1, count);
  // This flag, deleteTools, changed and reload start at 0, so requests left from an earlier edit
  // do not carry over into this one.
  pending.redraw = 0;
  pending.autoUpdate = view.Settings().autoUpdate;
  pending.deleteTools = 0;
  // The item count, like the intraday, entered end and session values below, is read from the
  // settings as they stand, without going through a method of the view.
  pending.barCount = view.Settings().itemCount;
  pending.period = view.GetBarPeriod();
  pending.intraday = view.Settings().intraday;
  pending.enteredEnd = view.Settings().enteredEnd;
  pending.fullyBySession = view.Settings().fullyBySession;
  pending.changed = 0;
  pending.reload = 0;
}

void CChartSheetView::ApplySettingsWhenLoaded() { m_view->ApplySettingsWhenLoaded(); }
void CChartSheetView::StartTimers() { m_view->StartTimers(); }
// Stores the two texts only; it neither evaluates the formula nor redraws the caption.
void CChartSheetView::SetSpreadCaption(const std::string& name, const std::string& formula) {
  m_view->Settings().spreadName = name;
  m_view->Settings().spreadFormula = formula;
}
