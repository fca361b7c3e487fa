// The terminal: the composed program starts its main window, the event loop
// runs until the window closes, and the program shuts down.
#include <QtWidgets/QApplication>

#include "app/ui/demo_pages.h"
#include "app/ui/program.h"
#include "platform/large_page_heap.h"
#include "shell/ui/app.h"
#include "shell/ui/exit_signals.h"
#include "shell/ui/main_frame.h"

int main(int argc, char** argv) {
  RestartWithLargePageHeap(argv);
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvanti"));
  // A logout or a kill ends the terminal as File > Exit does, also while
  // the start-up still asks whether to connect. Made before the program, so
  // its deadline also covers the program's going.
  CCorvantiApp* signalled = nullptr;
  int early = 0;  // a signal before the program was there
  CExitSignals exitSignals([&signalled, &early](int signal) {
    if (signalled)
      signalled->EndBySignal(signal);
    else
      early = signal;
  });
  std::unique_ptr<CComposedProgram> program = ComposeProgram();
  CCorvantiApp& app = program->App();
  signalled = &app;
  if (early) app.EndBySignal(early);
  if (!app.InitInstance()) {
    app.ExitInstance();
    // A second start that handed over to the running terminal ends well.
    return app.GetStartResult() == CCorvantiApp::EStart::kOtherInstance ? 0 : 1;
  }
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (program->MainFrame() && !app.IsEndRequested()) OpenDemoPages(*program->MainFrame(), arguments);
  const int status = app.IsEndRequested() ? 0 : qapp.exec();
  const int exitStatus = app.ExitInstance();
  return status != 0 ? status : exitStatus;
}
