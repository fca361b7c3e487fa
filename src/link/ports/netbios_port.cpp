/*
 * Carries a port's byte rings as framed messages over TCP, after a call and answer between two
 * 16-byte names. A caller runs Connect, which sends the call, then repeats PollConnect until the
 * answer opens or ends the session. A listener runs PrepareListen, then Accept, which keeps
 * half-read calls from one run to the next and returns a connected port for a whole call that
 * fits. Receive and Send then pump the socket without waiting and keep partial frames in members.
 * EndSession resets that state and gives the session's place back to the counter shared with the
 * listener.
 */
#include "link/ports/netbios_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/registry.h"
#include "platform/steady_clock.h"

using namespace netbios;

namespace {

constexpr int32_t kTcpConnectWaitMs = 3000;

// "host:port" to an IPv4 address; false when it cannot be read or resolved.
bool ResolveAddress(const std::string& text, sockaddr_in& address) {
  const size_t colon = text.rfind(':');
  // The length test allows five port digits at most, so the sum below cannot overflow: in
  // "host:65535" the size is 10 and the colon at 4, which gives exactly 6.
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size() || text.size() - colon > 6) return false;
  long port = 0;
  for (size_t i = colon + 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    port = port * 10 + (text[i] - '0');
  }
  // Catches five-digit values such as 70000. Port 0 passes, and a listener that binds it gets a
  // free port from the system.
  if (port > 65535) return false;
  const std::string host = text.substr(0, colon);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  // The hints ask for IPv4 only, so the cast holds. The first result is copied out before the list
  // is freed.
  address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  ::freeaddrinfo(found);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return true;
}

// Moves exactly `count` bytes through `io` (send or recv) within `waitMs`,
// waiting for `event` while the socket would block.
template <typename Byte, typename Io>
bool TransferAll(int fd, Byte* p, size_t count, int32_t waitMs, short event, Io io) {
  // The limit is set once for the whole transfer, so partial progress does not restart the wait.
  const int64_t until = SteadyNowMs() + waitMs;
  while (count > 0) {
    const ssize_t n = io(fd, p, count);
    if (n > 0) {
      p += n;
      count -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int64_t left = until - SteadyNowMs();
      if (left <= 0) return false;
      // The result of poll is not needed: the next io call either moves bytes, reports the error,
      // or would block again and meets the time check.
      pollfd pfd{fd, event, 0};
      ::poll(&pfd, 1, static_cast<int>(left));
      continue;
    }
    return false;
  }
  return true;
}

bool SendAll(int fd, const void* data, size_t count, int32_t waitMs) {
  return TransferAll(fd, static_cast<const uint8_t*>(data), count, waitMs, POLLOUT,
                     [](int s, const uint8_t* p, size_t n) { return ::send(s, p, n, MSG_NOSIGNAL); });
}

std::string FrameHead(char type, size_t length) {
  // The low byte goes first: 32 gives 20 00 in hex and 8192 gives 00 20. Only 16 bits are kept, so
  // the length must stay below 65536.
  return {type, static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF)};
}

// May wait up to 500 ms. The outcome is dropped, so callers carry on whether or not the frame went
// out.
void SendShortFrame(int fd, char type) {
  const std::string head = FrameHead(type, 0);
  SendAll(fd, head.data(), head.size(), 500);
}

}  // namespace

namespace netbios {

std::string PadName(const std::string& name) {
  // "KVRSERVER" has 9 characters and gets 7 blanks. Names that differ only after the sixteenth
  // character become the same name.
  std::string padded = name.substr(0, kNameLength);
  padded.resize(kNameLength, ' ');
  return padded;
}

std::string LocalName(const std::string& computerName) {
  // The cut comes after the suffix is added, so a long computer name loses part of it:
  // "WORKSTATION-07" becomes "WORKSTATION-07.C".
  return PadName((computerName.empty() ? std::string("KVRNB") : computerName) + ".CLIENT");
}

bool ParseAddress(const std::string& address, int32_t& adapter, std::string& paddedName) {
  const size_t colon = address.find(':');
  if (colon == std::string::npos || colon + 1 >= address.size()) return false;
  int32_t value = 0;
  // Stops at the first non-digit or once the value reaches 1000, so it cannot overflow: "12345:X"
  // gives 1234, and ":X" gives 0.
  for (size_t i = 0; i < colon && address[i] >= '0' && address[i] <= '9' && value < 1000; ++i)
    value = value * 10 + (address[i] - '0');
  adapter = value;
  paddedName = PadName(address.substr(colon + 1));
  return true;
}

std::string NameAddress(const std::string& paddedName) {
  std::string key = paddedName;
  while (!key.empty() && key.back() == ' ') key.pop_back();
  // A name of blanks only has no settings key. The empty result contains no ':' and so fails in
  // ResolveAddress, just as an unset name does.
  if (key.empty()) return {};
  return GetRegistry().GetString("NetBIOS", key, "");
}

}  // namespace netbios

CKVRNetbiosPort::CKVRNetbiosPort(int32_t ringSize, int32_t option) : CKVRNetbiosPort(ringSize, ringSize, option) {}

CKVRNetbiosPort::CKVRNetbiosPort(int32_t sendRingSize, int32_t receiveRingSize, int32_t option)
    : CCommPort(sendRingSize, receiveRingSize, option) {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  m_strLocalName = LocalName(host);
}

// Callers that were never answered are closed without a reply. Accepted sessions own their sockets
// and are not touched.
CKVRNetbiosPort::~CKVRNetbiosPort() {
  Close();
  for (const CWaitingCall& call : m_waitingCalls) ::close(call.fd);
  if (m_hListen >= 0) ::close(m_hListen);
}

// Clears half-read and half-sent frames, so that a later Connect starts at a frame boundary. The
// rings are left as they are, so bytes received before the end are still held there.
void CKVRNetbiosPort::EndSession(int code) {
  m_nReturnCode = code;
  m_bOpen = false;
  m_bCalling = false;
  if (m_hSocket >= 0) ::close(m_hSocket);
  m_hSocket = -1;
  m_nInHead = 0;
  m_nInLeft = 0;
  m_outFrame.clear();
  m_nOutSent = 0;
  // Only an accepted session has this set. The reset keeps a second call from counting down again.
  if (m_pSessionOf) {
    --*m_pSessionOf;
    m_pSessionOf.reset();
  }
}

int CKVRNetbiosPort::Close() {
  // The hang-up has to go out before EndSession closes the socket. A call still waiting for its
  // answer is closed without one.
  if (m_hSocket >= 0 && m_bOpen) SendShortFrame(m_hSocket, 'H');
  // Passing the present code back in keeps the reason of an earlier ending readable after Close.
  EndSession(m_nReturnCode);
  return 1;
}

void CKVRNetbiosPort::Connect(const std::string& address) {
  EndSession(kOk);
  int32_t adapter = 0;
  std::string remote;
  if (!ParseAddress(address, adapter, remote)) {
    m_nReturnCode = kNameNotFound;
    return;
  }
  m_nAdapter = adapter;
  sockaddr_in target{};
  if (!ResolveAddress(NameAddress(remote), target)) {
    m_nReturnCode = kNameNotFound;
    return;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    m_nReturnCode = kSystemError;
    return;
  }
  // Sends small frames at once instead of letting TCP hold them back to merge with later data.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    pollfd pfd{fd, POLLOUT, 0};
    int error = errno;
    // A non-blocking connect reports EINPROGRESS and becomes writable when it is decided, for good
    // or bad; SO_ERROR then tells which, with 0 for connected. This can hold the caller for up to
    // kTcpConnectWaitMs.
    if (error == EINPROGRESS && ::poll(&pfd, 1, kTcpConnectWaitMs) == 1) {
      socklen_t size = sizeof error;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    } else if (error == EINPROGRESS) {
      error = ETIMEDOUT;
    }
    if (error != 0) {
      ::close(fd);
      m_nReturnCode = kNameNotFound;
      return;
    }
  }
  // The called name comes first, then our own. Head and names make 3 + 32 = 35 bytes, the size of
  // the listener's CWaitingCall frame.
  const std::string call = FrameHead('C', 2 * kNameLength) + remote + m_strLocalName;
  if (!SendAll(fd, call.data(), call.size(), kTcpConnectWaitMs)) {
    ::close(fd);
    m_nReturnCode = kSystemError;
    return;
  }
  m_hSocket = fd;
  m_strRemoteName = remote;
  // The session is not open yet: Receive and Send do nothing until PollConnect has seen the
  // answer.
  m_bCalling = true;
  m_nCallDeadline = SteadyNowMs() + kCallWaitMs;
}

// Returns 1 while the answer is still due and 0 once the matter is settled either way; IsConnected
// and the return code tell how it went.
int CKVRNetbiosPort::PollConnect() {
  if (!m_bCalling) return 0;
  uint8_t head[kFrameHead];
  // Peeking leaves a head that came in part in the socket, so the next call sees it again from its
  // first byte.
  const ssize_t n = ::recv(m_hSocket, head, sizeof head, MSG_PEEK);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    if (SteadyNowMs() < m_nCallDeadline) return 1;
    EndSession(kSessionRefused);
    return 0;
  }
  if (n < kFrameHead) {
    if (n > 0 && SteadyNowMs() < m_nCallDeadline) return 1;
    EndSession(n == 0 ? kSessionClosed : kSessionRefused);
    return 0;
  }
  ::recv(m_hSocket, head, sizeof head, 0);
  // Only an 'A' of length zero opens the session; an 'R' or any other frame counts as refused. No
  // more than the head was taken, so a message right behind the answer is left for Receive.
  if (head[0] == 'A' && head[1] == 0 && head[2] == 0) {
    m_bCalling = false;
    m_bOpen = true;
    m_nReturnCode = kOk;
    return 0;
  }
  EndSession(kSessionRefused);
  return 0;
}

int CKVRNetbiosPort::PrepareListen(int32_t, int32_t, int32_t count) {
  // A repeated call changes nothing, so the counter shared with accepted sessions is not replaced.
  if (m_nListenState != 0) return 1;
  m_nListenState = 1;
  // A count of 0 becomes 1 and 300 becomes 255, not a failure.
  m_nSessions = std::clamp<int32_t>(count, 1, 255);
  m_pLiveSessions = std::make_shared<int32_t>(0);
  return 1;
}

std::unique_ptr<CCommPort> CKVRNetbiosPort::Accept(const std::string& address, int32_t timeoutMs) {
  if (m_nListenState == 0) return nullptr;
  // Runs until binding succeeds once. A failure leaves the state at 1, so the next Accept tries
  // again; after success the address argument is no longer read.
  if (m_nListenState == 1) {
    int32_t adapter = 0;
    std::string name;
    if (!ParseAddress(address, adapter, name)) return nullptr;
    sockaddr_in local{};
    if (!ResolveAddress(NameAddress(name), local)) return nullptr;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // getsockname reads the bound address back, so m_nPortNumber holds the real port even when the
    // settings gave 0.
    socklen_t size = sizeof local;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 || ::listen(fd, 5) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
      ::close(fd);
      return nullptr;
    }
    m_nAdapter = adapter;
    m_hListen = fd;
    m_strListenName = name;
    m_nPortNumber = ntohs(local.sin_port);
    m_nListenState = 2;
  }
  const int64_t start = SteadyNowMs();
  for (;;) {
    // Both steps come before the time check, so a timeoutMs of 0 still gathers new connections and
    // can return a session.
    if (!TakeNewCalls()) return nullptr;
    if (std::unique_ptr<CCommPort> session = AnswerWaitingCalls()) return session;
    const int64_t left = timeoutMs - (SteadyNowMs() - start);
    if (left <= 0) return nullptr;
    // Wakes for a new caller or more of a call frame, one step at a time.
    std::vector<pollfd> fds{{m_hListen, POLLIN, 0}};
    // Waiting calls are polled too, so the rest of a frame wakes the loop. The 100 ms step also
    // brings it back to drop overdue calls when nothing arrives.
    for (const CWaitingCall& call : m_waitingCalls) fds.push_back({call.fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), static_cast<int>(std::min<int64_t>(left, 100)));
  }
}

bool CKVRNetbiosPort::TakeNewCalls() {
  for (;;) {
    const int fd = ::accept4(m_hListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // An empty queue is the normal way out and gives true; other errors make Accept return null.
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    // New calls go to the back, so the front one is the oldest; a seventeenth connection pushes it
    // out.
    if (m_waitingCalls.size() >= kMaxWaitingCalls) {
      ::close(m_waitingCalls.front().fd);
      m_waitingCalls.erase(m_waitingCalls.begin());
    }
    CWaitingCall call;
    call.fd = fd;
    call.deadline = SteadyNowMs() + kCallFrameWaitMs;
    m_waitingCalls.push_back(call);
  }
}

std::unique_ptr<CCommPort> CKVRNetbiosPort::AnswerWaitingCalls() {
  const int64_t now = SteadyNowMs();
  for (auto it = m_waitingCalls.begin(); it != m_waitingCalls.end();) {
    CWaitingCall& call = *it;
    bool drop = false;
    for (;;) {
      // Asks only for what the frame still lacks, so bytes sent after the call stay in the socket
      // for the new session. The count in `have` carries a partial frame over to the next Accept.
      const ssize_t n = ::recv(call.fd, call.frame + call.have, sizeof call.frame - call.have, 0);
      if (n > 0) {
        call.have += static_cast<size_t>(n);
        if (call.have == sizeof call.frame) break;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // Closed, or broken: nothing to answer.
      drop = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      break;
    }
    // The head is judged as soon as its three bytes are in, so a wrong frame is dropped without
    // waiting for the names.
    if (!drop && call.have >= static_cast<size_t>(kFrameHead)) {
      const int32_t length = static_cast<uint8_t>(call.frame[1]) | static_cast<uint8_t>(call.frame[2]) << 8;
      // Only a call may open a session; anything else is dropped unanswered.
      drop = call.frame[0] != 'C' || length != 2 * kNameLength;
    }
    if (!drop && call.have == sizeof call.frame) {
      const int fd = call.fd;
      const char* names = call.frame + kFrameHead;
      // Both sides are padded to 16 characters, so the blanks are compared as well, and case
      // matters.
      const bool ours = std::string(names, kNameLength) == m_strListenName;
      if (ours && *m_pLiveSessions < m_nSessions) {
        std::unique_ptr<CCommPort> session = AcceptSession(fd, names + kNameLength);
        // The session now owns the descriptor, so the entry goes without a close. This must follow
        // AcceptSession, because `names` points into the entry.
        m_waitingCalls.erase(it);
        return session;
      }
      // One answer serves both a name not listened on and a full session count; the close follows
      // below.
      SendShortFrame(fd, 'R');
      drop = true;
    }
    if (drop || now >= call.deadline) {
      ::close(call.fd);
      it = m_waitingCalls.erase(it);
      continue;
    }
    ++it;
  }
  return nullptr;
}

std::unique_ptr<CCommPort> CKVRNetbiosPort::AcceptSession(int fd, const char* callingName) {
  SendShortFrame(fd, 'A');
  auto session = std::make_unique<CKVRNetbiosPort>(kSessionRingSize, 0);
  session->m_hSocket = fd;
  session->m_bOpen = true;
  session->m_nAdapter = m_nAdapter;
  // The session answers under the name that was called, not under the computer's own name set by
  // the constructor.
  session->m_strLocalName = m_strListenName;
  session->m_strRemoteName = std::string(callingName, kNameLength);
  session->m_nPortNumber = m_nPortNumber;
  // The session holds the listener's counter before adding itself, and its EndSession takes that
  // one off again.
  session->m_pSessionOf = m_pLiveSessions;
  ++*m_pLiveSessions;
  return session;
}

void CKVRNetbiosPort::Receive() {
  if (!m_bOpen) return;
  // Limits one call to 8192 message bytes, so a peer that sends without pause cannot keep the pump
  // here.
  int32_t budget = kMaxMessage;
  uint8_t buffer[kMaxMessage];
  while (budget > 0 && m_bOpen) {
    const int32_t space = ReceiveRing().GetFree();
    // A full ring stops message bytes only. A head is still read, so a hang-up right after the
    // last message is noticed.
    if (m_nInLeft > 0 && space <= 0) return;
    // With 5000 bytes left of a message and room for 3000, it asks for 3000; the other 2000 wait
    // in m_nInLeft for a later call. Between messages it asks only for the missing head bytes.
    const size_t ask = m_nInLeft > 0 ? static_cast<size_t>(std::min({m_nInLeft, space, budget}))
                                     : static_cast<size_t>(kFrameHead - m_nInHead);
    uint8_t* into = m_nInLeft > 0 ? buffer : m_inHead + m_nInHead;
    const ssize_t n = ::recv(m_hSocket, into, ask, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n == 0) {
      EndSession(kSessionClosed);
      return;
    }
    if (n < 0) {
      EndSession(kSessionBroken);
      return;
    }
    if (m_nInLeft > 0) {
      ReceiveRing().Write(buffer, static_cast<int32_t>(n));
      Trace(buffer, static_cast<int32_t>(n), 1);
      m_nInLeft -= static_cast<int32_t>(n);
      budget -= static_cast<int32_t>(n);
      continue;
    }
    m_nInHead += static_cast<int>(n);
    // A head may come in pieces; m_nInHead remembers how many bytes are in, even across calls.
    if (m_nInHead < kFrameHead) continue;
    m_nInHead = 0;
    const int32_t length = m_inHead[1] | m_inHead[2] << 8;
    if (m_inHead[0] == 'H' && length == 0) {
      EndSession(kSessionClosed);
      return;
    }
    // Only messages of 1 to 8192 bytes belong in a session.
    if (m_inHead[0] != 'M' || length < 1 || length > kMaxMessage) {
      EndSession(kSessionBroken);
      return;
    }
    m_nInLeft = length;
  }
}

void CKVRNetbiosPort::Send() {
  if (!m_bOpen) return;
  // A new frame is built only when the last one is fully out, since starting another in mid-frame
  // would break the peer's framing. With 10000 bytes held, this call frames 8192 and a later one
  // the other 1808.
  if (m_outFrame.empty()) {
    const int32_t held = std::min(SendRing().GetCount(), kMaxMessage);
    if (held <= 0) return;
    uint8_t data[kMaxMessage];
    // The bytes stay in the ring while the frame is in flight, so GetCount still includes them and
    // a broken session does not remove them.
    const int32_t n = SendRing().Peek(data, held);
    m_outFrame = FrameHead('M', static_cast<size_t>(n));
    m_outFrame.append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
    m_nOutSent = 0;
  }
  while (m_nOutSent < m_outFrame.size()) {
    const ssize_t n = ::send(m_hSocket, m_outFrame.data() + m_nOutSent, m_outFrame.size() - m_nOutSent, MSG_NOSIGNAL);
    if (n > 0) {
      m_nOutSent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Still in flight: the next pump goes on with it.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    EndSession(errno == EPIPE || errno == ECONNRESET ? kSessionClosed : kSessionBroken);
    return;
  }
  // The whole message left: its bytes leave the send ring.
  const auto count = static_cast<int32_t>(m_outFrame.size() - kFrameHead);
  SendRing().Skip(count);
  Trace(m_outFrame.data() + kFrameHead, count, 0);
  m_outFrame.clear();
  m_nOutSent = 0;
}
