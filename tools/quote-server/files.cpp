/*
 * Looks a requested name up under one folder, or else among generated files held in memory, and
 * gives its details or its bytes. Stat and Read both resolve names through PathOf and turn to
 * Generated when the folder has no such file. A folder entry that exists but fails Servable is
 * refused, not replaced by the generated one.
 */
#include "files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qs {

bool FileStore::IsBareName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '.') return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
  return true;
}

namespace {

// A regular file small enough to be served.
bool Servable(const struct stat& st) {
  // The limit is 16777216 bytes, so an accepted size also fits the 32-bit Info::size.
  return S_ISREG(st.st_mode) && st.st_size >= 0 && static_cast<std::uint64_t>(st.st_size) <= FileStore::kMaxFileSize;
}

std::uint32_t MTime(const struct stat& st) { return st.st_mtime < 0 ? 0 : static_cast<std::uint32_t>(st.st_mtime); }

}  // namespace

bool FileStore::PathOf(std::string_view name, std::string& path) const {
  // path stays empty here, which Read takes as a reason to try the generated files.
  if (folder_.empty()) return false;
  // Program files are offered as "corvanti32\<name>", kept in a sub-folder.
  constexpr std::string_view kProgramFolder = "corvanti32\\";
  // Only this prefix may bring in a backslash; the rest must be bare, so "corvanti32\overview.fpg"
  // passes and "corvanti32\a\b" does not.
  if (name.substr(0, kProgramFolder.size()) == kProgramFolder) {
    const std::string_view bare = name.substr(kProgramFolder.size());
    if (!IsBareName(bare)) return false;
    path = folder_ + "/corvanti32/" + std::string(bare);
    return true;
  }
  if (!IsBareName(name)) return false;
  path = folder_ + "/" + std::string(name);
  return true;
}

std::string FileStore::SignalSample() {
  std::string text =
      "D:2025/03/14\r\n"
      "B:5 HSBC HOLDINGS\r\n"
      "B:3988 BANK OF CHINA\r\n"
      "S:700 TENCENT\r\n";
  // XOR with the same key undoes itself: 'D' (0x44) becomes 0x1E, and 0x1E gives 'D' again.
  for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) ^ kSignalScramble);
  return text;
}

const std::string* FileStore::Generated(std::string_view name) const {
  const auto it = generated_.find(std::string(name));
  return it == generated_.end() ? nullptr : &it->second;
}

bool FileStore::Stat(std::string_view name, Info& info) const {
  std::string path;
  struct stat st {};
  const bool found = PathOf(name, path) && ::stat(path.c_str(), &st) == 0;
  if (!found) {
    const std::string* made = Generated(name);
    if (made == nullptr) return false;
    info.size = static_cast<std::uint32_t>(made->size());
    info.mtime = generated_mtime_;
    return true;
  }
  if (!Servable(st)) return false;
  info.size = static_cast<std::uint32_t>(st.st_size);
  info.mtime = MTime(st);
  return true;
}

bool FileStore::Read(std::string_view name, std::string& data, Info& info) const {
  std::string path;
  // O_NONBLOCK keeps open from waiting for a writer on a FIFO, which Servable then turns down.
  const int fd = PathOf(name, path) ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
  // errno has a meaning only if open ran; an empty path shows that it did not.
  if (fd < 0 && (errno == ENOENT || path.empty())) {
    if (const std::string* made = Generated(name)) {
      data = *made;
      info.size = static_cast<std::uint32_t>(data.size());
      info.mtime = generated_mtime_;
      return true;
    }
  }
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && Servable(st);
  if (ok) {
    data.clear();
    data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      data.append(buf, static_cast<std::size_t>(n));
      // The file may grow after fstat, so the limit is applied again to the bytes read.
      if (data.size() > kMaxFileSize) {
        ok = false;
        break;
      }
    }
    info.size = static_cast<std::uint32_t>(data.size());
    info.mtime = MTime(st);
  }
  ::close(fd);
  return ok;
}

}  // namespace qs
