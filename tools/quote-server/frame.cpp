/*
 * Packs a payload into a checksummed zlib frame and takes such frames back out of a byte stream.
 * Feed only appends to buffer_; Next parses from its front and removes what it has consumed or
 * rejected. It tests start byte, length, end byte, checksum and body in that order, since the
 * later tests rely on the length.
 */
#include "frame.h"

#include <zlib.h>

#include <vector>

namespace qs {
namespace {

std::uint16_t ReadLe16(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}

void PutLe16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

std::uint8_t AdditiveChecksum(std::string_view bytes) {
  unsigned sum = 0;
  for (unsigned char c : bytes) sum += c;
  return static_cast<std::uint8_t>(sum & 0xFF);
}

std::optional<std::string> EncodeFrame(std::string_view payload, std::uint16_t sequence) {
  // compressed_len goes in as the buffer's capacity and comes back as the real length;
  // compressBound covers the worst case.
  uLongf compressed_len = compressBound(static_cast<uLong>(payload.size()));
  std::vector<Bytef> compressed(compressed_len);
  // The fastest level: a reply of thousands of bars or a tick of every
  // watched value leaves at once, and the loopback has bandwidth to spare.
  if (compress2(compressed.data(), &compressed_len, reinterpret_cast<const Bytef*>(payload.data()),
                static_cast<uLong>(payload.size()), Z_BEST_SPEED) != Z_OK) {
    return std::nullopt;
  }
  const std::size_t total = compressed_len + kFrameEnvelope;
  if (total > kMaxFrameLength) return std::nullopt;

  std::string frame;
  frame.reserve(total);
  frame.push_back(static_cast<char>(kFrameStart));
  PutLe16(frame, static_cast<std::uint16_t>(total));
  PutLe16(frame, sequence);
  frame.append(reinterpret_cast<const char*>(compressed.data()), compressed_len);
  // The sum is taken before its own byte is added, so it covers the same L-2 bytes that Next
  // checks.
  frame.push_back(static_cast<char>(AdditiveChecksum(frame)));
  frame.push_back(static_cast<char>(kFrameEnd));
  return frame;
}

void FrameReader::Feed(const char* data, std::size_t size) { buffer_.append(data, size); }

void FrameReader::DropFront(std::size_t n) {
  if (n > buffer_.size()) n = buffer_.size();
  buffer_.erase(0, n);
}

// Skips the start byte in front and everything up to the next start byte.
void FrameReader::ResyncFromOne() {
  // Searching from 1 passes over the start byte in front, so at least one byte goes and the loop
  // in Next advances.
  const std::size_t next = buffer_.find(static_cast<char>(kFrameStart), 1);
  const std::size_t drop = next == std::string::npos ? buffer_.size() : next;
  discarded_ += drop;
  DropFront(drop);
}

FrameReader::Result FrameReader::Next(std::string& payload, std::uint16_t& sequence) {
  for (;;) {
    // Anything before a start byte is line noise.
    const std::size_t start = buffer_.find(static_cast<char>(kFrameStart));
    if (start == std::string::npos) {
      discarded_ += buffer_.size();
      buffer_.clear();
      return Result::kNeedMore;
    }
    if (start > 0) {
      discarded_ += start;
      DropFront(start);
    }
    if (buffer_.size() < 3) return Result::kNeedMore;

    const std::size_t length = ReadLe16(buffer_, 1);
    // A minimum of 7 keeps length - 1, length - 2 and the body size below from wrapping around.
    if (length < kFrameEnvelope || length > kMaxFrameLength) {
      ResyncFromOne();
      continue;
    }
    if (buffer_.size() < length) return Result::kNeedMore;
    // Without the end byte the length itself is in doubt, so only the bytes up to the next start
    // byte go: a real frame may begin inside.
    if (static_cast<unsigned char>(buffer_[length - 1]) != kFrameEnd) {
      ResyncFromOne();
      continue;
    }

    const std::uint8_t expected = AdditiveChecksum(std::string_view(buffer_).substr(0, length - 2));
    if (expected != static_cast<unsigned char>(buffer_[length - 2])) {
      discarded_ += length;
      DropFront(length);
      return Result::kBadChecksum;
    }

    // Set before the body is inflated, so it changes on kBadBody too.
    sequence = ReadLe16(buffer_, 3);
    // The inflated payload is also capped at 30720 bytes; a longer one makes uncompress fail and
    // ends as kBadBody.
    std::vector<Bytef> out(kMaxFrameLength);
    uLongf out_len = static_cast<uLongf>(out.size());
    const int rc = uncompress(out.data(), &out_len, reinterpret_cast<const Bytef*>(buffer_.data() + 5),
                              static_cast<uLong>(length - kFrameEnvelope));
    if (rc != Z_OK) {
      discarded_ += length;
      DropFront(length);
      return Result::kBadBody;
    }
    payload.assign(reinterpret_cast<const char*>(out.data()), out_len);
    DropFront(length);
    return Result::kFrame;
  }
}

}  // namespace qs
