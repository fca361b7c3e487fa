#include "launcher/ProcessStarter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "launcher/TestFolder.h"

namespace corvanti::launcher {
namespace {

using testing::TestFolder;

TEST(DetachedProcessStarter, StartsByFullPathInASessionOfItsOwn) {
    TestFolder f;
    // The program records its own process status line.
    f.WriteFile("prog",
                "#!/bin/sh\n"
                "cat /proc/$$/stat > \"" + f.Path(".stat") + "\"\n"
                "printf '%s %s\\n' \"$0\" \"$#\" > \"" + f.Path(".m") + "\" && mv \"" + f.Path(".m") +
                    "\" \"" + f.Path("started-prog") + "\"\n",
                0755);
    DetachedProcessStarter starter;

    ASSERT_EQ(starter.Start(f.Path("prog")), 0);

    EXPECT_EQ(f.WaitForStart("prog"), f.Path("prog") + " 0\n");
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

TEST(DetachedProcessStarter, ReportsWhyAProgramDidNotStart) {
    TestFolder f;
    f.WriteFile("plain", "#!/bin/sh\nexit 0\n", 0644);
    f.WriteFile("garbage", "not a program\n", 0755);
    f.WriteFile("badinterp", "#!/nonexistent/shell\n", 0755);
    ASSERT_EQ(::mkdir(f.Path("dir").c_str(), 0755), 0);
    struct Case {
        std::string path;
        int err;
    };
    const std::vector<Case> cases = {
        {f.Path("missing"), ENOENT},  {f.Path("plain"), EACCES}, {f.Path("garbage"), ENOEXEC},
        {f.Path("badinterp"), ENOENT}, {f.Path("dir"), EACCES},
        // Never looked up along the search path or from the current folder.
        {"sh", EINVAL},                {"", EINVAL},
    };
    DetachedProcessStarter starter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(starter.Start(c.path), c.err);
    }
}

}  // namespace
}  // namespace corvanti::launcher
