// One running terminal per user and program folder: the first start listens
// on a local socket in the user's runtime folder (else in a private folder
// below the settings folder, never a shared one); a later start sends the
// fixed activate message there and ends. Only a socket of this user, in a
// private folder and with a listener of this user, counts as a running
// terminal. Nothing else said on the socket has any effect.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <filesystem>

class QLocalServer;

class CSingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class EStart {
    kFirst,         // this process listens now
    kOtherRunning,  // another one runs and was asked to come to the front
    kUnavailable,   // no socket could be made: run without the guard
  };

  explicit CSingleInstance(QString socketPath, QObject* parent = nullptr);
  ~CSingleInstance() override;

  // The socket of the program folder in the user's runtime folder
  // ($XDG_RUNTIME_DIR, or `runtimeFolder` when given) when that is private,
  // else in the private folder below the settings folder. Empty, with the
  // reason in `why`, when no private folder can be had.
  static QString SocketPathFor(const std::filesystem::path& programFolder, const QString& runtimeFolder = {},
                               QString* why = nullptr);

  EStart Start();
  const QString& GetSocketPath() const { return m_path; }
  // Why Start gave kUnavailable.
  const QString& GetError() const { return m_error; }

 signals:
  void activateRequested();

 private:
  bool SendActivate();
  void OnNewConnection();

  QString m_path;
  QString m_error;
  QLocalServer* m_pServer = nullptr;
};
