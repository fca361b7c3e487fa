/*
 * The page is a bar over a web control, or one docked window that replaces both. CreateControls
 * makes the two children on demand, whether the first show, a Navigate call or a loaded archive
 * comes first. Addresses go to the bar through SetAddress, while NavigateControl leads to the web
 * control and reports a refusal on the status bar. Once m_docked is set, LayoutChildren does
 * nothing and the refit timer keeps the geometry.
 */
#include "pages/browser/ui/browser_view.h"

#include <QtGui/QWindow>

#include "pages/browser/browser_page.h"
#include "pages/browser/ui/browser_address_bar.h"
#include "pages/browser/ui/web_browser_ctrl.h"
#include "platform/archive.h"
#include "settings/app_settings.h"

namespace {

// A static inside the function exists from its first use, whatever the start-up order; while it is
// empty, CreateControls takes CFavorites::DefaultFolder().
std::filesystem::path& FavoritesFolder() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

void CCorvantiViewBrowser::SetFavoritesFolder(const std::filesystem::path& folder) { FavoritesFolder() = folder; }

CCorvantiViewBrowser::CCorvantiViewBrowser(QWidget* parent) : CCorvantiView(parent) {
  m_refitTimer.setInterval(kRefitMs);
  connect(&m_refitTimer, &QTimer::timeout, this, &CCorvantiViewBrowser::OnRefitTimer);
}

// A docked foreign window is held through a wrapper of our own: the
// container deletes the wrapper, never the other program's window.
CCorvantiViewBrowser::~CCorvantiViewBrowser() = default;

// Repeated calls make nothing twice. m_saved has to be filled before the first call, because the
// bar receives it when it is made.
void CCorvantiViewBrowser::CreateControls() {
  if (m_browser == nullptr) {
    m_browser = new CWebBrowserCtrl(*this);
    m_browser->show();
  }
  if (m_bar == nullptr) {
    m_bar = new CBrowserAddressBar(this);
    const std::filesystem::path folder = FavoritesFolder().empty() ? CFavorites::DefaultFolder() : FavoritesFolder();
    m_bar->CreateBar(this, m_saved, folder);
    m_bar->show();
  }
  LayoutChildren();
}

void CCorvantiViewBrowser::OnInitialUpdate() {
  m_bInitialised = true;
  CreateControls();
  m_bar->SetAddress(CBrowserHomePages::ForLanguage(AppSettings().m_nLanguage));
}

void CCorvantiViewBrowser::showEvent(QShowEvent* event) {
  CCorvantiView::showEvent(event);
  if (!m_bInitialised) OnInitialUpdate();
}

void CCorvantiViewBrowser::Navigate(const std::string& address) {
  CreateControls();
  m_bar->SetAddress(address);
}

void CCorvantiViewBrowser::NavigateControl(const std::string& address) {
  if (m_browser == nullptr) return;
  if (!m_browser->Navigate(address))
    SetStatusText("Only web pages (http and https) open here: " + address.substr(0, 200));
}

void CCorvantiViewBrowser::OnAfterOnline() {
  if (m_bActivated) return;
  m_bActivated = true;
  if (m_browser != nullptr) NavigateControl(m_bar ? m_bar->GetHistoryEntry(0) : std::string(kBlankPage));
}

void CCorvantiViewBrowser::Serialize(CArchive& ar) {
  CCorvantiView::Serialize(ar);
  if (ar.IsStoring()) {
    // Without a bar there is no live history, so m_saved is written instead.
    std::vector<std::string> saved = m_bar ? m_bar->History().Saved() : m_saved;
    SerializeBrowserHistory(ar, saved);
    return;
  }
  // Read into a local first: if the archive throws, m_saved keeps its former content.
  std::vector<std::string> saved;
  SerializeBrowserHistory(ar, saved);
  m_saved = std::move(saved);
  CreateControls();
}

void CCorvantiViewBrowser::EmbedWindow(WId id) {
  // Null where the platform has no foreign windows (the offscreen one).
  if (QWindow* window = QWindow::fromWinId(id)) {
    DockWindow(window);
  } else {
    SetStatusText("This desktop cannot show another program's window in a page.");
  }
}

void CCorvantiViewBrowser::DockWindow(QWindow* window) {
  window->setFlags((window->flags() & ~(Qt::WindowTitleHint | Qt::Popup)) | Qt::Widget);
  if (m_browser) m_browser->hide();
  if (m_bar) m_bar->hide();
  // The container owns its window, so deleting the old one also ends the window docked before.
  delete m_docked;
  m_docked = QWidget::createWindowContainer(window, this);
  m_docked->setObjectName(QStringLiteral("browserDockedWindow"));
  m_docked->setGeometry(0, 0, width(), height());
  m_docked->show();
  activateWindow();
  m_refitTimer.start();
}

// Many resizes between two ticks cost one refit: they just set m_bRefit, which is cleared here
// after the new geometry is applied.
void CCorvantiViewBrowser::OnRefitTimer() {
  if (m_docked == nullptr || !m_bRefit) return;
  m_docked->setGeometry(rect());
  m_docked->show();
  activateWindow();
  m_docked->update();
  m_bRefit = false;
}

void CCorvantiViewBrowser::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  if (m_docked != nullptr) {
    m_bRefit = true;
    return;
  }
  LayoutChildren();
}

void CCorvantiViewBrowser::LayoutChildren() {
  if (m_docked != nullptr) return;
  if (m_bar != nullptr) {
    m_bar->setGeometry(0, 0, width(), CBrowserAddressBar::kHeight);
    m_bar->ResizeAddressBox(width());
  }
  // A page 20 pixels high would leave 20 - 34 = -14 for the control; the max turns that into 0.
  if (m_browser != nullptr)
    m_browser->setGeometry(0, CBrowserAddressBar::kHeight, width(),
                           std::max(0, height() - CBrowserAddressBar::kHeight));
}
