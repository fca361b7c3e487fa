#include "app/ui/chart_wiring.h"

#include <QtCore/QPointer>

#include "app/ui/page_commands.h"
#include "app/ui/program_frame.h"
#include "chart/chart_draw_host.h"
#include "chart/chart_host.h"
#include "chart/chart_load_host.h"
#include "chart/chart_property.h"
#include "chart/chart_setup.h"
#include "chart/chart_tool_view.h"
#include "chart/chart_view_types.h"
#include "chart/ui/chart_print_ui.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_viewer_wnd.h"
#include "chart/ui/chart_wnd_hosts.h"
#include "charttools/chart_tool_maker.h"
#include "charttools/ui/chart_object_pages.h"
#include "charttools/ui/chart_period_dlg.h"
#include "charttools/ui/chart_print_dlg.h"
#include "charttools/ui/chart_record_page.h"
#include "charttools/ui/chart_sheet.h"
#include "charttools/ui/fibo_property.h"
#include "charttools/ui/line_tool_pages.h"
#include "charttools/ui/spread_chart_ui.h"
#include "history/managers/manager_common.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/app.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"

namespace {

// Sets a chart without a symbol up as a new chart of `code` with the
// "Custom Chart" defaults (period, type, volume pane).
void SetUpNewChart(CCorvantiViewChart& chart, const std::string& code, bool useTemplate) {
  CChartProperty setUp(1);
  setUp.SetView(&chart);
  setUp.SetSymbol(code);
  setUp.m_applyTemplate = useTemplate ? 1 : 0;
  setUp.ApplyToNewChart();
}

// The main frame's list of charts waiting for history; without a main
// frame the chart loads at once.
void AddToLoadingList(const QPointer<CChartViewWnd>& self, CMainFrame* frame) {
  if (frame)
    frame->AddLoadingChart(self);
  else if (self)
    self->Setup().RestartLoad();
}

// What a chart window's model asks of the program, and what its picture
// asks (the scroll-bar switch, the status line).
class CProgramChartHost final : public CNullChartHost, public CNullChartDrawHost {
 public:
  CProgramChartHost(CChartViewWnd& wnd, const CChartWindowParts& parts)
      : m_self(&wnd), m_frame(parts.frame), m_studySheets(parts.studySheets) {}

  // The server's clock as the history managers estimate it now.
  CTimeKey ServerTime() const override { return EstimateUserNow(); }
  void ShowMessage(int /*id*/, const std::string& text) override {
    GetPromptService().ShowMessage(m_self, UiText(text), EPromptIcon::kInformation);
  }
  void SetStatusText(int /*id*/, const std::string& text) override {
    if (CMainFrame* frame = m_frame.Get()) frame->SetStatusText(text);
  }
  // A property change that needs a reload queues the chart as a load does.
  void AddLoadingChart() override { AddToLoadingList(m_self, m_frame.Get()); }
  // The document title follows the caption of the frame's active chart.
  bool ActiveWorkspacePath(std::string& workspace) const override {
    CCorvantiFrame* frame = nullptr;
    for (QWidget* up = m_self ? m_self->parentWidget() : nullptr; up && !frame; up = up->parentWidget())
      frame = qobject_cast<CCorvantiFrame*>(up);
    if (!frame || frame->GetActiveView() != m_self.data() || !m_self->GetDocument()) return false;
    workspace = frame->GetWorkspacePath();
    return true;
  }
  void SetDocumentTitle(const std::string& title) override {
    if (CCorvantiDoc* document = m_self ? m_self->GetDocument() : nullptr) document->SetTitle(title);
  }
  // A bar file's symbols: the user picks the one to show.
  std::string ChooseImportSymbol(const std::vector<std::string>& symbols) override {
    return AskImportSymbol(m_self.data(), symbols);
  }
  // Placement: the study's pane and scale side on the placement page.
  bool HasPlacementSheet() const override { return true; }
  bool RunPlacementSheet(int& pane, int16_t& side) override {
    return m_self && RunStudyPlacementSheet(*m_self, m_studySheets, pane, side);
  }

  bool HideScrollBars() const override {
    CMainFrame* frame = m_frame.Get();
    return frame && frame->GetHideChartScrollBars();
  }
  void SetStatusTextById(int id) override {
    if (CMainFrame* frame = m_frame.Get()) frame->SetStatusText(LoadResString(id));
  }

 private:
  // The window owns the host; the pointer guards against a late call while
  // the window is being taken down.
  QPointer<CChartViewWnd> m_self;
  const CProgramFrameRef& m_frame;
  IStudySheetHost& m_studySheets;
};

// What a chart window's loading asks of the main frame and the user; the
// window's own part (panes, studies, tab) stays.
class CProgramChartLoadHost final : public CChartWndLoadHost {
 public:
  CProgramChartLoadHost(CChartViewWnd& wnd, const CProgramFrameRef& frame)
      : CChartWndLoadHost(wnd), m_self(&wnd), m_frame(frame) {}

  bool AddLoadingChart() override {
    AddToLoadingList(m_self, m_frame.Get());
    return true;
  }
  void RemoveLoadingChart() override {
    if (CMainFrame* frame = m_frame.Get()) frame->RemoveLoadingChart(m_self);
  }
  void CancelLoadingChart() override {
    if (CMainFrame* frame = m_frame.Get()) frame->CancelLoadingChart(m_self);
  }
  void BeginReceiving() override {
    if (CMainFrame* frame = m_frame.Get()) frame->BeginReceiving(m_self.data());
  }
  void EndReceiving() override {
    if (CMainFrame* frame = m_frame.Get()) frame->EndReceiving(m_self.data());
  }
  void StepProgress() override {
    if (CMainFrame* frame = m_frame.Get()) frame->StepProgress();
  }
  void AddProgressRange(int steps) override {
    if (CMainFrame* frame = m_frame.Get()) frame->AddProgressRange(steps);
  }
  void AddMarqueeNews(const std::string& text, int kind, int /*flag*/) override {
    if (CMainFrame* frame = m_frame.Get()) frame->AddMarqueeNotice(kind, text);
  }
  void SetStatusText(const std::string& text) override {
    if (CMainFrame* frame = m_frame.Get()) frame->SetStatusText(text);
  }
  void ShowNotice(const std::string& text) override {
    GetPromptService().ShowMessage(m_self, UiText(text), EPromptIcon::kInformation);
  }
  void ShowWarning(const std::string& text) override {
    GetPromptService().ShowMessage(m_self, UiText(text), EPromptIcon::kWarning);
  }
  // A new chart set up with "default.tpl" applies it when its first bars come.
  void ApplyTemplate() override { Window().Setup().ApplyTemplate(); }

 private:
  // Guards the frame's lists against a window already being taken down.
  QPointer<CChartViewWnd> m_self;
  const CProgramFrameRef& m_frame;
};

// The record commands with the record page of the chart sheets.
class CProgramChartRecordHost final : public CChartWndRecordHost {
 public:
  using CChartWndRecordHost::CChartWndRecordHost;
  bool RunRecordPage(CChartRecordPageRequest& page) override {
    return RunChartRecordPage(page, AccessFlags(), &Window());
  }
};

// Printing asks whether the chart or its data table goes on the pages; the
// printer and the preview are the desktop's.
class CProgramChartPrintUi final : public CDesktopChartPrintUi {
 public:
  std::optional<int> AskPrintChart(CChartViewWnd& wnd) override { return ::AskPrintChart(&wnd); }
};

}  // namespace

std::unique_ptr<IChartPrintUi> MakeProgramChartPrintUi() { return std::make_unique<CProgramChartPrintUi>(); }

void WireChartView(CChartViewWnd& wnd, const CChartWindowParts& parts) {
  // The model's hooks are cleared by the window's teardown.
  IChartSetup& chart = wnd.Setup();

  wnd.SetLoadHost(std::make_unique<CProgramChartLoadHost>(wnd, parts.frame));
  auto host = std::make_unique<CProgramChartHost>(wnd, parts);
  chart.SetDrawHost(host.get());
  wnd.SetChartHost(std::move(host));
  wnd.SetPrintUi(&parts.printUi);

  wnd.SetRecordHost(std::make_unique<CProgramChartRecordHost>(wnd));

  // The drawing tool bar arms the tool classes the program makes.
  chart.SetToolMaker(&DrawingToolMaker());
  // What the chart's commands ask of the program's windows and sheets.
  WireChartCommands(wnd, parts);
  // The drawing tools' property sheets (33365, 33504).
  InstallLineToolPages(wnd, wnd.ToolView().GetDrawingTools());

  // The chart's spread formula, its drawing and its history build.
  InstallSpreadFormula(wnd, wnd.GetChart());
  WireChartTemplates(wnd, parts.frame);
  WireChartMenus(wnd, parts);
  WireChartIntradaySheet(wnd, parts);
}

int RequestChartData(CMainFrame& frame, CCorvantiView* view) {
  CChartViewWnd* wnd = AsChartWindow(view);
  // A chart with nothing to load does not wait in the list.
  if (!wnd || wnd->Setup().GetSymbol().empty()) {
    frame.RemoveLoadingChart(view);
    return 0;
  }
  wnd->Setup().RestartLoad();
  return 1;
}

// A ".prn" bar file opened from the File menu fills a chart viewer.
bool ImportChartPageData(CCorvantiView* view, const std::string& path) {
  CChartViewWnd* wnd = AsChartWindow(view);
  return wnd && wnd->Setup().ImportTextData(path);
}

std::string ChartPageSymbol(CCorvantiView* view) {
  CChartViewWnd* wnd = AsChartWindow(view);
  return wnd ? wnd->Setup().GetSymbol() : view->GetSymbol();
}

void ApplyChartPageSymbol(CCorvantiView* view, const std::string& symbol, bool useTemplate) {
  CChartViewWnd* wnd = AsChartWindow(view);
  if (!wnd) return;
  SetUpNewChart(wnd->GetChart(), symbol, useTemplate);
}

// The quick bar and the frame's symbol entry reach a chart as a link: a
// locked chart keeps its symbol. A chart that has no symbol yet starts as a
// new chart of it.
void LinkChartPageSymbol(CCorvantiView* view, const std::string& symbol) {
  CChartViewWnd* wnd = AsChartWindow(view);
  if (!wnd) return;
  IChartSetup& chart = wnd->Setup();
  if (!chart.GetSymbol().empty()) {
    wnd->LinkSymbol(0, symbol, 0);
    return;
  }
  const std::string code = TrimUpper(symbol);
  if (!IsUsableChartSymbol(code)) return;
  SetUpNewChart(wnd->GetChart(), code, false);
  chart.LoadHost().AddLoadingChart();
}

bool RunChartPageNewSheet(CCorvantiView* view, IChartSheetSpreadHost& spread) {
  CChartViewWnd* wnd = AsChartWindow(view);
  return wnd != nullptr && RunNewChartSheet(wnd->GetChart(), wnd, spread);
}
