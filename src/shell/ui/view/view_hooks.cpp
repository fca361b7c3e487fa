/*
 * Builds the shared hook table on first use and hands out a modifiable reference, so a replaced
 * hook applies to every later caller. Hooks that MakeDefaults leaves unset are empty, and calling
 * an empty std::function throws, so a caller must test them first.
 */
#include "shell/ui/view/view_hooks.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>

#include "platform/ui/ui_text.h"

namespace {

// The tab widget page that is (or holds) the window, and its tab widget.
QTabWidget* FindTab(QWidget* window, int* index) {
  // QTabWidget keeps its pages in an inner QStackedWidget, so a page's grandparent is the tab
  // widget. Climbing from a nested window reaches that page; `index` is meaningful only when the
  // result is not null.
  for (QWidget* w = window; w != nullptr; w = w->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    if (!stack) continue;
    if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
      *index = tabs->indexOf(w);
      if (*index >= 0) return tabs;
    }
  }
  return nullptr;
}

CViewHooks MakeDefaults() {
  CViewHooks h;
  h.execMenu = [](QMenu& menu, const QPoint& pos) { return menu.exec(pos); };
  h.getTabTitle = [](QWidget* window, std::string* title) {
    int index = -1;
    QTabWidget* tabs = FindTab(window, &index);
    if (!tabs) return false;
    *title = UiBytes(tabs->tabText(index));
    return true;
  };
  h.setTabTitle = [](QWidget* window, const std::string& title) {
    int index = -1;
    QTabWidget* tabs = FindTab(window, &index);
    if (!tabs) return false;
    tabs->setTabText(index, UiText(title));
    return true;
  };
  h.activeTabWindow = [](const CCorvantiView&) -> QWidget* { return nullptr; };
  h.isConnected = [] { return false; };
  h.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return h;
}

}  // namespace

CViewHooks& GetViewHooks() {
  static CViewHooks hooks = MakeDefaults();
  return hooks;
}
