// Scaffolding of the connection controller tests: the settings a connection
// reads (restored afterwards), a loopback TCP peer that the test drives byte
// by byte on its own thread of control, and hand-made link frames.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "link/client/data_managers.h"
#include "link/client/quote_client.h"
#include "link/connect/connection_controller.h"
#include "link/connect/connection_log.h"
#include "link/session/link_framer.h"
#include "settings/app_settings.h"

namespace connecttest {

// The connection settings of a test; the program's are put back afterwards.
class ConnectSettings {
 public:
  ConnectSettings() : m_saved(AppSettings()), m_rotation(CConnectionController::GetServerRotation()) {
    CAppSettings& s = AppSettings();
    for (auto& e : s.m_strConnList) e.clear();
    for (auto& e : s.m_strDialList) e.clear();
    s.m_strModemScript = "Standard Modem";
    s.m_strDialScript = "TCP/IP connect to Larkspire";
    s.m_strLoginScript = "TCP/IP login to Larkspire";
    s.m_strProfileName = "TCP/IP Dial-up WinSock";
    s.m_strNetVariable = "acct-pw";
    s.m_bAutoConnect = 0;
    s.m_bAutoReconnect = 0;
    s.m_bUseProxy = 0;
    s.m_bProxyNeedAuth = 0;
    CConnectionController::SetServerRotation(0);
  }
  ~ConnectSettings() {
    AppSettings() = m_saved;
    CConnectionController::SetServerRotation(m_rotation);
  }

 private:
  CAppSettings m_saved;
  int m_rotation;
};

// A loopback listener and the one connection it accepts; never blocks.
class ScriptedPeer {
 public:
  explicit ScriptedPeer(bool listen = true) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "bind";
    if (listen && ::listen(m_fd, 8) != 0) ADD_FAILURE() << "listen";
    socklen_t len = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
  }
  ~ScriptedPeer() {
    ClosePeer();
    ::close(m_fd);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
  int port() const { return m_port; }
  int fd() const { return m_fd; }

  // Takes a waiting connection and whatever it sent.
  void Service() {
    if (m_peer < 0) {
      const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd >= 0) {
        // Small writes leave at once (no wait for the client's delayed ack).
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        m_peer = fd;
        ++accepted;
      }
    }
    if (m_peer >= 0) {
      char buf[4096];
      for (;;) {
        const ssize_t n = ::recv(m_peer, buf, sizeof buf, 0);
        if (n <= 0) break;
        received.append(buf, static_cast<size_t>(n));
      }
    }
  }
  bool Connected() const { return m_peer >= 0; }
  void Send(const std::string& bytes) {
    ASSERT_GE(m_peer, 0);
    ASSERT_EQ(::send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  void ClosePeer() {
    if (m_peer >= 0) ::close(m_peer);
    m_peer = -1;
  }

  std::string received;
  int accepted = 0;

 private:
  int m_fd = -1;
  int m_peer = -1;
  int m_port = 0;
};

// A link frame around `body` compressed: 0x01, 16-bit length, 16-bit
// sequence 0, the zlib body, the additive checksum, 0x04.
inline std::string LinkFrame(const std::string& body) {
  uLongf size = compressBound(body.size());
  std::string z(size, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(body.data()), body.size());
  z.resize(size);
  const size_t length = z.size() + 7;
  std::string frame;
  frame += '\x01';
  frame += static_cast<char>(length & 0xFF);
  frame += static_cast<char>(length >> 8);
  frame += '\0';
  frame += '\0';
  frame += z;
  uint8_t sum = 0;
  for (unsigned char c : frame) sum = static_cast<uint8_t>(sum + c);
  frame += static_cast<char>(sum);
  frame += '\x04';
  return frame;
}

// Ticks the controller as the main frame's timer does (without its 100 ms
// wait) and lets `service` play the other side, until `done` or `maxTicks`.
inline bool TickUntil(CConnectionController& c, const std::function<bool()>& done, int maxTicks,
                      const std::function<void()>& service = {}) {
  for (int i = 0; i < maxTicks; ++i) {
    if (service) service();
    if (done()) return true;
    c.OnTimer();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (service) service();
  return done();
}

// Deletes whatever link objects a test left behind.
inline void DropLinkObjects() {
  if (CDataServices* services = GetDataServices()) {
    services->client.Reset();
    services->framer.Reset();
    services->port.Reset();
  }
}

}  // namespace connecttest
