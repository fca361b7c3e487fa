// Packed record decoder: cuts one record of a received frame body into the
// fields of its class (fixed-width decimal and character fields).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "link/session/quote_message.h"

// Reads a fixed-width decimal field: blanks are skipped while the width
// lasts, then digits are taken up to the first non-digit, NUL or the end of
// the width. No sign; an all-blank field is 0. Wider values keep their low
// 32 bits.
int ParseFixedNumber(const char* text, int width);

enum class EDecodeResult {
  kMessage,  // `message` holds the record's class and payload
  kUnknown,  // the class byte is unknown; `message.nClass` holds it
  kShort,    // the record ends inside its class's fixed fields and is dropped;
             // `message.nClass` holds the class, the payload is empty
  kEnd,      // no record left at the cursor
};

// Bytes, from the class byte on, that the fixed fields of a class take when
// the class is one whose records are dropped when shorter (see below); 0 for
// the classes read leniently. The symbol records (110, 128) and the counted
// data records (28, 118) are checked further in the decoder.
int RequiredRecordLength(uint8_t messageClass);

// A quote update (classes 101, 213) read in place: the kind letter, the item
// index and the value, which points into the area the record was read from.
struct CQuoteUpdateRecord {
  char kind = 0;
  int32_t index = 0;
  std::string_view value;
};

// The longest value a message's payload holds behind an update's kind and
// index and before the value's NUL; longer values are cut to it.
inline constexpr int kMaxQuoteUpdateValue = kMessagePayloadSize - 1 - 4 - 1;
// A quote update's class byte, kind and item index(6); the value may be
// empty.
inline constexpr int kQuoteUpdateFixedLength = 8;

// Six digits at `p` as a number, all six checked and combined in one word
// instead of one by one; false when any is not a digit.
inline bool ReadSixDigits(const uint8_t* p, uint32_t& value) {
  static_assert(std::endian::native == std::endian::little);
  uint32_t low;
  uint16_t high;
  std::memcpy(&low, p, sizeof low);
  std::memcpy(&high, p + 4, sizeof high);
  // Byte i holds character i (little-endian loads).
  uint64_t v = low | (static_cast<uint64_t>(high) << 32);
  constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0;
  constexpr uint64_t kZeros = 0x303030303030;
  // A digit is 0x3_ and stays 0x3_ when 6 is added; a byte that passes the
  // first test cannot carry into its neighbour in the second.
  if ((v & kHighNibbles) != kZeros || ((v + 0x060606060606) & kHighNibbles) != kZeros) return false;
  v -= kZeros;
  // Pairs of digits: bytes 0, 2 and 4 become 10 * d[i] + d[i + 1].
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF;
  value = static_cast<uint32_t>((v & 0xFF) * 10000 + ((v >> 16) & 0xFF) * 100 + (v >> 32));
  return true;
}

// The fields of the quote update record of `length` bytes (before its NUL,
// at least kQuoteUpdateFixedLength) at `p`. The server writes the index as
// six digits; any other form is read as ParseFixedNumber reads it.
inline CQuoteUpdateRecord QuoteUpdateFields(const uint8_t* p, int length) {
  const char* text = reinterpret_cast<const char*>(p);
  uint32_t index;
  if (!ReadSixDigits(p + 2, index)) [[unlikely]]
    index = static_cast<uint32_t>(ParseFixedNumber(text + 2, 6));
  return {text[1], static_cast<int32_t>(index),
          std::string_view(text + kQuoteUpdateFixedLength, static_cast<size_t>(length - kQuoteUpdateFixedLength))};
}

class CRecordDecoder {
 public:
  // Decodes the record that starts at `cursor` in area[0, valid) and moves
  // the cursor one past the record's terminating NUL (which may lie at
  // `valid`, the caller's terminator). Never reads at or past `valid`.
  //
  // Most classes read a field that lies past the record's end as 0 or empty.
  // The classes whose handlers write quote items, the server clock, symbol
  // records, news, history replies, files or access-port clients do not: a
  // record of theirs that ends inside its fixed fields is dropped whole
  // (kShort), so a truncated quote update can never write item 0 and a cut
  // symbol record never enters the directory with zeros for its id and type.
  // A counted data block (classes 28 and 118) shorter than its count, or
  // whose head is cut, is dropped the same way.
  static EDecodeResult DecodePacked(const uint8_t* area, int valid, int& cursor, CQuoteMessage& message);

  // When the record at `cursor` is a quote update that holds its fixed
  // fields, reads it without a message: the same kind, index and value that
  // DecodePacked would write into the payload. The cursor then moves as
  // DecodePacked moves it. Any other record (a cut update included) gives
  // false and leaves the cursor where it was.
  static bool ReadQuoteUpdate(const uint8_t* area, int valid, int& cursor, CQuoteUpdateRecord& update);
};

// Inline: it runs once for nearly every record of the live traffic.
inline bool CRecordDecoder::ReadQuoteUpdate(const uint8_t* area, int valid, int& cursor, CQuoteUpdateRecord& update) {
  if (area == nullptr || cursor < 0 || cursor >= valid) return false;
  const uint8_t* p = area + cursor;
  if (p[0] != kClassDUPi && p[0] != kClassDUPL) return false;
  const void* nul = std::memchr(p, 0, static_cast<size_t>(valid - cursor));
  const int length = nul ? static_cast<int>(static_cast<const uint8_t*>(nul) - p) : valid - cursor;
  if (length < kQuoteUpdateFixedLength) return false;
  update = QuoteUpdateFields(p, length);
  // As the payload's text field cuts it.
  update.value = update.value.substr(0, kMaxQuoteUpdateValue);
  cursor += length + 1;
  return true;
}
