// Connected or not, as a view asks the program, for as long as the scope
// lives; the previous answer comes back after it.
#pragma once

#include "support/view_host_fake.h"

namespace testsupport {

class ConnectedScope {
 public:
  explicit ConnectedScope(bool connected) {
    m_host.isConnected = [connected] { return connected; };
  }
  ConnectedScope(const ConnectedScope&) = delete;
  ConnectedScope& operator=(const ConnectedScope&) = delete;

 private:
  ViewHostFake m_host;
};

}  // namespace testsupport
