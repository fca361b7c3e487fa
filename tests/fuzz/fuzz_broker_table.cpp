// Fuzz target: the broker tables ("broker_c.txt", "broker_e.txt") of
// arbitrary bytes. The input is cut at the first 0xFF byte: the Chinese
// file before it, the English file after it (without one, both files hold
// the whole input). Every broker text has its fixed width, whatever the
// files hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "store/reference/broker_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietHome();
  const std::string_view text = fuzz::AsText(data, size);
  const size_t cut = text.find('\xff');
  const std::string_view chinese = cut == std::string_view::npos ? text : text.substr(0, cut);
  const std::string_view english = cut == std::string_view::npos ? text : text.substr(cut + 1);
  fuzz::WriteFile(fuzz::Home() / CBrokerTable::kChineseFile, chinese);
  fuzz::WriteFile(fuzz::Home() / CBrokerTable::kEnglishFile, english);
  CBrokerTable table;  // loads both files
  FUZZ_CHECK(table.GetCount(1) <= 0x10000 && table.GetCount(0) <= 0x10000);
  // A named number gives its name cut or padded to the width; another gives
  // its four (or five) digits and blanks. Asked: the numbers the files name
  // (and the runs after them), and a spread of others.
  std::vector<uint32_t> numbers = {0, 1, 9999, 10000, 65535};
  for (uint32_t n = 0; n <= 0xFFFF; n += 251) numbers.push_back(n);
  uint32_t value = 0;
  bool inNumber = false;
  for (char c : std::string(text) + ' ') {
    if (c >= '0' && c <= '9') {
      value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(c - '0'), 0x10000);
      inNumber = true;
    } else if (inNumber) {
      for (uint32_t k = 0; k < 10 && value + k <= 0xFFFF; ++k) numbers.push_back(value + k);
      value = 0;
      inNumber = false;
    }
  }
  for (uint32_t n : numbers) {
    const auto number = static_cast<uint16_t>(n);
    const size_t digits = n < 10000 ? 4 : 5;
    const std::string c = table.GetBrokerText(number, 1);
    FUZZ_CHECK(c.size() == CBrokerTable::kChineseWidth || c.size() == digits + 4);
    const std::string e = table.GetBrokerText(number, 0);
    FUZZ_CHECK(e.size() == CBrokerTable::kEnglishWidth || e.size() == digits + CBrokerTable::kEnglishWidth);
  }
  return 0;
}
