// The server latency test's data and rules: the configured servers, one
// timed TCP connect to each (on worker threads, so the window that shows
// the test never waits), the results in the order the user sees them, and
// Save, which stores the servers in that order. The window
// (shell/ui/settings/server_latency_widget.h) drives OnTimer from a timer
// and shows the rows in the shared grid.
//
// No command line is ever built from a server name: the time is that of a
// TCP handshake with the server's quote port, and names that are no host
// name are refused before any look-up.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/settings/network_page.h"

class CAppSettings;

class CServerLatencyDialog {
 public:
  // The time of a server that did not answer.
  static constexpr uint32_t kNoTime = 0xFFFFFFFF;
  // A server that has not answered after this long has timed out.
  static constexpr int kProbeWaitMs = 10000;
  // Times from this on are shown as slow.
  static constexpr uint32_t kSlowMs = 200;
  // The longest host name the look-up is given.
  static constexpr size_t kMaxHostName = 253;

  enum class EState { kWaiting, kAnswered, kFailed };
  struct CRow {
    std::string server;  // as stored (trimmed), port suffix included
    EState state = EState::kWaiting;
    uint32_t ms = kNoTime;
  };

  explicit CServerLatencyDialog(CAppSettings& settings, CNetworkDeployment deployment = {});
  // Probes still under way are told to stop and their answers are dropped.
  ~CServerLatencyDialog();
  CServerLatencyDialog(const CServerLatencyDialog&) = delete;
  CServerLatencyDialog& operator=(const CServerLatencyDialog&) = delete;

  // The non-empty stored server entries, trimmed, in order (0 to 3 rows).
  void OnInitDialog();
  // Starts one probe per row (every row shows "waiting" again). False when
  // there is no server or a test is running.
  bool RunTest();
  bool IsRunning() const { return !m_pending.empty(); }
  // Takes up the probes that have finished. When the last one is in, the
  // rows are put in order: answered rows by time, then the failed ones,
  // each group keeping its order. True when a row changed.
  bool OnTimer();
  // Empties the three stored server entries and stores the rows' servers
  // in their present order, without gaps.
  void OnOK();

  const std::vector<CRow>& Rows() const { return m_rows; }
  void SetProbeWait(int milliseconds) { m_nProbeWaitMs = milliseconds; }
  // What times one server (PingServer unless replaced); it runs on a worker
  // thread and touches nothing of the dialog.
  using ProbeFn =
      std::function<int(const std::string& host, int port, uint32_t& ms, int waitMs, const std::atomic<bool>* cancel)>;
  void SetProbe(ProbeFn probe) { m_probe = std::move(probe); }
  int ProbeWait() const { return m_nProbeWaitMs; }

  // One timed TCP connect to host:port, bounded by waitMs and given up when
  // *cancel becomes true. Returns 1 with the handshake's time in ms, or 0
  // with the time left at kNoTime (no such host, refused, timed out, bad
  // name). Blocks: the dialog runs it on a worker thread.
  static int PingServer(const std::string& host, int port, uint32_t& ms, int waitMs,
                        const std::atomic<bool>* cancel = nullptr);

  // Where a server's latency is measured: the name without a port suffix
  // (a colon that is not the first character), mapped for the deployment's
  // servers that have their own probe address.
  static std::string ServerProbeTarget(std::string_view server, const CNetworkDeployment& deployment);
  // The port of a server entry: its suffix when that is a port number, else
  // the given default.
  static int ServerProbePort(std::string_view server, int defaultPort);
  // Letters, digits, '-' and '.', at most kMaxHostName characters, not
  // beginning with '-'.
  static bool IsValidHostName(std::string_view host);

  // The stable order of the rows after a test (old row numbers).
  static std::vector<int> ResultOrder(const std::vector<CRow>& rows);

 private:
  struct Probe;
  CAppSettings& m_settings;
  CNetworkDeployment m_deployment;
  std::vector<CRow> m_rows;
  // Row index -> its probe, while it runs.
  std::vector<std::pair<int, std::shared_ptr<Probe>>> m_pending;
  std::shared_ptr<std::atomic<bool>> m_pCancel;
  int m_nProbeWaitMs = kProbeWaitMs;
  ProbeFn m_probe = &CServerLatencyDialog::PingServer;
};
