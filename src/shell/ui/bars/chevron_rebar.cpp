/*
 * Arranges tool bars as bands in the frame's top area and lists a band's cut-off buttons in a
 * drop-down. A band's id is its index in two parallel vectors, the bars and their row starts, so
 * both must grow together. AddBand also redirects the bar's extension button, whose click runs
 * OnChevronPushed, which gets its menu from MakeChevronMenu. Choosing an entry there triggers the
 * bar's own action.
 */
#include "shell/ui/bars/chevron_rebar.h"

#include <QtWidgets/QMainWindow>
#include <QtWidgets/QToolButton>
#include <climits>

#include "shell/frame_bars.h"
#include "shell/ui/bars/cv_tool_bar.h"

CChevronMenu::CChevronMenu(CCVToolBar& bar, QWidget* parent) : QMenu(parent), m_bar(bar) {}

void CChevronReBar::AddBand(CCVToolBar* bar, bool newRow) {
  // The first band needs no break before it, yet it is recorded as a row start below whatever
  // `newRow` says.
  if (newRow && !m_bands.empty()) m_frame.addToolBarBreak(Qt::TopToolBarArea);
  m_frame.addToolBar(Qt::TopToolBarArea, bar);
  bar->setMovable(!m_bLocked);
  m_bands.push_back(bar);
  m_rowStart.push_back(newRow || m_bands.size() == 1);
  // Must follow the push, because HookChevron looks the bar up by its id.
  HookChevron(static_cast<int>(m_bands.size()) - 1);
}

CCVToolBar* CChevronReBar::GetBand(int id) const {
  return id >= 0 && id < GetBandCount() ? m_bands[static_cast<size_t>(id)] : nullptr;
}

bool CChevronReBar::StartsRow(int id) const {
  return id >= 0 && id < GetBandCount() && m_rowStart[static_cast<size_t>(id)];
}

int CChevronReBar::LockBands(bool lock) {
  // Kept as well as applied, so that AddBand gives later bands the same state.
  m_bLocked = lock;
  for (CCVToolBar* bar : m_bands) bar->setMovable(!lock);
  return GetBandCount();
}

bool CChevronReBar::ShowBand(int id, bool currentlyShown) {
  CCVToolBar* bar = GetBand(id);
  if (bar == nullptr) return false;
  const size_t i = static_cast<size_t>(id);
  // Only a row start between the first and last bands hands its row on. With row starts {1, 1, 0},
  // hiding band 1 puts a break before band 2 and gives {1, 1, 1}; showing it again removes that
  // break. Band 1 keeps its own flag while hidden.
  if (id > 0 && id + 1 < GetBandCount() && m_rowStart[i]) {
    CCVToolBar* following = m_bands[i + 1];
    if (currentlyShown && !m_rowStart[i + 1]) {
      m_frame.insertToolBarBreak(following);
      m_rowStart[i + 1] = true;
    } else if (!currentlyShown && m_rowStart[i + 1]) {
      m_frame.removeToolBarBreak(following);
      m_rowStart[i + 1] = false;
    }
  }
  bar->setVisible(!currentlyShown);
  return true;
}

CChevronMenu* CChevronReBar::MakeChevronMenu(int id, QWidget* parent) const {
  CCVToolBar* bar = GetBand(id);
  if (bar == nullptr) return nullptr;
  // The visible part of the bar: everything left of its chevron.
  int visible = bar->width();
  if (auto* chevron = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
      chevron && chevron->isVisible())
    visible = chevron->x();
  std::vector<framebars::BarButton> buttons;
  std::vector<QAction*> actions;
  for (QAction* a : bar->actions()) {
    framebars::BarButton b;
    b.command = a->isSeparator() ? 0 : a->property(CCVToolBar::kCommandProperty).toInt();
    // A missing property reads as 0, which would pass for a separator in the list.
    if (!a->isSeparator() && b.command == 0) continue;  // a control such as the symbol combo
    QWidget* w = bar->widgetForAction(a);
    if (w && w->isVisible()) {
      b.left = w->x();
      b.right = w->x() + w->width();
    } else {
      // Laid out of sight.
      b.left = INT_MAX / 2;
      b.right = INT_MAX / 2;
    }
    b.enabled = a->isEnabled();
    buttons.push_back(b);
    actions.push_back(a);
  }
  const auto items = framebars::ChevronItems(buttons, visible);
  if (items.empty()) return nullptr;
  auto* menu = new CChevronMenu(*bar, parent);
  for (const framebars::ChevronItem& item : items) {
    if (item.command == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* source = bar->FindCommand(item.command);
    // The entry triggers the button itself, so the command goes where the
    // button's would.
    QAction* entry = menu->addAction(source->icon(), source->text());
    // The entry is a snapshot of the button's state, taken when the menu is built.
    entry->setProperty(CCVToolBar::kCommandProperty, item.command);
    entry->setEnabled(item.enabled);
    entry->setCheckable(source->isCheckable());
    entry->setChecked(source->isChecked());
    // With `source` as context, the connection ends if the button's action is destroyed first.
    QObject::connect(entry, &QAction::triggered, source, [source] { source->trigger(); });
  }
  return menu;
}

void CChevronReBar::OnChevronPushed(int id) {
  CCVToolBar* bar = GetBand(id);
  if (bar == nullptr) return;
  CChevronMenu* menu = MakeChevronMenu(id, &m_frame);
  if (menu == nullptr) return;
  // popup() returns at once, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Falls back to the bar's bottom right corner when there is no extension button.
  QPoint at = bar->mapToGlobal(QPoint(bar->width(), bar->height()));
  if (auto* chevron = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
    at = chevron->mapToGlobal(QPoint(0, chevron->height()));
  menu->popup(at);
}

void CChevronReBar::HookChevron(int id) {
  CCVToolBar* bar = GetBand(id);
  auto* chevron = bar ? bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")) : nullptr;
  if (chevron == nullptr) return;
  // The bar's own expansion is replaced by the drop-down.
  QObject::disconnect(chevron, &QToolButton::clicked, nullptr, nullptr);
  // The captured id stays right because bands are only appended. The connection ends with the bar,
  // but this object must live as long as the bar can be clicked.
  QObject::connect(chevron, &QToolButton::clicked, bar, [this, id] { OnChevronPushed(id); });
}
