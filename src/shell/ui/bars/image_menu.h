// The menu bar's menus with the tool bar pictures beside their commands:
// every command that has a button on one of the frame's bars shows that
// button's image.
#pragma once

#include <QtCore/QString>
#include <vector>

class CCVToolBar;
class QMenu;
class QMenuBar;

class CImageMenu {
 public:
  // One menu entry as prepared.
  struct Item {
    QString text;
    int command = 0;
    char mnemonic = 0;
    int image = -1;  // among the bars' buttons, -1 for none
  };

  // Gives every command entry of `menu` (and of its submenus, at any depth)
  // the image of its command among the non-separator buttons of `bars`,
  // counted in bar order. Once only; returns the number of entries.
  int Prepare(QMenuBar& menu, const std::vector<CCVToolBar*>& bars);
  int Prepare(QMenu& menu, const std::vector<CCVToolBar*>& bars);

  const std::vector<Item>& GetItems() const { return m_items; }
  bool IsPrepared() const { return m_bPrepared; }

 private:
  void PrepareMenu(QMenu& menu, const std::vector<std::vector<int>>& commands, const std::vector<CCVToolBar*>& bars);

  std::vector<Item> m_items;
  bool m_bPrepared = false;
};
