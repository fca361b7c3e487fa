// The start-up picture: a frameless window over the main window that goes
// away after a second, or at the first key press or mouse click anywhere in
// the program (which still goes on to where it was meant).
#pragma once

#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

class CSplashWnd : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 520;
  static constexpr int kHeight = 317;
  static constexpr int kShowMs = 1000;

  // Set from the command line; off for an embedded start.
  static void EnableSplashScreen(bool enable);
  static bool IsSplashScreenEnabled();
  // Shows the splash over `parent` when enabled and none is shown yet.
  static void ShowSplashScreen(QWidget* parent);
  // The splash being shown, or null.
  static CSplashWnd* Current();
  // Sees every event of the application while a splash exists: a key press
  // or a mouse-button press hides the splash. Never consumes the event.
  static bool PreTranslateAppMessage(QEvent* event);

  ~CSplashWnd() override;

  // Paints the picture of language 1 (English), 2 or 3 (Chinese) into `p`.
  static void PaintPicture(QPainter& p, const QRect& area, int language);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit CSplashWnd(QWidget* parent);
  void HideSplashScreen();

  QTimer m_timer;
  QObject* m_pFilter = nullptr;
  QWidget* m_pMain = nullptr;
};
