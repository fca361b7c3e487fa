// The files the application object looks at when it starts and ends, and
// the rule for the workspace it loads first.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>

#include "shell/app_files.h"
#include "shell/app_instance.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace CV_TEST_NS {

using testsupport::Put;
using testsupport::Slurp;
using testsupport::TempHome;

// Lists the direct entries only, folders included by name and not descended into. The set makes
// comparisons independent of the order in which the directory iterator delivers entries, which the
// standard leaves unspecified.
std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Seconds since the epoch of a Hong Kong (UTC+8) wall-clock time.
std::time_t HongKong(int y, int m, int d, int hh, int mm) {
  // Zeroed first because only five fields are filled in; seconds in particular must be 0.
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = hh;
  t.tm_min = mm;
  // timegm reads the fields as UTC whatever TZ holds, so taking off eight hours gives the Hong
  // Kong instant. For example, 00:30 on 31 March 2025 becomes 16:30 UTC on 30 March. The helper
  // therefore gives the same value inside and outside the fixture.
  return timegm(&t) - 8 * 3600;
}

// Pins the process time zone for one test and puts the former one back afterwards. Code under test
// that takes a bare time_t can learn the local date only from TZ, so without this the expected
// dates would depend on the machine running the tests.
class HongKongTime : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    // The text is copied before setenv runs, since the pointer from getenv may no longer be valid
    // once the variable is changed.
    m_old = old ? old : "";
    // Remembered separately because an unset TZ and an empty TZ both leave m_old empty, yet have
    // to be restored differently.
    m_hadOld = old != nullptr;
    setenv("TZ", "Asia/Hong_Kong", 1);
    // Makes the C library take up the new TZ now; not every local-time function is required to
    // read the variable again by itself.
    tzset();
  }
  void TearDown() override {
    if (m_hadOld)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    // Needed after the restore as well, or later tests in the same process could still run on Hong
    // Kong time.
    tzset();
  }
  std::string m_old;
  bool m_hadOld = false;
};

// Three outcomes share the default name: a blank setting falls back silently, the old default asks
// for the setting to be rewritten, and anything with a path or drive part falls back with a
// problem text. Other names are kept with trailing blanks removed.
TEST(AppWorkspaceName, SettingBecomesTheNameToLoad) {
  struct Case {
    const char* setting;
    const char* name;
    bool replaceSetting;
    bool problem;
  };
  // The old default is matched without regard to case but before trimming. That is why
  // "FUTURES.WSP" is replaced, while "futures.wsp " fails the match and is then trimmed to a name
  // that loads as it stands.
  const Case cases[] = {
      {"corvanti.wsp", "corvanti.wsp", false, false},
      {"futures.wsp", "corvanti.wsp", true, false},
      {"FUTURES.WSP", "corvanti.wsp", true, false},
      {"Futures.Wsp", "corvanti.wsp", true, false},
      {"futures.wsp ", "futures.wsp", false, false},  // only the exact old default is replaced
      {"", "corvanti.wsp", false, false},
      {" \t \r\n", "corvanti.wsp", false, false},
      {"trading.wsp  \t", "trading.wsp", false, false},
      {"my desk.wsp", "my desk.wsp", false, false},
      {"../other/corvanti.wsp", "corvanti.wsp", false, true},
      {"/etc/passwd", "corvanti.wsp", false, true},
      {"sub\\desk.wsp", "corvanti.wsp", false, true},
      {"..", "corvanti.wsp", false, true},
      {"C:desk.wsp", "corvanti.wsp", false, true},
  };
  for (const Case& c : cases) {
    const WorkspaceChoice choice = ChooseWorkspace(c.setting);
    EXPECT_EQ(choice.name, c.name) << "setting \"" << c.setting << "\"";
    EXPECT_EQ(choice.replaceSetting, c.replaceSetting) << "setting \"" << c.setting << "\"";
    // Only the presence of a problem text is checked, so its wording can change freely.
    EXPECT_EQ(!choice.problem.empty(), c.problem) << "setting \"" << c.setting << "\"";
  }
}

TEST(AppChartTemplate, WrongFirstValueIsRenamedAsideNeverDeleted) {
  struct Case {
    const char* what;
    // A std::string with an explicit length, because a plain C string would end at the first zero
    // byte of the all-zero case.
    std::string bytes;
    ETemplateCheck outcome;
  };
  // The literals are split before "chart" on purpose: a hex escape takes in as many hex digits as
  // follow, so the "c" would otherwise become part of \x97. The length 9 is four value bytes plus
  // five letters.
  const Case cases[] = {
      {"the template's value, little-endian",
       std::string("\xEF\xCD\xAB\x97"
                   "chart",
                   9),
       ETemplateCheck::kKept},
      {"exactly the value", std::string("\xEF\xCD\xAB\x97", 4), ETemplateCheck::kKept},
      {"the value byte-swapped",
       std::string("\x97\xAB\xCD\xEF"
                   "chart",
                   9),
       ETemplateCheck::kMovedAside},
      {"another value", std::string("\x00\x00\x00\x00", 4), ETemplateCheck::kMovedAside},
      {"three bytes of it", std::string("\xEF\xCD\xAB", 3), ETemplateCheck::kMovedAside},
      {"empty", std::string(), ETemplateCheck::kMovedAside},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps a file moved aside by one case out of the next.
    TempHome home;
    Put(home.Path() / "default.tpl", c.bytes);
    const TemplateCheckResult result = CheckChartTemplate(home.Path());
    EXPECT_EQ(result.outcome, c.outcome) << c.what;
    if (c.outcome == ETemplateCheck::kKept) {
      EXPECT_EQ(Slurp(home.Path() / "default.tpl"), c.bytes) << c.what;
      EXPECT_TRUE(result.message.empty()) << c.what;
    } else {
      EXPECT_FALSE(fs::exists(home.Path() / "default.tpl")) << c.what;
      // ASSERT rather than EXPECT, as the checks below read the moved file and mean nothing
      // without it.
      ASSERT_TRUE(fs::exists(result.movedTo)) << c.what;
      // The renamed file has to stay beside the original, where the user can find it under the
      // name given in the message.
      EXPECT_EQ(result.movedTo.parent_path(), home.Path()) << c.what;
      EXPECT_EQ(Slurp(result.movedTo), c.bytes) << c.what << ": the user's bytes are kept";
      EXPECT_NE(result.message.find(result.movedTo.filename().string()), std::string::npos) << c.what;
    }
  }
}

// Absence is its own outcome, distinct from a bad template: nothing is renamed and a missing
// folder raises no error.
TEST(AppChartTemplate, MissingTemplateOrFolderIsNoMatter) {
  TempHome home;
  EXPECT_EQ(CheckChartTemplate(home.Path()).outcome, ETemplateCheck::kMissing);
  EXPECT_EQ(CheckChartTemplate(home.Path() / "absent").outcome, ETemplateCheck::kMissing);
  // A folder of that name is not a template either.
  fs::create_directory(home.Path() / "default.tpl");
  EXPECT_EQ(CheckChartTemplate(home.Path()).outcome, ETemplateCheck::kMissing);
  // The folder must still be in place under its old name, so the check did not move it aside as it
  // would a wrong file.
  EXPECT_TRUE(fs::is_directory(home.Path() / "default.tpl"));
}

// The suffix is compared without regard to case and must be the last one: "TWO.AR" goes, while
// "keep.ar.txt" and the suffixless "ar" stay.
TEST(AppArchiveLeftovers, OnlyRegularArFilesOfTheFolderGo) {
  TempHome home;
  for (const char* name : {"one.ar", "TWO.AR", "keep.tar", "keep.arx", "ar", "keep.ar.txt", "corvanti.wsp"})
    Put(home.Path() / name, "x");
  fs::create_directory(home.Path() / "folder.ar");
  fs::create_directory(home.Path() / "sub");
  Put(home.Path() / "sub" / "inner.ar", "x");
  // The count covers one.ar and TWO.AR; folder.ar matches by name but is a directory, and
  // sub/inner.ar lies one level down.
  EXPECT_EQ(RemoveArchiveLeftovers(home.Path()), 2);
  EXPECT_EQ(FilesIn(home.Path()),
            (std::set<std::string>{"keep.tar", "keep.arx", "ar", "keep.ar.txt", "corvanti.wsp", "folder.ar", "sub"}));
  EXPECT_TRUE(fs::exists(home.Path() / "sub" / "inner.ar"));
  // A folder that does not exist counts as nothing removed, not as a failure.
  EXPECT_EQ(RemoveArchiveLeftovers(home.Path() / "absent"), 0);
}

TEST_F(HongKongTime, LargeTradeCutOffIsThirtyDaysBackInLocalDate) {
  struct Case {
    std::time_t now;
    int32_t cutOff;
  };
  // Dates are packed as year * 10000 + month * 100 + day, so comparing the integers compares the
  // dates. In the 00:30 case the UTC date is still 30 March; counting from that would give
  // 20250228 instead of 20250301.
  const Case cases[] = {
      {HongKong(2025, 3, 31, 12, 0), 20250301},
      {HongKong(2025, 3, 31, 0, 30), 20250301},   // just after local midnight: still the local date
      {HongKong(2025, 3, 30, 23, 59), 20250228},  // 30 days back crosses a short February
      {HongKong(2024, 3, 30, 12, 0), 20240229},   // leap year
      {HongKong(2025, 1, 15, 9, 0), 20241216},    // year boundary
  };
  for (const Case& c : cases) EXPECT_EQ(LargeTradeCutOff(c.now), c.cutOff) << c.now;
}

TEST(AppLargeTradeFiles, OnlyNamesThatAreDatesCount) {
  struct Case {
    const char* name;
    int32_t date;  // 0: not a large-trade file name
  };
  // A name needs exactly eight digits that form a plausible date, then .flt in either case and
  // nothing after it. Month 13 and day 0 are refused although their digits are well formed.
  const Case cases[] = {
      {"20250228.flt", 20250228},
      {"20250228.FLT", 20250228},
      {"19991231.flt", 19991231},
      {"abc.flt", 0},
      {"2025022.flt", 0},
      {"020250228.flt", 0},
      {"20251399.flt", 0},
      {"20250200.flt", 0},
      {"20250228.flt.bak", 0},
      {"2025022x.flt", 0},
      {"20250228flt", 0},
      {"-2025022.flt", 0},
      {"20250228.ftl", 0},
      {".flt", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    // The result is optional; 0 stands for "no date" here because no accepted case has that value.
    const auto date = LargeTradeFileDate(c.name);
    EXPECT_EQ(date.value_or(0), c.date) << c.name;
  }
}

TEST_F(HongKongTime, OldLargeTradeFilesAreDeletedAndOthersStay) {
  TempHome home;
  // The file dated 20250301 equals the cut-off and stays, so only strictly older files go. Files
  // dated today or later stay too.
  const std::time_t now = HongKong(2025, 3, 31, 12, 0);  // cut-off 20250301
  for (const char* name : {"20250228.flt", "20250101.FLT", "20250301.flt", "20250331.flt", "20250401.flt", "abc.flt",
                           "0.flt", "2025022.flt", "20250228.flt.bak", "corvanti.wsp"})
    Put(home.Path() / name, "trades");
  // An old enough date in a matching name, but a directory: only files may be deleted.
  fs::create_directory(home.Path() / "20240101.flt");
  const std::vector<std::string> deleted = DeleteOldLargeTradeFiles(home.Path(), now);
  // The comparison depends on order. The names come back sorted, not in the order they were
  // created above, and keep their original case.
  EXPECT_EQ(deleted, (std::vector<std::string>{"20250101.FLT", "20250228.flt"}));
  EXPECT_EQ(FilesIn(home.Path()),
            (std::set<std::string>{"20250301.flt", "20250331.flt", "20250401.flt", "abc.flt", "0.flt", "2025022.flt",
                                   "20250228.flt.bak", "corvanti.wsp", "20240101.flt"}));
}

TEST(AppCodePage, KindFollowsTheLocaleCharacterSet) {
  struct Case {
    const char* codeset;
    int kind;
  };
  // The GB family gives 2 and the Big5 family 1, in either case of letters. Everything else,
  // including an empty codeset, falls to 0.
  const Case cases[] = {{"UTF-8", 0},  {"ANSI_X3.4-1968", 0}, {"GB2312", 2}, {"GBK", 2},        {"GB18030", 2},
                        {"EUC-CN", 2}, {"BIG5", 1},           {"Big5", 1},   {"BIG5-HKSCS", 1}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(CodePageKindFromCodeset(c.codeset), c.kind) << c.codeset;
}

TEST(AppSingleInstanceName, OnePerUserAndProgramFolder) {
  const std::string a = SingleInstanceSocketName(1000, "/home/u/.local/share/corvanti");
  // A trailing slash or a "." component must not change the name, or two starts from the same
  // folder would not find each other.
  EXPECT_EQ(a, SingleInstanceSocketName(1000, "/home/u/.local/share/corvanti/"));
  EXPECT_EQ(a, SingleInstanceSocketName(1000, "/home/u/.local/share/./corvanti"));
  EXPECT_NE(a, SingleInstanceSocketName(1001, "/home/u/.local/share/corvanti"));
  EXPECT_NE(a, SingleInstanceSocketName(1000, "/tmp/cvtest.abc123"));
  // The name is joined to a folder as a single path component, so it must not hold a separator.
  EXPECT_EQ(a.find('/'), std::string::npos);
  // Short enough for a socket path in any runtime folder.
  EXPECT_LT(a.size(), 48u);
}

// Serves as the owner of "another user's" files. It is used only in the parts that run as root, so
// it differs from the effective user there.
constexpr uid_t kNobody = 65534;

// A socket file bound at `path` (nobody listens on it).
void BindSocket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // Zeroed so that the path copied below, without its terminator, still ends in a null byte.
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Strictly less, leaving room for that null byte. A failed ASSERT leaves only this helper; the
  // calling test goes on.
  ASSERT_LT(path.string().size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.c_str(), path.string().size());
  // bind creates the socket file, and closing the descriptor does not remove it, so the path stays
  // behind for the test to examine.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
  ::close(fd);
}

// The runtime folder is used only when no one else can enter it; otherwise
// a private folder below the settings folder, never a shared one.
TEST(AppSingleInstanceFolder, OnlyPrivateFoldersOfThisUser) {
  TempHome home;
  const fs::path runtime = home.Path() / "runtime";
  const fs::path settings = home.Path() / "settings";
  fs::create_directory(settings);
  const fs::path own = settings / "run";
  // Folds both results into one string: the chosen path, or "refused: " and the reason. A failure
  // then shows why a folder was turned down.
  auto folder = [&](const fs::path& candidate) {
    std::string why;
    auto f = SingleInstanceFolder(candidate, settings, &why);
    return f ? f->string() : "refused: " + why;
  };
  // symlink_status looks at the entry itself, so a link would not pass with its target's rights.
  // The mask keeps just the read, write and execute bits.
  auto perms = [](const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::all; };

  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  EXPECT_EQ(folder(runtime), runtime.string());
  // An acceptable runtime folder must leave no trace in the settings folder.
  EXPECT_FALSE(fs::exists(own));

  // Unset, relative, missing, shared, readable by others, or a link to a
  // private folder: the folder of our own, made private.
  fs::create_directory(home.Path() / "shared");
  fs::permissions(home.Path() / "shared", fs::perms::all | fs::perms::sticky_bit);
  fs::create_directory(home.Path() / "readable");
  fs::permissions(home.Path() / "readable", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  // The target is the very folder accepted above, so a refusal here can only come from the link
  // itself.
  fs::create_directory_symlink(runtime, home.Path() / "link");
  for (const fs::path& bad : {fs::path(), fs::path("runtime"), home.Path() / "missing", home.Path() / "shared",
                              home.Path() / "readable", home.Path() / "link"}) {
    EXPECT_EQ(folder(bad), own.string()) << bad;
    EXPECT_EQ(perms(own), fs::perms::owner_all);
  }
  // Ours with wider rights is narrowed.
  fs::permissions(own, fs::perms::all);
  EXPECT_EQ(folder(fs::path()), own.string());
  EXPECT_EQ(perms(own), fs::perms::owner_all);
  // A file or a link in its place is never used.
  fs::remove(own);
  Put(own, "not a folder");
  // rfind with position 0 tests for a prefix. With a plain file where the fallback belongs there
  // is no further choice, and the call yields no folder.
  EXPECT_EQ(folder(fs::path()).rfind("refused: ", 0), 0u);
  fs::remove(own);
  fs::create_directory_symlink(runtime, own);
  EXPECT_EQ(folder(fs::path()).rfind("refused: ", 0), 0u);
  fs::remove(own);

  // Skipping returns from the test at once, so the checks above run for ordinary users and only
  // the ownership checks below need root.
  if (::geteuid() != 0) GTEST_SKIP() << "folders of another user need root";
  // Private, but another user's.
  fs::create_directory(home.Path() / "theirs");
  fs::permissions(home.Path() / "theirs", fs::perms::owner_all);
  ASSERT_EQ(::chown((home.Path() / "theirs").c_str(), kNobody, kNobody), 0);
  // The rights are exactly those accepted earlier; the owner alone makes the difference. The
  // fallback was removed above and is created again by this call.
  EXPECT_EQ(folder(home.Path() / "theirs"), own.string());
  fs::remove(own);
  fs::create_directory(own);
  fs::permissions(own, fs::perms::owner_all);
  ASSERT_EQ(::chown(own.c_str(), kNobody, kNobody), 0);
  // Narrowing the rights is not enough when the fallback belongs to someone else, so this ends in
  // a refusal.
  EXPECT_EQ(folder(fs::path()).rfind("refused: ", 0), 0u);
}

TEST(AppSingleInstanceFolder, OnlyOwnSocketsInPrivateFoldersCount) {
  TempHome home;
  const fs::path priv = home.Path() / "private";
  const fs::path shared = home.Path() / "shared";
  fs::create_directory(priv);
  fs::permissions(priv, fs::perms::owner_all);
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  BindSocket(priv / "ours");
  BindSocket(shared / "ours");
  Put(priv / "file", "not a socket");
  EXPECT_TRUE(IsOwnInstanceSocket(priv / "ours"));
  // Same owner and a real socket, so the open rights of the folder around it decide.
  EXPECT_FALSE(IsOwnInstanceSocket(shared / "ours"));
  EXPECT_FALSE(IsOwnInstanceSocket(priv / "file"));
  EXPECT_FALSE(IsOwnInstanceSocket(priv / "missing"));
  if (::geteuid() != 0) GTEST_SKIP() << "a socket of another user needs root";
  BindSocket(priv / "theirs");
  // lchown changes the named entry itself and would not follow a link.
  ASSERT_EQ(::lchown((priv / "theirs").c_str(), kNobody, kNobody), 0);
  EXPECT_FALSE(IsOwnInstanceSocket(priv / "theirs"));
}
}  // namespace CV_TEST_NS
