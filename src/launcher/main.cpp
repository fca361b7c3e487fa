// Cv32Launcher: started in the terminal's place. Swaps in the program files the
// terminal downloaded during its last run, then starts the terminal, both in
// the program folder where the terminal keeps its updates. Installed with the
// terminal beside it (a system-wide install), it starts that one unless the
// program folder holds a newer terminal, an update installed there. It has no
// window and ignores its command line; problems go to standard error. It ends
// with 0 once a program is running, and with 1 when none could be started
// (none passed the safety check, none started, or the program folder itself
// is not safe to use), after saying why.
#include <climits>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "launcher/Launcher.h"
#include "platform/program_files/program_files.h"

int main() {
  using namespace corvanti::launcher;
  auto log = [](const std::string& line) { std::fprintf(stderr, "Cv32Launcher: %s\n", line.c_str()); };

  // The folder the terminal leaves its updates in, whatever the current one.
  const std::string folder = programfiles::ProgramFolderPath().string();
  PosixFileOps files;
  DetachedProcessStarter starter;
  Launcher launcher(folder, files, starter, log, ::geteuid());
  // The launcher's own folder, as the kernel names it: neither the command
  // line nor the environment says where the installed terminal is.
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    const std::string path(self, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (path.front() == '/' && slash != std::string::npos) launcher.SetInstalledFolder(path.substr(0, slash + 1));
  }
  const LaunchResult result = launcher.Run();
  if (result.started.empty()) {
    log("no program could be started (" + result.whyNone + ")");
    return 1;
  }
  return 0;
}
