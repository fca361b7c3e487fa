/*
 * Builds the split submenu, whose actions carry view command ids, and runs a finished menu through
 * replaceable hooks.
 */
#include "pages/news/ui/page_menu.h"

#include <QtWidgets/QMenu>

#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_hooks.h"

QMenu* AddSplitWindowMenu(QMenu& menu) {
  // The submenu belongs to `menu` and is destroyed with it, so callers must not delete it.
  QMenu* split = menu.addMenu(QStringLiteral("&Split Window"));
  split->addAction(QStringLiteral("Add &Right"))->setData(int{CCorvantiView::kCmdSplitRight});
  split->addAction(QStringLiteral("Add &Left"))->setData(int{CCorvantiView::kCmdSplitLeft});
  split->addAction(QStringLiteral("Add &Bottom"))->setData(int{CCorvantiView::kCmdSplitBottom});
  split->addAction(QStringLiteral("Add &Top"))->setData(int{CCorvantiView::kCmdSplitTop});
  split->addAction(QStringLiteral("&Delete"))->setData(int{CCorvantiView::kCmdSplitDelete});
  return split;
}

void RunPageMenu(CCorvantiView& page, QMenu& menu, const QPoint& globalPos) {
  CViewHooks& hooks = GetViewHooks();
  // Without an execMenu hook no menu appears and nothing runs, just as when the user cancels.
  QAction* chosen = hooks.execMenu ? hooks.execMenu(menu, globalPos) : nullptr;
  if (!chosen) return;
  const int id = chosen->data().toInt();
  if (!page.OnCommand(id) && hooks.runFrameCommand) hooks.runFrameCommand(id);
}
