#include "shell/ui/single_instance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <cstdlib>

#include "platform/files.h"
#include "shell/app_instance.h"

namespace {

// A peer that says nothing useful is dropped after this long.
constexpr int kPeerTimeoutMs = 2000;
constexpr int kClientTimeoutMs = 1000;

std::filesystem::path LocalPath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The process at the other end of a connected local socket runs as this user.
bool PeerIsThisUser(const QLocalSocket& socket) {
  ucred cred{};
  socklen_t length = sizeof cred;
  const int fd = static_cast<int>(socket.socketDescriptor());
  return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && length == sizeof cred &&
         cred.uid == ::geteuid();
}

}  // namespace

CSingleInstance::CSingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), m_path(std::move(socketPath)) {}

CSingleInstance::~CSingleInstance() {
  if (m_pServer) m_pServer->close();  // also removes the socket file
}

QString CSingleInstance::SocketPathFor(const std::filesystem::path& programFolder, const QString& runtimeFolder,
                                       QString* why) {
  std::filesystem::path runtime = LocalPath(runtimeFolder);
  if (runtimeFolder.isEmpty()) {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg) runtime = xdg;
  }
  std::string problem;
  const auto folder = SingleInstanceFolder(runtime, GetSettingsFolder(), &problem);
  if (!folder) {
    if (why) *why = QString::fromStdString(problem);
    return {};
  }
  const std::string name = SingleInstanceSocketName(static_cast<unsigned>(::getuid()), programFolder);
  return QFile::decodeName((*folder / name).c_str());
}

CSingleInstance::EStart CSingleInstance::Start() {
  if (m_pServer) return EStart::kFirst;
  // Only a folder no other user can enter: there nobody else can put a
  // socket, and a stale one may be removed.
  if (m_path.isEmpty() || !IsPrivateFolder(LocalPath(m_path).parent_path())) {
    m_error = QStringLiteral("the socket folder is not private to this user");
    return EStart::kUnavailable;
  }
  // Ask first: with an access option set, listening puts a new socket file
  // in place of one that a running terminal still listens on.
  if (SendActivate()) return EStart::kOtherRunning;
  // Nobody of ours answers: at most a socket file left by a process that
  // ended without closing it, or one that is not ours.
  QLocalServer::removeServer(m_path);
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(m_path)) {
    m_error = server->errorString();
    delete server;
    return EStart::kUnavailable;
  }
  m_pServer = server;
  connect(m_pServer, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
  return EStart::kFirst;
}

bool CSingleInstance::SendActivate() {
  if (!IsOwnInstanceSocket(LocalPath(m_path))) return false;
  QLocalSocket socket;
  socket.connectToServer(m_path);
  if (!socket.waitForConnected(kClientTimeoutMs)) return false;
  // The file may have been swapped since it was looked at: the listener
  // itself must be this user's.
  if (!PeerIsThisUser(socket)) {
    socket.abort();
    return false;
  }
  socket.write(kActivateMessage.data(), static_cast<qint64>(kActivateMessage.size()));
  const bool written = socket.waitForBytesWritten(kClientTimeoutMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kClientTimeoutMs);
  return written;
}

void CSingleInstance::OnNewConnection() {
  while (QLocalSocket* peer = m_pServer->nextPendingConnection()) {
    auto* received = new QByteArray;
    QPointer<QLocalSocket> guard(peer);
    connect(peer, &QLocalSocket::readyRead, peer, [peer, received] {
      received->append(peer->readAll());
      // Longer than the message: not ours; stop reading.
      if (received->size() > static_cast<qsizetype>(kActivateMessage.size())) peer->abort();
    });
    // The message counts only as a whole: exactly its bytes, then the end.
    connect(peer, &QLocalSocket::disconnected, this, [this, peer, received] {
      if (received->size() <= static_cast<qsizetype>(kActivateMessage.size())) received->append(peer->readAll());
      const bool activate = *received == QByteArray(kActivateMessage.data(), kActivateMessage.size());
      delete received;
      peer->deleteLater();
      if (activate) emit activateRequested();
    });
    QTimer::singleShot(kPeerTimeoutMs, peer, [guard] {
      if (guard) guard->abort();
    });
  }
}
