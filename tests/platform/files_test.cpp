#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <future>
#include <tuple>

#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace CV_TEST_NS {

using testsupport::Put;
using testsupport::Slurp;
using testsupport::TempHome;

// Sets an environment variable for the scope of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    const char* old = std::getenv(name);
    m_had = old != nullptr;
    if (old) m_old = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_had)
      ::setenv(m_name.c_str(), m_old.c_str(), 1);
    else
      ::unsetenv(m_name.c_str());
  }

 private:
  std::string m_name, m_old;
  bool m_had = false;
};

size_t TempFilesIn(const fs::path& dir) {
  size_t n = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".tmp") != std::string::npos) ++n;
  return n;
}

TEST(Folders, HomeVariableWinsAndXdgFoldersOtherwise) {
  TempHome home;
  EXPECT_EQ(GetProgramFolder(), home.Path());
  EXPECT_EQ(GetSettingsFolder(), home.Path());

  const fs::path data = home.Path() / "xdgdata";
  const fs::path config = home.Path() / "xdgconfig";
  ScopedEnv noHome("CORVANTI_HOME", nullptr);
  ScopedEnv d("XDG_DATA_HOME", data.c_str());
  ScopedEnv c("XDG_CONFIG_HOME", config.c_str());
  EXPECT_EQ(GetProgramFolder(), data / "corvanti");
  EXPECT_EQ(GetSettingsFolder(), config / "corvanti");
  EXPECT_TRUE(fs::is_directory(data / "corvanti"));  // created on demand
  EXPECT_TRUE(fs::is_directory(config / "corvanti"));

  // A relative XDG value does not count: the home folder is used.
  ScopedEnv rel("XDG_DATA_HOME", "relative/path");
  ScopedEnv h("HOME", home.Path().c_str());
  EXPECT_EQ(GetProgramFolder(), home.Path() / ".local/share/corvanti");
}

TEST(Folders, ProgramAndSettingsFoldersAreMadeForTheUserAlone) {
  TempHome home;
  // What a usual session's mask would leave open to the group and others.
  const mode_t mask = ::umask(022);
  const fs::path data = home.Path() / "share";
  const fs::path config = home.Path() / "config";
  ScopedEnv noHome("CORVANTI_HOME", nullptr);
  ScopedEnv d("XDG_DATA_HOME", data.c_str());
  ScopedEnv c("XDG_CONFIG_HOME", config.c_str());
  const fs::path program = GetProgramFolder();
  const fs::path settings = GetSettingsFolder();
  ::umask(mask);
  for (const fs::path& folder : {data, program, config, settings}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  // A folder that exists already keeps its mode.
  const fs::path shared = home.Path() / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  ScopedEnv own("CORVANTI_HOME", shared.c_str());
  EXPECT_EQ(GetProgramFolder(), shared);
  struct stat st {};
  ASSERT_EQ(::stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
}

TEST(Folders, ResolveBareName) {
  const fs::path folder = "/data/folder";
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {
      {"lssymbols.hkse", true},
      {"broker_c.txt", true},
      {"..hidden", true},
      {"a..b", true},
      {"\xa4\xa4\xa4\xe5.txt", true},  // Big5 name
      {"", false},
      {".", false},
      {"..", false},
      {"../etc/passwd", false},
      {"/etc/passwd", false},
      {"sub/file", false},
      {"..\\..\\win.ini", false},
      {"C:autoexec.bat", false},
      {std::string("a\0b", 3), false},
      {"line\nbreak", false},
  };
  for (const auto& c : cases) {
    auto r = ResolveBareName(folder, c.name);
    EXPECT_EQ(r.has_value(), c.ok) << c.name;
    if (r && c.ok) {
      EXPECT_EQ(r->parent_path(), folder);
      EXPECT_EQ(r->filename().string(), c.name);
    }
  }
}

TEST(AtomicWrite, CreatesAndReplaces) {
  TempHome home;
  const fs::path p = home.Path() / "file.dat";
  std::string err;
  ASSERT_TRUE(AtomicWriteFile(p, "first", &err)) << err;
  EXPECT_EQ(Slurp(p), "first");
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(AtomicWriteFile(p, std::string("second\0bytes", 12)));
  EXPECT_EQ(Slurp(p), std::string("second\0bytes", 12));
  // An existing file keeps its mode.
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(TempFilesIn(home.Path()), 0u);
}

TEST(AtomicWrite, AWriteWithoutFlushStillReplacesTheFileWhole) {
  TempHome home;
  const fs::path p = home.Path() / "export.txt";
  Put(p, "old contents");
  std::string err;
  ASSERT_TRUE(AtomicWriteFile(p, "new", &err, 0644, false, /*durable=*/false)) << err;
  EXPECT_EQ(Slurp(p), "new");
  EXPECT_EQ(TempFilesIn(home.Path()), 0u);
  // A failure is still reported and leaves what was there.
  fs::create_directory(home.Path() / "adir");
  EXPECT_FALSE(AtomicWriteFile(home.Path() / "adir", "data", &err, 0644, false, false));
  EXPECT_TRUE(fs::is_directory(home.Path() / "adir"));
  EXPECT_EQ(TempFilesIn(home.Path()), 0u);
}

TEST(AtomicWrite, FailedWriteLeavesTheOldFile) {
  TempHome home;
  const fs::path p = home.Path() / "keep.dat";
  Put(p, "old contents");

  // A write that fails half-way (file size limit, which binds root too).
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string err;
  const bool ok = AtomicWriteFile(p, std::string(5000, 'n'), &err);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(Slurp(p), "old contents");
  EXPECT_EQ(TempFilesIn(home.Path()), 0u);

  // A folder that does not exist.
  EXPECT_FALSE(AtomicWriteFile(home.Path() / "missing" / "x.dat", "data", &err));
  // A folder where the file should be.
  fs::create_directory(home.Path() / "adir");
  EXPECT_FALSE(AtomicWriteFile(home.Path() / "adir", "data", &err));
  EXPECT_TRUE(fs::is_directory(home.Path() / "adir"));
}

TEST(AtomicWrite, UnwritableFolderLeavesTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempHome home;
  const fs::path dir = home.Path() / "ro";
  fs::create_directory(dir);
  Put(dir / "keep.dat", "old");
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(AtomicWriteFile(dir / "keep.dat", "new"));
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(Slurp(dir / "keep.dat"), "old");
}

// A save killed between its first write and its rename leaves its
// temporary file; a later start removes it once it is a minute old, and
// nothing that only looks like it.
TEST(AtomicWrite, LeftoversOfKilledSavesAreRemovedAndNothingElse) {
  TempHome home;
  const fs::path dir = home.Path();
  Put(dir / "settings.reg", "kept");

  // A child killed by the file size limit in the middle of its save.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit small {};
    small.rlim_cur = small.rlim_max = 1000;
    ::signal(SIGXFSZ, SIG_DFL);
    ::setrlimit(RLIMIT_FSIZE, &small);
    AtomicWriteFile(dir / "settings.reg", std::string(5000, 'n'));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not interrupted";
  std::string leftover;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != "settings.reg") leftover = e.path().filename().string();
  ASSERT_FALSE(leftover.empty()) << "the killed save left nothing";
  EXPECT_TRUE(IsAtomicWriteLeftover(leftover)) << leftover;

  const std::time_t now = std::time(nullptr);
  auto age = [&](const fs::path& p, int seconds) {
    const struct timespec times[2] = {{now - seconds, 0}, {now - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
  };
  age(dir / leftover, 120);
  // Another old leftover, and one of a save that may still run.
  Put(dir / ".corvanti.wsp.tmpA1b2C3", "old");
  age(dir / ".corvanti.wsp.tmpA1b2C3", 61);
  Put(dir / ".chart.cht.tmpZz09aa", "young");
  age(dir / ".chart.cht.tmpZz09aa", 30);
  // Look-alikes, all old.
  const char* const lookAlikes[] = {
      "corvanti.wsp.tmpA1b2C3",
      ".corvanti.wsp.tmpA1b2C",
      ".corvanti.wsp.tmpA1b2C3x",
      ".corvanti.wsp.tmpA1-2C3",
      ".corvanti.wsp.TMPA1b2C3",
      ".corvanti.wsp.tmpA1b2C3~",
      ".tmpA1b2C3",
      ".corvanti.wsp.bad-2026",
      ".corvanti.wsp.tmp.A1b2C3x",
      "cvlog.txt",
  };
  for (const char* name : lookAlikes) {
    Put(dir / name, "user's");
    age(dir / name, 3600);
  }
  // A folder and a link of that form, and a leftover one folder down.
  fs::create_directory(dir / ".pages.tmpAAAAAA");
  age(dir / ".pages.tmpAAAAAA", 3600);
  Put(dir / "target.txt", "pointed at");
  fs::create_symlink(dir / "target.txt", dir / ".link.tmpBBBBBB");
  age(dir / ".link.tmpBBBBBB", 3600);
  fs::create_directory(dir / "data");
  Put(dir / "data" / ".x.his.tmpCCCCCC", "below");
  age(dir / "data" / ".x.his.tmpCCCCCC", 3600);
  // One of another user (only root can make it).
  if (::geteuid() == 0) {
    Put(dir / ".theirs.tmpDDDDDD", "theirs");
    ASSERT_EQ(::chown((dir / ".theirs.tmpDDDDDD").c_str(), 65534, 65534), 0);
    age(dir / ".theirs.tmpDDDDDD", 3600);
  }

  std::vector<std::string> expected = {leftover, ".corvanti.wsp.tmpA1b2C3"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(RemoveAtomicWriteLeftovers(dir, now), expected);
  EXPECT_FALSE(fs::exists(dir / leftover));
  EXPECT_FALSE(fs::exists(dir / ".corvanti.wsp.tmpA1b2C3"));
  EXPECT_EQ(Slurp(dir / "settings.reg"), "kept");
  EXPECT_EQ(Slurp(dir / ".chart.cht.tmpZz09aa"), "young");
  for (const char* name : lookAlikes) EXPECT_EQ(Slurp(dir / name), "user's") << name;
  EXPECT_TRUE(fs::is_directory(dir / ".pages.tmpAAAAAA"));
  EXPECT_TRUE(fs::is_symlink(dir / ".link.tmpBBBBBB"));
  EXPECT_EQ(Slurp(dir / "target.txt"), "pointed at");
  EXPECT_TRUE(fs::exists(dir / "data" / ".x.his.tmpCCCCCC"));
  if (::geteuid() == 0) {
    EXPECT_TRUE(fs::exists(dir / ".theirs.tmpDDDDDD"));
  }
  // A folder that is not there is nothing to clean.
  EXPECT_TRUE(RemoveAtomicWriteLeftovers(dir / "missing", now).empty());
}

TEST(ReadBounded, StatusAndLimit) {
  TempHome home;
  const fs::path p = home.Path() / "r.txt";
  Put(p, "0123456789");
  ReadStatus st;
  auto data = ReadFileBounded(p, 10, &st);
  ASSERT_TRUE(data);
  EXPECT_EQ(*data, "0123456789");
  EXPECT_EQ(st, ReadStatus::kOk);
  EXPECT_FALSE(ReadFileBounded(p, 9, &st));
  EXPECT_EQ(st, ReadStatus::kTooLarge);
  EXPECT_FALSE(ReadFileBounded(home.Path() / "none", 10, &st));
  EXPECT_EQ(st, ReadStatus::kNotFound);
  EXPECT_FALSE(ReadFileBounded(home.Path(), 10, &st));
  EXPECT_EQ(st, ReadStatus::kError);
}

// Files past one read's worth and past the large-page threshold come back
// byte for byte, the empty file too, and the limit holds at its edge.
TEST(ReadBounded, LargeAndEmptyFilesWhole) {
  TempHome home;
  for (size_t size : {size_t{0}, size_t{65537}, size_t{9} << 20}) {
    SCOPED_TRACE(size);
    const fs::path p = home.Path() / ("big" + std::to_string(size));
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
    Put(p, bytes);
    ReadStatus st;
    const auto data = ReadFileBounded(p, size, &st);
    ASSERT_TRUE(data);
    EXPECT_EQ(st, ReadStatus::kOk);
    EXPECT_TRUE(*data == bytes);
    if (size > 0) {
      EXPECT_FALSE(ReadFileBounded(p, size - 1, &st));
      EXPECT_EQ(st, ReadStatus::kTooLarge);
    }
    EXPECT_TRUE(ReadFileBounded(p, SIZE_MAX, &st));
  }
}

// A named pipe in place of a reference file must not hold the program: with
// no writer a blocking open never returns. The read runs on another thread;
// should it block, the test opens the pipe for writing to release it, so a
// regression fails instead of hanging.
TEST(ReadBounded, NamedPipesAndDevicesAreRefusedWithoutWaiting) {
  TempHome home;
  const fs::path fifo = home.Path() / "timetable.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path link = home.Path() / "names.txt";
  fs::create_symlink(fifo, link);

  for (const fs::path& p : {fifo, link, fs::path("/dev/null")}) {
    auto reading = std::async(std::launch::async, [p] {
      ReadStatus st = ReadStatus::kOk;
      std::string why;
      const bool got = ReadFileBounded(p, 1000, &st, &why).has_value();
      return std::make_tuple(got, st, why);
    });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << p << ": the read blocked";
      const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (w >= 0) ::close(w);
    }
    const auto [got, st, why] = reading.get();
    EXPECT_FALSE(got) << p;
    EXPECT_EQ(st, ReadStatus::kError) << p;
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << p << ": " << why;
  }

  // A symbolic link to a regular file is still followed: the folder is the
  // user's own and a linked reference file is a choice of theirs.
  const fs::path real = home.Path() / "broker.txt";
  Put(real, "abc");
  fs::create_symlink(real, home.Path() / "monitor.txt");
  ReadStatus st;
  const auto data = ReadFileBounded(home.Path() / "monitor.txt", 10, &st);
  ASSERT_TRUE(data);
  EXPECT_EQ(*data, "abc");
}

TEST(LineReader, LineEndsAndLastLine) {
  struct Case {
    std::string data;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\nc", {"a", "b", "c"}}, {"a\n\nb\n", {"a", "", "b"}}, {"\r\n", {""}}, {"", {}},
      {"x\ry\r\n", {"x\ry"}},  // a lone CR inside a line is kept
      {"last\r", {"last"}},
  };
  for (const auto& c : cases) {
    CLineReader r(c.data, 100);
    std::vector<std::string> got;
    std::string line;
    while (r.Next(line) == CLineReader::kLine) got.push_back(line);
    EXPECT_EQ(got, c.lines) << c.data;
  }
}

TEST(LineReader, OverlongLineIsReportedOnce) {
  const std::string data = "short\r\n" + std::string(50, 'x') + "\r\nafter\n" + std::string(11, 'y');
  CLineReader r(data, 10);
  std::string line;
  EXPECT_EQ(r.Next(line), CLineReader::kLine);
  EXPECT_EQ(line, "short");
  EXPECT_EQ(r.Next(line), CLineReader::kTooLong);
  EXPECT_EQ(line, std::string(10, 'x'));
  EXPECT_EQ(r.GetLineNumber(), 2u);
  EXPECT_EQ(r.Next(line), CLineReader::kLine);
  EXPECT_EQ(line, "after");
  EXPECT_EQ(r.Next(line), CLineReader::kTooLong);  // last line, no line end
  EXPECT_EQ(r.Next(line), CLineReader::kEnd);
  EXPECT_EQ(r.Next(line), CLineReader::kEnd);
}

TEST(MoveAside, RenamesAndNeverOverwrites) {
  TempHome home;
  const fs::path p = home.Path() / "bad.dat";
  Put(p, "one");
  auto first = MoveAside(p);
  ASSERT_TRUE(first);
  EXPECT_FALSE(fs::exists(p));
  EXPECT_EQ(Slurp(*first), "one");
  Put(p, "two");
  auto second = MoveAside(p);
  ASSERT_TRUE(second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(Slurp(*first), "one");
  EXPECT_EQ(Slurp(*second), "two");
  EXPECT_FALSE(MoveAside(home.Path() / "none"));
}
}  // namespace CV_TEST_NS
