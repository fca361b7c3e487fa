// Little-endian fields of wire records and frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The same fields at byte `at` of received bytes (the caller checked the size).
inline uint16_t Le16(std::string_view d, size_t at) { return Le16(reinterpret_cast<const uint8_t*>(d.data()) + at); }
inline uint32_t Le32(std::string_view d, size_t at) { return Le32(reinterpret_cast<const uint8_t*>(d.data()) + at); }

inline void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The same fields written at byte `at` of an output whose size the caller set.
inline void PutLe16(std::string& out, size_t at, uint16_t v) {
  PutLe16(reinterpret_cast<uint8_t*>(out.data()) + at, v);
}
inline void PutLe32(std::string& out, size_t at, uint32_t v) {
  PutLe32(reinterpret_cast<uint8_t*>(out.data()) + at, v);
}
