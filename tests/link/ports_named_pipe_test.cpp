// Named-pipe ports over Unix-domain sockets: name to path, client and server
// instances talking, the instance limit, partial writes and lost peers.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "link/connect/port_factory.h"
#include "link/ports/named_pipe_port.h"
#include "port_pump.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

// Points XDG_RUNTIME_DIR at a temporary home for each test, so that the sockets made for pipe
// names lie in a folder of its own and a listener really running for this user is not disturbed.
class PortsNamedPipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    m_hadOld = old != nullptr;
    // Copied before the setenv below, which may invalidate the pointer getenv gave. m_hadOld tells
    // an unset variable from an empty one.
    if (old) m_old = old;
    ::setenv("XDG_RUNTIME_DIR", m_home.Path().c_str(), 1);
  }
  void TearDown() override {
    if (m_hadOld)
      ::setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }
  std::string Folder() const { return (m_home.Path() / "corvanti-pipes").string(); }

  // An empty round sleeps a millisecond, so when bytes never come the loop ends after 400 rounds
  // and the comparison fails, rather than the test hanging.
  static std::string Pump(CCommPort& from, CCommPort& to, size_t want) {
    return porttest::Pump(from, to, want, 400, 4096);
  }

  testsupport::TempHome m_home{"cvpipe"};
  std::string m_old;
  bool m_hadOld = false;
};

TEST_F(PortsNamedPipeTest, PipeNamesBecomeSocketsInThePerUserFolder) {
  const std::string folder = Folder();
  const struct {
    const char* name;
    // An empty path means that the name is refused. A '/' counts as '\', and what could lead out
    // of the folder is escaped into one file name: in "../../etc/x" the first dot becomes %2E and
    // each separator %5C.
    std::string path;
  } cases[] = {
      {R"(\\.\pipe\kvrquote)", folder + "/kvrquote"},
      {R"(\\localhost\PIPE\kvrquote)", folder + "/kvrquote"},
      {"//./pipe/kvrquote", folder + "/kvrquote"},
      {"kvrquote", folder + "/kvrquote"},
      {R"(\\.\pipe\a\b c)", folder + "/a%5Cb%20c"},
      {"../../etc/x", folder + "/%2E.%5C..%5Cetc%5Cx"},
      {R"(\\faraway-host\pipe\kvrquote)", ""},
      {R"(\\.\notapipe\kvrquote)", ""},
      {R"(\\.\pipe\)", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NamedPipeSocketPath(c.name, true), c.path) << c.name;
  // A Unix socket address has room for about a hundred bytes of path (108 on Linux), and this name
  // alone is 200.
  EXPECT_EQ(NamedPipeSocketPath(std::string(200, 'n'), true), "");
  struct stat st {};
  // SetUp does not make the folder; the calls above did, with access for its owner alone.
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A folder others may write into is not used.
  ::chmod(folder.c_str(), 0777);
  EXPECT_EQ(NamedPipeSocketPath("kvrquote", true), "");
  ::chmod(folder.c_str(), 0700);
}

TEST_F(PortsNamedPipeTest, ClientAndServerInstanceExchangeBytes) {
  CKVRNamedPipePort listener(16384, 0);
  EXPECT_EQ(listener.Accept("kvrquote", 0), nullptr);  // not prepared
  for (int32_t bad : {0, 256, -1}) EXPECT_EQ(listener.PrepareListen(0, 0, bad), 0) << bad;
  ASSERT_EQ(listener.PrepareListen(0, 0, 2), 1);
  // A second call succeeds but changes nothing: the count stays 2, not 7.
  EXPECT_EQ(listener.PrepareListen(0, 0, 7), 1);
  EXPECT_EQ(listener.GetInstanceCount(), 2);
  // With nobody calling this returns null, but it also puts the listener in place; without it the
  // Connect below would find no pipe.
  EXPECT_EQ(listener.Accept(R"(\\.\pipe\kvrquote)", 0), nullptr);

  auto made = CreatePortByType("NamedPipes", 65536, 65536);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassName(), "CKVRNamedPipePort");
  EXPECT_EQ(made->GetVersion(), "KVR Named Pipe v2.01");
  made->Open("");
  made->Connect(R"(\\.\pipe\kvrquote)");
  // Already true before the Accept, since a Unix stream connect completes once the listening
  // socket has queued it.
  ASSERT_TRUE(made->IsConnected());
  std::unique_ptr<CCommPort> server = listener.Accept(R"(\\.\pipe\kvrquote)", 1000);
  ASSERT_NE(server, nullptr);
  EXPECT_TRUE(server->IsConnected());
  EXPECT_EQ(static_cast<CKVRNamedPipePort*>(server.get())->GetInstanceCount(), 1);

  made->Write("request", 7);
  EXPECT_EQ(Pump(*made, *server, 7), "request");
  std::string reply;
  for (int i = 0; i < 5000; ++i) reply += static_cast<char>('A' + i % 23);
  server->Write(reply.data(), static_cast<int32_t>(reply.size()));
  // At most 1024 bytes leave per pump.
  server->Transmit();
  EXPECT_EQ(server->GetPendingOutput(), 5000 - 1024);
  // The first 1024 bytes already wait in the socket; four more pumps carry the other 3976.
  EXPECT_EQ(Pump(*server, *made, reply.size()), reply);

  // The client goes: the server instance notices at its next read.
  made->Close();
  EXPECT_FALSE(made->IsConnected());
  char byte = 0;
  server->Read(&byte, 1, 1);
  EXPECT_FALSE(server->IsConnected());
}

TEST_F(PortsNamedPipeTest, NoMoreInstancesThanTheCountAtATime) {
  CKVRNamedPipePort listener(16384, 0);
  ASSERT_EQ(listener.PrepareListen(0, 0, 1), 1);
  listener.Accept("one", 0);
  CKVRNamedPipePort a(4096, 4096, 0);
  CKVRNamedPipePort b(4096, 4096, 0);
  a.Connect("one");
  // Queues behind a, and is not answered until the instance given to a is released.
  b.Connect("one");
  ASSERT_TRUE(a.IsConnected());
  std::unique_ptr<CCommPort> first = listener.Accept("one", 500);
  ASSERT_NE(first, nullptr);
  // The only instance is handed out: the second client waits.
  EXPECT_EQ(listener.Accept("one", 100), nullptr);
  first.reset();
  std::unique_ptr<CCommPort> second = listener.Accept("one", 500);
  ASSERT_NE(second, nullptr);
  b.Write("b", 1);
  // The byte written by b arrives on second, which shows that the waiting client was kept and not
  // dropped.
  EXPECT_EQ(Pump(b, *second, 1), "b");
}

TEST_F(PortsNamedPipeTest, APartialWriteRemovesOnlyTheBytesWritten) {
  CKVRNamedPipePort listener(16384, 0);
  listener.PrepareListen(0, 0, 1);
  listener.Accept("bulk", 0);
  CKVRNamedPipePort client(1 << 21, 1 << 16, 0);
  client.Connect("bulk");
  std::unique_ptr<CCommPort> server = listener.Accept("bulk", 500);
  ASSERT_NE(server, nullptr);
  std::string data;
  // Repeats every 251 bytes, a prime, so a lost or doubled block of a power-of-two size shows up
  // in the comparison.
  for (int i = 0; i < 1500000; ++i) data += static_cast<char>(i * 13 % 251);
  ASSERT_EQ(client.Write(data.data(), static_cast<int32_t>(data.size())), static_cast<int32_t>(data.size()));
  // The server does not read: the socket fills and stops taking bytes.
  int32_t before = -1;
  // Ends after the first round whose eight sends leave the pending count as it was. before starts
  // at -1, which no count equals, so at least one round runs.
  for (int i = 0; i < 5000 && client.GetPendingOutput() != before; ++i) {
    before = client.GetPendingOutput();
    for (int k = 0; k < 8; ++k) client.Send();
  }
  ASSERT_GT(client.GetPendingOutput(), 0);
  EXPECT_TRUE(client.IsConnected());
  std::string got;
  for (int round = 0; round < 200000 && got.size() < data.size(); ++round) {
    client.Send();
    char buffer[16384];
    const int32_t n = server->Read(buffer, sizeof buffer, 1);
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(got.size(), data.size());
  // Compared as a bool, so that a failure does not print 1.5 million bytes.
  EXPECT_TRUE(got == data);
}

TEST_F(PortsNamedPipeTest, MissingPipesAndTakenNames) {
  CKVRNamedPipePort client(4096, 4096, 0);
  client.Connect("nobody-listens");
  EXPECT_FALSE(client.IsConnected());

  CKVRNamedPipePort first(16384, 0);
  first.PrepareListen(0, 0, 1);
  first.Accept("taken", 0);
  // A live listener keeps its name.
  CKVRNamedPipePort second(16384, 0);
  second.PrepareListen(0, 0, 1);
  EXPECT_EQ(second.Accept("taken", 0), nullptr);
  // A null from second could also mean that nobody had called. This client's call goes to first,
  // and second still gets nothing.
  client.Connect("taken");
  EXPECT_TRUE(client.IsConnected());
  EXPECT_EQ(second.Accept("taken", 0), nullptr);

  // A socket left behind by a listener that is gone is taken over.
  const std::string path = NamedPipeSocketPath("stale", true);
  {
    // Bound and closed without listen or unlink: the file stays on disk with no listener behind
    // it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  ASSERT_TRUE(std::filesystem::exists(path));
  CKVRNamedPipePort third(16384, 0);
  third.PrepareListen(0, 0, 1);
  third.Accept("stale", 0);
  CKVRNamedPipePort late(4096, 4096, 0);
  late.Connect("stale");
  EXPECT_TRUE(late.IsConnected());
  EXPECT_NE(third.Accept("stale", 500), nullptr);
}

TEST_F(PortsNamedPipeTest, ClientOnlyFormAndWritesToAGonePeer) {
  CKVRNamedPipePort listener(16384, 0);
  listener.PrepareListen(0, 0, 1);
  listener.Accept("lite", 0);
  CKVRNamedPipe95Port lite(4096, 4096, 0);
  EXPECT_EQ(lite.GetClassName(), "CKVRNamedPipe95Port");
  EXPECT_EQ(lite.GetVersion(), "KVR Named Pipe 95 v2.01");
  EXPECT_EQ(lite.PrepareListen(0, 0, 1), 0);
  EXPECT_EQ(lite.Accept("lite", 0), nullptr);
  lite.Connect("lite");
  ASSERT_TRUE(lite.IsConnected());
  std::unique_ptr<CCommPort> server = listener.Accept("lite", 500);
  ASSERT_NE(server, nullptr);
  lite.Write("ping", 4);
  EXPECT_EQ(Pump(lite, *server, 4), "ping");

  // Writing to a peer that went away ends the link quietly (no signal).
  server.reset();
  for (int i = 0; i < 10 && lite.IsConnected(); ++i) {
    lite.Write("x", 1);
    // A plain write to a closed socket would raise SIGPIPE and end the test program.
    lite.Send();
  }
  EXPECT_FALSE(lite.IsConnected());
}

}  // namespace CV_TEST_NS
