// The only file that sees Qt WebEngine, so that its headers cost one
// compile.
#include <unistd.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QLibraryInfo>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineWidgets/QWebEngineView>

#include "pages/browser/browser_page.h"
#include "pages/browser/ui/web_browser_ctrl.h"

namespace {

// Where the engine looks for a file of its own: the folder an environment
// variable names, else Qt's folder of that kind, else the program's folder.
bool EngineFileExists(const char* variable, QLibraryInfo::LibraryPath qtFolder, const QString& subFolder,
                      const QString& name, bool executable) {
  auto usable = [&](const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && (!executable || info.isExecutable());
  };
  const QString named = qEnvironmentVariable(variable);
  // The helper's variable names the program itself, the data's a folder.
  if (!named.isEmpty()) return usable(executable ? named : named + QLatin1Char('/') + name);
  const QString appFolder = QCoreApplication::applicationDirPath();
  for (const QString& folder : {QLibraryInfo::path(qtFolder) + subFolder, appFolder, appFolder + subFolder})
    if (usable(folder + QLatin1Char('/') + name)) return true;
  return false;
}

// Whether the user started the program with the engine's sandbox off; the
// program itself never turns it off.
bool SandboxOffByUser() {
  if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return true;
  if (qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QStringLiteral("--no-sandbox"))) return true;
  // Arguments after --webEngineArgs go to the engine.
  const QStringList args = QCoreApplication::arguments();
  const qsizetype from = args.indexOf(QStringLiteral("--webEngineArgs"));
  return from >= 0 && args.indexOf(QStringLiteral("--no-sandbox"), from) > from;
}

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
  CWebViewEngine(QWidget* parent, CBrowserEngineHost& host) : m_view(new QWebEngineView(parent)) {
    auto* page = new CGuardedPage(m_view);
    m_view->setPage(page);
    QObject::connect(m_view, &QWebEngineView::titleChanged, m_view,
                     [&host](const QString&) { host.OnEngineLocationChanged(); });
    QObject::connect(m_view, &QWebEngineView::urlChanged, m_view,
                     [&host](const QUrl&) { host.OnEngineLocationChanged(); });
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, m_view,
                     [&host](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                       if (status != QWebEnginePage::NormalTerminationStatus)
                         host.OnEngineFailed(QStringLiteral("the web view's page process stopped"));
                     });
  }
  ~CWebViewEngine() override { delete m_view; }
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

QString WebViewObstacle() {
  // Each of these ends the process inside the engine rather than failing.
  if (!EngineFileExists("QTWEBENGINEPROCESS_PATH", QLibraryInfo::LibraryExecutablesPath, QString(),
                        QStringLiteral("QtWebEngineProcess"), true))
    return QStringLiteral("the web engine's helper program (QtWebEngineProcess) is not installed");
  if (!EngineFileExists("QTWEBENGINE_RESOURCES_PATH", QLibraryInfo::DataPath, QStringLiteral("/resources"),
                        QStringLiteral("qtwebengine_resources.pak"), false))
    return QStringLiteral("the web engine's data (qtwebengine_resources.pak) is not installed");
  if ((::geteuid() == 0 || ::getuid() == 0) && !SandboxOffByUser())
    return QStringLiteral("the program runs as root, and the web engine does not start as root with its sandbox on");
  return {};
}

std::unique_ptr<CBrowserEngine> MakeWebViewEngine(QWidget* parent, CBrowserEngineHost& host) {
  return std::make_unique<CWebViewEngine>(parent, host);
}
