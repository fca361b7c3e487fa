// An exit by a termination signal (a logout, a kill, Ctrl+C) as main()
// meets it: the handlers installed, the event loop running. The terminal
// asks nothing, saves what it can, writes each save that failed to the log
// with its reason, and ends within a few seconds.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <csignal>
#include <filesystem>

#include "app/ui/demo_chart.h"
#include "app/ui/demo_monitor.h"
#include "road_fixture.h"
#include "shell/ui/exit_signals.h"

namespace CV_TEST_NS {

class ExitSignalRoadTest : public roadtest::ProgramTest {
 protected:
  struct Ending {
    bool ended = false;  // the event loop ended by itself
    qint64 ms = 0;       // from the signal to the program gone
  };

  // Sends `signal` to the running terminal and waits, as main() does, for
  // its event loop to end, then ends the program as main() does.
  Ending SendSignal(int signal) {
    CCorvantiApp& app = program->App();
    CExitSignals handlers([&app](int sig) { app.EndBySignal(sig); });
    EXPECT_TRUE(handlers.IsInstalled());
    Ending ending;
    QElapsedTimer clock;
    QTimer::singleShot(0, [&] {
      clock.start();
      ::raise(signal);
    });
    // A loop still running after this long is a hang: it is ended here so
    // the test can tell.
    bool cutOff = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
      cutOff = true;
      QCoreApplication::exit(1);
    });
    limit.start(30000);
    QApplication::exec();
    limit.stop();
    program->App().ExitInstance();
    program.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ending.ended = !cutOff;
    ending.ms = clock.elapsed();
    return ending;
  }

  std::string Log() const { return testsupport::Slurp(home->Path() / "cvlog.txt"); }

  // Online, with the pages scripts/run opens (a chart, and a monitor page
  // of the loopback instruments), and the workspace saved once by File >
  // Save Current WorkSpace (the file the exit saves again); its path.
  std::filesystem::path StartOnlineWithPages() {
    StartServer();
    Start(true);
    if (::testing::Test::HasFatalFailure() || !WaitOnline()) return {};
    if (!OpenDemoChart(Frame(), "00005")) return {};
    if (!OpenDemoMonitor(Frame(), {"00005", "00700", "00001", "HSI", "HSIZ5", "21001", "21002"})) return {};
    if (!NewChartFromFileMenu(QStringLiteral("00700"), 5)) return {};
    QAction* save = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("Save Current WorkSpace"));
    if (!save) return {};
    save->trigger();
    ResetPrompts();
    return Child() ? Child()->GetWorkspacePath() : std::string();
  }

  void ExpectNothingAsked() {
    std::vector<std::string> asked;
    for (const QString& q : Prompts().questions) asked.push_back("question: " + q.toStdString());
    for (const auto& m : Prompts().messages) asked.push_back("message: " + m.text.toStdString());
    for (const auto& f : Prompts().fileQuestions) asked.push_back("file question: " + f.caption.toStdString());
    EXPECT_TRUE(asked.empty()) << ::testing::PrintToString(asked);
  }
};

TEST_F(ExitSignalRoadTest, OnlineEachSignalEndsTheTerminalWithoutAQuestionAndSaves) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const std::filesystem::path workspace = StartOnlineWithPages();
    ASSERT_TRUE(std::filesystem::is_regular_file(workspace)) << workspace;
    std::filesystem::remove(workspace);

    const Ending ending = SendSignal(signal);
    EXPECT_TRUE(ending.ended) << "the terminal still ran after 30 s";
    EXPECT_LT(ending.ms, 5000);
    ExpectNothingAsked();
    EXPECT_NE(Log().find("Signal " + std::to_string(signal) + " received"), std::string::npos) << Log();
    // What could be saved was saved: the workspace with its chart.
    EXPECT_TRUE(std::filesystem::is_regular_file(workspace)) << workspace;
    server.Stop();
  }
}

// A logout ends the session's processes alike: the quote server goes the
// moment the terminal is told to end.
TEST_F(ExitSignalRoadTest, TheServerGoneWithTheSignalAsksNothingEither) {
  const std::filesystem::path workspace = StartOnlineWithPages();
  ASSERT_TRUE(std::filesystem::is_regular_file(workspace)) << workspace;
  server.Stop();
  const Ending ending = SendSignal(SIGHUP);
  EXPECT_TRUE(ending.ended) << "the terminal still ran after 30 s";
  EXPECT_LT(ending.ms, 5000);
  ExpectNothingAsked();
}

TEST_F(ExitSignalRoadTest, AWorkspaceSaveThatFailsIsLoggedWithItsReasonAndTheTerminalEnds) {
  const std::filesystem::path workspace = StartOnlineWithPages();
  ASSERT_TRUE(std::filesystem::is_regular_file(workspace)) << workspace;
  // The workspace cannot be written: its name is taken by a folder.
  std::filesystem::remove(workspace);
  ASSERT_TRUE(std::filesystem::create_directory(workspace));

  const Ending ending = SendSignal(SIGTERM);
  EXPECT_TRUE(ending.ended) << "the terminal still ran after 30 s";
  EXPECT_LT(ending.ms, 5000);
  ExpectNothingAsked();
  const std::string log = Log();
  const std::string failed = "The workspace " + workspace.string() + " could not be saved: ";
  const size_t at = log.find(failed);
  ASSERT_NE(at, std::string::npos) << log;
  // The reason follows on the same line.
  const std::string line = log.substr(at, log.find('\n', at) - at);
  EXPECT_GT(line.size(), failed.size() + 3) << line;
  EXPECT_TRUE(std::filesystem::is_directory(workspace));
}

// Whatever would ask once the end began (a page's connect question, a
// window that runs a dialog of its own) does not wait for an answer.
TEST_F(ExitSignalRoadTest, NoQuestionWaitsOnceTheEndBegan) {
  ASSERT_FALSE(StartOnlineWithPages().empty());
  program->App().EndBySignal(SIGTERM);
  EXPECT_FALSE(CConnectPromptDialog::Ask(nullptr, 10278));
  QDialog own;
  own.setWindowTitle(QStringLiteral("A dialog of its own"));
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(own.exec(), QDialog::Rejected);
  EXPECT_LT(clock.elapsed(), 2000);
  ExpectNothingAsked();
  const std::string log = Log();
  EXPECT_NE(log.find("Not asked as the terminal ends (taken as No): The network is not connected"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Closed unanswered as the terminal ends: A dialog of its own"), std::string::npos) << log;
}

}  // namespace CV_TEST_NS
