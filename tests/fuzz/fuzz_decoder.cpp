// Fuzz target: the packed record decoder over an arbitrary frame body. The
// body sits in a buffer of exactly its size, so any read past the valid
// bytes is caught by the address sanitizer. Every record is also read as a
// quote update in place, which must take exactly the whole updates and give
// what their messages hold.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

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
    CQuoteUpdateRecord update;
    int updateCursor = cursor;
    const bool inPlace = CRecordDecoder::ReadQuoteUpdate(area.get(), valid, updateCursor, update);
    const EDecodeResult result = CRecordDecoder::DecodePacked(area.get(), valid, cursor, *message);
    const bool isUpdate = message->nClass == kClassDUPi || message->nClass == kClassDUPL;
    if (inPlace != (result == EDecodeResult::kMessage && isUpdate)) __builtin_trap();
    if (inPlace) {
      CPayloadReader u(*message);
      const char kind = u.Char();
      const int32_t index = u.I32();
      const std::string_view value = u.Text();
      if (u.Failed() || kind != update.kind || index != update.index || value != update.value || updateCursor != cursor)
        __builtin_trap();
    } else if (updateCursor != before) {
      __builtin_trap();  // a record not taken leaves the cursor alone
    }
    if (result == EDecodeResult::kEnd) break;
    if (cursor <= before) __builtin_trap();  // every record moves the cursor
    if (message->nLength < 0 || message->nLength > kMessagePayloadSize) __builtin_trap();
    if (result == EDecodeResult::kShort && message->nLength != 0) __builtin_trap();  // a dropped record yields nothing
    CPayloadReader r(*message);
    while (r.Remaining() > 0) r.Text();
  }
  return 0;
}
