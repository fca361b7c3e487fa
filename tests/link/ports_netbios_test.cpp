// The NetBIOS-style session port over TCP on the loopback: names, calls,
// session messages, hang-ups and broken peers (frames written by hand).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "link/connect/port_factory.h"
#include "link/ports/netbios_port.h"
#include "platform/registry.h"
#include "port_pump.h"

namespace CV_TEST_NS {

using namespace netbios;

// Sessions are found by name: the "NetBIOS" section of the registry maps a name to host and port
// text, for the listener as for its callers. TearDown removes both names the tests set, so that
// neither leaks into the next test.
class PortsNetbiosTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"KVRSERVER", "OTHER"}) GetRegistry().DeleteValue("NetBIOS", name);
  }
  // A listener on an ephemeral loopback port; the name then maps to it.
  void Listen(CKVRNetbiosPort& listener, int32_t sessions) {
    // Port 0 lets the system choose a free one. Accept opens the listener, after which
    // GetPortNumber knows the real port, and the name is rewritten so that clients find it.
    GetRegistry().SetString("NetBIOS", "KVRSERVER", "127.0.0.1:0");
    ASSERT_EQ(listener.PrepareListen(0, 0, sessions), 1);
    EXPECT_EQ(listener.Accept("0:KVRSERVER", 0), nullptr);
    ASSERT_EQ(listener.GetListenState(), 2);
    ASSERT_GT(listener.GetPortNumber(), 0);
    m_address = "127.0.0.1:" + std::to_string(listener.GetPortNumber());
    GetRegistry().SetString("NetBIOS", "KVRSERVER", m_address);
  }
  // Calls and lets the listener answer.
  std::unique_ptr<CCommPort> Call(CKVRNetbiosPort& client, CKVRNetbiosPort& listener,
                                  const std::string& address = "0:KVRSERVER", int32_t waitMs = 1000) {
    // Connect only starts the call, and one thread plays both sides, so Accept must answer before
    // the polling, which sleeps at most 500 x 2 ms. The result is null when the call was not
    // taken.
    client.Connect(address);
    std::unique_ptr<CCommPort> session = listener.Accept(address, waitMs);
    for (int i = 0; i < 500 && client.PollConnect(); ++i) ::usleep(2000);
    return session;
  }
  static std::string Pump(CCommPort& from, CCommPort& to, size_t want) {
    return porttest::Pump(from, to, want, 500, 16384);
  }
  int RawConnect(int32_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Checked with EXPECT because ASSERT does not compile in a function that returns a value. The
    // caller closes the descriptor.
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
  }
  static void Put(int fd, const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a session already hung up into an error instead of a SIGPIPE.
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), (ssize_t)bytes.size());
  }

  std::string m_address;
};

TEST_F(PortsNetbiosTest, NamesAndAddresses) {
  // A local name is the given one plus ".CLIENT", cut or filled with blanks to 16 characters: 15
  // letters leave room for just the dot. An empty name becomes KVRNB first.
  EXPECT_EQ(LocalName("ABCDEFGHIJKLMNO"), "ABCDEFGHIJKLMNO.");
  EXPECT_EQ(LocalName("pc1"), "pc1.CLIENT      ");
  EXPECT_EQ(LocalName(""), "KVRNB.CLIENT    ");
  const struct {
    const char* text;
    bool ok;
    int32_t adapter;
    const char* name;
  } cases[] = {
      {"0:KVRSERVER", true, 0, "KVRSERVER       "},
      {"3:AVERYVERYLONGNAMEINDEED", true, 3, "AVERYVERYLONGNAM"},
      {"0:", false, 0, ""},
      {"KVRSERVER", false, 0, ""},
  };
  for (const auto& c : cases) {
    int32_t adapter = -1;
    std::string name;
    EXPECT_EQ(ParseAddress(c.text, adapter, name), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(adapter, c.adapter) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
  }
  CKVRNetbiosPort port(4096, 4096, 0);
  EXPECT_EQ(port.GetVersion(), "KVR Netbios v2.02");
  EXPECT_EQ(port.GetLocalName().size(), 16u);
  // An address that ends at the ':' calls nobody.
  port.Connect("0:");
  EXPECT_EQ(port.PollConnect(), 0);
  EXPECT_FALSE(port.IsConnected());
}

TEST_F(PortsNetbiosTest, CallExchangeAndHangUp) {
  CKVRNetbiosPort listener(16384, 0);
  Listen(listener, 2);
  auto made = CreatePortByType("netbios", 65536, 65536);
  ASSERT_NE(made, nullptr);
  auto& client = static_cast<CKVRNetbiosPort&>(*made);
  client.SetLocalName("DESK7.CLIENT");
  client.Open("");
  client.Connect("0:KVRSERVER");
  // The call is under way until the listener answers it.
  EXPECT_EQ(client.PollConnect(), 1);
  EXPECT_FALSE(client.IsConnected());
  std::unique_ptr<CCommPort> session = listener.Accept("0:KVRSERVER", 1000);
  ASSERT_NE(session, nullptr);
  for (int i = 0; i < 500 && client.PollConnect(); ++i) ::usleep(2000);
  ASSERT_TRUE(client.IsConnected());
  auto& server = static_cast<CKVRNetbiosPort&>(*session);
  EXPECT_EQ(server.GetRemoteName(), "DESK7.CLIENT    ");
  EXPECT_EQ(server.GetLocalName(), "KVRSERVER       ");

  std::string data;
  // 31 is odd, so the pattern runs through all 256 byte values, zero included, and a byte treated
  // specially on the way would show.
  for (int i = 0; i < 20000; ++i) data += static_cast<char>(i * 31 % 256);
  client.Write(data.data(), static_cast<int32_t>(data.size()));
  client.Transmit();
  // One message of at most 8192 bytes per pump.
  EXPECT_EQ(client.GetPendingOutput(), 20000 - 8192);
  // The first 8192 bytes are on their way; the other 11808 need two more messages, of 8192 and
  // 3616.
  EXPECT_TRUE(Pump(client, server, data.size()) == data);
  server.Write("reply", 5);
  EXPECT_EQ(Pump(server, client, 5), "reply");

  client.Close();
  EXPECT_FALSE(client.IsConnected());
  char byte = 0;
  // The hang-up is noticed while reading and first has to cross the TCP link, hence the repeated
  // reads.
  for (int i = 0; i < 100 && server.IsConnected(); ++i) {
    server.Read(&byte, 1, 1);
    ::usleep(1000);
  }
  EXPECT_FALSE(server.IsConnected());
  EXPECT_EQ(server.GetLastReturnCode(), kSessionClosed);
}

TEST_F(PortsNetbiosTest, CallsThatFindNobody) {
  CKVRNetbiosPort listener(16384, 0);
  Listen(listener, 1);
  // A name without an address in the settings.
  CKVRNetbiosPort lost(4096, 4096, 0);
  // Fails inside Connect, as no address is stored under the name, so there is nothing left to
  // poll.
  lost.Connect("0:NOWHERE");
  EXPECT_EQ(lost.PollConnect(), 0);
  EXPECT_FALSE(lost.IsConnected());
  EXPECT_EQ(lost.GetLastReturnCode(), kNameNotFound);

  // A name that reaches the listener but is not the one it listens on.
  GetRegistry().SetString("NetBIOS", "OTHER", m_address);
  CKVRNetbiosPort wrong(4096, 4096, 0);
  // The listener is asked for OTHER as well, but it keeps the name it opened with and refuses the
  // call.
  EXPECT_EQ(Call(wrong, listener, "0:OTHER", 200), nullptr);
  EXPECT_FALSE(wrong.IsConnected());
  EXPECT_EQ(wrong.GetLastReturnCode(), kSessionRefused);

  // One session allowed: the second caller is refused while the first lives.
  CKVRNetbiosPort first(4096, 4096, 0);
  std::unique_ptr<CCommPort> one = Call(first, listener);
  ASSERT_NE(one, nullptr);
  CKVRNetbiosPort second(4096, 4096, 0);
  EXPECT_EQ(Call(second, listener, "0:KVRSERVER", 200), nullptr);
  EXPECT_FALSE(second.IsConnected());
  one.reset();
  CKVRNetbiosPort third(4096, 4096, 0);
  // The session is a temporary that ends with this statement. third still counts as connected
  // afterwards, since it has not read and so has not seen the hang-up.
  EXPECT_NE(Call(third, listener), nullptr);
  EXPECT_TRUE(third.IsConnected());
}

TEST_F(PortsNetbiosTest, SessionFramesFromTheWire) {
  CKVRNetbiosPort listener(16384, 0);
  Listen(listener, 4);
  // A call is 'C', the length 32 with its low byte first, then the called and the calling name of
  // 16 characters each. The explicit length keeps the zero byte, at which a plain literal would
  // stop.
  const std::string call = std::string("C\x20\x00", 3) + "KVRSERVER       " + "RAWPEER         ";
  const struct {
    // M carries data and H hangs up. The bytes 01 20 are 0x2001 = 8193, one over the limit; a
    // message of length 0 and an unknown type break the session as well.
    std::string frames;
    std::string delivered;
    bool open;
    int code;
  } cases[] = {
      {std::string("M\x05\x00hello", 8) + std::string("M\x01\x00!", 4), "hello!", true, kOk},
      {std::string("M\x01\x20", 3) + std::string(8193, 'x'), "", false, kSessionBroken},  // 8193 bytes
      {std::string("M\x00\x00", 3), "", false, kSessionBroken},
      {std::string("Z\x01\x00q", 4), "", false, kSessionBroken},
      {std::string("M\x02\x00ok", 5) + std::string("H\x00\x00", 3), "ok", false, kSessionClosed},
  };
  for (const auto& c : cases) {
    const int raw = RawConnect(listener.GetPortNumber());
    Put(raw, call);
    std::unique_ptr<CCommPort> session = listener.Accept("0:KVRSERVER", 1000);
    ASSERT_NE(session, nullptr);
    char answer[3] = {};
    ASSERT_EQ(::recv(raw, answer, 3, MSG_WAITALL), 3);
    EXPECT_EQ(std::string(answer, 3), std::string("A\x00\x00", 3));
    Put(raw, c.frames);
    std::string got;
    for (int i = 0; i < 200; ++i) {
      char buffer[20000];
      const int32_t n = session->Read(buffer, sizeof buffer, 1);
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
      // An open session is done when all its bytes are in. A closing one asks for one byte more
      // than expected, so with "ok" received the loop reads on until the link is down.
      if (!session->IsConnected() || got.size() >= c.delivered.size() + (c.open ? 0 : 1)) break;
      ::usleep(1000);
    }
    EXPECT_EQ(got, c.delivered) << c.frames.substr(0, 3);
    EXPECT_EQ(session->IsConnected() != 0, c.open) << c.frames.substr(0, 3);
    EXPECT_EQ(static_cast<CKVRNetbiosPort&>(*session).GetLastReturnCode(), c.code) << c.frames.substr(0, 3);
    ::close(raw);
  }
}

// Peers that connect and say nothing, or send their call in pieces, never
// hold the listener's caller: each Accept looks at what has come and returns.
TEST_F(PortsNetbiosTest, SilentAndSlowCallersDoNotBlockTheListener) {
  using Clock = std::chrono::steady_clock;
  CKVRNetbiosPort listener(16384, 0);
  Listen(listener, 4);
  const int silent = RawConnect(listener.GetPortNumber());
  auto start = Clock::now();
  EXPECT_EQ(listener.Accept("0:KVRSERVER", 0), nullptr);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));

  // A caller behind another silent one is answered as soon as its call is in.
  const int quiet = RawConnect(listener.GetPortNumber());
  CKVRNetbiosPort client(4096, 4096, 0);
  client.Connect("0:KVRSERVER");
  start = Clock::now();
  std::unique_ptr<CCommPort> session = listener.Accept("0:KVRSERVER", 1500);
  // Well under the 1500 allowed, so Accept returned on the call and not at the end of its wait.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
  ASSERT_NE(session, nullptr);
  for (int i = 0; i < 500 && client.PollConnect(); ++i) ::usleep(2000);
  EXPECT_TRUE(client.IsConnected());

  // A call frame in three pieces, one per non-blocking step.
  const std::string call = std::string("C\x20\x00", 3) + "KVRSERVER       " + "SLOWPEER        ";
  const int slow = RawConnect(listener.GetPortNumber());
  std::unique_ptr<CCommPort> slowSession;
  // The call is 3 + 16 + 16 = 35 bytes, sent as 14, 14 and 7. Only the step with from = 28
  // completes it, so what the earlier Accepts have read must be kept for the next.
  for (size_t from = 0; from < call.size() && !slowSession; from += 14) {
    Put(slow, call.substr(from, 14));
    ::usleep(20000);
    start = Clock::now();
    slowSession = listener.Accept("0:KVRSERVER", 0);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(slowSession != nullptr, from + 14 >= call.size()) << from;
  }
  ASSERT_NE(slowSession, nullptr);
  EXPECT_EQ(static_cast<CKVRNetbiosPort&>(*slowSession).GetRemoteName(), "SLOWPEER        ");

  // The silent peer is let go once its time for a call is over.
  ::usleep((CKVRNetbiosPort::kCallFrameWaitMs + 100) * 1000);
  EXPECT_EQ(listener.Accept("0:KVRSERVER", 0), nullptr);
  char byte = 0;
  // recv gives 0 for a closed connection; with MSG_DONTWAIT one still open would give -1 at once
  // instead of blocking.
  EXPECT_EQ(::recv(silent, &byte, 1, MSG_DONTWAIT), 0);  // closed unanswered
  ::close(silent);
  ::close(quiet);
  ::close(slow);
}

TEST_F(PortsNetbiosTest, MessagesReachTheWireFramed) {
  CKVRNetbiosPort listener(16384, 0);
  Listen(listener, 1);
  const int raw = RawConnect(listener.GetPortNumber());
  Put(raw, std::string("C\x20\x00", 3) + "KVRSERVER       " + "RAWPEER         ");
  std::unique_ptr<CCommPort> session = listener.Accept("0:KVRSERVER", 1000);
  ASSERT_NE(session, nullptr);
  session->Write("abc", 3);
  session->Transmit();
  EXPECT_EQ(session->GetPendingOutput(), 0);
  char got[9] = {};
  // Three bytes of answer to the call, three of message header and the three written.
  ASSERT_EQ(::recv(raw, got, 9, MSG_WAITALL), 9);
  // "abc" stands in a literal of its own because its letters are hex digits and would join the
  // \x00 before them.
  EXPECT_EQ(std::string(got, 9), std::string("A\x00\x00M\x03\x00"
                                             "abc",
                                             9));
  ::close(raw);
}

}  // namespace CV_TEST_NS
