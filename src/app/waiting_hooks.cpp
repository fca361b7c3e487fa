#include "app/waiting_hooks.h"

const std::vector<CWaitingHook>& WaitingHooks() {
  static const std::vector<CWaitingHook> list = {};
  return list;
}
