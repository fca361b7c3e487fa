// The built launcher program, run from a copy in a folder of its own with a
// temporary program folder, while the current folder is somewhere else.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/wait.h>

#include "launcher/TestFolder.h"
#include "launcher/UnsafeCases.h"

namespace corvanti::launcher {
namespace CV_TEST_NS {

using ::testing::HasSubstr;
using testing::StartedFromDescriptor;
using testing::TestFolder;

// Runs a copy of the launcher kept in the folder `bin`, from the root
// folder, with `home` as the program folder; its standard error goes to
// "stderr.txt" in `home`.
int RunLauncherIn(const TestFolder& bin, const std::string& home, const std::string& errFile) {
  std::filesystem::copy_file(CV32_LAUNCHER_PATH, bin.Path("Cv32Launcher"));
  const std::string cmd =
      "cd / && CORVANTI_HOME='" + home + "' '" + bin.Path("Cv32Launcher") + "' ignored arguments 2>'" + errFile + "'";
  int status = std::system(cmd.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The same from a folder of its own, with no terminal beside it.
int RunCopiedLauncher(const TestFolder& f) {
  TestFolder bin;
  return RunLauncherIn(bin, f.Dir(), f.Path("stderr.txt"));
}

TEST(LauncherProgram, SwapsAndStartsInTheProgramFolder) {
  TestFolder f;
  f.WriteProgram("Cv32", "v1");
  f.WriteProgram("NewCv32", "v2");
  f.WriteFile("Cv32~", "partial download");

  EXPECT_EQ(RunCopiedLauncher(f), 0);

  EXPECT_THAT(f.WaitForStart("v2"), StartedFromDescriptor());
  EXPECT_EQ(f.Read("OldCv32"), f.ProgramText("v1"));
  EXPECT_EQ(f.Names(), (std::set<std::string>{"Cv32", "OldCv32", "stderr.txt"}));
  EXPECT_EQ(f.Read("stderr.txt"), "");
}

TEST(LauncherProgram, SaysSoAndFailsWhenNothingStarts) {
  TestFolder f;
  f.WriteProgram("NewCv32", "v2", 0777);

  EXPECT_EQ(RunCopiedLauncher(f), 1);

  const std::string err = f.Read("stderr.txt");
  EXPECT_THAT(err, HasSubstr("Cv32Launcher: left NewCv32 alone: writable by group or others\n"));
  EXPECT_THAT(err, HasSubstr("Cv32Launcher: no program could be started (Cv32: missing; OldCv32: missing)\n"));
  EXPECT_FALSE(f.Exists("Cv32"));
}

// Installed with the terminal beside it: that terminal runs for a new user,
// and an update in the program folder runs once it is newer.
TEST(LauncherProgram, StartsTheTerminalBesideItUnlessTheProgramFolderHasANewerOne) {
  TestFolder bin;
  bin.WriteProgram("Cv32", "installed");
  bin.SetTime("Cv32", 1'700'000'000);
  TestFolder home;
  TestFolder logs;

  EXPECT_EQ(RunLauncherIn(bin, home.Path("new-user"), logs.Path("first.txt")), 0);
  EXPECT_THAT(bin.WaitForStart("installed"), StartedFromDescriptor());
  EXPECT_EQ(logs.Read("first.txt"), "");

  home.WriteProgram("NewCv32", "update");
  home.SetTime("NewCv32", 1'700'000'001);
  std::filesystem::remove(bin.Path("Cv32Launcher"));
  EXPECT_EQ(RunLauncherIn(bin, home.Dir(), logs.Path("second.txt")), 0);
  EXPECT_THAT(home.WaitForStart("update"), StartedFromDescriptor());
  EXPECT_EQ(home.Names(), (std::set<std::string>{"Cv32"}));
  EXPECT_EQ(logs.Read("second.txt"), "");
}

// A program that fails the safety check is not started: the kept old version
// is when it passes; otherwise the launcher says why and fails.
class UnsafeProgramRun : public ::testing::TestWithParam<testing::UnsafeProgram> {
 protected:
  void SetUp() override {
    if (GetParam().needsRoot && ::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  }
  TestFolder f;
  TestFolder outside;
};

TEST_P(UnsafeProgramRun, StartsTheOldVersionWhenItPasses) {
  GetParam().make(f, "Cv32", outside);
  f.WriteProgram("OldCv32", "v0");

  EXPECT_EQ(RunCopiedLauncher(f), 0);

  EXPECT_THAT(f.WaitForStart("v0"), StartedFromDescriptor());
  EXPECT_EQ(f.Read("stderr.txt"), "Cv32Launcher: not starting Cv32: " + GetParam().reason + "\n");
}

TEST_P(UnsafeProgramRun, FailsAndSaysWhyWhenNothingPasses) {
  const std::string& reason = GetParam().reason;
  GetParam().make(f, "Cv32", outside);

  EXPECT_EQ(RunCopiedLauncher(f), 1);

  EXPECT_EQ(f.Read("stderr.txt"), "Cv32Launcher: not starting Cv32: " + reason +
                                      "\n"
                                      "Cv32Launcher: OldCv32 is missing\n"
                                      "Cv32Launcher: no program could be started (Cv32: " +
                                      reason + "; OldCv32: missing)\n");
  EXPECT_FALSE(f.Exists("OldCv32"));
}

INSTANTIATE_TEST_SUITE_P(LauncherProgram, UnsafeProgramRun, ::testing::ValuesIn(testing::UnsafePrograms()),
                         [](const auto& info) { return info.param.name; });

class UnsafeFolderRun : public ::testing::TestWithParam<testing::UnsafeFolder> {};

TEST_P(UnsafeFolderRun, FailsAndSaysWhy) {
  const auto& c = GetParam();
  if (c.otherOwner && ::geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
  TestFolder f;
  f.WriteProgram("Cv32", "v1");
  f.WriteProgram("NewCv32", "v2");
  ASSERT_EQ(::chmod(f.Dir().c_str(), c.mode), 0);
  if (c.otherOwner) {
    ASSERT_EQ(::chown(f.Dir().c_str(), testing::kOtherUser, testing::kOtherUser), 0);
  }

  EXPECT_EQ(RunCopiedLauncher(f), 1);

  const std::string why = "program folder " + f.Dir() + ": " + c.reason;
  EXPECT_EQ(f.Read("stderr.txt"), "Cv32Launcher: not using the " + why +
                                      "; nothing swapped or started\n"
                                      "Cv32Launcher: no program could be started (" +
                                      why + ")\n");
  EXPECT_EQ(f.Read("NewCv32"), f.ProgramText("v2"));
  EXPECT_FALSE(f.Exists("OldCv32"));
}

INSTANTIATE_TEST_SUITE_P(LauncherProgram, UnsafeFolderRun, ::testing::ValuesIn(testing::UnsafeFolders()),
                         [](const auto& info) { return info.param.name; });

}  // namespace CV_TEST_NS
}  // namespace corvanti::launcher
