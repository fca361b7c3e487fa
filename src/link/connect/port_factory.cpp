#include "link/connect/port_factory.h"

#include <cctype>

#include "link/ports/sock_port.h"

namespace {

bool SameNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && b[i] == '\0';
}

}  // namespace

std::unique_ptr<CCommPort> CreatePortByType(const std::string& portType, int32_t sendRingSize,
                                            int32_t receiveRingSize) {
  if (SameNoCase(portType, "Socket")) return std::make_unique<CKVRSockPort>(sendRingSize, receiveRingSize, 0);
  // "Async", "INT14", "NETBIOS", "NamedPipes", "SharedFile": not built yet.
  return nullptr;
}
