// Connected or not, as the view asks the program, for as long as the scope
// lives; the view's previous host answers again after it.
#pragma once

#include "support/view_host_fake.h"

namespace testsupport {

class ConnectedScope {
 public:
  ConnectedScope(CCorvantiView& view, bool connected) : m_host(view) {
    m_host.isConnected = [connected] { return connected; };
  }
  ConnectedScope(const ConnectedScope&) = delete;
  ConnectedScope& operator=(const ConnectedScope&) = delete;

 private:
  ViewHostScope m_host;
};

}  // namespace testsupport
