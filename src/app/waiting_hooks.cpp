#include "app/waiting_hooks.h"

const std::vector<CWaitingHook>& WaitingHooks() {
  using H = CWaitingHook;
  static const std::vector<CWaitingHook> list = {
      {"CFramePageHooks::chooseOpenFile", H::kDefault, "the desktop's open dialog through the prompt service"},
      {"CFramePageHooks::openUrl", H::kDefault, "the desktop opens the address"},
      {"CGridTableModel::validateEdit", H::kDefault,
       "every edit is stored; the page takes the edited cell through cellEdited and checks it there"},
  };
  return list;
}
