// Workspace-style fixtures: a 32-bit value as its four little-endian bytes,
// and bytes followed by their CRC-32 trailer as zlib itself computes it (so
// the fixture does not depend on our own CRC code).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

namespace testsupport {

inline std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

inline std::string WithZlibTrailer(const std::string& body) {
  const uLong crc =
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return body + Le32(static_cast<uint32_t>(crc));
}

}  // namespace testsupport
