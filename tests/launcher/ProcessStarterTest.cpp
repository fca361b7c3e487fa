#include "launcher/ProcessStarter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "launcher/FileOps.h"
#include "launcher/TestFolder.h"

namespace corvanti::launcher {
namespace CV_TEST_NS {

using ::testing::HasSubstr;
using testing::StartedFromDescriptor;
using testing::TestFolder;

Fd OpenForReading(const std::string& path) { return Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)); }

TEST(DetachedProcessStarter, StartsTheOpenFileInASessionOfItsOwn) {
  TestFolder f;
  // The program records its own process status line.
  f.WriteFile("prog",
              "#!/bin/sh\n"
              "cat /proc/$$/stat > \"" +
                  f.Path(".stat") +
                  "\"\n"
                  "printf '%s %s\\n' \"$0\" \"$#\" > \"" +
                  f.Path(".m") + "\" && mv \"" + f.Path(".m") + "\" \"" + f.Path("started-prog") + "\"\n",
              0755);
  DetachedProcessStarter starter;
  Fd fd = OpenForReading(f.Path("prog"));
  ASSERT_TRUE(fd);

  ASSERT_EQ(starter.Start(fd.Get(), f.Path("prog")), 0);

  EXPECT_THAT(f.WaitForStart("prog"), StartedFromDescriptor());
  // Fields after the command name: state, parent, group, session.
  std::string stat = f.Read(".stat");
  auto close = stat.rfind(')');
  ASSERT_NE(close, std::string::npos);
  std::istringstream rest(stat.substr(close + 1));
  std::string state;
  long parent = 0, group = 0, session = 0;
  rest >> state >> parent >> group >> session;
  ASSERT_TRUE(rest);
  EXPECT_NE(parent, static_cast<long>(::getpid()));  // nobody of ours waits for it
  EXPECT_NE(session, static_cast<long>(::getsid(0)));
}

// What runs is the file that was opened, not what its name leads to by the
// time of the start.
TEST(DetachedProcessStarter, RunsTheOpenFileNotWhatItsNameNowLeadsTo) {
  TestFolder f;
  f.WriteProgram("prog", "opened");
  f.WriteProgram(".other", "planted");
  DetachedProcessStarter starter;
  Fd fd = OpenForReading(f.Path("prog"));
  ASSERT_TRUE(fd);
  ASSERT_EQ(::rename(f.Path(".other").c_str(), f.Path("prog").c_str()), 0);

  ASSERT_EQ(starter.Start(fd.Get(), f.Path("prog")), 0);

  EXPECT_THAT(f.WaitForStart("opened"), StartedFromDescriptor());
  EXPECT_FALSE(f.Exists("started-planted"));
}

// A binary (not a script) runs under the name it is given and is not handed
// a descriptor of its own file.
TEST(DetachedProcessStarter, BinaryGetsItsNameAndNoDescriptorOfItself) {
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "needs /bin/bash";
  TestFolder f;
  // A copy of bash as the binary: started without arguments, it is not
  // interactive and first runs the file named by BASH_ENV, which records
  // its name and its open descriptors.
  std::filesystem::copy_file("/bin/bash", f.Path("binary"));
  f.WriteFile("record", "printf '%s\\n' \"$0\" > \"" + f.Path(".m") +
                            "\"\n"
                            "ls -l /proc/$$/fd/ >> \"" +
                            f.Path(".m") +
                            "\"\n"
                            "mv \"" +
                            f.Path(".m") + "\" \"" + f.Path("started-binary") +
                            "\"\n"
                            "exit 0\n");
  Fd fd = OpenForReading(f.Path("binary"));
  ASSERT_TRUE(fd);
  ::setenv("BASH_ENV", f.Path("record").c_str(), 1);
  DetachedProcessStarter starter;

  const int err = starter.Start(fd.Get(), "the-terminal");
  ::unsetenv("BASH_ENV");

  ASSERT_EQ(err, 0);
  const std::string marker = f.WaitForStart("binary");
  EXPECT_EQ(marker.substr(0, marker.find('\n')), "the-terminal");
  EXPECT_THAT(marker, HasSubstr(" 0 -> "));                          // the listing is there...
  EXPECT_THAT(marker, ::testing::Not(HasSubstr(f.Path("binary"))));  // ...without the binary
}

TEST(DetachedProcessStarter, ReportsWhyAProgramDidNotStart) {
  TestFolder f;
  f.WriteFile("plain", "#!/bin/sh\nexit 0\n", 0644);
  f.WriteFile("garbage", "not a program\n", 0755);
  f.WriteFile("badinterp", "#!/nonexistent/shell\n", 0755);
  ASSERT_EQ(::mkdir(f.Path("dir").c_str(), 0755), 0);
  struct Case {
    std::string name;
    int err;
  };
  const std::vector<Case> cases = {
      {"plain", EACCES},
      {"garbage", ENOEXEC},
      {"badinterp", ENOENT},
      {"dir", EACCES},
  };
  DetachedProcessStarter starter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fd fd = OpenForReading(f.Path(c.name));
    ASSERT_TRUE(fd);
    EXPECT_EQ(starter.Start(fd.Get(), f.Path(c.name)), c.err);
  }
  // No descriptor: nothing is looked up by name instead.
  EXPECT_EQ(starter.Start(-1, "sh"), EBADF);
  Fd closed = OpenForReading(f.Path("plain"));
  const int number = closed.Get();
  closed.Reset();
  EXPECT_EQ(starter.Start(number, "sh"), EBADF);
}

}  // namespace CV_TEST_NS
}  // namespace corvanti::launcher
