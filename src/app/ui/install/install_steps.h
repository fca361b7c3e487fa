// The install steps of the composition, one per subsystem: the shell's
// fonts, the store's and the link's program-wide objects for the
// application's start-up (what a step returns withdraws them again as it
// goes), and the main frame's parts as it is made. The composed program
// takes them; the application's and the main frame's tests take the same.
#pragma once

#include <memory>

#include "shell/ui/app.h"

class CMainFrame;

// The application's install steps as the program takes them; the other
// steps are the deriving host's.
class CProgramInstallSteps : public ICorvantiAppHost {
 public:
  // The table of font names the pages ask for and the installed families
  // that stand in for them (once per process, never withdrawn).
  void InstallFonts() override;
  // A watcher list (unless one is set: a test's stays) and the trading
  // timetable, loaded from the program folder.
  std::unique_ptr<CInstalledPart> InstallStore() override;
  // The run-time objects a connection needs (unless they are there) and
  // the server list's web fetch (unless one is set). A connection still up
  // ends as they go, before the fetcher does.
  std::unique_ptr<CInstalledPart> InstallLink() override;
};

// The main frame's, as it is made: the views' frame services (unless some
// are set: a test's stay) and the quick bar, whose symbols reach the active
// child frame's tab and its chart.
void InstallFrameParts(CMainFrame& frame);
