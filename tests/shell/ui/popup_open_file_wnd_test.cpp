// The open-file popup and the workspace list on real child frames: files
// opened as listed, a new page when a kind has no file, the full-page tree,
// and workspaces switched to rather than opened twice.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QTreeWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "platform/files.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/popup/open_file_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;
using testsupport::RecordingPrompts;

// Stands in for the page classes: the name comes from the constructor, so one class can be
// registered under several names. `body` keeps the text read from a file, which shows that the
// file's content reached the page.
class PopupTestView : public CCorvantiView {
 public:
  PopupTestView(const char* className, QWidget* parent) : CCorvantiView(parent), m_className(className) {}
  const char* GetRunTimeClassName() const override { return m_className; }
  void Serialize(CArchive& ar) override { body = ar.ReadString(); }
  std::string body;

 private:
  // Just the pointer is kept. The names come from string literals, which last as long as the
  // program.
  const char* m_className;
};

// The test's page classes, registered while a test runs.
std::vector<std::unique_ptr<CScopedViewClass>> RegisterPopupPages() {
  std::vector<std::unique_ptr<CScopedViewClass>> classes;
  // `name` is captured by value because the factory runs long after the loop variable is gone. The
  // caller has to keep the returned vector for as long as pages are to be made.
  for (const char* name : {"CCorvantiViewMonitor", "CCorvantiViewForex"})
    classes.push_back(std::make_unique<CScopedViewClass>(
        name, [name](QWidget* parent) -> CCorvantiView* { return new PopupTestView(name, parent); }));
  return classes;
}

// Gives the popups a real window area with real child frames, reached through `m_host`. Files go
// to the program folder, and what a popup opens is then looked up in the active frame or in
// `loaded`.
class PopupWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    m_classes = RegisterPopupPages();
    RecordingPrompts::Current().questions.clear();
    RecordingPrompts::Current().messages.clear();
    RecordingPrompts::Current().answerYes = false;
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(900, 600);
    m_area->show();
  }
  void TearDown() override {
    // The frames go with the area, while the page classes are still registered. Deletions they put
    // off are then delivered by hand, since the test body runs in no event loop that would do it.
    m_area.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The sub window takes over the frame, so the area deletes it and the returned pointer is good
  // until TearDown. The frame added last is the active one.
  CCorvantiFrame* AddFrame(const std::string& workspace) {
    auto* frame = new CCorvantiFrame(nullptr);
    frame->SetWorkspacePath(workspace);
    QMdiSubWindow* sub = m_area->addSubWindow(frame);
    sub->resize(600, 400);
    sub->show();
    m_area->setActiveSubWindow(sub);
    // Lets the showing and activation settle before a popup asks for the active frame.
    QCoreApplication::processEvents();
    return frame;
  }
  void Write(const std::string& name, const std::string& bytes) {
    // Binary, so that line ends and length bytes reach the disk unchanged. The stream is a
    // temporary and closes at the end of the statement, so the file is complete when a popup reads
    // it.
    std::ofstream(GetProgramFolder() / name, std::ios::binary) << bytes;
  }

  testsupport::TempHome m_home{"cvpopupui"};
  std::vector<std::unique_ptr<CScopedViewClass>> m_classes;
  std::unique_ptr<QMdiArea> m_area;
  std::vector<std::string> loaded;
  // The test's window area, and the workspaces recorded as loaded.
  struct Host : CNullPopupHost {
    explicit Host(PopupWindows& test) : t(test) {}
    QMdiArea* MdiArea() override { return t.m_area.get(); }
    bool LoadWorkspace(const std::string& name) override {
      // Notes the name and reports success without adding a frame, so the number of sub windows
      // does not grow through a load.
      t.loaded.push_back(name);
      return true;
    }
    PopupWindows& t;
  } m_host{*this};
};

// Escape pressed while `widget` has the keyboard.
void PressEscape(QWidget* widget) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers at once and needs no real keyboard focus, so the popup's state can be
  // checked on the next line.
  QApplication::sendEvent(widget, &press);
}

std::vector<std::string> Lines(CStripedListBox* list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
  return lines;
}

TEST_F(PopupWindows, KindWithoutFilesOpensANewPageAndStaysHidden) {
  CCorvantiFrame* frame = AddFrame("a.wsp");
  COpenFileWnd popup(nullptr, &m_host);
  // False means there is no list to show: no monitor file was written, so the page was opened in
  // the active frame straight away.
  EXPECT_FALSE(popup.ShowFiles("Monitor", "mon", "CCorvantiViewMonitor", ""));
  EXPECT_FALSE(popup.isVisible());
  EXPECT_EQ(popup.GetViewClass(), "CCorvantiViewMonitor");
  ASSERT_NE(frame->GetActiveView(), nullptr);
  EXPECT_STREQ(frame->GetActiveView()->GetRunTimeClassName(), "CCorvantiViewMonitor");
}

TEST_F(PopupWindows, ListOpensTheFileAsListedAndNewLineMakesAPage) {
  CCorvantiFrame* frame = AddFrame("a.wsp");
  // A monitor page: its kind word, then the test view's text.
  Write("Watch.MON", std::string("\x80\x06\x05watch", 8));
  // Eight bytes: two for the kind word, the length 5 and the five letters. The explicit 8 must be
  // changed along with the text.
  Write("other.mon", std::string("\x80\x06\x05other", 8));
  COpenFileWnd popup(nullptr, &m_host);
  ASSERT_TRUE(popup.ShowPageFiles("mon", "CCorvantiViewMonitor", 16569));
  EXPECT_FALSE(popup.IsTreeMode());
  const std::vector<std::string> lines = Lines(popup.ListBox());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Watch.MON");
  EXPECT_EQ(lines[2], "other.mon");
  popup.SetPosition(40, 50);
  popup.Show(true);
  QCoreApplication::processEvents();
  EXPECT_TRUE(popup.isVisible());
  EXPECT_GE(popup.width(), 180);
  EXPECT_GE(popup.height(), 180);
  GrabToPng(popup, "popup_open_file_list");

  // The handler is called directly with the line's item, as a click on "Watch.MON" would do.
  popup.OnListSelChange(popup.ListBox()->item(1));
  EXPECT_FALSE(popup.isVisible());
  // The mixed-case name reaches the frame as listed, so the page opens.
  ASSERT_GE(frame->GetTabCount(), 1);
  EXPECT_EQ(frame->GetTabName(frame->GetCurrentTab()), "Watch.MON");
  auto* page = dynamic_cast<PopupTestView*>(frame->GetActiveView());
  ASSERT_NE(page, nullptr);
  // The text is right only if reading went on just behind the kind word.
  EXPECT_EQ(page->body, "watch");
  EXPECT_TRUE(RecordingPrompts::Current().messages.empty());

  // Shown again, or the check for a hidden popup below would pass without the choice doing
  // anything.
  popup.Show(true);
  popup.OnListSelChange(popup.ListBox()->item(0));
  EXPECT_FALSE(popup.isVisible());
  ASSERT_NE(frame->GetActiveView(), nullptr);
  EXPECT_STREQ(frame->GetActiveView()->GetRunTimeClassName(), "CCorvantiViewMonitor");
}

TEST_F(PopupWindows, FullPagesShowAsATreeFilledAfresh) {
  AddFrame("a.wsp");
  // The first line gives the page's title and the second its group, so this file becomes "Hang
  // Seng (hk1.fpg)" under "Hong Kong".
  Write("hk1.fpg", "99 1 Hang Seng\r\n88 HK Hong Kong\r\n");
  Write("si1.fpg", "99 1 Straits\r\n88 SI Singapore\r\n");
  COpenFileWnd popup(nullptr, &m_host);
  ASSERT_TRUE(popup.ShowFiles("FullPage", "fpg", "CCorvantiViewFullpage", ""));
  ASSERT_TRUE(popup.ShowFiles("FullPage", "fpg", "CCorvantiViewFullpage", ""));
  EXPECT_TRUE(popup.IsTreeMode());
  // Fetched once and used through the later fills, which change the tree's items and not the tree
  // itself.
  QTreeWidget* tree = popup.Tree();
  // A second fill does not add the groups again.
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "Hong Kong");
  // The first group is opened and the one after it stays closed.
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
  EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0).toStdString(), "Hang Seng (hk1.fpg)");
  EXPECT_EQ(popup.ListBox()->count(), 0);  // no "New" line for full pages
  popup.SetPosition(10, 10);
  popup.Show(true);
  QCoreApplication::processEvents();
  // The tree has this fixed height here, where the list above is just held to at least 180.
  EXPECT_EQ(popup.height(), 180);
  EXPECT_TRUE(popup.Tree()->isVisible());
  EXPECT_FALSE(popup.ListBox()->isVisible());
  GrabToPng(popup, "popup_open_file_tree");

  // The last argument narrows the fill to one market. Its group is now the first, so it is
  // expanded, though it was closed as the second one before.
  ASSERT_TRUE(popup.ShowFiles("FullPage", "fpg", "CCorvantiViewFullpage", "si"));
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "Singapore");
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());

  // A group node only expands.
  popup.OnTreeDblClk(tree->topLevelItem(0));
  EXPECT_TRUE(popup.isVisible());

  // With the pages gone, nothing of the last fill stays in the tree.
  std::filesystem::remove(GetProgramFolder() / "hk1.fpg");
  std::filesystem::remove(GetProgramFolder() / "si1.fpg");
  // Still true with no file left, unlike the monitor kind in the first test: full pages have no
  // new page to open instead, so the empty tree is what is shown.
  ASSERT_TRUE(popup.ShowFiles("FullPage", "fpg", "CCorvantiViewFullpage", ""));
  EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(PopupWindows, WorkspaceListActivatesAnOpenWorkspace) {
  Write("a.wsp", "");
  Write("B.wsp", "");
  Write("c.wsp", "");
  // "a.wsp" is added second and is therefore active, so choosing "B.wsp" below has to bring about
  // a real change.
  CCorvantiFrame* first = AddFrame((GetProgramFolder() / "B.wsp").string());
  AddFrame((GetProgramFolder() / "a.wsp").string());
  CWorkspaceListWnd list(nullptr, &m_host);
  list.FillWorkspaces();
  // By character code again: 'B' is 66, 'a' 97 and 'c' 99. The names stand without their folder,
  // although the frames hold full paths.
  EXPECT_EQ(Lines(list.ListBox()), (std::vector<std::string>{"B.wsp", "a.wsp", "c.wsp"}));
  list.PlaceAt(100, 50);
  list.Show(true);
  QCoreApplication::processEvents();
  GrabToPng(list, "popup_workspace_list");

  list.OnSelChange(list.ListBox()->item(0));
  EXPECT_FALSE(list.isVisible());
  // The frame was found by its path and brought to the front; nothing was loaded and no question
  // asked.
  EXPECT_EQ(ActivePopupFrame(m_host), first);
  EXPECT_TRUE(loaded.empty());
  EXPECT_TRUE(RecordingPrompts::Current().questions.empty());

  // Not open anywhere: asked whether to close the current one; No opens it
  // next to it.
  list.OnSelChange(list.ListBox()->item(2));
  EXPECT_EQ(RecordingPrompts::Current().questions.size(), 1u);
  EXPECT_EQ(loaded, (std::vector<std::string>{"c.wsp"}));
  // No closed nothing, and the test's host adds no frame, so the two from the start remain.
  EXPECT_EQ(m_area->subWindowList().size(), 2);
}

TEST_F(PopupWindows, EscapeClosesEachPopup) {
  AddFrame("a.wsp");
  Write("hk1.fpg", "99 1 Hang Seng\r\n88 HK Hong Kong\r\n");
  Write("one.mon", "x");
  COpenFileWnd popup(nullptr, &m_host);
  ASSERT_TRUE(popup.ShowFiles("FullPage", "fpg", "CCorvantiViewFullpage", ""));
  EXPECT_EQ(popup.windowTitle(), QStringLiteral("FullPage List"));
  popup.Show(true);
  ASSERT_TRUE(popup.isVisible());
  // The key goes to the child that would have the keyboard, not to the popup, so this fails if the
  // tree keeps Escape to itself.
  PressEscape(popup.Tree());
  EXPECT_FALSE(popup.isVisible()) << "the full-page tree";

  // The same window changes from tree to list here, so Escape has to work for both children of one
  // popup.
  ASSERT_TRUE(popup.ShowFiles("Monitor", "mon", "CCorvantiViewMonitor", ""));
  popup.Show(true);
  ASSERT_TRUE(popup.isVisible());
  PressEscape(popup.ListBox());
  EXPECT_FALSE(popup.isVisible()) << "the file list";
  EXPECT_TRUE(loaded.empty());

  CWorkspaceListWnd list(nullptr, &m_host);
  // No workspace file was written in this test; the window must close by Escape whatever it lists.
  list.Fill(QString(), "wsp");
  list.Show(true);
  ASSERT_TRUE(list.isVisible());
  PressEscape(list.ListBox());
  EXPECT_FALSE(list.isVisible());
}
}  // namespace CV_TEST_NS
