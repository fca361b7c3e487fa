// The base view's page file commands: Save View, Save, Save As View, Add to
// Favourites and deleting old files, the file questions answered by the
// prompt recorder.
#include <QtCore/QCoreApplication>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "shell/ui/view_test_support.h"
#include "support/hex.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

using testsupport::Hex;
using viewtest::PageView;
using viewtest::SplitTab;

// The block of a new view (no layout text, default mode, unset ratios,
// unlocked), then the test view's own word.
const std::string kNewViewArchive =
    Hex("03 00 D7 08 6E 87 65 05 9E 47 AD 7E 4C 85 A7 A3 06 54 00 01 00"
        "13 8D D7 88 3F 2B C7 40 94 E6 C4 6F B3 8E E7 66 00 00 00 00 00 00 F0 BF 00 00 00 00 00 00 F0 BF"
        "CF A7 02 21 6C 50 F9 46 AF 8D 2F 58 D9 29 72 09 00 00 00 00"
        "EF BE");

class ViewPageCommands : public viewtest::HooksTest {
 protected:
  void SetUp() override {
    HooksTest::SetUp();
    folder = GetProgramFolder();
    Host().forgetDialogFolders = [this] { ++forgets; };
  }

  // The file questions asked so far; each one is answered with the path
  // given to SetAnswer (empty: cancelled).
  struct Dialog {
    QString start, filter, selected, suffix;
  };
  std::vector<Dialog> Dialogs() const {
    std::vector<Dialog> out;
    for (const CFileQuestion& q : Prompts().fileQuestions)
      out.push_back({q.folder, q.filters.join(QStringLiteral(";;")), q.selectedFilter, q.defaultSuffix});
    return out;
  }
  void SetAnswer(const QString& path) { Prompts().fileAnswer = path.isEmpty() ? QStringList() : QStringList{path}; }
  static testsupport::RecordingPrompts& Prompts() { return testsupport::RecordingPrompts::Current(); }

  std::string Read(const std::filesystem::path& path) { return ReadFileBounded(path, 1 << 20).value_or("<none>"); }

  testsupport::TempHome home;
  std::filesystem::path folder;
  int forgets = 0;
};

TEST_F(ViewPageCommands, MonitorSaveAsksOnceWritesKindWordAndNamesTheTab) {
  SplitTab tab(1, 2, "Mine");
  tab.SetViewHost(Host());
  auto* view = static_cast<PageView*>(tab.views[0]);
  view->SetPageKind(1664);
  SetAnswer(QString::fromStdString((folder / "mypage.mon").string()));
  view->OnCommandSaveView();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].suffix, "mon");
  EXPECT_TRUE(Dialogs()[0].selected.startsWith("Monitor Files")) << Dialogs()[0].selected.toStdString();
  EXPECT_EQ(Dialogs()[0].start.toStdString(), folder.string());
  EXPECT_EQ(forgets, 1);
  EXPECT_EQ(Read(folder / "mypage.mon"), Hex("80 06") + kNewViewArchive);
  EXPECT_EQ(tab.Title(), "mypage.mon");
  EXPECT_EQ(view->pageTitle, "mypage.mon");
  EXPECT_FALSE(view->NeedsFileName());

  // Save writes to the same file without asking again.
  view->SetSymbolLocked(true);
  view->OnFileSave();
  EXPECT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Read(folder / "mypage.mon").substr(kNewViewArchive.size() - 4), Hex("01 00 00 00 EF BE"));
}

TEST_F(ViewPageCommands, PerClassBehaviour) {
  struct Case {
    const char* className;
    bool saveAs;  // Save As instead of Save View
    int16_t kind;
    bool written;
    std::string prefix;  // bytes in front of the archive
    bool tabRenamed;
  } cases[] = {
      {"CCorvantiViewChart", false, 1656, true, Hex("78 06"), false},  // charts keep their tab's name
      {"CCorvantiViewPortfolio", false, 1664, true, "", true},         // no kind word
      {"CCorvantiViewPortfolio", true, 1664, true, "", false},
      {"CCorvantiViewText", false, 1673, true, Hex("89 06"), true},
      {"CCorvantiViewText", true, 1673, false, "", false},  // text views have no Save As
      {"CCorvantiView", false, 0, false, "", false},        // not a page
      {"CCorvantiViewMessage", true, 0, false, "", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.className) + (c.saveAs ? " save as" : " save"));
    SplitTab tab(1, 2, "User's name", c.className);
    tab.SetViewHost(Host());
    tab.views[0]->SetPageKind(c.kind);
    const auto path = folder / ("page" + std::to_string(n++));
    SetAnswer(QString::fromStdString(path.string()));
    Prompts().fileQuestions.clear();
    if (c.saveAs)
      tab.views[0]->OnSaveAsView();
    else
      tab.views[0]->OnCommandSaveView();
    EXPECT_EQ(Dialogs().size(), c.written ? 1u : 0u);
    EXPECT_EQ(std::filesystem::exists(path), c.written);
    if (c.written) {
      EXPECT_EQ(Read(path), c.prefix + kNewViewArchive);
    }
    EXPECT_EQ(tab.Title(), c.tabRenamed ? path.filename().string() : "User's name");
  }
}

TEST_F(ViewPageCommands, SaveAsRenamesTheActiveTabWhenItsWindowIsAView) {
  QTabWidget tabs;
  auto* view = new PageView("CCorvantiViewMonitor");
  view->SetViewHost(Host());
  tabs.addTab(view, "Old");
  Host().activeTabWindow = [view](const CCorvantiView&) -> QWidget* { return view; };
  SetAnswer(QString::fromStdString((folder / "other.mon").string()));
  view->OnSaveAsView();
  EXPECT_EQ(tabs.tabText(0).toStdString(), "other.mon");
  // Save As asks every time.
  view->OnSaveAsView();
  EXPECT_EQ(Dialogs().size(), 2u);
}

TEST_F(ViewPageCommands, FullPageSavesOnlyInEditingModeUnderItsOwnName) {
  SplitTab tab(1, 1, "Page", "CCorvantiViewFullpage");
  tab.SetViewHost(Host());
  auto* page = static_cast<PageView*>(tab.views[0]);
  page->SetPageKind(12040);
  page->pageFileName = "hkexs.fpg";
  page->OnCommandSaveView();
  EXPECT_FALSE(std::filesystem::exists(folder / "hkexs.fpg"));
  page->editMode = true;
  page->OnCommandSaveView();
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(Read(folder / "hkexs.fpg"), Hex("08 2F") + kNewViewArchive);
  // A name with a folder in it is not trusted: the user is asked.
  page->pageFileName = "../escape.fpg";
  SetAnswer(QString());
  page->OnCommandSaveView();
  EXPECT_EQ(Dialogs().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.fpg"));
  // A full path in the page data never takes the save out of the program
  // folder: only its file name counts.
  std::filesystem::create_directory(folder / "elsewhere");
  const std::filesystem::path target = folder / "elsewhere" / "planted.fpg";
  testsupport::Put(target, "someone else's file");
  page->pageFileName = target.string();
  page->OnCommandSaveView();
  EXPECT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Read(target), "someone else's file");
  EXPECT_EQ(Read(folder / "planted.fpg"), Hex("08 2F") + kNewViewArchive);
  EXPECT_EQ(page->GetFilePath(), (folder / "planted.fpg").string());
}

TEST_F(ViewPageCommands, CancelWritesNothingAndFailureIsToldAndKeepsTheOldFile) {
  SplitTab tab(1, 2, "T");
  tab.SetViewHost(Host());
  CCorvantiView* view = tab.views[0];
  SetAnswer(QString());
  view->OnCommandSaveView();
  EXPECT_TRUE(view->NeedsFileName());
  EXPECT_TRUE(view->GetFilePath().empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder));

  // A file that cannot be written: told, not thrown.
  view->SetFilePath((folder / "missing" / "x.mon").string());
  view->OnFileSave();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Messages()[0].text.contains("x.mon"));

  // An existing file stays whole when the new one cannot replace it.
  std::ofstream(folder / "old.mon") << "old";
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  view->SetFilePath((folder / "old.mon").string());
  view->OnFileSave();
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  if (::geteuid() != 0) {  // root writes anyway
    EXPECT_EQ(Read(folder / "old.mon"), "old");
    EXPECT_EQ(Messages().size(), 2u);
  }
}

TEST_F(ViewPageCommands, FavouritesGetOnlyWrittenFiles) {
  std::vector<std::string> favourites;
  Host().addFavourite = [&](const std::string& path) { favourites.push_back(path); };
  SplitTab tab(1, 2, "T");
  tab.SetViewHost(Host());
  SetAnswer(QString());
  tab.views[0]->OnAddToFavourites();
  EXPECT_TRUE(favourites.empty());
  SetAnswer(QString::fromStdString((folder / "fav.mon").string()));
  tab.views[0]->OnAddToFavourites();
  EXPECT_EQ(favourites, std::vector<std::string>{(folder / "fav.mon").string()});
  EXPECT_TRUE(std::filesystem::exists(folder / "fav.mon"));
}

TEST_F(ViewPageCommands, DeleteOldFilesReportsEachFailureAndGoesOn) {
  std::ofstream(folder / "a.cht") << "a";
  std::ofstream(folder / "b.wsp") << "b";
  Prompts().fileAnswer = {QString::fromStdString((folder / "a.cht").string()),
                          QString::fromStdString((folder / "gone.mon").string()),
                          QString::fromStdString((folder / "b.wsp").string())};
  PageView view;
  view.OnDeleteOldDocument();
  ASSERT_EQ(Prompts().fileQuestions.size(), 1u);
  EXPECT_EQ(Prompts().fileQuestions[0].kind, CFileQuestion::kOpenMany);
  const QString title = Prompts().fileQuestions[0].caption;
  const QStringList filters = Prompts().fileQuestions[0].filters;
  EXPECT_EQ(title, "Delete File");
  EXPECT_TRUE(filters.join(QStringLiteral(";;")).contains("Workspace Files(*.wsp)"));
  // One entry a file kind, none left run together with the next.
  EXPECT_GE(filters.size(), 2);
  for (const QString& f : filters) EXPECT_FALSE(f.contains('|') || f.contains(";;")) << f.toStdString();
  EXPECT_FALSE(std::filesystem::exists(folder / "a.cht"));
  EXPECT_FALSE(std::filesystem::exists(folder / "b.wsp"));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text.toStdString(), (folder / "gone.mon").string() + " cannot be removed");
}

TEST_F(ViewPageCommands, ArchiveBlockRoundTripsThroughTheView) {
  PageView out;
  out.SetLayoutText("grid:2x2");
  out.SetSizeRatios(0.5, 0.25);
  out.SetSymbolLocked(true);
  out.SetViewMode(0);
  CArchive ar;
  out.Serialize(ar);
  CArchive in(ar.TakeBuffer());
  PageView back;
  back.Serialize(in);
  EXPECT_EQ(back.GetLayoutText(), "grid:2x2");
  double w = 0, h = 0;
  back.GetSizeRatios(w, h);
  EXPECT_EQ(w, 0.5);
  EXPECT_EQ(h, 0.25);
  EXPECT_TRUE(back.IsSymbolLocked());
  EXPECT_EQ(back.GetViewMode(), 0);
  EXPECT_EQ(back.ownWord, 0xBEEF);
  EXPECT_FALSE(back.IsLegacyLayout());
}

}  // namespace CV_TEST_NS
