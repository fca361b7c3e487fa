/*
 * Carries exit signals from the signal handler to the thread of this object through a pipe. The
 * handler writes one byte, the notifier wakes OnReadable, and that starts the deadline thread and
 * then calls the callback. The handler finds the pipe through a global descriptor, which also
 * marks that an instance is active. The destructor takes things down in order: deadline thread,
 * handlers, descriptor, notifier, pipe.
 */
#include "shell/ui/exit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QtCore/QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/log.h"

namespace {

// The pipe's write end while handlers are installed, else -1. A lock-free
// atomic: reading it is safe inside a signal handler.
std::atomic<int> g_writeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnExitSignal(int sig) {
  // Nothing but async-signal-safe calls here; errno is the interrupted
  // code's.
  const int savedErrno = errno;
  const int fd = g_writeFd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(sig);
    // The result is ignored on purpose: the write fails when the pipe is full, but then unread
    // bytes are already there to wake the reader.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

CExitSignals::CExitSignals(std::function<void(int signal)> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal)) {
  if (g_writeFd.load() >= 0) return;
  int fds[2] = {-1, -1};
  // Non-blocking, so the handler cannot hang on a full pipe and OnReadable's loop ends on an empty
  // one. Close-on-exec keeps the pipe out of programs started from here.
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  m_readFd = fds[0];
  m_writeFd = fds[1];
  m_pNotifier = new QSocketNotifier(static_cast<qintptr>(m_readFd), QSocketNotifier::Read, this);
  connect(m_pNotifier, &QSocketNotifier::activated, this, &CExitSignals::OnReadable);
  // Stored before the handlers go in, so the first signal already finds the pipe.
  g_writeFd.store(m_writeFd);

  struct sigaction action {};
  action.sa_handler = OnExitSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  // Blocks all three signals while one is handled, so the handler does not interrupt itself.
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &m_previous[i]);
  m_bInstalled = true;
}

CExitSignals::~CExitSignals() {
  // Destroying a thread that is still joinable would terminate the program, so it is woken and
  // joined first.
  if (m_deadline.joinable()) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_bEnded = true;
    }
    m_ended.notify_all();
    m_deadline.join();
  }
  if (m_bInstalled)
    for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &m_previous[i], nullptr);
  // An instance that installed nothing has -1 here and leaves the active one's descriptor alone.
  if (g_writeFd.load() == m_writeFd) g_writeFd.store(-1);
  delete m_pNotifier;
  if (m_readFd >= 0) ::close(m_readFd);
  if (m_writeFd >= 0) ::close(m_writeFd);
}

void CExitSignals::OnReadable() {
  unsigned char received[16];
  for (;;) {
    const ssize_t n = ::read(m_readFd, received, sizeof received);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    for (ssize_t i = 0; i < n; ++i) {
      // The deadline starts before the callback, because the callback may be what hangs.
      StartDeadline(received[i]);
      if (m_onSignal) m_onSignal(received[i]);
    }
  }
}

void CExitSignals::StartDeadline(int signal) {
  // Later signals do not extend the wait: the first one fixes both the time and the exit code, for
  // example 128 + 15 = 143 for SIGTERM on Linux.
  if (m_deadline.joinable()) return;
  m_deadline = std::thread([this, signal] {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate covers a flag set before the wait began and wake-ups without a cause.
    if (m_ended.wait_for(lock, std::chrono::seconds(kDeadlineSeconds), [this] { return m_bEnded; })) return;
    const std::string text = "The terminal did not end within " + std::to_string(kDeadlineSeconds) + " s of signal " +
                             std::to_string(signal) + ": it ends now.";
    // The standard error first: the log is a file that may be what hangs.
    std::fprintf(stderr, "%s\n", text.c_str());
    WriteLog(text);
    // Nothing more runs: the user-interface thread is stuck somewhere.
    std::_Exit(128 + signal);
  });
}
