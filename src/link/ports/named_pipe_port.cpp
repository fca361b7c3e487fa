/*
 * Carries a port's byte rings over Unix-domain stream sockets that play the part of named pipes. A
 * pipe name is mapped to a socket path in a per-user folder. The client side connects to that
 * path; the server side needs PrepareListen before Accept, which binds the path on first use and
 * then hands out connected ports. Receive and Send move at most one chunk between socket and ring
 * and return when the socket would block. A listener and the ports it handed out share one live
 * counter, which caps how many exist at once.
 */
#include "link/ports/named_pipe_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/steady_clock.h"

namespace {

// Folds A to Z only, so the result does not depend on the locale as std::tolower would.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool IsLocalServer(const std::string& server) {
  if (server == "." || SameNoCase(server, "localhost")) return true;
  char host[256] = {};
  // The last byte is held back, so the zero-filled buffer stays terminated even when the name is
  // cut.
  if (::gethostname(host, sizeof host - 1) != 0) return false;
  std::string own(host);
  // The short computer name counts as well as the full one.
  const size_t dot = own.find('.');
  return SameNoCase(server, own) || (dot != std::string::npos && SameNoCase(server, own.substr(0, dot)));
}

// The per-user folder; empty when it is missing (and not made) or not
// safely ours.
std::string PipeFolder(bool make) {
  std::string folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative value is ignored, since the folder would then depend on the working directory. The
  // fallback carries the user id because all users share /tmp.
  if (runtime != nullptr && runtime[0] == '/')
    folder = std::string(runtime) + "/corvanti-pipes";
  else
    folder = "/tmp/corvanti-pipes-" + std::to_string(::getuid());
  struct stat st {};
  // lstat does not follow a symbolic link, so a link put in the folder's place fails the directory
  // test below.
  if (::lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT || !make) return {};
    // EEXIST is accepted because another process may make the folder between the two calls; the
    // second lstat then fetches what is really there for the checks.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    if (::lstat(folder.c_str(), &st) != 0) return {};
  }
  // Another user's folder, or one others can write into, could hand our
  // link to a stranger.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) return {};
  return folder;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // An empty path from NamedPipeSocketPath ends here, so callers need no test of their own. The
  // length must leave room for the terminating zero.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int ConnectSocket(const std::string& path) {
  sockaddr_un address{};
  if (!FillAddress(path, address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string NamedPipeSocketPath(const std::string& pipeName, bool makeFolder) {
  std::string name = pipeName;
  // Both slash styles mean the same pipe: "//./pipe/kvrquote" reaches the socket of
  // "\\.\pipe\kvrquote".
  std::replace(name.begin(), name.end(), '/', '\\');
  if (name.rfind("\\\\", 0) == 0) {
    // For "\\.\pipe\kvrquote" the search from index 2 stops at 3, so the server is ".", the rest
    // is "pipe\kvrquote" and the name left over is "kvrquote".
    const size_t serverEnd = name.find('\\', 2);
    if (serverEnd == std::string::npos) return {};
    if (!IsLocalServer(name.substr(2, serverEnd - 2))) return {};
    const std::string rest = name.substr(serverEnd + 1);
    // The "pipe\" part is matched without regard to case, but the name after it keeps its case, so
    // "Quote" and "quote" are two sockets.
    if (rest.size() < 5 || !SameNoCase(rest.substr(0, 5), "pipe\\")) return {};
    name = rest.substr(5);
  }
  if (name.empty()) return {};
  // Every byte outside a plain set is written as %XX, so two different
  // names never share a socket and no name can leave the folder.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // A dot is plain except in first place, so ".." becomes "%2E." and cannot climb out of the
    // folder. A '%' is itself written as "%25", which keeps the encoding unambiguous.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
        (c == '.' && !encoded.empty())) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[u >> 4];
      encoded += kHex[u & 15];
    }
  }
  const std::string folder = PipeFolder(makeFolder);
  if (folder.empty()) return {};
  std::string path = folder + "/" + encoded;
  if (path.size() >= sizeof(sockaddr_un::sun_path)) return {};
  return path;
}

CKVRNamedPipePort::CKVRNamedPipePort(int32_t ringSize, int32_t option) : CCommPort(ringSize, option) {}

CKVRNamedPipePort::CKVRNamedPipePort(int32_t sendRingSize, int32_t receiveRingSize, int32_t option)
    : CCommPort(sendRingSize, receiveRingSize, option) {}

// Handed-out instances hold their own sockets and a share of the counter, so they may outlive the
// listener.
CKVRNamedPipePort::~CKVRNamedPipePort() {
  Close();
  CloseListener();
}

// Ends the connection only; a listening socket stays bound, so Accept can go on afterwards.
int CKVRNamedPipePort::Close() {
  if (m_hSocket >= 0) {
    // A handed-out instance disconnects its client first.
    if (m_pLive) ::shutdown(m_hSocket, SHUT_RDWR);
    ::close(m_hSocket);
  }
  m_hSocket = -1;
  m_bOpen = false;
  if (m_pLive) {
    // Gives the place back to the listener. The reset makes sure that a repeated Close does not
    // count down twice.
    --*m_pLive;
    m_pLive.reset();
  }
  return 1;
}

// Closing a Unix-domain socket leaves its file behind, so the path is removed as well.
void CKVRNamedPipePort::CloseListener() {
  if (m_hListen < 0) return;
  ::close(m_hListen);
  m_hListen = -1;
  ::unlink(m_strListenPath.c_str());
  m_strListenPath.clear();
}

// The old connection is dropped even when the new one fails. The folder is not made here: without
// it there can be no server to reach.
void CKVRNamedPipePort::Connect(const std::string& pipeName) {
  Close();
  const int fd = ConnectSocket(NamedPipeSocketPath(pipeName, false));
  if (fd < 0) return;
  m_hSocket = fd;
  m_bOpen = true;
}

int CKVRNamedPipePort::PrepareListen(int32_t, int32_t, int32_t count) {
  // The first count stays, because replacing the counter would cut it off from instances already
  // handed out.
  if (m_nInstances != 0) return 1;
  if (count < 1 || count > 255) return 0;
  m_nInstances = count;
  m_pLiveCount = std::make_shared<int32_t>(0);
  return 1;
}

std::unique_ptr<CCommPort> CKVRNamedPipePort::Accept(const std::string& pipeName, int32_t timeoutMs) {
  if (m_nInstances == 0 || m_pLive) return nullptr;
  // The name is read only until listening has begun; later calls reuse the bound socket.
  if (m_hListen < 0) {
    const std::string path = NamedPipeSocketPath(pipeName, true);
    sockaddr_un address{};
    if (!FillAddress(path, address)) return nullptr;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
      // Anything at the path that is not our own socket is left alone, not deleted.
      if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) return nullptr;
      // A socket left by a listener that is gone is taken over; a live one
      // keeps its name.
      const int probe = ConnectSocket(path);
      if (probe >= 0) {
        ::close(probe);
        return nullptr;
      }
      ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    // bind creates the socket file and fails if one exists, hence the unlink before it. The
    // members are set only after both calls succeed, so a failed Accept can be tried again.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
      ::close(fd);
      return nullptr;
    }
    m_hListen = fd;
    m_strListenPath = path;
  }
  // Every instance is in use: none can wait for a client.
  if (*m_pLiveCount >= m_nInstances) return nullptr;
  const int64_t start = SteadyNowMs();
  for (;;) {
    const int fd = ::accept4(m_hListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      auto instance = std::make_unique<CKVRNamedPipePort>(kInstanceRingSize, 0);
      instance->m_hSocket = fd;
      instance->m_bOpen = true;
      instance->m_nInstances = 1;
      instance->m_pLive = m_pLiveCount;
      ++*m_pLiveCount;
      return instance;
    }
    // These errors mean that no client is there yet, or that one left while queued, so the wait
    // goes on.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) return nullptr;
    // The time is checked after the accept attempt, so a timeoutMs of 0 still picks up a client
    // already queued.
    const int64_t left = timeoutMs - (SteadyNowMs() - start);
    if (left <= 0) return nullptr;
    pollfd pfd{m_hListen, POLLIN, 0};
    ::poll(&pfd, 1, static_cast<int>(std::min<int64_t>(left, 1000)));
  }
}

void CKVRNamedPipePort::ReceiveChunk() {
  if (!m_bOpen) return;
  const int32_t space = std::min(ReceiveRing().GetFree(), kChunk);
  // Besides having nowhere to put data, a recv of zero bytes would return 0 and look like a closed
  // peer. Unread bytes stay in the socket and hold the sender back.
  if (space <= 0) return;
  uint8_t chunk[kChunk];
  for (;;) {
    const ssize_t n = ::recv(m_hSocket, chunk, static_cast<size_t>(space), 0);
    if (n > 0) {
      ReceiveRing().Write(chunk, static_cast<int32_t>(n));
      Trace(chunk, static_cast<int32_t>(n), 1);
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // The other end closed or broke the pipe.
    m_bOpen = false;
    return;
  }
}

void CKVRNamedPipePort::SendChunk() {
  if (!m_bOpen) return;
  const int32_t held = std::min(SendRing().GetCount(), kChunk);
  if (held <= 0) return;
  uint8_t chunk[kChunk];
  // Peek leaves the bytes in the ring until the socket has taken them: with 1000 held and 600
  // sent, Skip removes 600 and the next call starts at the other 400.
  const int32_t ask = SendRing().Peek(chunk, held);
  for (;;) {
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE, which by
    // default ends the process.
    const ssize_t n = ::send(m_hSocket, chunk, static_cast<size_t>(ask), MSG_NOSIGNAL);
    if (n > 0) {
      SendRing().Skip(static_cast<int32_t>(n));
      Trace(chunk, static_cast<int32_t>(n), 0);
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // Only the flag changes; the socket and the instance's place in the live count are held until
    // Close.
    m_bOpen = false;
    return;
  }
}

void CKVRNamedPipePort::Receive() { ReceiveChunk(); }

void CKVRNamedPipePort::Send() { SendChunk(); }
