/*
 * The control passes each browser action to one engine, chosen in the constructor: the built-in
 * web view, or a label that tells what was sent to the desktop. m_engine is set by the end of the
 * constructor and later just replaced, so the methods use it without a null check. Engines report
 * back through CBrowserEngineHost, which leads to the locationChanged signal or, after a failure,
 * to a swap to the desktop engine.
 */
#include "pages/browser/ui/web_browser_ctrl.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

#include "pages/browser/browser_page.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_host.h"

namespace {

bool g_webViewEnabled = true;

// Without a web view of our own: a web page goes to the desktop's browser
// (through the frame's hook when one is installed), the blank page empties
// the control. `why` (when the web view could not start) stays on show.
class CDesktopEngine : public CBrowserEngine {
 public:
  CDesktopEngine(CCorvantiView& page, QWidget* parent, CBrowserEngineHost& host, const QString& why)
      : m_page(page), m_label(new QLabel(parent)), m_host(host) {
    m_label->setObjectName(QStringLiteral("browserDesktopNote"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setAutoFillBackground(true);
    m_label->setBackgroundRole(QPalette::Base);
    if (!why.isEmpty())
      m_note =
          QStringLiteral("The web view is not available: %1.\nWeb pages open in the desktop's web browser.").arg(why);
    m_label->setText(m_note);
    m_label->show();
  }
  // A member engine is destroyed before QWidget deletes its children, so the label leaves its
  // parent first and is deleted once.
  ~CDesktopEngine() override { delete m_label; }
  QWidget* Widget() override { return m_label; }
  void Load(const QUrl& url) override {
    m_url = url;
    QString text;
    if (url.scheme() != QStringLiteral("about")) {
      const bool opened = m_page.ViewHost().OpenUrl(url);
      text = opened ? QStringLiteral("Opened in the desktop's web browser:\n%1").arg(url.toString())
                    : QStringLiteral("The desktop could not open:\n%1").arg(url.toString());
    }
    // Without a note the text stands alone, for the blank page the note stands alone, and
    // otherwise an empty line parts them.
    m_label->setText(m_note.isEmpty() ? text : text.isEmpty() ? m_note : m_note + QStringLiteral("\n\n") + text);
    m_host.OnEngineLocationChanged();
  }
  void Back() override {}
  void Forward() override {}
  void Stop() override {}
  void Reload() override {}
  QString Title() const override { return m_url.host(); }
  QUrl Url() const override { return m_url; }
  bool HasHistory() const override { return false; }

 private:
  CCorvantiView& m_page;
  QLabel* m_label;
  CBrowserEngineHost& m_host;
  QString m_note;
  QUrl m_url;
};

}  // namespace

#ifndef CV_HAVE_WEBENGINE
QString WebViewObstacle() { return QStringLiteral("this build of the program has no web view"); }
std::unique_ptr<CBrowserEngine> MakeWebViewEngine(QWidget*, CBrowserEngineHost&) { return nullptr; }
#endif

bool CWebBrowserCtrl::HasWebView() {
#ifdef CV_HAVE_WEBENGINE
  return true;
#else
  return false;
#endif
}

void CWebBrowserCtrl::SetWebViewEnabled(bool enabled) { g_webViewEnabled = enabled; }

CWebBrowserCtrl::CWebBrowserCtrl(CCorvantiView& page) : QWidget(&page), m_page(page) {
  setObjectName(QStringLiteral("browserControl"));
  // When switched off, m_whyNot stays empty and the desktop label carries no explanation.
  if (g_webViewEnabled) {
    m_whyNot = WebViewObstacle();
    if (m_whyNot.isEmpty()) m_engine = MakeWebViewEngine(this, *this);
  }
  m_webView = m_engine != nullptr;
  if (!m_engine) UseDesktop(m_whyNot);
}

CWebBrowserCtrl::~CWebBrowserCtrl() = default;

void CWebBrowserCtrl::UseDesktop(const QString& why) {
  m_whyNot = why;
  m_webView = false;
  // The base is private, so the conversion has to happen here; make_unique could not do it inside
  // its own code.
  CBrowserEngineHost& host = *this;
  m_engine = std::make_unique<CDesktopEngine>(m_page, this, host, why);
  m_engine->Widget()->setGeometry(rect());
}

void CWebBrowserCtrl::OnEngineLocationChanged() { emit locationChanged(); }

void CWebBrowserCtrl::OnEngineFailed(const QString& why) {
  // Not from inside the engine's own signal: the engine goes with the swap.
  QTimer::singleShot(0, this, [this, why] {
    // A second failure queued before the swap finds m_webView false and does nothing.
    if (!m_webView) return;
    // Read before the swap, since the new desktop engine starts with an empty address.
    const std::string shown = GetLocationURL();
    UseDesktop(why);
    // The page that was on show opens through the desktop.
    if (!Navigate(shown)) emit locationChanged();
  });
}

// True means that the address was handed to the engine, not that a page appeared: the desktop may
// still fail to open it. On false the engine is not touched and the shown page stays.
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
// The fully encoded form is plain ASCII, so OnEngineFailed can give it back to Navigate, which
// reads bytes as Latin-1.
std::string CWebBrowserCtrl::GetLocationURL() const {
  return m_engine->Url().toString(QUrl::FullyEncoded).toStdString();
}

void CWebBrowserCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_engine->Widget()->setGeometry(rect());
}
