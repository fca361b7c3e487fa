#pragma once

#include <string>

namespace corvanti::launcher {

// Starts a program without waiting for it.
class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  // Starts the program open at `fd` (the file itself, whatever its name
  // leads to by now) with `name` as its own name and no further arguments.
  // Returns 0 once the program is running, else the errno of the failed
  // step (EBADF when `fd` is no descriptor).
  virtual int Start(int fd, const std::string& name) = 0;
};

// Runs the program in a session of its own, as a grandchild that no process of
// ours waits for: no shell, no search path, no second look-up of a name. A
// failed exec is reported back through a close-on-exec pipe, so "started"
// means the exec succeeded.
class DetachedProcessStarter : public ProcessStarter {
 public:
  int Start(int fd, const std::string& name) override;
};

}  // namespace corvanti::launcher
