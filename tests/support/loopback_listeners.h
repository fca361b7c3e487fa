// Three loopback TCP ports for tests of connection timing: one that answers,
// one that stays silent (its backlog is full, so handshakes go unanswered),
// and one that refuses (bound, not listening).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A TCP socket bound to a free loopback port and not listening yet: connects
// to it are refused until the test listens on it.
inline int BoundLoopbackSocket() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return fd;
}

// The port a socket is bound to; 0 when it is bound to none.
inline int LoopbackPort(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return ntohs(a.sin_port);
}

class LoopbackListeners {
 public:
  LoopbackListeners() {
    ::listen(answering, 16);
    ::listen(silent, 0);
    FillBacklog(silent);
  }
  ~LoopbackListeners() {
    for (int fd : m_fillers) ::close(fd);
    for (int fd : {answering, silent, refusing}) ::close(fd);
  }
  LoopbackListeners(const LoopbackListeners&) = delete;
  LoopbackListeners& operator=(const LoopbackListeners&) = delete;

  static int Port(int fd) { return LoopbackPort(fd); }
  static std::string Address(int fd) { return "127.0.0.1:" + std::to_string(Port(fd)); }

  const int answering = BoundLoopbackSocket();
  const int silent = BoundLoopbackSocket();
  const int refusing = BoundLoopbackSocket();

 private:
  // Connects until one handshake is no longer answered.
  void FillBacklog(int listener) {
    for (int i = 0; i < 8; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<uint16_t>(Port(listener)));
      timeval tv{0, 200000};
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
      const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      m_fillers.push_back(fd);
      if (!connected) return;
    }
  }

  std::vector<int> m_fillers;
};

}  // namespace testsupport
