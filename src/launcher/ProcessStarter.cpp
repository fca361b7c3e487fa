#include "launcher/ProcessStarter.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvanti::launcher {

namespace {

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void ReportAndExit(int fd, int err) {
  ssize_t ignored = ::write(fd, &err, sizeof err);
  (void)ignored;
  ::_exit(127);
}

}  // namespace

int DetachedProcessStarter::Start(int fd, const std::string& name) {
  if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) return EBADF;

  // A script's interpreter reads the script through /dev/fd/<fd>, so its
  // descriptor has to survive the exec; a binary's is not handed on.
  char head[2] = {};
  const bool script = ::pread(fd, head, sizeof head, 0) == 2 && head[0] == '#' && head[1] == '!';

  // Built before fork: the children must not allocate.
  char* argv[] = {const_cast<char*>(name.c_str()), nullptr};

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;

  pid_t child = ::fork();
  if (child < 0) {
    int err = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return err;
  }
  if (child == 0) {
    ::close(fds[0]);
    if (::setsid() < 0) ReportAndExit(fds[1], errno);
    pid_t grandchild = ::fork();
    if (grandchild < 0) ReportAndExit(fds[1], errno);
    if (grandchild > 0) ::_exit(0);
    if (script && ::fcntl(fd, F_SETFD, 0) != 0) ReportAndExit(fds[1], errno);
    ::fexecve(fd, argv, environ);
    ReportAndExit(fds[1], errno);
  }

  ::close(fds[1]);
  // End of file without data: every write end is closed, and the
  // grandchild's only closed by the successful exec.
  int err = 0;
  size_t got = 0;
  char* out = reinterpret_cast<char*>(&err);
  for (;;) {
    ssize_t n = ::read(fds[0], out + got, sizeof err - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      got = sizeof err;
      break;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
    if (got == sizeof err) break;
  }
  ::close(fds[0]);
  if (got != 0 && got != sizeof err) err = EIO;
  if (got != 0 && err == 0) err = EIO;  // a report always carries an error

  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return err;
}

}  // namespace corvanti::launcher
