#pragma once

#include <string>
#include <utility>

#include <sys/stat.h>

namespace corvanti::launcher {

// A descriptor that is closed with its owner.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// The few folder operations the launcher needs. A file is examined through a
// descriptor and acted on through that same descriptor, and names are looked
// up in an opened folder, so that what was checked is what gets used even when
// a name is replaced in between. Every operation returns 0 on success or the
// errno of the failure, so that a caller can log it and carry on. Tests derive
// from PosixFileOps to make single operations fail.
class FileOps {
 public:
  virtual ~FileOps() = default;

  // Opens a folder for the operations below that take one; the last part
  // of the path is never followed as a symbolic link.
  virtual int OpenFolder(const std::string& path, Fd& out) = 0;
  // Status of an open file.
  virtual int Stat(int fd, struct stat& st) = 0;
  // Status of `name` in `folder` (a symbolic link is not followed).
  virtual int StatAt(int folder, const std::string& name, struct stat& st) = 0;
  // Opens `name` in `folder` for reading: never through a symbolic link
  // (ELOOP), and without waiting on a named pipe.
  virtual int OpenAt(int folder, const std::string& name, Fd& out) = 0;
  // Renames within `folder`; replaces `to` atomically when it exists.
  virtual int Rename(int folder, const std::string& from, const std::string& to) = 0;
  // A new name `to` in `folder` for the open file itself; fails with
  // EEXIST when `to` exists, and where the file system or the system's
  // hard-link protection refuses.
  virtual int Link(int fd, int folder, const std::string& to) = 0;
  // Copies the open regular file to the new name `to` in `folder` with the
  // same permission bits and times, flushed to disk; fails with EEXIST when `to`
  // exists and removes a partial `to` on failure.
  virtual int CopyFile(int fd, int folder, const std::string& to) = 0;
  virtual int Unlink(int folder, const std::string& name) = 0;
  // Sets the permission bits of the open file and flushes its contents, so
  // that a crash after the next rename cannot leave an empty program behind.
  virtual int SetModeAndSync(int fd, mode_t mode) = 0;
  // Flushes the folder's entries (the renames done in it).
  virtual int SyncFolder(int folder) = 0;
};

class PosixFileOps : public FileOps {
 public:
  int OpenFolder(const std::string& path, Fd& out) override;
  int Stat(int fd, struct stat& st) override;
  int StatAt(int folder, const std::string& name, struct stat& st) override;
  int OpenAt(int folder, const std::string& name, Fd& out) override;
  int Rename(int folder, const std::string& from, const std::string& to) override;
  int Link(int fd, int folder, const std::string& to) override;
  int CopyFile(int fd, int folder, const std::string& to) override;
  int Unlink(int folder, const std::string& name) override;
  int SetModeAndSync(int fd, mode_t mode) override;
  int SyncFolder(int folder) override;
};

}  // namespace corvanti::launcher
