// Fuzz target: "newsgroupname.txt" of arbitrary bytes. Every stored name is
// found again under its group, holds no line feed and, its line being
// trimmed, ends in no white space.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/format.h"
#include "shell/text_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CNewsGroupNames names;
  const bool any = names.LoadFromBytes(fuzz::AsText(data, size));
  FUZZ_CHECK(any == (!names.GetEnglish().empty() || !names.GetChinese().empty()));
  for (bool chinese : {false, true})
    for (const auto& [group, name] : chinese ? names.GetChinese() : names.GetEnglish()) {
      FUZZ_CHECK(names.Find(group, chinese) == &name);
      FUZZ_CHECK(name.find('\n') == std::string::npos);
      FUZZ_CHECK(name.empty() || !IsCSpace(name.back()));
    }
  return 0;
}
