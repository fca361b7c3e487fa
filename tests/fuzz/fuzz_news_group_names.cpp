// Fuzz target: "newsgroupname.txt" of arbitrary bytes. Every stored name is
// found again under its group, and no name holds a line end.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "shell/text_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CNewsGroupNames names;
  const bool any = names.LoadFromBytes(fuzz::AsText(data, size));
  FUZZ_CHECK(any == (!names.GetEnglish().empty() || !names.GetChinese().empty()));
  for (bool chinese : {false, true})
    for (const auto& [group, name] : chinese ? names.GetChinese() : names.GetEnglish()) {
      FUZZ_CHECK(names.Find(group, chinese) == &name);
      FUZZ_CHECK(name.find('\n') == std::string::npos && name.find('\r') == std::string::npos);
    }
  return 0;
}
