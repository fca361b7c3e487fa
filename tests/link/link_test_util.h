// Helpers of the link tests: byte texts from hex, and an independent frame
// reader/writer built straight on zlib (not on the framer under test).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/hex.h"

namespace linktest {

using testsupport::Hex;

// Envelope around an already compressed body.
inline std::string Envelope(const std::string& compressed, uint16_t sequence) {
  // The length counts the whole frame, not just the body: start byte, two length bytes, two
  // sequence bytes, checksum and end byte make the 7. A 10-byte body gives 17, written low byte
  // first as 11 00 in hex.
  const size_t length = compressed.size() + 7;
  std::string f;
  f.push_back(0x01);
  f.push_back(static_cast<char>(length & 0xFF));
  f.push_back(static_cast<char>((length >> 8) & 0xFF));
  f.push_back(static_cast<char>(sequence & 0xFF));
  f.push_back(static_cast<char>(sequence >> 8));
  f += compressed;
  // The sum runs over everything pushed so far, start byte to body, so it has to be taken before
  // the checksum and end byte are added.
  unsigned sum = 0;
  for (unsigned char c : f) sum += c;
  f.push_back(static_cast<char>(sum & 0xFF));
  f.push_back(0x04);
  return f;
}

inline std::string Compress(const std::string& body) {
  // compressBound gives the worst case, so the buffer cannot be too small; compress then sets n to
  // the bytes it really used, and the text is cut to that.
  uLongf n = compressBound(static_cast<uLong>(body.size()));
  std::string out(n, '\0');
  if (compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(body.data()),
               static_cast<uLong>(body.size())) != Z_OK)
    throw std::runtime_error("compress");
  out.resize(n);
  return out;
}

inline std::string Frame(const std::string& body, uint16_t sequence) { return Envelope(Compress(body), sequence); }

struct WireFrame {
  uint16_t sequence = 0;
  std::string body;
  size_t length = 0;
};

// Splits a byte stream written by a sender into frames, checking every
// envelope field; throws on anything malformed.
inline std::vector<WireFrame> ParseFrames(const std::string& wire) {
  std::vector<WireFrame> frames;
  size_t pos = 0;
  while (pos < wire.size()) {
    // Seven bytes is a frame with an empty body; checking for them first keeps the header reads
    // below inside the text.
    if (wire.size() - pos < 7 || static_cast<uint8_t>(wire[pos]) != 0x01) throw std::runtime_error("bad head");
    const size_t length = static_cast<uint8_t>(wire[pos + 1]) | (static_cast<uint8_t>(wire[pos + 2]) << 8);
    // The lower bound must hold before the lines below, since length - 2 and length - 7 would wrap
    // around for a shorter frame.
    if (length < 7 || length > 30720 || pos + length > wire.size()) throw std::runtime_error("bad length");
    unsigned sum = 0;
    for (size_t i = pos; i < pos + length - 2; ++i) sum += static_cast<uint8_t>(wire[i]);
    if (static_cast<uint8_t>(wire[pos + length - 2]) != (sum & 0xFF)) throw std::runtime_error("bad checksum");
    if (static_cast<uint8_t>(wire[pos + length - 1]) != 0x04) throw std::runtime_error("bad end");
    WireFrame f;
    f.length = length;
    f.sequence =
        static_cast<uint16_t>(static_cast<uint8_t>(wire[pos + 3]) | (static_cast<uint8_t>(wire[pos + 4]) << 8));
    // A body that unpacks to more than 65536 bytes makes uncompress fail, so it ends as "bad body"
    // and is not cut short.
    std::string body(65536, '\0');
    uLongf n = body.size();
    if (uncompress(reinterpret_cast<Bytef*>(body.data()), &n, reinterpret_cast<const Bytef*>(wire.data() + pos + 5),
                   static_cast<uLong>(length - 7)) != Z_OK)
      throw std::runtime_error("bad body");
    body.resize(n);
    f.body = body;
    frames.push_back(f);
    pos += length;
  }
  return frames;
}

}  // namespace linktest
