/*
 * Fills an action's text, tooltip and status tip from the command's texts in the current interface
 * language. ApplyCommandTexts does the work for one action; the two bulk functions find the
 * command id, in a property or in the action's data, and call it for each match. Running them
 * again after a language change replaces the texts in place.
 */
#include "shell/ui/bars/command_ui.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/bars/cv_tool_bar.h"

namespace {

// A menu text as a name: without its mnemonic, whether marked in the text
// ("&File") or behind it ("檔案(&F)").
QString WithoutMnemonic(QString text) {
  // The bracketed form must go first: without its ampersand, "檔案(F)" would no longer match and the
  // letter would stay in the name.
  static const QRegularExpression kTrailing(QStringLiteral("\\(&.\\)"));
  return text.remove(kTrailing).remove(QLatin1Char('&')).trimmed();
}

}  // namespace

bool ApplyCommandTexts(QAction& action, int command, CommandPlace place) {
  cmdtext::RegisterCommandTexts();
  const int language = GetUiLanguage();
  const cmdtext::CPromptTip texts = cmdtext::PromptTip(command, language);
  const std::string menu = cmdtext::MenuText(command, language);
  // Tested before the action is touched, so a command without texts leaves it unchanged.
  if (texts.tip.empty() && menu.empty()) return false;
  QString tip = UiText(texts.tip, language);
  // Tooltip and menu text stand in for each other, so one is enough; a missing prompt falls back
  // to the tooltip.
  if (tip.isEmpty()) tip = WithoutMnemonic(UiText(menu, language));
  const QString menuText = menu.empty() ? tip : UiText(menu, language);
  action.setText(place == CommandPlace::kMenu ? menuText : tip);
  action.setToolTip(tip);
  action.setStatusTip(texts.prompt.empty() ? tip : UiText(texts.prompt, language));
  return true;
}

void RetextCommandActions(const QList<QAction*>& actions, CommandPlace place) {
  for (QAction* action : actions) {
    const QVariant command = action->property(CCVToolBar::kCommandProperty);
    // Separators and embedded controls without the property are skipped.
    if (command.isValid()) ApplyCommandTexts(*action, command.toInt(), place);
  }
}

void ApplyMenuDataTexts(QMenu& menu) {
  for (QAction* action : menu.actions()) {
    // An action that opens a submenu is only descended into; its own title stays as it is.
    if (QMenu* sub = action->menu())
      ApplyMenuDataTexts(*sub);
    else if (!action->isSeparator() && action->data().typeId() == QMetaType::Int)
      ApplyCommandTexts(*action, action->data().toInt(), CommandPlace::kMenu);
  }
}

QString CommandName(int command) {
  const int language = GetUiLanguage();
  return WithoutMnemonic(UiText(cmdtext::MenuText(command, language), language));
}

QString MenuTitleText(cmdtext::EMenuTitle title) {
  const int language = GetUiLanguage();
  return UiText(cmdtext::MenuTitle(title, language), language);
}

QString MenuTitleName(cmdtext::EMenuTitle title) { return WithoutMnemonic(MenuTitleText(title)); }
