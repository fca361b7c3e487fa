// Fuzz target: the settings file's reader. Arbitrary text is read as a
// settings file; what was read is written and read again, which must give
// the same store (no line refused, the same text). Then the input's own
// bytes are stored as a section name, a value name and a text, a DWORD and
// a binary value, and must read back after a write and a read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/registry.h"

namespace {

void CheckRoundTrip(const CRegistryStore& store) {
  const std::string text = store.SaveText();
  CRegistryStore again(fuzz::Home() / "unused.reg");
  FUZZ_CHECK(again.LoadText(text) == 0);
  FUZZ_CHECK(again.SaveText() == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CRegistryStore store(fuzz::Home() / "unused.reg");
  const int bad = store.LoadText(text);
  if (bad >= 0) {
    for (const std::string& section : store.GetSectionNames()) {
      FUZZ_CHECK(store.HasSection(section));
      for (const std::string& name : store.GetValueNames(section)) FUZZ_CHECK(store.HasValue(section, name));
      store.GetSubsectionNames(section);
    }
    CheckRoundTrip(store);
  }

  // The input cut in three: section, name, value.
  const std::string_view all = fuzz::AsText(data, size);
  const size_t a = size / 3, b = 2 * size / 3;
  const std::string section(all.substr(0, a)), name(all.substr(a, b - a)), value(all.substr(b));
  CRegistryStore fresh(fuzz::Home() / "unused.reg");
  const bool stored = fresh.SetString(section, name, value);
  if (!stored) return 0;
  const std::string dwordName = name + "#d", binaryName = name + "#b";
  FUZZ_CHECK(fresh.SetDword(section, dwordName, static_cast<uint32_t>(size * 2654435761u)));
  FUZZ_CHECK(fresh.SetBinary(section, binaryName, value));
  CRegistryStore again(fuzz::Home() / "unused.reg");
  FUZZ_CHECK(again.LoadText(fresh.SaveText()) == 0);
  FUZZ_CHECK(again.GetString(section, name) == value);
  FUZZ_CHECK(again.GetDword(section, dwordName) == static_cast<uint32_t>(size * 2654435761u));
  FUZZ_CHECK(again.GetBinary(section, binaryName) == value);
  return 0;
}
