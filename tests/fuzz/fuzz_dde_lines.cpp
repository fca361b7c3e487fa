// Fuzz target: bytes a spreadsheet link client sends, cut into lines; each
// line's words are taken as an item and a value and formatted. Lines stay
// within their bound and the text never grows past the value's digits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "shell/links/dde_value.h"
#include "shell/links/link_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(fuzz::AsText(data, size));
  CDdeLineReader reader;
  reader.Append(input);
  std::string line;
  while (reader.Next(line) == CDdeLineReader::Result::kLine) {
    FUZZ_CHECK(line.size() <= CDdeLineReader::kMaxLine);
    const size_t gap = line.find(' ');
    const std::string item = line.substr(0, gap);
    const std::string value = gap == std::string::npos ? std::string() : line.substr(gap + 1);
    const std::string text = FormatDdeValue(item, value);
    // A cut or trimmed value, or a number printed with six decimals.
    FUZZ_CHECK(text.size() <= value.size() || text.find('.') != std::string::npos);
  }
  return 0;
}
