// The only file that sees Qt WebEngine, so that its headers cost one
// compile.
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineWidgets/QWebEngineView>

#include "pages/browser/browser_page.h"
#include "pages/browser/ui/web_browser_ctrl.h"

namespace {

// A page that navigates only to web pages and keeps quiet: script dialogs
// are not shown (the page answers them as if cancelled), new windows are
// not opened, local files are out of reach.
class CGuardedPage : public QWebEnginePage {
 public:
  explicit CGuardedPage(QObject* parent) : QWebEnginePage(parent) {
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    return IsNavigableAddress(url.toString(QUrl::FullyEncoded).toStdString());
  }
  void javaScriptAlert(const QUrl&, const QString&) override {}
  bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
  bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

class CWebViewEngine : public CBrowserEngine {
 public:
  CWebViewEngine(QWidget* parent, std::function<void()> changed) : m_view(new QWebEngineView(parent)) {
    m_view->setPage(new CGuardedPage(m_view));
    QObject::connect(m_view, &QWebEngineView::titleChanged, m_view, [changed](const QString&) { changed(); });
    QObject::connect(m_view, &QWebEngineView::urlChanged, m_view, [changed](const QUrl&) { changed(); });
  }
  QWidget* Widget() override { return m_view; }
  void Load(const QUrl& url) override { m_view->load(url); }
  void Back() override { m_view->back(); }
  void Forward() override { m_view->forward(); }
  void Stop() override { m_view->stop(); }
  void Reload() override { m_view->reload(); }
  QString Title() const override { return m_view->title(); }
  QUrl Url() const override { return m_view->url(); }
  bool HasHistory() const override { return true; }

 private:
  QWebEngineView* m_view;
};

}  // namespace

std::unique_ptr<CBrowserEngine> MakeWebViewEngine(QWidget* parent, std::function<void()> changed) {
  return std::make_unique<CWebViewEngine>(parent, std::move(changed));
}
