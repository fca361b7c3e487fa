/*
 * Matches menu entries to tool bar buttons by command number and copies the button's icon onto the
 * entry. Both Prepare overloads collect the bars' command lists once, then walk the menus
 * recursively and record one item per entry that is neither a separator nor a submenu. A flag set
 * by the first call makes later calls of either overload return the recorded count without
 * touching the menu.
 */
#include "shell/ui/bars/image_menu.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "platform/ui/ui_text.h"
#include "shell/frame_bars.h"
#include "shell/ui/bars/cv_tool_bar.h"

namespace {

std::vector<std::vector<int>> BarCommands(const std::vector<CCVToolBar*>& bars) {
  std::vector<std::vector<int>> out;
  // A null bar gives an empty list instead of being skipped, so list positions stay equal to
  // positions in `bars`.
  for (CCVToolBar* bar : bars) out.push_back(bar ? bar->GetButtons() : std::vector<int>{});
  return out;
}

// The button of `command` on the bars, null when none has it.
QAction* ButtonOf(int command, const std::vector<CCVToolBar*>& bars) {
  for (CCVToolBar* bar : bars)
    if (QAction* a = bar ? bar->FindCommand(command) : nullptr) return a;
  return nullptr;
}

}  // namespace

int CImageMenu::Prepare(QMenuBar& menu, const std::vector<CCVToolBar*>& bars) {
  if (m_bPrepared) return static_cast<int>(m_items.size());
  m_bPrepared = true;
  const auto commands = BarCommands(bars);
  for (QAction* a : menu.actions())
    if (QMenu* sub = a->menu()) PrepareMenu(*sub, commands, bars);
  return static_cast<int>(m_items.size());
}

int CImageMenu::Prepare(QMenu& menu, const std::vector<CCVToolBar*>& bars) {
  if (m_bPrepared) return static_cast<int>(m_items.size());
  m_bPrepared = true;
  PrepareMenu(menu, BarCommands(bars), bars);
  return static_cast<int>(m_items.size());
}

void CImageMenu::PrepareMenu(QMenu& menu, const std::vector<std::vector<int>>& commands,
                             const std::vector<CCVToolBar*>& bars) {
  for (QAction* a : menu.actions()) {
    if (a->isSeparator()) continue;
    if (QMenu* sub = a->menu()) {
      PrepareMenu(*sub, commands, bars);
      continue;
    }
    Item item;
    item.text = a->text();
    // An action without the property gives an invalid variant, which converts to 0. Zero counts as
    // no command, so the entry is still recorded, with image -1.
    item.command = a->property(CCVToolBar::kCommandProperty).toInt();
    item.mnemonic = framebars::MnemonicOf(a->text().toStdString());
    item.image = item.command ? framebars::ImageIndexOf(item.command, commands) : -1;
    if (QAction* button = item.image >= 0 ? ButtonOf(item.command, bars) : nullptr) {
      a->setIcon(button->icon());
      // A button whose picture follows a state (the connect button while
      // online) changes the entry's picture with it.
      QObject::connect(button, &QAction::changed, a, [a, button] {
        // The signal also fires for changes other than the picture, so the icons' cache keys are
        // compared first. The entry is the connection's context: the link ends when either action
        // is destroyed.
        if (a->icon().cacheKey() != button->icon().cacheKey()) a->setIcon(button->icon());
      });
    }
    m_items.push_back(item);
  }
}
