// The open-file popup's lists and tree of page files, the choice of a line,
// the popup's size, and the workspace list's choice of a workspace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/popup/open_file_logic.h"
#include "support/hex.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace CV_TEST_NS {

using testsupport::Hex;

using namespace popup;

// Binary mode keeps the bytes as given, including carriage returns and the zero bytes of a binary
// header. An existing file is replaced.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Gives each test its own temporary folder, so the exact lists expected below can't pick up files
// from another test.
class PopupFolder : public ::testing::Test {
 protected:
  testsupport::TempHome home{"cvpopup"};
  fs::path Folder() const { return home.Path(); }
  void Touch(const std::string& name, const std::string& bytes = "x") { WriteFile(Folder() / name, bytes); }
};

// A binary page header: word 12040, the body version, then lines ended by
// a line feed: the marker (not checked), title, market and description.
const std::string kBinaryEnglish =
    Hex("082F"
        "09000000"
        "21402324252A46756C6C706167650A"  // "!@#$%*Fullpage\n"
        "48534920496E6465780D0A"          // "HSI Index\r\n"
        "484B0A"                          // "HK\n"
        "486F6E67204B6F6E670A");          // "Hong Kong\n"

// Matching ignores the case of the extension, but the names come back as stored. The order is by
// byte value, so the upper-case "A" and "Q" come before the lower-case "b". The folder named
// dir.mon is left out.
TEST_F(PopupFolder, ListsFilesOfOneKindKeepingTheirCase) {
  Touch("b.mon");
  Touch("A.MON");
  Touch("Quotes.Mon");
  Touch("mon");        // no name before the extension
  Touch("x.monitor");  // another extension
  Touch("other.cht");
  fs::create_directory(Folder() / "dir.mon");
  EXPECT_EQ(ListPageFiles(Folder(), "mon"), (std::vector<std::string>{"A.MON", "Quotes.Mon", "b.mon"}));
  // A missing folder gives an empty list and not an exception.
  EXPECT_TRUE(ListPageFiles(Folder() / "missing", "mon").empty());
}

// The two kinds are sorted separately and then joined. One sort over all the names would put
// print.prn before two.cht.
TEST_F(PopupFolder, ChartPagesAreFollowedByPrintFiles) {
  Touch("one.cht");
  Touch("two.cht");
  Touch("print.prn");
  EXPECT_EQ(ListPageFiles(Folder(), "cht"), (std::vector<std::string>{"one.cht", "two.cht", "print.prn"}));
  // Only the chart kind lists the print files.
  EXPECT_TRUE(ListPageFiles(Folder(), "frx").empty());
}

// The first two bytes tell the forms apart: 08 2F read low byte first is 0x2F08, which is 12040.
// Language 1 takes the first three texts after the marker, with the carriage return removed from
// the title.
TEST(PopupPageHeader, ReadsBothForms) {
  const PageHeader binary = ParsePageHeader(kBinaryEnglish, 1);
  EXPECT_EQ(binary.title, "HSI Index");
  EXPECT_EQ(binary.groupKey, "HK");
  EXPECT_EQ(binary.groupCaption, "Hong Kong");

  // Other languages read the three texts that follow.
  const std::string localised = kBinaryEnglish + Hex("54410A"      // "TA\n"
                                                     "434E0A"      // "CN\n"
                                                     "58595A0A");  // "XYZ\n"
  const PageHeader other = ParsePageHeader(localised, 3);
  EXPECT_EQ(other.title, "TA");
  EXPECT_EQ(other.groupKey, "CN");
  EXPECT_EQ(other.groupCaption, "XYZ");

  // In the text form the leading number of a line selects its use. Language 1 reads 99 for the
  // title and 88 for the group, and language 2 reads the same numbers plus 1000. The 1099 line
  // stands before the 99 line to show that the whole number is matched, not the order of lines.
  const std::string text =
      "10 20 ignored\r\n"
      "1099 5 Other title\r\n"
      "99 7   Sector  Page \r\n"
      "88 SI Singapore Market\r\n"
      "1088 XX other\r\n";
  const PageHeader english = ParsePageHeader(text, 1);
  // The second number on the title line is dropped and the outer blanks are trimmed, while the two
  // blanks inside the title stay.
  EXPECT_EQ(english.title, "Sector  Page");
  EXPECT_EQ(english.groupKey, "SI");
  EXPECT_EQ(english.groupCaption, "Singapore Market");
  const PageHeader chinese = ParsePageHeader(text, 2);
  EXPECT_EQ(chinese.title, "Other title");
  EXPECT_EQ(chinese.groupKey, "XX");
  EXPECT_EQ(chinese.groupCaption, "other");
}

// A damaged header is reported through Complete() being false, which lets a caller skip the file
// without handling an error. The cases are an unended last line, a header of two bytes, absent
// language texts, a title without a group, and no bytes.
TEST(PopupPageHeader, DamagedHeadersGiveEmptyTexts) {
  // The description's line never ends.
  const std::string cut = kBinaryEnglish.substr(0, kBinaryEnglish.size() - 1);
  EXPECT_FALSE(ParsePageHeader(cut, 1).Complete());
  EXPECT_FALSE(ParsePageHeader(Hex("082F"), 1).Complete());
  // Language texts missing from an English-only file.
  EXPECT_FALSE(ParsePageHeader(kBinaryEnglish, 2).Complete());
  // A text page without its group line.
  EXPECT_FALSE(ParsePageHeader("99 1 Title only\r\n", 1).Complete());
  EXPECT_FALSE(ParsePageHeader("", 1).Complete());
  // A title line past the longest line read keeps only its first 255 bytes.
  const PageHeader longLine = ParsePageHeader("99 1 " + std::string(400, 'a') + "\n88 HK Hong Kong\n", 1);
  // The prefix "99 1 " uses 5 of the 255 bytes, which leaves 250 for the title.
  EXPECT_EQ(longLine.title, std::string(250, 'a'));
}

// Builds the tree from one binary page, two text pages of the same group and two files that can't
// be placed, then repeats it with a filter, other market types and a text converter.
TEST_F(PopupFolder, FullPageTreeGroupsFiltersAndExpands) {
  Touch("Hsi.fpg", kBinaryEnglish);
  Touch("sti.fpg", "99 1 Straits\r\n88 si Singapore\r\n");
  Touch("sti2.fpg", "99 1 Straits Two\r\n88 SI Singapore again\r\n");
  Touch("nogroup.fpg", "99 1 Lost\r\n");
  Touch("empty.fpg", "");

  const PageTree all = BuildPageTree(Folder(), "", 1, 0);
  // The count covers every file with the extension, including the two that get no place in the
  // tree because they lack a group or any content.
  EXPECT_EQ(all.filesFound, 5);
  ASSERT_EQ(all.groups.size(), 2u);
  EXPECT_EQ(all.groups[0].key, "HK");
  ASSERT_EQ(all.groups[0].pages.size(), 1u);
  EXPECT_EQ(all.groups[0].pages[0].text, "HSI Index (Hsi.fpg)");
  EXPECT_EQ(all.groups[0].pages[0].fileName, "Hsi.fpg");
  // The second file's caption names a group first met in any case.
  EXPECT_EQ(all.groups[1].caption, "Singapore");
  // Keys "si" and "SI" fall into one group. Its caption stays that of the first file met, so
  // "Singapore again" isn't used.
  ASSERT_EQ(all.groups[1].pages.size(), 2u);
  EXPECT_EQ(all.groups[1].pages[1].fileName, "sti2.fpg");
  // expandGroup is an index into groups, and -1 means that no group is to be opened.
  EXPECT_EQ(all.expandGroup, 0);  // market type 0 expands "HK"

  const PageTree si = BuildPageTree(Folder(), "SI", 1, 0);
  ASSERT_EQ(si.groups.size(), 1u);
  EXPECT_EQ(si.groups[0].pages.size(), 2u);
  // Market type 0 stands for "HK", which the filter has removed, yet the one group left is still
  // expanded.
  EXPECT_EQ(si.expandGroup, 0);

  EXPECT_EQ(BuildPageTree(Folder(), "", 1, 1).expandGroup, 1);   // "SI" from the market type
  EXPECT_EQ(BuildPageTree(Folder(), "", 1, 3).expandGroup, -1);  // no "SZ" group

  // The converter is applied to captions and titles only. The file name in the item's text stays
  // unconverted, as the last check shows.
  const PageTree converted =
      BuildPageTree(Folder(), "HK", 1, 0, [](std::string_view t) { return "<" + std::string(t) + ">"; });
  EXPECT_EQ(converted.groups[0].caption, "<Hong Kong>");
  EXPECT_EQ(converted.groups[0].pages[0].text, "<HSI Index> (Hsi.fpg)");
}

TEST(PopupChoice, LinesAndTreeItems) {
  const PopupChoice newLine = ChooseListLine(0, true, "", kChartClass);
  EXPECT_EQ(newLine.action, EPopupChoice::kNewPage);
  EXPECT_EQ(newLine.className, kChartClass);
  const PopupChoice file = ChooseListLine(2, true, "Mixed.Cht", kChartClass);
  EXPECT_EQ(file.action, EPopupChoice::kOpenFile);
  EXPECT_EQ(file.fileName, "Mixed.Cht");  // opened as listed
  // An index of -1, with no line chosen, still hands back the class name it was given.
  EXPECT_EQ(ChooseListLine(-1, true, "", "CCorvantiViewMonitor").className, "CCorvantiViewMonitor");

  // The file name is the item's own, not parsed from its text.
  const PopupChoice page = ChooseTreeItem("Odd (title) (Page.FPG)", "Page.FPG", true);
  EXPECT_EQ(page.action, EPopupChoice::kOpenFile);
  EXPECT_EQ(page.fileName, "Page.FPG");
  // An item without a file name, such as a group caption, opens nothing. An item with empty text
  // does nothing either, even when it has a file name.
  EXPECT_EQ(ChooseTreeItem("Hong Kong", "", true).action, EPopupChoice::kNothing);
  EXPECT_EQ(ChooseTreeItem("", "x.fpg", true).action, EPopupChoice::kNothing);
  // The trade item is recognised by its text in any case, but only while the last argument is
  // true. With false the same text does nothing.
  EXPECT_EQ(ChooseTreeItem("london metal market maker trade", "", true).action, EPopupChoice::kShowTrade);
  EXPECT_EQ(ChooseTreeItem("London Metal Market Maker Trade", "", false).action, EPopupChoice::kNothing);
}

// Sizes below 180 are raised to 180 in both directions, and a list is at most 400 high, so 100 x
// 900 becomes 180 x 400. The tree follows another height rule: 900 gives 180 there, while its
// width of 250 is kept.
TEST(PopupSizeTest, KeepsWithinBounds) {
  struct Case {
    int w, h;
    bool tree;
    int ew, eh;
  };
  for (const Case& c : std::vector<Case>{{50, 50, false, 180, 180},
                                         {300, 250, false, 300, 250},
                                         {100, 900, false, 180, 400},
                                         {250, 900, true, 250, 180}}) {
    const PopupSize size = ComputePopupSize(c.w, c.h, c.tree);
    EXPECT_EQ(size.width, c.ew) << c.w;
    EXPECT_EQ(size.height, c.eh) << c.h;
  }
}

// Plays the workspace host with scripted answers. Questions go to asked and actions to log, so a
// test can check what was asked apart from what was done and in which order. By default there is
// an active frame with an empty path, which is an unnamed workspace, and OK is the answer to
// warnings.
struct FakeHost : IWorkspaceHost {
  bool hasActive = true;
  std::string active;
  std::vector<std::string> others;
  bool okCancel = true;
  std::vector<bool> yesNo;  // answers in turn
  std::vector<std::string> asked;
  std::vector<std::string> log;

  bool HasActiveFrame() const override { return hasActive; }
  std::string ActiveWorkspacePath() const override { return active; }
  std::vector<std::string> OtherWorkspacePaths() const override { return others; }
  // Logs the path behind the index, so a wrong index shows as the wrong workspace name. The index
  // has to refer to the order of OtherWorkspacePaths().
  void ActivateOther(size_t index) override { log.push_back("activate " + others[index]); }
  bool AskOkCancel(const std::string& text) override {
    asked.push_back(text);
    return okCancel;
  }
  bool AskYesNo(const std::string& text) override {
    asked.push_back(text);
    // Answers are used up from the front, and once none are left the reply is No. A test that
    // doesn't expect a question should therefore check asked as well.
    const bool answer = yesNo.empty() ? false : yesNo.front();
    if (!yesNo.empty()) yesNo.erase(yesNo.begin());
    return answer;
  }
  void ClearActiveSaveOnClose() override { log.push_back("no save"); }
  void CloseActiveFrame() override { log.push_back("close"); }
  bool LoadWorkspace(const std::string& name) override {
    log.push_back("load " + name);
    return true;
  }
};

// "notwsp" ends in the right letters but has no dot before them, so it isn't a workspace file.
TEST_F(PopupFolder, WorkspaceListSkipsFoldersAndOtherFiles) {
  Touch("b.wsp");
  Touch("A.wsp");
  Touch("notwsp");
  fs::create_directory(Folder() / "dir.wsp");
  EXPECT_EQ(ListWorkspaceFiles(Folder()), (std::vector<std::string>{"A.wsp", "b.wsp"}));
}

// Follows the choice through its early exits: no active frame loads at once, the active workspace
// needs nothing, and one held by another frame is only activated. These are settled before any
// close question is put.
TEST(PopupWorkspaceChoice, OpenWorkspacesAreNeverLoadedTwice) {
  const fs::path folder = "/prog";
  FakeHost none;
  none.hasActive = false;
  EXPECT_EQ(ChooseWorkspace(none, "a.wsp", folder), EWorkspaceOutcome::kLoaded);
  EXPECT_EQ(none.log, (std::vector<std::string>{"load a.wsp"}));

  FakeHost same;
  // The active path may be a bare name or a full path. Both are recognised, the second by joining
  // the folder and the chosen name to "/prog/a.wsp".
  same.active = "a.wsp";
  EXPECT_EQ(ChooseWorkspace(same, "a.wsp", folder), EWorkspaceOutcome::kAlreadyActive);
  same.active = "/prog/a.wsp";
  EXPECT_EQ(ChooseWorkspace(same, "a.wsp", folder), EWorkspaceOutcome::kAlreadyActive);
  EXPECT_TRUE(same.log.empty());

  // Another frame holds it, by full path or by name: activated only.
  FakeHost other;
  other.active = "/prog/a.wsp";
  other.others = {"/prog/c.wsp", "b.wsp"};
  // Index 1 matches by its bare name, and index 0 matches once "c.wsp" is joined to the folder.
  EXPECT_EQ(ChooseWorkspace(other, "b.wsp", folder), EWorkspaceOutcome::kActivated);
  EXPECT_EQ(ChooseWorkspace(other, "c.wsp", folder), EWorkspaceOutcome::kActivated);
  EXPECT_EQ(other.log, (std::vector<std::string>{"activate b.wsp", "activate /prog/c.wsp"}));
  EXPECT_TRUE(other.asked.empty());

  // Names differing in case are other files here.
  FakeHost cased;
  cased.active = "/prog/A.wsp";
  // The No answers the close question, so the lower-case file is loaded next to the upper-case
  // one.
  cased.yesNo = {false};
  EXPECT_EQ(ChooseWorkspace(cased, "a.wsp", folder), EWorkspaceOutcome::kLoaded);
  EXPECT_EQ(cased.log, (std::vector<std::string>{"load a.wsp"}));

  FakeHost nothing;
  EXPECT_EQ(ChooseWorkspace(nothing, "", folder), EWorkspaceOutcome::kNothing);
  EXPECT_TRUE(nothing.log.empty());
}

// A Yes closes the current frame before the new workspace is loaded, and a No leaves it open. The
// save question is added only for a workspace without a name.
TEST(PopupWorkspaceChoice, ClosingTheCurrentWorkspace) {
  const fs::path folder = "/prog";
  FakeHost keep;  // No: open next to the current one
  keep.active = "/prog/a.wsp";
  keep.yesNo = {false};
  ChooseWorkspace(keep, "b.wsp", folder);
  EXPECT_EQ(keep.asked, (std::vector<std::string>{kCloseQuestion}));
  EXPECT_EQ(keep.log, (std::vector<std::string>{"load b.wsp"}));

  FakeHost close;  // Yes with a named workspace: no save question
  close.active = "/prog/a.wsp";
  close.yesNo = {true};
  ChooseWorkspace(close, "b.wsp", folder);
  EXPECT_EQ(close.log, (std::vector<std::string>{"close", "load b.wsp"}));
  EXPECT_EQ(close.asked.size(), 1u);

  FakeHost unnamed;  // Yes, then No to saving the unnamed workspace
  // An empty active path marks the workspace as unnamed. After the No to saving, the save-on-close
  // setting is cleared before the frame closes, since clearing it afterwards would be too late to
  // affect that close.
  unnamed.yesNo = {true, false};
  ChooseWorkspace(unnamed, "b.wsp", folder);
  EXPECT_EQ(unnamed.asked, (std::vector<std::string>{kCloseQuestion, kSaveQuestion}));
  EXPECT_EQ(unnamed.log, (std::vector<std::string>{"no save", "close", "load b.wsp"}));
}

// The part before "_backup_" names the original, so abc_backup_20230301.wsp belongs to abc.wsp,
// the active workspace here. OK to the warning closes that frame without a separate close
// question, and then the backup is loaded.
TEST(PopupWorkspaceChoice, BackupOfTheActiveWorkspace) {
  const fs::path folder = "/prog";
  const std::string backup = "abc_backup_20230301.wsp";
  FakeHost host;
  host.active = "/prog/abc.wsp";
  EXPECT_EQ(ChooseWorkspace(host, backup, folder), EWorkspaceOutcome::kLoaded);
  ASSERT_EQ(host.asked.size(), 1u);
  // The warning shows bare file names, although the active workspace is known by its full path.
  EXPECT_EQ(host.asked[0],
            "You try to open a backup file abc_backup_20230301.wsp.\n"
            "WARNING: this operation will lead to file abc.wsp replaced by file abc_backup_20230301.wsp.");
  EXPECT_EQ(host.log, (std::vector<std::string>{"close", "load " + backup}));

  FakeHost cancel;
  cancel.active = "/prog/abc.wsp";
  // Cancel stops before anything is done: the active frame stays open and nothing is loaded.
  cancel.okCancel = false;
  EXPECT_EQ(ChooseWorkspace(cancel, backup, folder), EWorkspaceOutcome::kCancelled);
  EXPECT_TRUE(cancel.log.empty());

  // The backup of another workspace goes on to the close question.
  FakeHost elsewhere;
  elsewhere.active = "/prog/xyz.wsp";
  elsewhere.yesNo = {false};
  ChooseWorkspace(elsewhere, backup, folder);
  // The backup warning is still asked, and its default OK leads on to the ordinary close question.
  // The No there keeps xyz.wsp open beside the backup.
  EXPECT_EQ(elsewhere.asked.size(), 2u);
  EXPECT_EQ(elsewhere.log, (std::vector<std::string>{"load " + backup}));
}
}  // namespace CV_TEST_NS
