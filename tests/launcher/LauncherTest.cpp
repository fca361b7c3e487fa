/*
 * Runs the launcher against real temporary folders and checks what it swaps, starts, restores and
 * reports. A test lays out program files under the current, new, old and leftover names, builds a
 * Launcher with file operations, a starter, a log callback and a user id, and calls Run once. It
 * then compares the returned LaunchResult, the files left in the folder, the log lines and the tag
 * of the program that came up. The programs are really started, so WaitForStart is what shows
 * which file ran. FaultyFileOps sits between the launcher and the system to make single steps fail
 * or to change a name halfway through a run.
 */
#include "launcher/Launcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "launcher/TestFolder.h"
#include "launcher/UnsafeCases.h"

namespace corvanti::launcher {
namespace CV_TEST_NS {

using ::testing::HasSubstr;
using testing::StartedFromDescriptor;
using testing::TestFolder;

// A path without a slash comes back whole, so plain names and full paths can both be compared with
// a fault's name.
std::string BaseName(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Real file operations, except the ones a test names: an operation fails when
// the name of the file it acts on (the name its descriptor was opened by) or
// the name it gives ends in the given file name.
class FaultyFileOps : public PosixFileOps {
 public:
  // `op` must equal the string the override passes to Hit. `err` is returned in place of the real
  // operation, which is then not carried out at all.
  struct Fault {
    std::string op;
    std::string name;
    int err;
  };
  // A fault is not used up by a hit: it fails each matching call for as long as it is in the list.
  // When several match, the first one decides the error.
  std::vector<Fault> faults;
  // Runs once, right after the file named `afterCheckOf` was examined
  // through its descriptor: a name swapped between check and use.
  std::string afterCheckOf;
  // An empty function means no hook. Stat empties it when it fires.
  std::function<void()> afterCheck;

  // The system hands out closed descriptor numbers again, so a folder may get the number a file
  // had earlier. The old entry is dropped, or NameOf would report that file's name for the folder.
  int OpenFolder(const std::string& path, Fd& out) override {
    int err = PosixFileOps::OpenFolder(path, out);
    if (err == 0) names_.erase(out.Get());
    return err;
  }
  // The name is recorded only for a successful open, and overwrites whatever an earlier file left
  // under the same descriptor number.
  int OpenAt(int folder, const std::string& name, Fd& out) override {
    int err = PosixFileOps::OpenAt(folder, name, out);
    if (err == 0) names_[out.Get()] = name;
    return err;
  }
  // The real Stat has already filled `st` when the hook runs, so the caller judges the file as it
  // was before the name changed. std::exchange empties `afterCheck` before the call, so later
  // Stats of the same name do not run it again.
  int Stat(int fd, struct stat& st) override {
    int err = PosixFileOps::Stat(fd, st);
    if (err == 0 && afterCheck && NameOf(fd) == afterCheckOf) std::exchange(afterCheck, nullptr)();
    return err;
  }
  // Either name can trigger the fault: {"Rename", "Cv32"} hits the move from NewCv32 to Cv32
  // through its target.
  int Rename(int folder, const std::string& from, const std::string& to) override {
    if (int err = Hit("Rename", from, to)) return err;
    return PosixFileOps::Rename(folder, from, to);
  }
  // The source is given only as a descriptor, so its name comes from what OpenAt recorded.
  int Link(int fd, int folder, const std::string& to) override {
    if (int err = Hit("Link", NameOf(fd), to)) return err;
    return PosixFileOps::Link(fd, folder, to);
  }
  int CopyFile(int fd, int folder, const std::string& to) override {
    if (int err = Hit("CopyFile", NameOf(fd), to)) return err;
    return PosixFileOps::CopyFile(fd, folder, to);
  }
  int Unlink(int folder, const std::string& name) override {
    if (int err = Hit("Unlink", name, name)) return err;
    return PosixFileOps::Unlink(folder, name);
  }
  // There is only one file here and no target name, so the same name fills both places of Hit.
  int SetModeAndSync(int fd, mode_t mode) override {
    if (int err = Hit("SetModeAndSync", NameOf(fd), NameOf(fd))) return err;
    return PosixFileOps::SetModeAndSync(fd, mode);
  }

 private:
  // A descriptor not opened through OpenAt gives an empty string, which matches none of the names
  // used in the faults here.
  std::string NameOf(int fd) const {
    auto it = names_.find(fd);
    return it == names_.end() ? std::string() : it->second;
  }
  // Returns 0 when nothing matches, which the overrides take as leave to do the real operation.
  // The whole last part of the path is compared, so a fault on "Cv32" does not hit "NewCv32" or
  // "OldCv32".
  int Hit(const std::string& op, const std::string& a, const std::string& b) const {
    for (const auto& f : faults)
      if (f.op == op && (BaseName(a) == f.name || BaseName(b) == f.name)) return f.err;
    return 0;
  }

  // Maps a descriptor to the name it was opened by. Entries outlive the closing of the descriptor,
  // so they are right only because both open overrides refresh them.
  std::map<int, std::string> names_;
};

// Fixture for tests that need one folder and one run. Tests that loop over cases make their own
// TestFolder and Launcher for each case, so that no files or log lines carry over, and borrow only
// `starter` and often `files`.
class LauncherTest : public ::testing::Test {
 protected:
  // Builds a new Launcher each time, with the current effective user as the one it runs for.
  // `logs` is not cleared, so a test that runs twice and compares the text must clear it in
  // between.
  LaunchResult RunLauncher() {
    Launcher launcher(
        folder.Dir(), files, starter, [this](const std::string& l) { logs.push_back(l); }, ::geteuid());
    return launcher.Run();
  }

  // Ends each line with a newline, so an exact comparison also proves how many lines there were
  // and in what order.
  std::string Logs() const {
    std::string all;
    for (const auto& l : logs) all += l + "\n";
    return all;
  }

  TestFolder folder;
  FaultyFileOps files;
  DetachedProcessStarter starter;
  std::vector<std::string> logs;
};

// The order matters beyond the names: `swaps` in LaunchResult is read by position below, with 0
// for Cv32, 1 for Cv32-E and 2 for Cv32-C.
TEST(LauncherNames, LinuxNamesOfTheEditions) {
  EXPECT_THAT(kEditions, ::testing::ElementsAre("Cv32", "Cv32-E", "Cv32-C"));
  EXPECT_EQ(NewVersionName("Cv32"), "NewCv32");
  EXPECT_EQ(OldVersionName("Cv32-E"), "OldCv32-E");
  EXPECT_EQ(LeftoverName("Cv32-C"), "Cv32-C~");
}

TEST_F(LauncherTest, NoUpdateStartsProgramAndTouchesNothing) {
  folder.WriteProgram("Cv32", "v1");
  folder.WriteProgram("OldCv32", "v0");
  folder.WriteFile("Cv32~", "partial download");
  // Taken before the run, so that the comparison afterwards catches a file added as well as one
  // removed.
  const auto before = folder.Names();

  LaunchResult r = RunLauncher();

  EXPECT_EQ(r.started, "Cv32");
  EXPECT_FALSE(r.restoredOld);
  for (auto s : r.swaps) EXPECT_EQ(s, SwapOutcome::NoUpdate);
  EXPECT_THAT(folder.WaitForStart("v1"), StartedFromDescriptor());
  EXPECT_EQ(folder.Names(), before);
  EXPECT_EQ(folder.Read("OldCv32"), folder.ProgramText("v0"));
  // The leftover is cleared only as part of a swap. Without an update it has to stay.
  EXPECT_EQ(folder.Read("Cv32~"), "partial download");
  EXPECT_TRUE(logs.empty()) << Logs();
}

// Each version moves down one place: v2 goes from NewCv32 to Cv32, v1 from Cv32 to OldCv32, and v0
// is dropped. The leftover of the edition goes with the swap.
TEST_F(LauncherTest, WaitingUpdateIsSwappedInAndStarted) {
  folder.WriteProgram("Cv32", "v1");
  folder.WriteProgram("NewCv32", "v2");
  folder.WriteProgram("OldCv32", "v0");
  folder.WriteFile("Cv32~", "partial download");

  LaunchResult r = RunLauncher();

  EXPECT_EQ(r.swaps[0], SwapOutcome::Swapped);
  EXPECT_EQ(r.swaps[1], SwapOutcome::NoUpdate);
  EXPECT_EQ(r.swaps[2], SwapOutcome::NoUpdate);
  EXPECT_EQ(r.started, "Cv32");
  EXPECT_THAT(folder.WaitForStart("v2"), StartedFromDescriptor());
  EXPECT_EQ(folder.Read("Cv32"), folder.ProgramText("v2"));
  EXPECT_EQ(folder.Read("OldCv32"), folder.ProgramText("v1"));
  // No temporary name is left behind either.
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"Cv32", "OldCv32"}));
  EXPECT_TRUE(logs.empty()) << Logs();
}

// All editions are looked at for updates, but the start is tied to Cv32. Here "main" must run
// although only the other edition changed.
TEST_F(LauncherTest, OtherEditionsAreSwappedButTheMainOneIsStarted) {
  for (std::string edition : {"Cv32-E", "Cv32-C"}) {
    SCOPED_TRACE(edition);
    TestFolder f;
    f.WriteProgram("Cv32", "main");
    f.WriteFile("Cv32~", "main leftover");
    f.WriteProgram(edition, "ed1");
    f.WriteProgram("New" + edition, "ed2");
    f.WriteFile(edition + "~", "edition leftover");
    std::vector<std::string> lines;
    Launcher launcher(
        f.Dir(), files, starter, [&](const std::string& l) { lines.push_back(l); }, ::geteuid());

    LaunchResult r = launcher.Run();

    EXPECT_EQ(r.swaps[0], SwapOutcome::NoUpdate);
    // Turns the edition's name into its place in kEditions.
    EXPECT_EQ(r.swaps[edition == "Cv32-E" ? 1 : 2], SwapOutcome::Swapped);
    EXPECT_EQ(f.Read(edition), f.ProgramText("ed2"));
    EXPECT_EQ(f.Read("Old" + edition), f.ProgramText("ed1"));
    // Only the swapped edition's leftover goes.
    EXPECT_EQ(f.Names(), (std::set<std::string>{"Cv32", "Cv32~", edition, "Old" + edition}));
    EXPECT_EQ(r.started, "Cv32");
    EXPECT_THAT(f.WaitForStart("main"), StartedFromDescriptor());
    EXPECT_TRUE(lines.empty());
  }
}

// With no current program there is nothing to keep, so OldCv32 must stay at v0 rather than be
// removed or overwritten.
TEST_F(LauncherTest, UpdateWithoutProgramMovesIntoPlaceAndKeepsOld) {
  folder.WriteProgram("NewCv32", "v2");
  folder.WriteProgram("OldCv32", "v0");

  LaunchResult r = RunLauncher();

  EXPECT_EQ(r.swaps[0], SwapOutcome::Swapped);
  EXPECT_EQ(folder.Read("Cv32"), folder.ProgramText("v2"));
  EXPECT_EQ(folder.Read("OldCv32"), folder.ProgramText("v0"));
  EXPECT_FALSE(folder.Exists("NewCv32"));
  EXPECT_THAT(folder.WaitForStart("v2"), StartedFromDescriptor());
}

TEST_F(LauncherTest, SwappedProgramIsMadeExecutable) {
  // The download may come without execute permission; a read-only
  // program file is replaced all the same.
  struct Case {
    mode_t newMode;
    mode_t programMode;
    mode_t expected;
  };
  // Execute is expected wherever read is allowed: 0644 becomes 0755 and 0600 becomes 0700, while
  // 0750 already fits. The set-user-id bit must not survive, so 04755 becomes 0755. The second
  // case also has a program of mode 0555, whose missing write permission must not stop the
  // replacement.
  for (const Case& c :
       {Case{0644, 0755, 0755}, Case{0600, 0555, 0700}, Case{0750, 0755, 0750}, Case{04755, 0755, 0755}}) {
    SCOPED_TRACE(c.newMode);
    TestFolder f;
    f.WriteProgram("Cv32", "v1", c.programMode);
    f.WriteProgram("NewCv32", "v2", c.newMode);
    Launcher launcher(f.Dir(), files, starter, nullptr, ::geteuid());

    LaunchResult r = launcher.Run();

    EXPECT_EQ(r.swaps[0], SwapOutcome::Swapped);
    // The mask drops the file type but keeps the set-id and sticky bits, so a surviving 04000
    // would show up here.
    EXPECT_EQ(f.Mode("Cv32") & 07777, c.expected);
    EXPECT_EQ(f.Read("OldCv32"), f.ProgramText("v1"));
    EXPECT_EQ(r.started, "Cv32");
    EXPECT_THAT(f.WaitForStart("v2"), StartedFromDescriptor());
  }
}

// A step of the swap fails: the working program stays in place and is
// started, and the waiting version stays for the next start.
TEST_F(LauncherTest, FailedSwapKeepsWorkingProgram) {
  using Fault = FaultyFileOps::Fault;
  struct Case {
    const char* what;
    std::vector<Fault> faults;
    std::string oldAfter;  // tag of OldCv32 afterwards
  };
  // What OldCv32 holds afterwards tells how far the swap got. If only the final move to Cv32
  // fails, v1 has already been kept, so OldCv32 is v1. In the other cases the swap stops earlier
  // and v0 stays. Keeping the program needs two faults, because a refused link alone is made up
  // for by a copy.
  const std::vector<Case> cases = {
      {"new version cannot be moved", {{"Rename", "Cv32", EBUSY}}, "v1"},
      {"program cannot be kept", {{"Link", "Cv32", EXDEV}, {"CopyFile", "Cv32", ENOSPC}}, "v0"},
      {"kept copy cannot be renamed", {{"Rename", "OldCv32", EIO}}, "v0"},
      {"new version cannot be prepared", {{"SetModeAndSync", "NewCv32", EIO}}, "v0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder f;
    f.WriteProgram("Cv32", "v1");
    f.WriteProgram("NewCv32", "v2");
    f.WriteProgram("OldCv32", "v0");
    f.WriteFile("Cv32~", "partial download");
    FaultyFileOps faulty;
    faulty.faults = c.faults;
    std::vector<std::string> lines;
    Launcher launcher(
        f.Dir(), faulty, starter, [&](const std::string& l) { lines.push_back(l); }, ::geteuid());

    LaunchResult r = launcher.Run();

    EXPECT_EQ(r.swaps[0], SwapOutcome::Failed);
    EXPECT_EQ(f.Read("Cv32"), f.ProgramText("v1"));
    EXPECT_EQ(f.Read("NewCv32"), f.ProgramText("v2"));
    EXPECT_EQ(f.Read("OldCv32"), f.ProgramText(c.oldAfter));
    // The leftover stays because the swap did not succeed, and no temporary name from a half-done
    // step may remain.
    EXPECT_EQ(f.Names(), (std::set<std::string>{"Cv32", "NewCv32", "OldCv32", "Cv32~"}));
    EXPECT_EQ(r.started, "Cv32");
    EXPECT_THAT(f.WaitForStart("v1"), StartedFromDescriptor());
    // One failed step gives one line, with no follow-up messages from later steps.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("Cv32"));
  }
}

TEST_F(LauncherTest, ProgramKeptByCopyWhereLinksAreRefused) {
  // The unusual mode is there for the copy: a link shares the mode of the file, while a copy has
  // to be given it.
  folder.WriteProgram("Cv32", "v1", 0750);
  folder.WriteProgram("NewCv32", "v2");
  // Only the link fails. CopyFile is left working, so the launcher can take its second way of
  // keeping the program.
  files.faults = {{"Link", "Cv32", EPERM}};

  LaunchResult r = RunLauncher();

  EXPECT_EQ(r.swaps[0], SwapOutcome::Swapped);
  EXPECT_EQ(folder.Read("OldCv32"), folder.ProgramText("v1"));
  EXPECT_EQ(folder.Mode("OldCv32") & 07777, 0750u);
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"Cv32", "OldCv32"}));
  EXPECT_THAT(folder.WaitForStart("v2"), StartedFromDescriptor());
}

TEST_F(LauncherTest, ProgramThatCannotBeReplacedIsLeftAndOldStarted) {
  // A folder in the program's place: it is neither kept nor started, and
  // cannot be replaced.
  ASSERT_EQ(::mkdir(folder.Path("Cv32").c_str(), 0755), 0);
  // The file inside shows afterwards that the folder was neither emptied nor replaced.
  folder.WriteFile("Cv32/inside", "x");
  folder.WriteProgram("NewCv32", "v2");
  folder.WriteProgram("OldCv32", "v0");

  LaunchResult r = RunLauncher();

  // Being unable to keep the current entry does not end the swap by itself. The launcher goes on
  // to the move, and it is the move onto a folder that fails, which is why both messages are
  // expected below.
  EXPECT_EQ(r.swaps[0], SwapOutcome::Failed);
  EXPECT_EQ(folder.Read("Cv32/inside"), "x");
  EXPECT_EQ(folder.Read("NewCv32"), folder.ProgramText("v2"));
  EXPECT_EQ(r.started, "OldCv32");
  EXPECT_THAT(folder.WaitForStart("v0"), StartedFromDescriptor());
  EXPECT_EQ(folder.Read("OldCv32"), folder.ProgramText("v0"));
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"Cv32", "NewCv32", "OldCv32"}));
  EXPECT_THAT(Logs(), HasSubstr("not keeping Cv32 as OldCv32: not a regular file"));
  EXPECT_THAT(Logs(), HasSubstr("cannot move NewCv32 to Cv32"));
  EXPECT_THAT(Logs(), HasSubstr("not starting Cv32: not a regular file"));
}

TEST_F(LauncherTest, LeftoverThatCannotBeRemovedDoesNotUndoTheSwap) {
  folder.WriteProgram("Cv32", "v1");
  folder.WriteProgram("NewCv32", "v2");
  // A folder cannot be removed by unlink, so the clean-up fails without any injected fault.
  ASSERT_EQ(::mkdir(folder.Path("Cv32~").c_str(), 0755), 0);

  LaunchResult r = RunLauncher();

  // Clean-up comes after the new version is in place, so its failure is logged but the outcome
  // stays Swapped.
  EXPECT_EQ(r.swaps[0], SwapOutcome::Swapped);
  EXPECT_TRUE(S_ISDIR(folder.Mode("Cv32~")));
  EXPECT_THAT(folder.WaitForStart("v2"), StartedFromDescriptor());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_THAT(logs[0], HasSubstr("cannot remove Cv32~"));
}

// Removing a name acts on the link itself. The target lies in another folder so that following the
// link would be noticed.
TEST_F(LauncherTest, LeftoverLinkIsRemovedNotItsTarget) {
  folder.WriteProgram("Cv32", "v1");
  folder.WriteProgram("NewCv32", "v2");
  TestFolder outside;
  outside.WriteFile("precious", "keep me");
  ASSERT_EQ(::symlink(outside.Path("precious").c_str(), folder.Path("Cv32~").c_str()), 0);

  LaunchResult r = RunLauncher();

  EXPECT_EQ(r.swaps[0], SwapOutcome::Swapped);
  EXPECT_FALSE(folder.Exists("Cv32~"));
  EXPECT_EQ(outside.Read("precious"), "keep me");
  EXPECT_THAT(folder.WaitForStart("v2"), StartedFromDescriptor());
}

TEST_F(LauncherTest, MissingProgramStartsOldWithoutCopying) {
  folder.WriteProgram("OldCv32", "v0");

  LaunchResult r = RunLauncher();

  EXPECT_EQ(r.started, "OldCv32");
  EXPECT_FALSE(r.restoredOld);
  EXPECT_THAT(folder.WaitForStart("v0"), StartedFromDescriptor());
  // The old version is started under its own name. No Cv32 is made from it, which fits
  // `restoredOld` being false.
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"OldCv32"}));
  EXPECT_THAT(Logs(), HasSubstr("Cv32 is missing"));
}

TEST_F(LauncherTest, ProgramThatDoesNotStartFallsBackToOld) {
  struct Case {
    const char* what;
    std::string content;
    mode_t mode;
    // The first letter of "ermission denied" is left out so that the match does not depend on its
    // case.
    const char* reason;
  };
  // The first file has valid content, so the missing execute permission alone stops it, even for
  // root. The second may be executed but is neither a binary nor a script, so the system refuses
  // its format.
  for (const Case& c : {Case{"not executable", "#!/bin/sh\nexit 0\n", 0644, "ermission denied"},
                        Case{"no known format", "garbage, not a program\n", 0755, "format"}}) {
    SCOPED_TRACE(c.what);
    TestFolder f;
    f.WriteFile("Cv32", c.content, c.mode);
    f.WriteProgram("OldCv32", "v0");
    std::vector<std::string> lines;
    Launcher launcher(
        f.Dir(), files, starter, [&](const std::string& l) { lines.push_back(l); }, ::geteuid());

    LaunchResult r = launcher.Run();

    EXPECT_EQ(r.started, "OldCv32");
    EXPECT_FALSE(r.restoredOld);
    EXPECT_THAT(f.WaitForStart("v0"), StartedFromDescriptor());
    // The program that failed to start is left as it was, because the old version did start. It is
    // overwritten only when neither starts.
    EXPECT_EQ(f.Read("Cv32"), c.content);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("cannot start Cv32"));
    EXPECT_THAT(lines[0], HasSubstr(c.reason));
  }
}

// OldCv32 passes the file check but cannot be executed, so both starts fail and the launcher's
// last step is to put the old content under Cv32. The result then has an empty `started` together
// with a true `restoredOld`.
TEST_F(LauncherTest, NeitherStartsPutsOldInPlace) {
  // Also when the program exists: the kept version is copied over it.
  const std::string oldText = "old, not a program either\n";
  for (bool programExists : {true, false}) {
    SCOPED_TRACE(programExists);
    TestFolder f;
    if (programExists) f.WriteFile("Cv32", "broken new version\n", 0755);
    f.WriteFile("OldCv32", oldText, 0755);
    // No log callback is given although both starts fail, so the launcher must get through its
    // error paths without calling an empty function.
    Launcher launcher(f.Dir(), files, starter, nullptr, ::geteuid());

    LaunchResult r = launcher.Run();

    EXPECT_TRUE(r.started.empty());
    EXPECT_TRUE(r.restoredOld);
    EXPECT_EQ(f.Read("Cv32"), oldText);
    // The old version is copied, not moved, so it is still there for the next run.
    EXPECT_EQ(f.Read("OldCv32"), oldText);
    EXPECT_EQ(f.Names(), (std::set<std::string>{"Cv32", "OldCv32"}));
  }
}

TEST_F(LauncherTest, NothingToStartAndNothingToRestore) {
  folder.WriteFile("Cv32", "broken\n", 0755);

  LaunchResult r = RunLauncher();

  EXPECT_TRUE(r.started.empty());
  EXPECT_FALSE(r.restoredOld);
  EXPECT_EQ(folder.Read("Cv32"), "broken\n");
  EXPECT_THAT(Logs(), HasSubstr("OldCv32 is missing"));
  // The reasons are given in the order in which the starts were tried, joined by "; ".
  EXPECT_THAT(r.whyNone, HasSubstr("Cv32: did not start (Exec format error); OldCv32: missing"));
}

TEST_F(LauncherTest, UnsafeOldVersionIsNotPutInPlace) {
  folder.WriteFile("Cv32", "broken\n", 0755);
  // Mode 0757 lets others write, which the check refuses. Putting the file in place is held to the
  // same check as starting it, so the broken Cv32 stays.
  folder.WriteFile("OldCv32", "planted\n", 0757);

  LaunchResult r = RunLauncher();

  EXPECT_TRUE(r.started.empty());
  EXPECT_FALSE(r.restoredOld);
  EXPECT_EQ(folder.Read("Cv32"), "broken\n");
  EXPECT_EQ(folder.Read("OldCv32"), "planted\n");
  EXPECT_THAT(Logs(), HasSubstr("not starting OldCv32: writable by group or others"));
}

// A waiting file that anyone else could have written, or that is no plain
// file, is never put in the program's place.
TEST_F(LauncherTest, UnsafeUpdateIsLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(TestFolder&)> make;
    const char* reason;
  };
  // Each entry breaks one rule for a waiting file. The named pipe also guards against a hang: an
  // ordinary open for reading waits until somebody opens the pipe for writing, and then the
  // launcher would never get to the check.
  std::vector<Case> cases = {
      {"writable by others", [](TestFolder& f) { f.WriteProgram("NewCv32", "v2", 0757); },
       "writable by group or others"},
      {"writable by group", [](TestFolder& f) { f.WriteProgram("NewCv32", "v2", 0775); },
       "writable by group or others"},
      {"a folder", [](TestFolder& f) { ASSERT_EQ(::mkdir(f.Path("NewCv32").c_str(), 0755), 0); }, "not a regular file"},
      {"a named pipe", [](TestFolder& f) { ASSERT_EQ(::mkfifo(f.Path("NewCv32").c_str(), 0644), 0); },
       "not a regular file"},
      {"a link to a good program",
       [](TestFolder& f) {
         // The link leads to a program that would pass on its own, so being a link is the only
         // ground for refusal.
         f.WriteProgram(".elsewhere", "v2");
         ASSERT_EQ(::symlink(f.Path(".elsewhere").c_str(), f.Path("NewCv32").c_str()), 0);
       },
       "symbolic link"},
  };
  if (::geteuid() == 0) {
    cases.push_back({"owned by another user",
                     [](TestFolder& f) {
                       f.WriteProgram("NewCv32", "v2");
                       ASSERT_EQ(::chown(f.Path("NewCv32").c_str(), 65534, 65534), 0);
                     },
                     "owned by another user"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder f;
    f.WriteProgram("Cv32", "v1");
    f.WriteFile("Cv32~", "partial download");
    c.make(f);
    // Holds the type as well as the permissions of the name itself. The comparison after the run
    // shows that a refused file was not made executable and that a link is still a link.
    const mode_t newMode = f.Mode("NewCv32");
    const auto before = f.Names();
    std::vector<std::string> lines;
    Launcher launcher(
        f.Dir(), files, starter, [&](const std::string& l) { lines.push_back(l); }, ::geteuid());

    LaunchResult r = launcher.Run();

    // LeftAlone means the file was refused by the check, while Failed means that a step of the
    // swap went wrong.
    EXPECT_EQ(r.swaps[0], SwapOutcome::LeftAlone);
    EXPECT_EQ(f.Names(), before);
    EXPECT_EQ(f.Mode("NewCv32"), newMode);
    EXPECT_EQ(f.Read("Cv32"), f.ProgramText("v1"));
    EXPECT_EQ(r.started, "Cv32");
    EXPECT_THAT(f.WaitForStart("v1"), StartedFromDescriptor());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("left NewCv32 alone"));
    EXPECT_THAT(lines[0], HasSubstr(c.reason));
  }
}

// A name replaced right after its file was checked: the checked file is the
// one started or swapped in, and the planted one is neither.
TEST_F(LauncherTest, NameSwappedAfterTheCheckChangesNothing) {
  // Returns a hook that captures the folder by reference, so the TestFolder must outlive the
  // launcher's run. The planted file is written under another name and then renamed over the
  // checked one. That leaves the file already open behind the launcher's descriptor unchanged,
  // where writing into it would alter what was checked.
  auto plant = [](TestFolder& f, const std::string& name) {
    return [&f, name] {
      f.WriteProgram(".planted", "planted", 0777);
      ASSERT_EQ(::rename(f.Path(".planted").c_str(), f.Path(name).c_str()), 0);
    };
  };
  {
    SCOPED_TRACE("start");
    TestFolder f;
    f.WriteProgram("Cv32", "v1");
    FaultyFileOps swapping;
    // The hook fires after the first successful Stat of the file opened as Cv32, between its check
    // and its start.
    swapping.afterCheckOf = "Cv32";
    swapping.afterCheck = plant(f, "Cv32");
    Launcher launcher(f.Dir(), swapping, starter, nullptr, ::geteuid());

    LaunchResult r = launcher.Run();

    EXPECT_EQ(r.started, "Cv32");
    EXPECT_THAT(f.WaitForStart("v1"), StartedFromDescriptor());
    // The name now leads to the planted file while v1 is the one that ran, so the start went
    // through the descriptor and not through the name.
    EXPECT_EQ(f.Read("Cv32"), f.ProgramText("planted"));
  }
  {
    SCOPED_TRACE("swap");
    TestFolder f;
    f.WriteProgram("Cv32", "v1");
    f.WriteProgram("NewCv32", "v2");
    FaultyFileOps swapping;
    swapping.afterCheckOf = "NewCv32";
    swapping.afterCheck = plant(f, "NewCv32");
    std::vector<std::string> lines;
    Launcher launcher(
        f.Dir(), swapping, starter, [&](const std::string& l) { lines.push_back(l); }, ::geteuid());

    LaunchResult r = launcher.Run();

    EXPECT_EQ(r.swaps[0], SwapOutcome::Swapped);
    // The checked v2 arrives although NewCv32 already leads to another file, which a plain rename
    // of that name could not achieve.
    EXPECT_EQ(f.Read("Cv32"), f.ProgramText("v2"));
    EXPECT_EQ(f.Read("OldCv32"), f.ProgramText("v1"));
    // The planted file is no longer the one swapped in: it stays, and the
    // next start refuses it.
    EXPECT_EQ(f.Read("NewCv32"), f.ProgramText("planted"));
    EXPECT_EQ(r.started, "Cv32");
    EXPECT_THAT(f.WaitForStart("v2"), StartedFromDescriptor());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("NewCv32 was replaced while being swapped in"));
  }
}

// A run stopped after the new version was put in place by a link, before its
// waiting name was removed: both names lead to the new version. The swap is
// finished without keeping the new version as the old one.
TEST_F(LauncherTest, InterruptedSwapIsFinished) {
  folder.WriteProgram("NewCv32", "v2");
  folder.WriteProgram("OldCv32", "v1");
  // A hard link gives one file two names, which is the state such a stopped run leaves behind.
  ASSERT_EQ(::link(folder.Path("NewCv32").c_str(), folder.Path("Cv32").c_str()), 0);

  LaunchResult r = RunLauncher();

  EXPECT_EQ(r.swaps[0], SwapOutcome::Swapped);
  EXPECT_EQ(folder.Read("Cv32"), folder.ProgramText("v2"));
  // Keeping Cv32 as usual would put v2 here as well, and v1, the only fallback, would be lost.
  EXPECT_EQ(folder.Read("OldCv32"), folder.ProgramText("v1"));
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"Cv32", "OldCv32"}));
  EXPECT_THAT(folder.WaitForStart("v2"), StartedFromDescriptor());
  EXPECT_TRUE(logs.empty()) << Logs();
}

// The program (or, last, its kept version) is checked like a waiting update:
// one that fails is never started and never kept as the fallback.
class UnsafeProgramTest : public LauncherTest, public ::testing::WithParamInterface<testing::UnsafeProgram> {
 protected:
  // A skip in SetUp also keeps the test body from running, so the cases that change ownership are
  // not tried without root.
  void SetUp() override {
    if (GetParam().needsRoot && ::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  }
  void Make(const std::string& file) { GetParam().make(folder, file, outside); }
  // The unsafe file under `file` is still what Make left there.
  void ExpectUntouched(const std::string& file) {
    // rfind with position 0 tests for a prefix. For the cases whose name begins with "Link" it is
    // enough that the name is still a link. For the others the content must be unchanged.
    if (GetParam().name.rfind("Link", 0) == 0) {
      EXPECT_TRUE(S_ISLNK(folder.Mode(file)));
    } else {
      EXPECT_EQ(folder.Read(file), folder.ProgramText("bad-" + file));
    }
  }
  // A linked program may lie in `outside`, so the mark of a start is looked for in both folders.
  bool BadStarted(const std::string& file) const {
    return folder.Exists("started-bad-" + file) || outside.Exists("started-bad-" + file);
  }

  // Place for files that have to lie beyond the program folder, such as the target of a link.
  TestFolder outside;
};

TEST_P(UnsafeProgramTest, IsNotStartedAndTheOldVersionIs) {
  Make("Cv32");
  folder.WriteProgram("OldCv32", "v0");

  LaunchResult r = RunLauncher();

  EXPECT_EQ(r.started, "OldCv32");
  EXPECT_FALSE(r.restoredOld);
  EXPECT_THAT(folder.WaitForStart("v0"), StartedFromDescriptor());
  EXPECT_FALSE(BadStarted("Cv32"));
  ExpectUntouched("Cv32");
  EXPECT_EQ(folder.Read("OldCv32"), folder.ProgramText("v0"));
  // An exact match: the refusal is the only line, and falling back to the old version adds none.
  EXPECT_EQ(Logs(), "not starting Cv32: " + GetParam().reason + "\n");
}

// A program that fails the check does not hold up the update that replaces it. It only loses its
// place as the fallback: OldCv32 stays at v0 if there was one, and is not created otherwise.
TEST_P(UnsafeProgramTest, IsReplacedByAnUpdateButNotKept) {
  for (bool withOld : {true, false}) {
    SCOPED_TRACE(withOld ? "with an old version" : "without an old version");
    TestFolder f;
    GetParam().make(f, "Cv32", outside);
    f.WriteProgram("NewCv32", "v2");
    if (withOld) f.WriteProgram("OldCv32", "v0");
    std::vector<std::string> lines;
    Launcher launcher(
        f.Dir(), files, starter, [&](const std::string& l) { lines.push_back(l); }, ::geteuid());

    LaunchResult r = launcher.Run();

    EXPECT_EQ(r.swaps[0], SwapOutcome::Swapped);
    // Mode reports on the name itself, so a link in the program's place must have been replaced by
    // a plain file.
    EXPECT_TRUE(S_ISREG(f.Mode("Cv32")));
    EXPECT_EQ(f.Read("Cv32"), f.ProgramText("v2"));
    if (withOld) {
      EXPECT_EQ(f.Read("OldCv32"), f.ProgramText("v0"));
    } else {
      EXPECT_FALSE(f.Exists("OldCv32"));
    }
    EXPECT_EQ(r.started, "Cv32");
    EXPECT_THAT(f.WaitForStart("v2"), StartedFromDescriptor());
    // A link's target is left as it was.
    if (GetParam().name == "LinkToAnotherFolder") {
      // Had the new version been written through the link, the target would now hold v2.
      EXPECT_EQ(outside.Read("prog-Cv32"), outside.ProgramText("bad-Cv32"));
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "not keeping Cv32 as OldCv32: " + GetParam().reason);
  }
}

// The second part goes on in the same folder and relies on the first having left the refused Cv32
// in place. It adds an OldCv32 that fails for the same reason.
TEST_P(UnsafeProgramTest, NothingThatPassesMeansNothingStarted) {
  const std::string& reason = GetParam().reason;
  {
    SCOPED_TRACE("no old version");
    Make("Cv32");

    LaunchResult r = RunLauncher();

    EXPECT_TRUE(r.started.empty());
    EXPECT_FALSE(r.restoredOld);
    EXPECT_EQ(r.whyNone, "Cv32: " + reason + "; OldCv32: missing");
    EXPECT_FALSE(folder.Exists("OldCv32"));
    ExpectUntouched("Cv32");
  }
  {
    SCOPED_TRACE("old version just as unsafe");
    // RunLauncher only adds lines, and the exact comparison below is meant for the second run
    // alone.
    logs.clear();
    Make("OldCv32");

    LaunchResult r = RunLauncher();

    EXPECT_TRUE(r.started.empty());
    EXPECT_FALSE(r.restoredOld);  // never put in the program's place
    EXPECT_EQ(r.whyNone, "Cv32: " + reason + "; OldCv32: " + reason);
    ExpectUntouched("Cv32");
    ExpectUntouched("OldCv32");
    EXPECT_EQ(Logs(), "not starting Cv32: " + reason + "\nnot starting OldCv32: " + reason + "\n");
  }
  EXPECT_FALSE(BadStarted("Cv32"));
  EXPECT_FALSE(BadStarted("OldCv32"));
}

// The `name` of each case becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Launcher, UnsafeProgramTest, ::testing::ValuesIn(testing::UnsafePrograms()),
                         [](const auto& info) { return info.param.name; });

// Whoever can write in the program folder can replace any file in it after
// the check: in such a folder nothing is swapped or started.
class UnsafeFolderTest : public LauncherTest, public ::testing::WithParamInterface<testing::UnsafeFolder> {};

TEST_P(UnsafeFolderTest, NothingIsSwappedOrStarted) {
  const auto& c = GetParam();
  folder.WriteProgram("Cv32", "v1");
  folder.WriteProgram("NewCv32", "v2");
  folder.WriteProgram("OldCv32", "v0");
  folder.WriteFile("Cv32~", "partial download");
  const auto before = folder.Names();
  ASSERT_EQ(::chmod(folder.Dir().c_str(), c.mode), 0);
  // Without privileges the launcher is told it runs as someone else.
  uid_t user = ::geteuid();
  // The folder must belong to someone other than the launcher's user. Root can give it away.
  // Anyone else keeps it and passes another id instead: with user 1000, the folder belongs to 1000
  // and the launcher is told 1001.
  if (c.otherOwner) {
    if (user == 0)
      ASSERT_EQ(::chown(folder.Dir().c_str(), testing::kOtherUser, testing::kOtherUser), 0);
    else
      user += 1;
  }
  Launcher launcher(
      folder.Dir(), files, starter, [this](const std::string& l) { logs.push_back(l); }, user);

  LaunchResult r = launcher.Run();

  EXPECT_TRUE(r.started.empty());
  // NewCv32 is waiting, yet the outcome is NoUpdate and not LeftAlone: the folder is refused
  // before the files in it are considered.
  for (auto s : r.swaps) EXPECT_EQ(s, SwapOutcome::NoUpdate);
  EXPECT_EQ(r.whyNone, "program folder " + folder.Dir() + ": " + c.reason);
  EXPECT_EQ(folder.Names(), before);
  EXPECT_EQ(folder.Read("Cv32"), folder.ProgramText("v1"));
  EXPECT_EQ(folder.Read("NewCv32"), folder.ProgramText("v2"));
  EXPECT_EQ(folder.Read("OldCv32"), folder.ProgramText("v0"));
  EXPECT_EQ(Logs(),
            "not using the program folder " + folder.Dir() + ": " + c.reason + "; nothing swapped or started\n");
}

INSTANTIATE_TEST_SUITE_P(Launcher, UnsafeFolderTest, ::testing::ValuesIn(testing::UnsafeFolders()),
                         [](const auto& info) { return info.param.name; });

TEST_F(LauncherTest, FolderThatIsALinkIsNotUsed) {
  TestFolder elsewhere;
  // The folder behind the link holds a good program, so the link is the only reason for starting
  // nothing.
  elsewhere.WriteProgram("Cv32", "v1");
  ASSERT_EQ(::symlink(elsewhere.Dir().c_str(), folder.Path("link").c_str()), 0);
  Launcher launcher(
      folder.Path("link"), files, starter, [this](const std::string& l) { logs.push_back(l); }, ::geteuid());

  LaunchResult r = launcher.Run();

  EXPECT_TRUE(r.started.empty());
  EXPECT_THAT(r.whyNone, HasSubstr("a symbolic link, not a folder"));
}

}  // namespace CV_TEST_NS
}  // namespace corvanti::launcher
