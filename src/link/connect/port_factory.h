// Makes the port a connection profile names by its port type: "Socket",
// "Async" and "INT14" (COM port), "SharedFile", "NETBIOS", "NamedPipes".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CCommPort;

// `portType` is compared without regard to case; the ring sizes are the
// profile's transmit and receive buffer sizes. Null for a type that has no
// port.
std::unique_ptr<CCommPort> CreatePortByType(const std::string& portType, int32_t sendRingSize, int32_t receiveRingSize);
