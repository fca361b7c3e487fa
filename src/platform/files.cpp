#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include "platform/large_pages.h"
#include "platform/program_files/program_files.h"

namespace fs = std::filesystem;

namespace {

// Missing folders on the way are made for the user alone, whatever the
// process's mask: they hold workspaces with holdings, the log and the
// formula library. Folders that exist keep their mode.
fs::path Created(const fs::path& folder) {
  fs::path at;
  for (const fs::path& part : folder) {
    at /= part;
    if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) break;
  }
  return folder;
}

std::string ErrnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

std::string NotRegularText(const struct stat& st) {
  const char* kind = S_ISFIFO(st.st_mode)                         ? "a named pipe"
                     : S_ISDIR(st.st_mode)                        ? "a folder"
                     : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                     : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                  : "of an unknown kind";
  return std::string("not a regular file (") + kind + ")";
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// What AtomicWriteFile puts between the dot and the random part of its
// temporary names: ".<name>" + kTempInfix + kTempRandom.
constexpr std::string_view kTempInfix = ".tmp";
constexpr size_t kTempRandomLength = 6;  // mkstemp's "XXXXXX"

bool IsTempRandomChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

fs::path GetProgramFolder() { return Created(programfiles::ProgramFolderPath()); }

fs::path GetSettingsFolder() { return Created(programfiles::SettingsFolderPath()); }

std::optional<fs::path> ResolveBareName(const fs::path& folder, std::string_view name) {
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  for (unsigned char c : name) {
    if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return std::nullopt;
  }
  return folder / fs::path(std::string(name));
}

std::optional<fs::path> ProgramFile(std::string_view name) { return ResolveBareName(GetProgramFolder(), name); }

bool AtomicWriteFile(const fs::path& path, std::string_view bytes, std::string* error, mode_t newFileMode,
                     bool forceMode, bool durable) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (path.filename().empty()) return fail("no file name");
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");

  mode_t mode = newFileMode;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return fail("a folder of that name exists");
    if (!forceMode) mode = st.st_mode & 07777;
  }

  std::string tmpl =
      (dir / ("." + path.filename().string() + std::string(kTempInfix) + std::string(kTempRandomLength, 'X'))).string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return fail(ErrnoText("cannot create a temporary file", errno));
  const std::string tmpName(name.data());

  auto abandon = [&](const std::string& why) {
    ::close(fd);
    ::unlink(tmpName.c_str());
    return fail(why);
  };
  if (!WriteAll(fd, bytes)) return abandon(ErrnoText("write failed", errno));
  if (durable && ::fsync(fd) != 0) return abandon(ErrnoText("flush failed", errno));
  if (::fchmod(fd, mode) != 0) return abandon(ErrnoText("cannot set the file mode", errno));
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmpName.c_str());
    return fail(ErrnoText("close failed", err));
  }
  if (::rename(tmpName.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmpName.c_str());
    return fail(ErrnoText("rename failed", err));
  }
  if (!durable) return true;
  // Make the rename itself durable; a failure here leaves a complete file.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool IsAtomicWriteLeftover(std::string_view fileName) {
  // "." + at least one character of the name + ".tmp" + the random part.
  if (fileName.size() < 1 + 1 + kTempInfix.size() + kTempRandomLength || fileName.front() != '.') return false;
  const std::string_view random = fileName.substr(fileName.size() - kTempRandomLength);
  for (char c : random)
    if (!IsTempRandomChar(c)) return false;
  const std::string_view rest = fileName.substr(0, fileName.size() - kTempRandomLength);
  return rest.substr(rest.size() - kTempInfix.size()) == kTempInfix;
}

std::vector<std::string> RemoveAtomicWriteLeftovers(const fs::path& folder, std::time_t now, int minAgeSeconds) {
  std::vector<std::string> removed;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsAtomicWriteLeftover(name)) continue;
    // The link itself, never what it points to; only our own plain files.
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (now - st.st_mtime <= minAgeSeconds) continue;
    if (::unlink(it->path().c_str()) == 0) removed.push_back(name);
  }
  std::sort(removed.begin(), removed.end());
  return removed;
}

CBoundedFile::~CBoundedFile() { Close(); }

void CBoundedFile::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

bool CBoundedFile::Open(const fs::path& path, size_t maxBytes, ReadStatus* status, std::string* error) {
  Close();
  auto result = [&](ReadStatus s, const std::string& why) {
    if (status) *status = s;
    if (error && s != ReadStatus::kOk) *error = path.string() + ": " + why;
    return s == ReadStatus::kOk;
  };
  // A named pipe without a writer would hold a blocking open for ever, and
  // opening a device can have effects of its own: look first, then open
  // without blocking and check again what was opened (it may have been
  // swapped in between).
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return result(ReadStatus::kError, NotRegularText(st));
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    return result(err == ENOENT || err == ENOTDIR ? ReadStatus::kNotFound : ReadStatus::kError,
                  ErrnoText("cannot open", err));
  }
  auto fail = [&](ReadStatus s, const std::string& why) {
    ::close(fd);
    return result(s, why);
  };
  if (::fstat(fd, &st) != 0) return fail(ReadStatus::kError, ErrnoText("cannot examine", errno));
  if (!S_ISREG(st.st_mode)) return fail(ReadStatus::kError, NotRegularText(st));
  if (static_cast<uint64_t>(st.st_size) > maxBytes) return fail(ReadStatus::kTooLarge, "larger than the limit");
  // A regular file reads alike in either mode; plain blocking reads from here.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  m_fd = fd;
  m_size = static_cast<size_t>(st.st_size);
  return result(ReadStatus::kOk, std::string());
}

ssize_t CBoundedFile::Read(char* out, size_t n) {
  if (m_fd < 0) return -1;
  while (true) {
    const ssize_t got = ::read(m_fd, out, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

std::optional<std::string> ReadFileBounded(const fs::path& path, size_t maxBytes, ReadStatus* status,
                                           std::string* error) {
  CBoundedFile file;
  if (!file.Open(path, maxBytes, status, error)) return std::nullopt;
  auto fail = [&](ReadStatus s, const std::string& why) -> std::optional<std::string> {
    if (status) *status = s;
    if (error) *error = path.string() + ": " + why;
    return std::nullopt;
  };
  // Read straight into room for the whole file (and a byte more, to see a
  // file that grew); it grows by doubling only when the file did.
  std::string data;
  ReserveWithLargePages(data, file.Size() + 1);
  while (true) {
    // Here the file is at most maxBytes long, so there is room to grow.
    if (data.size() == data.capacity())
      data.reserve(std::min(maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes, data.size() * 2));
    const size_t before = data.size();
    const size_t room = data.capacity() - before;
    data.resize(data.capacity());
    const ssize_t n = file.Read(data.data() + before, room);
    data.resize(before + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0) return fail(ReadStatus::kError, ErrnoText("read failed", errno));
    if (n == 0) break;
    if (data.size() > maxBytes) {  // grew while being read
      return fail(ReadStatus::kTooLarge, "grew beyond the limit while being read");
    }
  }
  if (status) *status = ReadStatus::kOk;
  return data;
}

std::optional<fs::path> MoveAside(const fs::path& path) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string base = path.string() + ".bad-" + stamp;
  for (int n = 0; n < 1000; ++n) {
    fs::path target = n == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    // link + unlink would refuse to replace; a plain rename is enough as the
    // name was just checked and the folder is the user's own.
    if (::rename(path.c_str(), target.c_str()) == 0) return target;
    return std::nullopt;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- CLineReader

CLineReader::CLineReader(std::string_view data, size_t maxLineLength) : m_data(data), m_max(maxLineLength) {}

CLineReader::Status CLineReader::Next(std::string& line) {
  line.clear();
  if (m_pos >= m_data.size()) return kEnd;
  size_t end = m_data.find('\n', m_pos);
  const bool hasEnd = end != std::string_view::npos;
  if (!hasEnd) end = m_data.size();
  size_t next = hasEnd ? end + 1 : end;
  size_t len = end - m_pos;
  if (len > 0 && m_data[m_pos + len - 1] == '\r') --len;
  ++m_lineNumber;
  std::string_view text = m_data.substr(m_pos, len);
  m_pos = next;
  if (text.size() > m_max) {
    line.assign(text.substr(0, m_max));
    return kTooLong;
  }
  line.assign(text);
  return kLine;
}
