// The base of the floating windows (charts, full pages and monitors shown
// outside the child frames): a top-level window that the application's
// floating-window table holds while it is open. It registers when the
// owner calls Register, unregisters when it closes, and is then deleted
// on the user-interface thread (deleteLater), so a floating window must be
// made with new.
#pragma once

#include <QtWidgets/QWidget>
#include <cstdint>

class CFloatWnd : public QWidget {
  Q_OBJECT

 public:
  explicit CFloatWnd(QWidget* parent = nullptr);
  ~CFloatWnd() override;

  // The caption of the window's entry in the Window menu ("" in the base).
  virtual QString GetTitle() const;

  // Enters the application's table; the window's command id (35301-35400),
  // or 0 when there is no application object or the table is full.
  uint16_t Register();
  uint16_t GetId() const { return m_nId; }
  bool IsClosing() const { return m_bClosing; }
  // Puts the window in the middle of the free area of the screen `over` is
  // on (the primary screen without one).
  void CenterOnScreen(const QWidget* over = nullptr);

 protected:
  // A subclass that refuses to close ignores the event before calling this.
  void closeEvent(QCloseEvent* event) override;

 private:
  void Unregister();

  uint16_t m_nId = 0;
  bool m_bClosing = false;
};
