// The texts of the main frame's commands: each command's menu text in the
// three interface languages, and its string in the string table, which is
// the status-bar prompt, a line break, then the tooltip ("prompt\ntip").
// Texts are bytes in the language's code page (English, Big5, GB).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cmdtext {

// Puts the commands' strings into the string table, once. A string the
// table already holds (a loaded resource, a page's own table) is kept.
void RegisterCommandTexts();

// The menu text of `command` in `language` (1 English, 2 Traditional, 3
// Simplified Chinese), "&" marking the mnemonic; the English text where the
// language has none; empty for a command without texts.
std::string MenuText(int command, int language);

// A command's string split at its first line break: the status-bar prompt
// before it, the tooltip after it (leading blanks dropped). A string without
// a line break is both.
struct CPromptTip {
  std::string prompt;
  std::string tip;
};
CPromptTip SplitPrompt(std::string_view text);

// The prompt and tooltip of `command` from the string table in `language`;
// both empty when the table has no string for it.
CPromptTip PromptTip(int command, int language);

// The pop-up menus, which carry no command.
enum EMenuTitle : int {
  kMenuFile,
  kMenuView,
  kMenuToolBar,
  kMenuTools,
  kMenuWindow,
  kMenuHelp,
  kMenuSplitWindow,  // the pane's context menu
  kMenuTitleCount
};
std::string MenuTitle(EMenuTitle title, int language);

// Every command this table gives texts to.
std::vector<int> Commands();

}  // namespace cmdtext
