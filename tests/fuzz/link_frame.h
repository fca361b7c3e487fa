// A frame of the quote link as both sides put it on the wire: 0x01, the
// length and sequence (little-endian), the zlib-packed body, the byte sum
// and 0x04. The fuzz targets wrap their generated bodies in it.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Empty when the packed body would not fit a frame.
inline std::string LinkFrame(const std::string& body, uint16_t sequence) {
  uLongf n = compressBound(static_cast<uLong>(body.size()));
  std::string packed(n, '\0');
  if (compress(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(body.data()),
               static_cast<uLong>(body.size())) != Z_OK)
    return {};
  packed.resize(n);
  const size_t length = packed.size() + 7;
  if (length > 30720) return {};
  std::string f = {'\x01', static_cast<char>(length & 0xFF), static_cast<char>(length >> 8),
                   static_cast<char>(sequence & 0xFF), static_cast<char>(sequence >> 8)};
  f += packed;
  unsigned sum = 0;
  for (unsigned char c : f) sum += c;
  f.push_back(static_cast<char>(sum));
  f.push_back('\x04');
  return f;
}

}  // namespace fuzz
