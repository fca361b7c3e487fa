#include "app/waiting_hooks.h"

const std::vector<CWaitingHook>& WaitingHooks() {
  using H = CWaitingHook;
  static const std::vector<CWaitingHook> list = {
      {"CCorvantiDoc::Hooks::askReplace", H::kDefault, "the desktop's replace question through the prompt service"},
      {"CCorvantiDoc::Hooks::chooseSaveName", H::kDefault, "the desktop's save dialog for workspaces"},
      {"CStudySheetHooks::makeParamPage", H::kDefault, "the parameter page table by the values' class"},
      {"CStudySheetHooks::parentWindow", H::kDefault, "the active window"},
      {"CStudySheetHooks::runModal", H::kDefault, "exec() runs the sheet"},
      {"CStudySheetHooks::targetPane", H::kDefault, "pane 0 first"},
      {"CGridTableModel::validateEdit", H::kDefault,
       "every edit is stored; the page takes the edited cell through cellEdited and checks it there"},
  };
  return list;
}
