// The view's side of its file part, the template commands and the property
// sheet: what they ask of the view, and the view's file, template and copy
// methods, which forward to them.
#include <algorithm>

#include "chart/chart_commands.h"
#include "chart/chart_element.h"
#include "chart/chart_file.h"
#include "chart/chart_file_face.h"
#include "chart/chart_live.h"
#include "chart/chart_sheet_view.h"
#include "chart/chart_signal.h"
#include "chart/chart_template_commands.h"
#include "chart/chart_view.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"
#include "chart/chart_view_tools.h"
#include "platform/archive.h"

// Joins the chart view to its file part, its template commands and its property sheet. File and
// template calls on the view are forwarded to m_file or m_templates, and these reach back into the
// view through small adapters that hold a reference to it. The rest copies one view into another.
// CopyDrawingTools and CopyStudies bind their copies to this view's own series and pane charts, so
// both must be in place first: CopyFrom fills the series slots and ends by rebuilding the panes.
// The sheet's calls work directly on the view, apart from the pending settings, which are staged
// first.
class CCorvantiViewChart::CFileSite final : public IChartFileView {
 public:
  explicit CFileSite(CCorvantiViewChart& view) : m_view(view) {}
  CPriceSeries* GetSeries(int n) const override { return m_view.GetSeries(n); }
  // Ownership of the series passes to the view. The slot must be filled before the axis is built,
  // because BuildAxisFromSeries is given only the slot number and not the series.
  void TakeFileSeries(int n, std::unique_ptr<CPriceSeries> series) override {
    m_view.SetSeries(n, std::move(series));
    m_view.m_loader->SetSeriesStale(n, true);
    m_view.BuildAxisFromSeries(n);
  }
  // The pointer is untyped and carries the address of the whole view, so a cast back must go to
  // CCorvantiViewChart. The next two methods convert to a base interface, whose address can
  // differ.
  void* SeriesOwner() override { return &m_view; }
  IChartToolView& ToolOwner() override { return m_view; }
  IChartElementView* SignalOwner() override { return &m_view; }
  int32_t GetBackgroundMode() const override { return m_view.GetBackgroundMode(); }
  void SetBackgroundMode(int32_t mode) override { m_view.SetBackgroundMode(mode); }
  void DeleteAllPaneCharts() override { m_view.DeleteAllPaneCharts(); }
  void ValidateChartKinds() override { m_view.ValidateChartKinds(); }
  void RebuildPanes() override { m_view.RebuildPanes(); }
  // The position map is reset against the loaded time axis before the redraw, so that drawing does
  // not work from positions of the axis that was there before.
  void FinishFileLoad() override {
    m_view.ResetPositionMap(m_view.m_timeAxis);
    m_view.Redraw(1);
  }
  void SetRightMargin(int32_t n) override { m_view.SetRightMargin(n); }
  bool IsOnline() const override { return m_view.TemplateHost().IsOnline(); }
  // The new period is set before the chart is put up for loading, so the load finds it in place.
  // The main series and the time axis, both built for the old period, are dropped in between; the
  // other series slots are not released here.
  void ReloadWithPeriod(const CBarPeriod& period) override {
    m_view.SetBarPeriod(period);
    m_view.ReleaseSeries(0);
    m_view.ClearTimeAxis();
    m_view.LoadHost().AddLoadingChart();
  }

 private:
  // Not owned. The view must outlive this object, which lives as long as the file part that holds
  // it.
  CCorvantiViewChart& m_view;
};

std::unique_ptr<CChartFile> CCorvantiViewChart::NewFile(CCorvantiViewChart& view) {
  // The values are matched to the members of CChartFileState by position, so a member added or
  // moved there needs the same change here; two neighbours of one type would swap without a
  // compile error. The layout, tools and loader are dereferenced, so they must exist before this
  // is called.
  const CChartFileState state{view.m_settings,
                              *view.m_layout,
                              *view.m_tools,
                              view.Live(),
                              view.m_names,
                              view.m_symbols,
                              view.m_penWidths,
                              view.m_seriesColors,
                              view.m_period,
                              view.m_caption,
                              view.m_lastVisible,
                              view.m_lastVisibleKey,
                              view.m_timeAxis,
                              view.m_loader->requestCount,
                              view.m_loader->requestFlagValue,
                              view.m_quiet};
  return std::make_unique<CChartFile>(state, std::make_unique<CFileSite>(view));
}

void CChartFileFace::Serialize(CArchive& ar) { View().m_file->Serialize(ar); }

int32_t CChartFileFace::GetFileVersion() const { return View().m_file->GetFileVersion(); }

uint16_t CChartFileFace::GetNextCommentNumber() const { return View().m_file->GetNextCommentNumber(); }

// Returns a reference to the installed pointer itself, so an assignment through it changes the
// archive for the other charts too, not just for this view.
const CChartObjectArchive*& CChartFileFace::ObjectArchive() { return InstalledChartObjectArchive(); }

std::string CChartFileFace::BuildTemplate() { return View().m_file->BuildTemplate(); }

void CChartFileFace::ApplyTemplateBytes(const std::string& bytes, bool chosen) {
  View().m_file->ApplyTemplateBytes(bytes, chosen);
}

// The chart as its template commands see it.
class CChartTemplateSide final : public IChartTemplateChart {
 public:
  explicit CChartTemplateSide(CCorvantiViewChart& view) : m_view(view) {}
  bool HasPriceChart() const override { return m_view.GetPaneChart(0) != nullptr; }
  std::string BuildTemplate() override { return m_view.BuildTemplate(); }
  void ApplyTemplateBytes(const std::string& bytes, bool chosen) override { m_view.ApplyTemplateBytes(bytes, chosen); }
  void RefuseCommand(int id, const std::string& why) override { m_view.Commands().SayCommand(id, why); }

 private:
  CCorvantiViewChart& m_view;
};

// The commands own the adapter, but the adapter only refers to the view. BuildTemplate and
// ApplyTemplateBytes go back through the view to its file part, so that part must exist by the
// time a command runs.
std::unique_ptr<CChartTemplateCommands> MakeChartTemplateCommands(CCorvantiViewChart& view) {
  return std::make_unique<CChartTemplateCommands>(std::make_unique<CChartTemplateSide>(view));
}

void CChartFileFace::SetTemplateHost(IChartTemplateHost* host) { View().m_templates->SetHost(host); }

IChartTemplateHost& CChartFileFace::TemplateHost() const { return View().m_templates->Host(); }

void CChartFileFace::ApplyTemplate(const std::string& path) { View().m_templates->ApplyTemplate(path); }

void CChartFileFace::OnSaveTemplate() { View().m_templates->OnSaveTemplate(); }

void CChartFileFace::OnApplyTemplate() { View().m_templates->OnApplyTemplate(); }

// ---- copies into a new view ----

// Settings, series with their bars, time axis and pane layout; nothing
// when the source is this view.
void CCorvantiViewChart::CopyFrom(CCorvantiViewChart& source) {
  // Without this, each series would be rebuilt from the very slot it is about to replace.
  if (&source == this) return;
  const CCorvantiViewChart& s = source;
  // Built from both views' settings. This and the period must be set before the series loop, which
  // reads the range, the auto-update flag and the period from this view.
  m_settings = PageCopySettings(s.m_settings, m_settings);
  m_period = s.m_period;
  m_loader->receivingDisplay = s.m_loader->receivingDisplay;
  Live().newBarAlarm = s.Live().newBarAlarm;
  m_loader->requestCount = s.m_loader->requestCount;
  m_names = s.m_names;
  m_seriesColors = s.m_seriesColors;
  m_symbols = s.m_symbols;
  m_penWidths = s.m_penWidths;
  m_layout->CopyFrom(*s.m_layout);
  m_loader->stale = s.m_loader->stale;
  // The scale sides are checked; the price pane keeps the source's kind.
  const int16_t priceKind = m_layout->paneKinds[0];
  // The check works on the layout just copied and may change pane 0 as well, hence the kind saved
  // before it and put back after it. The other panes keep what the check leaves.
  ValidateChartKinds();
  m_layout->paneKinds[0] = priceKind;
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const CPriceSeries* from = s.m_series[n].get();
    // An empty source slot is skipped, not cleared here, which suits the new view this copies
    // into.
    if (!from) continue;
    // The flag is the reverse of autoUpdate: 0 when the chart updates itself, 1 when its range is
    // fixed. The owner passed is this view, not the source.
    auto series = std::make_unique<CPriceSeries>(from->GetSymbol(), m_period, m_settings.rangeStart,
                                                 m_settings.rangeEnd, m_settings.autoUpdate ? 0 : 1, this);
    series->CopyAttributes(*from);
    // Each bar is copied into a new object in the source's order, so the two series share no bars
    // and either view can go first.
    for (int32_t i = 0; i < from->GetBarCount(); ++i) series->AddBar(std::make_unique<CPriceBar>(*from->PeekBar(i)));
    series->AddPendingRequest();
    SetSeries(n, std::move(series));
  }
  SetBackgroundMode(s.GetBackgroundMode());
  // The visible range, axis and position map are taken over together because they describe one
  // another; copying only some of them would leave positions that do not match the axis.
  m_firstVisible = s.m_firstVisible;
  m_lastVisible = s.m_lastVisible;
  m_timeAxis = s.m_timeAxis;
  m_positionMap = s.m_positionMap;
  m_firstVisibleKey = s.m_firstVisibleKey;
  m_lastVisibleKey = s.m_lastVisibleKey;
  m_caption = s.m_caption;
  // Both views must already have a spread; otherwise the formula is not copied and this view's
  // spread, if it has one, stays as it is.
  if (Live().spread && source.Live().spread) {
    // The formula goes over through its own block.
    CArchive out;
    source.Live().spread->Serialize(out);
    CArchive in(out.TakeBuffer());
    Live().spread->Serialize(in);
  }
  m_reloadInProgress = s.m_reloadInProgress;
  // Comes last so that the panes are rebuilt from the copied layout, series and axis.
  RebuildPanes();
}

void CChartFileFace::CopyDrawingTools(CCorvantiViewChart& source) {
  View().m_tools->CopyFrom(*source.m_tools);
  CChart* target = View().m_layout->paneCharts[0].get();
  const CChart* from = source.m_layout->paneCharts[0].get();
  const CChartObjectArchive* objects = ObjectArchive();
  // The drawing tools are already copied at this point; only the trade signals need both price
  // charts and an installed archive.
  if (!target || !from || !objects) return;
  for (const auto& signal : from->GetSignals()) {
    if (!signal) continue;
    std::unique_ptr<CTradeSignal> copy = objects->MakeSignal(signal->GetSystemKind());
    // CopyTo needs a target of the same kind. If kind 1 were asked for and a system reporting 0
    // came back, it would be dropped and not filled with foreign parameters.
    if (!copy || copy->GetSystemKind() != signal->GetSystemKind()) continue;
    signal->CopyTo(*copy);
    // Binds the copy to this view's main series before the price chart takes ownership of it.
    copy->Attach(View().GetSeries(0), &View());
    target->AttachSignal(std::move(copy));
  }
  // One refresh after the loop serves all attached signals. The count also includes signals the
  // chart held before the copy.
  if (target->GetSignalCount() > 0) target->RefreshSignals(0, nullptr, nullptr);
}

// Studies with their parameters and line styles, without alerts.
void CCorvantiViewChart::CopyStudies(CCorvantiViewChart& source) {
  const CChartObjectArchive* objects = ObjectArchive();
  for (int p = 0; p < kChartPanes; ++p) {
    const auto pane = static_cast<size_t>(p);
    CChartStudyList& mine = m_layout->paneStudies[pane];
    // Cleared before the archive is checked, so without an archive the view ends up with no
    // studies. The source must be a different view, since its list is read only after this.
    mine.clear();
    if (!objects) continue;
    for (const auto& study : source.m_layout->paneStudies[pane]) {
      if (!study) continue;
      // The series is looked up in this view by the study's index: a study on series 2 is bound to
      // series 2 here, so that slot must be filled beforehand.
      std::unique_ptr<CChartStudy> copy =
          objects->CopyStudy(*study, m_layout->paneCharts[pane].get(), GetSeries(study->GetSeriesIndex()));
      // A study that cannot be copied is left out and later ones move up: if the second of three
      // fails, the third becomes the second.
      if (copy) mine.push_back(std::move(copy));
    }
  }
  // Runs once after all panes are filled and before the redraw, so the copies are drawn with
  // calculated values.
  RecalcAllStudies(true);
  Redraw(1);
}

// ---- the property sheet: each call is the view's own ----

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
bool CChartSheetView::IsClosingOpening() const {
  return m_view->Settings().renderMode == CCorvantiViewChart::kRenderClosingOpening;
}
// Off writes kRenderClosingClosing whatever the mode was, so any third render mode is lost, while
// IsClosingOpening reports such a mode simply as false.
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
// Writes the settings only; the change shows after a separate Redraw. SetFourStyle and SetCompare
// work the same way.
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

CChartPendingSettings& CChartSheetView::PendingSettings() const { return m_view->PendingSettings(); }

// Fills the pending settings from the chart's present state, so that edits start from what is in
// force. It is const because only the view behind m_view changes. Nothing is applied here, and the
// redraw, deleteTools, changed and reload marks start at 0.
void CChartSheetView::StagePending() const {
  CCorvantiViewChart& view = *m_view;
  CChartPendingSettings& pending = view.PendingSettings();
  pending.symbol = view.GetSeriesSymbol(0);
  pending.paneKind = view.GetPaneKind(0);
  int count = 0;
  // Finds the highest slot in use plus one, not the number of symbols: symbols in slots 0 and 3
  // give 4, so a loop up to the count still reaches slot 3. With no symbol at all, the count is
  // raised to 1.
  for (int n = 0; n < kChartSeriesSlots; ++n)
    if (!view.GetSeriesSymbol(n).empty()) count = n + 1;
  pending.seriesCount = std::max(1, count);
  pending.redraw = 0;
  pending.autoUpdate = view.Settings().autoUpdate;
  pending.deleteTools = 0;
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
// Stores the two texts in the settings only; the live spread object is not touched.
void CChartSheetView::SetSpreadCaption(const std::string& name, const std::string& formula) {
  m_view->Settings().spreadName = name;
  m_view->Settings().spreadFormula = formula;
}
