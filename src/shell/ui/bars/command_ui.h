// The texts of a command's action in the interface language, from the
// command text table and the string table.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include "shell/command_texts.h"

class QAction;
class QMenu;

// Where an action shows: a menu item shows the menu text, a tool bar
// button the tooltip; both get the tooltip and the status-bar prompt.
enum class CommandPlace { kMenu, kToolBar };

// Gives `action` the texts of `command`. Returns false, leaving the action
// as it is, when the command has no texts.
bool ApplyCommandTexts(QAction& action, int command, CommandPlace place);
// The same for every action of `actions` that carries a command id.
void RetextCommandActions(const QList<QAction*>& actions, CommandPlace place);
// The same for every entry of `menu`, submenus too, that carries its
// command id as its data (the views' context menus).
void ApplyMenuDataTexts(QMenu& menu);
// A command's menu text without its mnemonic, in the interface language.
QString CommandName(int command);
// A pop-up menu's title in the interface language.
QString MenuTitleText(cmdtext::EMenuTitle title);
// The same without its mnemonic, as a name.
QString MenuTitleName(cmdtext::EMenuTitle title);
