// Every test and benchmark program works on a program folder of its own:
// the terminal's classes log, read reference files and save settings in the
// folder that CORVANTI_HOME names, and a test or benchmark must leave the
// user's own alone (a stray settings file there once made the demo of
// scripts/run take it for the user's). The folder is made before any other
// start-up code of the program runs, unless CORVANTI_HOME is set already,
// and removed when the program ends, even where a test or benchmark points
// CORVANTI_HOME elsewhere meanwhile (a program that starts itself again
// hands the folder on).
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

constexpr const char* kMadeHome = "CV_MADE_PROGRAM_FOLDER";

void RemoveMadeHome() {
  if (const char* made = getenv(kMadeHome)) {
    std::error_code ignored;
    std::filesystem::remove_all(made, ignored);
  }
}

__attribute__((constructor(101))) void UseOwnHome() {
  if (getenv("CORVANTI_HOME") == nullptr) {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    std::string folder = ((error ? std::filesystem::path("/tmp") : temp) / "cv_home_XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return;
    setenv("CORVANTI_HOME", folder.c_str(), 1);
    setenv(kMadeHome, folder.c_str(), 1);
  }
  if (getenv(kMadeHome) != nullptr) atexit(RemoveMadeHome);
}

}  // namespace
