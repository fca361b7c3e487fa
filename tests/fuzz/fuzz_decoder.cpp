// Fuzz target: the packed record decoder over an arbitrary frame body. The
// body sits in a buffer of exactly its size, so any read past the valid
// bytes is caught by the address sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "link/session/record_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 30720) return 0;
  std::unique_ptr<uint8_t[]> area(new uint8_t[size]);
  std::memcpy(area.get(), data, size);
  auto message = std::make_unique<CQuoteMessage>();
  const int valid = static_cast<int>(size);
  int cursor = 0;
  while (cursor < valid) {
    const int before = cursor;
    const EDecodeResult result = CRecordDecoder::DecodePacked(area.get(), valid, cursor, *message);
    if (result == EDecodeResult::kEnd) break;
    if (cursor <= before) __builtin_trap();  // every record moves the cursor
    if (message->nLength < 0 || message->nLength > kMessagePayloadSize) __builtin_trap();
    if (result == EDecodeResult::kShort && message->nLength != 0) __builtin_trap();  // a dropped record yields nothing
    CPayloadReader r(*message);
    while (r.Remaining() > 0) r.Text();
  }
  return 0;
}
