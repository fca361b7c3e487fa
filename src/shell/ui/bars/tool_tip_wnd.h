// The frame's own tooltip: a pale yellow box of one or more lines that
// views show beside the mouse (values under the cursor and the like). It
// moves only when asked at another point, lays itself out 100 ms later and
// is hidden by the frame every 4 seconds.
#pragma once

#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>
#include <string>

#include "shell/frame_bars.h"

class CToolTipWnd : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLayoutDelayMs = 100;
  // A child of the frame, hidden, named "CVToolTip".
  explicit CToolTipWnd(QWidget* frame);

  // `text` is bytes of the interface language; the point is in the frame's
  // client coordinates.
  void ShowText(const QPoint& at, const std::string& text, bool bold);
  void ShowUtf8Text(const QPoint& at, const std::string& utf8);
  void Hide();

  const framebars::CToolTipState& State() const { return m_state; }
  // Tests: lays out and shows at once (what the timer does).
  void LayOutNow() {
    m_timer.stop();
    OnLayoutTimer();
  }
  bool IsLayoutPending() const { return m_timer.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Show(const QPoint& at, const std::string& text, bool bold, bool utf8);
  void OnLayoutTimer();
  QString ShownText() const;

  framebars::CToolTipState m_state;
  QFont m_font;
  QTimer m_timer;
};
