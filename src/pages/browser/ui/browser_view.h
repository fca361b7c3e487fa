// CCorvantiViewBrowser: the web browser page, a web view under an address
// bar with history and favourites. It can also dock another program's
// window in its place.
#pragma once

#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/ui/view/corvanti_view.h"

class CBrowserAddressBar;
class CWebBrowserCtrl;

class CCorvantiViewBrowser : public CCorvantiView {
  Q_OBJECT

 public:
  static constexpr const char* kClassName = "CCorvantiViewBrowser";
  static constexpr int kRefitMs = 1000;

  explicit CCorvantiViewBrowser(QWidget* parent = nullptr);
  ~CCorvantiViewBrowser() override;

  const char* GetRunTimeClassName() const override { return kClassName; }

  // Shows the address in the box and navigates there.
  void Navigate(const std::string& address);
  // Docks a foreign top-level window in place of the control and the bar,
  // fitting it to the page once a second after a resize or repaint.
  void EmbedWindow(WId window);
  // The same for a window of this program's own (the container owns it).
  void DockWindow(QWindow* window);
  // The control navigates to `address`; a refused address is said on the
  // status bar.
  void NavigateControl(const std::string& address);

  CWebBrowserCtrl* Browser() const { return m_browser; }
  CBrowserAddressBar* Bar() const { return m_bar; }
  QWidget* DockedWindow() const { return m_docked; }
  bool IsActivated() const { return m_bActivated; }

  // Where the favourites are read and added (the program folder's
  // "Favorites" unless a test points elsewhere).
  static void SetFavoritesFolder(const std::filesystem::path& folder);

  void OnAfterOnline() override;
  void Serialize(CArchive& ar) override;
  void OnDraw(QPainter&) override { m_bRefit = true; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  void OnInitialUpdate();
  void LayoutChildren();
  void OnRefitTimer();

  QWidget* m_docked = nullptr;
  CWebBrowserCtrl* m_browser = nullptr;
  CBrowserAddressBar* m_bar = nullptr;
  bool m_bRefit = false;
  bool m_bActivated = false;
  bool m_bInitialised = false;
  std::vector<std::string> m_saved;
  QTimer m_refitTimer;
};
