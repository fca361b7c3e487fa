// One terminal per user and program folder: a second start hands over to
// the first, and nothing but the activate message does anything.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QtNetwork/QLocalSocket>
#include <cstring>

#include "app_fixture.h"
#include "shell/ui/single_instance.h"

using apptest::AppTest;

namespace {

// Says `bytes` on the socket and hangs up.
void Say(const QString& path, const QByteArray& bytes) {
  QLocalSocket socket;
  socket.connectToServer(path);
  ASSERT_TRUE(socket.waitForConnected(1000)) << socket.errorString().toStdString();
  socket.write(bytes);
  ASSERT_TRUE(bytes.isEmpty() || socket.waitForBytesWritten(1000));
  socket.disconnectFromServer();
}

}  // namespace

TEST_F(AppTest, SecondStartActivatesTheFirstAndEnds) {
  CCorvantiApp& first = MakeApp();
  ASSERT_TRUE(first.InitInstance());
  apptest::FakeHost& firstHost = Host();
  const std::string settingsBefore = SettingsFile();

  int framesMade = 0;
  CCorvantiApp second(
      [&framesMade] {
        ++framesMade;
        return std::unique_ptr<CMainFrameHost>();
      },
      QuietHooks());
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
