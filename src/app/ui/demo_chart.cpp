#include "app/ui/demo_chart.h"

#include <QtCore/QTimer>

#include "chart/chart_pane_editor.h"
#include "chart/chart_setup.h"
#include "chart/chart_study_target.h"
#include "chart/chart_view_types.h"
#include "chart/ui/chart_view_wnd.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"
#include "studies/framework/study_commands.h"

namespace {

constexpr int kMovingAverageCommand = 10830;
constexpr int kStudyWaitMs = 50;

}  // namespace

std::optional<std::string> DemoChartCode(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i + 1 < arguments.size(); ++i)
    if (arguments[i] == "--demo-chart") return arguments[i + 1];
  return std::nullopt;
}

CChartViewWnd* OpenDemoChart(CMainFrame& frame, const std::string& code) {
  CCorvantiFrame* child = frame.ActiveChildFrame();
  if (!child || !IsUsableChartSymbol(TrimUpper(code))) return nullptr;
  if (!child->OpenChart(TrimUpper(code), nullptr, false)) return nullptr;
  auto* wnd = qobject_cast<CChartViewWnd*>(child->GetActiveView());
  if (!wnd) return nullptr;
  IChartPaneEditor& chart = wnd->PaneEditor();
  // Volume under the prices whatever the new-chart defaults say.
  bool hasVolume = false;
  for (int pane = 1; pane < kChartPanes; ++pane) hasVolume = hasVolume || chart.GetPaneKind(pane) == kPaneKindVolume;
  if (!hasVolume) {
    int pane = 1;
    while (pane < kChartPanes - 1 && chart.GetPaneKind(pane) != kPaneEmpty) ++pane;
    wnd->SetPaneKind(pane, kPaneKindVolume);
  }
  AddDemoAverageOnceLoaded(*wnd);
  return wnd;
}

void AddDemoAverageOnceLoaded(CChartViewWnd& wnd) {
  // The moving average goes over the prices once they are there: a study
  // inserted before the price pane exists would take the pane for itself.
  // A chart loads once it is shown, which may be at a later start.
  auto* wait = new QTimer(&wnd);
  CChartViewWnd* chartWnd = &wnd;
  QObject::connect(wait, &QTimer::timeout, chartWnd, [chartWnd, wait] {
    IChartStudyTarget& loaded = chartWnd->StudyTarget();
    if (!loaded.GetSeries(0) || !chartWnd->Setup().GetLoadQueue().empty() || !loaded.GetPaneChart(0)) return;
    // Stopped at once: a deferred delete waits for the loop that posted
    // it, and a modal dialog's loop would let the timer fire again.
    wait->stop();
    wait->deleteLater();
    // A chart that came back from the workspace keeps the studies it has.
    if (loaded.GetPaneStudies(0).empty()) InsertStudyWithDefaults(loaded, kMovingAverageCommand);
  });
  wait->start(kStudyWaitMs);
}
