// Fuzz target: the plain record decoder over an arbitrary frame body, with
// the body in a buffer of exactly its size so a read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "link/session/plain_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 30720) return 0;
  std::unique_ptr<uint8_t[]> body(new uint8_t[size > 0 ? size : 1]);
  if (size > 0) std::memcpy(body.get(), data, size);
  auto message = std::make_unique<CQuoteMessage>();
  CContinuationQueue more;
  std::string report;
  const uint16_t tag = size >= 2 ? static_cast<uint16_t>(data[0] | data[1] << 8) : 0;
  const EPlainResult result =
      CPlainRecordDecoder::Decode(body.get(), static_cast<int>(size), tag, *message, more, report);
  if (message->nLength < 0 || message->nLength > kMessagePayloadSize) __builtin_trap();
  if (result == EPlainResult::kShort && message->nLength != 0) __builtin_trap();  // a dropped record yields nothing
  if (result == EPlainResult::kUnknown && report.size() != 44) __builtin_trap();
  if (result != EPlainResult::kMessage && !more.empty()) __builtin_trap();
  for (const auto& entry : more)
    if (entry->nLength < 0 || entry->nLength > kMessagePayloadSize) __builtin_trap();
  CPayloadReader r(*message);
  while (r.Remaining() > 0) r.Text();
  return 0;
}
