// One running terminal per user and program folder: the first start listens
// on a local socket in the user's runtime folder; a later start sends the
// fixed activate message there and ends. Nothing else said on the socket
// has any effect.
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

  // The socket of the program folder in the user's runtime folder (or in
  // `runtimeFolder` when given).
  static QString SocketPathFor(const std::filesystem::path& programFolder, const QString& runtimeFolder = {});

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
