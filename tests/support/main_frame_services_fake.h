// The main frame's services in one fake for tests. An answer the test fills
// replaces the frame's; one left empty gives what a frame without the
// program's parts gets (exec(), the desktop's bell, nothing there).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "shell/ui/main_frame_services.h"

namespace testsupport {

// Forwards the frame's service calls to std::function members that a test sets, so a test can
// script or record one service and leave the rest alone. The members are looked up at call time,
// so they may be set, swapped or emptied between calls. For an empty member, dialogs, beeps and
// URLs go to the base class, while the other calls do nothing or return false or 0. Whatever a
// member captures by reference must live as long as calls can arrive.
class MainFrameServicesFake final : public CNullMainFrameServices {
 public:
  std::function<int(QDialog&)> runDialog;
  std::function<bool(const std::string& wav)> playWave;
  std::function<void(int frequency, int milliseconds)> beep;
  std::function<void()> closeAllFloatWnds;
  std::function<void()> pumpExport;
  std::function<bool()> spreadsheetLinkOpen;
  std::function<void()> closeSpreadsheetLinks;
  std::function<void()> stepMarquee;
  std::function<void(int kind, int stringId)> marqueeNews;
  std::function<void(int kind, const std::string& text)> marqueeText;
  std::function<void()> clearMarquee;
  std::function<void()> marqueeUnsubscribe;
  std::function<void()> marqueeSubscribe;
  std::function<void()> marqueeClearNews;
  // Filling this also makes HasMarqueeSymbolDlg() report true, even if the function itself returns
  // false.
  std::function<bool(QWidget* parent)> runMarqueeSymbolDlg;
  // Returns nothing, because being set is what counts as the dialog having been shown.
  std::function<void(QWidget* parent, CAccessPortManager& manager)> gatewayDialog;
  std::function<bool(const std::filesystem::path& file)> openFullPage;
  std::function<int(CCorvantiView* chart)> requestChartData;
  std::function<void(const std::string& viewClass, const std::string& ext, const std::string& market, const QPoint& at)>
      openInfoPage;
  std::function<bool(const QUrl& url)> openUrl;

  int RunDialog(QDialog& dialog) override {
    return runDialog ? runDialog(dialog) : CNullMainFrameServices::RunDialog(dialog);
  }
  // The && tests the member first, since calling an empty std::function throws
  // std::bad_function_call. False therefore means either no member or a member that returned
  // false.
  bool PlayWave(const std::string& wav) override { return playWave && playWave(wav); }
  void Beep(int frequency, int milliseconds) override {
    if (beep)
      beep(frequency, milliseconds);
    else
      CNullMainFrameServices::Beep(frequency, milliseconds);
  }
  void CloseAllFloatWnds() override { Call(closeAllFloatWnds); }
  void PumpExportLink() override { Call(pumpExport); }
  bool IsSpreadsheetLinkOpen() override { return spreadsheetLinkOpen && spreadsheetLinkOpen(); }
  void CloseSpreadsheetLinks() override { Call(closeSpreadsheetLinks); }
  void StepMarquee() override { Call(stepMarquee); }
  void AddMarqueeNews(int kind, int stringId) override {
    if (marqueeNews) marqueeNews(kind, stringId);
  }
  void AddMarqueeText(int kind, const std::string& text) override {
    if (marqueeText) marqueeText(kind, text);
  }
  void ClearMarquee() override { Call(clearMarquee); }
  void MarqueeUnsubscribe() override { Call(marqueeUnsubscribe); }
  void MarqueeSubscribe() override { Call(marqueeSubscribe); }
  void MarqueeClearNews() override { Call(marqueeClearNews); }
  // Asks only whether the member is set and does not run it, so a query leaves no trace in a test
  // that counts runs.
  bool HasMarqueeSymbolDlg() override { return static_cast<bool>(runMarqueeSymbolDlg); }
  bool RunMarqueeSymbolDlg(QWidget* parent) override { return runMarqueeSymbolDlg && runMarqueeSymbolDlg(parent); }
  bool ShowGatewayDialog(QWidget* parent, CAccessPortManager& manager) override {
    if (!gatewayDialog) return false;
    gatewayDialog(parent, manager);
    return true;
  }
  bool OpenFullPage(CMainFrame&, const std::filesystem::path& file) override {
    return openFullPage && openFullPage(file);
  }
  // The frame is not passed on; a member returning 3 gives 3, an empty one 0.
  int RequestChartData(CMainFrame&, CCorvantiView* chart) override {
    return requestChartData ? requestChartData(chart) : 0;
  }
  bool OpenUrl(const QUrl& url) override { return openUrl ? openUrl(url) : CNullMainFrameServices::OpenUrl(url); }
  // True says only that a member was there to take the request; the member cannot report failure.
  bool OpenInfoPage(const std::string& viewClass, const std::string& ext, const std::string& market,
                    const QPoint& at) override {
    if (!openInfoPage) return false;
    openInfoPage(viewClass, ext, market, at);
    return true;
  }

 private:
  // Shared by the services without arguments or result; those with arguments make the same check
  // themselves.
  static void Call(const std::function<void()>& step) {
    if (step) step();
  }
};

}  // namespace testsupport
