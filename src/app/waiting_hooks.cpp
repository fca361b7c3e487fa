#include "app/waiting_hooks.h"

const std::vector<CWaitingHook>& WaitingHooks() {
  using H = CWaitingHook;
  static const std::vector<CWaitingHook> list = {
      {"CMainFrame::ServiceHooks::playWave", H::kDefault,
       "the desktop beep (no sound library plays the alert wave yet)"},
      {"CCorvantiDoc::Hooks::askReplace", H::kDefault, "the desktop's replace question through the prompt service"},
      {"CCorvantiDoc::Hooks::chooseSaveName", H::kDefault, "the desktop's save dialog for workspaces"},
      {"CFramePageHooks::chooseOpenFile", H::kDefault, "the desktop's open dialog through the prompt service"},
      {"CFramePageHooks::openUrl", H::kDefault, "the desktop opens the address"},
      {"CMainFrame::ServiceHooks::runDialog", H::kDefault, "exec() runs the dialog"},
      {"CMainFrame::ServiceHooks::beep", H::kDefault, "the desktop's bell"},
      {"CMainFrame::ServiceHooks::gatewayDialog", H::kDefault,
       "the status line says the gateway service settings are not available: this terminal has no access ports"},
      {"CSplitExWnd::Hooks::chooseBarColor", H::kDefault, "the splitter colour dialog"},
      {"CSplitExWnd::Hooks::execMenu", H::kDefault, "QMenu::exec shows the menu"},
      {"CStudySheetHooks::makeParamPage", H::kDefault, "the parameter page table by the values' class"},
      {"CStudySheetHooks::parentWindow", H::kDefault, "the active window"},
      {"CStudySheetHooks::runModal", H::kDefault, "exec() runs the sheet"},
      {"CStudySheetHooks::targetPane", H::kDefault, "pane 0 first"},
      {"CChartPrintUiHooks::choosePrinter", H::kDefault, "the desktop's print dialog"},
      {"CChartPrintUiHooks::preview", H::kDefault, "the desktop's print preview"},
      {"CChartViewWnd::DataForward::historyBars", H::kDefault,
       "nothing further: the chart model takes every live bar itself and no other part reads them"},
      {"CChartViewWnd::DataForward::cacheDone", H::kDefault,
       "nothing further: the chart model takes every in-place update itself and no other part reads them"},
      {"CChartDrawHooks::drawTools", H::kDefault,
       "an observer after the view drew every family of drawing tools; empty adds nothing"},
      {"CGridTableModel::validateEdit", H::kDefault,
       "every edit is stored; the page takes the edited cell through cellEdited and checks it there"},
  };
  return list;
}
