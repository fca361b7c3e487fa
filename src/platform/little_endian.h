// Little-endian fields of wire records and frames.
#pragma once

#include <cstddef>
#include <cstdint>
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
