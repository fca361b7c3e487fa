/*
 * Packs message fields into a flat byte payload and reads them back. Each write claims its space
 * through Reserve and most reads go through Take, so the bounds are checked in few places. Nothing
 * throws: a field that doesn't fit, or isn't there, sets a flag that stays set. Reads must repeat
 * the order and widths of the writes, as the payload holds no field marks.
 */
#include "link/session/quote_message.h"

#include <algorithm>

// 213 is kClassDUPL. The classes 200 to 212 are refused because only plain records carry them.
bool IsKnownQuoteClass(uint8_t c) {
  return (c >= 1 && c <= 34) || (c >= 100 && c <= 105) || (c >= 107 && c <= 128) || c == 213;
}

uint8_t* CPayloadWriter::Reserve(int count) {
  // A refused field leaves nLength as it was, so a shorter one after it can still be stored. With
  // 3 bytes free, U32 is dropped but a following U16 goes in.
  if (count < 0 || m_msg.nLength + count > kMessagePayloadSize) {
    m_bOverflow = true;
    return nullptr;
  }
  uint8_t* p = m_msg.payload + m_msg.nLength;
  m_msg.nLength += count;
  return p;
}

void CPayloadWriter::U8(uint32_t value) {
  if (uint8_t* p = Reserve(1)) p[0] = static_cast<uint8_t>(value);
}

void CPayloadWriter::U16(uint32_t value) {
  if (uint8_t* p = Reserve(2)) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
  }
}

void CPayloadWriter::U32(uint32_t value) {
  if (uint8_t* p = Reserve(4)) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

void CPayloadWriter::Chars(std::string_view text, int width) {
  if (uint8_t* p = Reserve(width)) {
    const size_t n = std::min(text.size(), static_cast<size_t>(width));
    if (n > 0) std::memcpy(p, text.data(), n);
    std::memset(p + n, 0, static_cast<size_t>(width) - n);
  }
}

void CPayloadWriter::Field(std::string_view text, int max) {
  if (uint8_t* p = Reserve(max + 1)) {
    size_t n = std::min(text.size(), static_cast<size_t>(max));
    // Without a NUL, find returns npos, the largest size_t, and n stays as it is.
    n = std::min(n, text.substr(0, n).find('\0'));
    if (n > 0) std::memcpy(p, text.data(), n);
    std::memset(p + n, 0, static_cast<size_t>(max) + 1 - n);
  }
}

void CPayloadWriter::Text(std::string_view text) {
  // One byte is kept for the NUL, so the Reserve below can't fail. With 10 bytes free, a
  // 20-character text is cut to 9.
  const int room = kMessagePayloadSize - m_msg.nLength - 1;
  if (room < 0) {
    m_bOverflow = true;
    return;
  }
  size_t n = std::min(text.size(), static_cast<size_t>(room));
  n = std::min(n, text.substr(0, n).find('\0'));
  uint8_t* p = Reserve(static_cast<int>(n) + 1);
  if (n > 0) std::memcpy(p, text.data(), n);
  p[n] = 0;
}

void CPayloadWriter::Bytes(const void* data, int count) {
  if (count <= 0) return;
  if (uint8_t* p = Reserve(count)) std::memcpy(p, data, static_cast<size_t>(count));
}

const uint8_t* CPayloadReader::Take(int count) {
  if (count < 0 || m_nPos + count > m_nLength) {
    m_bFailed = true;
    // Jumping to the end makes later fields fail too, instead of being read from the wrong offset.
    m_nPos = m_nLength;
    return nullptr;
  }
  const uint8_t* p = m_p + m_nPos;
  m_nPos += count;
  return p;
}

uint8_t CPayloadReader::U8() {
  const uint8_t* p = Take(1);
  return p ? p[0] : 0;
}

uint16_t CPayloadReader::U16() {
  const uint8_t* p = Take(2);
  return p ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : 0;
}

uint32_t CPayloadReader::U32() {
  const uint8_t* p = Take(4);
  if (!p) return 0;
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

std::string_view CPayloadReader::Chars(int width) {
  const uint8_t* p = Take(width);
  return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(width)) : std::string_view();
}

std::string_view CPayloadReader::CharsText(int width) {
  std::string_view v = Chars(width);
  return v.substr(0, std::min(v.size(), v.find('\0')));
}

std::string_view CPayloadReader::Field(int max) { return CharsText(max + 1); }

std::string_view CPayloadReader::Text() {
  const auto* start = reinterpret_cast<const char*>(m_p + m_nPos);
  const int left = m_nLength - m_nPos;
  if (left <= 0) {
    m_bFailed = true;
    return {};
  }
  const void* nul = std::memchr(start, 0, static_cast<size_t>(left));
  // A text without a NUL runs to the end of the payload and isn't a failure.
  const int n = nul ? static_cast<int>(static_cast<const char*>(nul) - start) : left;
  m_nPos += nul ? n + 1 : n;
  return std::string_view(start, static_cast<size_t>(n));
}

std::string_view CPayloadReader::Bytes(int count) {
  const uint8_t* p = Take(count);
  return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(count)) : std::string_view();
}
