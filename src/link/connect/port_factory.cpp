#include "link/connect/port_factory.h"

#include "link/connect/text_splitter.h"
#include "link/ports/named_pipe_port.h"
#include "link/ports/netbios_port.h"
#include "link/ports/serial_port.h"
#include "link/ports/shared_file_port.h"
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
  // The controller opens a COM port with its mode text before connecting.
  if (EqualNoCase(portType, "Async") || EqualNoCase(portType, "INT14"))
    return std::make_unique<CKVRWin32AsyncPort>(sendRingSize, receiveRingSize, 0);
  if (EqualNoCase(portType, "SharedFile")) return std::make_unique<CKVRFilePort>(sendRingSize, receiveRingSize, 0);
  // One pipe port serves every system here.
  if (EqualNoCase(portType, "NamedPipes")) return std::make_unique<CKVRNamedPipePort>(sendRingSize, receiveRingSize, 0);
  if (EqualNoCase(portType, "NETBIOS")) return std::make_unique<CKVRNetbiosPort>(sendRingSize, receiveRingSize, 0);
  return nullptr;
}
