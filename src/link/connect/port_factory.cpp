#include "link/connect/port_factory.h"

#include "link/connect/text_splitter.h"
#include "link/ports/sock_port.h"
#include "settings/app_settings.h"

std::unique_ptr<CCommPort> CreatePortByType(const std::string& portType, int32_t sendRingSize,
                                            int32_t receiveRingSize) {
  if (EqualNoCase(portType, "Socket")) {
    auto port = std::make_unique<CKVRSockPort>(sendRingSize, receiveRingSize, 0);
    // Server entries without a port number go to the configured one.
    port->SetDefaultServerPort(AppSettings().m_nHostPort);
    return port;
  }
  // "Async", "INT14", "NETBIOS", "NamedPipes", "SharedFile": not built yet.
  return nullptr;
}
