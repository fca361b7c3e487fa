/*
 * Builds a tool bar from command ids and keeps each id as a property on its action. That property
 * is how later calls find a button, list the commands or renew the texts, so no separate list has
 * to be kept in step.
 */
#include "shell/ui/bars/cv_tool_bar.h"

#include <QtGui/QMouseEvent>

#include "shell/ui/bars/bar_glyphs.h"
#include "shell/ui/bars/command_ui.h"

CCVToolBar::CCVToolBar(int controlId, const QString& title, QWidget* parent)
    : QToolBar(title, parent), m_nControlId(controlId) {
  // QMainWindow identifies bars by object name when it saves and restores its layout, so control
  // ids must differ; id 5 gives "bar5".
  setObjectName(QStringLiteral("bar%1").arg(controlId));
  // The glyphs are drawn square, on a 16-pixel grid: at 16 x 16 they stay sharp.
  setIconSize(QSize(16, 16));
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void CCVToolBar::SetButtons(const std::vector<int>& commands) {
  for (int command : commands) {
    if (command == 0) {
      addSeparator();
      continue;
    }
    // Created without text; ApplyCommandTexts fills it in once the id is set.
    QAction* a = addAction(CommandIcon(command), QString());
    a->setProperty(kCommandProperty, command);
    ApplyCommandTexts(*a, command, CommandPlace::kToolBar);
  }
}

void CCVToolBar::ApplyLanguage() { RetextCommandActions(actions(), CommandPlace::kToolBar); }

std::vector<int> CCVToolBar::GetButtons() const {
  std::vector<int> out;
  for (QAction* a : actions()) {
    if (a->isSeparator())
      out.push_back(0);
    else if (a->property(kCommandProperty).isValid())
      out.push_back(a->property(kCommandProperty).toInt());
  }
  return out;
}

QAction* CCVToolBar::FindCommand(int command) const {
  // The first match in bar order wins.
  for (QAction* a : actions())
    if (!a->isSeparator() && a->property(kCommandProperty).toInt() == command) return a;
  return nullptr;
}

int CCVToolBar::HitTest(const QPoint& pos) const {
  QAction* hit = actionAt(pos);
  return hit ? static_cast<int>(actions().indexOf(hit)) : -1;
}

void CCVToolBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) emit rightClicked(m_nControlId, HitTest(event->position().toPoint()));
  QToolBar::mousePressEvent(event);
}
