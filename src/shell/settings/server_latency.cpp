/*
 * Times a TCP connect to each configured server on detached threads and sorts the servers by the
 * results. OnInitDialog fills the rows, RunTest starts one probe per row, OnTimer collects
 * finished probes on the caller's thread, and OnOK writes the row order back. A worker and the
 * dialog share just a Probe, guarded by its lock, and the cancel flag; both are held by
 * shared_ptr, so a worker may outlive the dialog. m_pending refers to rows by index, so the rows
 * must keep their order until the last probe is in.
 */
#include "shell/settings/server_latency.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/trim.h"
#include "settings/app_settings.h"

namespace {

using Clock = std::chrono::steady_clock;

// Slices of a wait, so that a cancelled probe ends soon.
constexpr int kPollSliceMs = 50;

// Uses the steady clock, so a change of the system time can't distort a result. Fractions are cut
// off: a connect that takes under 1 ms counts as 0.
int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Owns the descriptor, so each return in ConnectOnce closes it. Copying is deleted because two
// owners would close the same descriptor twice.
class CSocket {
 public:
  explicit CSocket(int fd) : m_fd(fd) {}
  ~CSocket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CSocket(const CSocket&) = delete;
  CSocket& operator=(const CSocket&) = delete;
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

// Frees the look-up's list on every way out of PingServer; the list stays null when the look-up
// failed.
struct CAddrInfo {
  addrinfo* list = nullptr;
  ~CAddrInfo() {
    if (list != nullptr) ::freeaddrinfo(list);
  }
};

// One address: 1 connected (ms set), 0 failed, -1 out of time or cancelled.
int ConnectOnce(const addrinfo& ai, Clock::time_point deadline, uint32_t& ms, const std::atomic<bool>* cancel) {
  // Non-blocking, so connect returns at once and the waiting happens in poll, where the deadline
  // and the cancel flag are checked.
  CSocket sock(::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai.ai_protocol));
  if (sock.Get() < 0) return 0;
  const Clock::time_point start = Clock::now();
  if (::connect(sock.Get(), ai.ai_addr, ai.ai_addrlen) == 0) {
    ms = static_cast<uint32_t>(MsSince(start));
    return 1;
  }
  // After EINTR the handshake goes on in the background just as after EINPROGRESS, so both lead to
  // the wait below.
  if (errno != EINPROGRESS && errno != EINTR) return 0;
  for (;;) {
    if (cancel != nullptr && cancel->load()) return -1;
    // Worked out anew on each pass, so slices and interrupted polls never stretch the deadline.
    // With 120 ms left the waits are about 50, 50 and 20 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return -1;
    pollfd pfd{sock.Get(), POLLOUT, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(std::min<int64_t>(left, kPollSliceMs)));
    if (ready < 0 && errno != EINTR) return 0;
    if (ready <= 0) continue;
    // Writable also means "failed": a refused handshake is no answer.
    int soError = 0;
    socklen_t len = sizeof soError;
    if (::getsockopt(sock.Get(), SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) return 0;
    ms = static_cast<uint32_t>(MsSince(start));
    return 1;
  }
}

}  // namespace

// What a worker leaves for OnTimer. ok and ms count only once done is true, and all three are
// accessed under the lock.
struct CServerLatencyDialog::Probe {
  std::mutex lock;
  bool done = false;
  bool ok = false;
  uint32_t ms = kNoTime;
};

CServerLatencyDialog::CServerLatencyDialog(CAppSettings& settings, CNetworkDeployment deployment)
    : m_settings(settings), m_deployment(std::move(deployment)) {}

// Sets the flag without joining. A worker waiting in poll sees it within a slice; one still in a
// look-up runs on until that returns, using its own copies.
CServerLatencyDialog::~CServerLatencyDialog() {
  if (m_pCancel) m_pCancel->store(true);
}

void CServerLatencyDialog::OnInitDialog() {
  m_rows.clear();
  for (int i = 0; i < CAppSettings::kStoredSlots; ++i) {
    const std::string_view name = Trim(m_settings.m_strConnList[i]);
    if (!name.empty()) m_rows.push_back(CRow{std::string(name)});
  }
}

// A colon is not accepted, so a numeric IPv6 address is refused as well.
bool CServerLatencyDialog::IsValidHostName(std::string_view host) {
  if (host.empty() || host.size() > kMaxHostName || host.front() == '-') return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
}

// The port is cut off before the comparison, which is exact and case-sensitive. If "abcd" is in
// namedProbeServers, "abcd:443" becomes "abcd" and then "ab1cd".
std::string CServerLatencyDialog::ServerProbeTarget(std::string_view server, const CNetworkDeployment& deployment) {
  const size_t colon = server.find(':');
  if (colon != std::string_view::npos && colon > 0) server = server.substr(0, colon);
  std::string target(server);
  for (const std::string& numeric : deployment.numericProbeServers)
    if (!numeric.empty() && target == numeric) {
      target.back() = '1';
      return target;
    }
  for (const std::string& named : deployment.namedProbeServers)
    if (!named.empty() && target == named && target.size() >= 2) {
      return target.substr(0, 2) + "1" + target.substr(2);
    }
  return target;
}

// The whole suffix must be a number from 1 to 65535: "host:443" gives 443, while "host:",
// "host:80x" and "host:70000" give the default.
int CServerLatencyDialog::ServerProbePort(std::string_view server, int defaultPort) {
  const size_t colon = server.find(':');
  if (colon == std::string_view::npos || colon == 0) return defaultPort;
  const std::string_view digits = server.substr(colon + 1);
  int port = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (ec != std::errc() || end != digits.data() + digits.size() || port <= 0 || port > 65535) return defaultPort;
  return port;
}

int CServerLatencyDialog::PingServer(const std::string& host, int port, uint32_t& ms, int waitMs,
                                     const std::atomic<bool>* cancel) {
  ms = kNoTime;
  if (!IsValidHostName(host) || port <= 0 || port > 65535) return 0;
  // One deadline for all addresses of the host, set before the look-up, so the look-up's time
  // counts against it although getaddrinfo itself is not cut short.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  CAddrInfo found;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found.list) != 0) return 0;
  for (const addrinfo* ai = found.list; ai != nullptr; ai = ai->ai_next) {
    uint32_t t = kNoTime;
    // A failed address leads to the next one; running out of time or a cancel ends the loop. The
    // time reported is that of the successful connect alone, without the look-up.
    const int rc = ConnectOnce(*ai, deadline, t, cancel);
    if (rc == 1) {
      ms = t;
      return 1;
    }
    if (rc < 0) return 0;
  }
  return 0;
}

bool CServerLatencyDialog::RunTest() {
  if (m_rows.empty() || IsRunning()) return false;
  m_pCancel = std::make_shared<std::atomic<bool>>(false);
  const int defaultPort = m_settings.m_nHostPort;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    CRow& row = m_rows[i];
    row.state = EState::kWaiting;
    row.ms = kNoTime;
    auto probe = std::make_shared<Probe>();
    const std::string host = ServerProbeTarget(row.server, m_deployment);
    const int port = ServerProbePort(row.server, defaultPort);
    try {
      // Detached: a slow look-up must not hold the window when it closes;
      // the probe owns what it touches and stops at the cancel flag.
      std::thread([probe, fn = m_probe, cancel = m_pCancel, host, port, wait = m_nProbeWaitMs] {
        // The probe runs outside the lock, which is taken just to publish the result, so OnTimer
        // never waits for the network.
        uint32_t ms = kNoTime;
        const bool ok = fn(host, port, ms, wait, cancel.get()) == 1;
        std::lock_guard<std::mutex> guard(probe->lock);
        probe->ok = ok;
        probe->ms = ms;
        probe->done = true;
      }).detach();
    } catch (const std::system_error&) {
      std::lock_guard<std::mutex> guard(probe->lock);
      // A thread that could not start counts as a finished, failed probe. Left undone, it would
      // stay in m_pending and IsRunning would remain true for good.
      probe->done = true;
    }
    m_pending.emplace_back(static_cast<int>(i), std::move(probe));
  }
  return true;
}

bool CServerLatencyDialog::OnTimer() {
  if (m_pending.empty()) return false;
  bool changed = false;
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    bool done = false;
    bool ok = false;
    uint32_t ms = kNoTime;
    {
      // The lock ends here: once the worker has let go of the probe, the
      // erase below frees it, and its mutex with it.
      Probe& probe = *it->second;
      std::lock_guard<std::mutex> guard(probe.lock);
      done = probe.done;
      ok = probe.ok;
      ms = probe.ms;
    }
    if (!done) {
      ++it;
      continue;
    }
    CRow& row = m_rows[static_cast<size_t>(it->first)];
    row.state = ok ? EState::kAnswered : EState::kFailed;
    row.ms = ok ? ms : kNoTime;
    changed = true;
    it = m_pending.erase(it);
  }
  // Sorting waits for the last probe: moving rows earlier would make the remaining indexes in
  // m_pending point at other servers.
  if (changed && m_pending.empty()) {
    std::vector<CRow> sorted;
    for (int old : ResultOrder(m_rows)) sorted.push_back(m_rows[static_cast<size_t>(old)]);
    m_rows = std::move(sorted);
  }
  return changed;
}

std::vector<int> CServerLatencyDialog::ResultOrder(const std::vector<CRow>& rows) {
  std::vector<int> order(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Answered rows by time; failed (and unfinished) ones after them, so a
  // timed-out server never sorts between two that answered.
  auto key = [&rows](int i) {
    const CRow& r = rows[static_cast<size_t>(i)];
    // 2^40 is above every 32-bit time. Rows with 80 ms, failed and 30 ms give the order 2, 0, 1.
    return r.state == EState::kAnswered ? static_cast<uint64_t>(r.ms) : uint64_t{1} << 40;
  };
  std::stable_sort(order.begin(), order.end(), [&key](int a, int b) { return key(a) < key(b); });
  return order;
}

void CServerLatencyDialog::OnOK() {
  // Cleared first, so that with fewer rows than slots the slots at the end are left empty.
  for (int i = 0; i < CAppSettings::kStoredSlots; ++i) m_settings.m_strConnList[i].clear();
  for (size_t i = 0; i < m_rows.size() && i < static_cast<size_t>(CAppSettings::kStoredSlots); ++i)
    m_settings.m_strConnList[i] = m_rows[i].server;
}
