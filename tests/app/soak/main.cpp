// app_soak: the seeded explorer of the composed program.
//   app_soak --explore [--seed S] [--steps N] [--seeds K] [--minutes M] [--cases DIR] [--planted] [--hang-ms MS]
//       [--shrink-runs R] [--shrink-seconds T]
//       walks K seeds from S (or seeds from S on until M minutes passed),
//       N steps each; a failure is shrunk and kept in DIR. Exit 1 on a finding.
//   app_soak --replay FILE...   walks kept cases; exit 1 when one fails.
//   app_soak --draw SEED N      prints a seed's first N steps as a case.
//   app_soak [gtest flags]      the explorer's own tests.
// The child run (--soak-case FILE, started by the two above) is the test
// Explorer.Steps. CV_SOAK_VERBOSE=1 makes it name each step's action and
// what is open; 2 also lists the items an action or context step picks
// among, with their numbers, for writing a case by hand.
#include <gtest/gtest.h>

#include <QtCore/QtGlobal>
#include <QtWidgets/QApplication>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "explorer.h"
#include "runner.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace {

std::string TempWorkDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/cvsoak.XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) return "/tmp";
  return tmpl;
}

int Explore(int argc, char** argv) {
  uint64_t seed = 1;
  int steps = 200, seeds = 1, hangMs = 2000, shrinkRuns = 300, shrinkSeconds = 0;
  double minutes = 0;
  bool planted = false;
  std::string cases = CV_SOAK_FINDINGS;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--seed")
      seed = std::strtoull(next, nullptr, 10), ++i;
    else if (a == "--steps")
      steps = std::atoi(next), ++i;
    else if (a == "--seeds")
      seeds = std::atoi(next), ++i;
    else if (a == "--minutes")
      minutes = std::atof(next), ++i;
    else if (a == "--cases")
      cases = next, ++i;
    else if (a == "--hang-ms")
      hangMs = std::atoi(next), ++i;
    else if (a == "--shrink-runs")
      shrinkRuns = std::atoi(next), ++i;
    else if (a == "--shrink-seconds")
      shrinkSeconds = std::atoi(next), ++i;
    else if (a == "--planted")
      planted = true;
    else {
      std::cerr << "app_soak: unknown argument " << a << "\n";
      return 2;
    }
  }
  std::cout << std::unitbuf;
  soak::RunSettings settings{soak::SelfPath(), TempWorkDir(), hangMs};
  settings.shrinkRuns = shrinkRuns;
  settings.shrinkSeconds = shrinkSeconds;
  const auto start = std::chrono::steady_clock::now();
  auto elapsedMinutes = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60;
  };
  int findings = 0, run = 0;
  long totalSteps = 0;
  for (uint64_t s = seed;; ++s, ++run) {
    if (minutes > 0 ? elapsedMinutes() >= minutes : run >= seeds) break;
    double rate = 0;
    if (soak::ExploreSeed(settings, s, steps, planted, cases, std::cout, &rate))
      ++findings;
    else
      totalSteps += steps;
  }
  const double secs = elapsedMinutes() * 60;
  std::cout << "soak: " << run << " seeds, " << totalSteps << " steps passed in " << static_cast<int>(secs) << " s ("
            << (secs > 0 ? totalSteps / secs : 0) << " steps/s with the starts), " << findings << " findings\n";
  std::error_code error;
  std::filesystem::remove_all(settings.workDir, error);
  return findings ? 1 : 0;
}

int Replay(int argc, char** argv) {
  soak::RunSettings settings{soak::SelfPath(), TempWorkDir()};
  int failed = 0;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i]);
    std::stringstream text;
    text << in.rdbuf();
    const std::optional<soak::Case> c = soak::ParseCase(text.str());
    if (!c) {
      std::cout << "soak: cannot read the case " << argv[i] << "\n";
      ++failed;
      continue;
    }
    const soak::ChildResult r = soak::RunChild(settings, *c);
    std::cout << "soak: " << argv[i] << ": " << (r.failure.empty() ? "passes" : r.failure) << "\n";
    if (!r.failure.empty()) {
      std::cout << r.output;
      ++failed;
    }
  }
  std::error_code error;
  std::filesystem::remove_all(settings.workDir, error);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && std::strcmp(argv[1], "--draw") == 0) {
    // A seed's steps as a case, to edit or replay by hand.
    const uint64_t seed = std::strtoull(argv[2], nullptr, 10);
    std::cout << soak::FormatCase({seed, "", soak::DrawSteps(seed, std::atoi(argv[3]), false)});
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--explore") == 0) return Explore(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--replay") == 0) return Replay(argc, argv);
  // The child's own options, taken out before GoogleTest reads the rest.
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 < argc && a == "--soak-case")
      soak::ChildRun().casePath = argv[++i];
    else if (i + 1 < argc && a == "--soak-log")
      soak::ChildRun().logPath = argv[++i];
    else if (i + 1 < argc && a == "--soak-hang-ms")
      soak::ChildRun().hangMs = std::atoi(argv[++i]);
    else if (i + 1 < argc && a == "--soak-live-ms")
      soak::ChildRun().liveMs = std::atoi(argv[++i]);
    else
      rest.push_back(argv[i]);
  }
  // A child's words must reach its output file before a crash ends it.
  if (!soak::ChildRun().casePath.empty()) std::setvbuf(stdout, nullptr, _IONBF, 0);
  int restCount = static_cast<int>(rest.size());
  rest.push_back(nullptr);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(restCount, rest.data());
  testsupport::RecordingPrompts prompts;
  SetPromptService(&prompts);
  testsupport::RecordingPrompts::SetCurrent(&prompts);
  ::testing::InitGoogleTest(&restCount, rest.data());
  ::testing::AddGlobalTestEnvironment(new testsupport::TempHomeEnvironment("cvsoak"));
  const int result = RUN_ALL_TESTS();
  SetPromptService(nullptr);
  return result;
}
