// The two services over their sockets: a client of the same user connects,
// frames and lines travel whole, and a broken peer is dropped.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "history/managers_fixture.h"
#include "settings/app_settings.h"
#include "shell/links/link_services.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

// A blocking-free client: sends, then steps the service until the reply
// holds `want` bytes or a second passed.
class SocketClient {
 public:
  // The socket is non-blocking because the client and the service run in one thread: a blocking
  // recv would wait for an answer that only a later Step of the service can write.
  explicit SocketClient(const std::string& path) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~SocketClient() { ::close(fd); }
  // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
  // would end the test program. A short write fails the test too, but ASSERT_EQ leaves only this
  // method; the caller runs on.
  void Send(const std::string& bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  // Each round steps the service, then reads what has arrived, and gives up after two seconds. The
  // result is shorter than `want` when the time runs out or the peer closes, so callers compare
  // the contents or the size.
  template <typename Step>
  std::string Receive(size_t want, Step step) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (received.size() < want && std::chrono::steady_clock::now() < end) {
      step();
      char buffer[4096];
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n > 0) received.append(buffer, static_cast<size_t>(n));
      // Zero means that the peer closed, so waiting longer is pointless. A negative result, such
      // as "nothing there yet", goes on to the sleep and another round.
      if (n == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Bytes beyond `want` stay in `received` for the next call: with 20 bytes held and 8 wanted,
    // 12 remain. This lets a test take apart two frames that arrived in one read.
    std::string out = received.substr(0, std::min(want, received.size()));
    received.erase(0, out.size());
    return out;
  }
  // True only once the peer has closed and all its bytes are read. An open, silent connection
  // gives -1, and a waiting byte gives 1 and is lost to later reads, so call it after the last
  // Receive.
  bool IsClosed() {
    char c;
    return ::recv(fd, &c, 1, 0) == 0;
  }
  int fd = -1;
  bool connected = false;
  std::string received;
};

// Points XDG_RUNTIME_DIR at a private folder before a test builds its service, and puts the
// variable and the rights string back afterwards, since both are shared by the whole process.
class LinkSocketTest : public mgrtest::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    // The process id keeps test programs that run at the same time out of each other's sockets.
    folder = std::filesystem::temp_directory_path() / ("cv-links-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Owner-only access matters: a runtime folder that others may enter is passed over for the
    // settings folder, as the last test here shows.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    savedRuntime = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    savedRights = AppSettings().m_strCapabilities;
    // The second character is the data-export right. With "10000000" the DDE service answers NACK.
    AppSettings().m_strCapabilities = "01000000";
    AddSymbol("0005", "36E");
  }
  void TearDown() override {
    AppSettings().m_strCapabilities = savedRights;
    // An empty saved value stands for a variable that was not set.
    if (savedRuntime.empty())
      ::unsetenv("XDG_RUNTIME_DIR");
    else
      ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    std::filesystem::remove_all(folder);
    ManagerFixture::TearDown();
  }
  std::filesystem::path folder;
  std::string savedRuntime;
  std::string savedRights;
};

TEST_F(LinkSocketTest, ExportClientShakesHandsSubscribesAndIsDroppedForAnOversizedFrame) {
  CExportService service;
  ASSERT_TRUE(service.Start());
  EXPECT_EQ(std::filesystem::path(service.GetServer().GetPath()).parent_path(), folder / "corvanti-pipes");
  // A second program cannot take the name while the first serves it.
  CExportService second;
  EXPECT_FALSE(second.Start());

  // The connect succeeds before the service has stepped, because the kernel queues the connection
  // on the listening socket. The service deals with it in the steps that Receive makes.
  SocketClient client(service.GetServer().GetPath());
  ASSERT_TRUE(client.connected);
  // The closing zero is part of the payload and has to be added by hand, as a string built from a
  // literal stops before it. The reply is framed alike: 20 characters and the zero make 21 bytes,
  // 29 with the 8-byte header.
  client.Send(EncodeExportFrame(111, std::string("Nkoz yxTgznlopdx.") + '\0'));
  const std::string text = std::string("ruDuvirizod init OK!") + '\0';
  EXPECT_EQ(client.Receive(8 + text.size(), [&] { service.Step(); }), EncodeExportFrame(666, text));

  // The request has a fixed size of 32 bytes: window id at 0, tag at 4, kind of value at 8 and the
  // symbol code at 12. The numbers are little-endian, so setting the lowest byte is enough, and
  // the zero fill ends the code.
  std::string request(32, '\0');
  request[0] = 42;  // the client's window id
  request[4] = 1;   // tag 1
  request[8] = 1;   // last trade
  std::memcpy(request.data() + 12, "0005", 4);
  client.Send(EncodeExportFrame(222, request));
  // This first value has to be read off, or the next Receive would begin with its bytes instead of
  // the update's.
  client.Receive(8 + 36, [&] { service.Step(); });  // the value at the time of the watch
  Quote("0005", 133, "98.50");
  const std::string update = client.Receive(8 + 41, [&] { service.Step(); });
  ASSERT_EQ(update.size(), 49u);
  // Only the header is compared, that is the frame number 777 and the length 41; the x's merely
  // supply that length. The value's text starts at byte 33 of the payload.
  EXPECT_EQ(update.substr(0, 8), EncodeExportFrame(777, std::string(41, 'x')).substr(0, 8));
  EXPECT_EQ(update.substr(8 + 33, 5), "98.50");

  // A bare header: number 222 (0xde) and a claimed length of 0x1001, or 4097 bytes. The claim
  // alone gets the client dropped, as no payload follows. The explicit 8 is needed because the
  // literal contains zeros.
  client.Send(std::string("\xde\0\0\0\x01\x10\0\0", 8));
  // No byte is expected here. The call steps the service until the client sees the connection
  // close.
  client.Receive(1, [&] { service.Step(); });
  EXPECT_EQ(service.GetServer().GetConnectionCount(), 0u);
  EXPECT_TRUE(client.IsClosed());
}

TEST_F(LinkSocketTest, DdeClientAdvisesTheLiveValueAndAnOverlongLineEndsTheConversation) {
  CDdeSocketService service;
  ASSERT_TRUE(service.Register());
  SocketClient client(service.GetServer().GetPath());
  ASSERT_TRUE(client.connected);
  // Two lines in one send check that the service splits its input at line ends and answers each
  // line: two times "ACK\n" is 8 bytes.
  client.Send("CONNECT Corvanti\nADVISE 0005 L133@1:1\n");
  EXPECT_EQ(client.Receive(8, [&] { service.Step(); }), "ACK\nACK\n");
  Quote("0005", 133, "2M");
  // The quote's text "2M" reaches the client as a plain number with six decimals.
  const std::string line = "DATA 0005 L133@1:1 2000000.000000\n";
  EXPECT_EQ(client.Receive(line.size(), [&] { service.Step(); }), line);
  // 600 characters without a line end: the service must not go on collecting them in the hope of
  // one.
  client.Send(std::string(600, 'x'));
  client.Receive(1, [&] { service.Step(); });
  EXPECT_EQ(service.GetServer().GetConnectionCount(), 0u);
}

TEST_F(LinkSocketTest, DdeWildcardConnectListsTheTopicsNewestFirstAndOpensTheConversation) {
  CDdeSocketService service;
  ASSERT_TRUE(service.Register());
  SocketClient client(service.GetServer().GetPath());
  ASSERT_TRUE(client.connected);
  // Sends one line and waits for `want` bytes. Surplus bytes of an answer would turn up at the
  // start of the next one and fail that comparison.
  auto transact = [&](const std::string& line, size_t want) {
    client.Send(line + "\n");
    return client.Receive(want, [&] { service.Step(); });
  };
  // Without the data-export right no pairs are told and nothing opens.
  AppSettings().m_strCapabilities = "10000000";
  EXPECT_EQ(transact("WILDCONNECT", 5), "NACK\n");
  EXPECT_EQ(transact("REQUEST 0005 L133@1:1", 5), "NACK\n");
  AppSettings().m_strCapabilities = "01000000";

  // In order: each answer depends on the topics the earlier lines made.
  const struct {
    const char* line;
    // The whole expected reply; its length is also the number of bytes to wait for. A list of
    // pairs ends with an empty "PAIR" line.
    const char* answer;
  } steps[] = {
      {"WILDCONNECT", "PAIR Corvanti System\nPAIR\n"},
      // The wildcard connect opened the conversation: the link is made.
      {"REQUEST 0005 L133@1:1", "ACK\n"},
      {"ADVISE hsi L133@1:1", "ACK\n"},
      {"WILDCONNECT * *", "PAIR Corvanti hsi\nPAIR Corvanti 0005\nPAIR Corvanti System\nPAIR\n"},
      {"WILDCONNECT corvanti", "PAIR Corvanti hsi\nPAIR Corvanti 0005\nPAIR Corvanti System\nPAIR\n"},
      // A named topic: that one pair, found without regard to case.
      {"WILDCONNECT Corvanti SYSTEM", "PAIR Corvanti System\nPAIR\n"},
      {"WILDCONNECT * HSI", "PAIR Corvanti hsi\nPAIR\n"},
      {"WILDCONNECT Corvanti 0700", "NACK\n"},
      {"WILDCONNECT Other", "NACK\n"},
      {"WILDCONNECT Other 0005", "NACK\n"},
  };
  for (const auto& step : steps) EXPECT_EQ(transact(step.line, std::strlen(step.answer)), step.answer) << step.line;
}

// 1000 watch requests of 40 bytes each, an 8-byte header and 32 bytes of payload, arrive at once.
// The service has to spread the work over its steps and cap what a single client can hold.
TEST_F(LinkSocketTest, AFloodIsWorkedOffOverManyStepsAndAClosedClientLeavesNothing) {
  CExportService service;
  ASSERT_TRUE(service.Start());
  SocketClient client(service.GetServer().GetPath());
  ASSERT_TRUE(client.connected);
  std::string flood;
  for (uint32_t tag = 1; tag <= 1000; ++tag) {
    std::string request(32, '\0');
    std::memcpy(request.data(), "\x2a\0\0\0", 4);
    std::memcpy(request.data() + 4, &tag, 4);
    request[8] = 1;
    std::memcpy(request.data() + 12, "0005", 4);
    flood += EncodeExportFrame(222, request);
  }
  // The 40,000 bytes go out in one call before the service reads any, so they must fit the
  // socket's buffer; Send fails on a short write.
  client.Send(flood);
  // One step reads no more than its share.
  service.Step();
  const size_t first = service.GetView().GetSubscriptionCount();
  EXPECT_GT(first, 0u);
  // The division gives the whole frames in one step's share of bytes; the 1 leaves room for a
  // frame on the boundary.
  EXPECT_LE(first, CLocalServer::kMaxReadPerStep / 40 + 1);
  // The rest follows, up to the client's bound.
  for (int i = 0; i < 100 && service.GetView().GetSubscriptionCount() < 700; ++i) {
    service.Step();
    client.Receive(0, [] {});
  }
  // Tags 701 to 1000 are past the bound and add nothing. Each accepted tag is a watcher of its
  // own, though all name the same symbol and item.
  EXPECT_EQ(service.GetView().GetSubscriptionCount(), 700u);
  EXPECT_EQ(ItemWatchers("0005", 133), 700);
  // Client windows without end: the connection names a bounded number.
  std::string windows;
  for (uint32_t window = 1; window <= 200; ++window) {
    std::string request(32, '\0');
    std::memcpy(request.data(), &window, 4);
    windows += EncodeExportFrame(333, request);
  }
  client.Send(windows);
  for (int i = 0; i < 10; ++i) service.Step();
  EXPECT_EQ(service.GetWindowCount(), CExportService::kMaxConnectionWindows);
  ::shutdown(client.fd, SHUT_RDWR);
  // The shutdown ends the connection but keeps the descriptor open, as the client's destructor
  // still closes it. The service notices while stepping and must then release subscriptions, item
  // watchers and windows together.
  for (int i = 0; i < 100 && service.GetServer().GetConnectionCount() > 0; ++i) service.Step();
  EXPECT_EQ(service.GetServer().GetConnectionCount(), 0u);
  EXPECT_EQ(service.GetView().GetSubscriptionCount(), 0u);
  EXPECT_EQ(ItemWatchers("0005", 133), 0);
  EXPECT_EQ(service.GetWindowCount(), 0u);
}

TEST_F(LinkSocketTest, WithoutAPrivateRuntimeFolderTheSocketsGoUnderTheSettingsFolderAndAreTakenOver) {
  testsupport::TempHome home{"cvlinkhome"};
  const std::filesystem::path own = home.Path() / "run" / "corvanti-pipes";
  // No runtime folder, then one that others may enter: neither shared /tmp
  // nor that one is used.
  const std::filesystem::path open = folder / "open";
  std::filesystem::create_directories(open);
  std::filesystem::permissions(open, std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
  // The cast gives both list elements the type const char*; a bare nullptr would keep the list's
  // type from being deduced.
  for (const char* runtime : {static_cast<const char*>(nullptr), open.c_str()}) {
    SCOPED_TRACE(runtime ? runtime : "no runtime folder");
    if (runtime)
      ::setenv("XDG_RUNTIME_DIR", runtime, 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    // Held by pointer so that the first service can be ended in the middle of the test, which
    // frees the name for the second.
    auto first = std::make_unique<CExportService>();
    ASSERT_TRUE(first->Start());
    EXPECT_EQ(first->GetServer().GetPath(), (own / CCorvantiViewExport::kWindowText).string());
    struct stat st {};
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A second program of the user waits while the first serves the name
    // and takes it over once the first ends.
    CExportService later;
    EXPECT_FALSE(later.Start());
    // Twice the retry interval makes sure that at least one retry falls into the loop and fails
    // while the name is still taken.
    for (int i = 0; i < 2 * CLocalServer::kRetrySteps; ++i) later.Step();
    EXPECT_FALSE(later.GetServer().IsListening());
    first.reset();
    for (int i = 0; i < 2 * CLocalServer::kRetrySteps && !later.GetServer().IsListening(); ++i) later.Step();
    ASSERT_TRUE(later.GetServer().IsListening());
    SocketClient client(later.GetServer().GetPath());
    ASSERT_TRUE(client.connected);
    // Listening is not enough: a full handshake shows that the service that took over also
    // answers.
    client.Send(EncodeExportFrame(111, std::string("Nkoz yxTgznlopdx.") + '\0'));
    const std::string text = std::string("ruDuvirizod init OK!") + '\0';
    EXPECT_EQ(client.Receive(8 + text.size(), [&] { later.Step(); }), EncodeExportFrame(666, text));
  }
}

}  // namespace CV_TEST_NS
