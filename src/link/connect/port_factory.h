// Makes the port a connection profile names by its port type. Only the
// socket port exists so far; the serial, NetBIOS, named-pipe and shared-file
// ports are added here as they are built, and until then their types make
// no port (the controller reports that and gives up the attempt).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CCommPort;

// `portType` is compared without regard to case; the ring sizes are the
// profile's transmit and receive buffer sizes. Null for a type that has no
// port (unknown, or not built yet).
std::unique_ptr<CCommPort> CreatePortByType(const std::string& portType, int32_t sendRingSize, int32_t receiveRingSize);
