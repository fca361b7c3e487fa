// A system-wide install: the launcher and the terminal in one folder of their
// own, the user's program folder apart. The installed terminal runs unless
// the program folder holds a newer one (an update installed there).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "launcher/Launcher.h"
#include "launcher/TestFolder.h"

namespace corvanti::launcher {
namespace CV_TEST_NS {

using ::testing::HasSubstr;
using testing::StartedFromDescriptor;
using testing::TestFolder;

// Times of the files: the installed terminal's, an update before and after.
constexpr time_t kInstalled = 1'700'000'000;
constexpr time_t kEarlier = kInstalled - 86400;
constexpr time_t kLater = kInstalled + 86400;

class LauncherInstalledTest : public ::testing::Test {
 protected:
  LauncherInstalledTest() {
    installed.WriteProgram("Cv32", "installed");
    installed.SetTime("Cv32", kInstalled);
  }

  LaunchResult Run(const std::string& programFolder) {
    Launcher launcher(
        programFolder, files, starter, [this](const std::string& l) { logs.push_back(l); }, ::geteuid());
    launcher.SetInstalledFolder(installed.Dir() + "/");
    return launcher.Run();
  }
  LaunchResult Run() { return Run(home.Dir()); }
  std::string Logs() const {
    std::string all;
    for (const auto& l : logs) all += l + "\n";
    return all;
  }
  // The stand-in started and the launcher's answer agree.
  void ExpectInstalledStarted(const LaunchResult& r) {
    EXPECT_EQ(r.started, installed.Path("Cv32"));
    EXPECT_THAT(installed.WaitForStart("installed"), StartedFromDescriptor());
  }

  TestFolder installed;
  TestFolder home;
  PosixFileOps files;
  DetachedProcessStarter starter;
  std::vector<std::string> logs;
};

// What the program folder holds, and which terminal starts.
TEST_F(LauncherInstalledTest, TheInstalledTerminalRunsUnlessTheProgramFolderHoldsANewerOne) {
  struct Case {
    const char* what;
    time_t program;  // 0: no Cv32 in the program folder
    time_t old;      // 0: no OldCv32
    const char* startedTag;
  };
  const std::vector<Case> cases = {
      {"nothing in the program folder", 0, 0, "installed"},
      {"an older update", kEarlier, 0, "installed"},
      {"an update of the same time", kInstalled, 0, "installed"},
      {"a newer update", kLater, kEarlier, "update"},
      {"a newer kept version only", 0, kLater, "old"},
      {"an older update and an older kept version", kEarlier, kEarlier - 1, "installed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder pf;
    if (c.program) {
      pf.WriteProgram("Cv32", "update");
      pf.SetTime("Cv32", c.program);
    }
    if (c.old) {
      pf.WriteProgram("OldCv32", "old");
      pf.SetTime("OldCv32", c.old);
    }
    const auto before = pf.Names();
    logs.clear();

    LaunchResult r = Run(pf.Dir());

    const std::string tag = c.startedTag;
    if (tag == "installed") {
      ExpectInstalledStarted(r);
    } else {
      EXPECT_EQ(r.started, tag == "update" ? "Cv32" : "OldCv32");
      EXPECT_THAT(pf.WaitForStart(tag), StartedFromDescriptor());
      EXPECT_FALSE(installed.Exists("started-installed"));
    }
    EXPECT_EQ(pf.Names(), before);
    EXPECT_TRUE(logs.empty()) << Logs();
    ::unlink(installed.Path("started-installed").c_str());
  }
}

// A verified update that the terminal left waiting is swapped in as ever;
// its time (the server's, kept through the swap) says whether it runs.
TEST_F(LauncherInstalledTest, AWaitingUpdateIsSwappedInAndRunsWhenNewer) {
  for (bool newer : {true, false}) {
    SCOPED_TRACE(newer ? "newer update" : "older update");
    TestFolder pf;
    pf.WriteProgram("NewCv32", "update", 0644);
    pf.SetTime("NewCv32", newer ? kLater : kEarlier);
    logs.clear();

    LaunchResult r = Run(pf.Dir());

    EXPECT_EQ(r.swaps[0], SwapOutcome::Swapped);
    EXPECT_EQ(pf.Read("Cv32"), pf.ProgramText("update"));
    EXPECT_EQ(pf.Time("Cv32"), newer ? kLater : kEarlier);
    EXPECT_EQ(pf.Names(), (std::set<std::string>{"Cv32"}));
    if (newer) {
      EXPECT_EQ(r.started, "Cv32");
      EXPECT_THAT(pf.WaitForStart("update"), StartedFromDescriptor());
    } else {
      ExpectInstalledStarted(r);
      ::unlink(installed.Path("started-installed").c_str());
    }
    EXPECT_TRUE(logs.empty()) << Logs();
  }
}

// Where the folder refuses links the swap copies the files: the copy keeps
// the update's time, or an old update would pass for newer than the installed
// terminal from then on.
TEST_F(LauncherInstalledTest, AnUpdateSwappedInByCopyKeepsItsTime) {
  class NoLinks : public PosixFileOps {
   public:
    int Link(int, int, const std::string&) override { return EPERM; }
  } noLinks;
  home.WriteProgram("Cv32", "former");
  home.SetTime("Cv32", kEarlier - 10);
  home.WriteProgram("NewCv32", "update");
  home.SetTime("NewCv32", kEarlier);
  Launcher launcher(home.Dir(), noLinks, starter, nullptr, ::geteuid());
  launcher.SetInstalledFolder(installed.Dir());

  LaunchResult r = launcher.Run();

  EXPECT_EQ(r.swaps[0], SwapOutcome::Swapped);
  EXPECT_EQ(home.Read("Cv32"), home.ProgramText("update"));
  EXPECT_EQ(home.Time("Cv32"), kEarlier);
  EXPECT_EQ(home.Time("OldCv32"), kEarlier - 10);
  ExpectInstalledStarted(r);
}

TEST_F(LauncherInstalledTest, ANewUserWithoutAProgramFolderGetsTheInstalledTerminal) {
  const std::string missing = home.Path("not-made-yet");

  LaunchResult r = Run(missing);

  ExpectInstalledStarted(r);
  EXPECT_FALSE(home.Exists("not-made-yet"));
  EXPECT_TRUE(logs.empty()) << Logs();
}

// A program folder others can write in is not used at all, but the installed
// terminal is not of that folder.
TEST_F(LauncherInstalledTest, AnUnsafeProgramFolderIsPassedOverForTheInstalledTerminal) {
  home.WriteProgram("Cv32", "update");
  home.SetTime("Cv32", kLater);
  home.WriteProgram("NewCv32", "planted");
  ASSERT_EQ(::chmod(home.Dir().c_str(), 0777), 0);

  LaunchResult r = Run();

  ExpectInstalledStarted(r);
  EXPECT_EQ(home.Read("NewCv32"), home.ProgramText("planted"));
  EXPECT_FALSE(home.Exists("started-update"));
  EXPECT_EQ(Logs(), "not using the program folder " + home.Dir() +
                        ": writable by group or others; starting the installed terminal\n");
}

// An installed terminal that others could have changed is never started:
// the program folder's road alone is taken, as without an install.
TEST_F(LauncherInstalledTest, AnUnsafeInstalledTerminalIsNotUsed) {
  ASSERT_EQ(::chmod(installed.Path("Cv32").c_str(), 0777), 0);
  home.WriteProgram("Cv32", "update");
  home.SetTime("Cv32", kEarlier);

  LaunchResult r = Run();

  EXPECT_EQ(r.started, "Cv32");
  EXPECT_THAT(home.WaitForStart("update"), StartedFromDescriptor());
  EXPECT_FALSE(installed.Exists("started-installed"));
  EXPECT_EQ(Logs(), "not starting " + installed.Path("Cv32") + ": writable by group or others\n");
}

// A newer update that does not start: the installed terminal takes over
// (the kept version is put back only when nothing starts).
TEST_F(LauncherInstalledTest, ANewerUpdateThatDoesNotStartFallsBackToTheInstalledTerminal) {
  home.WriteFile("Cv32", "not a program\n", 0755);
  home.SetTime("Cv32", kLater);
  home.WriteProgram("OldCv32", "old");
  home.SetTime("OldCv32", kEarlier);

  LaunchResult r = Run();

  ExpectInstalledStarted(r);
  EXPECT_FALSE(home.Exists("started-old"));
  EXPECT_EQ(home.Read("Cv32"), "not a program\n");
  EXPECT_THAT(Logs(), HasSubstr("cannot start Cv32: Exec format error"));
}

TEST_F(LauncherInstalledTest, WhenNothingStartsEachTryIsNamed) {
  installed.WriteFile("Cv32", "broken install\n", 0755);
  installed.SetTime("Cv32", kInstalled);

  LaunchResult r = Run();

  EXPECT_TRUE(r.started.empty());
  EXPECT_EQ(r.whyNone, installed.Path("Cv32") + ": did not start (Exec format error)");
}

// The launcher kept in the program folder itself (a per-user install): the
// folder is not a second place: its own terminal runs, older or not.
TEST_F(LauncherInstalledTest, TheProgramFolderAsItsOwnInstallIsOnePlace) {
  home.WriteProgram("Cv32", "v1");
  home.SetTime("Cv32", kEarlier);
  Launcher launcher(
      home.Dir(), files, starter, [this](const std::string& l) { logs.push_back(l); }, ::geteuid());
  launcher.SetInstalledFolder(home.Dir());

  LaunchResult r = launcher.Run();

  EXPECT_EQ(r.started, "Cv32");
  EXPECT_THAT(home.WaitForStart("v1"), StartedFromDescriptor());
}

}  // namespace CV_TEST_NS
}  // namespace corvanti::launcher
