#include "pages/browser/ui/web_browser_ctrl.h"

#include <QtGui/QDesktopServices>
#include <QtWidgets/QLabel>

#include "pages/browser/browser_page.h"
#include "shell/ui/frame/frame_page_hooks.h"

namespace {

bool g_webViewEnabled = true;

// Without a web view of our own: a web page goes to the desktop's browser
// (through the frame's hook when one is installed), the blank page empties
// the control.
class CDesktopEngine : public CBrowserEngine {
 public:
  explicit CDesktopEngine(QWidget* parent, std::function<void()> changed)
      : m_label(new QLabel(parent)), m_changed(std::move(changed)) {
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setAutoFillBackground(true);
    m_label->setBackgroundRole(QPalette::Base);
  }
  QWidget* Widget() override { return m_label; }
  void Load(const QUrl& url) override {
    m_url = url;
    if (url.scheme() == QStringLiteral("about")) {
      m_label->clear();
    } else {
      auto& hooks = GetFramePageHooks();
      const bool opened = hooks.openUrl ? hooks.openUrl(url) : QDesktopServices::openUrl(url);
      m_label->setText(opened ? QStringLiteral("Opened in the desktop's web browser:\n%1").arg(url.toString())
                              : QStringLiteral("The desktop could not open:\n%1").arg(url.toString()));
    }
    if (m_changed) m_changed();
  }
  void Back() override {}
  void Forward() override {}
  void Stop() override {}
  void Reload() override {}
  QString Title() const override { return m_url.host(); }
  QUrl Url() const override { return m_url; }
  bool HasHistory() const override { return false; }

 private:
  QLabel* m_label;
  QUrl m_url;
  std::function<void()> m_changed;
};

}  // namespace

#ifndef CV_HAVE_WEBENGINE
std::unique_ptr<CBrowserEngine> MakeWebViewEngine(QWidget*, std::function<void()>) { return nullptr; }
#endif

bool CWebBrowserCtrl::HasWebView() {
#ifdef CV_HAVE_WEBENGINE
  return true;
#else
  return false;
#endif
}

void CWebBrowserCtrl::SetWebViewEnabled(bool enabled) { g_webViewEnabled = enabled; }

CWebBrowserCtrl::CWebBrowserCtrl(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("browserControl"));
  auto changed = [this] { emit locationChanged(); };
  if (g_webViewEnabled) m_engine = MakeWebViewEngine(this, changed);
  m_webView = m_engine != nullptr;
  if (!m_engine) m_engine = std::make_unique<CDesktopEngine>(this, changed);
  m_engine->Widget()->setGeometry(rect());
}

CWebBrowserCtrl::~CWebBrowserCtrl() = default;

bool CWebBrowserCtrl::Navigate(const std::string& address) {
  if (!IsNavigableAddress(address)) return false;
  const QUrl url(QString::fromLatin1(address.data(), static_cast<qsizetype>(address.size())), QUrl::StrictMode);
  if (!url.isValid()) return false;
  m_engine->Load(url);
  return true;
}

void CWebBrowserCtrl::GoBack() { m_engine->Back(); }
void CWebBrowserCtrl::GoForward() { m_engine->Forward(); }
void CWebBrowserCtrl::Stop() { m_engine->Stop(); }
void CWebBrowserCtrl::Refresh() { m_engine->Reload(); }
bool CWebBrowserCtrl::HasHistory() const { return m_engine->HasHistory(); }

std::string CWebBrowserCtrl::GetLocationName() const { return m_engine->Title().toUtf8().toStdString(); }
std::string CWebBrowserCtrl::GetLocationURL() const {
  return m_engine->Url().toString(QUrl::FullyEncoded).toStdString();
}

void CWebBrowserCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_engine->Widget()->setGeometry(rect());
}
