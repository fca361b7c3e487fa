// Every benchmark works on a program folder of its own: the terminal's
// classes log, read reference files and save settings in the folder that
// CORVANTI_HOME names, and a benchmark must leave the user's own alone. A
// folder made here is removed when the benchmark ends (by whichever process
// ends it, should the program start itself again).
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

constexpr const char* kMadeHome = "CV_BENCH_MADE_HOME";

void RemoveMadeHome() {
  const char* home = getenv("CORVANTI_HOME");
  const char* made = getenv(kMadeHome);
  if (home == nullptr || made == nullptr || std::string(home) != made) return;
  std::error_code ignored;
  std::filesystem::remove_all(made, ignored);
}

void UseOwnHome(int, char**, char**) {
  if (getenv("CORVANTI_HOME") == nullptr) {
    std::string folder = (std::filesystem::temp_directory_path() / "cv_bench_home_XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return;
    setenv("CORVANTI_HOME", folder.c_str(), 1);
    setenv(kMadeHome, folder.c_str(), 1);
  }
  if (getenv(kMadeHome) != nullptr) atexit(RemoveMadeHome);
}

__attribute__((section(".init_array"), used)) void (*const kUseOwnHome)(int, char**, char**) = UseOwnHome;

}  // namespace
