// The main frame's services as the composed program has them: the desktop's
// dialogs and bell, the application's export link, the quote marquee in the
// frame's ticker bar, full pages and chart loading.
#pragma once

#include <QtCore/QPointer>

#include "shell/ui/main_frame_services.h"
#include "shell/ui/popup/open_file_wnd.h"

class CCorvantiApp;
class CMarqueeBar;
class IViewHost;

// The chart data windows, which the open-file popup hides while it shows.
class CProgramPopupHost final : public CNullPopupHost {
 public:
  QWidget* DataListWnd() override;
  QWidget* DataWnd() override;
};

class CProgramFrameServices final : public IMainFrameServices {
 public:
  // `app`, `views` and `viewHost` (whose print dialog Print Screen shows)
  // outlive the services.
  CProgramFrameServices(CCorvantiApp& app, IPageViewOps& views, IViewHost& viewHost)
      : m_app(app), m_views(views), m_viewHost(viewHost) {}
  // The marquee line is a child of the frame's ticker bar, so it is made
  // after the frame and handed over here once.
  void SetMarquee(CMarqueeBar* line);

  int RunDialog(QDialog& dialog) override;
  bool PlayWave(const std::string& wav) override;
  void Beep(int frequency, int milliseconds) override;
  int PrintPicture(QWidget* parent, const QImage& picture) override;
  void CloseAllFloatWnds() override;
  void PumpExportLink() override;
  bool IsSpreadsheetLinkOpen() override;
  void CloseSpreadsheetLinks() override;
  void StepMarquee() override;
  void AddMarqueeNews(int kind, int stringId) override;
  void AddMarqueeText(int kind, const std::string& text) override;
  void ClearMarquee() override;
  void MarqueeUnsubscribe() override;
  void MarqueeSubscribe() override;
  void MarqueeClearNews() override;
  bool HasMarqueeSymbolDlg() override;
  bool RunMarqueeSymbolDlg(QWidget* parent) override;
  bool ShowGatewayDialog(QWidget* parent, CAccessPortManager& manager) override;
  bool OpenFullPage(CMainFrame& frame, const std::filesystem::path& file) override;
  int RequestChartData(CMainFrame& frame, CCorvantiView* chart) override;
  bool OpenInfoPage(const std::string& viewClass, const std::string& ext, const std::string& market,
                    const QPoint& at) override;
  IPageViewOps& PageViews() override { return m_views; }
  bool IsNewsReady() override;
  void DropNewsList() override;
  IPopupHost& PopupHost() override { return m_popups; }
  // Where the views' web pages go (the desktop's browser, or a test's
  // answers over the views' host).
  bool OpenUrl(const QUrl& url) override;

 private:
  CCorvantiApp& m_app;
  IPageViewOps& m_views;
  IViewHost& m_viewHost;
  CProgramPopupHost m_popups;
  QPointer<CMarqueeBar> m_marquee;
};
