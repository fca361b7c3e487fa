// Every enabled action of every menu and tool bar of the main window, once,
// with the active pane of each view kind the registry knows. Each must open,
// change or say something; the few that still do nothing are named below
// with the reason, and the table only shrinks.
#include <gtest/gtest.h>

#include <algorithm>

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QWindow>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidgetAction>
#include <filesystem>
#include <map>
#include <set>

#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/ui/chart_view_wnd.h"
#include "road_fixture.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/view_registry.h"

namespace CV_TEST_NS {

using roadtest::ProgramTest;

// Actions that still do nothing, each with why, named "<view kind>:
// <menu or bar>/<text or command>". None is left: the bars disable what the
// active page lacks. The table only shrinks; an entry that acts or is met
// only disabled goes (the test says so).
const std::map<std::string, std::string>& StillSilent() {
  static const std::map<std::string, std::string> table = {};
  return table;
}

// Actions that end or restart the run: not triggered here.
const std::set<std::string>& NotTriggered() {
  static const std::set<std::string> names = {"File/Exit"};
  return names;
}

struct NamedAction {
  std::string name;
  QPointer<QAction> action;  // menus and bars may be rebuilt by an action
};

void CollectMenu(QMenu* menu, const std::string& path, std::vector<NamedAction>& out) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    const std::string text = a->text().remove(QLatin1Char('&')).toStdString();
    if (a->menu())
      CollectMenu(a->menu(), path + "/" + text, out);
    else
      out.push_back({path + "/" + text, a});
  }
}

// What a user could see change after an action.
struct Seen {
  std::string status;
  size_t messages = 0, questions = 0, fileQuestions = 0;
  std::set<const QWidget*> windows;
  int tabs = -1, currentTab = -1, children = 0;
  const QWidget* tree = nullptr;
  const QWidget* view = nullptr;
  std::string viewClass;
  std::vector<bool> checks;
  std::vector<bool> barsShown;
  int windowState = 0;
  bool online = false;
  bool statusBarShown = false;
  int pagesOpened = 0;        // web pages handed to the desktop
  std::vector<QRect> places;  // tool bars and document windows
  int views = 0;
  std::vector<int> viewState;                            // the active view's own: font size, zoom, chart range
  std::vector<std::pair<std::string, long long>> files;  // the program folder's, with their write times
  size_t picture = 0;                                    // the active view as drawn
  bool operator==(const Seen&) const = default;
};

class ActionsTest : public ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  Seen Look(const std::vector<NamedAction>& actions) {
    Seen s;
    s.status = Frame().statusBar()->currentMessage().toStdString();
    // The date and time panes tick by themselves: an action is credited
    // only for what it changed.
    const QLabel* clock[] = {Frame().Pane(CMainFrame::kDatePane), Frame().Pane(CMainFrame::kTimePane)};
    for (const QLabel* label : Frame().statusBar()->findChildren<QLabel*>())
      if (std::find(std::begin(clock), std::end(clock), label) == std::end(clock))
        s.status += "|" + label->text().toStdString();
    s.messages = Prompts().messages.size();
    s.questions = Prompts().questions.size();
    s.fileQuestions = Prompts().fileQuestions.size();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top != &Frame()) s.windows.insert(top);
    if (CCorvantiFrame* child = Child()) {
      s.tabs = child->GetTabCount();
      s.currentTab = child->GetCurrentTab();
      s.tree = child->GetCurrentTree();
      s.view = child->GetActiveView();
      if (child->GetActiveView()) s.viewClass = child->GetActiveView()->GetRunTimeClassName();
    }
    s.children = static_cast<int>(Frame().findChildren<CCorvantiFrame*>().size());
    for (const NamedAction& a : actions) s.checks.push_back(a.action && a.action->isChecked());
    for (QToolBar* bar : Frame().findChildren<QToolBar*>()) s.barsShown.push_back(bar->isVisible());
    s.windowState = static_cast<int>(Frame().windowState());
    s.online = Frame().Logic().IsOnline();
    s.statusBarShown = Frame().statusBar()->isVisible();
    s.pagesOpened = pagesOpened;
    for (QToolBar* bar : Frame().findChildren<QToolBar*>()) s.places.push_back(bar->geometry());
    for (QMdiSubWindow* sub : Frame().MdiArea()->subWindowList()) s.places.push_back(sub->geometry());
    if (CCorvantiFrame* child = Child(); child && child->GetCurrentTree()) {
      std::vector<CCorvantiView*> views;
      CCorvantiFrame::CollectViews(child->GetCurrentTree(), views);
      s.views = static_cast<int>(views.size());
    }
    if (CCorvantiView* view = ActiveView()) s.viewState = {view->GetFontSize(), view->GetViewMode()};
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(home->Path(), error))
      s.files.emplace_back(file.path().filename().string(), file.last_write_time(error).time_since_epoch().count());
    // Prices stand still in this run, so the active page's picture changes
    // only for what an action did to it.
    if (CCorvantiView* view = ActiveView()) {
      const QImage picture = view->grab().toImage();
      s.picture = qHash(QByteArrayView(picture.constBits(), picture.sizeInBytes()));
    }
    if (auto* chart = qobject_cast<CChartViewWnd*>(ActiveView())) {
      s.viewState.insert(s.viewState.end(),
                         {chart->GetChart().GetBarsOnScreen(), chart->GetChart().GetFirstVisibleBar(),
                          chart->GetChart().Interaction().valueCursor.on ? 1 : 0, chart->GetPictureRenderCount()});
    }
    return s;
  }

  // Puts a pane of the kind in the active child frame's current tab.
  bool ShowKind(const std::string& kind) {
    CCorvantiFrame* child = Child();
    if (!child) return false;
    if (ActiveView() && ActiveView()->GetRunTimeClassName() == kind) return true;
    child->ReplaceActivePaneView(kind, nullptr, nullptr);
    return ActiveView() && ActiveView()->GetRunTimeClassName() == kind;
  }

  int pagesOpened = 0;

  // Closes what an action left open, so the next one starts alike.
  void TidyUp(const std::set<const QWidget*>& before) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top != &Frame() && !before.count(top)) top->hide();
    Frame().SetStatusText("");
    Frame().statusBar()->clearMessage();
  }
};

// The page kinds are taken in groups, one test each, so the groups run side
// by side and none runs long.
constexpr int kKindGroups = 4;

TEST_P(ActionsTest, EveryEnabledActionOfEveryMenuAndToolBarDoesSomething) {
  ASSERT_NO_FATAL_FAILURE(StartServer("2025-03-14T10:30:00", {"--tick-ms", "0"}));
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  // Questions are answered No and dialogs cancelled: nothing is connected,
  // closed or overwritten by the run itself. Web pages are counted, not
  // handed to the desktop's browser.
  AcceptDialogs dialogs(false);
  auto countPage = [this](const QUrl&) {
    ++pagesOpened;
    return true;
  };
  ViewHost().openUrl = countPage;

  std::vector<std::string> silent;
  std::set<std::string> seenSilentTable;
  int triggered = 0;
  std::vector<std::string> kinds;
  const std::vector<std::string> allKinds = CViewClassRegistry::Instance().GetClassNames();
  for (size_t i = 0; i < allKinds.size(); ++i)
    if (static_cast<int>(i % kKindGroups) == GetParam()) kinds.push_back(allKinds[i]);
  ASSERT_FALSE(kinds.empty());
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    // The menu bar follows the active page: collect it with this kind shown,
    // not with whatever the last kind left in front.
    ASSERT_TRUE(ShowKind(kind)) << "no pane of " << kind;
    Frame().UpdateCommandUi();
    auto collect = [this] {
      std::vector<NamedAction> all;
      for (QAction* a : Frame().menuBar()->actions())
        if (a->menu()) CollectMenu(a->menu(), a->text().remove(QLatin1Char('&')).toStdString(), all);
      for (QToolBar* bar : Frame().findChildren<QToolBar*>())
        for (QAction* a : bar->actions()) {
          if (a->isSeparator() || qobject_cast<QWidgetAction*>(a)) continue;
          const QVariant command = a->property(CCVToolBar::kCommandProperty);
          const std::string id = command.isValid() ? std::to_string(command.toInt()) : a->text().toStdString();
          all.push_back({"ToolBar " + bar->windowTitle().toStdString() + "/" + id, a});
        }
      return all;
    };
    std::vector<NamedAction> actions = collect();
    for (NamedAction& entry : actions) {
      if (NotTriggered().count(entry.name)) continue;
      // An earlier action may have rebuilt this one's menu: find it again
      // by its path in the menus as they are now.
      if (!entry.action)
        for (const NamedAction& now : collect())
          if (now.name == entry.name) entry.action = now.action;
      if (!entry.action) continue;
      ASSERT_TRUE(ShowKind(kind)) << "no pane of " << kind << " before " << entry.name;
      Frame().UpdateCommandUi();
      const std::string key = kind + ": " + entry.name;
      // A disabled action is not silent: it says it cannot be used here.
      if (!entry.action || !entry.action->isEnabled()) continue;
      if (StillSilent().count(key)) seenSilentTable.insert(key);
      const Seen before = Look(actions);
      const int opened = dialogs.accepted;
      entry.action->trigger();
      QCoreApplication::processEvents();
      const Seen after = Look(actions);
      ++triggered;
      bool didSomething = !(before == after) || dialogs.accepted != opened;
      // On a loaded machine an action's effect may come from a queued
      // event after the first round of events: give it a moment.
      if (!didSomething && !StillSilent().count(key))
        didSomething = Until([&] { return !(before == Look(actions)) || dialogs.accepted != opened; }, 3000);
      if (StillSilent().count(key)) {
        if (didSomething) {
          // A timer of another window may have changed what is looked at
          // meanwhile; a command that really acts does so again, in a round
          // where a quiet look just before it saw nothing change by itself.
          TidyUp(before.windows);
          bool acts = false, quietRound = false;
          for (int round = 0; round < 5 && !quietRound; ++round) {
            const Seen first = Look(actions);
            QCoreApplication::processEvents();
            const Seen again = Look(actions);
            if (!(first == again)) continue;
            quietRound = true;
            const int openedAgain = dialogs.accepted;
            // The first trigger may have rebuilt the action's menu.
            if (!entry.action) break;
            entry.action->trigger();
            QCoreApplication::processEvents();
            acts = !(again == Look(actions)) || dialogs.accepted != openedAgain;
          }
          if (acts) ADD_FAILURE() << key << " does something now: take it off the table";
        }
      } else if (!didSomething) {
        silent.push_back(key);
      }
      TidyUp(before.windows);
      if (!Child()) FAIL() << entry.name << " left no workspace";
    }
  }
  EXPECT_GT(triggered, 10);
  for (const auto& [name, reason] : StillSilent()) {
    const std::string kind = name.substr(0, name.find(':'));
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
    EXPECT_TRUE(seenSilentTable.count(name)) << name << " was not met enabled: take it off the table";
  }
  std::string list;
  for (const std::string& s : silent) list += "  " + s + "\n";
  EXPECT_TRUE(silent.empty()) << "actions that did nothing:\n" << list;
}

INSTANTIATE_TEST_SUITE_P(KindGroups, ActionsTest, ::testing::Range(0, kKindGroups));

}  // namespace CV_TEST_NS
