// One terminal per user and program folder: a second start hands over to
// the first, and nothing but the activate message does anything.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtNetwork/QLocalSocket>
#include <cstring>

#include "app_fixture.h"
#include "shell/app_instance.h"
#include "shell/ui/single_instance.h"

namespace CV_TEST_NS {

using apptest::AppTest;

// Says `bytes` on the socket and hangs up.
void Say(const QString& path, const QByteArray& bytes) {
  QLocalSocket socket;
  socket.connectToServer(path);
  ASSERT_TRUE(socket.waitForConnected(1000)) << socket.errorString().toStdString();
  socket.write(bytes);
  ASSERT_TRUE(bytes.isEmpty() || socket.waitForBytesWritten(1000));
  socket.disconnectFromServer();
}

TEST_F(AppTest, SecondStartActivatesTheFirstAndEnds) {
  CCorvantiApp& first = MakeApp();
  ASSERT_TRUE(first.InitInstance());
  apptest::FakeHost& firstHost = Host();
  const std::string settingsBefore = SettingsFile();

  int framesMade = 0;
  CCorvantiApp second(HostFor(
      [&framesMade] {
        ++framesMade;
        return std::unique_ptr<CMainFrameHost>();
      },
      QuietHooks()));
  second.SetRuntimeFolder(QString::fromStdString(Home().string()));
  EXPECT_FALSE(second.InitInstance());
  EXPECT_EQ(second.GetStartResult(), CCorvantiApp::EStart::kOtherInstance);
  EXPECT_EQ(second.ExitInstance(), 0);
  EXPECT_EQ(framesMade, 0);
  EXPECT_EQ(SettingsFile(), settingsBefore) << "the second start writes no settings";
  EXPECT_EQ(CCorvantiApp::Instance(), &first);

  EXPECT_TRUE(Until([&] { return firstHost.activations == 1; }));
  EXPECT_EQ(firstHost.activations, 1);
  EXPECT_TRUE(first.IsStarted());
}

TEST_F(AppTest, AnotherProgramFolderIsAnotherInstance) {
  CCorvantiApp& first = MakeApp();
  ASSERT_TRUE(first.InitInstance());
  const QString runtime = QString::fromStdString(Home().string());
  const std::filesystem::path otherFolder = Home() / "other";
  EXPECT_NE(CSingleInstance::SocketPathFor(Home(), runtime), CSingleInstance::SocketPathFor(otherFolder, runtime));
  CSingleInstance other(CSingleInstance::SocketPathFor(otherFolder, runtime));
  EXPECT_EQ(other.Start(), CSingleInstance::EStart::kFirst);
}

TEST_F(AppTest, OnlyTheExactActivateMessageCounts) {
  const QString path = CSingleInstance::SocketPathFor(Home(), QString::fromStdString(Home().string()));
  CSingleInstance guard(path);
  ASSERT_EQ(guard.Start(), CSingleInstance::EStart::kFirst);
  int activations = 0;
  QObject::connect(&guard, &CSingleInstance::activateRequested, [&activations] { ++activations; });

  const QByteArray others[] = {
      "", "activ", "ACTIVATE", "activate\n", "activateactivate", "quit", QByteArray(4096, 'a')};
  for (const QByteArray& bytes : others) Say(path, bytes);
  // Let the peers be read and dropped before the one real message.
  Until([] { return false; }, 300);
  EXPECT_EQ(activations, 0);
  Say(path, "activate");
  EXPECT_TRUE(Until([&activations] { return activations == 1; }));
}

TEST_F(AppTest, SocketLeftByAnEndedProcessIsTakenOver) {
  const QString path = CSingleInstance::SocketPathFor(Home(), QString::fromStdString(Home().string()));
  // A bound socket file that nobody listens on any more.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const QByteArray bytes = path.toLocal8Bit();
  ASSERT_LT(static_cast<size_t>(bytes.size()), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  ASSERT_TRUE(std::filesystem::exists(bytes.toStdString()));

  CCorvantiApp& app = MakeApp();
  EXPECT_TRUE(app.InitInstance());
  EXPECT_EQ(app.GetStartResult(), CCorvantiApp::EStart::kStarted);
  CSingleInstance late(path);
  EXPECT_EQ(late.Start(), CSingleInstance::EStart::kOtherRunning);
}

constexpr uid_t kNobody = 65534;

// A listener in a child process: binds `path` (as this user, or after
// becoming nobody), listens as nobody, and accepts and reads whatever comes
// until it is killed.
class ForeignListener {
 public:
  ForeignListener(const std::string& path, bool bindAsNobody) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return;
    std::memcpy(addr.sun_path, path.data(), path.size());
    int ready[2];
    if (::pipe(ready) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      // Only calls that are safe after fork in a process with threads.
      ::close(ready[0]);
      auto becomeNobody = [] { return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0; };
      if (bindAsNobody && !becomeNobody()) ::_exit(1);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(2);
      // The listener's user is the one at listen().
      if (!bindAsNobody && !becomeNobody()) ::_exit(3);
      if (::listen(fd, 8) != 0) ::_exit(4);
      const char ok = 1;
      if (::write(ready[1], &ok, 1) != 1) ::_exit(5);
      for (;;) {
        const int peer = ::accept(fd, nullptr, nullptr);
        if (peer < 0) continue;
        char buf[64];
        while (::read(peer, buf, sizeof buf) > 0) {
        }
        ::close(peer);
      }
    }
    ::close(ready[1]);
    char ok = 0;
    m_ready = m_pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
  }
  ~ForeignListener() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  bool Ready() const { return m_ready; }

 private:
  pid_t m_pid = -1;
  bool m_ready = false;
};

// A folder below /tmp that every user may write to, as /tmp itself.
class SharedFolder {
 public:
  SharedFolder() {
    std::string tmpl = "/tmp/cvshared.XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) return;
    m_path = tmpl;
    std::filesystem::permissions(m_path, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  }
  ~SharedFolder() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// With no usable runtime folder the socket once went to the shared temp
// folder, where a socket planted there by another user made every start
// end at once. Neither the shared folder nor a listener of another user
// counts.
TEST_F(AppTest, SocketPlantedByAnotherUserNeverStopsTheStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  SharedFolder shared;
  ASSERT_FALSE(shared.Path().empty());
  const std::string planted = (shared.Path() / SingleInstanceSocketName(::getuid(), Home())).string();
  ForeignListener theirs(planted, true);
  ASSERT_TRUE(theirs.Ready());

  CCorvantiApp& app = MakeApp();
  app.SetRuntimeFolder(QString::fromStdString(shared.Path().string()));
  EXPECT_TRUE(app.InitInstance());
  EXPECT_EQ(app.GetStartResult(), CCorvantiApp::EStart::kStarted);
  // Its own socket is in a folder of its own, and answers a second start.
  const QString own = CSingleInstance::SocketPathFor(Home(), QString::fromStdString(shared.Path().string()));
  EXPECT_EQ(own.toStdString().rfind((Home() / "run").string() + "/", 0), 0u) << own.toStdString();
  CSingleInstance late(own);
  EXPECT_EQ(late.Start(), CSingleInstance::EStart::kOtherRunning);
}

// In the private folder too, a socket counts only when the file and its
// listener are both this user's; either other one is replaced.
TEST_F(AppTest, OnlyASocketAndListenerOfThisUserCount) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  const QString path = CSingleInstance::SocketPathFor(Home(), QString::fromStdString(Home().string()));
  const std::string local = path.toStdString();
  {
    // Our file, their listener (the file was bound before the change of user).
    ForeignListener listener(local, false);
    ASSERT_TRUE(listener.Ready());
    CSingleInstance guard(path);
    EXPECT_EQ(guard.Start(), CSingleInstance::EStart::kFirst);
  }
  {
    // Their file, our listener.
    CSingleInstance ours(path);
    ASSERT_EQ(ours.Start(), CSingleInstance::EStart::kFirst);
    ASSERT_EQ(::lchown(local.c_str(), kNobody, kNobody), 0);
    CSingleInstance late(path);
    EXPECT_EQ(late.Start(), CSingleInstance::EStart::kFirst);
  }
}
}  // namespace CV_TEST_NS
