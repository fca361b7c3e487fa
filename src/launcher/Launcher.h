#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

#include "launcher/FileOps.h"
#include "launcher/ProcessStarter.h"

namespace corvanti::launcher {

// The program files of the three editions, in the order they are swapped.
// Only the first one is ever started.
inline constexpr std::array<std::string_view, 3> kEditions{"Cv32", "Cv32-E", "Cv32-C"};

// The terminal's update leaves a new version under this name...
std::string NewVersionName(std::string_view program);
// ...the previous version is kept under this one...
std::string OldVersionName(std::string_view program);
// ...and a download in progress is stored under this one.
std::string LeftoverName(std::string_view program);

// Why a file may not be put in a program's place, or nothing when it may: it
// must be a regular file owned by `user` that nobody else can write to, or
// anyone able to plant such a file could have their code run by the user.
std::optional<std::string> UnsafeReason(const struct stat& st, uid_t user);

// How one edition's swap went.
enum class SwapOutcome {
    NoUpdate,    // no waiting new version
    Swapped,     // the new version is the program, the former one is kept as Old
    LeftAlone,   // the waiting file is not safe to run; nothing touched
    Failed,      // a step failed; the former program is still in place
};

struct LaunchResult {
    std::array<SwapOutcome, kEditions.size()> swaps{};
    std::string started;   // name of the program started; empty when none
    bool restoredOld = false;  // the kept old version was put back as the program
};

// Swaps waiting new versions into place in a program folder and starts the
// main program. The folder is passed in (the real program uses the folder of
// its own executable), and so are the file operations, the process starter and
// the sink of the log lines, so that each can be replaced in tests.
class Launcher {
public:
    using LogSink = std::function<void(const std::string&)>;

    Launcher(std::string folder, FileOps& files, ProcessStarter& starter, LogSink log, uid_t user);

    LaunchResult Run();

    // Puts the waiting new version of `program` in place. The new version
    // replaces the program by rename, so the program file is at every moment
    // either the former or the new one; the former stays as the Old version.
    SwapOutcome SwapEdition(std::string_view program);

    // Starts the main program, else its kept old version; when neither starts
    // the old version is put in place for the next start. Returns the name
    // started, or empty.
    std::string StartMain(bool* restoredOld = nullptr);

private:
    std::string PathOf(std::string_view name) const;
    void Log(const std::string& line) const;
    std::string Describe(int err) const;
    // Makes `dst` a copy of `src` without ever leaving `dst` half written:
    // the copy (a hard link where the file system allows, else a byte copy) is
    // made under a temporary name and renamed over `dst`.
    int PlaceCopy(const std::string& srcName, const std::string& dstName);
    bool Exists(const std::string& name, struct stat& st, int& err);

    std::string folder_;
    FileOps& files_;
    ProcessStarter& starter_;
    LogSink log_;
    uid_t user_;
    unsigned tempCounter_ = 0;
};

// Folder of the running executable (from /proc/self/exe), without the
// trailing separator; empty when it cannot be read.
std::string OwnExecutableFolder();

}  // namespace corvanti::launcher
