#include "launcher/FileOps.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace corvanti::launcher {

namespace {

int Result(int rc) { return rc == 0 ? 0 : errno; }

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

int CopyContents(int in, int out) {
    char buf[64 * 1024];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        if (int err = WriteAll(out, buf, static_cast<size_t>(n))) return err;
    }
}

}  // namespace

int PosixFileOps::Lstat(const std::string& path, struct stat& st) {
    return Result(::lstat(path.c_str(), &st));
}

int PosixFileOps::Rename(const std::string& from, const std::string& to) {
    return Result(::rename(from.c_str(), to.c_str()));
}

int PosixFileOps::Link(const std::string& from, const std::string& to) {
    return Result(::link(from.c_str(), to.c_str()));
}

int PosixFileOps::Unlink(const std::string& path) {
    return Result(::unlink(path.c_str()));
}

int PosixFileOps::CopyFile(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        int err = errno;
        ::close(in);
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        return EINVAL;
    }
    // Permission bits only: set-id bits are not carried to a copy.
    const mode_t mode = st.st_mode & 0777;
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        int err = errno;
        ::close(in);
        return err;
    }
    int err = CopyContents(in, out);
    if (err == 0 && ::fchmod(out, mode) != 0) err = errno;
    if (err == 0 && ::fsync(out) != 0) err = errno;
    int closeErr = CloseChecked(out);
    if (err == 0) err = closeErr;
    ::close(in);
    if (err != 0) ::unlink(to.c_str());
    return err;
}

int PosixFileOps::SetModeAndSync(const std::string& path, mode_t mode) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = EINVAL;
    } else if ((st.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) {
        err = errno;
    }
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    ::close(fd);
    return err;
}

int PosixFileOps::SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

}  // namespace corvanti::launcher
