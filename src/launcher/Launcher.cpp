#include "launcher/Launcher.h"

#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

namespace corvanti::launcher {

std::string NewVersionName(std::string_view program) { return "New" + std::string(program); }

std::string OldVersionName(std::string_view program) { return "Old" + std::string(program); }

std::string LeftoverName(std::string_view program) { return std::string(program) + "~"; }

std::optional<std::string> UnsafeReason(const struct stat& st, uid_t user) {
    if (S_ISLNK(st.st_mode)) return "a symbolic link, not a regular file";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (st.st_uid != user) return "owned by another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return "writable by group or others";
    return std::nullopt;
}

Launcher::Launcher(std::string folder, FileOps& files, ProcessStarter& starter, LogSink log, uid_t user)
    : folder_(std::move(folder)), files_(files), starter_(starter), log_(std::move(log)), user_(user) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

std::string Launcher::PathOf(std::string_view name) const {
    if (folder_ == "/") return "/" + std::string(name);
    return folder_ + "/" + std::string(name);
}

void Launcher::Log(const std::string& line) const {
    if (log_) log_(line);
}

std::string Launcher::Describe(int err) const { return std::generic_category().message(err); }

bool Launcher::Exists(const std::string& name, struct stat& st, int& err) {
    err = files_.Lstat(PathOf(name), st);
    if (err == ENOENT || err == ENOTDIR) {
        err = 0;
        return false;
    }
    return err == 0;
}

int Launcher::PlaceCopy(const std::string& srcName, const std::string& dstName) {
    const std::string src = PathOf(srcName);
    const std::string dst = PathOf(dstName);
    // A temporary name no edition uses (a leading dot, no trailing tilde).
    const std::string stem = PathOf("." + dstName + ".swap" + std::to_string(::getpid()) + ".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string tmp = stem + std::to_string(tempCounter_++);
        int err = files_.Link(src, tmp);
        if (err == EEXIST) continue;
        if (err != 0) {
            err = files_.CopyFile(src, tmp);
            if (err == EEXIST) continue;
            if (err != 0) return err;
        }
        err = files_.Rename(tmp, dst);
        if (err != 0) files_.Unlink(tmp);
        return err;
    }
    return EEXIST;
}

SwapOutcome Launcher::SwapEdition(std::string_view programView) {
    const std::string program(programView);
    const std::string newName = NewVersionName(program);
    const std::string oldName = OldVersionName(program);
    const std::string leftover = LeftoverName(program);

    struct stat newSt {};
    int err = 0;
    if (!Exists(newName, newSt, err)) {
        if (err != 0) {
            Log("cannot examine " + newName + ": " + Describe(err));
            return SwapOutcome::Failed;
        }
        return SwapOutcome::NoUpdate;
    }
    if (auto reason = UnsafeReason(newSt, user_)) {
        Log("left " + newName + " alone: " + *reason);
        return SwapOutcome::LeftAlone;
    }

    // A downloaded file may come without execute permission; a program needs
    // it, for every class that may read it.
    mode_t mode = newSt.st_mode & 0777;
    mode |= S_IXUSR;
    if (mode & S_IRGRP) mode |= S_IXGRP;
    if (mode & S_IROTH) mode |= S_IXOTH;
    if ((err = files_.SetModeAndSync(PathOf(newName), mode)) != 0) {
        Log("cannot prepare " + newName + ": " + Describe(err) + "; " + program + " kept");
        return SwapOutcome::Failed;
    }

    struct stat progSt {};
    const bool hasProgram = Exists(program, progSt, err);
    if (err != 0) {
        Log("cannot examine " + program + ": " + Describe(err) + "; " + newName + " not swapped in");
        return SwapOutcome::Failed;
    }
    if (hasProgram) {
        // Keep the working program before anything replaces it.
        if ((err = PlaceCopy(program, oldName)) != 0) {
            Log("cannot keep " + program + " as " + oldName + ": " + Describe(err) + "; " + newName +
                " not swapped in");
            return SwapOutcome::Failed;
        }
    }
    if ((err = files_.Rename(PathOf(newName), PathOf(program))) != 0) {
        Log("cannot move " + newName + " to " + program + ": " + Describe(err) + "; " + program + " kept");
        return SwapOutcome::Failed;
    }

    struct stat leftSt {};
    if (Exists(leftover, leftSt, err)) {
        if ((err = files_.Unlink(PathOf(leftover))) != 0)
            Log("cannot remove " + leftover + ": " + Describe(err));
    } else if (err != 0) {
        Log("cannot examine " + leftover + ": " + Describe(err));
    }
    return SwapOutcome::Swapped;
}

std::string Launcher::StartMain(bool* restoredOld) {
    if (restoredOld) *restoredOld = false;
    const std::string program(kEditions.front());
    const std::string oldName = OldVersionName(program);

    struct stat st {};
    int err = 0;
    if (Exists(program, st, err)) {
        if ((err = starter_.Start(PathOf(program))) == 0) return program;
        Log("cannot start " + program + ": " + Describe(err));
    } else if (err != 0) {
        Log("cannot examine " + program + ": " + Describe(err));
    } else {
        Log(program + " is missing");
    }

    struct stat oldSt {};
    const bool hasOld = Exists(oldName, oldSt, err);
    if (hasOld) {
        if ((err = starter_.Start(PathOf(oldName))) == 0) return oldName;
        Log("cannot start " + oldName + ": " + Describe(err));
    } else {
        Log(err != 0 ? "cannot examine " + oldName + ": " + Describe(err) : oldName + " is missing");
        return {};
    }

    // Nothing started: put the kept version in place for the next start,
    // under the same rule as any other file put in a program's place.
    if (auto reason = UnsafeReason(oldSt, user_)) {
        Log("not restoring " + oldName + " as " + program + ": " + *reason);
        return {};
    }
    if ((err = PlaceCopy(oldName, program)) != 0) {
        Log("cannot restore " + oldName + " as " + program + ": " + Describe(err));
        return {};
    }
    if (restoredOld) *restoredOld = true;
    return {};
}

LaunchResult Launcher::Run() {
    LaunchResult result;
    bool anyRename = false;
    for (size_t i = 0; i < kEditions.size(); ++i) {
        result.swaps[i] = SwapEdition(kEditions[i]);
        anyRename = anyRename || result.swaps[i] == SwapOutcome::Swapped;
    }
    if (anyRename) {
        if (int err = files_.SyncFolder(folder_)) Log("cannot flush the program folder: " + Describe(err));
    }
    result.started = StartMain(&result.restoredOld);
    if (result.restoredOld) {
        if (int err = files_.SyncFolder(folder_)) Log("cannot flush the program folder: " + Describe(err));
    }
    return result;
}

std::string OwnExecutableFolder() {
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        if (static_cast<size_t>(n) < buf.size()) {
            std::string path(buf.data(), static_cast<size_t>(n));
            if (path.empty() || path.front() != '/') return {};
            auto slash = path.rfind('/');
            return slash == 0 ? std::string("/") : path.substr(0, slash);
        }
        if (buf.size() >= 65536) return {};
        buf.resize(buf.size() * 2);
    }
}

}  // namespace corvanti::launcher
