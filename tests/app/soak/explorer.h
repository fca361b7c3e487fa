// What the explorer's child run is told by the command line: the case to
// walk, where to note each step before it is taken, how long the
// user-interface thread may stay away from its event loop.
#pragma once

#include <string>

namespace soak {

struct ChildOptions {
  std::string casePath;  // empty: not a child run
  std::string logPath;
  int hangMs = 2000;
  long rssLimitMb = 6000;
  // How long a page seen updating may show no new value while online.
  int liveMs = 15000;
};

ChildOptions& ChildRun();

// Exit status of a child whose user-interface thread hung.
constexpr int kHangExit = 3;

}  // namespace soak
