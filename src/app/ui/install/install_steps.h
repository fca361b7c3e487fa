// The install steps of the lower layers: each puts one subsystem's
// program-wide objects in place for the application's start-up, and what it
// returns withdraws them again as it goes. The composed program's
// application host takes them; the application tests' host takes the same.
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
