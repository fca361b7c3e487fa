/*
 * Lets a line edit fill the widget and take its focus, and watches its key presses through an
 * event filter to emit editEnter.
 */
#include "shell/controls/ui/forward_edit.h"

#include <QtGui/QKeyEvent>

CForwardEdit::CForwardEdit(QWidget* parent) : QWidget(parent), m_pEdit(new QLineEdit(this)) {
  m_pEdit->installEventFilter(this);
  setFocusProxy(m_pEdit);
  m_pEdit->setGeometry(rect());
}

void CForwardEdit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_pEdit->setGeometry(rect());
}

bool CForwardEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pEdit && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) emit editEnter();
  }
  // The base filter returns false, so the key still reaches the edit.
  return QWidget::eventFilter(watched, event);
}
