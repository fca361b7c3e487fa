/*
 * Gives a view working answers when no program host is set: menus, printing and web pages go to
 * Qt, tab titles are found by climbing the window's parents, and message views join their document
 * directly. Without a tab widget or a document, those calls change nothing.
 */
#include "shell/ui/view/view_host.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtPrintSupport/QPrintDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>

#include "platform/ui/ui_text.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/view/corvanti_view_message.h"

namespace {

// The tab widget page that is (or holds) the window, and its tab widget.
QTabWidget* FindTab(QWidget* window, int* index) {
  // Starts at the window itself and climbs, so a view inside a splitter still finds the tab page
  // around it. A stack that is not part of a tab widget is passed over.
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

}  // namespace

QAction* CNullViewHost::ExecMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

bool CNullViewHost::ChoosePrinter(QWidget* parent, QPrinter& printer, bool showPageSize) {
  QPrintDialog dialog(&printer, parent);
  if (showPageSize) dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
  return dialog.exec() == QDialog::Accepted;
}

bool CNullViewHost::GetTabTitle(QWidget* tabWindow, std::string* title) {
  int index = -1;
  QTabWidget* tabs = FindTab(tabWindow, &index);
  if (!tabs) return false;
  *title = UiBytes(tabs->tabText(index));
  return true;
}

bool CNullViewHost::SetTabTitle(QWidget* tabWindow, const std::string& title) {
  int index = -1;
  QTabWidget* tabs = FindTab(tabWindow, &index);
  if (!tabs) return false;
  tabs->setTabText(index, UiText(title));
  return true;
}

// The cast is unchecked, so only a CCorvantiViewMessage may be passed.
void CNullViewHost::AddMessageView(CCorvantiView& view) {
  if (CCorvantiDoc* doc = view.GetDocument()) doc->AddMessageView(static_cast<CCorvantiViewMessage*>(&view));
}

void CNullViewHost::RemoveMessageView(CCorvantiView& view) {
  // Called from the view's own destructor, where the cast still holds.
  if (CCorvantiDoc* doc = view.GetDocument()) doc->RemoveMessageView(static_cast<CCorvantiViewMessage*>(&view));
}

bool CNullViewHost::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

IViewHost& NullViewHost() {
  // Made on the first call and shared by all callers.
  static CNullViewHost null;
  return null;
}
