#include "shell/ui/bars/image_menu.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "platform/ui/ui_text.h"
#include "shell/frame_bars.h"
#include "shell/ui/bars/cv_tool_bar.h"

namespace {

std::vector<std::vector<int>> BarCommands(const std::vector<CCVToolBar*>& bars) {
  std::vector<std::vector<int>> out;
  for (CCVToolBar* bar : bars) out.push_back(bar ? bar->GetButtons() : std::vector<int>{});
  return out;
}

// The icon of button `image` counted across the bars.
QIcon ImageOf(int command, const std::vector<CCVToolBar*>& bars) {
  for (CCVToolBar* bar : bars)
    if (QAction* a = bar ? bar->FindCommand(command) : nullptr) return a->icon();
  return QIcon();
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
    item.command = a->property(CCVToolBar::kCommandProperty).toInt();
    item.mnemonic = framebars::MnemonicOf(a->text().toStdString());
    item.image = item.command ? framebars::ImageIndexOf(item.command, commands) : -1;
    if (item.image >= 0) a->setIcon(ImageOf(item.command, bars));
    m_items.push_back(item);
  }
}
