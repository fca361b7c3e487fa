#pragma once

#include <string>

namespace corvanti::launcher {

// Starts a program without waiting for it.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Starts the program at the absolute `path` with no arguments besides its
    // own name. Returns 0 once the program is running, else the errno of the
    // failed step (EINVAL for a path that is not absolute).
    virtual int Start(const std::string& path) = 0;
};

// Runs the program in a session of its own, as a grandchild that no process of
// ours waits for: no shell, no search path. A failed exec is reported back
// through a close-on-exec pipe, so "started" means the exec succeeded.
class DetachedProcessStarter : public ProcessStarter {
public:
    int Start(const std::string& path) override;
};

}  // namespace corvanti::launcher
