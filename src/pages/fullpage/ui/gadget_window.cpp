/*
 * Puts a Qt child widget in front of an entry gadget: key, click, focus and paint events arrive in
 * CGadgetEntryWidget, are turned into plain codes and bytes, and go on to the gadget.
 * CQtGadgetWindow is the gadget's handle on that widget; Create makes it, and the other calls do
 * nothing while there is none. The view owns the widget as its child, so the handle watches it
 * through a QPointer and may find it already gone.
 */
#include "pages/fullpage/ui/gadget_window.h"

#include <QKeyEvent>
#include <QPainter>

#include "pages/fullpage/ui/gadget_dc.h"
#include "platform/textconv.h"

int GadgetVirtualKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_Up: return 38;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    default: return 0;
  }
}

CGadgetEntryWidget::CGadgetEntryWidget(QWidget* parentView, CEntryGadget& gadget, int language)
    : QWidget(parentView), m_gadget(gadget), m_language(language) {
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer clears the background first, so the gadget's Paint has to cover the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CGadgetEntryWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  CQtGadgetDC dc(painter, m_language);
  m_gadget.Paint(dc);
}

void CGadgetEntryWidget::keyPressEvent(QKeyEvent* event) {
  const int key = GadgetVirtualKey(event->key());
  if (key != 0) {
    m_gadget.OnKeyDown(key);
    // Enter also goes as a character, because this branch returns before the text below is read.
    if (key == 13) m_gadget.OnChar(13);
    event->accept();
    return;
  }
  const QString text = event->text();
  if (text.isEmpty()) {
    QWidget::keyPressEvent(event);
    return;
  }
  const QByteArray utf8 = text.toUtf8();
  const std::string bytes = m_language == 3 ? FromUtf8ToGB(std::string_view(utf8.constData(), utf8.size()))
                                            : FromUtf8ToBig5(std::string_view(utf8.constData(), utf8.size()));
  // A double-byte character goes out as two OnChar calls, lead byte first; the cast keeps bytes
  // above 127 from comparing as negative.
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 20) m_gadget.OnChar(static_cast<unsigned char>(c));
  event->accept();
}

void CGadgetEntryWidget::keyReleaseEvent(QKeyEvent* event) {
  const int key = GadgetVirtualKey(event->key());
  // Auto-repeat releases are left out, so a held key gives many OnKeyDown calls but one OnKeyUp.
  if (key == 0 || event->isAutoRepeat()) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  m_gadget.OnKeyUp(key);
  event->accept();
}

void CGadgetEntryWidget::mousePressEvent(QMouseEvent* event) {
  // The right button is the page's: its menu acts on the gadget under it.
  if (event->button() == Qt::RightButton) {
    event->ignore();
    return;
  }
  if (event->button() == Qt::LeftButton) m_gadget.OnLButtonDown();
  event->accept();
}

void CGadgetEntryWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  m_gadget.OnSetFocus();
}

void CGadgetEntryWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  m_gadget.OnKillFocus();
}

CQtGadgetWindow::CQtGadgetWindow(QWidget* parentView, CEntryGadget& gadget, int language)
    : m_parent(parentView), m_gadget(gadget), m_language(language) {}

CQtGadgetWindow::~CQtGadgetWindow() { Destroy(); }

void CQtGadgetWindow::Create(const CGadgetRect& rect) {
  if (m_widget || !m_parent) return;
  m_widget = new CGadgetEntryWidget(m_parent, m_gadget, m_language);
  m_widget->hide();
  MoveWindow(rect);
}

void CQtGadgetWindow::MoveWindow(const CGadgetRect& rect) {
  if (m_widget) m_widget->setGeometry(rect.left, rect.top, std::max(rect.Width(), 0), std::max(rect.Height(), 0));
}

void CQtGadgetWindow::Show() {
  if (m_widget && !m_widget->isVisible()) m_widget->show();
}

void CQtGadgetWindow::Invalidate(bool) {
  if (m_widget) m_widget->update();
}

void CQtGadgetWindow::TakeFocus() {
  if (m_widget) m_widget->setFocus(Qt::MouseFocusReason);
}

bool CQtGadgetWindow::Destroy() {
  if (!m_widget) return false;
  // Deleting clears the QPointer, so a second Destroy, such as the destructor's, returns false.
  delete m_widget.data();
  return true;
}
