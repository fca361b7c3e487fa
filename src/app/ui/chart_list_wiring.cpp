// The chart's list windows in the composed program: the tool bar's chooser
// (the main frame's one "Chart" window) and the study and pane list sheets,
// which reach the studies through the study framework.
#include <QtCore/QPointer>
#include <QtGui/QCursor>

#include "app/ui/chart_wiring.h"
#include "chart/chart_view_input.h"
#include "chart/ui/chart_view_wnd.h"
#include "charttools/ui/chart_list_wnd.h"
#include "charttools/ui/chart_study_list_pages.h"
#include "settings/app_settings.h"
#include "shell/ui/main_frame.h"
#include "studies/framework/study.h"
#include "studies/framework/study_commands.h"

namespace {

// The study pages' questions, answered by the study framework.
class CProgramStudyListHost final : public IChartStudyListHost {
 public:
  std::string StudyTitle(const CChartStudy& study) const override {
    const auto* s = dynamic_cast<const CStudy*>(&study);
    return s ? s->GetTitle() : std::string();
  }
  bool RunStudyProperties(CChartStudy& study) override {
    auto* s = dynamic_cast<CStudy*>(&study);
    return s && s->Properties();
  }
  void FillStudyDefaults(CChartStudy& study) override {
    auto* s = dynamic_cast<CStudy*>(&study);
    std::unique_ptr<CStudyParamData> values = s ? s->CreateParamData() : nullptr;
    if (!values) return;
    values->LoadValues(AppSettings());
    values->FillFromStudy();
    // The study takes its built-in values; the defaults kept for new
    // studies of its kind stay as the user set them.
    CAppSettings scratch = AppSettings();
    values->ApplyValues(scratch);
  }
};

}  // namespace

IChartStudyListHost& ProgramStudyListHost() {
  static CProgramStudyListHost host;
  return host;
}

void ShowChartListWindow(CChartViewWnd& wnd, int list, CMainFrame* frame) {
  if (!frame) return;
  CChartListWnd* chooser = ChartListWindow(frame);
  static const std::vector<std::pair<int, std::string>> studies = GetStudyMenuCommands();
  chooser->SetStudyCommands(studies);
  // Beside the tool-bar button under the cursor, within the main window.
  const QRect client(frame->mapToGlobal(QPoint(0, 0)), frame->size());
  const QPoint at = CChartListWnd::PlaceAtCursor(QCursor::pos(), client);
  chooser->ShowList(&wnd, at.x(), at.y(), list);
}
