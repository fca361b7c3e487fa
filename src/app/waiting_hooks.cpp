/*
 * Holds the hook list in a function-local static built on the first call; its string views point
 * at literals, which outlive every reader.
 */
#include "app/waiting_hooks.h"

const std::vector<CWaitingHook>& WaitingHooks() {
  using H = CWaitingHook;
  static const std::vector<CWaitingHook> list = {
      {"CTodayTradesWnd::ownerHide", H::kWaits,
       "the full page that shows the window hides it from its close box; no page shows the window yet"},
      {"CGridTableModel::validateEdit", H::kDefault,
       "every edit is stored; the page takes the edited cell through cellEdited and checks it there"},
  };
  return list;
}
