#pragma once

#include <string>

#include <sys/stat.h>

namespace corvanti::launcher {

// The few folder operations the launcher needs. Every operation returns 0 on
// success or the errno of the failure, so that a caller can log it and carry
// on. Tests derive from PosixFileOps to make single operations fail.
class FileOps {
public:
    virtual ~FileOps() = default;

    // Status of the name itself (a symbolic link is not followed).
    virtual int Lstat(const std::string& path, struct stat& st) = 0;
    // Replaces `to` atomically when it exists.
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    // A second name for `from`; fails with EEXIST when `to` exists.
    virtual int Link(const std::string& from, const std::string& to) = 0;
    // Copies the regular file `from` (never through a symbolic link) to the
    // new name `to` with the same permission bits, flushed to disk; fails
    // with EEXIST when `to` exists and removes a partial `to` on failure.
    virtual int CopyFile(const std::string& from, const std::string& to) = 0;
    virtual int Unlink(const std::string& path) = 0;
    // Sets the permission bits of the file and flushes its contents, so that a
    // crash after the next rename cannot leave an empty program behind.
    virtual int SetModeAndSync(const std::string& path, mode_t mode) = 0;
    // Flushes the folder's entries (the renames done in it).
    virtual int SyncFolder(const std::string& folder) = 0;
};

class PosixFileOps : public FileOps {
public:
    int Lstat(const std::string& path, struct stat& st) override;
    int Rename(const std::string& from, const std::string& to) override;
    int Link(const std::string& from, const std::string& to) override;
    int CopyFile(const std::string& from, const std::string& to) override;
    int Unlink(const std::string& path) override;
    int SetModeAndSync(const std::string& path, mode_t mode) override;
    int SyncFolder(const std::string& folder) override;
};

}  // namespace corvanti::launcher
