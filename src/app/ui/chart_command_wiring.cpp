// What a chart window's commands ask of the program: the period, chart list
// and study sheets, the property sheets of studies, signals, comments, marks
// and Fibonacci tools, trade-signal systems, copies of the view, the related
// monitor page and the drawing tools. The window answers its own questions
// (Yes/No, the frame's commands, the alert centre).
#include <QtCore/QPointer>

#include "app/ui/chart_wiring.h"
#include "app/ui/program_frame.h"
#include "chart/chart_command_host.h"
#include "chart/chart_signal.h"
#include "chart/ui/chart_view_wnd.h"
#include "charttools/fibonacci.h"
#include "charttools/trade_signal_kinds.h"
#include "charttools/ui/chart_object_pages.h"
#include "charttools/ui/chart_period_dlg.h"
#include "charttools/ui/chart_study_list_pages.h"
#include "charttools/ui/fibo_property.h"
#include "studies/framework/study.h"

namespace {

class CProgramChartCommands final : public IChartCommandHost {
 public:
  CProgramChartCommands(CChartViewWnd& wnd, const CChartWindowParts& parts)
      : m_self(&wnd), m_own(wnd.OwnCommands()), m_parts(parts) {}

  bool Serves(EChartCommandCall) const override { return true; }
  int AskPeriodCount(int type, int count) override { return ::AskPeriodCount(m_self.data(), type, count); }
  bool AskYesNo(const std::string& text) override { return m_own.AskYesNo(text); }
  void ShowChartList(int list) override {
    if (m_self) ShowChartListWindow(*m_self, list, m_parts.frame.Get());
  }
  bool FrameCommand(int command) override { return m_own.FrameCommand(command); }
  // Property (11101) from the chart's own menus and double clicks runs the
  // sheet the program installed as the windows' handler of that command.
  void RunPropertySheet() override {
    IChartWindowCommands* handler = m_self ? m_self->GetCommandHandler() : nullptr;
    if (handler) handler->RunWindowCommand(*m_self, kCmdChartProperties);
  }
  // Property (33447) on a study: its own property sheet.
  void EditStudyProperties(CChartStudy* study) override {
    if (auto* s = dynamic_cast<CStudy*>(study)) s->Properties();
  }
  void EditSignalProperties(const void* selected) override {
    if (m_self) m_parts.related.EditSignalParams(*m_self, selected);
  }
  std::unique_ptr<CTradeSignal> MakeTradeSignal(int kind) override { return ::MakeTradeSignal(kind); }
  void CopyView(int command) override {
    if (m_self) CopyChartView(*m_self, command, m_parts.frame.Get());
  }
  bool RelatedMonitor(int command) override { return m_self && m_parts.related.RelatedMonitor(*m_self, command); }
  void RunRemoveChartSheet() override {
    if (m_self) ::RunRemoveChartSheet(m_self->PaneEditor(), m_self);
  }
  void RunRemoveStudySheet() override {
    if (m_self) ::RunRemoveStudySheet(m_self->PaneEditor(), ProgramStudyListHost(), m_self);
  }
  void RunChangeStudySheet() override {
    if (m_self) ::RunChangeStudySheet(m_self->PaneEditor(), ProgramStudyListHost(), m_self);
  }
  void ShowAlertCenter() override { m_own.ShowAlertCenter(); }
  // The drawing tool bar arms the tool classes the program makes.
  bool ArmDrawingTool(int family, int kind) override { return m_self && m_self->ArmDrawingTool(family, kind); }
  // The comment and mark property sheets (double click, 33447).
  bool EditComment(CChartComment& comment) override {
    return m_self && RunCommentPropertySheet(comment, &m_self->ToolView(), m_self);
  }
  bool EditMark(CChartMark& mark) override { return m_self && RunMarkPropertySheet(mark, m_self); }
  // The Fibonacci tool's levels sheet (15200).
  bool EditFibonacci(CChartTool& tool) override {
    auto* fibonacci = dynamic_cast<CFibonacci*>(&tool);
    return m_self && fibonacci && RunFiboPropertySheet(*fibonacci, m_self);
  }

 private:
  // The window owns the host; the pointer guards against a late call while
  // the window is being taken down.
  QPointer<CChartViewWnd> m_self;
  IChartCommandHost& m_own;
  const CChartWindowParts& m_parts;
};

}  // namespace

void WireChartCommands(CChartViewWnd& wnd, const CChartWindowParts& parts) {
  wnd.SetCommandHost(std::make_unique<CProgramChartCommands>(wnd, parts));
}
