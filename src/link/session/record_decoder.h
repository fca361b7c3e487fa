// Packed record decoder: cuts one record of a received frame body into the
// fields of its class (fixed-width decimal and character fields).
#pragma once

#include <cstdint>

#include "link/session/quote_message.h"

// Reads a fixed-width decimal field: blanks are skipped while the width
// lasts, then digits are taken up to the first non-digit, NUL or the end of
// the width. No sign; an all-blank field is 0. Wider values keep their low
// 32 bits.
int ParseFixedNumber(const char* text, int width);

enum class EDecodeResult {
  kMessage,  // `message` holds the record's class and payload
  kUnknown,  // the class byte is unknown; `message.nClass` holds it
  kEnd,      // no record left at the cursor
};

class CRecordDecoder {
 public:
  // Decodes the record that starts at `cursor` in area[0, valid) and moves
  // the cursor one past the record's terminating NUL (which may lie at
  // `valid`, the caller's terminator). Never reads at or past `valid`.
  static EDecodeResult DecodePacked(const uint8_t* area, int valid, int& cursor, CQuoteMessage& message);
};
