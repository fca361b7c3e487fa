#include "shell/ui/single_instance.h"

#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include "shell/app_instance.h"

namespace {

// A peer that says nothing useful is dropped after this long.
constexpr int kPeerTimeoutMs = 2000;
constexpr int kClientTimeoutMs = 1000;

}  // namespace

CSingleInstance::CSingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), m_path(std::move(socketPath)) {}

CSingleInstance::~CSingleInstance() {
  if (m_pServer) m_pServer->close();  // also removes the socket file
}

QString CSingleInstance::SocketPathFor(const std::filesystem::path& programFolder, const QString& runtimeFolder) {
  QString folder = runtimeFolder;
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  const std::string name = SingleInstanceSocketName(static_cast<unsigned>(::getuid()), programFolder);
  return folder + QLatin1Char('/') + QString::fromStdString(name);
}

CSingleInstance::EStart CSingleInstance::Start() {
  if (m_pServer) return EStart::kFirst;
  // Ask first: with an access option set, listening puts a new socket file
  // in place of one that a running terminal still listens on.
  if (SendActivate()) return EStart::kOtherRunning;
  // Nobody answers: at most a socket file left by a process that ended
  // without closing it.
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
  QLocalSocket socket;
  socket.connectToServer(m_path);
  if (!socket.waitForConnected(kClientTimeoutMs)) return false;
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
