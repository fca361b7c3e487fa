#include "launcher/Launcher.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace corvanti::launcher {

namespace {

// Who may have written the file or folder.
std::optional<std::string> WriterReason(const struct stat& st, uid_t user) {
  if (st.st_uid != user && st.st_uid != 0) return "owned by another user";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "writable by group or others";
  return std::nullopt;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::optional<std::string> UnsafeReason(const struct stat& st, uid_t user) {
  if (S_ISLNK(st.st_mode)) return "a symbolic link, not a regular file";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  return WriterReason(st, user);
}

std::optional<std::string> UnsafeFolderReason(const struct stat& st, uid_t user) {
  if (S_ISLNK(st.st_mode)) return "a symbolic link, not a folder";
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  return WriterReason(st, user);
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

bool Launcher::OpenFolder(const std::string& path, Fd& out, std::string& problem, int& err) {
  out.Reset();
  Fd dir;
  err = files_.OpenFolder(path, dir);
  if (err == ELOOP || err == ENOTDIR) {
    // Tell a link from any other non-folder.
    struct stat st {};
    std::optional<std::string> reason;
    if (files_.StatAt(AT_FDCWD, path, st) == 0) reason = UnsafeFolderReason(st, user_);
    problem = reason ? *reason : "not a folder";
    return false;
  }
  if (err != 0) {
    problem = "cannot be opened (" + Describe(err) + ")";
    return false;
  }
  struct stat st {};
  if ((err = files_.Stat(dir.Get(), st)) != 0) {
    problem = "cannot be examined (" + Describe(err) + ")";
    return false;
  }
  if (auto reason = UnsafeFolderReason(st, user_)) {
    problem = *reason;
    return false;
  }
  out = std::move(dir);
  return true;
}

Launcher::Found Launcher::ExamineIn(int folder, const std::string& name, Checked& file, std::string& problem) {
  file = Checked{};
  problem.clear();
  if (folder < 0) return Found::Missing;  // no usable folder holds it
  // A first look by name, so that a named pipe or a device is never opened.
  struct stat st {};
  int err = files_.StatAt(folder, name, st);
  if (err == ENOENT) return Found::Missing;
  if (err == 0) {
    if (auto reason = UnsafeReason(st, user_)) {
      problem = *reason;
      return Found::Unsafe;
    }
    Fd fd;
    err = files_.OpenAt(folder, name, fd);
    if (err == ENOENT) return Found::Missing;
    if (err == ELOOP) {
      problem = "a symbolic link, not a regular file";
      return Found::Unsafe;
    }
    // The decision rests on the open file, which is the one used later,
    // whatever happened to the name since the first look.
    if (err == 0 && (err = files_.Stat(fd.Get(), st)) == 0) {
      if (auto reason = UnsafeReason(st, user_)) {
        problem = *reason;
        return Found::Unsafe;
      }
      file.fd = std::move(fd);
      file.st = st;
      return Found::Safe;
    }
  }
  problem = Describe(err);
  return Found::Error;
}

int Launcher::PlaceCopy(const Checked& src, const std::string& dstName) {
  // Already there (a rename between two names of one file would do nothing
  // and leave the temporary name behind).
  struct stat dstSt {};
  if (files_.StatAt(dir_.Get(), dstName, dstSt) == 0 && SameFile(dstSt, src.st)) return 0;
  // A temporary name no edition uses (a leading dot, no trailing tilde).
  const std::string stem = "." + dstName + ".swap" + std::to_string(::getpid()) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string tmp = stem + std::to_string(tempCounter_++);
    int err = files_.Link(src.fd.Get(), dir_.Get(), tmp);
    if (err == EEXIST) continue;
    if (err != 0) {
      err = files_.CopyFile(src.fd.Get(), dir_.Get(), tmp);
      if (err == EEXIST) continue;
      if (err != 0) return err;
    }
    err = files_.Rename(dir_.Get(), tmp, dstName);
    if (err != 0) files_.Unlink(dir_.Get(), tmp);
    return err;
  }
  return EEXIST;
}

SwapOutcome Launcher::SwapEdition(std::string_view programView) {
  const std::string program(programView);
  const std::string newName = NewVersionName(program);
  const std::string oldName = OldVersionName(program);
  const std::string leftover = LeftoverName(program);

  Checked next;
  std::string problem;
  switch (Examine(newName, next, problem)) {
    case Found::Missing: return SwapOutcome::NoUpdate;
    case Found::Unsafe: Log("left " + newName + " alone: " + problem); return SwapOutcome::LeftAlone;
    case Found::Error: Log("cannot examine " + newName + ": " + problem); return SwapOutcome::Failed;
    case Found::Safe: break;
  }

  // A downloaded file may come without execute permission; a program needs
  // it, for every class that may read it.
  mode_t mode = next.st.st_mode & 0777;
  mode |= S_IXUSR;
  if (mode & S_IRGRP) mode |= S_IXGRP;
  if (mode & S_IROTH) mode |= S_IXOTH;
  int err = files_.SetModeAndSync(next.fd.Get(), mode);
  if (err != 0) {
    Log("cannot prepare " + newName + ": " + Describe(err) + "; " + program + " kept");
    return SwapOutcome::Failed;
  }

  Checked current;
  bool inPlace = false;
  switch (Examine(program, current, problem)) {
    case Found::Missing: break;  // nothing to keep
    case Found::Unsafe:
      // Replaced all the same, but never kept as the fallback.
      Log("not keeping " + program + " as " + oldName + ": " + problem);
      break;
    case Found::Error:
      Log("cannot examine " + program + ": " + problem + "; " + newName + " not swapped in");
      return SwapOutcome::Failed;
    case Found::Safe:
      // One file under both names: an earlier run put the new version in
      // place and stopped before removing its waiting name.
      inPlace = SameFile(current.st, next.st);
      // Keep the working program before anything replaces it.
      if (!inPlace && (err = PlaceCopy(current, oldName)) != 0) {
        Log("cannot keep " + program + " as " + oldName + ": " + Describe(err) + "; " + newName + " not swapped in");
        return SwapOutcome::Failed;
      }
      break;
  }
  if (!inPlace && (err = PlaceCopy(next, program)) != 0) {
    Log("cannot move " + newName + " to " + program + ": " + Describe(err) + "; " + program + " kept");
    return SwapOutcome::Failed;
  }

  // The waiting name goes only while it still names the file swapped in.
  struct stat st {};
  err = files_.StatAt(dir_.Get(), newName, st);
  if (err == 0 && SameFile(st, next.st)) {
    if ((err = files_.Unlink(dir_.Get(), newName)) != 0) Log("cannot remove " + newName + ": " + Describe(err));
  } else if (err == 0) {
    Log(newName + " was replaced while being swapped in; left for the next start");
  } else if (err != ENOENT) {
    Log("cannot examine " + newName + ": " + Describe(err));
  }

  err = files_.StatAt(dir_.Get(), leftover, st);
  if (err == 0) {
    if ((err = files_.Unlink(dir_.Get(), leftover)) != 0) Log("cannot remove " + leftover + ": " + Describe(err));
  } else if (err != ENOENT) {
    Log("cannot examine " + leftover + ": " + Describe(err));
  }
  return SwapOutcome::Swapped;
}

bool Launcher::TryStartChecked(const std::string& label, const std::string& path, Checked& file, std::string& why) {
  if (int err = starter_.Start(file.fd.Get(), path); err != 0) {
    Log("cannot start " + label + ": " + Describe(err));
    if (!why.empty()) why += "; ";
    why += label + ": did not start (" + Describe(err) + ")";
    return false;
  }
  return true;
}

bool Launcher::TryStart(const std::string& name, Checked& file, std::string& why) {
  std::string problem;
  std::string reason;
  switch (Examine(name, file, problem)) {
    case Found::Missing:
      Log(name + " is missing");
      reason = "missing";
      break;
    case Found::Unsafe:
      Log("not starting " + name + ": " + problem);
      reason = problem;
      break;
    case Found::Error:
      Log("cannot examine " + name + ": " + problem);
      reason = "cannot be examined (" + problem + ")";
      break;
    case Found::Safe: return TryStartChecked(name, PathOf(name), file, why);
  }
  if (!why.empty()) why += "; ";
  why += name + ": " + reason;
  return false;
}

bool Launcher::OpenInstalled(Checked& file) {
  if (installedFolder_.empty()) return false;
  const std::string program(kEditions.front());
  const std::string path = InstalledPath();
  Fd dir;
  std::string problem;
  int err = 0;
  if (!OpenFolder(installedFolder_, dir, problem, err)) {
    if (err != ENOENT) Log("not using the installed folder " + installedFolder_ + ": " + problem);
    return false;
  }
  // The launcher kept in the program folder itself: no second place.
  struct stat installedSt {};
  struct stat programSt {};
  if (dir_ && files_.Stat(dir.Get(), installedSt) == 0 && files_.Stat(dir_.Get(), programSt) == 0 &&
      SameFile(installedSt, programSt))
    return false;
  switch (ExamineIn(dir.Get(), program, file, problem)) {
    case Found::Missing: return false;
    case Found::Unsafe: Log("not starting " + path + ": " + problem); return false;
    case Found::Error: Log("cannot examine " + path + ": " + problem); return false;
    case Found::Safe: return true;
  }
  return false;
}

namespace {

bool Newer(const struct stat& a, const struct stat& b) {
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
  return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

}  // namespace

std::string Launcher::StartMain(bool& restoredOld, std::string& whyNone) {
  restoredOld = false;
  whyNone.clear();
  const std::string program(kEditions.front());
  const std::string oldName = OldVersionName(program);

  Checked current;
  Checked old;
  Checked installed;
  // Whether the program folder's terminal was tried and did not start: only
  // then is its kept version put back in its place.
  bool programFailed = false;
  if (OpenInstalled(installed)) {
    // The program folder's terminal, then its kept version, each only when
    // newer than the installed one: an update installed there since. The
    // installed terminal comes last.
    const std::string installedPath = InstalledPath();
    for (auto [name, file] : {std::pair{&program, &current}, std::pair{&oldName, &old}}) {
      std::string problem;
      switch (Examine(*name, *file, problem)) {
        case Found::Missing: continue;
        case Found::Unsafe: Log("not starting " + *name + ": " + problem); continue;
        case Found::Error: Log("cannot examine " + *name + ": " + problem); continue;
        case Found::Safe: break;
      }
      if (!Newer(file->st, installed.st)) continue;
      if (TryStartChecked(*name, PathOf(*name), *file, whyNone)) {
        whyNone.clear();
        return *name;
      }
      programFailed = programFailed || file == &current;
    }
    if (TryStartChecked(installedPath, installedPath, installed, whyNone)) {
      whyNone.clear();
      return installedPath;
    }
  } else {
    programFailed = true;
    if (TryStart(program, current, whyNone)) {
      whyNone.clear();
      return program;
    }
    if (TryStart(oldName, old, whyNone)) {
      whyNone.clear();
      return oldName;
    }
  }

  // Nothing started: put the kept version in place for the next start, but
  // only one that passed the check.
  if (!programFailed || !old.fd) return {};
  if (int err = PlaceCopy(old, program)) {
    Log("cannot restore " + oldName + " as " + program + ": " + Describe(err));
    return {};
  }
  restoredOld = true;
  return {};
}

std::string Launcher::InstalledPath() const {
  return (installedFolder_ == "/" ? std::string() : installedFolder_) + "/" + std::string(kEditions.front());
}

void Launcher::SetInstalledFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  installedFolder_ = std::move(folder);
}

LaunchResult Launcher::Run() {
  LaunchResult result;
  std::string problem;
  int err = 0;
  if (!OpenFolder(folder_, dir_, problem, err)) {
    // Nothing of that folder is used, but an installed terminal is its own
    // (and makes the folder when a new user has none yet).
    Checked installed;
    const bool haveInstalled = OpenInstalled(installed);
    if (err != ENOENT || !haveInstalled)
      Log("not using the program folder " + folder_ + ": " + problem +
          (haveInstalled ? "; starting the installed terminal" : "; nothing swapped or started"));
    result.whyNone = "program folder " + folder_ + ": " + problem;
    const std::string installedPath = InstalledPath();
    std::string why;
    if (haveInstalled && TryStartChecked(installedPath, installedPath, installed, why)) {
      result.started = installedPath;
      result.whyNone.clear();
    } else if (!why.empty()) {
      result.whyNone += "; " + why;
    }
    return result;
  }
  bool anyRename = false;
  for (size_t i = 0; i < kEditions.size(); ++i) {
    result.swaps[i] = SwapEdition(kEditions[i]);
    anyRename = anyRename || result.swaps[i] == SwapOutcome::Swapped;
  }
  if (anyRename) {
    if ((err = files_.SyncFolder(dir_.Get()))) Log("cannot flush the program folder: " + Describe(err));
  }
  result.started = StartMain(result.restoredOld, result.whyNone);
  if (result.restoredOld) {
    if ((err = files_.SyncFolder(dir_.Get()))) Log("cannot flush the program folder: " + Describe(err));
  }
  dir_.Reset();
  return result;
}

}  // namespace corvanti::launcher
