// What the main frame asks of the program around it: the desktop (dialogs,
// sounds), the application's floating windows and export link, the quote
// marquee on its ticker bar, and the pages that open from its commands. The
// composition implements it once and hands it to the frame as it is made.
#pragma once

#include <QtCore/QPoint>
#include <filesystem>
#include <string>

#include "shell/ui/frame/frame_page_host.h"

class CAccessPortManager;
class CCorvantiView;
class CMainFrame;
class IPopupHost;
class QUrl;
class QDialog;
class QImage;
class QWidget;

class IMainFrameServices {
 public:
  virtual ~IMainFrameServices() = default;

  // ---- the desktop ----
  // Runs a modal dialog of the frame.
  virtual int RunDialog(QDialog& dialog) = 0;
  // Plays a WAV file's bytes; false when nothing could play it (the frame
  // then beeps).
  virtual bool PlayWave(const std::string& wav) = 0;
  virtual void Beep(int frequency, int milliseconds) = 0;
  // Prints the picture landscape on one page: 1 printed, 0 cancelled, -1 no
  // printer to print on.
  virtual int PrintPicture(QWidget* parent, const QImage& picture) = 0;

  // ---- the application ----
  // Closing the frame first closes every floating window.
  virtual void CloseAllFloatWnds() = 0;
  // The export link's pump, run on every pump tick.
  virtual void PumpExportLink() = 0;
  // The spreadsheet links' state and close.
  virtual bool IsSpreadsheetLinkOpen() = 0;
  virtual void CloseSpreadsheetLinks() = 0;

  // ---- the quote marquee ----
  // Its step (timer 700), its notices and emptying it when a login completes.
  virtual void StepMarquee() = 0;
  virtual void AddMarqueeNews(int kind, int stringId) = 0;
  virtual void AddMarqueeText(int kind, const std::string& text) = 0;
  virtual void ClearMarquee() = 0;
  virtual void MarqueeUnsubscribe() = 0;
  virtual void MarqueeSubscribe() = 0;
  virtual void MarqueeClearNews() = 0;
  // Whether there is a symbol list dialog, and running it (true: OK).
  virtual bool HasMarqueeSymbolDlg() = 0;
  virtual bool RunMarqueeSymbolDlg(QWidget* parent) = 0;

  // ---- other parts ----
  // The access-port manager's settings dialog; false when there is none.
  virtual bool ShowGatewayDialog(QWidget* parent, CAccessPortManager& manager) = 0;
  // Opens a full page file in the frame's active child frame.
  virtual bool OpenFullPage(CMainFrame& frame, const std::filesystem::path& file) = 0;
  // Starts a chart view's history request; its result is AddLoadingChart's.
  virtual int RequestChartData(CMainFrame& frame, CCorvantiView* chart) = 0;
  // A right click on the Fullpage bar: the market's pages in the open-file
  // popup at `at`; false when the popup is not there.
  virtual bool OpenInfoPage(const std::string& viewClass, const std::string& ext, const std::string& market,
                            const QPoint& at) = 0;
  // What the child frames' pages ask of pages of other kinds.
  virtual IPageViewOps& PageViews() = 0;
  // The news list the headline pages keep: whether it is there (logged in,
  // with its cache and watch manager), and dropping it once the interface
  // language changed.
  virtual bool IsNewsReady() = 0;
  virtual void DropNewsList() = 0;
  // What the frame's Open File popup and workspace list ask of the program.
  virtual IPopupHost& PopupHost() = 0;
  // A web address the frame's commands and pages open (Help, the
  // announcement, the news page); false when it could not be opened.
  virtual bool OpenUrl(const QUrl& url) = 0;
};

// A frame without the program's parts: dialogs run with exec(), alerts beep
// with the desktop's bell, and whatever belongs to another part is not
// there (nothing to close, pump or step; no gateway, page or chart request,
// nothing prints, the null page views, no news list, the null popup host);
// web addresses go to the desktop's browser.
class CNullMainFrameServices : public IMainFrameServices {
 public:
  int RunDialog(QDialog& dialog) override;
  bool PlayWave(const std::string&) override { return false; }
  void Beep(int frequency, int milliseconds) override;
  int PrintPicture(QWidget*, const QImage&) override { return -1; }
  void CloseAllFloatWnds() override {}
  void PumpExportLink() override {}
  bool IsSpreadsheetLinkOpen() override { return false; }
  void CloseSpreadsheetLinks() override {}
  void StepMarquee() override {}
  void AddMarqueeNews(int, int) override {}
  void AddMarqueeText(int, const std::string&) override {}
  void ClearMarquee() override {}
  void MarqueeUnsubscribe() override {}
  void MarqueeSubscribe() override {}
  void MarqueeClearNews() override {}
  bool HasMarqueeSymbolDlg() override { return false; }
  bool RunMarqueeSymbolDlg(QWidget*) override { return false; }
  bool ShowGatewayDialog(QWidget*, CAccessPortManager&) override { return false; }
  bool OpenFullPage(CMainFrame&, const std::filesystem::path&) override { return false; }
  int RequestChartData(CMainFrame&, CCorvantiView*) override { return 0; }
  bool OpenInfoPage(const std::string&, const std::string&, const std::string&, const QPoint&) override {
    return false;
  }
  IPageViewOps& PageViews() override { return m_views; }
  bool IsNewsReady() override { return false; }
  void DropNewsList() override {}
  IPopupHost& PopupHost() override;
  bool OpenUrl(const QUrl& url) override;

 private:
  CNullPageViewOps m_views;
};
