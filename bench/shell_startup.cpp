// Start-up of the terminal: from the start of this process to the main
// window shown and logged in to the loopback quote server, then to the first
// bar drawn in the demo chart, as a user starts it (the program as main()
// composes it, with the demo's chart). The time the benchmark spends
// starting the server is not counted. Prints the milliseconds; one start per
// process, so one iteration and no repetitions: the times count from process
// start, and the settings are read once per process from the folder the
// first start chose, so a second start in the process would neither measure
// a start nor reach its own server.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/ui/demo_chart.h"
#include "app/ui/program.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "history/series/price_series.h"
#include "platform/files.h"
#include "platform/ui/prompt.h"
#include "settings/ui/connect_prompt_dialog.h"
#include "shell/ui/app.h"
#include "shell/ui/main_frame.h"
#include "store/common/run_state.h"

namespace {

// Seconds since this process started (the kernel's start time, in clock
// ticks since boot).
double SecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // Fields after the command name start at field 3; the start time is 22.
  for (int i = 3; i < 22 && fields >> field;) ++i;
  unsigned long long startTicks = 0;
  fields >> startTicks;
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double started = static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - started;
}

// The loopback server on a free port; its port, or 0.
struct Server {
  pid_t pid = -1;
  unsigned Start(const std::string& logPath) {
    int out[2];
    if (pipe(out) != 0) return 0;
    pid = fork();
    if (pid < 0) return 0;
    if (pid == 0) {
      dup2(out[1], 1);
      const int err = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) dup2(err, 2);
      close(out[0]);
      execl(QS_BINARY, QS_BINARY, "--port", "0", "--seed", QS_SEED, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    std::string line;
    for (int waited = 0; line.find('\n') == std::string::npos && waited < 100; ++waited) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[128];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) return 0;
    return static_cast<unsigned>(std::stoul(line.substr(prefix.size())));
  }
  ~Server() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// The temporary program folder goes with the run.
struct TempFolder {
  std::string path;
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// The user answers Yes to the start-up question; no message is expected.
class CYesPrompts : public CPromptService {
 public:
  void ShowMessage(QWidget*, const QString&, EPromptIcon) override {}
  bool AskYesNo(QWidget*, const QString&, const QString&) override { return true; }
};

// Set once the process has made its start.
bool g_started = false;

void BM_ShellStartup(benchmark::State& state) {
  for (auto _ : state) {
    if (g_started) {
      state.SkipWithError("one start per process: run the benchmark again for another sample");
      return;
    }
    g_started = true;
    const auto serverBegin = std::chrono::steady_clock::now();
    char home[] = "/tmp/cv_startup_XXXXXX";
    if (!mkdtemp(home)) {
      state.SkipWithError("no temporary folder");
      return;
    }
    TempFolder folder{home};
    setenv("CORVANTI_HOME", home, 1);
    Server server;
    const unsigned port = server.Start(std::string(home) + "/server.log");
    if (!port) {
      state.SkipWithError("the loopback quote server did not start");
      return;
    }
    const std::string p = std::to_string(port);
    std::string settings = "CORVANTI-REGISTRY 1\n[General]\nS ConnList=127.0.0.1:" + p + "==127.0.0.1:" + p +
                           "==127.0.0.1:" + p + "\nD Host Port=" + p + "\nD Save Workspace=0\n";
    if (!AtomicWriteFile(std::string(home) + "/settings.reg", settings)) {
      state.SkipWithError("settings not written");
      return;
    }
    const double serverSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - serverBegin).count();

    int argc = 1;
    char name[] = "shell_startup";
    char* argv[] = {name, nullptr};
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qapp(argc, argv);
    static CYesPrompts yes;
    SetPromptService(&yes);
    // The start-up question is answered Yes at once.
    CConnectPromptDialog::SetRunner([](CConnectPromptDialog&) { return CConnectPromptDialog::kIdOk; });
    CProgramOptions options;
    // The desktop keyring is left out: its service's answer time is not the
    // terminal's.
    options.desktopKeyring = false;
    options.runtimeFolder = QString::fromLatin1(home);
    options.showSplash = false;
    std::unique_ptr<CComposedProgram> program = ComposeProgram(std::move(options));
    CCorvantiApp& app = program->App();
    if (!app.InitInstance() || !program->MainFrame()) {
      state.SkipWithError("the terminal did not start");
      return;
    }
    CChartViewWnd* chart = OpenDemoChart(*program->MainFrame(), "00005");
    if (!chart) {
      state.SkipWithError("the demo chart did not open");
      return;
    }
    const double shownSeconds = SecondsSinceProcessStart() - serverSeconds;
    QElapsedTimer limit;
    limit.start();
    while (!(AreDataManagersReady() && app.GetMainFrame()->Window()->isVisible()) && limit.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double onlineSeconds = SecondsSinceProcessStart() - serverSeconds;
    if (!AreDataManagersReady()) {
      state.SkipWithError("not logged in within 20 s");
      return;
    }
    // The first bar drawn: a picture of the chart made after its series
    // holds bars.
    int rendersBefore = -1;
    while (limit.elapsed() < 40000) {
      const CPriceSeries* series = chart->GetChart().GetSeries(0);
      const bool hasBars = series && series->GetBarCount() > 0 && chart->GetChart().GetPaneChart(0);
      if (hasBars && rendersBefore < 0) rendersBefore = chart->GetPictureRenderCount();
      if (rendersBefore >= 0 && chart->GetPictureRenderCount() > rendersBefore) break;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double barSeconds = SecondsSinceProcessStart() - serverSeconds;
    if (rendersBefore < 0 || chart->GetPictureRenderCount() <= rendersBefore) {
      state.SkipWithError("no bar drawn within 40 s");
      return;
    }
    state.SetIterationTime(barSeconds);
    std::printf(
        "shell_startup: %.0f ms from process start to the main window shown and logged in"
        " (window shown after %.0f ms); first bar of the demo chart drawn after %.0f ms\n",
        onlineSeconds * 1000.0, shownSeconds * 1000.0, barSeconds * 1000.0);
    state.counters["online_ms"] = onlineSeconds * 1000.0;
    state.counters["first_bar_ms"] = barSeconds * 1000.0;
    app.GetMainFrame()->Window()->close();
    app.ExitInstance();
    program.reset();
    CConnectPromptDialog::SetRunner(nullptr);
    SetPromptService(nullptr);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_ShellStartup)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Repetitions are refused before anything starts, not met with errors
// after the first start.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string flag = "--benchmark_repetitions=";
    if (arg.rfind(flag, 0) == 0 && std::atoi(arg.c_str() + flag.size()) > 1) {
      std::fprintf(stderr,
                   "shell_startup: %s refused: one start per process (times count from process start); "
                   "run the benchmark again for another sample\n",
                   arg.c_str());
      return 2;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
