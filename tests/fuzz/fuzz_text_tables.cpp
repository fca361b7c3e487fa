// Fuzz target: arbitrary bytes through both Big5<->GB table conversions. The
// result has the input's length, and bytes below 0x40 (never part of a
// double-byte character) come through unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/textconv.h"

namespace {

void CheckSingleBytesKept(std::string_view in, const std::string& out) {
  FUZZ_CHECK(out.size() == in.size());
  for (size_t i = 0; i < in.size(); ++i)
    if (static_cast<unsigned char>(in[i]) < 0x40) FUZZ_CHECK(out[i] == in[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  CheckSingleBytesKept(text, Big5ToGB(text, true));
  CheckSingleBytesKept(text, GBToBig5(text));
  return 0;
}
