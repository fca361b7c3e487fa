/*
 * Builds the names under which program versions are stored and works out the user's folders from
 * the environment. The name functions are plain prefixes and suffixes, and IsProgramFileName tests
 * against the same functions, so a changed pattern stays in step. Both folder calls go through
 * UserFolder and differ only in the variable and fallback they pass.
 */
#include "platform/program_files/program_files.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace programfiles {

namespace fs = std::filesystem;

std::string NewVersionName(std::string_view program) { return "New" + std::string(program); }

std::string OldVersionName(std::string_view program) { return "Old" + std::string(program); }

std::string LeftoverName(std::string_view program) { return std::string(program) + "~"; }

bool IsProgramFileName(std::string_view name) {
  if (name == kLauncher) return true;
  for (std::string_view program : kEditions) {
    if (name == program || name == NewVersionName(program) || name == OldVersionName(program) ||
        name == LeftoverName(program))
      return true;
  }
  return false;
}

namespace {

std::string EnvText(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

fs::path HomeFolder() {
  std::string home = EnvText("HOME");
  if (!home.empty()) return home;
  // Covers a process started without HOME; the temporary folder is the last resort.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return fs::temp_directory_path();
}

// $CORVANTI_HOME, else the XDG folder (only an absolute value counts), else
// the fallback below the home folder.
fs::path UserFolder(const char* xdgName, const char* fallback) {
  std::string own = EnvText("CORVANTI_HOME");
  // Used as it stands, without "corvanti" added, so program and settings folders are then the
  // same.
  if (!own.empty()) return own;
  std::string xdg = EnvText(xdgName);
  fs::path base = (!xdg.empty() && xdg[0] == '/') ? fs::path(xdg) : HomeFolder() / fallback;
  return base / "corvanti";
}

}  // namespace

std::optional<std::time_t> RunningProgramTime() {
  struct stat st {};
  // stat follows the link, so the time is that of the program file itself.
  if (::stat("/proc/self/exe", &st) != 0) return std::nullopt;
  return st.st_mtime;
}

fs::path ProgramFolderPath() { return UserFolder("XDG_DATA_HOME", ".local/share"); }

fs::path SettingsFolderPath() { return UserFolder("XDG_CONFIG_HOME", ".config"); }

}  // namespace programfiles
