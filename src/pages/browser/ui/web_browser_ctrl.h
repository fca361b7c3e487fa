// CWebBrowserCtrl: the web view of the browser page. Pages show in Qt
// WebEngine when the program was built with it; otherwise addresses open in
// the desktop's web browser and the control only says where they went.
// Either way only web pages and the blank page are navigated.
#pragma once

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <string>

class QLabel;

// What shows the pages.
class CBrowserEngine {
 public:
  virtual ~CBrowserEngine() = default;
  virtual QWidget* Widget() = 0;
  virtual void Load(const QUrl& url) = 0;
  virtual void Back() = 0;
  virtual void Forward() = 0;
  virtual void Stop() = 0;
  virtual void Reload() = 0;
  virtual QString Title() const = 0;
  virtual QUrl Url() const = 0;
  // Whether back, forward, stop and refresh mean anything here.
  virtual bool HasHistory() const = 0;
};

// The web view of the build (null without Qt WebEngine); `changed` runs
// when the page's title or address changes.
std::unique_ptr<CBrowserEngine> MakeWebViewEngine(QWidget* parent, std::function<void()> changed);

class CWebBrowserCtrl : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kControlId = 40;

  explicit CWebBrowserCtrl(QWidget* parent = nullptr);
  ~CWebBrowserCtrl() override;

  // Whether this build shows pages itself.
  static bool HasWebView();
  // Off: the controls made from now on open addresses through the desktop
  // even where the web view exists (a road test that should not start
  // the web view's processes).
  static void SetWebViewEnabled(bool enabled);
  bool IsWebView() const { return m_webView; }

  // False (nothing loaded) for an address that is not a web page.
  bool Navigate(const std::string& address);
  void GoBack();
  void GoForward();
  void Stop();
  void Refresh();
  bool HasHistory() const;
  // The shown page's title and address.
  std::string GetLocationName() const;
  std::string GetLocationURL() const;

 signals:
  void locationChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::unique_ptr<CBrowserEngine> m_engine;
  bool m_webView = false;
};
