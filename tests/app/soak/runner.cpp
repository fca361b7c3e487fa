/*
 * Runs a list of steps in a forked run of this executable and reduces the outcome to one short
 * failure string, empty for a pass. ExploreSeed draws a seed's steps and runs them once; on a
 * failure it cuts the list after the last step reached and hands it to Shrink, which comes back to
 * RunChild for each shorter candidate. The failure string serves as the fault's identity
 * throughout: a candidate counts only when its string equals that of the first run. The child
 * reports through its exit status and two files, its output and its step log, which are read once
 * it has ended.
 */
#include "runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "explorer.h"
#include "support/child_process.h"

namespace soak {

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes beside the target and renames over it, so the target is never seen half written. The
// inner scope closes the stream before the rename; a file that could not be opened also fails at
// the flush.
bool WriteAll(const std::string& path, const std::string& text) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  return !error;
}

// What failed, from the child's words and its end.
std::string Classify(const std::string& output, int status) {
  // The order matters: a sanitizer report also brings a signal or a nonzero status, so the
  // output's words are tried before the plain signal and exit code, which say less.
  std::smatch m;
  static const std::regex asan("ERROR: AddressSanitizer: ([a-z-]+)");
  if (std::regex_search(output, m, asan)) return "asan " + m[1].str();
  if (output.find("ERROR: LeakSanitizer") != std::string::npos) return "leak";
  if (output.find("runtime error:") != std::string::npos) return "ubsan";
  if (WIFEXITED(status) && WEXITSTATUS(status) == kHangExit) return "hang";
  // Only lower-case letters and spaces are taken, so the name stops at the first other character:
  // "soak invariant: live values: 3" gives "invariant live values". Details that differ between
  // runs thus stay out of the comparison.
  static const std::regex invariant("soak invariant: ([a-z ]+)");
  if (std::regex_search(output, m, invariant)) return "invariant " + m[1].str();
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return "exit " + std::to_string(WEXITSTATUS(status));
  return "";
}

}  // namespace

std::string SelfPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// A case that cannot be written and a fork that fails are also reported in `failure`, so an empty
// string means that the child ran and passed.
ChildResult RunChild(const RunSettings& settings, const Case& c) {
  static int serial = 0;
  std::filesystem::create_directories(settings.workDir);
  // The process id keeps explorers sharing a work directory apart, the counter the runs within one
  // process.
  const std::string base = settings.workDir + "/run-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  const std::string casePath = base + ".case", logPath = base + ".steps", outPath = base + ".out";
  ChildResult result;
  if (!WriteAll(casePath, FormatCase(c))) {
    result.failure = "cannot write " + casePath;
    return result;
  }
  std::vector<std::string> args = {settings.self,    "--gtest_filter=Explorer.Steps",
                                   "--soak-case",    casePath,
                                   "--soak-log",     logPath,
                                   "--soak-hang-ms", std::to_string(settings.hangMs),
                                   "--soak-live-ms", std::to_string(settings.liveMs)};
  // Taken before the fork, since getpid() in the child would give the child's own id.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Its own process group, so that a timeout ends its server as well; and
    // it ends with the explorer (a run killed from outside leaves no child
    // run walking on; its server then ends with it).
    ::setpgid(0, 0);
    testsupport::EndWithParent(parent, SIGKILL);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    // The pointers lead into `args`, which stays alive in the child until execv replaces the
    // process. If execv fails, _exit leaves without running the parent's exit handlers or flushing
    // its copied buffers, and the run reads as "exit 127".
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(settings.timeoutSeconds);
  bool timedOut = false;
  // waitpid gives 0 while the child runs; its pid or an error ends the loop. A failed fork skips
  // it altogether.
  while (pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0) {
    // The negative pid addresses the whole process group made in the child; the blocking waitpid
    // then reaps the child.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  result.output = ReadAll(outPath);
  // A timeout is named before the status is looked at, as the SIGKILL sent above could otherwise
  // pass for a "signal 9" of the child's own.
  result.failure = pid < 0 ? "cannot fork" : timedOut ? "timeout" : Classify(result.output, status);
  std::istringstream steps(ReadAll(logPath));
  // The last line that is not empty wins, by its leading number; an empty or absent log leaves
  // lastStep at -1.
  for (std::string line; std::getline(steps, line);)
    if (!line.empty()) result.lastStep = std::atoi(line.c_str());
  std::smatch m;
  // Tied to the watchdog's wording: "did not answer for 2000 ms in step 1" gives hungStep 1.
  // Without a match it stays -1 and ExploreSeed falls back on lastStep.
  static const std::regex hung("did not answer for [0-9]+ ms in step ([0-9]+)");
  if (std::regex_search(result.output, m, hung)) result.hungStep = std::stoi(m[1].str());
  static const std::regex rate("\\(([0-9.]+) steps/s\\)");
  if (std::regex_search(result.output, m, rate)) result.stepsPerSecond = std::stod(m[1].str());
  std::error_code error;
  for (const std::string& path : {casePath, logPath, outPath}) std::filesystem::remove(path, error);
  return result;
}

std::optional<Finding> ExploreSeed(const RunSettings& settings, uint64_t seed, int steps, bool planted,
                                   const std::string& casesDir, std::ostream& log, double* stepsPerSecond) {
  Case c{seed, "", DrawSteps(seed, steps, planted)};
  c.demo = true;
  const ChildResult first = RunChild(settings, c);
  if (stepsPerSecond) *stepsPerSecond = first.stepsPerSecond;
  if (first.failure.empty()) {
    log << "soak: seed " << seed << ": " << steps << " steps passed (" << first.stepsPerSecond << " steps/s)\n";
    return std::nullopt;
  }
  Finding finding;
  finding.found = c;
  finding.found.failure = first.failure;
  // Steps after the one that failed played no part.
  const int last = first.hungStep >= 0 ? first.hungStep : first.lastStep;
  // Steps count from 0, so a failure in step 7 of 30 keeps 8 steps. With no step known (-1) the
  // whole list stays.
  if (last >= 0 && last + 1 < static_cast<int>(c.steps.size())) finding.found.steps.resize(last + 1);
  log << "soak: seed " << seed << ": " << first.failure << " after " << finding.found.steps.size() << " steps:\n";
  for (const Step& s : finding.found.steps) log << "  " << FormatStep(s) << "\n";
  log << "---- the run's output\n" << first.output << "----\nsoak: shrinking" << std::flush;
  // The copy carries the seed, the failure and the demo flag into the kept case; only its steps
  // are replaced below.
  finding.shrunk = finding.found;
  int runs = 0;
  const auto shrinkStart = std::chrono::steady_clock::now();
  const auto shrinkOver = [&] {
    return settings.shrinkSeconds > 0 &&
           std::chrono::steady_clock::now() - shrinkStart > std::chrono::seconds(settings.shrinkSeconds);
  };
  finding.shrunk.steps = Shrink(finding.found.steps, [&](const std::vector<Step>& candidate) {
    // Once the budget is spent, candidates are refused without a run, so Shrink soon ends with the
    // shortest list that has failed so far. With shrinkRuns at 300 the 301st call is the first
    // refused.
    if (++runs > settings.shrinkRuns || shrinkOver()) return false;
    Case shorter = c;
    shorter.steps = candidate;
    const ChildResult r = RunChild(settings, shorter);
    log << (r.failure == first.failure ? '+' : '.') << std::flush;
    // Overwritten at each success, so it ends as the output of the list that Shrink returns.
    if (r.failure == first.failure) finding.output = r.output;
    return r.failure == first.failure;
  });
  // Still empty when no shorter list failed the same way.
  if (finding.output.empty()) finding.output = first.output;
  log << "\nsoak: shrunk to " << finding.shrunk.steps.size() << " steps:\n";
  for (const Step& s : finding.shrunk.steps) log << "  " << FormatStep(s) << "\n";
  std::filesystem::create_directories(casesDir);
  // Seed 7 with "asan heap-use-after-free" becomes "seed-7-asan-heap-use-after-free.case"; the
  // same seed and failure found again replace the earlier file.
  std::string name = first.failure;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '-';
  finding.casePath = casesDir + "/seed-" + std::to_string(seed) + "-" + name + ".case";
  if (WriteAll(finding.casePath, FormatCase(finding.shrunk)))
    log << "soak: kept as " << finding.casePath << "\n";
  else
    log << "soak: cannot write " << finding.casePath << "\n";
  return finding;
}

}  // namespace soak
