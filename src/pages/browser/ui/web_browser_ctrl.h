// CWebBrowserCtrl: the web view of the browser page. Pages show in Qt
// WebEngine when the program was built with it and the engine can start in
// this process; otherwise addresses open in the desktop's web browser and
// the control says why and where they went. Either way only web pages and
// the blank page are navigated.
#pragma once

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>
#include <memory>
#include <string>

class QLabel;
class CCorvantiView;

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

// What an engine tells the control that shows it.
class CBrowserEngineHost {
 public:
  virtual void OnEngineLocationChanged() = 0;
  // The engine stopped working (its page process ended); `why` says so.
  virtual void OnEngineFailed(const QString& why) = 0;

 protected:
  ~CBrowserEngineHost() = default;
};

// Why the web view cannot start in this process (the build has none, its
// helper program or data are missing, or it would have to run as root,
// which its sandbox refuses); empty when it can. Checked before the engine
// is made: the engine ends the whole process when it cannot start. The
// sandbox is never switched off here; a user who switched it off himself
// (QTWEBENGINE_DISABLE_SANDBOX, "--no-sandbox") gets the web view.
QString WebViewObstacle();
// The web view of the build (null without Qt WebEngine).
std::unique_ptr<CBrowserEngine> MakeWebViewEngine(QWidget* parent, CBrowserEngineHost& host);

class CWebBrowserCtrl : public QWidget, private CBrowserEngineHost {
  Q_OBJECT

 public:
  static constexpr int kControlId = 40;

  // Lives inside `page`, whose host opens the desktop's web browser.
  explicit CWebBrowserCtrl(CCorvantiView& page);
  ~CWebBrowserCtrl() override;

  // Whether this build shows pages itself.
  static bool HasWebView();
  // Off: the controls made from now on open addresses through the desktop
  // even where the web view exists (a road test that should not start
  // the web view's processes).
  static void SetWebViewEnabled(bool enabled);
  bool IsWebView() const { return m_webView; }
  // Why the desktop stands in for the web view (empty while it shows pages
  // itself, or when a test turned it off).
  const QString& WhyNoWebView() const { return m_whyNot; }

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
  void OnEngineLocationChanged() override;
  void OnEngineFailed(const QString& why) override;
  // The desktop in place of the engine, saying `why`.
  void UseDesktop(const QString& why);

  CCorvantiView& m_page;
  std::unique_ptr<CBrowserEngine> m_engine;
  bool m_webView = false;
  QString m_whyNot;
};
