/*
 * Serves a Unix domain socket to programs of the same user, driven by repeated Step calls without
 * threads. Listen claims the path; each Step accepts new connections, reads a bounded amount from
 * each one, hands the bytes to the handler, then writes out what Send has queued. Handler calls
 * may close connections at any point, so code here looks an id up again after each one.
 */
#include "shell/links/local_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "shell/app_instance.h"

namespace {

bool FillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // The path must leave room for its terminating zero; a longer one is refused rather than cut
  // short.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Another program answers on the path.
bool IsServed(const sockaddr_un& address) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool served = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return served;
}

bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// The socket folder under a given runtime folder: made 0700 when missing,
// refused when it is not a folder of ours closed to others.
std::string SocketPathUnder(const std::string& runtime, const std::string& name) {
  const std::string folder = runtime + "/corvanti-pipes";
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    // EEXIST is accepted because another process may make the folder between the two calls; the
    // checks below then judge whatever is there.
    if (errno != ENOENT || (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)) return {};
    if (::lstat(folder.c_str(), &st) != 0) return {};
  }
  // lstat does not follow a symbolic link, so a link fails the folder test. Any group or other bit
  // refuses it: 0750 & 077 leaves 050.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) return {};
  return folder + "/" + name;
}

}  // namespace

CLocalServer::~CLocalServer() {
  // OnClosed is not called here: the services own this server as their first member, so their maps
  // are already destroyed by now.
  for (auto& [id, c] : m_connections) ::close(c.fd);
  if (m_listenFd >= 0) {
    ::close(m_listenFd);
    ::unlink(m_path.c_str());
  }
}

namespace {

// The folder the sockets' folder goes in when none is given: never a shared
// one such as /tmp, where another user could take the name first.
std::string DefaultRuntimeFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  const std::optional<std::filesystem::path> folder =
      SingleInstanceFolder(xdg ? std::filesystem::path(xdg) : std::filesystem::path(), GetSettingsFolder());
  // An empty result makes Listen return false.
  return folder ? folder->string() : std::string();
}

}  // namespace

bool CLocalServer::Listen(const std::string& name, const std::string& runtime) {
  if (m_listenFd >= 0) return true;
  // Stored before anything can fail, so that Step can repeat the same call later.
  m_name = name;
  m_runtime = runtime;
  m_stepsToRetry = kRetrySteps;
  const std::string base = runtime.empty() ? DefaultRuntimeFolder() : runtime;
  if (base.empty()) return false;
  const std::string path = SocketPathUnder(base, name);
  sockaddr_un address{};
  if (!FillAddress(path, address)) return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    // A socket left by a program that ended is replaced; a live one is not.
    if (!S_ISSOCK(st.st_mode) || IsServed(address)) return false;
    ::unlink(path.c_str());
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return false;
  }
  ::chmod(path.c_str(), 0600);
  // Set only on full success, so the destructor removes only a socket this object bound.
  m_listenFd = fd;
  m_path = path;
  return true;
}

void CLocalServer::Step() {
  if (m_listenFd < 0) {
    // An empty name means Listen was never called. Each attempt sets the countdown again, so
    // retries stay kRetrySteps steps apart.
    if (!m_name.empty() && --m_stepsToRetry <= 0) Listen(m_name, m_runtime);
    return;
  }
  for (;;) {
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    // Refused connections are accepted and closed at once, so they do not stay in the backlog.
    if (!SameUser(fd) || m_connections.size() >= kMaxConnections) {
      ::close(fd);
      continue;
    }
    m_connections[m_nextId++] = Connection{fd, {}};
  }
  // A copy of the ids, since OnBytes can lead to closing this or another connection and so change
  // the map.
  std::vector<int> ids;
  for (const auto& [id, c] : m_connections) ids.push_back(id);
  char buffer[4096];
  for (int id : ids) {
    // What is left waits in the socket for the next step.
    for (size_t read = 0; read < kMaxReadPerStep;) {
      auto it = m_connections.find(id);
      if (it == m_connections.end()) break;
      // The last read is cut to what remains of this step's share, so one busy peer cannot hold up
      // the others.
      const ssize_t n = ::recv(it->second.fd, buffer, std::min(sizeof buffer, kMaxReadPerStep - read), 0);
      if (n > 0) {
        read += static_cast<size_t>(n);
        if (!m_handler.OnBytes(id, std::string_view(buffer, static_cast<size_t>(n)))) {
          Close(id);
          break;
        }
        continue;
      }
      // Zero means the peer has ended its side; the connection is closed and its unsent answers
      // are dropped. A socket that is merely empty, or an interrupted call, waits for the next
      // step.
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) Close(id);
      break;
    }
    auto it = m_connections.find(id);
    if (it != m_connections.end()) Flush(id, it->second);
  }
}

// Only queues; Flush does the writing. False means the connection is gone, and on an overrun
// OnClosed has already run before this returns, so callers must not use state they held for the
// id.
bool CLocalServer::Send(int id, std::string_view bytes) {
  auto it = m_connections.find(id);
  if (it == m_connections.end()) return false;
  if (it->second.out.size() + bytes.size() > kMaxQueue) {
    Close(id);
    return false;
  }
  it->second.out.append(bytes);
  return true;
}

void CLocalServer::Flush(int id, Connection& c) {
  while (!c.out.empty()) {
    // The kernel may take only part of the queue, and the rest is kept in order. MSG_NOSIGNAL
    // turns a vanished peer into an error instead of a SIGPIPE that would end the process.
    const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
    if (n > 0) {
      c.out.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // Close destroys c, so nothing may touch it afterwards.
    Close(id);
    return;
  }
}

void CLocalServer::Close(int id) {
  auto it = m_connections.find(id);
  if (it == m_connections.end()) return;
  ::close(it->second.fd);
  // Erased before the handler is told, so a Send or Close for this id from within OnClosed finds
  // nothing and does no harm.
  m_connections.erase(it);
  m_handler.OnClosed(id);
}
