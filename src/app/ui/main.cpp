// The terminal: the composed program starts its main window, the event loop
// runs until the window closes, and the program shuts down.
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstring>

#include <sys/prctl.h>

#include "app/ui/demo_pages.h"
#include "app/ui/program.h"
#include "platform/large_page_heap.h"
#include "shell/ui/app.h"
#include "shell/ui/exit_signals.h"
#include "shell/ui/main_frame.h"

#ifndef CV_DATA_FROM_BINARY
#error CV_DATA_FROM_BINARY must give the shipped data's folder from the terminal's folder
#endif

namespace {

// The desktop entry's name, and the icon's in the icon theme.
constexpr const char* kDesktopId = "org.corvanti.Corvanti";

constexpr const char* kHelp =
    "usage: Cv32 [options]\n"
    "The Corvanti quote terminal. Start it through Cv32Launcher (the desktop menu's entry), which first\n"
    "swaps in a downloaded update waiting in the program folder.\n"
    "\n"
    "  --demo-chart CODE      open a chart of CODE (daily candles, volume, a moving average), unless\n"
    "                         the workspace holds one\n"
    "  --demo-monitor CODES   open a monitor page of CODES (separated by commas), unless one lists them\n"
    "  --help, -h             this text\n"
    "\n"
    "Qt's own options apply too (-platform NAME, -display DISPLAY, -style NAME, ...); arguments after\n"
    "--webEngineArgs go to the web view.\n"
    "\n"
    "Folders: the program folder (workspaces, pages, reference files, the history cache, the log\n"
    "cvlog.txt) is $CORVANTI_HOME when set, else $XDG_DATA_HOME/corvanti (~/.local/share/corvanti);\n"
    "the settings (settings.reg) are in $CORVANTI_HOME too, else in $XDG_CONFIG_HOME/corvanti\n"
    "(~/.config/corvanti). The current folder is never used.\n"
    "The loopback demo of an installed terminal: corvanti-demo --help.\n";

bool WantsHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  return false;
}

// The icon drawn for the terminal, from the files installed with it (found
// from the terminal's own folder), else the desktop theme's.
QIcon ApplicationIcon() {
  const QString id = QString::fromLatin1(kDesktopId);
  const QDir icons(QApplication::applicationDirPath() + QStringLiteral("/" CV_DATA_FROM_BINARY "/icons/hicolor"));
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString file = icons.filePath(QStringLiteral("%1x%1/apps/").arg(size) + id + QStringLiteral(".png"));
    if (QFileInfo(file).isFile()) icon.addFile(file, QSize(size, size));
  }
  return icon.isNull() ? QIcon::fromTheme(id) : icon;
}

// The process's name in process lists is its program file's name, also when
// it was started from an open file (the launcher's way) or started itself
// again for large pages, where the system would show "3" or "exe".
void NameProcess(const char* argv0) {
  if (!argv0 || !*argv0) return;
  const char* slash = std::strrchr(argv0, '/');
  const char* name = slash ? slash + 1 : argv0;
  if (*name) ::prctl(PR_SET_NAME, name, 0, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything that needs a display.
  if (WantsHelp(argc, argv)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  RestartWithLargePageHeap(argv);
  NameProcess(argv[0]);
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvanti"));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
  QApplication::setWindowIcon(ApplicationIcon());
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
