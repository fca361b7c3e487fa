// SIGTERM, SIGINT and SIGHUP (a desktop logout, a kill, Ctrl+C) end the
// terminal through its ordinary exit rather than killing it unsaved. The
// handler only writes the signal's number into a pipe; the user-interface
// thread reads it there and runs the exit it was given.
#pragma once

#include <QtCore/QObject>
#include <array>
#include <csignal>
#include <functional>

class QSocketNotifier;

class CExitSignals : public QObject {
  Q_OBJECT

 public:
  static constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

  // Installs the handlers; `onSignal` runs on this thread once per signal.
  // One instance at a time: a second one installs nothing.
  explicit CExitSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
  // Puts back the handlers that were there before.
  ~CExitSignals() override;
  CExitSignals(const CExitSignals&) = delete;
  CExitSignals& operator=(const CExitSignals&) = delete;

  bool IsInstalled() const { return m_bInstalled; }

 private:
  void OnReadable();

  std::function<void(int)> m_onSignal;
  int m_readFd = -1;
  int m_writeFd = -1;
  QSocketNotifier* m_pNotifier = nullptr;
  std::array<struct sigaction, kSignals.size()> m_previous{};
  bool m_bInstalled = false;
};
