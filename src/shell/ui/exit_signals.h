// SIGTERM, SIGINT and SIGHUP (a desktop logout, a kill, Ctrl+C) end the
// terminal through its ordinary exit rather than killing it unsaved. The
// handler only writes the signal's number into a pipe; the user-interface
// thread reads it there and runs the exit it was given. Whoever sent the
// signal waits for the end: a program still there some seconds after the
// first signal (a save or a connection that hangs) is ended at once.
#pragma once

#include <QtCore/QObject>
#include <array>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

class QSocketNotifier;

class CExitSignals : public QObject {
  Q_OBJECT

 public:
  static constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};
  // From the first signal to the forced end.
  static constexpr int kDeadlineSeconds = 10;

  // Installs the handlers; `onSignal` runs on this thread once per signal.
  // One instance at a time: a second one installs nothing.
  explicit CExitSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
  // Puts back the handlers that were there before (and ends the wait for
  // the deadline: the program has ended).
  ~CExitSignals() override;
  CExitSignals(const CExitSignals&) = delete;
  CExitSignals& operator=(const CExitSignals&) = delete;

  bool IsInstalled() const { return m_bInstalled; }

 private:
  void OnReadable();
  void StartDeadline(int signal);

  std::function<void(int)> m_onSignal;
  int m_readFd = -1;
  int m_writeFd = -1;
  QSocketNotifier* m_pNotifier = nullptr;
  std::array<struct sigaction, kSignals.size()> m_previous{};
  bool m_bInstalled = false;
  std::thread m_deadline;
  std::mutex m_mutex;
  std::condition_variable m_ended;
  bool m_bEnded = false;
};
