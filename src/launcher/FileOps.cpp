#include "launcher/FileOps.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanti::launcher {

void Fd::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

namespace {

int Result(int rc) { return rc == 0 ? 0 : errno; }

int OpenResult(int fd, Fd& out) {
  if (fd < 0) return errno;
  out.Reset(fd);
  return 0;
}

// Closes a descriptor and reports a failed close (a late write error on some
// file systems shows only here).
int CloseChecked(int fd) { return ::close(fd) == 0 ? 0 : errno; }

int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

// From the start of the file whatever the descriptor's offset.
int CopyContents(int in, int out) {
  char buf[64 * 1024];
  off_t offset = 0;
  for (;;) {
    ssize_t n = ::pread(in, buf, sizeof buf, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    if (int err = WriteAll(out, buf, static_cast<size_t>(n))) return err;
    offset += n;
  }
}

}  // namespace

int PosixFileOps::OpenFolder(const std::string& path, Fd& out) {
  return OpenResult(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), out);
}

int PosixFileOps::Stat(int fd, struct stat& st) { return Result(::fstat(fd, &st)); }

int PosixFileOps::StatAt(int folder, const std::string& name, struct stat& st) {
  return Result(::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW));
}

int PosixFileOps::OpenAt(int folder, const std::string& name, Fd& out) {
  return OpenResult(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), out);
}

int PosixFileOps::Rename(int folder, const std::string& from, const std::string& to) {
  return Result(::renameat(folder, from.c_str(), folder, to.c_str()));
}

int PosixFileOps::Link(int fd, int folder, const std::string& to) {
  // Naming the descriptor itself needs a privilege; without it the
  // descriptor's entry under /proc leads to the same file.
  if (::linkat(fd, "", folder, to.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return Result(::linkat(AT_FDCWD, path, folder, to.c_str(), AT_SYMLINK_FOLLOW));
}

int PosixFileOps::Unlink(int folder, const std::string& name) { return Result(::unlinkat(folder, name.c_str(), 0)); }

int PosixFileOps::CopyFile(int in, int folder, const std::string& to) {
  struct stat st {};
  if (::fstat(in, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  // Permission bits only: set-id bits are not carried to a copy.
  const mode_t mode = st.st_mode & 0777;
  int out = ::openat(folder, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) return errno;
  int err = CopyContents(in, out);
  if (err == 0 && ::fchmod(out, mode) != 0) err = errno;
  // The copy keeps the file's time: it tells an installed update from an
  // older one.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (err == 0 && ::futimens(out, times) != 0) err = errno;
  if (err == 0 && ::fsync(out) != 0) err = errno;
  int closeErr = CloseChecked(out);
  if (err == 0) err = closeErr;
  if (err != 0) ::unlinkat(folder, to.c_str(), 0);
  return err;
}

int PosixFileOps::SetModeAndSync(int fd, mode_t mode) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  if ((st.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) return errno;
  return Result(::fsync(fd));
}

int PosixFileOps::SyncFolder(int folder) { return Result(::fsync(folder)); }

}  // namespace corvanti::launcher
