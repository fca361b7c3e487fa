// The "Mail Picture..." command: a picture of the active view, stamped with
// the address and the time, saved as PNG and handed to the desktop's mail
// program. It runs in two steps so that the file dialog has gone and the
// view has repainted before the picture is taken.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <string>

class QWidget;

// Where the picture comes from.
class IMailPictureSource {
 public:
  virtual ~IMailPictureSource() = default;
  // The active view of the active child frame (null: none).
  virtual QWidget* ActiveView() = 0;
  // The name of the tab holding it ("" when it is in no tab).
  virtual std::string TabName() = 0;
};

class CMailScreenshot : public QObject {
  Q_OBJECT

 public:
  // Starts a program with an argument vector (never a shell); false when it
  // could not be started.
  using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;

  // Keeps `source`; without one there is no view to take.
  CMailScreenshot(QWidget* frame, std::unique_ptr<IMailPictureSource> source);

  // Asks for the file and schedules the picture.
  void OnMailScreenshotCommand();
  // Takes the picture, saves it, and offers to mail it.
  void OnMailScreenshot(const QString& path, const QString& attachmentName);

  // How long the picture waits for the screen to settle.
  void SetDelay(int ms) { m_delayMs = ms; }
  void SetStarter(Starter starter) { m_start = std::move(starter); }
  void SetMailHandler(const QString& program) { m_mailHandler = program; }

 signals:
  // The picture was written (or not) and the mail question answered.
  void pictureDone(const QString& path, bool saved, bool mailed);

 private:
  QWidget* m_pFrame;
  std::unique_ptr<IMailPictureSource> m_source;
  Starter m_start;
  QString m_mailHandler;
  int m_delayMs = 1000;
};
