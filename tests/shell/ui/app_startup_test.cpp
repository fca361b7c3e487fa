// Start-up and shut-down of the application object in a temporary program
// folder, with a fake main window.
#include <fcntl.h>
#include <sys/stat.h>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <csignal>
#include <ctime>
#include <filesystem>

#include "app_fixture.h"
#include "shell/app_fonts.h"
#include "shell/ui/exit_signals.h"
#include "store/reference/timetable.h"
#include "store/watchers/watcher.h"

namespace fs = std::filesystem;

namespace CV_TEST_NS {

using apptest::AppHooks;
using apptest::AppTest;
using testsupport::Put;
using testsupport::Slurp;

// Names a trade file after the local day of `when`, so 5 March 2024 gives "20240305.flt". Those
// twelve characters and the terminator fit the 16-byte buffer. Local time is used, so the name can
// differ from the UTC day around midnight.
std::string DateName(std::time_t when) {
  char text[16];
  std::tm local{};
  localtime_r(&when, &local);
  std::strftime(text, sizeof text, "%Y%m%d.flt", &local);
  return text;
}

// Hooks whose workspace save counts its calls and names "desk.wsp".
AppHooks CountingSaves(int& saves) {
  // The save hook holds a reference to the caller's counter, so the test reads the count from its
  // own variable. The name it returns is what the tests then expect in m_strWorkspace and in the
  // settings file.
  AppHooks hooks;
  hooks.saveWorkspaces = [&saves] {
    ++saves;
    return std::string("desk.wsp");
  };
  return hooks;
}

// Looks for the copy that a start puts aside: a name that begins with the prefix and ".bad-".
// rfind with position 0 can match only at the start of the name. An empty path means there is
// none; with several, the directory order decides which one comes back.
fs::path FindAside(const fs::path& folder, const std::string& prefix) {
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(prefix + ".bad-", 0) == 0) return e.path();
  return {};
}

TEST_F(AppTest, StartsFromTheProgramFolderAndShutsDown) {
  // The explicit length of 7 covers the four high bytes and the three letters, and the same string
  // is compared with the kept copy further down.
  const std::string badTemplate(
      "\x97\xAB\xCD\xEF"
      "old",
      7);
  Put(Home() / "default.tpl", badTemplate);
  Put(Home() / "page.ar", "leftover");
  const std::time_t now = std::time(nullptr);
  // The two dated files lie on either side of the age limit: 40 days old must go, 2 days old must
  // stay. The exact limit is not pinned here.
  const std::string oldTrades = DateName(now - 40 * 86400);
  const std::string newTrades = DateName(now - 2 * 86400);
  Put(Home() / oldTrades, "old");
  Put(Home() / newTrades, "new");
  // Has the extension of a trade file but no date in its name, so its age cannot be told from the
  // name.
  Put(Home() / "notes.flt", "not a date");
  // The settings have to be on disk before InitInstance, because the start takes the workspace
  // name from them.
  SetGeneral("Workspace", "FUTURES.WSP");
  SaveSettings();
  // The yes answer is what leads to the single connect counted on the host below.
  Prompts().answerYes = true;

  std::vector<std::string> loaded;
  AppHooks hooks;
  // Records each name the start asks for. It must return true, since a false answer here makes the
  // whole start fail, as StartFailsWithoutMainWindowOrWorkspace shows.
  hooks.loadWorkspace = [&loaded](const std::string& name) {
    loaded.push_back(name);
    return true;
  };
  CCorvantiApp& app = MakeApp(hooks);
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.GetStartResult(), CCorvantiApp::EStart::kStarted);
  EXPECT_TRUE(app.IsStarted());
  EXPECT_EQ(app.GetProgramFolder(), Home());
  EXPECT_EQ(CCorvantiApp::Instance(), &app);

  // The old default workspace name is replaced, and that is what loads.
  EXPECT_EQ(loaded, (std::vector<std::string>{"corvanti.wsp"}));
  EXPECT_EQ(AppSettings().m_strWorkspace, "corvanti.wsp");
  // The wrong template is kept under another name and reported.
  EXPECT_FALSE(fs::exists(Home() / "default.tpl"));
  // The kept copy has a name the test cannot know in full, so it is searched for by prefix, and
  // its bytes must be those written above.
  const fs::path aside = FindAside(Home(), "default.tpl");
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(Slurp(aside), badTemplate);
  // An ASSERT, because front() on an empty list in the next line would be undefined.
  ASSERT_FALSE(app.GetStartNotes().empty());
  EXPECT_NE(app.GetStartNotes().front().find("default.tpl"), std::string::npos);
  EXPECT_FALSE(fs::exists(Home() / "page.ar"));
  // What the data side needs before a connection.
  EXPECT_NE(GetWatcherList(), nullptr);
  EXPECT_NE(GetTimetable(), nullptr);
  EXPECT_NE(app.GetFieldTable(), nullptr);

  apptest::FakeHost& host = Host();
  EXPECT_TRUE(host.window.isVisible());
  // The fresh settings hold no window place, so the first showing is maximised.
  EXPECT_TRUE(host.window.windowState() & Qt::WindowMaximized);
  ASSERT_EQ(Prompts().questions.size(), 1u);
  EXPECT_EQ(Prompts().questions[0].toStdString(), "The network is not connected. Do you want to connect?");
  EXPECT_EQ(host.connects, 1);
  // Comparing the whole vector also catches a second request or a different order, not only a
  // missing one.
  EXPECT_EQ(host.news, (std::vector<std::pair<int, int>>{{69, 11223}}));
  testsupport::GrabToPng(host.window, "app_main_window_fake");

  // The old trade file is looked for only after this call, so the test leaves open whether start
  // or exit deletes it.
  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_FALSE(fs::exists(Home() / oldTrades));
  EXPECT_TRUE(fs::exists(Home() / newTrades));
  EXPECT_TRUE(fs::exists(Home() / "notes.flt")) << "a name that is not a date is never deleted";
  EXPECT_NE(SettingsFile().find("[FullpageSetting]"), std::string::npos);
  EXPECT_TRUE(fs::exists(aside));

  // Destroys the application objects, so `app` and `host` must not be used after this line. Only
  // then does Instance() have to be null again.
  apps.clear();
  EXPECT_EQ(CCorvantiApp::Instance(), nullptr);
}

// Temporary files of saves that were killed before their rename go at the
// next start; a young one and the user's own files stay.
TEST_F(AppTest, StartRemovesOldLeftoversOfInterruptedSaves) {
  const std::time_t now = std::time(nullptr);
  // Writes a file and sets both its access and modification time back by `seconds`. The ASSERT
  // inside the lambda leaves only the lambda, not the test.
  auto putAged = [&](const std::string& name, int seconds) {
    Put(Home() / name, name);
    const struct timespec times[2] = {{now - seconds, 0}, {now - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (Home() / name).c_str(), times, 0), 0);
  };
  // The first two are past the age limit and go, at 600 and 90 seconds; the third is 5 seconds old
  // and may belong to a save still running. The last two are old enough but differ in the name
  // alone: one lacks the leading dot, the other has more text after the six random characters.
  // Both therefore count as the user's own.
  putAged(".settings.reg.tmpQ7x2Lp", 600);
  putAged(".corvanti.wsp.tmp0aZ9bY", 90);
  putAged(".corvanti.wsp.tmpYoung1", 5);
  putAged("corvanti.wsp.tmp0aZ9bY", 600);
  putAged(".corvanti.wsp.tmp0aZ9bY.txt", 600);

  CCorvantiApp& app = MakeApp();
  ASSERT_TRUE(app.InitInstance());
  EXPECT_FALSE(fs::exists(Home() / ".settings.reg.tmpQ7x2Lp"));
  EXPECT_FALSE(fs::exists(Home() / ".corvanti.wsp.tmp0aZ9bY"));
  EXPECT_TRUE(fs::exists(Home() / ".corvanti.wsp.tmpYoung1"));
  EXPECT_TRUE(fs::exists(Home() / "corvanti.wsp.tmp0aZ9bY"));
  EXPECT_TRUE(fs::exists(Home() / ".corvanti.wsp.tmp0aZ9bY.txt"));
}

// Runs one full start for each answer. The question must come up exactly once either way, and only
// the yes answer may reach the host as a connect.
TEST_F(AppTest, StartUpAsksBeforeConnecting) {
  for (const bool yes : {true, false}) {
    SetUp();  // a fresh program folder and settings for each answer
    // Set after SetUp and before InitInstance, because the question is asked during the start
    // itself.
    Prompts().answerYes = yes;
    CCorvantiApp& app = MakeApp();
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(Prompts().questions.size(), 1u);
    EXPECT_EQ(Host().connects, yes ? 1 : 0);
  }
}

// Covers two ways to fail: no main window at all, and a window whose workspace does not load. Both
// must end in kFailed.
TEST_F(AppTest, StartFailsWithoutMainWindowOrWorkspace) {
  {
    // The factory hands back a null host. The block destroys this object before the second one
    // starts in the same program folder.
    CCorvantiApp app(HostFor([] { return std::unique_ptr<CMainFrameHost>(); }, QuietHooks()));
    app.SetRuntimeFolder(QString::fromStdString(Home().string()));
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.GetStartResult(), CCorvantiApp::EStart::kFailed);
    EXPECT_FALSE(app.IsStarted());
    // ExitInstance has to cope with a start that never finished.
    app.ExitInstance();
  }
  AppHooks hooks;
  // Here the window is made, but the start stops at the workspace, so the window is never shown
  // and nothing connects.
  hooks.loadWorkspace = [](const std::string&) { return false; };
  // A start that succeeds removes such files, as page.ar in the first test shows. That this one
  // survives proves the clean-up comes after the workspace step.
  Put(Home() / "kept.ar", "x");
  CCorvantiApp& app = MakeApp(hooks);
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.GetStartResult(), CCorvantiApp::EStart::kFailed);
  EXPECT_FALSE(Host().window.isVisible());
  EXPECT_EQ(Host().connects, 0);
  EXPECT_TRUE(fs::exists(Home() / "kept.ar")) << "nothing past the failed step runs";
}

TEST_F(AppTest, ClosingTheMainWindowSavesWorkspacesAndSettings) {
  int saves = 0;
  CCorvantiApp& app = MakeApp(CountingSaves(saves));
  ASSERT_TRUE(app.InitInstance());
  // The save runs inside close(), so the count, the setting and the file can be checked at once,
  // without ExitInstance or an event loop. The name from the hook must be in the settings before
  // they are written, or the file would still hold the old one.
  Host().window.close();
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(AppSettings().m_strWorkspace, "desk.wsp");
  EXPECT_NE(SettingsFile().find("S Workspace=desk.wsp"), std::string::npos) << SettingsFile();
}

TEST_F(AppTest, TerminationSignalsEndAsFileExitDoes) {
  int saves = 0;
  CCorvantiApp& app = MakeApp(CountingSaves(saves));
  ASSERT_TRUE(app.InitInstance());
  ASSERT_TRUE(Host().window.isVisible());
  // The keyword `struct` is needed because the function sigaction hides the type of the same name.
  // The handlers are noted before CExitSignals replaces them, to be compared at the end.
  struct sigaction before[CExitSignals::kSignals.size()] = {};
  for (size_t i = 0; i < CExitSignals::kSignals.size(); ++i)
    ::sigaction(CExitSignals::kSignals[i], nullptr, &before[i]);

  std::vector<int> received;
  {
    // The callback records the signal and passes it on to the application, so the test sees both
    // the order of arrival and the effect.
    CExitSignals exitSignals([&](int signal) {
      received.push_back(signal);
      app.EndBySignal(signal);
    });
    ASSERT_TRUE(exitSignals.IsInstalled());
    // Must leave the first set in place: it reports that it is not installed, and the signals
    // raised below still reach the first callback.
    CExitSignals second([](int) {});
    EXPECT_FALSE(second.IsInstalled()) << "one set of handlers at a time";

    EXPECT_FALSE(app.IsEndRequested());
    // raise() returns once the handler has run, but the test waits with Until for the save, so it
    // does not depend on the callback running inside the handler.
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(Until([&] { return saves > 0; }));
    EXPECT_TRUE(app.IsEndRequested());
    EXPECT_FALSE(Host().window.isVisible());
    EXPECT_EQ(AppSettings().m_strWorkspace, "desk.wsp");
    EXPECT_NE(SettingsFile().find("S Workspace=desk.wsp"), std::string::npos) << SettingsFile();

    // A logout and Ctrl+C take the same road.
    ASSERT_EQ(::raise(SIGHUP), 0);
    ASSERT_EQ(::raise(SIGINT), 0);
    // The window is already closed by now, yet later signals must still arrive, one call for each
    // and in the order raised.
    ASSERT_TRUE(Until([&] { return received.size() == 3; }));
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGHUP, SIGINT}));
  }
  // The handlers that were there before are back.
  for (size_t i = 0; i < CExitSignals::kSignals.size(); ++i) {
    // A null new action makes sigaction only report the current handler. The block above has
    // ended, so its destructor must have put the old ones back.
    struct sigaction now {};
    ::sigaction(CExitSignals::kSignals[i], nullptr, &now);
    EXPECT_EQ(now.sa_handler, before[i].sa_handler) << CExitSignals::kSignals[i];
  }
}

// A settings save that fails, from whichever caller, is told once in the
// status bar with its reason; the values stay in effect.
TEST_F(AppTest, FailedSettingsSaveIsToldInTheStatusBarOnce) {
  CCorvantiApp& app = MakeApp();
  ASSERT_TRUE(app.InitInstance());
  // Nothing may have been shown before the failure, or the single text counted below could come
  // from somewhere else.
  ASSERT_TRUE(Host().statusTexts.empty());
  // A folder in place of the settings file: it cannot be replaced.
  fs::remove(Home() / "settings.reg");
  // A regular file cannot be renamed over a directory, so the save fails even for root, which a
  // read-only file would not ensure.
  fs::create_directory(Home() / "settings.reg");
  AppSettings().m_nInterval = 77;
  // Two different callers fail one after the other, and both report false, but only one text may
  // appear.
  EXPECT_FALSE(app.SaveAllModified());
  EXPECT_FALSE(AppSettings().SaveChart());
  ASSERT_EQ(Host().statusTexts.size(), 1u);
  EXPECT_NE(Host().statusTexts[0].find("settings.reg"), std::string::npos) << Host().statusTexts[0];
  EXPECT_EQ(AppSettings().m_nInterval, 77);
  // Takes the folder away again, so that a later save in the same program folder is not blocked by
  // it.
  fs::remove(Home() / "settings.reg");
}

TEST_F(AppTest, SaveWorkspaceOffWritesNothingAtExit) {
  SetGeneral("Save Workspace", 0u);
  SetGeneral("Workspace", "mine.wsp");
  SaveSettings();
  // Taken after SaveSettings, so it is the file just as the start finds it. The whole text is
  // compared after the close, so a stored window place would show as well as a changed workspace
  // name.
  const std::string before = SettingsFile();
  int saves = 0;
  CCorvantiApp& app = MakeApp(CountingSaves(saves));
  ASSERT_TRUE(app.InitInstance());
  Host().window.close();
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(AppSettings().m_strWorkspace, "mine.wsp");
  EXPECT_EQ(SettingsFile(), before);
}

// Needs no application object, only the font database. It is skipped where the expected families
// are missing, since the result then depends on the machine.
TEST(AppFonts, RequestedFacesResolveToInstalledFamilies) {
  const QStringList installed = QFontDatabase::families();
  if (!installed.contains(QStringLiteral("DejaVu Sans")) ||
      !installed.contains(QStringLiteral("WenQuanYi Micro Hei")) ||
      !installed.contains(QStringLiteral("Liberation Sans")))
    GTEST_SKIP() << "the fonts of the package list are not installed";
  // Must come before the first QFont lookup below, because the names are resolved through these
  // substitutions.
  InstallFontSubstitutions();
  struct Case {
    const char* requested;
    const char* family;
    bool fixedPitch;
  };
  const Case cases[] = {
      // Latin faces by families of their widths, so the pages' pixel
      // widths hold their texts.
      {"MS Sans Serif", "Liberation Sans", false},
      {"Microsoft Sans Serif", "Liberation Sans", false},
      {"Arial", "Liberation Sans", false},
      {"Courier New", "Liberation Mono", true},
      {"Times New Roman", "Liberation Serif", false},
      {"Verdana", "DejaVu Sans", false},
      {"Fixedsys", "DejaVu Sans Mono", true},
      {"SimSun", "WenQuanYi Micro Hei", false},
      {"MingLiU", "WenQuanYi Micro Hei", false},
      {"PMingLiU", "WenQuanYi Micro Hei", false},
      {"\xE5\xAE\x8B\xE4\xBD\x93", "WenQuanYi Micro Hei", false},
      {"\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94", "WenQuanYi Micro Hei", false},
  };
  for (const Case& c : cases) {
    // QFontInfo tells the family really used, while QFont::family() would only repeat the
    // requested name.
    const QFontInfo info(QFont(QString::fromUtf8(c.requested)));
    EXPECT_EQ(info.family().toStdString(), c.family) << c.requested;
    // Only the fixed-pitch faces are checked for pitch; a false in the table demands nothing.
    if (c.fixedPitch) {
      EXPECT_TRUE(info.fixedPitch()) << c.requested;
    }
  }
  // Every name of the table reaches a family that is installed.
  for (const FontSubstitution& s : FontSubstitutionTable()) {
    // The cases above are a selection with exact families. Here each entry of the table is held to
    // less: whatever it resolves to must be installed.
    const QFontInfo info(QFont(QString::fromUtf8(s.requested)));
    EXPECT_TRUE(installed.contains(info.family())) << s.requested << " -> " << info.family().toStdString();
  }
}

TEST_F(AppTest, TheFirstStartFillsTheScreenAndLaterStartsComeBackWhereTheyWere) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // The screen less its panels. The later places are measured from its corner, so they stay valid
  // where a panel takes the top or left edge.
  const QRect work = screen->availableGeometry();
  {
    CCorvantiApp& app = MakeApp();
    ASSERT_TRUE(app.InitInstance());
    QMainWindow& window = Host().window;
    EXPECT_TRUE(window.isMaximized());
    // Also the size it has where the desktop does not maximise it.
    EXPECT_EQ(window.normalGeometry(), work);
    // Leaves the maximised state first, so that the geometry set next is the window's real one.
    // With a work area at (0, 0) it becomes (40, 30) with 700 by 500.
    window.showNormal();
    window.setGeometry(work.left() + 40, work.top() + 30, 700, 500);
    // Lets the move and resize take effect before close() stores the place.
    QCoreApplication::processEvents();
    window.close();
  }
  // The first application must be gone before the next one starts in the same folder, or that
  // start would hand over to it and end.
  apps.clear();

  CCorvantiApp& again = MakeApp();
  ASSERT_TRUE(again.InitInstance());
  QMainWindow& window = Host().window;
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isMaximized());
  EXPECT_EQ(window.geometry(), QRect(work.left() + 40, work.top() + 30, 700, 500));
}

TEST_F(AppTest, AKeptGeometryThatIsNoGeometryIsLeftForTheFirstStartsPlace) {
  // These bytes are no stored window geometry. The start must reject them and behave as if nothing
  // had been kept.
  GetRegistry().SetBinary("Corvanti32\\Settings", "Main Window", "not a geometry");
  SaveSettings();
  CCorvantiApp& app = MakeApp();
  ASSERT_TRUE(app.InitInstance());
  EXPECT_TRUE(Host().window.isMaximized());
}

TEST_F(AppTest, MultipleMonitorExpandSpreadsTheWindowOverTheDesktop) {
  GetRegistry().SetDword("Custom Chart", "Multiple Monitor Expand", 1);
  SaveSettings();
  CCorvantiApp& app = MakeApp();
  ASSERT_TRUE(app.InitInstance());
  QMainWindow& window = Host().window;
  EXPECT_TRUE(window.isVisible());
  // The window covers the work area by its plain geometry, not by being maximised.
  EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
  // One offscreen screen: the desktop less its panels is its work area.
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect work = screen->availableGeometry();
  EXPECT_EQ(window.geometry().size(), work.size());
  EXPECT_EQ(window.geometry().topLeft(), work.topLeft());
}
}  // namespace CV_TEST_NS
