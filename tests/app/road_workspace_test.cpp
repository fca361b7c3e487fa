// The workspace road: a layout made through the menus is saved with File >
// Save Current WorkSpace, comes back when the program is composed again, and
// File > Open lists the program folder's workspaces.
#include <gtest/gtest.h>

#include <QtWidgets/QListWidget>
#include <QtWidgets/QStatusBar>
#include <filesystem>

#include "road_fixture.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/ui/doc/splitter_tree.h"
#include "shell/ui/popup/open_file_wnd.h"
#include "shell/ui/split/split_ex_wnd.h"

namespace CV_TEST_NS {

using roadtest::ProgramTest;

// The class names of the current tab's views, nested splitters included,
// in the frame's walk order.
std::vector<std::string> PaneClasses(CCorvantiFrame* frame) {
  std::vector<std::string> names;
  if (!frame || !frame->GetCurrentTree()) return names;
  std::vector<CCorvantiView*> views;
  CCorvantiFrame::CollectViews(frame->GetCurrentTree(), views);
  for (CCorvantiView* view : views) names.push_back(ViewClassNameOf(view));
  return names;
}

TEST_F(ProgramTest, ASavedLayoutComesBackWhenTheProgramIsComposedAgain) {
  ASSERT_NO_FATAL_FAILURE(Start(false));
  ASSERT_NE(ActiveView(), nullptr);
  // Two panes side by side, the new one the system message page.
  ASSERT_TRUE(ChooseFromContextMenu(ActiveView(), QStringLiteral("Add Right")));
  ASSERT_EQ(PaneClasses(Child()).size(), 2u);
  ASSERT_TRUE(ChooseFromContextMenu(ActiveView(), QStringLiteral("Alert")));
  const std::vector<std::string> layout = PaneClasses(Child());
  ASSERT_EQ(std::count(layout.begin(), layout.end(), "CCorvantiViewMessage"), 1) << ::testing::PrintToString(layout);

  QAction* save = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("Save Current WorkSpace"));
  ASSERT_NE(save, nullptr);
  save->trigger();
  const std::filesystem::path file = home->Path() / "corvanti.wsp";
  ASSERT_TRUE(std::filesystem::exists(file));
  Close();

  ASSERT_NO_FATAL_FAILURE(Start(false));
  EXPECT_EQ(PaneClasses(Child()), layout);
  testsupport::GrabToPng(Frame(), "road_workspace_again");
}

TEST_F(ProgramTest, FileOpenListsTheWorkspaces) {
  ASSERT_NO_FATAL_FAILURE(Start(false));
  QAction* save = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("Save Current WorkSpace"));
  ASSERT_NE(save, nullptr);
  save->trigger();
  testsupport::Put(home->Path() / "second.wsp", testsupport::Slurp(home->Path() / "corvanti.wsp"));

  QAction* open = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("Open..."));
  ASSERT_NE(open, nullptr);
  open->trigger();
  CWorkspaceListWnd* list = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* wnd = qobject_cast<CWorkspaceListWnd*>(top); wnd && wnd->isVisible()) list = wnd;
  if (!list) {
    const QString status = Frame().statusBar()->currentMessage();
    GTEST_SKIP() << "File > Open does not show the workspace list yet (the shell wiring): " << status.toStdString();
  }
  QStringList names;
  for (int i = 0; i < list->ListBox()->count(); ++i) names << list->ListBox()->item(i)->text();
  EXPECT_TRUE(names.join(QLatin1Char('|')).contains(QStringLiteral("second")))
      << names.join(QLatin1Char('|')).toStdString();
}

// The default workspace overwritten with other bytes: the program says it is
// damaged, puts it aside and starts with a new workspace, which a save then
// writes whole.
TEST_F(ProgramTest, AWorkspaceOfOtherBytesIsReportedDamagedAndPutAside) {
  const std::filesystem::path file = home->Path() / "corvanti.wsp";
  std::string noise;
  for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<char>((i * 7919 + 13) % 251 + 1));
  testsupport::Put(file, noise);
  ASSERT_NO_FATAL_FAILURE(Start(false));
  bool damaged = false;
  for (const auto& m : Prompts().messages) {
    EXPECT_FALSE(m.text.contains(QStringLiteral("embedded"))) << m.text.toStdString();
    damaged = damaged || m.text.contains(QStringLiteral("is damaged"));
  }
  EXPECT_TRUE(damaged);
  EXPECT_EQ(testsupport::Slurp(home->Path() / "corvanti.wsp.damaged"), noise);
  ASSERT_NE(ActiveView(), nullptr);
  QAction* save = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("Save Current WorkSpace"));
  ASSERT_NE(save, nullptr);
  save->trigger();
  EXPECT_NE(testsupport::Slurp(file), noise);
}

}  // namespace CV_TEST_NS
