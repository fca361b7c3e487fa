#include "link/ports/sock_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace CV_TEST_NS {

// A plain POSIX listener on 127.0.0.1 with a kernel-chosen port.
class Listener {
 public:
  explicit Listener(int backlog = 5, bool listen = true) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "bind";
    if (listen && ::listen(fd, backlog) != 0) ADD_FAILURE() << "listen";
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~Listener() {
    if (peer >= 0) ::close(peer);
    if (fd >= 0) ::close(fd);
  }
  bool AcceptPeer(int timeoutMs = 2000) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    peer = ::accept(fd, nullptr, nullptr);
    return peer >= 0;
  }
  std::string ReadPeer(size_t want, int timeoutMs = 2000) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
      pollfd p{peer, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[65536];
      const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port); }

  int fd = -1;
  int peer = -1;
  int port = 0;
};

int FreePort() {
  Listener probe(5, false);
  return probe.port;  // released when the probe closes
}

// Pumps the port until `want` bytes are in its receive ring or time runs out.
std::string ReadPort(CCommPort& port, size_t want, int timeoutMs = 2000) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (got.size() < want && std::chrono::steady_clock::now() < end) {
    char buf[16384];
    const int32_t n = port.Read(buf, sizeof buf, 1);
    if (n > 0)
      got.append(buf, static_cast<size_t>(n));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return got;
}

// Connect, then poll as the controller's timer does until it settles.
void ConnectAndSettle(CKVRSockPort& port, const std::string& address) {
  port.Connect(address);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (port.PollConnect() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST(SockPort, ExchangesBytesWithALoopbackPeer) {
  Listener server;
  CKVRSockPort port(65536, 65536, 0);
  ConnectAndSettle(port, server.Address());
  ASSERT_EQ(port.IsConnected(), 1) << port.GetStatusText();
  EXPECT_EQ(port.GetPortNumber(), server.port);
  ASSERT_TRUE(server.AcceptPeer());

  // Larger than both rings and the 16384-byte chunks: order is kept.
  std::string payload;
  for (int i = 0; i < 200000; ++i) payload.push_back(static_cast<char>('A' + i % 26));
  size_t queued = 0;
  std::string atPeer;
  while (atPeer.size() < payload.size()) {
    queued += static_cast<size_t>(port.Write(payload.data() + queued, static_cast<int32_t>(payload.size() - queued)));
    port.Transmit();
    atPeer += server.ReadPeer(1, 50);
  }
  EXPECT_EQ(atPeer, payload);

  const std::string reply = "server says hello";
  ASSERT_EQ(::send(server.peer, reply.data(), reply.size(), 0), static_cast<ssize_t>(reply.size()));
  EXPECT_EQ(ReadPort(port, reply.size()), reply);
  // The status text shows the start of the last chunk received.
  EXPECT_STREQ(port.GetStatusText(), "server says hello");
}

TEST(SockPort, PeerCloseClearsConnectedWithoutTouchingStatus) {
  Listener server;
  CKVRSockPort port(16384, 0);
  ConnectAndSettle(port, server.Address());
  ASSERT_EQ(port.IsConnected(), 1);
  ASSERT_TRUE(server.AcceptPeer());
  ::send(server.peer, "bye", 3, 0);
  EXPECT_EQ(ReadPort(port, 3), "bye");
  ::close(server.peer);
  server.peer = -1;
  for (int i = 0; i < 200 && port.IsConnected(); ++i) {
    port.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(port.IsConnected(), 0);
  EXPECT_STREQ(port.GetStatusText(), "bye");
}

TEST(SockPort, SendingToAClosedPeerLosesTheLineButNotTheProgram) {
  Listener server;
  CKVRSockPort port(65536, 65536, 0);
  ConnectAndSettle(port, server.Address());
  ASSERT_EQ(port.IsConnected(), 1);
  ASSERT_TRUE(server.AcceptPeer());
  ::close(server.peer);
  server.peer = -1;
  const std::string chunk(4096, 'x');
  for (int i = 0; i < 400 && port.IsConnected(); ++i) {
    port.Write(chunk.data(), static_cast<int32_t>(chunk.size()));
    port.Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(port.IsConnected(), 0);
}

TEST(SockPort, RefusedConnectionIsNotConnected) {
  // Bound but not listening: the kernel refuses at once, and the socket
  // still turns writable.
  Listener closedPort(5, false);
  CKVRSockPort port(16384, 0);
  ConnectAndSettle(port, closedPort.Address());
  EXPECT_EQ(port.IsConnected(), 0);
  EXPECT_EQ(port.GetSocket(), -1);
  EXPECT_NE(std::string(port.GetStatusText()).find("Connect failed"), std::string::npos) << port.GetStatusText();
  EXPECT_EQ(port.GetPortNumber(), -1);
  // Not connected: writes queue, pumps move nothing and nothing breaks.
  EXPECT_EQ(port.Write("abc", 3), 3);
  port.Flush();
  char buf[4];
  EXPECT_EQ(port.Read(buf, 4, 1), 0);
  EXPECT_EQ(port.GetPendingOutput(), 3);
}

TEST(SockPort, UnansweredConnectTimesOutWithoutBlockingTheCaller) {
  // A listener whose backlog is full and never accepts drops further SYNs.
  Listener server(0);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(server.port));
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  CKVRSockPort port(16384, 0);
  // A short wait: the connection is never answered, so however fast or slow
  // the machine, the wait runs out; it is not cut short either.
  port.SetConnectWait(200);
  const auto start = std::chrono::steady_clock::now();
  port.Connect(server.Address());
  // Connect returns at once; the handshake is finished by polling.
  const bool pending = port.PollConnect() == 1;
  while (port.PollConnect()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto waited = std::chrono::steady_clock::now() - start;
  for (int fd : fillers) ::close(fd);
  if (port.IsConnected()) GTEST_SKIP() << "this kernel completes connects beyond the backlog";
  EXPECT_TRUE(pending);
  EXPECT_TRUE(port.IsConnecting() == false);
  EXPECT_STREQ(port.GetStatusText(), "Connect timeout");
  EXPECT_EQ(port.GetSocket(), -1);
  EXPECT_GE(waited, std::chrono::milliseconds(200));
}

TEST(SockPort, AddressForms) {
  Listener server(16);
  EXPECT_EQ(CKVRSockPort(16384, 0).GetDefaultServerPort(), 4200);  // the setting's default
  struct Case {
    std::string address;
    bool connects;
  } cases[] = {
      {"127.0.0.1", true},                                  // no ':' -> the creator's default port
      {"localhost:" + std::to_string(server.port), true},   // resolved by name
      {"127.0.0.1:" + std::to_string(server.port), true},   // numeric, no look-up
      {"1.2.3.4.5:" + std::to_string(server.port), false},  // numeric but not an address
      {"127.0.0.1:0", false},                               // no usable port
      {"127.0.0.1:70000", false},                           // would wrap to another port
  };
  for (const Case& c : cases) {
    CKVRSockPort port(16384, 0);
    port.SetDefaultServerPort(0x10000 + server.port);  // only the low 16 bits count
    ConnectAndSettle(port, c.address);
    EXPECT_EQ(port.IsConnected(), c.connects ? 1 : 0) << c.address << ": " << port.GetStatusText();
    if (c.connects) {
      EXPECT_EQ(port.GetPortNumber(), server.port) << c.address;
    } else {
      EXPECT_STREQ(port.GetStatusText(), "Can not parse Server address.") << c.address;
      EXPECT_EQ(port.GetSocket(), -1) << c.address;
    }
  }
}

TEST(SockPort, NameLookUpRunsOnAWorkerAndAPortMayGoFirst) {
  Listener server(16);
  CKVRSockPort port(16384, 0);
  port.Connect("localhost:" + std::to_string(server.port));
  // The look-up is under way (or already answered): either way nothing
  // has waited for it, and the connect completes through polling alone.
  EXPECT_EQ(port.IsConnected(), 0);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (port.PollConnect() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(port.IsConnected(), 1) << port.GetStatusText();

  // Ports closed or deleted while their look-up runs: the workers finish
  // into slots nobody reads (the sanitizer build checks nothing is touched).
  for (int i = 0; i < 8; ++i) {
    auto gone = std::make_unique<CKVRSockPort>(16384, 0);
    gone->Connect("localhost:" + std::to_string(server.port));
    if (i % 2) gone->Close();
    gone.reset();
  }
  CKVRSockPort reused(16384, 0);
  reused.Connect("localhost:" + std::to_string(server.port));
  reused.Close();
  EXPECT_EQ(reused.PollConnect(), 0);
  EXPECT_EQ(reused.IsConnected(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

TEST(SockPort, AnUnknownHostFailsInTheStatusText) {
  CKVRSockPort port(16384, 0);
  // ".invalid" never resolves.
  ConnectAndSettle(port, "no-such-host.invalid:4200");
  EXPECT_EQ(port.IsConnected(), 0);
  EXPECT_STREQ(port.GetStatusText(), "Can not parse Server address.");
  EXPECT_EQ(port.GetSocket(), -1);
}

TEST(SockPort, AcceptListensThenHandsOutConnectedPorts) {
  const int free = FreePort();
  CKVRSockPort listener(16384, 0);
  EXPECT_EQ(listener.Accept(std::to_string(free), 0), nullptr);
  ASSERT_EQ(listener.GetPortNumber(), free);
  // Listening, nobody waiting: a zero time-out returns at once.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(listener.Accept("", 0), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

  CKVRSockPort client(16384, 0);
  ConnectAndSettle(client, "127.0.0.1:" + std::to_string(free));
  ASSERT_EQ(client.IsConnected(), 1);
  std::unique_ptr<CCommPort> accepted = listener.Accept("", 1000);
  ASSERT_NE(accepted, nullptr);
  EXPECT_EQ(accepted->IsConnected(), 1);
  EXPECT_EQ(accepted->GetPortNumber(), free);
  EXPECT_EQ(accepted->GetReceiveRing().GetCapacity(), 16384);
  client.Write("ping", 4);
  client.Flush();
  EXPECT_EQ(ReadPort(*accepted, 4), "ping");
  accepted->Write("pong", 4);
  accepted->Flush();
  EXPECT_EQ(ReadPort(client, 4), "pong");

  // A time-out with nobody knocking waits about that long.
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(listener.Accept("", 250), nullptr);
  const auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(waited, std::chrono::milliseconds(240));
  EXPECT_LT(waited, std::chrono::milliseconds(1000));
}

TEST(SockPort, AcceptPortTextForms) {
  const int free = FreePort();
  CKVRSockPort listener(16384, 0);
  // The number before ':' is not positive: the one after it counts.
  listener.Accept("x:" + std::to_string(free), 0);
  EXPECT_EQ(listener.GetPortNumber(), free);
}

TEST(SockPort, PortHeldByAnotherProgramIsNotTaken) {
  Listener holder;
  CKVRSockPort listener(16384, 0);
  EXPECT_EQ(listener.Accept(std::to_string(holder.port), 0), nullptr);
  EXPECT_EQ(listener.GetPortNumber(), -1);
  EXPECT_EQ(listener.GetSocket(), -1);
}

TEST(SockPort, BufferSizes) {
  Listener server;
  CKVRSockPort port(16384, 0);
  ConnectAndSettle(port, server.Address());
  ASSERT_EQ(port.IsConnected(), 1);
  port.SetBufferSizes(0x20000, 0x20000);
  EXPECT_STREQ(port.GetStatusText(), "");
  int size = 0;
  socklen_t len = sizeof size;
  ::getsockopt(port.GetSocket(), SOL_SOCKET, SO_RCVBUF, &size, &len);
  EXPECT_GE(size, 0x20000);
  // Sizes the socket already has: nothing to set, nothing reported.
  port.SetBufferSizes(0x20000, 0x20000);
  EXPECT_STREQ(port.GetStatusText(), "");
  // Without a socket both reads fail: the send warning is the one left.
  CKVRSockPort none(16384, 0);
  none.SetBufferSizes(1000, 2000);
  EXPECT_NE(std::string(none.GetStatusText()).find("Warning: Reset TCP send buffer 1000, getsockopt() error="),
            std::string::npos)
      << none.GetStatusText();
}

}  // namespace CV_TEST_NS
