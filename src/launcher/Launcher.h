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
#include "platform/program_files/program_files.h"

namespace corvanti::launcher {

// The names the launcher acts on are the terminal's own (one header for
// both programs).
using programfiles::kEditions;
using programfiles::LeftoverName;
using programfiles::NewVersionName;
using programfiles::OldVersionName;

// Why a file may not be started or put in a program's place, or nothing when
// it may: it must be a regular file (not a symbolic link) owned by `user` or
// by root that nobody else can write to, or anyone able to plant or change
// such a file could have their code run by the user.
std::optional<std::string> UnsafeReason(const struct stat& st, uid_t user);

// The same for the program folder: whoever can write in it can replace any
// file after it was checked. The sticky bit does not make a shared folder
// acceptable: others could still create the names the launcher looks for.
std::optional<std::string> UnsafeFolderReason(const struct stat& st, uid_t user);

// How one edition's swap went.
enum class SwapOutcome {
  NoUpdate,   // no waiting new version
  Swapped,    // the new version is the program, the former one is kept as Old
  LeftAlone,  // the waiting file is not safe to run; nothing touched
  Failed,     // a step failed; the former program is still in place
};

struct LaunchResult {
  std::array<SwapOutcome, kEditions.size()> swaps{};
  std::string started;       // name of the program started; empty when none
  bool restoredOld = false;  // the kept old version was put back as the program
  // When nothing was started: why, one "<name>: <reason>" per file tried.
  std::string whyNone;
};

// Swaps waiting new versions into place in a program folder and starts the
// main program. The folder is passed in (the real program uses the program
// folder, where the terminal leaves its updates), and so are the file operations, the process starter and
// the sink of the log lines, so that each can be replaced in tests.
//
// Nothing is started or put in a program's place unless it passes
// UnsafeReason, and nothing is done at all in a folder that fails
// UnsafeFolderReason. Each file is checked through a descriptor and then
// started, linked or copied through that same descriptor, and every name is
// looked up in the folder opened and checked once, so a name replaced after
// the check changes nothing.
class Launcher {
 public:
  using LogSink = std::function<void(const std::string&)>;

  Launcher(std::string folder, FileOps& files, ProcessStarter& starter, LogSink log, uid_t user);

  // A system-wide install: the folder of the installed terminal (the
  // launcher's own). Its terminal is started unless the program folder holds
  // a newer one, an update installed there since; without it (or when it
  // holds no terminal) the program folder alone is used, as above.
  void SetInstalledFolder(std::string folder);

  LaunchResult Run();

 private:
  // A file of the program folder, open, with the status it was checked by.
  struct Checked {
    Fd fd;
    struct stat st {};
  };
  enum class Found { Missing, Unsafe, Error, Safe };

  // Puts the waiting new version of `program` in place. The program file is
  // at every moment either the former or the new one; the former stays as
  // the Old version when it passes the check.
  SwapOutcome SwapEdition(std::string_view program);

  // Starts the main program, else its kept old version; when neither starts
  // the old version, if it passed the check, is put in place for the next
  // start. With an installed terminal, the program folder's are tried only
  // when newer, and the installed one after them. Returns the name started
  // (the installed one's path), or empty (and says why in `whyNone`).
  std::string StartMain(bool& restoredOld, std::string& whyNone);
  // One start attempt of a checked file; `why` gains the reason when it
  // fails.
  bool TryStartChecked(const std::string& label, const std::string& path, Checked& file, std::string& why);
  // Examines `name` of the program folder and tries it.
  bool TryStart(const std::string& name, Checked& file, std::string& why);
  // The installed terminal, open and checked, when there is one: a missing
  // one says nothing (there is no system-wide install), an unsafe one is
  // logged and not used.
  bool OpenInstalled(Checked& file);
  std::string InstalledPath() const;

  std::string PathOf(std::string_view name) const;
  void Log(const std::string& line) const;
  std::string Describe(int err) const;
  // Opens `path` as a folder into `out` and checks it; `err` is the errno
  // of a failed open (ENOENT: there is no such folder).
  bool OpenFolder(const std::string& path, Fd& out, std::string& problem, int& err);
  // Opens and checks `name` of the program folder: `file` holds it only
  // when Safe; `problem` says why it is Unsafe or what failed (Error).
  Found Examine(const std::string& name, Checked& file, std::string& problem) {
    return ExamineIn(dir_.Get(), name, file, problem);
  }
  Found ExamineIn(int folder, const std::string& name, Checked& file, std::string& problem);
  // Makes `dstName` the checked file `src` without ever leaving it half
  // written: the file is linked (else copied) from its descriptor to a
  // temporary name and renamed over `dstName`.
  int PlaceCopy(const Checked& src, const std::string& dstName);

  std::string folder_;
  Fd dir_;
  std::string installedFolder_;
  FileOps& files_;
  ProcessStarter& starter_;
  LogSink log_;
  uid_t user_;
  unsigned tempCounter_ = 0;
};

}  // namespace corvanti::launcher
