// Helpers of the widget tests: pictures of what a window shows, written
// under the build folder's test-output/ for a person to look at, and the
// prompt recorder that stands in for every message box.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/prompt.h"

#ifndef CV_TEST_OUTPUT_DIR
#define CV_TEST_OUTPUT_DIR "test-output"
#endif

namespace testsupport {

// Every message the code under test asked for, in order.
class RecordingPrompts : public CPromptService {
 public:
  struct Message {
    QString text;
    EPromptIcon icon;
  };
  void ShowMessage(QWidget*, const QString& text, EPromptIcon icon) override { messages.push_back({text, icon}); }
  // Questions are recorded and answered with `answerYes`.
  bool AskYesNo(QWidget*, const QString&, const QString& text) override {
    questions.push_back(text);
    return answerYes;
  }

  // File questions are recorded and answered with `fileAnswer` (empty:
  // cancelled).
  QStringList AskFiles(QWidget*, const CFileQuestion& question) override {
    fileQuestions.push_back(question);
    return fileAnswer;
  }

  // The recorder main() installed.
  static RecordingPrompts& Current() { return *Slot(); }
  static void SetCurrent(RecordingPrompts* prompts) { Slot() = prompts; }

  std::vector<Message> messages;
  std::vector<QString> questions;
  bool answerYes = false;
  std::vector<CFileQuestion> fileQuestions;
  QStringList fileAnswer;

 private:
  static RecordingPrompts*& Slot() {
    static RecordingPrompts* current = nullptr;
    return current;
  }
};

// Runs the event loop (and with it the windows' timers) until `done` answers
// true or `limitMs` have passed; `done`'s last answer.
// Between events the loop sleeps instead of spinning (a waiting test held a
// whole core, taken from the tests beside it); a short timer wakes it to ask
// `done` again.
template <class Done>
bool RunEventsUntil(Done done, int limitMs) {
  QElapsedTimer clock;
  clock.start();
  QTimer wake;
  wake.start(2);
  while (!done() && clock.elapsed() < limitMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return done();
}

// A press and release of `button` at `at` (the widget's coordinates), as a
// user's click.
inline void SendClick(QWidget* widget, const QPoint& at, Qt::MouseButton button) {
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

// A mouse event at `at` (the widget's coordinates) handed to the widget's
// top-level window, as the window system hands it: Qt gives it to the
// child under the point, or to the widget holding the mouse grab. `held`
// are the buttons down besides the one pressed (a drag's moves hold one).
inline void SendWindowMouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, QPoint at,
                            Qt::MouseButtons held = Qt::NoButton) {
  QWidget* top = widget.window();
  QWindow* handle = top->windowHandle();
  if (handle == nullptr) {
    ADD_FAILURE() << "the widget's window is not shown";
    return;
  }
  const QPoint local = widget.mapTo(top, at);
  if (type == QEvent::MouseButtonPress) held |= button;
  if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(local), QPointF(local), QPointF(top->mapToGlobal(local)), button, held,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(handle, &event);
}

// The cursor a user sees at `at` (the widget's coordinates): the cursor of
// the child under the point, or of the nearest parent that set one.
inline Qt::CursorShape CursorShownAt(QWidget& widget, QPoint at) {
  QWidget* under = widget.childAt(at);
  if (under == nullptr) under = &widget;
  while (under != &widget && !under->testAttribute(Qt::WA_SetCursor)) under = under->parentWidget();
  return under->cursor().shape();
}

// Shows the window (offscreen), lets it lay itself out and paint, and
// writes it to <build>/test-output/<name>.png. Returns the file's path, or
// "" (after a test failure) when it could not be written.
inline std::string GrabToPng(QWidget& widget, const std::string& name) {
  widget.show();
  QCoreApplication::processEvents();
  const QString folder = QString::fromUtf8(CV_TEST_OUTPUT_DIR);
  if (!QDir().mkpath(folder)) {
    ADD_FAILURE() << "cannot make " << folder.toStdString();
    return {};
  }
  const QString path = folder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png");
  const QPixmap picture = widget.grab();
  if (picture.isNull() || !picture.save(path, "PNG")) {
    ADD_FAILURE() << "cannot write " << path.toStdString();
    return {};
  }
  return path.toStdString();
}

// The number of page objects in a PDF file that a test printed (0 when it
// cannot be read).
inline int PdfPageCount(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int pages = 0;
  for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

}  // namespace testsupport
