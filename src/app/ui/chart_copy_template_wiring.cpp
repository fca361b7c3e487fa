// "Copy To New Tab" (11165) and "Copy To New Float Window" (11166) of the
// chart menu: a new chart page made as the program makes every chart, then
// filled from the source page. "Save Template..." (16606) and "Apply
// Template..." (16607): their file dialogs and questions.
#include <QtCore/QPointer>

#include "app/ui/chart_wiring.h"
#include "app/ui/program_frame.h"
#include "chart/chart_load_host.h"
#include "chart/chart_setup.h"
#include "chart/chart_template.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/float_chart_wnd.h"
#include "platform/files.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/frame_logic.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/view/view_registry.h"

namespace {

constexpr int kCmdCopyToFloat = 11166;
constexpr const char* kChartClass = "CCorvantiViewChart";

void Tell(QWidget* parent, const std::string& text) {
  GetPromptService().ShowMessage(parent, UiText(text), EPromptIcon::kWarning);
}

// The copy takes the source's settings, bars, tools and studies; with auto
// update on it loads afresh as a new chart does.
void FillCopy(CChartViewWnd& copy, CChartViewWnd& source) {
  IChartSetup& chart = copy.Setup();
  chart.CopyFrom(source.GetChart());
  chart.CopyDrawingTools(source.GetChart());
  chart.CopyStudies(source.GetChart());
  chart.SetTabTitle(chart.GetCaption());
  chart.Redraw(1);
  if (chart.IsAutoUpdate() && !chart.GetSymbol().empty()) chart.LoadHost().AddLoadingChart();
}

void CopyToNewTab(CChartViewWnd& source, CMainFrame* frame) {
  CCorvantiFrame* child = frame ? frame->ActiveChildFrame() : nullptr;
  CCorvantiView* view = nullptr;
  if (!child || !child->AddViewTab(kChartClass, CViewCreateContext{}, nullptr, &view, true)) {
    Tell(&source, "The chart could not be copied to a new tab.");
    return;
  }
  if (CChartViewWnd* copy = AsChartWindow(view)) FillCopy(*copy, source);
}

void CopyToFloatWindow(CChartViewWnd& source, CMainFrame* frame) {
  if (!CFloatChartWnd::CanOpen()) {
    Tell(&source, "At most " + std::to_string(CFloatChartWnd::kMaxOpen) +
                      " floating chart windows can be open. Close one before copying another chart.");
    return;
  }
  CChartViewWnd* copy = AsChartWindow(CViewClassRegistry::Instance().Create(kChartClass, nullptr));
  if (!copy) {
    Tell(&source, "The chart could not be copied to a floating window.");
    return;
  }
  auto* window = new CFloatChartWnd(copy);
  // As big as the page it copies, so it is laid out as that page is, in the
  // middle of the main window's screen.
  window->resize(source.size());
  FillCopy(*copy, source);
  window->setWindowTitle(window->GetTitle());
  window->Register();
  window->show();
  // Once shown, the window knows the frame the desktop gives it.
  window->CenterOnScreen(frame);
  window->activateWindow();
}

// A template file in the program folder; empty when cancelled.
std::string AskTemplateFile(QWidget* parent, CFileQuestion::Kind kind) {
  CFileQuestion question;
  question.kind = kind;
  question.folder = QString::fromStdString(GetProgramFolder().string());
  question.fileName = QStringLiteral("default.tpl");
  question.filters = {QStringLiteral("Chart Template (*.tpl)")};
  question.defaultSuffix = QStringLiteral("tpl");
  const QStringList chosen = GetPromptService().AskFiles(parent, question);
  return chosen.isEmpty() ? std::string() : chosen.front().toStdString();
}

// The template commands' files, questions and messages go to the user
// through the window; the login state is the main frame's.
class CProgramChartTemplateHost final : public IChartTemplateHost {
 public:
  CProgramChartTemplateHost(CChartViewWnd& wnd, const CProgramFrameRef& frame) : m_self(&wnd), m_frame(frame) {}
  std::optional<std::string> AskSavePath() override {
    return m_self ? AskTemplateFile(m_self, CFileQuestion::kSave) : std::string();
  }
  std::optional<std::string> AskApplyPath() override {
    return m_self ? AskTemplateFile(m_self, CFileQuestion::kOpen) : std::string();
  }
  bool AskYesNo(const std::string& text) override {
    return m_self && GetPromptService().AskYesNo(m_self, QStringLiteral("Chart Template"), UiText(text));
  }
  void Tell(const std::string& text) override {
    if (m_self) ::Tell(m_self, text);
  }
  bool IsOnline() const override {
    CMainFrame* frame = m_frame.Get();
    return frame && frame->Logic().IsOnline();
  }

 private:
  QPointer<CChartViewWnd> m_self;
  const CProgramFrameRef& m_frame;
};

}  // namespace

void WireChartTemplates(CChartViewWnd& wnd, const CProgramFrameRef& frame) {
  wnd.SetTemplateHost(std::make_unique<CProgramChartTemplateHost>(wnd, frame));
}

void CopyChartView(CChartViewWnd& wnd, int command, CMainFrame* frame) {
  if (command == kCmdCopyToFloat)
    CopyToFloatWindow(wnd, frame);
  else
    CopyToNewTab(wnd, frame);
}
