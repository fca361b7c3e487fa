#include "app/waiting_hooks.h"

const std::vector<CWaitingHook>& WaitingHooks() {
  using H = CWaitingHook;
  static const std::vector<CWaitingHook> list = {
      {"CCorvantiDoc::Hooks::askReplace", H::kDefault, "the desktop's replace question through the prompt service"},
      {"CCorvantiDoc::Hooks::chooseSaveName", H::kDefault, "the desktop's save dialog for workspaces"},
      {"CFramePageHooks::chooseOpenFile", H::kDefault, "the desktop's open dialog through the prompt service"},
      {"CFramePageHooks::openUrl", H::kDefault, "the desktop opens the address"},
      {"CViewHooks::choosePrinter", H::kDefault, "the desktop's print dialog"},
      {"CViewHooks::registerSplitter", H::kDefault,
       "nothing: the parent splitter owns the new one, and a new bar colour repaints every splitter of the window"},
      {"CPopupHost::mdiArea", H::kDefault, "the application's main window"},
      {"CPopupHost::programFolder", H::kDefault, "the program folder"},
      {"CPopupHost::loadWorkspace", H::kDefault, "the application loads the workspace"},
      {"CStudySheetHooks::makeParamPage", H::kDefault, "the parameter page table by the values' class"},
      {"CStudySheetHooks::parentWindow", H::kDefault, "the active window"},
      {"CStudySheetHooks::runModal", H::kDefault, "exec() runs the sheet"},
      {"CStudySheetHooks::targetPane", H::kDefault, "pane 0 first"},
      {"CCorvantiViewMonitor::Hooks::choosePrinter", H::kDefault, "the desktop's print dialog"},
      {"CIntraSheet::Hooks::askBlockVolume", H::kDefault, "the block-volume dialog runs"},
      {"CIntraSheet::Hooks::choosePrinter", H::kDefault, "the desktop's print dialog"},
      {"CIntraSheet::Hooks::closed", H::kDefault,
       "nothing further: closing hides the sheet and starts the owner's recorder timers, which the owner answers"},
      {"CIntraSheet::Hooks::canReload", H::kDefault,
       "nothing: the base view's CanReload returns TRUE and no view overrides it; every host keeps the sheet in "
       "date mode, whose Request reloads through reloadData"},
      {"CMarqueeHooks::randomTip", H::kDefault, "the marquee's own random choice of the next tip"},
      {"CExportLink::Hooks::settings", H::kDefault, "the export settings read from the settings object each time"},
      {"CExportLink::Hooks::findAltCode", H::kDefault, "the current connection's symbol directory"},
      {"CExportLink::Hooks::serialDevice", H::kDefault, "/dev/ttyS(n-1) for COM n"},
      {"CSearchPageHooks::execMenu", H::kDefault, "QMenu::exec shows the menu"},
      {"CGridTableModel::validateEdit", H::kDefault,
       "every edit is stored; the page takes the edited cell through cellEdited and checks it there"},
      {"CCorvantiViewMonitor::Hooks::preview", H::kDefault, "the desktop's print preview"},
  };
  return list;
}
