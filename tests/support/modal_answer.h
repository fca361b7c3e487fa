// Answers a modal dialog the code under test opens with exec(): the test
// states beforehand what a user would type and press in it.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <functional>

namespace testsupport {

// While it lives, runs `fill` once on the next modal dialog of type `Dialog`
// that opens; a dialog `fill` left open is cancelled. `Answered` tells
// whether one came.
template <class Dialog>
class OnNextDialog {
 public:
  explicit OnNextDialog(std::function<void(Dialog&)> fill) {
    QObject::connect(&m_timer, &QTimer::timeout, [this, fill] {
      auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      m_timer.stop();
      m_answered = true;
      QPointer<QDialog> alive(dialog);
      fill(*dialog);
      if (alive && alive->isVisible()) alive->reject();
    });
    m_timer.start(10);
  }
  bool Answered() const { return m_answered; }

 private:
  QTimer m_timer;
  bool m_answered = false;
};

}  // namespace testsupport
