/*
 * Names the socket through which a second start finds the first, and decides which folder may hold
 * it and which socket file counts. IsPrivateFolder is the shared test, applied to the candidate
 * folders and to a socket's parent. The queries use lstat, so a symbolic link is judged as a link
 * and fails the type test.
 */
#include "shell/app_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// 077 covers the group and other bits: mode 0700 passes, 0750 leaves 050 and fails.
bool OwnedPrivately(const struct stat& st) { return st.st_uid == ::geteuid() && (st.st_mode & 077) == 0; }

}  // namespace

std::string SingleInstanceSocketName(unsigned userId, const std::filesystem::path& programFolder) {
  // FNV-1a over the folder's bytes: short, stable between runs.
  uint64_t hash = 14695981039346656037ull;
  // "/opt/x/" and "/opt/./x" must give the same name. The clean-up is purely textual: a link to
  // the folder hashes differently.
  std::string folder = programFolder.lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  for (unsigned char c : folder) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[64];
  std::snprintf(text, sizeof text, "corvanti-%u-%016llx", userId, static_cast<unsigned long long>(hash));
  return text;
}

bool IsPrivateFolder(const fs::path& folder) {
  struct stat st {};
  return !folder.empty() && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && OwnedPrivately(st);
}

std::optional<fs::path> SingleInstanceFolder(const fs::path& runtimeFolder, const fs::path& settingsFolder,
                                             std::string* why) {
  auto fail = [why](std::string text) -> std::optional<fs::path> {
    if (why) *why = std::move(text);
    return std::nullopt;
  };
  if (runtimeFolder.is_absolute() && IsPrivateFolder(runtimeFolder)) return runtimeFolder;
  if (settingsFolder.empty()) return fail("no settings folder for the single-instance socket");
  const fs::path own = settingsFolder / "run";
  // Makes one level only, so the settings folder must exist. EEXIST may stand for a file or a link
  // as well, hence the lstat below.
  if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
    return fail("cannot make " + own.string() + ": " + std::strerror(errno));
  struct stat st {};
  if (::lstat(own.c_str(), &st) != 0) return fail("cannot examine " + own.string() + ": " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return fail(own.string() + " is not a folder of this user; not used for the single-instance socket");
  // Type and owner are settled first, because chmod would follow a link and change its target.
  if ((st.st_mode & 077) != 0 && ::chmod(own.c_str(), 0700) != 0)
    return fail("cannot make " + own.string() + " private: " + std::strerror(errno));
  // Looks at the folder afresh, so the fallback meets the same test as the runtime folder.
  if (!IsPrivateFolder(own)) return fail(own.string() + " cannot be made private");
  return own;
}

bool IsOwnInstanceSocket(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid() &&
         IsPrivateFolder(path.parent_path());
}
