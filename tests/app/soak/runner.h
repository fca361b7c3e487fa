// The explorer's outer side: runs each list of steps in a child process
// (this same executable), so that a crash, a sanitizer report or a hang is
// seen from outside, shrinks a failing list and keeps it as a case.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "steps.h"

namespace soak {

struct ChildResult {
  // Empty when the run passed; else what failed, in a few words
  // ("signal 6", "hang", "asan heap-use-after-free", "invariant ...").
  std::string failure;
  int lastStep = -1;  // the last step begun
  int hungStep = -1;  // the step the watchdog found the thread in
  double stepsPerSecond = 0;
  std::string output;  // the child's stdout and stderr
};

struct RunSettings {
  std::string self;     // this executable
  std::string workDir;  // case and log files of the runs
  int hangMs = 2000;
  int liveMs = 15000;        // see ChildOptions
  int timeoutSeconds = 600;  // a child that outlives this is killed
  int shrinkRuns = 300;      // the shrinking stops after as many runs
  int shrinkSeconds = 0;     // or after as many seconds (0: no limit)
};

ChildResult RunChild(const RunSettings& settings, const Case& c);

struct Finding {
  Case found;   // the steps up to the failure
  Case shrunk;  // the fewest that still fail the same way
  std::string casePath;
  std::string output;  // the shrunk case's run
};

// Runs the seed's steps; on a failure shrinks them and writes the case into
// `casesDir`. Progress and the finding go to `log`.
std::optional<Finding> ExploreSeed(const RunSettings& settings, uint64_t seed, int steps, bool planted,
                                   const std::string& casesDir, std::ostream& log, double* stepsPerSecond = nullptr);

// The path of this executable.
std::string SelfPath();

}  // namespace soak
