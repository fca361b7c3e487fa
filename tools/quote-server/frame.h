// Link frame of the quote network, server side.
//
// Wire layout (little-endian numbers):
//   0x01 | u16 whole frame length L (7..30720) | u16 sequence | zlib body (L-7) |
//   u8 additive checksum of bytes [0, L-2) | 0x04
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qs {

inline constexpr std::size_t kMaxFrameLength = 30720;
inline constexpr std::size_t kFrameEnvelope = 7;
inline constexpr unsigned char kFrameStart = 0x01;
inline constexpr unsigned char kFrameEnd = 0x04;

// Sum of the bytes modulo 256.
std::uint8_t AdditiveChecksum(std::string_view bytes);

// Builds one frame around the compressed payload. Returns nothing when the
// compressed body would not fit the largest frame.
std::optional<std::string> EncodeFrame(std::string_view payload, std::uint16_t sequence);

// Incremental frame reader. Bytes may arrive in any pieces; garbage before a
// frame, bad heads and missing end bytes are skipped by resynchronising on the
// next start byte. Every buffer is bounded by the largest frame.
class FrameReader {
 public:
  enum class Result {
    kNeedMore,     // no complete frame buffered
    kFrame,        // payload and sequence filled
    kBadChecksum,  // a whole frame was dropped
    kBadBody,      // a whole frame was dropped: the body does not inflate
  };

  void Feed(const char* data, std::size_t size);
  // Takes the next frame out of the buffer. Call until it returns kNeedMore.
  Result Next(std::string& payload, std::uint16_t& sequence);

  std::size_t buffered() const { return buffer_.size(); }
  std::uint64_t discarded_bytes() const { return discarded_; }

 private:
  void DropFront(std::size_t n);
  void ResyncFromOne();

  std::string buffer_;
  std::uint64_t discarded_ = 0;
};

}  // namespace qs
