// The chart menu: what a right click on the chart offers. Each item's
// command runs through the view's own command handling (chart types and
// studies, the data windows, zoom, the Record commands, splitting).
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>

#include "chart/chart_comment_texts.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/ui/chart_view_wnd.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/view/view_hooks.h"

namespace {

struct MenuItem {
  int command;  // 0: separator
  const char* text;
};

void AddItems(QMenu& menu, std::initializer_list<MenuItem> items) {
  for (const MenuItem& item : items) {
    if (item.command == 0)
      menu.addSeparator();
    else
      menu.addAction(QString::fromLatin1(item.text))->setData(item.command);
  }
}

}  // namespace

void CChartViewWnd::FillChartMenu(QMenu& menu) const {
  // The point-and-figure and renko types are left out until their
  // elements are built.
  QMenu* type = menu.addMenu(QStringLiteral("Type"));
  QMenu* line = type->addMenu(QStringLiteral("Line"));
  AddItems(*line, {{10811, "&Normal"}, {10812, "&Relative"}});
  AddItems(*type, {{10813, "Line and &Bar"}, {10814, "&Candle Stick"}, {10817, "Heikin Ashi Candle Stick"}});

  QMenu* study = menu.addMenu(QStringLiteral("Study"));
  AddItems(*study->addMenu(QStringLiteral("Volume")), {{10880, "&Interval"}, {10879, "&Total"}});
  AddItems(*study->addMenu(QStringLiteral("Turnover")), {{10882, "&Interval"}, {10881, "&Total"}});
  AddItems(*study->addMenu(QStringLiteral("Open &Interest")), {{10884, "&Interval"}, {10883, "&Total"}});
  if (!m_studyMenu.empty()) study->addSeparator();
  for (const CChartMenuItem& item : m_studyMenu)
    study->addAction(QString::fromStdString(item.caption))->setData(item.command);
  // The pane list sheets: a study's parameters, removing studies and
  // removing a pane's chart.
  study->addSeparator();
  AddItems(*study, {{10960, "Change Study &Parameter..."}, {10961, "Re&move Study..."}});
  AddItems(menu, {{10824, "Remove &Chart..."}});
  AddItems(*menu.addMenu(QStringLiteral("Trade Signal")),
           {{10930, "V-1 Edazaz Erirer"}, {10931, "Swing Trader System"}});

  // The periods, checked at the chart's own.
  QMenu* period = menu.addMenu(QStringLiteral("&Period"));
  for (int type = 0; type < kPeriodTypeCount; ++type) {
    const std::string name = PeriodChartName(type, 1);
    QAction* item = period->addAction(QString::fromStdString(name.empty() ? "Period" : name));
    item->setData(10200 + type);
  }

  menu.addSeparator();
  AddItems(menu, {{kCmdDataTable, "&Data Table"}, {kCmdDataList, "&Chart Data List"}});
  AddItems(menu, {{10969, "Select Data"},
                  {10971, "Value Cursor"},
                  {10972, "Rescale Y-Axes"},
                  {10966, "Set Auto Update"},
                  {10808, "New Bar Alarm"},
                  {23000, "Second Background Color"}});
  QMenu* marks = menu.addMenu(QStringLiteral("&Mark"));
  AddItems(*marks, {{33879, "Up Mark"}, {33880, "Down Mark"}, {33881, "Mark Sequence Number"}});
  AddItems(menu, {{10978, "&Comment"}});
  AddItems(menu, {{11000, "Delete the selected line"}, {11001, "Delete all lines"}});
  AddItems(menu, {{kCmdMonitorGotoPage, "Goto Related Monitor"}});
  // Offered for an inner pane without prices under the right click.
  const int pane = m_chart->Interaction().lastHitPane;
  if (pane > 0 && m_chart->GetPaneChart(pane)) AddItems(menu, {{10959, "Delete Inner Window"}});
  AddItems(*menu.addMenu(QStringLiteral("Zoom")), {{kCmdZoomIn, "Zoom In"}, {kCmdZoomOut, "Zoom Out"}});
  QMenu* record = menu.addMenu(QStringLiteral("Record"));
  AddItems(*record, {{10973, "Change"}, {10977, "Remove"}, {10974, "Filter"}, {10975, "Add"}, {10976, "Clear Cache"}});
  AddItems(menu, {{11165, "Copy &To New Tab"},
                  {11166, "Copy To New &Float Window"},
                  {16606, "&Save Template..."},
                  {16607, "&Apply Template..."}});
  for (QAction* action : record->actions()) {
    action->setEnabled(IsRecordCommandEnabled(action->data().toInt()));
    action->setCheckable(IsRecordCommandChecked(action->data().toInt()));
    action->setChecked(action->isCheckable());
  }
  // Enabling and check marks as the chart has them now.
  std::vector<QAction*> all;
  std::vector<QMenu*> menus{&menu};
  while (!menus.empty()) {
    QMenu* m = menus.back();
    menus.pop_back();
    for (QAction* a : m->actions()) {
      if (a->menu())
        menus.push_back(a->menu());
      else if (a->data().isValid())
        all.push_back(a);
    }
  }
  for (QAction* a : all) {
    const int id = a->data().toInt();
    if (CChartRecordCommands::IsRecordCommand(id)) continue;
    a->setEnabled(a->isEnabled() && m_chart->IsChartCommandEnabled(id));
    if (m_chart->IsChartCommandChecked(id)) {
      a->setCheckable(true);
      a->setChecked(true);
    }
  }
  menu.addSeparator();
  AddItems(*menu.addMenu(QStringLiteral("&Split Window")), {{kCmdSplitRight, "Add &Right"},
                                                            {kCmdSplitLeft, "Add &Left"},
                                                            {kCmdSplitBottom, "Add &Bottom"},
                                                            {kCmdSplitTop, "Add &Top"},
                                                            {kCmdSplitDelete, "&Delete"}});
}

void CChartViewWnd::ShowChartMenu(const QPoint& globalPos) {
  QMenu menu(this);
  FillChartMenu(menu);
  const auto& exec = GetViewHooks().execMenu;
  QAction* chosen = exec ? exec(menu, globalPos) : nullptr;
  if (chosen == nullptr || !chosen->data().isValid()) return;
  OnCommand(chosen->data().toInt());
}

void CChartViewWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    CCorvantiView::mousePressEvent(event);
    m_chart->OnLButtonDown(0, MousePoint(event));
    SetStatusBarOwner(true);
    SyncInteraction();
    update();
    return;
  }
  if (event->button() != Qt::RightButton) {
    CCorvantiView::mousePressEvent(event);
    return;
  }
  // The record commands act on the bar under the right click.
  const QPoint p = event->position().toPoint();
  m_chart->HighlightBarAt({p.x(), p.y()});
  const CChartBarHighlight& h = m_chart->Interaction().highlight;
  SetBarHighlight({h.valid, h.series, h.bar});
  // A mark or comment under the click has its own small menu.
  const int object = m_chart->SelectCommentOrMarkAt({p.x(), p.y()});
  update();
  if (object != 0) {
    RegisterCommentStrings();
    QMenu menu(this);
    menu.addAction(UiText(LoadResString(object == 1 ? kIdsMarkProperty : kIdsCommentProperty)))->setData(33447);
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Delete"))->setData(11000);
    const auto& exec = GetViewHooks().execMenu;
    QAction* chosen = exec ? exec(menu, event->globalPosition().toPoint()) : nullptr;
    if (chosen && chosen->data().isValid()) OnCommand(chosen->data().toInt());
    event->accept();
    return;
  }
  ShowChartMenu(event->globalPosition().toPoint());
  event->accept();
}
