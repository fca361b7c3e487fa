/*
 * Moves bytes between a non-blocking TCP socket and the base class's two rings, as a client or as
 * a listener. A connect runs in phases: Connect starts it, a worker looks up a host name if there
 * is one, StartConnect issues the TCP connect, and PollConnect, which Receive and Send call while
 * a phase is pending, settles it. As a listener, the first Accept binds a loopback socket and
 * later calls hand out connected ports. m_hSocket, m_nPhase and m_bConnected carry the state
 * between calls; CloseSocket resets all three, so a new connect or listen begins with it.
 */
#include "link/ports/sock_port.h"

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
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/steady_clock.h"
#include "platform/strings.h"

namespace {

constexpr int32_t kChunk = 16384;
constexpr int32_t kReadPumpThreshold = 8192;
// Longest single wait in Accept before it tries accept4 again.
constexpr int kAcceptStepMs = 100;
constexpr int kListenBacklog = 5;

// The interface-language text, or the English one while the string table
// does not hold the id.
std::string PortText(int id) {
  if (HasResString(id)) return LoadResString(id);
  switch (id) {
    case CKVRSockPort::kIdsCannotCreateSocket: return "Can not create Socket.";
    case CKVRSockPort::kIdsCannotParseAddress: return "Can not parse Server address.";
    case CKVRSockPort::kIdsConnectTimeout: return "Connect timeout";
    default: return std::string();
  }
}

// The decimal value at the start of a text (blanks, sign, digits), 0 when
// there is none. Locale-independent and saturating.
long DecimalValue(const std::string& text, size_t from = 0) {
  size_t i = from;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Digits past the tenth significant one are stepped over but not added: with a 64-bit long,
    // eleven nines give 9999999999, which the callers' check against 65535 refuses.
    if (value < 1000000000L) value = value * 10 + (text[i] - '0');
    ++i;
  }
  return negative ? -value : value;
}

bool IsNumericHost(const std::string& host) {
  return std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// A deadline `waitMs` from now, rounded up to the next whole millisecond:
// compared against the rounded-down SteadyNowMs(), a rounded-down start would let
// the wait end up to a millisecond early.
int64_t DeadlineMs(int64_t waitMs) {
  using namespace std::chrono;
  return ceil<milliseconds>(steady_clock::now().time_since_epoch()).count() + waitMs;
}

// Other errors leave the port connected: Receive only sets a status text, and the next pump tries
// again.
bool IsLostConnectionOnReceive(int err) {
  return err == ENETDOWN || err == ECONNABORTED || err == ECONNRESET || err == ENOTCONN || err == ESHUTDOWN;
}

bool IsLostConnectionOnSend(int err) {
  // EPIPE is how this platform reports writing to a connection the peer shut.
  return err == ENETDOWN || err == ENETRESET || err == ECONNABORTED || err == ECONNRESET || err == ENOTCONN ||
         err == ESHUTDOWN || err == EPIPE;
}

bool SetNonBlocking(int fd) {
  // Reads the present flags first so that adding O_NONBLOCK does not clear the others.
  const int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

CKVRSockPort::CKVRSockPort(int32_t sendRingSize, int32_t receiveRingSize, int32_t option)
    : CCommPort(sendRingSize, receiveRingSize, option) {}

CKVRSockPort::CKVRSockPort(int32_t ringSize, int32_t option) : CCommPort(ringSize, option) {}

CKVRSockPort::~CKVRSockPort() { CloseSocket(); }

int CKVRSockPort::Open(const std::string& /*parameters*/) { return 1; }

// Works in any state; the handle becomes -1 so that a second call cannot close a descriptor number
// the system has since reused. m_nPortNumber is left alone: after Close on a listener, the next
// Accept fails on the -1 handle and resets the number, and the one after that listens again.
void CKVRSockPort::CloseSocket() {
  if (m_hSocket >= 0) ::close(m_hSocket);
  m_hSocket = -1;
  m_bConnected = 0;
  // A look-up still running writes into its own slot, which nobody reads.
  m_pResolve.reset();
  m_nPhase = kPhaseIdle;
}

int CKVRSockPort::Close() {
  CloseSocket();
  return 1;
}

int32_t CKVRSockPort::Read(void* buffer, int32_t length, int remove) {
  // With 7000 bytes free and 9000 held, a read of 100 is served from the ring without a system
  // call, while a read of 10000 pumps first.
  if (ReceiveRing().GetFree() > kReadPumpThreshold || ReceiveRing().GetCount() < length) Receive();
  return ReadFromRing(buffer, length, remove);
}

// The lock covers the three results together, so whoever sees done also sees the ok and address
// that belong to it. Port and worker each hold a reference; the last to let go frees the slot.
struct CKVRSockPort::ResolveSlot {
  std::mutex lock;
  bool done = false;
  bool ok = false;
  uint32_t address = 0;  // network byte order
};

void CKVRSockPort::FailConnect(const std::string& text) {
  // Passed through "%s" so that a percent sign in a string table text is not taken as a format.
  SetStatusText("%s", text.c_str());
  CloseSocket();
}

void CKVRSockPort::Connect(const std::string& address) {
  ClearStatusText();
  // A second connect on an open port would leak the old socket.
  CloseSocket();
  // "feed:4300" gives host "feed" and port 4300. Without a colon, find returns npos, substr takes
  // the whole text and the default port applies. "feed:" gives port 0 and is refused below; it
  // does not fall back to the default.
  const size_t colon = address.find(':');
  const std::string host = address.substr(0, colon);
  const long port = colon == std::string::npos ? GetDefaultServerPort() : DecimalValue(address, colon + 1);

  m_hSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (m_hSocket < 0) {
    SetStatusText("%s  Err=%u", PortText(kIdsCannotCreateSocket).c_str(), static_cast<unsigned>(errno));
    m_hSocket = -1;
    return;
  }
  int on = 1;
  // A failed option is only reported and the connect goes on. Keep-alive lets the kernel notice a
  // peer that vanished silently; TCP_NODELAY sends small writes at once instead of gathering them.
  if (::setsockopt(m_hSocket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0)
    SetStatusText("setsockopt(SO_KEEPALIVE) err=%d", errno);
  if (::setsockopt(m_hSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
    SetStatusText("setsockopt(TCP_NODELAY) err=%d", errno);
  // Must come before StartConnect, or ::connect would hold the caller for the whole handshake.
  SetNonBlocking(m_hSocket);

  // A port outside 1..65535 would be cut to another port: refuse it instead.
  if (host.empty() || port <= 0 || port > 65535) {
    FailConnect(PortText(kIdsCannotParseAddress));
    return;
  }
  // Kept in a member because, for a host name, the TCP connect starts in a later PollConnect call.
  m_nConnectPort = port;
  if (IsNumericHost(host)) {
    in_addr addr{};
    if (::inet_aton(host.c_str(), &addr) == 0) {
      FailConnect(PortText(kIdsCannotParseAddress));
      return;
    }
    StartConnect(addr.s_addr);
    return;
  }
  // A name: looked up on a worker so a slow resolver never holds the
  // caller; the answer is taken up by PollConnect.
  auto slot = std::make_shared<ResolveSlot>();
  // The thread constructor throws when the system can't start another thread; that ends the
  // connect like a bad address.
  try {
    std::thread([slot, host] {
      addrinfo hints{};
      hints.ai_family = AF_INET;
      hints.ai_socktype = SOCK_STREAM;
      addrinfo* result = nullptr;
      const bool ok = ::getaddrinfo(host.c_str(), nullptr, &hints, &result) == 0 && result != nullptr;
      // The cast holds because the hints ask for AF_INET only. Just the first address of the list
      // is tried.
      uint32_t address = ok ? reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr : 0;
      if (result != nullptr) ::freeaddrinfo(result);
      // Locked only after the look-up has ended, so PollConnect never waits on this lock for the
      // resolver.
      std::lock_guard<std::mutex> guard(slot->lock);
      slot->ok = ok;
      slot->address = address;
      slot->done = true;
    }).detach();
  } catch (const std::system_error&) {
    FailConnect(PortText(kIdsCannotParseAddress));
    return;
  }
  // Slot and phase are set together, after the thread has started: PollConnect dereferences
  // m_pResolve whenever the phase is resolving.
  m_pResolve = std::move(slot);
  m_nPhase = kPhaseResolving;
  m_nDeadline = DeadlineMs(kResolveWaitMs);
}

void CKVRSockPort::StartConnect(uint32_t addressNetOrder) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = addressNetOrder;
  // The cast loses nothing, as Connect lets only ports 1 to 65535 through.
  addr.sin_port = htons(static_cast<uint16_t>(m_nConnectPort));
  int rc = ::connect(m_hSocket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  if (rc == 0) {
    m_nPhase = kPhaseIdle;
    m_nPortNumber = static_cast<int32_t>(m_nConnectPort);
    m_bConnected = 1;
    return;
  }
  // EINPROGRESS is the normal answer of a non-blocking connect. After EINTR the handshake also
  // goes on in the background, so both are waited for in PollConnect.
  if (errno != EINPROGRESS && errno != EINTR) {
    SetStatusText("Connect failed  Err=%d", errno);
    CloseSocket();
    return;
  }
  m_nPhase = kPhaseConnecting;
  // The handshake gets a full period of its own after the look-up: with the default bounds a named
  // host can take 10000 + 3000 ms.
  m_nDeadline = DeadlineMs(m_nConnectWaitMs);
}

// Returns 1 while the connect is pending and 0 once it is settled, whether it succeeded, failed or
// was never started; IsConnected tells which.
int CKVRSockPort::PollConnect() {
  if (m_nPhase == kPhaseResolving) {
    bool done = false, ok = false;
    uint32_t address = 0;
    {
      std::lock_guard<std::mutex> guard(m_pResolve->lock);
      done = m_pResolve->done;
      ok = m_pResolve->ok;
      address = m_pResolve->address;
    }
    if (!done) {
      if (SteadyNowMs() < m_nDeadline) return 1;
      FailConnect(PortText(kIdsCannotParseAddress));
      return 0;
    }
    m_pResolve.reset();
    if (!ok) {
      FailConnect(PortText(kIdsCannotParseAddress));
      return 0;
    }
    StartConnect(address);
    // StartConnect may have connected or failed at once; both leave the phase idle. Otherwise the
    // socket is polled in this same call.
    if (m_nPhase != kPhaseConnecting) return 0;
  }
  if (m_nPhase != kPhaseConnecting) return 0;
  pollfd pfd{m_hSocket, POLLOUT, 0};
  int ready = ::poll(&pfd, 1, 0);
  // An interrupted poll counts as not ready yet, so only the deadline can end the wait.
  if (ready < 0 && errno == EINTR) ready = 0;
  if (ready == 0) {
    // Tested only when the socket is not ready: a handshake that completed before a late poll
    // still counts.
    if (SteadyNowMs() < m_nDeadline) return 1;
    FailConnect(PortText(kIdsConnectTimeout));
    return 0;
  }
  // Writable also means "failed": a refused or unreachable connection must
  // not count as connected.
  int soError = 0;
  socklen_t len = sizeof soError;
  // SO_ERROR holds the outcome of the handshake, 0 for success. When poll itself failed,
  // getsockopt is skipped and errno is still poll's.
  if (ready < 0 || ::getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
  if (soError != 0) {
    SetStatusText("Connect failed  Err=%d", soError);
    CloseSocket();
    return 0;
  }
  m_nPhase = kPhaseIdle;
  m_nPortNumber = static_cast<int32_t>(m_nConnectPort);
  m_bConnected = 1;
  return 0;
}

void CKVRSockPort::Receive() {
  if (m_nPhase != kPhaseIdle) PollConnect();
  uint8_t chunk[kChunk];
  while (m_bConnected && m_hSocket >= 0) {
    const int32_t space = ReceiveRing().GetFree();
    // With the ring full, the rest stays in the kernel buffer, and TCP flow control slows the peer
    // down until the reader catches up.
    if (space <= 0) return;
    const int32_t ask = std::min(space, kChunk);
    const ssize_t n = ::recv(m_hSocket, chunk, static_cast<size_t>(ask), MSG_DONTWAIT);
    if (n > 0) {
      ReceiveRing().Write(chunk, static_cast<int32_t>(n));
      Trace(chunk, static_cast<int32_t>(n), 1);
      // The status text shows the start of the last chunk received.
      SetStatusBytes(chunk, static_cast<int32_t>(n));
      // A short read means the kernel buffer was emptied; returning saves a recv that would most
      // likely report EAGAIN.
      if (n < ask) return;
      continue;
    }
    // The peer closed its side in order. Bytes already in the ring stay there for Read.
    if (n == 0) {
      m_bConnected = 0;
      return;
    }
    const int err = errno;
    if (err == EINTR) continue;
    if (err == EAGAIN || err == EWOULDBLOCK) return;
    if (IsLostConnectionOnReceive(err)) {
      m_bConnected = 0;
      return;
    }
    SetStatusText("LoadData -- recv() = %d", err);
    return;
  }
}

void CKVRSockPort::Send() {
  if (m_nPhase != kPhaseIdle) PollConnect();
  uint8_t chunk[kChunk];
  while (m_bConnected && m_hSocket >= 0) {
    const int32_t held = SendRing().GetCount();
    if (held <= 0) return;
    // Peek leaves the bytes in the ring, and only what the kernel took is skipped: of 10000 held,
    // a send that takes 6000 leaves 4000 at the front for the next pump, in order.
    const int32_t ask = SendRing().Peek(chunk, std::min(held, kChunk));
    // MSG_NOSIGNAL: a peer that went away must not kill the program.
    const ssize_t n = ::send(m_hSocket, chunk, static_cast<size_t>(ask), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      SendRing().Skip(static_cast<int32_t>(n));
      Trace(chunk, static_cast<int32_t>(n), 0);
      if (n < ask) return;
      continue;
    }
    // errno is not set when send returns 0, so that case is treated as a full kernel buffer.
    const int err = n == 0 ? EAGAIN : errno;
    if (err == EINTR) continue;
    if (err == EAGAIN || err == EWOULDBLOCK) return;
    if (IsLostConnectionOnSend(err)) {
      m_bConnected = 0;
      return;
    }
    SetStatusText("SendData -- send() = %d", err);
    return;
  }
}

std::unique_ptr<CCommPort> CKVRSockPort::Accept(const std::string& address, int32_t timeoutMs) {
  // A negative port number means not listening yet. This branch returns null on success as well as
  // on failure; a failure leaves the number negative, so the next call tries again.
  if (m_nPortNumber < 0) {
    long port = DecimalValue(address);
    if (port <= 0) {
      const size_t colon = address.find(':');
      port = colon == std::string::npos ? 0 : DecimalValue(address, colon + 1);
    }
    if (port <= 0) port = GetDefaultServerPort();
    CloseSocket();
    if (port > 65535) return nullptr;
    m_hSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_hSocket < 0) {
      m_hSocket = -1;
      m_nPortNumber = -1;
      return nullptr;
    }
    // Lets a restarted listener take its port while old connections linger
    // in TIME_WAIT; a port another program listens on still fails to bind.
    int on = 1;
    ::setsockopt(m_hSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Listeners serve programs on this computer only: other hosts must not
    // reach the subscriber's link through them.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(m_hSocket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_hSocket, kListenBacklog) != 0) {
      CloseSocket();
      m_nPortNumber = -1;
      return nullptr;
    }
    m_pPendingAccept.reset();
    SetNonBlocking(m_hSocket);
    // Set last, once listen has worked, since it sends later calls to the accept branch.
    m_nPortNumber = static_cast<int32_t>(port);
    return nullptr;
  }

  // Kept across calls, so repeated polls without a client reuse one spare port instead of building
  // one each time.
  if (!m_pPendingAccept) m_pPendingAccept = std::make_unique<CKVRSockPort>(16384, 0);
  const int64_t start = SteadyNowMs();
  for (;;) {
    // The flags are given here because on Linux an accepted socket does not inherit O_NONBLOCK
    // from the listener.
    const int fd = ::accept4(m_hSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      // The move empties m_pPendingAccept, so the next call makes a new spare; the caller owns
      // this one.
      std::unique_ptr<CKVRSockPort> port = std::move(m_pPendingAccept);
      port->m_hSocket = fd;
      port->m_nPortNumber = m_nPortNumber;
      port->m_bConnected = 1;
      return port;
    }
    const int err = errno;
    // ECONNABORTED is a client that left before it was accepted; the next one in the queue is
    // tried.
    if (err == EINTR || err == ECONNABORTED) continue;
    if (err != EAGAIN && err != EWOULDBLOCK) {
      // Other errors end the listening; with the number back at -1, the next call binds afresh.
      CloseSocket();
      m_pPendingAccept.reset();
      m_nPortNumber = -1;
      return nullptr;
    }
    if (timeoutMs <= 0) return nullptr;
    // Counted from the fixed start, so wake-ups do not lengthen the wait: 250 ms becomes polls of
    // at most 100, 100 and 50 ms.
    const int64_t left = start + timeoutMs - SteadyNowMs();
    if (left <= 0) return nullptr;
    // Wakes as soon as a client knocks, at most one step at a time.
    pollfd pfd{m_hSocket, POLLIN, 0};
    ::poll(&pfd, 1, static_cast<int>(std::min<int64_t>(left, kAcceptStepMs)));
  }
}

bool CKVRSockPort::BufferSizeMatches(int current, int32_t size) {
  // Linux doubles what is set to leave room for its own bookkeeping.
  return current == size || (size <= (1 << 30) && current == 2 * size);
}

// Needs an open socket. The two directions are handled separately, and a failure in one only
// leaves a warning text.
void CKVRSockPort::SetBufferSizes(int32_t sendSize, int32_t receiveSize) {
  int current = 0;
  socklen_t len = sizeof current;
  if (::getsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUF, &current, &len) != 0) {
    SetStatusText("Warning: Reset TCP recv buffer %d, getsockopt() error=%d", receiveSize, errno);
  } else if (!BufferSizeMatches(current, receiveSize)) {
    if (::setsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUF, &receiveSize, sizeof receiveSize) != 0)
      SetStatusText("Warning: Reset TCP recv buffer %d, setsockopt() error=%d", receiveSize, errno);
  }
  // getsockopt overwrites len with the size it returned, so it is set again before the second
  // query.
  len = sizeof current;
  if (::getsockopt(m_hSocket, SOL_SOCKET, SO_SNDBUF, &current, &len) != 0) {
    SetStatusText("Warning: Reset TCP send buffer %d, getsockopt() error=%d", sendSize, errno);
  } else if (!BufferSizeMatches(current, sendSize)) {
    if (::setsockopt(m_hSocket, SOL_SOCKET, SO_SNDBUF, &sendSize, sizeof sendSize) != 0)
      SetStatusText("Warning: Reset TCP send buffer %d, setsockopt() error=%d", sendSize, errno);
  }
}
