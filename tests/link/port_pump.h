// Moving bytes between two live ports in a test: the sender transmits, the
// receiver reads what has arrived, until `want` bytes came or the rounds ran
// out (a millisecond's sleep after each empty read).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "link/ports/comm_port.h"

namespace porttest {

inline std::string Pump(CCommPort& from, CCommPort& to, size_t want, int rounds, size_t chunk) {
  std::string got;
  std::vector<char> buffer(chunk);
  for (int round = 0; round < rounds && got.size() < want; ++round) {
    from.Transmit();
    const int32_t n = to.Read(buffer.data(), static_cast<int32_t>(buffer.size()), 1);
    if (n > 0)
      got.append(buffer.data(), static_cast<size_t>(n));
    else
      ::usleep(1000);
  }
  return got;
}

}  // namespace porttest
