// Fuzz target: a private-profile file ("*.ini") of arbitrary bytes is read,
// every section and key is looked up, one value is written and the file
// saved and read again. A write keeps every other value as it was, and the
// written value reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "platform/profile.h"

namespace {

using Snapshot = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

// Every section as GetSection sees it, skipping the section the target writes.
Snapshot Take(const CProfileFile& p) {
  Snapshot out;
  for (const std::string& name : p.GetSectionNames()) {
    if (name.size() == 4 && (name[0] | 0x20) == 'f' && (name[1] | 0x20) == 'u' && (name[2] | 0x20) == 'z' &&
        (name[3] | 0x20) == 'z')
      continue;
    out.emplace_back(name, p.GetSection(name));
  }
  return out;
}

// Every input saves the file, and a save flushes it to the disk: on a disk
// that allows a few dozen inputs a second. The file lives in memory
// (/dev/shm) where the system has it, so the run times the reader and the
// writer, not the disk; the folder goes at exit. The program folder stays
// the run's own, for anything else that resolves a name.
const std::filesystem::path& IniFolder() {
  static const std::filesystem::path folder = [] {
    fuzz::Home();
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error)) {
      std::string pattern = "/dev/shm/cv_fuzz_profile_XXXXXX";
      if (::mkdtemp(pattern.data()) != nullptr) {
        static std::string made;
        made = pattern;
        std::atexit([] {
          std::error_code ignored;
          std::filesystem::remove_all(made, ignored);
        });
        return std::filesystem::path(pattern);
      }
    }
    return fuzz::Home();
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path path = IniFolder() / "fuzz.ini";
  fuzz::WriteFile(path, fuzz::AsText(data, size));

  CProfileFile p;
  FUZZ_CHECK(p.Load(path));
  for (const std::string& section : p.GetSectionNames()) {
    for (const std::string& key : p.GetKeyNames(section)) {
      FUZZ_CHECK(p.Get(section, key).has_value());
      p.GetInt(section, key, 7);
    }
  }
  const Snapshot before = Take(p);

  p.SetString("Fuzz", "Key", "value 1");
  FUZZ_CHECK(p.Save());
  CProfileFile again;
  FUZZ_CHECK(again.Load(path));
  FUZZ_CHECK(again.GetString("fuzz", "key", "") == "value 1");
  FUZZ_CHECK(Take(again) == before);
  return 0;
}
