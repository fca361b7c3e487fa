/*
 * Shows one chart model in a Qt widget and passes Qt's input, timers and data notices on to it.
 * The model's picture is kept as an image: a redraw request marks it stale, and the next paint
 * renders it again before laying the overlays on top. A live bar is drawn straight into that image
 * where the value scale allows. After mouse input the model holds the wanted cursor, confinement
 * and tip, and SyncInteraction carries them over to the widget. The model reaches back through
 * host objects that the window owns and lends as plain pointers, so they are set before use and
 * cut again in the destructor.
 */
#include "chart/ui/chart_view_wnd.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <algorithm>

#include "chart/chart_command_host.h"
#include "chart/chart_context_menu.h"
#include "chart/chart_drawing.h"
#include "chart/chart_host.h"
#include "chart/chart_intraday.h"
#include "chart/chart_live.h"
#include "chart/chart_print_view.h"
#include "chart/chart_scroller.h"
#include "chart/chart_setup.h"
#include "chart/chart_template_host.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/ui/chart_comment_edit_ui.h"
#include "chart/ui/chart_data_wnd_ui.h"
#include "chart/ui/chart_export_dialog.h"
#include "chart/ui/chart_painter_dc.h"
#include "chart/ui/chart_print_ui.h"
#include "chart/ui/chart_wnd_hosts.h"
#include "link/client/data_managers.h"
#include "link/client/quote_client.h"
#include "platform/archive.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/ui/alerts/alert_center_wnd.h"
#include "shell/ui/app.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/view/view_registry.h"
#include "store/common/run_state.h"

namespace {

// Every field of the newest bar may have changed (the legend is redrawn whole).
constexpr uint32_t kAllLiveChanges = 0xFFFFFFFFu;

// Until the program hands its own over: messages over the window.
class CWindowChartHost final : public CNullChartHost {
 public:
  explicit CWindowChartHost(QWidget* parent) : m_parent(parent) {}
  void ShowMessage(int, const std::string& text) override {
    QMessageBox::information(m_parent, QString(), UiText(text));
  }

 private:
  QWidget* m_parent;
};

}  // namespace

// What the chart asks of the window that shows it.
IChartBarForward& BarForward(IChartBarForward* forward) {
  // Static, because a reference to it is returned; callers can forward without testing for null.
  static CNullChartBarForward nowhere;
  return forward ? *forward : nowhere;
}

// What the window answers of the commands itself: the Yes/No question, the
// frame's chart-type and study commands, and the alert centre.
class CWindowChartCommands final : public CNullChartCommandHost {
 public:
  explicit CWindowChartCommands(CChartViewWnd& wnd) : m_wnd(wnd) {}
  // Lists the calls overridden below. IsMenuCommandServed decides by this answer, so a new
  // override has to be added here as well.
  bool Serves(EChartCommandCall call) const override {
    return call == EChartCommandCall::kYesNo || call == EChartCommandCall::kFrameCommand ||
           call == EChartCommandCall::kAlertCenter;
  }
  bool AskYesNo(const std::string& text) override {
    return GetPromptService().AskYesNo(&m_wnd, QStringLiteral("Corvanti"), UiText(text));
  }
  // The chart-type and study commands reach the study windows' handler,
  // as the menus' do.
  bool FrameCommand(int command) override {
    // Goes straight to the handler and not through OnViewCommand, which would offer the command to
    // the model a second time. Without a handler the answer is false.
    IChartWindowCommands* handler = m_wnd.GetCommandHandler();
    return handler && handler->RunWindowCommand(m_wnd, command);
  }
  void ShowAlertCenter() override {
    // Either the application object or its alert centre can be absent; the call then does nothing.
    CCorvantiApp* app = CCorvantiApp::Instance();
    if (CAlertCenterWnd* centre = app ? app->GetAlertCenter() : nullptr) centre->Show();
  }

 private:
  CChartViewWnd& m_wnd;
};

// The model's way back to its window. Most calls are passed straight on; the redraw and font calls
// merely set flags that the next rendering acts on.
class CChartViewWnd::CSurface final : public IChartSurface {
 public:
  explicit CSurface(CChartViewWnd& wnd) : m_wnd(wnd) {}
  void Redraw(int rescale) override { m_wnd.RequestRedraw(rescale); }
  // Measuring needs a device context, so it waits for RenderPicture. This does not mark the
  // picture stale: a redraw has to be requested too before the new font shows.
  void RemakeFonts() override { m_wnd.m_fontMeasured = false; }
  bool IsSinglePane() const override { return m_wnd.IsSinglePane(); }
  // The qualified name calls the base view's version directly, without virtual dispatch.
  void SetTabTitle(const std::string& title) override { m_wnd.CCorvantiView::SetTabTitle(title); }
  // The main frame's data windows follow the chart's series and studies.
  void RefillDataList() override { m_wnd.m_chart->UpdateDataList(); }
  void CloseDataWindows() override { m_wnd.m_chart->ReleaseDataWindows(); }
  bool StartTimer(int id, int ms) override {
    m_wnd.StartChartTimer(id, ms);
    return true;
  }
  void StopTimer(int id) override { m_wnd.StopChartTimer(id); }
  void PaintLiveBar(int slot) override { m_wnd.PaintLiveBar(slot); }
  // The picture is not marked stale, so a valid one is copied as it is and just the overlay is
  // drawn anew.
  void RefreshCursor() override { m_wnd.update(); }
  bool IsSeriesLoading(int slot) const override { return m_wnd.m_chart->IsSeriesQueued(slot); }
  void ApplyPendingSettings() override {
    // The settings go in before the redraw, which asks for a rescale because they may change what
    // the value scale has to cover.
    m_wnd.m_chart->ApplyPendingSettings();
    m_wnd.m_chart->Redraw(1);
  }
  void SetWindowStatusText(const std::string& text) override { m_wnd.SetStatusText(text); }
  std::string AccessFlags() const override { return GetLoginAccessFlags(); }
  bool IsMenuCommandServed(int command) const override { return m_wnd.IsMenuCommandServed(command); }

 private:
  CChartViewWnd& m_wnd;
};

class CChartViewWnd::CSetup final : public IChartSetup {
 public:
  explicit CSetup(CCorvantiViewChart& chart) : m_chart(chart) {}
  std::string GetSymbol() const override { return m_chart.GetSymbol(); }
  const std::vector<uint16_t>& GetLoadQueue() const override { return m_chart.GetLoadQueue(); }
  void RestartLoad() override { m_chart.RestartLoad(); }
  IChartLoadHost& LoadHost() const override { return m_chart.LoadHost(); }
  bool ImportTextData(const std::string& path) override { return m_chart.ImportTextData(path); }
  void SetViewerOnly(bool on) override { m_chart.SetViewerOnly(on); }
  void ApplyTemplate() override { m_chart.ApplyTemplate(); }
  void SetDrawHost(IChartDrawHost* host) override { m_chart.SetDrawHost(host); }
  void SetToolMaker(const CChartToolMaker* maker) override { m_chart.SetToolMaker(maker); }
  void CopyFrom(CCorvantiViewChart& source) override { m_chart.CopyFrom(source); }
  void CopyDrawingTools(CCorvantiViewChart& source) override { m_chart.CopyDrawingTools(source); }
  void CopyStudies(CCorvantiViewChart& source) override { m_chart.CopyStudies(source); }
  std::string GetCaption() override { return m_chart.GetCaption(); }
  const std::string& GetCaptionText() const override { return m_chart.GetCaptionText(); }
  void SetTabTitle(const std::string& title) override { m_chart.SetTabTitle(title); }
  bool IsAutoUpdate() const override { return m_chart.IsAutoUpdate(); }
  void Redraw(int rescale) override { m_chart.Redraw(rescale); }

 private:
  CCorvantiViewChart& m_chart;
};

// Printing has the model draw into the caller's device context; the window's kept picture takes no
// part in it.
class CChartViewWnd::CPrintView final : public IChartPrintView {
 public:
  explicit CPrintView(CCorvantiViewChart& chart) : m_chart(chart) {}
  CChartFont CreateChartFont(int32_t height) const override { return CChartDrawing::CreateChartFont(height); }
  const CChartFont& GetDrawFont() const override { return m_chart.GetDrawFont(); }
  void OnBeginPrinting(CChartDC& dc, CChartPrintInfo& info) override { m_chart.OnBeginPrinting(dc, info); }
  void OnPrint(CChartDC& dc, CChartPrintInfo& info) override { m_chart.OnPrint(dc, info); }
  CChartPrintState& GetPrintState() override { return m_chart.GetPrintState(); }

 private:
  CCorvantiViewChart& m_chart;
};

CChartViewWnd::CChartViewWnd(QWidget* parent) : CCorvantiView(parent), m_chart(std::make_unique<CCorvantiViewChart>()) {
  setFocusPolicy(Qt::StrongFocus);
  // The chart data list follows the mouse without a button held.
  setMouseTracking(true);
  // Qt then leaves out erasing the background before a paint. This relies on paintEvent covering
  // the whole widget with the picture.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_chart->SetDataClient(this);
  m_chart->SetLanguage(AppSettings().m_nLanguage);
  // The studies' alerts name this window, so the alert centre can bring it
  // forward on a double click.
  m_chart->SetAlertViewId(CAlertCenterWnd::ViewAlertId(this));
  m_surface = std::make_unique<CSurface>(*this);
  m_setup = std::make_unique<CSetup>(*m_chart);
  m_printView = std::make_unique<CPrintView>(*m_chart);
  // The model asks for its timers through this surface, so it has to be in place before
  // StartTimers at the end.
  m_chart->SetSurface(m_surface.get());
  SetChartHost(std::make_unique<CWindowChartHost>(this));
  // The window keeps its own copy of the model's font size; IncreaseFont and DecreaseFont refresh
  // it in the same way.
  m_nFontSize = static_cast<int16_t>(m_chart->GetFontSize());
  SetLoadHost(std::make_unique<CChartWndLoadHost>(*this));
  // The callback captures the window, which owns the editor. It tells the model first, so that the
  // repaint shows the finished edit.
  m_commentEdit = std::make_unique<CChartCommentEditUi>(this, [this] {
    m_chart->OnCommentEditDone();
    update();
  });
  m_chart->SetCommentEditor(m_commentEdit.get());
  m_exportDialogs = std::make_unique<CChartExportDialogs>(this);
  m_chart->SetExportHost(m_exportDialogs.get());
  SetRecordHost(std::make_unique<CChartWndRecordHost>(*this));
  m_ownCommands = std::make_unique<CWindowChartCommands>(*this);
  // The window's own commands serve until SetCommandHost brings another host, and again when that
  // is given null.
  m_chart->SetCommandHost(m_ownCommands.get());
  InstallMenuHooks();
  SetLiveHost(std::make_unique<CChartWndLiveHost>(*this));
  // The repaint and live-bar timers run from creation on.
  m_chart->StartTimers();
}

// The window's own print interface wins if one is set; otherwise one shared desktop instance
// serves the chart windows.
IChartPrintUi& CChartViewWnd::PrintUi() const {
  static CDesktopChartPrintUi desktop;
  return m_printUi ? *m_printUi : desktop;
}

// The model is pointed at the new host before the move destroys the old one, so it is not left
// with a dangling pointer. Null brings back the window's own commands. The setters below keep the
// same order but hand a null on to the model.
void CChartViewWnd::SetCommandHost(std::unique_ptr<IChartCommandHost> host) {
  m_chart->SetCommandHost(host ? host.get() : m_ownCommands.get());
  m_commands = std::move(host);
}

void CChartViewWnd::SetChartHost(std::unique_ptr<IChartHost> host) {
  m_chart->SetHost(host.get());
  m_host = std::move(host);
}

void CChartViewWnd::SetLoadHost(std::unique_ptr<IChartLoadHost> host) {
  m_chart->SetLoadHost(host.get());
  m_loadHost = std::move(host);
}

void CChartWndLoadHost::RebuildPanes() { m_wnd.GetChart().RebuildPanes(); }

void CChartWndLoadHost::RecomputeStudies() { m_wnd.GetChart().RecalcAllStudies(true); }

std::optional<std::string> CChartWndLoadHost::TabTitle() const { return m_wnd.GetTabTitle(); }

void CChartViewWnd::SetLiveHost(std::unique_ptr<IChartLiveHost> host) {
  m_chart->SetLiveHost(host.get());
  m_liveHost = std::move(host);
}

void CChartWndLiveHost::PlayTickSound() { m_wnd.PlayAlertSound(1); }

void CChartWndLiveHost::PlayNewBarAlarm() { QApplication::beep(); }

bool CChartWndLiveHost::IsInActiveTab() const { return m_wnd.IsInActiveTab(); }

void CChartViewWnd::SetTemplateHost(std::unique_ptr<IChartTemplateHost> host) {
  m_chart->SetTemplateHost(host.get());
  m_templateHost = std::move(host);
}

void CChartViewWnd::ApplyLanguage() {
  m_chart->ApplyLanguage(AppSettings().m_nLanguage);
  update();
}

void CChartViewWnd::IncreaseFont() {
  m_chart->IncreaseFont();
  // Read back from the model instead of being counted here, so the copy matches whatever size the
  // model settled on.
  m_nFontSize = static_cast<int16_t>(m_chart->GetFontSize());
}

void CChartViewWnd::DecreaseFont() {
  m_chart->DecreaseFont();
  m_nFontSize = static_cast<int16_t>(m_chart->GetFontSize());
}

void CChartViewWnd::SetStudyMaker(const IChartStudyMaker* maker) { m_chart->SetStudyMaker(maker); }

// Offers a command in a fixed order: record commands, printing, the model, the data windows, then
// the installed handler. True means it was handled. A record command ends at the first line,
// whatever its result, and is not offered further.
bool CChartViewWnd::OnViewCommand(int commandId) {
  if (CChartRecordCommands::IsRecordCommand(commandId)) return OnRecordCommand(commandId);
  if (commandId == kCmdFilePrint) {
    OnChartPrintCommand(*this);
    return true;
  }
  if (commandId == kCmdFilePrintPreview) {
    OnChartPrintPreviewCommand(*this);
    return true;
  }
  if (m_chart->OnChartCommand(commandId)) {
    // The command may have changed the cursor, the confinement or the tip, just as mouse input
    // can.
    SyncInteraction();
    update();
    return true;
  }
  if (commandId == kCmdDataTable || commandId == kCmdDataList) {
    // The data windows have to exist before the model's command works with them.
    EnsureChartDataWindows();
    if (commandId == kCmdDataTable) {
      m_chart->OnDataTableCommand();
    } else {
      m_chart->OnDataListCommand();
    }
    return true;
  }
  // False, also when there is no handler, lets the caller try elsewhere; the context menu then
  // passes the command to the frame.
  return m_commandHandler && m_commandHandler->RunWindowCommand(*this, commandId);
}

IChartListCommands& CChartViewWnd::ListCommands() { return *m_chart; }
IChartStudyTarget& CChartViewWnd::StudyTarget() { return m_chart->StudyTarget(); }
IChartPaneEditor& CChartViewWnd::PaneEditor() { return *m_chart; }
IChartToolView& CChartViewWnd::ToolView() { return *m_chart; }
CChartIntraday& CChartViewWnd::Intraday() { return m_chart->Intraday(); }
IChartSetup& CChartViewWnd::Setup() { return *m_setup; }
IChartPrintView& CChartViewWnd::PrintView() { return *m_printView; }
// Reaches the model alone: record and print commands are not tried, and neither SyncInteraction
// nor a repaint follows, unlike in OnViewCommand.
bool CChartViewWnd::RunChartCommand(int commandId) { return m_chart->OnChartCommand(commandId); }
bool CChartViewWnd::ArmDrawingTool(int family, int kind) { return m_chart->ArmDrawingTool(family, kind); }
// Kept as a plain pointer and not owned here, so the library has to outlive its use by the model.
// Null is allowed; the menu checks test for it.
void CChartViewWnd::SetFormulaLibrary(CChartFormulaLibrary* formulas) { m_chart->Interaction().formulas = formulas; }

// Takes the window apart in order: timers, pending requests, data windows, then the borrowed
// pointers. The timers are children of this widget, so Qt deletes them later.
CChartViewWnd::~CChartViewWnd() {
  for (auto& [id, timer] : m_chartTimers) timer->stop();
  // The model's requests went through this window: they are cancelled
  // while it is still there to name them, and nothing may call back.
  m_chart->CloseLoading();
  m_chart->ReleaseDataWindows();
  // From here on the model loses its pointers to the window and its hosts. Members are destroyed
  // after this body, and the model must not call a host that went before it. A host setter added
  // to the window needs its line here.
  m_chart->SetDataClient(nullptr);
  m_chart->SetCommentEditor(nullptr);
  m_chart->SetHost(nullptr);
  m_chart->SetSurface(nullptr);
  m_chart->SetStudyMaker(nullptr);
  m_chart->SetSpreadSource(nullptr);
  m_chart->SetViewOps(nullptr);
  m_chart->SetLoadHost(nullptr);
  m_chart->SetLiveHost(nullptr);
  m_chart->SetTemplateHost(nullptr);
  m_chart->SetExportHost(nullptr);
  m_chart->SetCommandHost(nullptr);
  m_chart->SetDrawHost(nullptr);
  m_chart->SetSpreadView(nullptr);
}

// Keeps one repeating timer per id, made on first use and then reused. The reference into the map
// lets the new timer be stored in the entry just created.
void CChartViewWnd::StartChartTimer(int id, int ms) {
  QTimer*& timer = m_chartTimers[id];
  if (!timer) {
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] {
      // Timers the chart does not keep go to the base view's handling.
      if (!m_chart->OnTimer(id)) OnViewTimer(id);
    });
  }
  // Starting a timer that already runs restarts it with the new interval.
  timer->start(ms);
}

// The stopped timer stays in the map for the next start. An id that was not started is ignored.
void CChartViewWnd::StopChartTimer(int id) {
  auto it = m_chartTimers.find(id);
  if (it != m_chartTimers.end()) it->second->stop();
}

// View timers share the map, and so the ids, with the chart's. The same number used by both would
// be one timer, and its tick is offered to the chart first.
void CChartViewWnd::StartViewTimer(int id, int ms) { StartChartTimer(id, ms); }
void CChartViewWnd::StopViewTimer(int id) { StopChartTimer(id); }

bool CChartViewWnd::IsViewTimerRunning(int id) const {
  auto it = m_chartTimers.find(id);
  // Being in the map is not enough, since stopped timers stay there.
  return it != m_chartTimers.end() && it->second->isActive();
}

// In logical pixels; the device pixel ratio is applied to the picture alone.
CChartRect CChartViewWnd::ClientRect() const { return {0, 0, width(), height()}; }

void CChartViewWnd::ZoomIn() { m_chart->Scroller().ZoomIn(); }
void CChartViewWnd::ZoomOut() { m_chart->Scroller().ZoomOut(); }
void CChartViewWnd::ResetDisplay() { m_chart->ResetDisplay(); }

void CChartViewWnd::RequestRedraw(int rescale) {
  // Redraws asked between two paints cost one picture.
  m_pictureStale = true;
  // Sticks until the next rendering: a request with 1 followed by one with 0 before the paint
  // still rescales. Writing the argument straight in would lose the first request.
  if (rescale) m_rescale = true;
  // Positions from the last drawing no longer count as valid until RenderPicture sets this back.
  m_chart->SetLayoutCurrent(false);
  update();
}

// The size is compared in device pixels, so moving to a screen with another pixel ratio renders
// again even though the widget's logical size is unchanged.
void CChartViewWnd::EnsurePicture() {
  if (m_pictureStale || m_picture.size() != size() * devicePixelRatioF()) RenderPicture();
}

// Draws the whole chart into the kept image. A window of 400 by 300 at a ratio of 1.5 gets an
// image of 600 by 450; with the ratio set on it, drawing still uses 400 by 300 coordinates.
void CChartViewWnd::RenderPicture() {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = size() * ratio;
  if (m_picture.size() != pixels) {
    m_picture = QImage(pixels, QImage::Format_RGB32);
    m_picture.setDevicePixelRatio(ratio);
  }
  // A window without area gives a null image, which cannot be painted on. Leaving here keeps the
  // stale and rescale flags for the next attempt.
  if (m_picture.isNull()) return;
  const CChartRect client = ClientRect();
  QPainter painter(&m_picture);
  // Made once and kept between renderings; PaintLiveBar passes the same object to its own context.
  if (!m_keptTexts) m_keptTexts = std::make_unique<CChartKeptTexts>();
  {
    CChartPainterDC dc(painter, false, m_keptTexts.get());
    // The font is measured with the context that will draw it, and before DrawChart, which lays
    // out with it.
    if (!m_fontMeasured) {
      m_chart->UpdateChartFont(dc);
      m_fontMeasured = true;
    }
    m_chart->Drawing().DrawChart(dc, client, m_rescale ? 1 : 0);
  }
  // Cleared after drawing, so a redraw requested from inside DrawChart counts as done by this
  // picture and does not render a second one.
  m_pictureStale = false;
  m_rescale = false;
  m_chart->SetLayoutCurrent(true);
  ++m_pictureRenders;
}

// Draws the changed bar into the existing picture and repaints just the regions it touched. It
// falls back to a whole redraw when there is no bar, no usable picture, or a new extreme among the
// visible bars.
void CChartViewWnd::PaintLiveBar(int slot) {
  const CPriceSeries* series = m_chart->GetSeries(slot);
  if (!series || series->GetBarCount() == 0) {
    RequestRedraw(1);
    return;
  }
  // Repainted whole instead, the studies and systems still take the changed
  // bar first: a breakout on the forming bar is a new high.
  const auto repaintWhole = [this] {
    // Has to run here because the whole redraw goes through DrawChart and not through the model's
    // PaintLiveBar.
    m_chart->Drawing().UpdateLiveStudies(false);
    RequestRedraw(1);
  };
  // A stale picture is going to be replaced, and a null one cannot be drawn on, so patching a bar
  // into it is no use.
  if (m_pictureStale || m_picture.isNull()) {
    repaintWhole();
    return;
  }
  // A new high or low moves the value scale: the whole picture then.
  const int32_t last = m_chart->GetLastVisibleBar();
  // Turns a position in the chart into a bar index of the series; the visible range below is given
  // in positions.
  const auto& map = m_chart->GetPositionMap();
  const int32_t first = m_chart->GetFirstVisibleBar();
  // Applies to slot 0 alone. The bounds check keeps the map lookup valid, and last > first leaves
  // at least one bar before the newest to compare with.
  if (slot == 0 && last >= 0 && last < static_cast<int32_t>(map.size()) && last > first) {
    const int32_t a = map[static_cast<size_t>(first)];
    // The range stops one short of the newest bar. With first 10 and last 50, the bar at map[50]
    // is compared with those from map[10] to map[49]; including it would hide its own new high.
    const int32_t b = map[static_cast<size_t>(last - 1)];
    const CPriceBar* newest = series->PeekBar(map[static_cast<size_t>(last)]);
    // If the earlier bars reach 105, a newest high of 106 redraws everything while 105 does not. A
    // newest bar that already holds the extreme takes this path on each further tick, since it is
    // compared with the earlier bars.
    if (newest && (newest->GetHigh() > series->GetHighestHigh(a, b) || newest->GetLow() < series->GetLowestLow(a, b))) {
      repaintWhole();
      return;
    }
  }
  std::vector<CChartRect> regions;
  bool painted = false;
  {
    QPainter painter(&m_picture);
    CChartPainterDC dc(painter, false, m_keptTexts.get());
    // Fills the regions with what it changed in the picture; false means nothing should be
    // repainted from here.
    painted = m_chart->PaintLiveBar(dc, last, slot, kAllLiveChanges, false, regions);
  }
  // The model asked for the whole picture instead.
  if (!painted) return;
  ++m_liveBarPaints;
  // paintEvent still runs in full for these, but Qt clips its drawing to the regions.
  for (const CChartRect& r : regions) update(QRect(r.left, r.top, r.Width(), r.Height()));
}

// Paints from the bottom up: the picture, the model's overlay, drag lines, the highlighted bar,
// and the border last so that nothing covers it.
void CChartViewWnd::paintEvent(QPaintEvent*) {
  EnsurePicture();
  QPainter painter(this);
  // The image carries its pixel ratio, so it fills the widget without being scaled again.
  painter.drawImage(QPoint(0, 0), m_picture);
  {
    // The cross-hair and the newest-price line are an overlay: the picture
    // underneath stays as drawn.
    CChartPainterDC dc(painter);
    if (m_chart->Interaction().valueCursor.on) {
      const CChartValueCursor& cursor = m_chart->Interaction().valueCursor;
      int32_t x = cursor.x;
      int32_t y = cursor.y;
      m_chart->DrawValueCursor(x, y, 0, dc);
    }
    m_chart->Drawing().DrawOverlay(dc);
  }
  PaintDragOverlay(painter);
  PaintBarHighlight(painter);
  DrawBorder(&painter, IsActive());
}

void CChartViewWnd::PaintBarHighlight(QPainter& painter) const {
  const CChartBarHighlight& h = m_chart->Interaction().highlight;
  // The rectangle may be known before it is to be seen, so valid and shown are both needed.
  if (!h.valid || !h.shown || h.rect.IsEmpty()) return;
  painter.save();
  // Inverted, as the right-clicked bar shows on either background.
  painter.setCompositionMode(QPainter::CompositionMode_Difference);
  // White in difference mode turns a channel value of 200 into 55. The rectangle's right and
  // bottom are exclusive while a QRect built from two points includes both, hence the minus one:
  // left 10 and right 15 cover pixels 10 to 14.
  painter.fillRect(QRect(QPoint(h.rect.left, h.rect.top), QPoint(h.rect.right - 1, h.rect.bottom - 1)), Qt::white);
  painter.restore();
}

// A new size changes the layout as well as the image, so the scale is worked out again too.
void CChartViewWnd::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  RequestRedraw(1);
}

// Sorts keys into commands and model keys. Apart from Ctrl+Alt+C, keys go on to the base view even
// when the chart has used them.
void CChartViewWnd::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  bool handled = false;
  if (ctrl && (event->modifiers() & Qt::AltModifier) && event->key() == Qt::Key_C) {
    // The study editor's accelerator; nothing for the quick bar.
    OnCommand(kMenuCmdStudyEditor);
    // Accepted whether or not the command was served, and kept from the base view by the return.
    event->accept();
    return;
  }
  // Tested before the switch, so that Ctrl with an arrow becomes a scroll command and not the
  // plain arrow key.
  if (ctrl && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    handled = m_chart->Interaction().OnScrollCommand(
        event->key() == Qt::Key_Left ? CCorvantiViewChart::kCmdScrollLeft10 : CCorvantiViewChart::kCmdScrollRight10);
  } else if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) {
    // The next and previous row symbol of the related monitor page.
    handled = OnCommand(event->key() == Qt::Key_PageDown ? kCmdMonitorNextSymbol : kCmdMonitorPreviousSymbol);
  } else {
    // Zero stands for a key the chart has no use for; the model is then not asked.
    int key = 0;
    switch (event->key()) {
      case Qt::Key_Space: key = CCorvantiViewChart::kKeySpace; break;
      case Qt::Key_Left: key = CCorvantiViewChart::kKeyLeft; break;
      case Qt::Key_Right: key = CCorvantiViewChart::kKeyRight; break;
      case Qt::Key_Up: key = CCorvantiViewChart::kKeyUp; break;
      case Qt::Key_Down: key = CCorvantiViewChart::kKeyDown; break;
      case Qt::Key_Home: key = CCorvantiViewChart::kKeyHome; break;
      case Qt::Key_End: key = CCorvantiViewChart::kKeyEnd; break;
      case Qt::Key_Delete: key = CCorvantiViewChart::kKeyDelete; break;
      default: break;
    }
    if (key) handled = m_chart->OnKeyDown(key);
  }
  // Every key also goes to the base view, which hands typed characters to
  // the quick bar.
  CCorvantiView::keyPressEvent(event);
  // Comes after the base call, because the base class may mark the event as ignored and the last
  // setting counts.
  if (handled) event->accept();
}

CChartPoint CChartViewWnd::MousePoint(const QMouseEvent* event) const {
  const QPoint p = event->position().toPoint();
  CChartPoint point{p.x(), p.y()};
  const CChartViewInput& in = m_chart->Interaction();
  // While confined, points are held inside the rectangle: with left 20 and right 120, a mouse at
  // 300 gives 119. An empty rectangle has to be skipped, as clamp is undefined when its lower
  // bound exceeds the upper.
  if (in.confined && !in.confine.IsEmpty()) {
    point.x = std::clamp(point.x, in.confine.left, in.confine.right - 1);
    point.y = std::clamp(point.y, in.confine.top, in.confine.bottom - 1);
  }
  return point;
}

// Brings the widget in line with what the model wants after an input. Input handlers call it after
// the model has taken the event, when the new state is known.
void CChartViewWnd::SyncInteraction() {
  const CChartViewInput& in = m_chart->Interaction();
  switch (in.cursor) {
    case EChartCursor::kArrow: unsetCursor(); break;
    case EChartCursor::kMove: setCursor(Qt::SizeAllCursor); break;
    case EChartCursor::kHandle: setCursor(Qt::PointingHandCursor); break;
    case EChartCursor::kSize: setCursor(Qt::SizeVerCursor); break;
    case EChartCursor::kBusy: setCursor(Qt::BusyCursor); break;
  }
  // Confinement: the mouse stays with this window and its points are held
  // inside the rectangle.
  if (in.confined && !m_grabbed) {
    // The flag makes the grab and its release happen once per change, however often this runs
    // during a drag.
    grabMouse();
    m_grabbed = true;
  } else if (!in.confined && m_grabbed) {
    releaseMouse();
    m_grabbed = false;
  }
  // A hidden tip counts as empty text, so one comparison covers showing, changing and hiding. Just
  // the text is compared: the same tip at another place is not shown again.
  const std::string tip = in.hoverTip.shown ? in.hoverTip.text : std::string();
  if (tip != m_tipShown) {
    m_tipShown = tip;
    if (tip.empty())
      HideToolTip();
    else
      ShowToolTip(QPoint(in.hoverTip.at.x + 12, in.hoverTip.at.y + 16), tip);
  }
}

// Draws the drag state over the finished picture, so dragging needs no new rendering.
void CChartViewWnd::PaintDragOverlay(QPainter& painter) const {
  const CChartDragOverlay& o = m_chart->Interaction().dragOverlay;
  painter.save();
  if (o.borderLine) {
    painter.setPen(QPen(QColor(128, 128, 128), 2));
    painter.drawLine(o.borderX1, o.borderY, o.borderX2, o.borderY);
  }
  if (o.zoomBox) {
    // Visible on both backgrounds: white over a dark outline.
    const QRect r(QPoint(o.zoomRect.left, o.zoomRect.top), QPoint(o.zoomRect.right, o.zoomRect.bottom));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(64, 64, 64), 3));
    painter.drawRect(r);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(r);
  }
  if (!o.scaleGuides.empty()) {
    painter.setPen(QPen(QColor(0x5A, 0x5A, 0x5A), 1, Qt::DotLine));
    for (size_t i = 0; i + 1 < o.scaleGuides.size(); i += 2)
      painter.drawLine(o.scaleGuides[i].x, o.scaleGuides[i].y, o.scaleGuides[i + 1].x, o.scaleGuides[i + 1].y);
  }
  painter.restore();
}

void CChartViewWnd::mouseMoveEvent(QMouseEvent* event) {
  CCorvantiView::mouseMoveEvent(event);
  const CChartPoint point = MousePoint(event);
  // Moves carry the Shift and Control state to the model; presses, releases and double clicks pass
  // 0.
  uint32_t flags = 0;
  if (event->modifiers() & Qt::ShiftModifier) flags |= CCorvantiViewChart::kMouseShift;
  if (event->modifiers() & Qt::ControlModifier) flags |= CCorvantiViewChart::kMouseControl;
  // A release that went to another window (a dialog the press opened)
  // must not hold the repaints off for good.
  if (!(event->buttons() & Qt::LeftButton) && m_chart->IsDragging()) m_chart->SetPaneBusy(false);
  m_chart->OnMouseMove(flags, point);
  SyncInteraction();
  // The drag lines and the cross-hair are the overlay's.
  update();
}

void CChartViewWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    CCorvantiView::mousePressEvent(event);
    m_chart->OnLButtonDown(0, MousePoint(event));
    // Claims the frame's status bar for the time the button is held; the release gives it back.
    SetStatusBarOwner(true);
    SyncInteraction();
    update();
    return;
  }
  if (event->button() != Qt::RightButton) {
    CCorvantiView::mousePressEvent(event);
    return;
  }
  const QPoint p = event->position().toPoint();
  // Takes the plain position, without the confinement MousePoint applies. The model answers with
  // the menu for that spot, which may be empty.
  const CChartMenu menu = m_chart->OnRButtonDown(0, {p.x(), p.y()});
  // The record commands act on the bar under the right click, which shows
  // over the picture as it stands after the click.
  EnsurePicture();
  CChartBarHighlight& h = m_chart->Interaction().highlight;
  // A click that hits no bar also hides the highlight of the previous one.
  h.shown = h.valid;
  // This is the bar the Record commands work on and are enabled by, so it has to be set before the
  // menu is filled.
  SetBarHighlight({h.valid, h.series, h.bar});
  SyncInteraction();
  update();
  if (!menu.Empty()) ShowChartContextMenu(menu, event->globalPosition().toPoint());
  event->accept();
}

void CChartViewWnd::mouseReleaseEvent(QMouseEvent* event) {
  CCorvantiView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  m_chart->OnLButtonUp(0, MousePoint(event));
  SyncInteraction();
  update();
  // Sent while this view still owns the status bar, so the receiving window can find out where the
  // drag began; ownership is given up afterwards.
  ForwardReleaseOutside(*event);
  SetStatusBarOwner(false);
}

void CChartViewWnd::SetStatusBarOwner(bool waiting) {
  CCorvantiFrame* frame = nullptr;
  // Climbs to the nearest main frame among the parents. A window outside a frame finds none and
  // leaves the status bar alone.
  for (QWidget* up = parentWidget(); up && !frame; up = up->parentWidget()) frame = qobject_cast<CCorvantiFrame*>(up);
  if (!frame) return;
  // On release the owner is cleared just if it is still this view, so that a claim made by another
  // view in the meantime survives.
  if (waiting)
    frame->SetStatusBarOwner(this);
  else if (frame->GetStatusBarOwner() == this)
    frame->SetStatusBarOwner(nullptr);
}

// Qt delivers a release to the widget that took the press, even when the mouse is elsewhere by
// then. This passes it on to the widget under the mouse if that takes row picks, so that a drag
// can end there.
void CChartViewWnd::ForwardReleaseOutside(const QMouseEvent& event) {
  const QPoint global = event.globalPosition().toPoint();
  if (rect().contains(event.position().toPoint())) return;
  QWidget* under = QApplication::widgetAt(global);
  if (!under || under == this || isAncestorOf(under)) return;
  // The mark may sit on an ancestor, because the widget under the mouse can be an inner part of
  // the one that picks.
  bool picks = false;
  for (QWidget* up = under; up && !picks; up = up->parentWidget())
    picks = up->property(CCorvantiFrame::kRowPickerProperty).toBool();
  if (!picks) return;
  // The position is given in the receiver's own coordinates, and no button counts as held any
  // more. The event can live on the stack because sendEvent returns after it has been handled.
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(under->mapFromGlobal(global)), QPointF(global), Qt::LeftButton,
                 Qt::NoButton, event.modifiers());
  QCoreApplication::sendEvent(under, &up);
}

void CChartViewWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    CCorvantiView::mouseDoubleClickEvent(event);
    return;
  }
  // Qt sends this in place of the second press, so the model gets no OnLButtonDown for it; the
  // release still follows.
  m_chart->OnLButtonDblClk(0, MousePoint(event));
  SyncInteraction();
  update();
  event->accept();
}

void CChartViewWnd::focusInEvent(QFocusEvent* event) {
  CCorvantiView::focusInEvent(event);
  m_chart->OnSetFocus();
}

// ---- notifications ----

void CChartViewWnd::OnHistoryData(uint16_t slot, uint16_t tag, CPriceSeries* series) {
  // This value marks the tick series and is no chart slot, so it is sorted out before the model
  // would take it for one. OnCacheData does the same.
  if (slot == kChartSheetSeriesTag) {
    m_chart->LoadTickSeries(series);
    return;
  }
  m_chart->OnHistoryData(slot, tag, series);
}

void CChartViewWnd::OnHistoryBars(uint16_t slot, uint16_t tag, CPriceBar* bars, int32_t count, int32_t flags) {
  // The builder's bar is its own reference; an in-place update's state
  // reached the series through OnCacheDone just before.
  m_chart->OnHistoryBars(slot, tag, bars, nullptr, nullptr);
  // The listener comes after the model and so sees a chart that already has the bars. The count
  // and flags go to it alone.
  BarForward(m_forward).HistoryBars(slot, tag, bars, count, flags);
}

void CChartViewWnd::OnCacheData(uint16_t slot, uint16_t tag, CPriceSeries* series) {
  if (slot == kChartSheetSeriesTag) {
    m_chart->LoadTickSeries(series);
    return;
  }
  m_chart->OnCacheData(slot, tag, series);
}

void CChartViewWnd::OnSymbolNotice(CTickList* ticks) { m_chart->Intraday().OnSymbolNotice(ticks); }

void CChartViewWnd::OnCacheDone(uint16_t slot, uint16_t tag, CPriceBar* bar) {
  // Same order as for history bars: the model first, then the listener.
  m_chart->OnCacheDone(slot, tag, bar);
  BarForward(m_forward).CacheDone(slot, tag, bar);
}

void CChartViewWnd::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                                 const std::string& value) {
  m_chart->OnItemUpdate(tag1, tag2, symbol, fieldId, kind, value);
}

void CChartViewWnd::OnItemRecord(uint16_t slot, uint16_t tag, CSymbolRecord* record) {
  m_chart->OnItemRecord(slot, tag, record);
}

void CChartViewWnd::OnOnline() {
  // For the connection notices the base view goes first and the model follows.
  CCorvantiView::OnOnline();
  m_chart->OnOnline();
}

void CChartViewWnd::OnOffline() {
  CCorvantiView::OnOffline();
  m_chart->OnOffline();
}

void CChartViewWnd::OnAfterOnline() {
  CCorvantiView::OnAfterOnline();
  m_chart->OnAfterOnline();
}

void CChartViewWnd::OnServerTime() {
  CCorvantiView::OnServerTime();
  m_chart->OnServerTime();
}

void RegisterChartViewClass(CViewClassRegistry& registry) {
  // The check makes a repeated call harmless. The name registered is the model's, while the object
  // made for it is this window.
  if (!registry.IsRegistered("CCorvantiViewChart")) registry.Register<CChartViewWnd>("CCorvantiViewChart");
}

// The chart window inside a full page's view object takes no input.
void CChartViewWnd::SetupAsGadget() {
  GetChart().SetupAsGadget();
  setEnabled(false);
  update();
}

void CChartViewWnd::ShowGadgetSymbols(const std::string& main, const std::string& second) {
  GetChart().SetSymbols(main, second);
  update();
}

std::string CChartViewWnd::GetSeriesSymbol(int n) const { return GetChart().GetSeriesSymbol(n); }
void CChartViewWnd::SetSeriesSymbol(int n, const std::string& symbol, int quiet) {
  GetChart().SetSeriesSymbol(n, symbol, quiet != 0);
}
void CChartViewWnd::AddPaneSeries(int pane, int n) { GetChart().AddPaneSeries(pane, n); }
void CChartViewWnd::SetBarPeriod(const CBarPeriod& period) { GetChart().SetBarPeriod(period); }
void CChartViewWnd::SetPaneKind(int pane, int16_t kind) { GetChart().SetPaneKind(pane, kind); }
void CChartViewWnd::SetAutoUpdate(bool on, bool moveEnd) { GetChart().SetAutoUpdate(on, moveEnd); }
void CChartViewWnd::SetBarCount(int count) {
  // The count goes into the settings, which are saved with the chart, and into the model's request
  // count; setting one would leave the two apart.
  GetChart().Settings().itemCount = count;
  GetChart().SetRequestBarCount(count);
}
void CChartViewWnd::InitialUpdate() {
  GetChart().RebuildPanes();
  update();
}
void CChartViewWnd::LinkSymbol(int n, const std::string& symbol, int quiet) {
  GetChart().LinkSymbol(n, symbol, quiet != 0);
}
void CChartViewWnd::Redraw(int rescale) { GetChart().Redraw(rescale); }

// ---- the window's part of workspace and page files ----

void CChartViewWnd::Serialize(CArchive& ar) {
  CCorvantiViewChart& chart = *m_chart;
  if (ar.IsStoring()) {
    // The base view's settings travel inside the chart's block.
    chart.Settings().viewText = GetLayoutText();
    // Filled in place, and before chart.Serialize writes the settings; anything set after that
    // would miss the file.
    GetSizeRatios(chart.Settings().widthRatio, chart.Settings().heightRatio);
    chart.Settings().symbolLocked = IsSymbolLocked() ? 1 : 0;
    chart.Serialize(ar);
    return;
  }
  // Loading runs the other way round: the chart's block is read first, because the base view's
  // text, ratios and symbol lock come out of it. The redraw waits until they are applied.
  chart.Serialize(ar);
  SetLayoutText(chart.Settings().viewText);
  SetSizeRatios(chart.Settings().widthRatio, chart.Settings().heightRatio);
  SetSymbolLocked(chart.Settings().symbolLocked != 0);
  RequestRedraw(1);
}

// ---- the Record menu: the commands work on the model and reach the server
// through the application's quote client ----

bool CChartWndRecordHost::AskYesNo(const std::string& text) {
  return GetPromptService().AskYesNo(&m_wnd, QStringLiteral("Corvanti"), QString::fromStdString(text));
}

void CChartWndRecordHost::ShowMessage(const std::string& text) {
  GetPromptService().ShowMessage(&m_wnd, QString::fromStdString(text), EPromptIcon::kWarning);
}

bool CChartWndRecordHost::IsLoggedIn() const { return AreDataManagersReady(); }

std::string CChartWndRecordHost::AccessFlags() const { return GetLoginAccessFlags(); }

void CChartWndRecordHost::ClearBarHighlight() {
  // The bar is held twice, by the window for the Record commands and by the model for painting;
  // both have to go together.
  m_wnd.SetBarHighlight({});
  m_wnd.GetChart().ClearBarHighlight();
}

// Sets a flag and no more; no repaint is requested here.
void CChartWndRecordHost::RenewBarHighlight() { m_wnd.GetChart().Interaction().highlight.needed = true; }

void CChartWndRecordHost::ReanchorObjects() { m_wnd.GetChart().ReanchorObjectsIfAny(); }

void CChartWndRecordHost::SetFilterRecord(bool hide) {
  // The general setting follows, and the view's own choice with it.
  AppSettings().m_bChartFilterRecord = hide ? 1 : 0;
  m_wnd.GetChart().Settings().flatBarMode = hide ? 1 : 0;
}

// The model holds no pointer to this host, so nothing has to be repointed. It must not be null:
// the three methods below dereference it.
void CChartViewWnd::SetRecordHost(std::unique_ptr<IChartRecordHost> host) { m_recordHost = std::move(host); }

bool CChartViewWnd::OnRecordCommand(int commandId) {
  // Made per command: the quote client may have been replaced since.
  CViewRecordBars bars(*m_chart);
  // The helper lives for this one call and works on the bar last marked by a right click.
  CChartRecordCommands commands(bars, GetQuoteClient(), *m_recordHost);
  return commands.OnCommand(commandId, m_highlight);
}

bool CChartViewWnd::IsRecordCommandEnabled(int commandId) const {
  CViewRecordBars bars(*m_chart);
  // No quote client is passed, since asking for a state sends nothing to the server. The checked
  // state below does not depend on the highlighted bar either.
  CChartRecordCommands commands(bars, nullptr, *m_recordHost);
  return commands.IsCommandEnabled(commandId, m_highlight);
}

bool CChartViewWnd::IsRecordCommandChecked(int commandId) const {
  CViewRecordBars bars(*m_chart);
  CChartRecordCommands commands(bars, nullptr, *m_recordHost);
  return commands.IsCommandChecked(commandId);
}

// ---- the context menus ----

void CChartViewWnd::InstallMenuHooks() { m_chart->Interaction().clipboard = &DesktopToolClipboard(); }

// Tells whether something stands behind a menu command. With the window's own command host, 10825
// is served, while 10824, 10960 and 10961 are not, because its Serves does not list their calls.
bool CChartViewWnd::IsMenuCommandServed(int command) const {
  const IChartCommandHost& h = m_chart->CommandHost();
  CChartFormulaLibrary* formulas = m_chart->Interaction().formulas;
  switch (command) {
    case 11165:
    case kMenuCmdCopyToFloatWindow: return h.Serves(EChartCommandCall::kCopyView);
    case 10825: return h.Serves(EChartCommandCall::kAlertCenter);
    case kCmdIntradayData: return m_chart->Intraday().HasHost();
    case 10824: return h.Serves(EChartCommandCall::kRemoveChartSheet);
    case 10960: return h.Serves(EChartCommandCall::kChangeStudySheet);
    case 10961: return h.Serves(EChartCommandCall::kRemoveStudySheet);
    case kMenuCmdStudyPlacement: return m_chart->Host().HasPlacementSheet();
    case kMenuCmdModifyStudyFormula:
    case kMenuCmdStudyEditor: return formulas && formulas->HasEditor();
    default: break;
  }
  // Both ends of the range belong to it. These commands need a library that can insert studies,
  // and without a library they are not served.
  if (command >= kMenuCmdCustomStudyFirst && command <= kMenuCmdCustomStudyLast)
    return formulas && formulas->CanInsertStudy();
  // Commands not named above depend on no optional host and count as served.
  return true;
}

void CChartViewWnd::SetStudyMenu(std::vector<CChartMenuItem> items) {
  std::vector<std::pair<int, std::string>> commands;
  // The list is taken by value, so the captions can be moved out of it. The result replaces the
  // previous study commands and is not added to them; an empty list clears them.
  for (CChartMenuItem& item : items) commands.emplace_back(item.command, std::move(item.caption));
  m_chart->Interaction().studyCommands = std::move(commands);
}
