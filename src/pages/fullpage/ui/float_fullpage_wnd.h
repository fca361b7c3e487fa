// CFloatFullpageWnd: a full page copied into a top-level window of its own
// ("Copy To New Float Window"). The window hosts one full-page view that
// hears the connection itself and lives alone from the copy on. At most
// five exist at a time; a closed one is deleted on the user-interface
// thread once its close has returned (CFloatWnd), so it must be made with
// new.
#pragma once

#include <QtCore/QRect>
#include <QtCore/QString>

#include "shell/ui/float_wnd.h"

class CCorvantiViewFullpage;
class IFullPageHost;
class IViewHost;

class CFloatFullpageWnd : public CFloatWnd {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "cvFloatFullpageWindow";
  static constexpr int kMaxWindows = 5;

  CFloatFullpageWnd();
  ~CFloatFullpageWnd() override;

  // Counts the window and makes it with its view over `rect` (the view
  // asks `host` and `viewHost` what the copied page asked); false when five
  // already live (the object must then be deleted).
  bool Create(const QRect& rect, const QString& caption, IFullPageHost& host, IViewHost& viewHost);
  void SetTitle(const QString& title) { m_title = title; }
  QString GetTitle() const override { return m_title; }
  CCorvantiViewFullpage* GetHostedView() const { return m_view; }
  static int GetLiveCount();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CCorvantiViewFullpage* m_view = nullptr;  // a child of the window
  QString m_title;
  bool m_counted = false;
};
