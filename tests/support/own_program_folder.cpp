// Every test and benchmark program works in a folder of its own, made
// before any other start-up code of the program runs and removed when the
// program ends, so nothing it writes reaches the user's files or stays
// behind in the temporary folder:
//   - the program folder: the terminal's classes log, read reference files
//     and save settings in the folder that CORVANTI_HOME names (a stray
//     settings file in the user's once made the demo of scripts/run take it
//     for the user's), unless CORVANTI_HOME is set already;
//   - the desktop's folders (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
//     XDG_STATE_HOME) and HOME, where Qt keeps what its dialogs remember
//     ("QtProject.conf");
//   - the temporary folder (TMPDIR): what a test makes there goes with the
//     run, also when the test could not remove it.
// The folder is removed even where a test points these elsewhere meanwhile;
// a program that starts itself again hands the folder on, and a child it
// forks never removes it.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

constexpr const char* kMadeFolder = "CV_MADE_RUN_FOLDER";

pid_t g_owner = 0;

void RemoveMadeFolder() {
  const char* made = getenv(kMadeFolder);
  if (made == nullptr || getpid() != g_owner) return;
  std::error_code ignored;
  // A test may have taken the owner's rights away somewhere below.
  for (auto it = std::filesystem::recursive_directory_iterator(made, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    if (it->is_directory(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
  std::filesystem::remove_all(made, ignored);
}

// <folder>/<name>, made, into the environment variable (left as it was when
// the folder could not be made).
void MakeSub(const std::string& folder, const char* name, const char* variable) {
  const std::string path = folder + "/" + name;
  std::error_code error;
  std::filesystem::create_directory(path, error);
  if (!error) setenv(variable, path.c_str(), 1);
}

__attribute__((constructor(101))) void UseOwnFolders() {
  if (getenv(kMadeFolder) == nullptr) {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    std::string folder = ((error ? std::filesystem::path("/tmp") : temp) / "cv_run_XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return;
    setenv(kMadeFolder, folder.c_str(), 1);
    if (getenv("CORVANTI_HOME") == nullptr) MakeSub(folder, "program", "CORVANTI_HOME");
    constexpr const char* kFolders[][2] = {
        {"config", "XDG_CONFIG_HOME"}, {"data", "XDG_DATA_HOME"}, {"cache", "XDG_CACHE_HOME"},
        {"state", "XDG_STATE_HOME"},   {"home", "HOME"},          {"tmp", "TMPDIR"}};
    for (const auto& [name, variable] : kFolders) MakeSub(folder, name, variable);
  }
  g_owner = getpid();
  atexit(RemoveMadeFolder);
}

}  // namespace
