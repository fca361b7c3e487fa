// Child processes of a test (the quote server, a child run) that must not
// outlive the process that started them.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

// Called in the child right after fork(), with the parent's pid read before
// the fork: the child gets `signal` once its parent ends, however it ends (a
// time-out's SIGKILL, a crash), instead of living on to its own limit. Ends
// the child at once when the parent is already gone (it died before the
// call). The kernel sends the signal when the forking *thread* ends, so
// fork from a thread that lives as long as the child should: every caller
// starts its children from the test's own thread (GoogleTest runs each test
// on the main thread). Only system calls: safe between fork() and exec.
inline void EndWithParent(pid_t parent, int signal) {
  ::prctl(PR_SET_PDEATHSIG, signal);
  if (::getppid() != parent) ::_exit(127);
}

}  // namespace testsupport
