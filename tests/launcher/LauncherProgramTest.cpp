// The built launcher program, run from a copy inside a temporary program
// folder while the current folder is somewhere else.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/wait.h>

#include "launcher/TestFolder.h"

namespace corvanti::launcher {
namespace {

using ::testing::HasSubstr;
using testing::TestFolder;

int RunCopiedLauncher(const TestFolder& f) {
    std::filesystem::copy_file(CV32_LAUNCHER_PATH, f.Path("Cv32Launcher"));
    const std::string cmd = "cd / && '" + f.Path("Cv32Launcher") + "' ignored arguments 2>'" +
                            f.Path("stderr.txt") + "'";
    int status = std::system(cmd.c_str());
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(LauncherProgram, SwapsAndStartsInItsOwnFolder) {
    TestFolder f;
    f.WriteProgram("Cv32", "v1");
    f.WriteProgram("NewCv32", "v2");
    f.WriteFile("Cv32~", "partial download");

    EXPECT_EQ(RunCopiedLauncher(f), 0);

    EXPECT_EQ(f.WaitForStart("v2"), f.Path("Cv32") + " 0\n");
    EXPECT_EQ(f.Read("OldCv32"), f.ProgramText("v1"));
    EXPECT_EQ(f.Names(), (std::set<std::string>{"Cv32", "OldCv32", "Cv32Launcher", "stderr.txt"}));
    EXPECT_EQ(f.Read("stderr.txt"), "");
}

TEST(LauncherProgram, SaysSoAndFailsWhenNothingStarts) {
    TestFolder f;
    f.WriteProgram("NewCv32", "v2", 0777);

    EXPECT_EQ(RunCopiedLauncher(f), 1);

    const std::string err = f.Read("stderr.txt");
    EXPECT_THAT(err, HasSubstr("Cv32Launcher: left NewCv32 alone: writable by group or others\n"));
    EXPECT_THAT(err, HasSubstr("Cv32Launcher: no program could be started\n"));
    EXPECT_FALSE(f.Exists("Cv32"));
}

}  // namespace
}  // namespace corvanti::launcher
