// Connected or not, as a view asks the program, for as long as the scope
// lives; the previous answer comes back after it.
#pragma once

#include <functional>

#include "shell/ui/view/view_hooks.h"

namespace testsupport {

class ConnectedScope {
 public:
  explicit ConnectedScope(bool connected) : m_previous(GetViewHooks().isConnected) {
    GetViewHooks().isConnected = [connected] { return connected; };
  }
  ~ConnectedScope() { GetViewHooks().isConnected = m_previous; }
  ConnectedScope(const ConnectedScope&) = delete;
  ConnectedScope& operator=(const ConnectedScope&) = delete;

 private:
  std::function<bool()> m_previous;
};

}  // namespace testsupport
