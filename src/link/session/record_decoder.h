// Packed record decoder: cuts one record of a received frame body into the
// fields of its class (fixed-width decimal and character fields).
#pragma once

#include <cstdint>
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
