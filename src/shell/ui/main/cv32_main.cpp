// The terminal: the application object starts the main window, the event
// loop runs until it closes, and the application shuts down.
#include <QtWidgets/QApplication>
#include <memory>

#include "shell/ui/app.h"
#include "shell/ui/doc/workspace_windows.h"
#include "shell/ui/exit_signals.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/view/view_registry.h"
#if defined(CV_HAVE_CHART_UI)
#include "chart/ui/chart_view_wnd.h"
#endif
#if defined(CV_HAVE_STUDIES_UI)
#include "studies/framework/ui/study_sheet.h"
#endif
#if defined(CV_HAVE_INDICATORS)
#include "studies/indicators/study_factory.h"
#endif

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvanti"));
#if defined(CV_HAVE_CHART_UI)
  RegisterChartViewClass(CViewClassRegistry::Instance());
#endif
#if defined(CV_HAVE_STUDIES_UI)
  InstallStudyWindows();
#endif
#if defined(CV_HAVE_INDICATORS)
  InstallStudyFactory();
#endif
  CCorvantiApp::Hooks hooks;
  hooks.loadWorkspace = [](const std::string& name) { return CCorvantiApp::Instance()->LoadWorkspace(name); };
  hooks.saveWorkspaces = [] { return SaveAllWorkspaces(); };
  CCorvantiApp app([] { return std::unique_ptr<CMainFrameHost>(new CMainFrame()); }, hooks);
  // A logout or a kill ends the terminal as File > Exit does, also while
  // the start-up still asks whether to connect.
  CExitSignals exitSignals([&app](int signal) { app.EndBySignal(signal); });
  if (!app.InitInstance()) {
    app.ExitInstance();
    // A second start that handed over to the running terminal ends well.
    return app.GetStartResult() == CCorvantiApp::EStart::kOtherInstance ? 0 : 1;
  }
  const int status = app.IsEndRequested() ? 0 : qapp.exec();
  const int exitStatus = app.ExitInstance();
  return status != 0 ? status : exitStatus;
}
